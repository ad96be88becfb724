// Delay / attack / hold / decay envelope: per-sample state machine over curved segments.
#include "voice/Envelope.h"

#include <cmath>

#include "voice/BlockMath.h"
#include "voice/SampleForms.h"

namespace {

// Phase increment per sample of a segment lasting `seconds`; a segment of no length lasts one sample.
double SegmentStep(double seconds, int sampleRate) { return seconds <= 0 ? 1.0 : 1.0 / seconds / sampleRate; }

// 1 / (1 - e^curve) scales a curved segment so that it ends exactly on its end level.
double CurveNorm(double curve) { return curve == 0 ? 1.0 : 1.0 / (1.0 - std::exp(curve)); }

double DecayLevel(double p, double curve, double norm) { return curve == 0 ? 1.0 - p : DecayCurveSample(p, curve, norm); }

// The attack phase at which the attack reaches `level`: the inverse of p -> (1 - e^(p · curve)) · norm.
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
    SetStep(Attack, attackTime);
    SetStep(Decay, decayTime);
    attackNorm = CurveNorm(attackCurve);
    decayNorm = CurveNorm(decayCurve);
    holdTime = 0;
    stepOf[Hold] = 1;
    delayTime = 0;
    stepOf[Delay] = 1;
    repeatCount = 0;
    Reset();
}

void CEnvelope::SetAttackTime(double seconds) {
    attackTime = seconds;
    SetStep(Attack, attackTime);
}

void CEnvelope::SetDecayTime(double seconds) {
    decayTime = seconds;
    SetStep(Decay, decayTime);
}

void CEnvelope::SetHoldTime(double seconds) {
    holdTime = seconds;
    SetStep(Hold, holdTime);
}

void CEnvelope::SetDelayTime(double seconds) {
    delayTime = seconds;
    SetStep(Delay, delayTime);
}

void CEnvelope::SetRepeatCount(int count) { repeatCount = count; }

void CEnvelope::SetSampleRate(int rate) {
    sampleRate = rate;
    SetStep(Delay, delayTime);
    SetStep(Attack, attackTime);
    SetStep(Hold, holdTime);
    SetStep(Decay, decayTime);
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

// One sample of the phase arithmetic: the current segment's phase advances, clamped to its end at 1; a
// segment that ends hands over to the next state. Returns the phase the sample reached in its segment.
double CEnvelope::Step(double& p, int& current, int& repeats) const {
    const int segment = current;
    p += StepOf(segment);
    if (p > 1.0) p = 1.0;
    const double reached = p;
    if (p == 1.0) {
        p = 0.0;
        current = StateAfter(segment, repeats);
    }
    return reached;
}

void CEnvelope::SetStep(int segment, double seconds) {
    stepOf[segment] = SegmentStep(seconds, sampleRate);
    if (segment == Decay) stepOf[Idle] = stepOf[Decay];
}

int CEnvelope::StateAfter(int segment, int& repeats) const {
    switch (segment) {
        case Delay:
            return Attack;
        case Attack:
            return holdTime > 0 ? Hold : Decay;
        case Hold:
            return Decay;
        default:
            if (repeats > 0) {
                --repeats;
                return Attack;
            }
            return Idle;
    }
}

// Advances the phase by `step` per sample as Step does, and writes each sample's phase into out from index
// i on, until the phase reaches 1 (that sample included) or the block ends; returns the index after.
int CEnvelope::AdvanceSegment(double& p, double step, double* out, int i, int count) {
    double reached = p;  // in a register: out could otherwise alias it
    // The samples that surely stay below 1 (see StaysInSegment) take the addition alone.
    for (const int end = i + StepsBelowEnd(reached, step, count - i); i < end; ++i) {
        reached += step;
        out[i] = reached;
    }
    while (i < count) {
        reached += step;
        if (reached > 1.0) reached = 1.0;
        out[i++] = reached;
        if (reached == 1.0) break;
    }
    p = reached;
    return i;
}

// The levels of `count` samples of one segment, from the phases they reached (held in levels).
void CEnvelope::LevelsOf(int segment, double* levels, int count) const {
    switch (segment) {
        case Delay:
            for (int i = 0; i < count; ++i) levels[i] = 0.0;
            break;
        case Attack:  // a straight attack's level is its phase
            if (attackCurve != 0) AttackCurveBlock(levels, attackCurve, attackNorm, count);
            break;
        case Hold:
            for (int i = 0; i < count; ++i) levels[i] = 1.0;
            break;
        default:
            if (decayCurve != 0) {
                DecayCurveBlock(levels, decayCurve, decayNorm, count);
            } else {
                for (int i = 0; i < count; ++i) levels[i] = 1.0 - levels[i];
            }
            break;
    }
}

// Segment by segment: the phases of a run of samples first, then their levels in one pass, so a curved
// segment evaluates its exponentials a block at a time.
void CEnvelope::Render(int count, double* out) {
    double p = phase;
    int current = state;
    int repeats = repeatsLeft;
    int i = 0;
    while (i < count && current != Idle) {
        const int segment = current;
        const int begin = i;
        i = AdvanceSegment(p, StepOf(segment), out, i, count);
        LevelsOf(segment, out + begin, i - begin);
        if (p == 1.0) {
            p = 0.0;
            current = StateAfter(segment, repeats);
        }
    }
    for (; i < count; ++i) out[i] = 0.0;
    phase = p;
    state = current;
    repeatsLeft = repeats;
}

// The most additions, up to `limit`, after which the phase surely stays below 1 by the bound of
// StaysInSegment; 0 for a phase that is negative or not a number.
int CEnvelope::StepsBelowEnd(double phase, double step, int limit) {
    const double perStep = step + kPhaseRoundingBound;
    const double room = 1.0 - kPhaseRoundingBound - phase;
    if (!(phase >= 0.0) || !(room > 0.0) || !(perStep > 0.0) || limit <= 0) return 0;
    const double estimate = room / perStep;
    int steps = estimate < limit ? static_cast<int>(estimate) : limit;
    while (steps > 0 && !(phase + steps * perStep < 1.0 - kPhaseRoundingBound)) --steps;
    return steps;
}

// The segment loop of Render for N envelopes that stay in their segments: only the additions are left.
template <int N>
void CEnvelope::AdvanceSideBySide(CEnvelope* const* envelopes, double* const* outs, int count) {
    double p[N];
    double step[N];
    double* out[N];
    for (int k = 0; k < N; ++k) {
        out[k] = outs[k];
        p[k] = envelopes[k]->phase;
        step[k] = envelopes[k]->StepOf(envelopes[k]->state);
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < N; ++k) {
            p[k] += step[k];
            out[k][i] = p[k];
        }
    }
    for (int k = 0; k < N; ++k) {
        envelopes[k]->phase = p[k];
        envelopes[k]->LevelsOf(envelopes[k]->state, outs[k], count);
    }
}

