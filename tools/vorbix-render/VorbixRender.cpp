// vorbix-render: plays an event script or MIDI file through the drum kit and writes the sound to a file.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/common/BlockSchedule.h"
#include "tools/common/RenderOptions.h"
#include "tools/common/ScriptRenderer.h"
#include "tools/common/ToolError.h"
#include "tools/common/WavWriter.h"
#include "tools/vorbix-render/KitRenderSink.h"
#include "tools/vorbix-render/RenderJob.h"

namespace {
// Turns the command line into one render. Options are parsed first, the script is loaded from
// them, and the frame count and block schedule are both derived from that script before the render
// job runs. Failures thrown as std::exception end in one stderr line and status 1, while a missing
// command line gives 2.
constexpr const char* kProgram = "vorbix-render";

int Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return 1;
}

void ListParameters(const CRenderOptions& options) {
    // The sink is built, used and destroyed inside the lambda, so its whole life stays on the
    // thread that runs it.
    RunOnFreshThread([&] {
        CKitRenderSink sink(options.sampleRate, options.blockSize);
        PrintParameterList(sink, std::cout);
    });
}
}  // namespace

int main(int argc, char** argv) {
    // This comes before argv + 1 is formed below, since an argc of 0 would give a reversed range.
    if (argc < 2) {
        std::fputs(RenderUsage(kProgram).c_str(), stderr);
        return 2;
    }
    try {
        const CRenderOptions options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(RenderUsage(kProgram).c_str(), stdout);
            return 0;
        }
        if (options.listParams) {
            ListParameters(options);
            return 0;
        }
        std::vector<std::string> notices;
        const CEventScript script = LoadRenderScript(options, &notices);
        for (const std::string& notice : notices) std::fprintf(stderr, "%s: %s\n", kProgram, notice.c_str());
        const int64_t frames = RenderFrames(options, script);
        // The limit matters only when a file will be written, and it is tested before the job
        // starts, so an oversized render costs no rendering time.
        if ((!options.outPath.empty() || !options.stemsDir.empty()) && frames > LargestWavFrames(options.format)) {
            return Fail("a render of " + std::to_string(frames) + " frames does not fit in a WAV file");
        }
        const CBlockSchedule schedule(script, options.blockSize);
        CRenderJob(options, schedule, frames).Run(kProgram);
        return 0;
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
