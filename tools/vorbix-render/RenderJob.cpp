// Mix and stem passes of vorbix-render.
#include "tools/vorbix-render/RenderJob.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "drumkit/KitParameters.h"
#include "tools/common/AtomicOutputFile.h"
#include "tools/common/RenderOutputs.h"
#include "tools/common/ScriptRenderer.h"
#include "tools/common/ToolError.h"
#include "tools/vorbix-render/KitRenderSink.h"

namespace {
// Renders the mix and, when a stems folder is given, one more full pass per voice with the other
// voices' levels muted. Run first collects every output path and refuses any that is also an
// input, then renders the passes one after the other and commits them together at the end. Each
// pass builds its own kit on a fresh thread, so no kit state carries over from one to the next.
std::string StemFileName(int voice) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", voice);
    return number + std::string(kVoiceName[voice]) + ".wav";
}

// Every voice's Level but the soloed one's, so the kit renders that voice alone.
std::vector<int> LevelsOfOtherVoices(int soloVoice) {
    std::vector<int> levels;
    for (int voice = 0; voice < kKitVoiceCount; ++voice) {
        // Soloing voice 2 lists the level indexes of all voices except 2.
        if (voice != soloVoice) levels.push_back(kVoiceLevelIndex[voice]);
    }
    return levels;
}
}  // namespace

std::vector<std::string> CRenderJob::StemPaths(const std::string& stemsDir) {
    std::vector<std::string> paths;
    for (int voice = 0; voice < kKitVoiceCount; ++voice) {
        paths.push_back((std::filesystem::path(stemsDir) / StemFileName(voice)).string());
    }
    return paths;
}

// Options and schedule are kept as references, so both must outlive the job.
CRenderJob::CRenderJob(const CRenderOptions& options, const CBlockSchedule& schedule, int64_t frames)
    : options(options), schedule(schedule), frames(frames) {}

void CRenderJob::Run(const std::string& program) {
    const bool stems = !options.stemsDir.empty();
    const bool raw = !options.rawPath.empty();
    const std::string mixPath = raw ? options.rawPath : options.outPath;
    // The mix sits at 0 and voice v at 1 + v, which the stem loop relies on. StemPaths must
    // therefore keep voice order.
    std::vector<std::string> outputs = {mixPath};
    if (stems) {
        for (const std::string& path : StemPaths(options.stemsDir)) outputs.push_back(path);
    }
    RefuseInputsAsOutputs(RenderInputs(options), outputs);

    // The second argument is the number of passes, so it must match the RenderPass calls below.
    CRenderOutputs files(options, frames, stems ? 1 + kKitVoiceCount : 1);
    std::vector<std::string> outsideRange;
    files.RenderPass(mixPath, "mix", raw, [&](CStereoOutput& output, CProgressBar& progress) {
        RunOnFreshThread([&] {
            CKitRenderSink sink(options.sampleRate, options.blockSize);
            const auto settings = ResolveParameterSettings(options.parameters, sink);
            // Gathered in the mix pass alone, as the stems use the same parameter options.
            outsideRange = SettingsOutsideRange(options.parameters, settings, sink);
            RenderScript(sink, schedule, frames, settings, output, &progress);
        });
    });

    if (stems) {
        std::error_code error;
        std::filesystem::create_directories(options.stemsDir, error);
        // A folder that already exists sets no error, so only a real failure throws.
        if (error) throw CToolError(options.stemsDir + ": cannot create the folder (" + error.message() + ")");
        for (int voice = 0; voice < kKitVoiceCount; ++voice) {
            files.RenderPass(outputs[1 + voice], kVoiceName[voice], false,
                             [&](CStereoOutput& output, CProgressBar& progress) {
                                 RunOnFreshThread([&] {
                                     CKitRenderSink sink(options.sampleRate, options.blockSize);
                                     // Declared after the sink it wraps, so it is destroyed first.
                                     CMutingSink solo(sink, LevelsOfOtherVoices(voice));
                                     const auto settings = ResolveParameterSettings(options.parameters, solo);
                                     RenderScript(solo, schedule, frames, settings, output, &progress);
                                 });
                             });
        }
    }
    // Comes after the last stem, so an exception in any pass skips it.
    files.Commit(program, outsideRange);
}
