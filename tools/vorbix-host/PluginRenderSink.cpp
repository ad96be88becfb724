// Rendering a script block by block through a plug-in's interface.
#include "tools/vorbix-host/PluginRenderSink.h"

#include <algorithm>
#include <cmath>

#include "drumkit/KitParameters.h"

// Feeds a script to a plug-in one block at a time. PushEvent only queues: notes and triggers as
// MIDI, parameter changes as events. RenderBlock then delivers the queues, parameters first, runs
// one process call and returns pointers into left and right, which the next block overwrites. The
// buffers are sized once here, so no block may exceed blockSize frames, and the effect must
// outlive the sink.
CPluginRenderSink::CPluginRenderSink(CPluginEffect& effect, int blockSize, ProcessPrecision precision)
    : effect(effect),
      precision(precision),
      left(blockSize),
      right(blockSize),
      silence(blockSize),
      leftSingle(blockSize),
      rightSingle(blockSize),
      silenceSingle(blockSize) {}

std::string CPluginRenderSink::ParameterHostName(int index) { return effect.Text(effGetParamName, index).text; }

// The full name is used only if ID, parameter count and the cut name all agree with the table.
// With 7 characters, a table entry "Kick Decay" would need the host name "Kick De"; on any
// mismatch the plug-in's own name stands.
std::string CPluginRenderSink::ParameterName(int index) {
    const std::string hostName = ParameterHostName(index);
    const bool isVorbix = effect.Record()->uniqueID == FourCharCode('V', 'R', 'B', 'X') &&
                          effect.Record()->numParams == kParameterCount;
    if (isVorbix && index >= 0 && index < kParameterCount &&
        std::string(kParameterName[index]).substr(0, kHostParameterNameLength) == hostName) {
        return kParameterName[index];
    }
    return hostName;
}

std::string CPluginRenderSink::ParameterDisplay(int index) { return effect.Text(effGetParamDisplay, index).text; }

void CPluginRenderSink::ApplyParameter(int index, double value) {
    // Takes effect at once, unlike a parameter event, which waits for RenderBlock.
    effect.SetParameter(index, static_cast<float>(value));
}

void CPluginRenderSink::PushEvent(const CControlEvent& event) {
    switch (event.kind) {
        case EventNoteOn: {
            // Expects a value from 0 to 1 and rounds to the nearest step: 0.5 gives 63.5 and so
            // 64.
            const int velocity = static_cast<int>(std::lround(event.value * 127.0));
            midi.push_back({0x90, static_cast<uint8_t>(event.index), static_cast<uint8_t>(velocity), event.time});
            break;
        }
        case EventNoteOff:
            midi.push_back({0x80, static_cast<uint8_t>(event.index), 0, event.time});
            break;
        case EventTrigger:
            // Checked before the cast, which would turn -1 into note 255.
            if (event.index >= 0 && event.index < kTriggerableVoices)
                midi.push_back({0x90, static_cast<uint8_t>(event.index), 127, event.time});
            break;
        case EventParameter:
            heldParameters.push_back(event);
            break;
        default:
            break;
    }
}

CStereoBlock CPluginRenderSink::RenderBlock(int frames) {
    // The kit applies parameter events of its input at the start of the block, earliest first.
    std::stable_sort(heldParameters.begin(), heldParameters.end(),
                     [](const CControlEvent& a, const CControlEvent& b) { return a.time < b.time; });
    // Changes at times 0 and 64 both land before the block's first frame, so the later value holds
    // for the whole block; at equal times the stable sort lets the one pushed last win.
    for (const CControlEvent& event : heldParameters) effect.SetParameter(event.index, static_cast<float>(event.value));
    heldParameters.clear();
    effect.SendMidi(midi);
    midi.clear();
    if (precision == ProcessPrecision::Double) {
        double* inputs[2] = {silence.data(), silence.data()};
        double* outputs[2] = {left.data(), right.data()};
        effect.ProcessDouble(inputs, outputs, frames);
    } else {
        float* inputs[2] = {silenceSingle.data(), silenceSingle.data()};
        float* outputs[2] = {leftSingle.data(), rightSingle.data()};
        effect.ProcessFloat(inputs, outputs, frames);
        // The caller gets doubles in either precision; only the first frames samples are
        // refreshed.
        std::copy(leftSingle.begin(), leftSingle.begin() + frames, left.begin());
        std::copy(rightSingle.begin(), rightSingle.begin() + frames, right.begin());
    }
    return {left.data(), right.data()};
}
