// The render loop shared by the tools: scheduled actions, then one block, appended to the output.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/common/BlockSchedule.h"
#include "tools/common/ParameterSetting.h"
#include "tools/common/ProgressBar.h"
#include "tools/common/RenderSink.h"
#include "tools/common/StereoOutput.h"

// Applies the settings, then renders ceil(frames / block size) whole blocks; for each block the
// schedule's actions go to the sink first. The first `frames` frames reach the output.
void RenderScript(CRenderSink& sink, const CBlockSchedule& schedule, int64_t frames,
                  const std::vector<CResolvedParameter>& settings, CStereoOutput& output,
                  CProgressBar* progress = nullptr);

// Passes everything through but keeps the given parameters at 0 whatever the script or settings say:
// with every other voice's Level held at 0 the instrument renders one voice alone (a stem).
class CMutingSink : public CRenderSink {
public:
    CMutingSink(CRenderSink& inner, std::vector<int> heldAtZero);

    int ParameterCount() override { return inner.ParameterCount(); }
    std::string ParameterName(int index) override { return inner.ParameterName(index); }
    std::string ParameterHostName(int index) override { return inner.ParameterHostName(index); }
    double ParameterValue(int index) override { return inner.ParameterValue(index); }
    std::string ParameterDisplay(int index) override { return inner.ParameterDisplay(index); }
    void ApplyParameter(int index, double value) override;
    void PushEvent(const CControlEvent& event) override;
    CStereoBlock RenderBlock(int frames) override { return inner.RenderBlock(frames); }

private:
    bool IsHeld(int index) const;

    CRenderSink& inner;
    std::vector<int> heldAtZero;
};

// Runs job on a thread of its own and waits for it; an exception thrown there is rethrown here.
// Each render gets a fresh thread so that per-thread generator state starts from its seed.
void RunOnFreshThread(const std::function<void()>& job);
