// Delay / attack / hold / decay envelope: per-sample state machine over curved segments.
#include "voice/Envelope.h"

#include <cmath>

#include "voice/FastMath.h"

namespace {

// Phase increment per sample of a segment lasting `seconds`; a segment of no length lasts one sample.
double SegmentStep(double seconds, int sampleRate) { return seconds <= 0 ? 1.0 : 1.0 / seconds / sampleRate; }

// 1 / (1 - e^curve) scales a curved segment so that it ends exactly on its end level.
double CurveNorm(double curve) { return curve == 0 ? 1.0 : 1.0 / (1.0 - std::exp(curve)); }

double AttackLevel(double p, double curve, double norm) {
    return curve == 0 ? p : (1.0 - Exp(p * curve)) * norm;
}

double DecayLevel(double p, double curve, double norm) {
    return curve == 0 ? 1.0 - p : 1.0 - (1.0 - Exp(p * curve)) * norm;
}

// The attack phase at which the attack reaches `level`: the inverse of AttackLevel.
double AttackPhaseOfLevel(double level, double curve, double norm) {
    return curve == 0 ? level : std::log(1.0 - level / norm) / curve;
}

}  // namespace

void CEnvelope::Init(int rate, double attack, double decay, double attackShape, double decayShape) {
    sampleRate = rate;
    attackTime = attack;
    decayTime = decay;
    attackCurve = attackShape;
    decayCurve = decayShape;
    attackStep = SegmentStep(attackTime, sampleRate);
    decayStep = SegmentStep(decayTime, sampleRate);
    attackNorm = CurveNorm(attackCurve);
    decayNorm = CurveNorm(decayCurve);
    holdTime = 0;
    holdStep = 1;
    delayTime = 0;
    delayStep = 1;
    repeatCount = 0;
    repeatsLeft = 0;
    state = Idle;
    phase = 0;
}

void CEnvelope::SetAttackTime(double seconds) {
    attackTime = seconds;
    attackStep = SegmentStep(attackTime, sampleRate);
}

void CEnvelope::SetDecayTime(double seconds) {
    decayTime = seconds;
    decayStep = SegmentStep(decayTime, sampleRate);
}

void CEnvelope::SetHoldTime(double seconds) {
    holdTime = seconds;
    holdStep = SegmentStep(holdTime, sampleRate);
}

void CEnvelope::SetDelayTime(double seconds) {
    delayTime = seconds;
    delayStep = SegmentStep(delayTime, sampleRate);
}

void CEnvelope::SetRepeatCount(int count) { repeatCount = count; }

void CEnvelope::SetSampleRate(int rate) {
    sampleRate = rate;
    delayStep = SegmentStep(delayTime, sampleRate);
    attackStep = SegmentStep(attackTime, sampleRate);
    holdStep = SegmentStep(holdTime, sampleRate);
    decayStep = SegmentStep(decayTime, sampleRate);
}

void CEnvelope::Trigger() {
    repeatsLeft = repeatCount;
    if (state == Decay) {
        // Resume the attack from the level the decay has reached, so a retrigger never drops to 0.
        const double level = DecayLevel(phase, decayCurve, decayNorm);
        phase = AttackPhaseOfLevel(level, attackCurve, attackNorm);
    } else if (state == Hold) {
        // The attack phase of full level: the attack ends on its next sample.
        phase = AttackPhaseOfLevel(1.0, attackCurve, attackNorm);
    }
    state = delayTime > 0 ? Delay : Attack;
}

void CEnvelope::Render(int count, double* out) {
    double p = phase;
    int current = state;
    int repeats = repeatsLeft;
    int i = 0;
    for (; i < count && current != Idle; ++i) {
        switch (current) {
            case Delay:
                p += delayStep;
                if (p > 1.0) p = 1.0;
                out[i] = 0.0;
                if (p == 1.0) {
                    p = 0.0;
                    current = Attack;
                }
                break;
            case Attack:
                p += attackStep;
                if (p > 1.0) p = 1.0;
                out[i] = AttackLevel(p, attackCurve, attackNorm);
                if (p == 1.0) {
                    p = 0.0;
                    current = holdTime > 0 ? Hold : Decay;
                }
                break;
            case Hold:
                p += holdStep;
                if (p > 1.0) p = 1.0;
                out[i] = 1.0;
                if (p == 1.0) {
                    p = 0.0;
                    current = Decay;
                }
                break;
            default:  // Decay
                p += decayStep;
                if (p > 1.0) p = 1.0;
                out[i] = DecayLevel(p, decayCurve, decayNorm);
                if (p == 1.0) {
                    p = 0.0;
                    current = Idle;
                    if (repeats > 0) {
                        --repeats;
                        current = Attack;
                    }
                }
                break;
        }
    }
    for (; i < count; ++i) out[i] = 0.0;
    phase = p;
    state = current;
    repeatsLeft = repeats;
}
