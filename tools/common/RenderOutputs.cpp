// Output gain, level meter, committing a run's files and the report.
#include "tools/common/RenderOutputs.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/common/WavWriter.h"

// Twenty decibels are a factor of ten in amplitude: 20 gives 10, -20 gives 0.1 and 6 gives about
// 1.995.
double GainOfDecibels(double decibels) { return decibels == 0.0 ? 1.0 : std::pow(10.0, decibels / 20.0); }

std::string DecibelText(double peak) {
    // Catches zero, whose logarithm is minus infinity. Otherwise full scale 1.0 is +0.0 dBFS and
    // 0.5 is -6.0 dBFS.
    if (!(peak > 0.0)) return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(peak));
    return text;
}

// Keeps a reference to next, which must outlive this stage.
CLevelStage::CLevelStage(CStereoOutput& next, double gain, bool clipsAtFullScale)
    : next(next), gain(gain), clipsAtFullScale(clipsAtFullScale) {}

void CLevelStage::Measure(const double* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
        const double magnitude = std::fabs(samples[i]);
        if (magnitude > peak) peak = magnitude;
        // Exactly 1.0 does not count as clipped. Write calls this once for each channel, so the
        // count is of samples, not frames.
        if (clipsAtFullScale && magnitude > 1.0) ++clipped;
    }
}

void CLevelStage::Write(const double* leftIn, const double* rightIn, int frames) {
    // The input is const, so the gain works on copies, in buffers kept from block to block. At a
    // gain of 1 the caller's samples go through untouched.
    if (gain != 1.0) {
        left.assign(leftIn, leftIn + frames);
        right.assign(rightIn, rightIn + frames);
        for (int i = 0; i < frames; ++i) {
            left[i] *= gain;
            right[i] *= gain;
        }
        leftIn = left.data();
        rightIn = right.data();
    }
    // Measured after the gain, so peak and clip count describe what reaches the file.
    Measure(leftIn, frames);
    Measure(rightIn, frames);
    next.Write(leftIn, rightIn, frames);
}

// Here passes is the count given by the caller; in the other methods it is the list of finished
// passes. The options are held by reference and must outlive this object.
CRenderOutputs::CRenderOutputs(const CRenderOptions& options, int64_t frames, int passes)
    : options(options),
      frames(frames),
      progress(stderr, frames * passes, ProgressWanted(frames * passes, options.sampleRate)) {}

// Chains the caller's samples through the level stage into a writer on the new file. The first
// pass must be the main output, since Commit reports it as such and counts the others as stems.
void CRenderOutputs::RenderPass(const std::string& path, const std::string& passName, bool raw,
                                const PassRender& render) {
    CAtomicOutputFile& file = files.Add(path);
    progress.SetPass(passName);
    // Float and raw files can hold values beyond full scale, so clipping is counted only for 16-
    // and 24-bit output.
    const bool pcm = !raw && options.format != SampleFormat::Float32;
    std::unique_ptr<CStereoOutput> writer;
    if (raw) writer = std::make_unique<CRawF64Writer>(file.Stream());
    else writer = std::make_unique<CWavWriter>(file.Stream(), options.sampleRate, options.format, frames);
    CLevelStage level(*writer, GainOfDecibels(options.gainDecibels), pcm);
    render(level, progress);
    // The levels are final only once render has returned.
    passes.push_back({path, level.Peak(), level.ClippedSamples()});
    file.Finish();  // a write error stops the run here, not after every other pass
}

void CRenderOutputs::Commit(const std::string& program, const std::vector<std::string>& settingsOutsideRange) {
    // The bar is erased first so the report starts on a clean line, and the report follows
    // files.Commit() so that "wrote" is printed only once that has returned.
    progress.Finish();
    files.Commit();
    if (passes.empty()) return;
    const std::string prefix = program + ": ";
    for (const CPass& pass : passes) {
        if (pass.clipped == 0) continue;
        // The gain that brings the peak just under full scale, in whole decibels.
        const int remedy = -static_cast<int>(std::floor(20.0 * std::log10(pass.peak))) - 1;
        std::fprintf(stderr, "%swarning: %s: %lld samples clipped at full scale, peak %s; lower the Levels or add "
                     "--gain %d (a float file, --bits 32f, keeps every sample)\n",
                     prefix.c_str(), pass.path.c_str(), static_cast<long long>(pass.clipped),
                     DecibelText(pass.peak).c_str(), remedy);
    }
    const CPass& main = passes.front();
    for (const std::string& setting : settingsOutsideRange) {
        std::fprintf(stderr, "%swarning: %s lies outside 0..1: peak %s\n", prefix.c_str(), setting.c_str(),
                     DecibelText(main.peak).c_str());
    }
    std::string also;
    // Every pass after the first counts as a stem: 12 passes give "and 11 stems in" the stems
    // directory.
    if (passes.size() > 1) also = " and " + std::to_string(passes.size() - 1) + " stems in " + options.stemsDir;
    std::fprintf(stderr, "%swrote %s%s: %.1f s of audio, peak %s\n", prefix.c_str(), main.path.c_str(),
                 also.c_str(), static_cast<double>(frames) / options.sampleRate, DecibelText(main.peak).c_str());
}
