// The one CHost of the module: turns a machine's questions and automation into VST host callback calls.
#pragma once

#include "machine/Host.h"
#include "plugin/vst/VstInterface.h"

class CHostAdapter : public CHost {
public:
    // The callback of the module's first instance; every machine of every instance is served through it.
    explicit CHostAdapter(audioMasterCallback callback) : callback(callback) {}

    int32_t UnusedStatus() override { return 5; }
    // The host has no note data to give: nothing is written.
    int32_t GetNoteData(int, void*) override { return 5; }
    // No bank is ever available through a VST host.
    int32_t GetBank(void**) override { return 5; }
    // Reports the change with the effect record of the machine's own instance (its host cookie).
    void Automate(CMachine* machine, int index, double value) override;
    void* UnusedPointerA() override { return nullptr; }
    double UnusedTempo() override { return 120.0; }
    double UnusedTicks() override { return 16.0; }
    int32_t UnusedRateFraction() override;
    int32_t GetSampleRate() override;
    int32_t GetBlockSize() override;
    bool IsBankSupported(int) override { return false; }
    void* UnusedPointerB() override { return nullptr; }
    intptr_t CallHost(void* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                      float option) override;

    audioMasterCallback Callback() const { return callback; }

private:
    intptr_t Call(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer, float option);

    audioMasterCallback callback;
};
