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

    bool IsIdle() const { return state == Idle; }
    int GetState() const { return state; }
    double GetPhase() const { return phase; }

private:
    static int AdvanceSegment(double& phase, double step, double* out, int i, int count);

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
