// Rendering through the drum kit machine: parameters, its "Control In" queue, Work, its "Line Out".
#include "tools/vorbix-render/KitRenderSink.h"

#include <stdexcept>

#include "machine/Port.h"

namespace {
constexpr int kTextCapacity = 256;  // well above the 64 bytes the kit's texts are made for
}

CKitRenderSink::CKitRenderSink(int sampleRate, int blockSize)
    : host(sampleRate, blockSize), info(&host), kit(info.CreateMachine()), blockSize(blockSize) {}

std::string CKitRenderSink::ParameterName(int index) {
    char text[kTextCapacity] = {};
    kit->GetParameterName(index, text);
    return text;
}

std::string CKitRenderSink::ParameterDisplay(int index) {
    char text[kTextCapacity] = {};
    kit->GetParameterDisplay(index, text);
    return text;
}

std::string CKitRenderSink::VoiceName(int index) {
    char text[kTextCapacity] = {};
    kit->GetVoiceName(index, text);
    return text;
}

void CKitRenderSink::PushEvent(const CControlEvent& event) { kit->Port(0)->Control()->PushEvent(&event); }

CStereoBlock CKitRenderSink::RenderBlock(int frames) {
    // The kit renders the block length it was built with; the render loop never asks for another.
    if (frames != blockSize) throw std::logic_error("render block length differs from the kit's");
    kit->Work();
    CAudioBuffer* out = kit->Port(1)->Audio();
    return {out->Channel(0), out->Channel(1)};
}
