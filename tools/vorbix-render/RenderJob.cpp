// Mix and stem passes of vorbix-render.
#include "tools/vorbix-render/RenderJob.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "drumkit/KitParameters.h"
#include "tools/common/AtomicOutputFile.h"
#include "tools/common/ProgressBar.h"
#include "tools/common/ScriptRenderer.h"
#include "tools/common/ToolError.h"
#include "tools/common/WavWriter.h"
#include "tools/vorbix-render/KitRenderSink.h"

namespace {
std::string StemFileName(int voice, const std::string& voiceName) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", voice);
    return number + voiceName + ".wav";
}

// Every voice's Level but the soloed one's, so the kit renders that voice alone.
std::vector<int> LevelsOfOtherVoices(int soloVoice) {
    std::vector<int> levels;
    for (int voice = 0; voice < kKitVoiceCount; ++voice) {
        if (voice != soloVoice) levels.push_back(kVoiceLevelIndex[voice]);
    }
    return levels;
}
}  // namespace

CRenderJob::CRenderJob(const CRenderOptions& options, const CBlockSchedule& schedule, int64_t frames)
    : options(options), schedule(schedule), frames(frames) {}

void CRenderJob::Run() {
    const bool stems = !options.stemsDir.empty();
    const int64_t passes = stems ? 1 + kKitVoiceCount : 1;
    CProgressBar progress(stderr, frames * passes, ProgressWanted(frames * passes, options.sampleRate));
    std::vector<std::unique_ptr<CAtomicOutputFile>> files;

    const bool raw = !options.rawPath.empty();
    files.push_back(std::make_unique<CAtomicOutputFile>(raw ? options.rawPath : options.outPath));
    RunOnFreshThread([&] {
        CKitRenderSink sink(options.sampleRate, options.blockSize);
        const auto settings = ResolveParameterSettings(options.parameters, sink);
        std::ostream& stream = files.back()->Stream();
        if (raw) {
            CRawF64Writer writer(stream);
            RenderScript(sink, schedule, frames, settings, writer, &progress);
        } else {
            CWavWriter writer(stream, options.sampleRate, options.format, frames);
            RenderScript(sink, schedule, frames, settings, writer, &progress);
        }
    });

    if (stems) {
        std::error_code error;
        std::filesystem::create_directories(options.stemsDir, error);
        if (error) throw CToolError(options.stemsDir + ": cannot create the folder (" + error.message() + ")");
        for (int voice = 0; voice < kKitVoiceCount; ++voice) {
            RunOnFreshThread([&] {
                CKitRenderSink sink(options.sampleRate, options.blockSize);
                const std::filesystem::path path =
                    std::filesystem::path(options.stemsDir) / StemFileName(voice, sink.VoiceName(voice));
                files.push_back(std::make_unique<CAtomicOutputFile>(path.string()));
                CMutingSink solo(sink, LevelsOfOtherVoices(voice));
                const auto settings = ResolveParameterSettings(options.parameters, solo);
                CWavWriter writer(files.back()->Stream(), options.sampleRate, options.format, frames);
                RenderScript(solo, schedule, frames, settings, writer, &progress);
            });
        }
    }
    progress.Finish();
    for (auto& file : files) file->Commit();
}
