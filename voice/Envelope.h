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
    // envelopes[k]->Render(count, outs[k]) for k < n, with the same results; the phases of those that surely
    // stay in their segment through the span run side by side in one loop.
    static void RenderTogether(CEnvelope* const* envelopes, double* const* outs, int n, int count);
    // The samples Render emits before the envelope is Idle, counted with Render's own phase arithmetic:
    // 0 if it is Idle now, limit + 1 if it still runs after `limit` samples. Nothing changes.
    int SamplesUntilIdle(int limit) const;
    // Back to the running state of a freshly initialised envelope (Idle, phase 0); the settings stay.
    void Reset();

    bool IsIdle() const { return state == Idle; }
    int GetState() const { return state; }
    double GetPhase() const { return phase; }

private:
    double Step(double& p, int& current, int& repeats) const;
    double StepOf(int segment) const;
    int StateAfter(int segment, int& repeats) const;
    bool StaysInSegment(int count) const;
    template <int N>
    static void AdvanceSideBySide(CEnvelope* const* envelopes, double* const* outs, int count);
    static int AdvanceSegment(double& p, double step, double* out, int i, int count);
    static int StepsBelowEnd(double phase, double step, int limit);
    void LevelsOf(int segment, double* levels, int count) const;

    double attackTime = 0, decayTime = 0, holdTime = 0, delayTime = 0;
    double attackCurve = 0, decayCurve = 0;
    double attackStep = 1, decayStep = 1, holdStep = 1, delayStep = 1;
    double attackNorm = 1, decayNorm = 1;
    double phase = 0;
    int state = Idle;
    int sampleRate = 0;
    int repeatCount = 0;
    int repeatsLeft = 0;
};
