// Delay / attack / hold / decay envelope: per-sample state machine over curved segments.
#include "voice/Envelope.h"

#include <cmath>

#include "voice/BlockMath.h"
#include "voice/ExponentialForms.h"

namespace {

// Phase increment per sample of a segment lasting `seconds`; a segment of no length lasts one sample.
double SegmentStep(double seconds, int sampleRate) { return seconds <= 0 ? 1.0 : 1.0 / seconds / sampleRate; }

// 1 / (1 - e^curve) scales a curved segment so that it ends exactly on its end level.
double CurveNorm(double curve) { return curve == 0 ? 1.0 : 1.0 / (1.0 - std::exp(curve)); }

double DecayLevel(double p, double curve, double norm) { return curve == 0 ? 1.0 - p : DecayCurveSample(p, curve, norm); }

// The attack phase at which the attack reaches `level`: the inverse of (1 - e^(p · curve)) · norm.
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

// Advances the phase by `step` per sample, clamped to 1, and writes each sample's phase into out from
// index i on, until the phase reaches 1 (that sample included) or the block ends; returns the index after.
int CEnvelope::AdvanceSegment(double& p, double step, double* out, int i, int count) {
    while (i < count) {
        p += step;
        if (p > 1.0) p = 1.0;
        out[i++] = p;
        if (p == 1.0) break;
    }
    return i;
}

// Segment by segment: the phases of a run of samples first, then their levels in one pass, so a curved
// segment evaluates its exponentials a block at a time.
void CEnvelope::Render(int count, double* out) {
    double p = phase;
    int current = state;
    int repeats = repeatsLeft;
    int i = 0;
    while (i < count && current != Idle) {
        const int begin = i;
        switch (current) {
            case Delay:
                i = AdvanceSegment(p, delayStep, out, i, count);
                for (int j = begin; j < i; ++j) out[j] = 0.0;
                if (p == 1.0) {
                    p = 0.0;
                    current = Attack;
                }
                break;
            case Attack:
                i = AdvanceSegment(p, attackStep, out, i, count);
                if (attackCurve != 0) AttackCurveBlock(out + begin, attackCurve, attackNorm, i - begin);
                if (p == 1.0) {
                    p = 0.0;
                    current = holdTime > 0 ? Hold : Decay;
                }
                break;
            case Hold:
                i = AdvanceSegment(p, holdStep, out, i, count);
                for (int j = begin; j < i; ++j) out[j] = 1.0;
                if (p == 1.0) {
                    p = 0.0;
                    current = Decay;
                }
                break;
            default:  // Decay
                i = AdvanceSegment(p, decayStep, out, i, count);
                if (decayCurve != 0) {
                    DecayCurveBlock(out + begin, decayCurve, decayNorm, i - begin);
                } else {
                    for (int j = begin; j < i; ++j) out[j] = 1.0 - out[j];
                }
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
