// The second-generation effect base: events, categories, vendor texts, capabilities and program banks.
#pragma once

#include "plugin/vst/AudioEffect.h"

// Extends the effect base with a second set of virtual operations, reached through the overridden
// dispatcher. Most defaults decline by returning 0 or false, so a derived effect overrides just
// what it supports.
class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
    // A synthesiser asks the host for MIDI whenever processing resumes.
    void resume() override;

    virtual int32_t processEvents(VstEvents*) { return 0; }
    // The dispatcher checks the index before asking: with 8 parameters, 7 gets this answer and 8
    // is refused without a call.
    virtual bool canParameterBeAutomated(int32_t) { return true; }
    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    virtual int32_t beginLoadBank(void*) { return 0; }
    virtual int32_t beginLoadProgram(void*) { return 0; }
    virtual int32_t getPlugCategory();
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t canDo(const char*) { return 0; }
    virtual int32_t getVstVersion() { return kVstVersion; }
};
