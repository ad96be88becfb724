// Delay / attack / hold / decay envelope: per-sample state machine over curved segments.
#include "voice/Envelope.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// 2^e for a positive normal x of [2^e, 2^(e+1)): x with its mantissa cleared. In a register where the
// build has SSE2, as the 32-bit build would otherwise store the bits as two halves and load them back as
// one double, a load the processor cannot forward from the stores.
double BinadeStart(double x) {
#if defined(__SSE2__)
    const __m128d exponent = _mm_castsi128_pd(_mm_set1_epi64x(0x7FF0000000000000));
    return _mm_cvtsd_f64(_mm_and_pd(_mm_set_sd(x), exponent));
#else
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0x7FF0000000000000u;
    double start;
    std::memcpy(&start, &bits, sizeof bits);
    return start;
#endif
}

// out[k] = base + (k + 1) · unit for k < count, for a run of AddSteps, in which each of these sums is exact.
// Exact sums let each eight follow from the eight before by adding 8 · unit, itself exact, with the same
// bits: the loop then needs neither the multiplies nor a counter of multiples.
void WriteMultiples(double base, double unit, double* out, int count) {
    int k = 0;
#if defined(__SSE2__)
    if (count >= 8) {
        const __m128d bases = _mm_set1_pd(base);
        const __m128d units = _mm_set1_pd(unit);
        const __m128d stride = _mm_set1_pd(8.0 * unit);
        __m128d first = _mm_add_pd(bases, _mm_mul_pd(_mm_set_pd(2.0, 1.0), units));
        __m128d second = _mm_add_pd(bases, _mm_mul_pd(_mm_set_pd(4.0, 3.0), units));
        __m128d third = _mm_add_pd(bases, _mm_mul_pd(_mm_set_pd(6.0, 5.0), units));
        __m128d fourth = _mm_add_pd(bases, _mm_mul_pd(_mm_set_pd(8.0, 7.0), units));
        for (;;) {
            _mm_storeu_pd(out + k, first);
            _mm_storeu_pd(out + k + 2, second);
            _mm_storeu_pd(out + k + 4, third);
            _mm_storeu_pd(out + k + 6, fourth);
            k += 8;
            if (k + 8 > count) break;
            first = _mm_add_pd(first, stride);
            second = _mm_add_pd(second, stride);
            third = _mm_add_pd(third, stride);
            fourth = _mm_add_pd(fourth, stride);
        }
    }
#endif
    for (; k < count; ++k) out[k] = base + (k + 1) * unit;
}

// levels[i] = level for i < count; and levels[i] = 1 - levels[i], a straight decay's level from its phase.
// Four pairs to a pass where the build has SSE2, so the loop's own count and branch are shared by eight.
void FillLevels(double* levels, double level, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128d levelPair = _mm_set1_pd(level);
    for (; i + 8 <= count; i += 8) {
        for (int pair = i; pair < i + 8; pair += 2) _mm_storeu_pd(levels + pair, levelPair);
    }
#endif
    for (; i < count; ++i) levels[i] = level;
}

void StraightDecayLevels(double* levels, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128d ones = _mm_set1_pd(1.0);
    for (; i + 8 <= count; i += 8) {
        for (int pair = i; pair < i + 8; pair += 2)
            _mm_storeu_pd(levels + pair, _mm_sub_pd(ones, _mm_loadu_pd(levels + pair)));
    }
#endif
    for (; i < count; ++i) levels[i] = 1.0 - levels[i];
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
    segmentSteps[Hold] = 1;
    delayTime = 0;
    segmentSteps[Delay] = 1;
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
    samplesInSegment = 0;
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
    samplesInSegment = 0;
    segmentSteps[segment] = SegmentStep(seconds, sampleRate);
    if (segment == Decay) segmentSteps[Idle] = segmentSteps[Decay];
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
    // The samples that surely stay below 1 (see StaysInSegment) take the addition alone.
    const int below = StepsBelowEnd(p, step, count - i);
    double reached = AddSteps(p, step, out + i, below);  // in a register: out could otherwise alias p
    i += below;
    while (i < count) {
        reached += step;
        if (reached > 1.0) reached = 1.0;
        out[i++] = reached;
        if (reached == 1.0) break;
    }
    p = reached;
    return i;
}

