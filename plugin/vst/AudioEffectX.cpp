// The second-generation effect base: answers the newer opcodes and passes the older ones on.
#include "plugin/vst/AudioEffectX.h"

// Unpacks the host's untyped arguments for the newer opcodes, calls the matching virtual method
// and turns its bool answers into 1 or 0. Opcodes without a case here go on to the base
// dispatcher. The synth flag in the effect record steers both the request for MIDI on resume and
// the reported category, so it must be set before the host makes those calls.
intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effProcessEvents:
            return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
        case effCanBeAutomated:
            // A parameter the effect does not have cannot be automated, whatever the effect says.
            return index >= 0 && index < cEffect.numParams && canParameterBeAutomated(index) ? 1 : 0;
        case effGetProgramNameIndexed:
            // The program index travels in index and the category in value, the reverse of the
            // method's parameter order.
            return text != nullptr && getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
        case effGetPlugCategory:
            return getPlugCategory();
        case effGetEffectName:
            return text != nullptr && getEffectName(text) ? 1 : 0;
        case effGetVendorString:
            return text != nullptr && getVendorString(text) ? 1 : 0;
        case effGetProductString:
            return text != nullptr && getProductString(text) ? 1 : 0;
        case effGetVendorVersion:
            return getVendorVersion();
        case effCanDo:
            return text != nullptr ? canDo(text) : 0;
        case effGetVstVersion:
            return getVstVersion();
        case effBeginSetProgram:
            return beginSetProgram() ? 1 : 0;
        case effEndSetProgram:
            return endSetProgram() ? 1 : 0;
        case effBeginLoadBank:
            return beginLoadBank(ptr);
        case effBeginLoadProgram:
            return beginLoadProgram(ptr);
        default:
            // The qualified name calls the base version directly; a plain virtual call would land
            // here again and recurse without end.
            return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume() {
    if (cEffect.flags & effFlagsIsSynth) CallAudioMaster(audioMasterWantMidi, 0, 1, nullptr, 0.0f);
}

int32_t AudioEffectX::getPlugCategory() {
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}
