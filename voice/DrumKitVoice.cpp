// The voice base: scratch buffers, block splitting at queued events, clipping and the gain glide.
#include "voice/DrumKitVoice.h"

#include <cmath>

#include "machine/AlignedMemory.h"
#include "machine/EventReader.h"
#include "voice/Envelope.h"
#include "voice/GainGlide.h"
#include "voice/ScaleBlock.h"

CDrumKitVoice::CDrumKitVoice(int sampleRate, int blockSize, int bufferCount)
    : blockSize(blockSize > 0 ? blockSize : 0),
      scratchCapacity(this->blockSize),
      sampleRate(sampleRate),
      bufferCount(bufferCount > 0 ? bufferCount : 0),
      scratch(nullptr) {
    AllocateScratch();
}

CDrumKitVoice::~CDrumKitVoice() { FreeScratch(); }

void CDrumKitVoice::AllocateScratch() {
    scratch = new double*[bufferCount];
    for (int i = 0; i < bufferCount; ++i) scratch[i] = AllocateAlignedDoubles(scratchCapacity);
}

void CDrumKitVoice::FreeScratch() {
    if (scratch == nullptr) return;
    for (int i = 0; i < bufferCount; ++i) FreeAlignedDoubles(scratch[i]);
    delete[] scratch;
    scratch = nullptr;
}

void CDrumKitVoice::ReallocateScratch(int newBlockSize) {
    blockSize = newBlockSize > 0 ? newBlockSize : 0;
    if (blockSize <= scratchCapacity) return;
    FreeScratch();
    scratchCapacity = blockSize;
    AllocateScratch();
}

// The kit already keeps event times inside the block. Should one slip through anyway, it is applied on
// the nearest frame of this block (before 0 -> 0, past the end -> the last frame) rather than dropped or
// carried over, and never before the frame already reached, so no frame outside 0..blockSize-1 is ever
// rendered and none is rendered twice.
int CDrumKitVoice::EventFrame(int time, int earliest) const {
    if (blockSize == 0) return 0;
    if (time < earliest) return earliest;
    if (time > blockSize - 1) return blockSize - 1;
    return time;
}

// A span ends on the frame on which the voice falls silent, so where the host's blocks fall never changes
// how far its oscillators, filters and glides have run when the next hit comes.
void CDrumKitVoice::RenderUnlessSilent(int start, int count, double* outLeft, double* outRight, const double* noise,
                                       double targetGainLeft, double targetGainRight) {
    if (silent || count <= 0) return;
    RenderSpan(start, FramesUntilSilent(count), outLeft, outRight, noise, targetGainLeft, targetGainRight);
}

int CDrumKitVoice::FramesUntilAllIdle(int count, std::initializer_list<const CEnvelope*> deciding) {
    int frames = 1;
    for (const CEnvelope* envelope : deciding) {
        const int samples = envelope->SamplesUntilIdle(count);
        if (samples > count) return count;
        if (samples > frames) frames = samples;
    }
    return frames;
}

void CDrumKitVoice::ResetRunningState() {
    silent = true;
    firstSpan = true;
    gainLeft = 0;
    gainRight = 0;
    ResetBuildingBlocks();
}

void CDrumKitVoice::Process(double* outLeft, double* outRight, const double* noise, double targetGainLeft,
                            double targetGainRight) {
    CEventReader queued(eventQueue);
    CControlEvent event;
    if (!queued.Next(&event)) {
        RenderUnlessSilent(0, blockSize, outLeft, outRight, noise, targetGainLeft, targetGainRight);
        return;
    }
    int frame = EventFrame(event.time, 0);
    RenderUnlessSilent(0, frame, outLeft, outRight, noise, targetGainLeft, targetGainRight);
    for (;;) {
        // Silence is tested after each event, so a trigger renders from its own frame on.
        HandleEvent(event);
        CControlEvent next;
        const bool more = queued.Next(&next);
        const int end = more ? EventFrame(next.time, frame) : blockSize;
        RenderUnlessSilent(frame, end - frame, outLeft, outRight, noise, targetGainLeft, targetGainRight);
        if (!more) return;
        event = next;
        frame = end;
    }
}

// NaN is not a sample value the outputs may carry; it is mapped to silence rather than to either limit.
void CDrumKitVoice::ClipBuffer(double limit, int bufferIndex, int count) {
    if (bufferIndex < 0 || bufferIndex >= bufferCount) return;
    if (count > blockSize) count = blockSize;
    double* samples = scratch[bufferIndex];
    // Selects rather than branches, so the compiler can clip a pack of samples at a time.
    const double lowest = -limit;
    for (int i = 0; i < count; ++i) {
        const double sample = samples[i];
        const double inside = sample != sample ? 0.0 : sample;
        samples[i] = sample > limit ? limit : (sample < lowest ? lowest : inside);
    }
}

void CDrumKitVoice::GlideGains(double targetGainLeft, double targetGainRight) {
    if (firstSpan) {
        gainLeft = targetGainLeft;
        gainRight = targetGainRight;
        firstSpan = false;
        return;
    }
    gainLeft = GlideGain(gainLeft, targetGainLeft);
    gainRight = GlideGain(gainRight, targetGainRight);
}

// Gains that sit on their targets stay there frame after frame, so from the frame they land on the rest of
// the span is mixed at them as whole blocks.
void CDrumKitVoice::MixAtGlidedGains(const double* samples, int start, int count, double* outLeft,
                                     double* outRight, double targetGainLeft, double targetGainRight) {
    int i = 0;
    for (; i < count; ++i) {
        if (!firstSpan && gainLeft == targetGainLeft && gainRight == targetGainRight) break;
        GlideGains(targetGainLeft, targetGainRight);
        outLeft[start + i] += gainLeft * samples[i];
        outRight[start + i] += gainRight * samples[i];
    }
    ScaleBlock(outLeft + start + i, samples + i, gainLeft, count - i, false);
    ScaleBlock(outRight + start + i, samples + i, gainRight, count - i, false);
}
