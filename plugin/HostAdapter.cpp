// The host adapter's answers: fixed ones where a VST host has nothing to offer, callback calls elsewhere.
#include "plugin/HostAdapter.h"

#include "machine/Machine.h"
#include "plugin/BlockLimits.h"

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

// Rates and lengths are asked without an effect record. A negative answer means as little as 0 does: not
// known yet. A block length beyond what the kit renders in one piece is cut to that.
int32_t CHostAdapter::GetSampleRate() {
    const intptr_t rate = Call(nullptr, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f);
    return rate < 0 ? 0 : rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
}

int32_t CHostAdapter::GetBlockSize() {
    const intptr_t frames = Call(nullptr, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f);
    return frames < 0 ? 0 : frames > kMaxBlockFrames ? kMaxBlockFrames : static_cast<int32_t>(frames);
}

intptr_t CHostAdapter::CallHost(void* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                float option) {
    return Call(static_cast<AEffect*>(effect), opcode, index, value, pointer, option);
}
