// Renders a single trigger through the kit's own render loop.
#include "tools/voice-pictures/VoiceRender.h"

#include <cmath>
#include <string>

#include "tools/common/ScriptRenderer.h"
#include "tools/vorbix-render/KitRenderSink.h"

namespace {
// Turns a one-line script that triggers the voice at 0 into a block schedule, renders it on a
// fresh thread and keeps the left channel.
constexpr int kBlockSize = 512;
}

std::vector<double> RenderVoiceAlone(int voice, double seconds) {
    const CEventScript script = ParseEventScript("0 trigger " + std::to_string(voice) + "\n", "picture");
    // Rounded, so a product just below a whole number loses no frame.
    const int64_t frames = static_cast<int64_t>(std::lround(seconds * kPictureSampleRate));
    CStereoCollector output;
    RunOnFreshThread([&] {
        CKitRenderSink kit(kPictureSampleRate, kBlockSize);
        RenderScript(kit, CBlockSchedule(script, kBlockSize), frames, {}, output);
    });
    return output.left;
}
