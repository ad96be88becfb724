// Block loop, stem muting and fresh render threads.
#include "tools/common/ScriptRenderer.h"

#include <algorithm>
#include <exception>
#include <thread>

// Drives a sink through a schedule one block at a time and passes the audio to an output. A
// block's actions must reach the sink before RenderBlock, since both direct changes and event
// times refer to the block about to be rendered. Because the loop touches the instrument only
// through the sink interface, a muting sink put in between filters the settings, scheduled changes
// and parameter events alike.
void RenderScript(CRenderSink& sink, const CBlockSchedule& schedule, int64_t frames,
                  const std::vector<CResolvedParameter>& settings, CStereoOutput& output, CProgressBar* progress) {
    for (const CResolvedParameter& setting : settings) sink.ApplyParameter(setting.index, setting.value);
    const int blockSize = schedule.BlockSize();
    // Rounds up: 1000 frames in blocks of 512 give (1000 + 511) / 512 = 2 blocks, and 0 frames
    // give none.
    const int64_t blocks = (frames + blockSize - 1) / blockSize;
    for (int64_t block = 0; block < blocks; ++block) {
        for (const CScheduledAction& action : schedule.ActionsOfBlock(block)) {
            if (action.kind == CScheduledAction::ApplyParameter) {
                sink.ApplyParameter(action.index, action.value);
            } else {
                sink.PushEvent(action.event);
            }
        }
        const CStereoBlock rendered = sink.RenderBlock(blockSize);
        // The sink still renders a whole last block; in that example only 1000 - 512 = 488 of its
        // frames are kept.
        const int keep = static_cast<int>(std::min<int64_t>(blockSize, frames - block * blockSize));
        output.Write(rendered.left, rendered.right, keep);
        if (progress != nullptr) progress->Advance(keep);
    }
}

CMutingSink::CMutingSink(CRenderSink& inner, std::vector<int> heldAtZero)
    : inner(inner), heldAtZero(std::move(heldAtZero)) {
    // Goes straight to the inner sink, because this class's own ApplyParameter drops held indices.
    // The member is read through this-> since the argument of the same name has been moved from.
    for (int index : this->heldAtZero) inner.ApplyParameter(index, 0.0);
}

bool CMutingSink::IsHeld(int index) const {
    return std::find(heldAtZero.begin(), heldAtZero.end(), index) != heldAtZero.end();
}

void CMutingSink::ApplyParameter(int index, double value) {
    if (!IsHeld(index)) inner.ApplyParameter(index, value);
}

void CMutingSink::PushEvent(const CControlEvent& event) {
    if (event.kind == EventParameter && IsHeld(event.index)) return;
    inner.PushEvent(event);
}

void RunOnFreshThread(const std::function<void()>& job) {
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            job();
        } catch (...) {
            // An exception leaving a thread function would end the process, so it is carried
            // across and rethrown after the join.
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
}
