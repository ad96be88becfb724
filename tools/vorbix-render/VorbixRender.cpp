// vorbix-render: plays an event script or MIDI file through the drum kit and writes the sound to a file.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/common/BlockSchedule.h"
#include "tools/common/RenderOptions.h"
#include "tools/common/ToolError.h"
#include "tools/common/WavWriter.h"
#include "tools/vorbix-render/RenderJob.h"

namespace {
constexpr const char* kProgram = "vorbix-render";

int Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    try {
        const CRenderOptions options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(RenderUsage(kProgram).c_str(), stdout);
            return 0;
        }
        const CEventScript script = LoadRenderScript(options);
        const int64_t frames = RenderFrames(options, script);
        if ((!options.outPath.empty() || !options.stemsDir.empty()) && frames > LargestWavFrames(options.format)) {
            return Fail("a render of " + std::to_string(frames) + " frames does not fit in a WAV file");
        }
        const CBlockSchedule schedule(script, options.blockSize);
        CRenderJob(options, schedule, frames).Run();
        return 0;
    } catch (const CToolError& error) {
        return Fail(error.what());
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
