// One 32-bit word of its own for every thread, read and written without allocating.
#pragma once

#include <cstdint>

// The operating system's own thread-local slot. Unlike the compiler's thread_local on the Windows builds,
// which allocates a block per thread and module load that is never freed while the thread lives, the slot
// holds the word itself and is given back when the object (a static one) goes with the module.
class CThreadWord {
public:
    // Every thread starts out reading initialValue.
    explicit CThreadWord(uint32_t initialValue);
    ~CThreadWord();
    CThreadWord(const CThreadWord&) = delete;
    CThreadWord& operator=(const CThreadWord&) = delete;

    uint32_t Get() const;
    void Set(uint32_t value);

private:
    // A fresh slot reads 0; storing the value XOR the initial value makes that read the initial value.
    uint32_t initialValue;
    uintptr_t slot;
};