// A phase x of the binade [2^e, 2^(e+1)) is a multiple of its unit u = 2^(e-52), and x + step rounds to the
// multiple of u nearest the exact sum: x + d, with the same d for every x of the binade unless step / u lies
// exactly halfway between two integers (then the rounding to even depends on x). So while the sums stay in
// the binade, the phases added one by one are x + k · d, each exact and independent of the one before.
// Phases of 0, tiny or not finite, ties, and runs too short to pay for the set-up are added one by one.
double CEnvelope::AddSteps(double phase, double step, double* out, int count) {
    constexpr int kShortestRun = 8;
    constexpr double kSmallestPhase = 0x1p-900;  // its half unit, 2^-953, is still a normal number
    constexpr double kLargestPhase = 0x1p900;
    double reached = phase;
    int i = 0;
    while (i < count) {
        int run = 0;
        double rounded = 0.0;  // d
        if (reached >= kSmallestPhase && reached < kLargestPhase && step >= 0.0) {
            const double binadeStart = BinadeStart(reached);
            const double binadeEnd = 2.0 * binadeStart;
            const double halfUnit = binadeStart * 0x1p-53;
            rounded = (reached + step) - reached;
            const double remainder = step - rounded;
            const bool tie = remainder == halfUnit || remainder == -halfUnit;
            if (!tie && reached + rounded < binadeEnd) {
                // Most often the rest of the span fits; only otherwise is the binade's end worked out.
                const int left = count - i;
                if (reached + left * rounded < binadeEnd) {
                    run = left;
                } else {
                    const double fit = (binadeEnd - reached) / rounded;
                    run = fit < left ? static_cast<int>(fit) : left;
                    while (run > 0 && !(reached + run * rounded < binadeEnd)) --run;
                }
            }
        }
        if (run < kShortestRun) {
            for (const int end = i + (count - i < kShortestRun ? count - i : kShortestRun); i < end; ++i)
                out[i] = reached += step;
            continue;
        }
        WriteMultiples(reached, rounded, out + i, run);
        reached = reached + run * rounded;
        i += run;
    }
    return reached;
}

// The levels of `count` samples of one segment, from the phases they reached (held in levels).
void CEnvelope::LevelsOf(int segment, double* levels, int count) const {
    switch (segment) {
        case Delay:
            FillLevels(levels, 0.0, count);
            break;
        case Attack:  // a straight attack's level is its phase
            if (attackCurve != 0) AttackCurveBlock(levels, attackCurve, attackNorm, count);
            break;
        case Hold:
            FillLevels(levels, 1.0, count);
            break;
        default:
            if (decayCurve != 0) {
                DecayCurveBlock(levels, decayCurve, decayNorm, count);
            } else {
                StraightDecayLevels(levels, count);
            }
            break;
    }
}

// Segment by segment: the phases of a run of samples first, then their levels in one pass, so a curved
// segment evaluates its exponentials a block at a time. A span surely within the segment skips the
// segment bookkeeping.
void CEnvelope::Render(int count, double* out) {
    if (count > 0 && StaysInSegmentThrough(count)) {
        RenderWithinSegment(count, out);
        return;
    }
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
    samplesInSegment = 0;
}

// The most additions, up to `limit`, after which the phase surely stays below 1 by the bound of
// StaysInSegment; 0 for a phase that is negative or not a number.
int CEnvelope::StepsBelowEnd(double phase, double step, int limit) {
    const double perStep = step + kPhaseRoundingBound;
    const double room = 1.0 - kPhaseRoundingBound - phase;
    if (!(phase >= 0.0) || !(room > 0.0) || !(perStep > 0.0) || limit <= 0) return 0;
    if (phase + limit * perStep < 1.0 - kPhaseRoundingBound) return limit;
    const double estimate = room / perStep;
    int steps = estimate < limit ? static_cast<int>(estimate) : limit;
    while (steps > 0 && !(phase + steps * perStep < 1.0 - kPhaseRoundingBound)) --steps;
    return steps;
}

// Render's segment loop left with the additions alone, for an envelope that stays in its segment.
void CEnvelope::RenderWithinSegment(int count, double* out) {
    phase = AddSteps(phase, StepOf(state), out, count);
    LevelsOf(state, out, count);
    ShortenSureStretch(count);
}

void CEnvelope::RenderTogether(CEnvelope* const* envelopes, double* const* outs, int n, int count) {
    for (int k = 0; k < n; ++k) envelopes[k]->Render(count, outs[k]);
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
    if (wholeDecayAhead && limit * (segmentSteps[Decay] + kPhaseRoundingBound) < 1.0 - kPhaseRoundingBound) return limit + 1;
    while (current != Idle) {
        if (samples == limit) return limit + 1;
        Step(p, current, repeats);
        ++samples;
    }
    return samples;
}

void CEnvelope::Reset() {
    samplesInSegment = 0;
    state = Idle;
    phase = 0;
    repeatsLeft = 0;
}
