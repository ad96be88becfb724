// POSIX back end of the thread word: a thread-specific key holding the word as its pointer value.
#include <pthread.h>

#include "machine/ThreadWord.h"

CThreadWord::CThreadWord(uint32_t initialValue) : initialValue(initialValue), slot(0) {
    pthread_key_t key;
    pthread_key_create(&key, nullptr);
    slot = static_cast<uintptr_t>(key);
}

CThreadWord::~CThreadWord() { pthread_key_delete(static_cast<pthread_key_t>(slot)); }

uint32_t CThreadWord::Get() const {
    const uintptr_t stored = reinterpret_cast<uintptr_t>(pthread_getspecific(static_cast<pthread_key_t>(slot)));
    return static_cast<uint32_t>(stored) ^ initialValue;
}

void CThreadWord::Set(uint32_t value) {
    pthread_setspecific(static_cast<pthread_key_t>(slot), reinterpret_cast<void*>(uintptr_t(value ^ initialValue)));
}
