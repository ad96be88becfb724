// Delay / attack / hold / decay envelope with curved segments and optional repeats.
#pragma once

class CEnvelope {
public:
    enum State { Idle = 0, Delay = 1, Attack = 2, Hold = 3, Decay = 4 };

    CEnvelope() = default;
    CEnvelope(const CEnvelope&) = delete;
    CEnvelope& operator=(const CEnvelope&) = delete;

    void Init(int sampleRate, double attackTime, double decayTime, double attackCurve, double decayCurve);
    void SetAttackTime(double seconds);
    void SetDecayTime(double seconds);
    void SetHoldTime(double seconds);
    void SetDelayTime(double seconds);
    void SetRepeatCount(int count);
    void SetSampleRate(int rate);

    void Trigger();
    void Render(int count, double* out);
    // envelopes[k]->Render(count, outs[k]) for k < n.
    static void RenderTogether(CEnvelope* const* envelopes, double* const* outs, int n, int count);
    // The samples Render emits before the envelope is Idle, counted with Render's own phase arithmetic:
    // 0 if it is Idle now, limit + 1 if it still runs after `limit` samples. Nothing changes.
    int SamplesUntilIdle(int limit) const {
        return StaysInSegmentThrough(limit) ? limit + 1 : CountSamplesUntilIdle(limit);
    }
    // Back to the running state of a freshly initialised envelope (Idle, phase 0); the settings stay.
    void Reset();

    bool IsIdle() const { return state == Idle; }
    int GetState() const { return state; }
    double GetPhase() const { return phase; }

private:
    double Step(double& p, int& current, int& repeats) const;
    double StepOf(int segment) const { return segmentSteps[segment]; }
    void SetStep(int segment, double seconds);
    int StateAfter(int segment, int& repeats) const;
    // Far more than the rounding of one phase addition (at most 2^-53 for phases up to 1).
    static constexpr double kPhaseRoundingBound = 1e-12;
    // Each of `count` additions of a step to a phase in [0, 1) rounds by at most 2^-53, well inside the
    // margin, so a phase that stays below 1 by this bound never reaches 1 or its clamp within the span.
    bool StaysInSegment(int count) const {
        return state != Idle && phase >= 0.0 &&
               phase + count * (StepOf(state) + kPhaseRoundingBound) < 1.0 - kPhaseRoundingBound;
    }
    // The answer of StaysInSegment kept for many spans: samplesInSegment counts the samples the envelope
    // surely still renders in its segment (0 when not known). Every span rendered within the segment takes
    // its length off, as the additions left only become fewer; anything else that moves the phase, the state
    // or a step forgets it. So a span inside that stretch needs no phase arithmetic to be told so.
    bool SurelyStaysInSegment(int count) const { return samplesInSegment > 0 && count <= samplesInSegment; }
    // After `count` samples rendered within the segment, the stretch left.
    void ShortenSureStretch(int count) {
        if (count > 0) samplesInSegment = count < samplesInSegment ? samplesInSegment - count : 0;
    }
    // StaysInSegment(count), or a stretch known to cover the count: either way the span renders within the
    // segment. Once the stretch known has run out, StaysInSegment is asked of kSureSpans such spans at once,
    // and the answer kept. The arithmetic is that of one StaysInSegment, so asking for more costs nothing.
    // Inline: the known stretch answers most calls, once per envelope and span.
    static constexpr int kSureSpans = 8;
    static constexpr int kLongestSureSpan = 1 << 16;
    bool StaysInSegmentThrough(int count) const {
        if (SurelyStaysInSegment(count)) return true;
        if (count > 0 && count <= kLongestSureSpan && StaysInSegment(kSureSpans * count)) {
            samplesInSegment = kSureSpans * count;
            return true;
        }
        return StaysInSegment(count);
    }
    // Render's phases and levels of a span within the segment, without its segment bookkeeping.
    void RenderWithinSegment(int count, double* out);
    int CountSamplesUntilIdle(int limit) const;
    // Writes the phases of `count` additions of step to phase, and returns the last.
    static double AddSteps(double phase, double step, double* out, int count);
    static int AdvanceSegment(double& p, double step, double* out, int i, int count);
    static int StepsBelowEnd(double phase, double step, int limit);
    void LevelsOf(int segment, double* levels, int count) const;

    double attackTime = 0, decayTime = 0, holdTime = 0, delayTime = 0;
    double attackCurve = 0, decayCurve = 0;
    // Each state's phase step, indexed by State, so a segment's step is one load (Idle takes the decay's).
    double segmentSteps[5] = {1, 1, 1, 1, 1};
    double attackNorm = 1, decayNorm = 1;
    double phase = 0;
    int state = Idle;
    int sampleRate = 0;
    int repeatCount = 0;
    int repeatsLeft = 0;
    // See SurelyStaysInSegment; kept by the const queries too, hence mutable.
    mutable int samplesInSegment = 0;
};
