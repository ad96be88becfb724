// What a script renderer drives: an instrument that takes parameters and events and renders blocks.
#pragma once

#include <string>

#include "machine/ControlEvent.h"

struct CStereoBlock {
    const double* left;
    const double* right;
};

// Hosts show a parameter's name in the 8 bytes the VST interface gives it: 7 characters and the terminator.
constexpr std::size_t kHostParameterNameLength = 7;

// vorbix-render implements it over the drum kit machine; a plug-in host implements it over the plug-in.
class CRenderSink {
public:
    virtual ~CRenderSink() = default;
    virtual int ParameterCount() = 0;
    // The full name, as the instrument itself calls the parameter.
    virtual std::string ParameterName(int index) = 0;
    // The name as a host shows it, cut to kHostParameterNameLength characters.
    virtual std::string ParameterHostName(int index) { return ParameterName(index).substr(0, kHostParameterNameLength); }
    virtual double ParameterValue(int index) = 0;
    // The instrument's own text for the current value ("100%").
    virtual std::string ParameterDisplay(int index) = 0;
    // A direct parameter change (the kit's SetParameter), made between blocks.
    virtual void ApplyParameter(int index, double value) = 0;
    // An event for the instrument's input, time relative to the next block.
    virtual void PushEvent(const CControlEvent& event) = 0;
    // Renders the next block; the two channels stay valid until the next call.
    virtual CStereoBlock RenderBlock(int frames) = 0;
};