void CEnvelope::RenderTogether(CEnvelope* const* envelopes, double* const* outs, int n, int count) {
    constexpr int kGroup = 4;
    CEnvelope* steady[kGroup];
    double* steadyOuts[kGroup];
    int grouped = 0;
    const auto runGroup = [&] {
        if (grouped == 4) AdvanceSideBySide<4>(steady, steadyOuts, count);
        if (grouped == 3) AdvanceSideBySide<3>(steady, steadyOuts, count);
        if (grouped == 2) AdvanceSideBySide<2>(steady, steadyOuts, count);
        if (grouped == 1) AdvanceSideBySide<1>(steady, steadyOuts, count);
        grouped = 0;
    };
    for (int k = 0; k < n; ++k) {
        if (!envelopes[k]->StaysInSegment(count)) {
            envelopes[k]->Render(count, outs[k]);
            continue;
        }
        steady[grouped] = envelopes[k];
        steadyOuts[grouped] = outs[k];
        if (++grouped == kGroup) runGroup();
    }
    runGroup();
}

// SamplesUntilIdle past its inline answer for a segment far from its end (StaysInSegment).
int CEnvelope::CountSamplesUntilIdle(int limit) const {
    double p = phase;
    int current = state;
    int repeats = repeatsLeft;
    int samples = 0;
    // The envelope surely runs past the limit when a whole decay still lies ahead that is longer than the
    // limit: each of the limit additions of a phase in [0, 1) rounds by at most 2^-53, well inside the
    // margin, so it need not count them.
    const bool wholeDecayAhead = current != Idle && (current != Decay || repeats > 0);
    if (wholeDecayAhead && limit * (stepOf[Decay] + kPhaseRoundingBound) < 1.0 - kPhaseRoundingBound) return limit + 1;
    while (current != Idle) {
        if (samples == limit) return limit + 1;
        Step(p, current, repeats);
        ++samples;
    }
    return samples;
}

void CEnvelope::Reset() {
    state = Idle;
    phase = 0;
    repeatsLeft = 0;
}
