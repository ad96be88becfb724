// The effect base: fills the record, routes the record's entry points to the object, answers the first-generation opcodes.
#include "plugin/vst/AudioEffect.h"

#include <cstring>

#include "plugin/vst/AEffEditor.h"

namespace {
// Connects the plain function pointers in the effect record with virtual methods of a C++ object.
// The constructor stores the object in the record and installs the entry functions; each host call
// brings the record back, and the entry recovers the object from it before making a virtual call.
// Opcodes go through dispatcher, while audio and parameter values have entries of their own. Calls
// to the host leave through CallAudioMaster, which passes the same record along. The close opcode
// destroys the object, so it has to be the last call made on a record.
AudioEffect* EffectOf(AEffect* effect) {
    return effect != nullptr ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

// No C++ exception may cross into the host: each entry point answers as if nothing had happened.
intptr_t VST_CALL DispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) {
    AudioEffect* object = EffectOf(effect);
    if (object == nullptr) return 0;
    try {
        return object->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// The old accumulating entry is never used by this plug-in's hosts: it adds nothing.
void VST_CALL AccumulateEntry(AEffect*, float**, float**, int32_t) {}

// If the override throws, the output buffers keep whatever it had written up to then; nothing is
// cleared here.
void VST_CALL ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    AudioEffect* object = EffectOf(effect);
    if (object == nullptr) return;
    try {
        object->processReplacing(inputs, outputs, frames);
    } catch (...) {
    }
}

void VST_CALL ProcessDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs, int32_t frames) {
    AudioEffect* object = EffectOf(effect);
    if (object == nullptr) return;
    try {
        object->processDoubleReplacing(inputs, outputs, frames);
    } catch (...) {
    }
}

void VST_CALL SetParameterEntry(AEffect* effect, int32_t index, float value) {
    AudioEffect* object = EffectOf(effect);
    if (object == nullptr) return;
    try {
        object->setParameter(index, value);
    } catch (...) {
    }
}

float VST_CALL GetParameterEntry(AEffect* effect, int32_t index) {
    AudioEffect* object = EffectOf(effect);
    if (object == nullptr) return 0.0f;
    try {
        return object->getParameter(index);
    } catch (...) {
        // 0 is also an ordinary parameter value, so the host cannot tell this answer from a real
        // reading.
        return 0.0f;
    }
}
}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster) {
    // Must come before the assignments below. It leaves flags, unique ID, initial delay and the
    // reserved fields at zero, so a derived constructor sets only what differs.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = DispatchEntry;
    cEffect.process = AccumulateEntry;
    cEffect.setParameter = SetParameterEntry;
    cEffect.getParameter = GetParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 2;
    cEffect.numOutputs = 2;
    cEffect.unusedIoRatio = 1.0f;
    // Stored as an AudioEffect pointer, the type EffectOf casts back to. In a class with several
    // bases, a pointer to another base may hold a different address and would not survive that
    // cast.
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = ProcessReplacingEntry;
    cEffect.processDoubleReplacing = ProcessDoubleReplacingEntry;
}

// Deleting a null editor does nothing. The editor header is included because the delete needs the
// complete type to reach its virtual destructor.
AudioEffect::~AudioEffect() { delete editor; }

intptr_t AudioEffect::CallAudioMaster(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
    // The value is set before the host is told, so a host that reads the parameter back during the
    // callback gets the new one.
    setParameter(index, value);
    CallAudioMaster(audioMasterAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Calls that write or read a text need the host's buffer; without one they answer 0 and touch nothing.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            // close() runs first, while overrides in derived classes can still be reached. After
            // the delete no member may be touched, so the answer is a constant.
            delete this;
            return 1;
        case effSetProgram:
            // The range is tested on the full-width value before narrowing. With 16 programs, 0 to
            // 15 pass while -1 and 16 are ignored.
            if (value >= 0 && value < cEffect.numPrograms) setProgram(static_cast<int32_t>(value));
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (text != nullptr) setProgramName(text);
            return 0;
        case effGetProgramName:
            if (text != nullptr) getProgramName(text);
            return 0;
        case effGetParamLabel:
            if (text != nullptr) getParameterLabel(index, text);
            return 0;
        case effGetParamDisplay:
            if (text != nullptr) getParameterDisplay(index, text);
            return 0;
        case effGetParamName:
            if (text != nullptr) getParameterName(index, text);
            return 0;
        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<int32_t>(value));
            return 0;
        case effMainsChanged:
            if (value != 0)
                resume();
            else
                suspend();
            return 0;
        case effEditGetRect:
            if (editor == nullptr || ptr == nullptr) return 0;
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        case effEditOpen:
            // Here ptr is the parent window itself, whereas for the rectangle it is the address
            // where a pointer gets stored.
            return editor != nullptr && editor->open(ptr) ? 1 : 0;
        case effEditClose:
            if (editor != nullptr) editor->close();
            return 0;
        case effEditIdle:
            if (editor != nullptr) editor->idle();
            return 0;
        case effGetChunk:
            return ptr != nullptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case effSetChunk:
            return setChunk(ptr, static_cast<int32_t>(value), index != 0);
        default:
            return 0;
    }
}
