// One plug-in instance as the host drives it: dispatcher calls, texts, parameters, MIDI and audio blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/vst/VstInterface.h"
#include "tools/vorbix-host/PluginModule.h"

// A MIDI message for the next block: status, two data bytes, frame within the block.
struct CMidiMessage {
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    int32_t deltaFrames;
};

class CPluginEffect {
public:
    struct TextAnswer {
        std::string text;  // the buffer after the call; it was all zero before
        intptr_t answer;
    };

    // Calls the module's entry with the host callback; throws std::runtime_error when it answers null or
    // with a record that is not an effect.
    CPluginEffect(const CPluginModule& module, audioMasterCallback hostCallback);
    // Closes the instance unless Close did.
    ~CPluginEffect();
    CPluginEffect(const CPluginEffect&) = delete;
    CPluginEffect& operator=(const CPluginEffect&) = delete;

    AEffect* Record() const { return effect; }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    TextAnswer Text(int32_t opcode, int32_t index = 0, intptr_t value = 0);

    void SetParameter(int32_t index, float value) { effect->setParameter(effect, index, value); }
    float GetParameter(int32_t index) { return effect->getParameter(effect, index); }
    // Hands the messages to the plug-in as one list of MIDI events (nothing is sent for none).
    void SendMidi(const std::vector<CMidiMessage>& messages);
    void ProcessDouble(double** inputs, double** outputs, int32_t frames);
    void ProcessFloat(float** inputs, float** outputs, int32_t frames);
    void Close();

private:
    AEffect* effect;
    bool closed = false;
};

// The list a host hands over with effProcessEvents: a VstEvents header followed by its event pointers.
class CVstEventList {
public:
    explicit CVstEventList(const std::vector<CMidiMessage>& messages);
    VstEvents* Events() { return reinterpret_cast<VstEvents*>(storage.data()); }

private:
    std::vector<VstMidiEvent> midi;
    std::vector<void*> storage;  // pointer-aligned; the event pointers start at slot 2 on both word sizes
};
