// The effect base: owns the record a host sees and turns the host's calls into virtual operations.
#pragma once

#include <cstdint>

#include "plugin/vst/VstInterface.h"

class AEffEditor;

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    // Deletes the registered editor; an effect that is its own editor detaches it first.
    virtual ~AudioEffect();

    AEffect* getAeffect() { return &cEffect; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    // Every opcode of the first interface generation; anything else answers 0.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float) {}
    virtual void setBlockSize(int32_t) {}

    virtual void processReplacing(float**, float**, int32_t) {}
    virtual void processDoubleReplacing(double**, double**, int32_t) {}

    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0.0f; }
    // Sets the value and tells the host that the plug-in changed it.
    virtual void setParameterAutomated(int32_t index, float value);

    virtual int32_t getProgram() { return 0; }
    virtual void setProgram(int32_t) {}
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    virtual void getParameterLabel(int32_t, char* label) { label[0] = '\0'; }
    virtual void getParameterDisplay(int32_t, char* text) { text[0] = '\0'; }
    virtual void getParameterName(int32_t, char* text) { text[0] = '\0'; }
    virtual int32_t getChunk(void**, bool) { return 0; }
    virtual int32_t setChunk(void*, int32_t, bool) { return 0; }

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

protected:
    // Calls the host, or answers 0 for a host that gave no callback.
    intptr_t CallAudioMaster(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void setEditor(AEffEditor* newEditor) { editor = newEditor; }

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    AEffect cEffect;
};
