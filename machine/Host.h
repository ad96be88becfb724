// The interface a machine sees of whatever runs it: sample rate, block length, automation.
#pragma once

#include <cstdint>

class CMachine;

class CHost {
public:
    virtual ~CHost() = default;
    // Operations marked "unused" have no caller in this system; their answers are fixed by the driver.
    virtual int32_t UnusedStatus() = 0;
    virtual int32_t GetNoteData(int note, void* data) = 0;
    virtual int32_t GetBank(void** bank) = 0;
    virtual void Automate(CMachine* machine, int index, double value) = 0;
    virtual void* UnusedPointerA() = 0;
    virtual double UnusedTempo() = 0;
    virtual double UnusedTicks() = 0;
    virtual int32_t UnusedRateFraction() = 0;
    virtual int32_t GetSampleRate() = 0;
    virtual int32_t GetBlockSize() = 0;
    virtual bool IsBankSupported(int which) = 0;
    virtual void* UnusedPointerB() = 0;
    virtual intptr_t CallHost(void* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                              float option) = 0;
};
