// The host adapter's answers: fixed ones where a VST host has nothing to offer, callback calls elsewhere.
#include "plugin/HostAdapter.h"

#include "machine/Machine.h"

intptr_t CHostAdapter::Call(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                            float option) {
    // A host that gave no callback is treated as one that answers 0 to everything.
    return callback != nullptr ? callback(effect, opcode, index, value, pointer, option) : 0;
}

void CHostAdapter::Automate(CMachine* machine, int index, double value) {
    Call(static_cast<AEffect*>(machine->HostCookie()), audioMasterAutomate, index, 0, nullptr,
         static_cast<float>(value));
}

int32_t CHostAdapter::UnusedRateFraction() {
    return static_cast<int32_t>(static_cast<double>(GetSampleRate()) * 0.03125);
}

// The shared adapter knows no rate or length, and asks none: a host call without an effect record is one that
// some hosts' scanners do not survive. Machines are built with 0 (not known yet); each instance then gets
// its own values through effSetSampleRate and effSetBlockSize, or asks its own host (see the plug-in adapter).
int32_t CHostAdapter::GetSampleRate() { return 0; }

int32_t CHostAdapter::GetBlockSize() { return 0; }

intptr_t CHostAdapter::CallHost(void* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                float option) {
    return Call(static_cast<AEffect*>(effect), opcode, index, value, pointer, option);
}
