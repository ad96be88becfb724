// One vorbix-render run: the mix and, if asked, one stem per voice, each on a fresh thread with a fresh kit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/BlockSchedule.h"
#include "tools/common/RenderOptions.h"

class CRenderJob {
public:
    CRenderJob(const CRenderOptions& options, const CBlockSchedule& schedule, int64_t frames);
    // Every file is written beside its target and renamed into place only when all are complete;
    // on any failure none of them appears. The report (clipping, summary) goes to stderr.
    void Run(const std::string& program = "vorbix-render");

    // The stem files the run writes, DIR/NN-<voice name>.wav.
    static std::vector<std::string> StemPaths(const std::string& stemsDir);

private:
    const CRenderOptions& options;
    const CBlockSchedule& schedule;
    int64_t frames;
};
