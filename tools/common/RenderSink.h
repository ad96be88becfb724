// What a script renderer drives: an instrument that takes parameters and events and renders blocks.
#pragma once

#include <string>

#include "machine/ControlEvent.h"

struct CStereoBlock {
    const double* left;
    const double* right;
};

// vorbix-render implements it over the drum kit machine; a plug-in host implements it over the plug-in.
class CRenderSink {
public:
    virtual ~CRenderSink() = default;
    virtual int ParameterCount() = 0;
    virtual std::string ParameterName(int index) = 0;
    // A direct parameter change (the kit's SetParameter), made between blocks.
    virtual void ApplyParameter(int index, double value) = 0;
    // An event for the instrument's input, time relative to the next block.
    virtual void PushEvent(const CControlEvent& event) = 0;
    // Renders the next block; the two channels stay valid until the next call.
    virtual CStereoBlock RenderBlock(int frames) = 0;
};
