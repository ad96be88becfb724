// A loaded plug-in as a render sink: script events become MIDI and parameter calls, blocks are process calls.
#pragma once

#include <vector>

#include "tools/common/RenderSink.h"
#include "tools/vorbix-host/PluginEffect.h"

enum class ProcessPrecision { Double, Single };

class CPluginRenderSink : public CRenderSink {
public:
    CPluginRenderSink(CPluginEffect& effect, int blockSize, ProcessPrecision precision);

    int ParameterCount() override { return effect.Record()->numParams; }
    // The name as the plug-in gives it, cut to the interface's 7 characters.
    std::string ParameterHostName(int index) override;
    // For ZL Vorbix the full name its host name was cut from; for any other plug-in the host name.
    std::string ParameterName(int index) override;
    double ParameterValue(int index) override { return effect.GetParameter(index); }
    std::string ParameterDisplay(int index) override;
    // setParameter: the value reaches the plug-in in single precision.
    void ApplyParameter(int index, double value) override;
    // Note-ons (0x90), note-offs (0x80) and triggers become MIDI at their frame; a trigger of voice v is a
    // note-on of note v at velocity 127, which the kit routes to the same voice. A trigger outside 0-10 is
    // dropped, as the kit drops it. Parameter events are held for the block and set before its process call.
    void PushEvent(const CControlEvent& event) override;
    CStereoBlock RenderBlock(int frames) override;

    static constexpr int kTriggerableVoices = 11;

private:
    CPluginEffect& effect;
    ProcessPrecision precision;
    std::vector<CMidiMessage> midi;
    std::vector<CControlEvent> heldParameters;
    std::vector<double> left, right, silence;  // the plug-in has no inputs; it gets silence all the same
    std::vector<float> leftSingle, rightSingle, silenceSingle;
};
