// The voice base: scratch buffers, block splitting at queued events, clipping and the gain glide.
#include "voice/DrumKitVoice.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/AlignedMemory.h"
#include "machine/EventReader.h"
#include "voice/CpuFeatures.h"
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

// Inline: once per voice and span, before its RenderSpan.
inline int CDrumKitVoice::FramesUntilDecidingIdle(int count) const {
    int frames = 1;
    for (int k = 0; k < decidingCount; ++k) {
        const int samples = deciding[k]->SamplesUntilIdle(count);
        if (samples > count) return count;
        if (samples > frames) frames = samples;
    }
    return frames;
}

// A span ends on the frame on which the voice falls silent, so where the host's blocks fall never changes
// how far its oscillators, filters and glides have run when the next hit comes.
void CDrumKitVoice::RenderUnlessSilent(int start, int count, double* outLeft, double* outRight, const double* noise,
                                       double targetGainLeft, double targetGainRight) {
    if (silent || count <= 0) return;
    const int frames = decidingCount > 0 ? FramesUntilDecidingIdle(count) : FramesUntilSilent(count);
    RenderSpan(start, frames, outLeft, outRight, noise, targetGainLeft, targetGainRight);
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

namespace {

// The clip of one sample, selecting rather than branching so that the compiler can clip packs at a time.
double ClipSample(double sample, double limit, double lowest) {
    const double inside = sample != sample ? 0.0 : sample;
    return sample > limit ? limit : (sample < lowest ? lowest : inside);
}

#if defined(__SSE2__)
// Two samples at a time, for the builds whose compilers do not vectorise the loop: min keeps the limit and
// max the lower one where the sample is not a number, which the ordered mask then turns into +0.
int ClipPairs(double* samples, double limit, int count) {
    const __m128d highest = _mm_set1_pd(limit);
    const __m128d lowest = _mm_set1_pd(-limit);
    const auto clipPair = [&](int at) {
        const __m128d sample = _mm_loadu_pd(samples + at);
        const __m128d clipped = _mm_max_pd(_mm_min_pd(sample, highest), lowest);
        _mm_storeu_pd(samples + at, _mm_and_pd(clipped, _mm_cmpord_pd(sample, sample)));
    };
    int i = 0;
    // Four pairs to a pass, so the loop's own count and branch are shared by eight samples.
    for (; i + 8 <= count; i += 8) {
        clipPair(i);
        clipPair(i + 2);
        clipPair(i + 4);
        clipPair(i + 6);
    }
    for (; i + 2 <= count; i += 2) clipPair(i);
    return i;
}
#else
int ClipPairs(double*, double, int) { return 0; }
#endif

}  // namespace

// NaN is not a sample value the outputs may carry; it is mapped to silence rather than to either limit.
void CDrumKitVoice::ClipBuffer(double limit, int bufferIndex, int count) {
    if (bufferIndex < 0 || bufferIndex >= bufferCount) return;
    if (count > blockSize) count = blockSize;
    double* samples = scratch[bufferIndex];
    const int paired = GetCpuFlags() & CpuSSE2 ? ClipPairs(samples, limit, count) : 0;
    for (int i = paired; i < count; ++i) samples[i] = ClipSample(samples[i], limit, -limit);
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
    MixIntoStereo(outLeft + start + i, outRight + start + i, samples + i, gainLeft, gainRight, count - i);
}
