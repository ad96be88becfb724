// Base of every drum voice: its own event queue, scratch buffers and sample-accurate event splitting.
#pragma once

#include "machine/ControlBuffer.h"

class CEnvelope;

class CDrumKitVoice {
public:
    CDrumKitVoice(int sampleRate, int blockSize, int bufferCount);
    virtual ~CDrumKitVoice();
    CDrumKitVoice(const CDrumKitVoice&) = delete;
    CDrumKitVoice& operator=(const CDrumKitVoice&) = delete;

    // Renders one block: applies each queued event on its frame and renders the stretches between.
    // Event times outside the block are moved onto its nearest frame (see DrumKitVoice.cpp).
    void Process(double* outLeft, double* outRight, const double* noise, double targetGainLeft,
                 double targetGainRight);

    virtual void HandleEvent(const CControlEvent& event) = 0;
    virtual void RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                            double targetGainLeft, double targetGainRight) = 0;
    virtual void SetSampleRate(int rate) = 0;

    // Back to the running state of a freshly built voice: silent, gains snapping to their targets on the next
    // rendered frame, every building block as built. Parameter settings and queued events stay.
    void ResetRunningState();

    // Frees and reallocates every scratch buffer with the new block length (the kit's block-size change).
    void ReallocateScratch(int newBlockSize);

    CControlBuffer* EventQueue() { return &eventQueue; }
    int BlockSize() const { return blockSize; }
    int SampleRate() const { return sampleRate; }
    int BufferCount() const { return bufferCount; }
    bool IsSilent() const { return silent; }

protected:
    // Names the envelopes that decide the voice's length: a span ends on the frame on which they are all
    // Idle. A voice that names them (at most kMostDeciding) has its spans measured without a virtual call.
    static constexpr int kMostDeciding = 2;
    template <int N>
    void SetDecidingEnvelopes(const CEnvelope* const (&envelopes)[N]) {
        static_assert(N >= 1 && N <= kMostDeciding, "room for the deciding envelopes");
        for (int k = 0; k < N; ++k) deciding[k] = envelopes[k];
        decidingCount = N;
    }
    // Of a span of `count` frames, the number the voice renders: through the frame on which the envelopes that
    // decide its length are all Idle, or all of them. Nothing of the voice advances past that frame. Asked
    // only of a voice that names no deciding envelopes; this one renders every frame.
    virtual int FramesUntilSilent(int count) const { return count; }
    // Returns every building block and per-hit flag of the voice to its state when built.
    virtual void ResetBuildingBlocks() = 0;

    // Clamps scratch[bufferIndex][0 .. count-1] to [-limit, +limit]; a NaN sample becomes 0.
    void ClipBuffer(double limit, int bufferIndex, int count);
    double* Scratch(int index) { return scratch[index]; }
    // One frame of the gain glide for the voices that smooth their channel gains.
    void GlideGains(double targetGainLeft, double targetGainRight);
    // outLeft[start + i] += gainLeft * samples[i], and the same on the right, after GlideGains on each frame.
    void MixAtGlidedGains(const double* samples, int start, int count, double* outLeft, double* outRight,
                          double targetGainLeft, double targetGainRight);

    CControlBuffer eventQueue;
    int blockSize;
    // Frames the scratch buffers hold: the longest block so far, so a host that shortens and lengthens its
    // blocks within that length never makes the audio thread allocate.
    int scratchCapacity;
    int sampleRate;
    int bufferCount;
    double** scratch;
    double gainLeft = 0;
    double gainRight = 0;
    bool firstSpan = true;
    bool silent = true;

private:
    // The smallest k in 1 .. count after which every deciding envelope is Idle, or count if there is none.
    int FramesUntilDecidingIdle(int count) const;

    const CEnvelope* deciding[kMostDeciding] = {};
    int decidingCount = 0;
    void AllocateScratch();
    void FreeScratch();
    // The frame an event is applied on: inside the block and never before the frame already reached.
    int EventFrame(int time, int earliest) const;
    void RenderUnlessSilent(int start, int count, double* outLeft, double* outRight, const double* noise,
                            double targetGainLeft, double targetGainRight);
};
