// The files of one render run: each pass written through the output gain and a level meter, all committed
// together, then reported (clipping, settings outside their range, one summary line).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/AtomicOutputFile.h"
#include "tools/common/ProgressBar.h"
#include "tools/common/RenderOptions.h"
#include "tools/common/StereoOutput.h"

// 0 dB is exactly 1, so a render without --gain keeps its bits.
double GainOfDecibels(double decibels);
// "+8.6 dBFS", "-12.0 dBFS", "-inf dBFS" for silence.
std::string DecibelText(double peak);

// Applies a gain, measures the peak and counts the samples a PCM file clips, and passes the block on.
class CLevelStage : public CStereoOutput {
public:
    CLevelStage(CStereoOutput& next, double gain, bool clipsAtFullScale);
    void Write(const double* left, const double* right, int frames) override;
    double Peak() const { return peak; }
    int64_t ClippedSamples() const { return clipped; }

private:
    void Measure(const double* samples, int frames);

    CStereoOutput& next;
    double gain;
    bool clipsAtFullScale;
    double peak = 0.0;
    int64_t clipped = 0;
    std::vector<double> left, right;
};

class CRenderOutputs {
public:
    // passes: how many files the run renders, for the progress bar.
    CRenderOutputs(const CRenderOptions& options, int64_t frames, int passes);

    using PassRender = std::function<void(CStereoOutput& output, CProgressBar& progress)>;
    // Creates the file and hands render the stream of samples that reaches it (WAV or raw as the options say).
    void RenderPass(const std::string& path, const std::string& passName, bool raw, const PassRender& render);
    // Renames every file into place as one set; then prints the run's report to stderr.
    void Commit(const std::string& program, const std::vector<std::string>& settingsOutsideRange);

private:
    struct CPass {
        std::string path;
        double peak;
        int64_t clipped;
    };

    const CRenderOptions& options;
    int64_t frames;
    CProgressBar progress;
    CAtomicOutputSet files;
    std::vector<CPass> passes;
};
