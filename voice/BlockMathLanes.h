// The block functions written once over a pack of lanes, each lane doing the scalar operations of
// voice/FastMath.h and voice/SampleForms.h in the same order, so every lane gets the same bits.
//
// Only included by the packed paths' files (BlockMathSse2.cpp, BlockMathAvx2.cpp), after FastMath.h and
// SampleForms.h and after the file has chosen its instruction set: everything here is in an unnamed
// namespace, so each of those files gets its own copy compiled for its own instructions, and no copy built
// for a wider set can stand in for another file's.
//
// A lane type L supplies: Pack (with + - * / of packs), kLanes, Load, Store, Splat; Min and Max as the
// instructions have them (the second operand when either is not a number); AllEqual(x, value);
// AllWithin(x, limit); AllInUnitInterval(p), true when every lane is in [0, 1); LookupBoth(sine, table, p,
// s, v), LookupWave of both tables at each lane's phase in [0, 1), or false where it does not apply;
// true when every lane is a number within ±limit; and PowersOfTwo(k, hi, lo, scale), which for integral k
// gives the table entry 2^(j/64) = hi + lo and 2^n with k = 64n + j, 0 <= j < 64, as FastMath.h splits it.
#pragma once

#include "voice/BlockMath.h"
#include "voice/SampleForms.h"
#include "voice/FastMath.h"

namespace {
namespace lanes {

// Within these bounds 2^m of both exponentials is a normal number, so the scalar code takes neither its
// limits nor its overflow and subnormal scaling; lanes outside them run the scalar code itself.
constexpr double kExp2Limit = 1000.0;
constexpr double kExpLimit = 700.0;

// The exponentials are inlined into the loops over a block, so their packs stay in registers.
#define VORBIX_LANE_INLINE inline __attribute__((always_inline))

template <class L>
VORBIX_LANE_INLINE typename L::Pack ScaledPowerOfTwo(typename L::Pack k, typename L::Pack t) {
    using Pack = typename L::Pack;
    Pack hi, lo, scale;
    L::PowersOfTwo(k, &hi, &lo, &scale);
    const Pack t2 = t * t;
    const Pack low = L::Splat(1.0 / 2.0) + t * L::Splat(1.0 / 6.0);
    const Pack high = L::Splat(1.0 / 24.0) + t * L::Splat(1.0 / 120.0) + t2 * L::Splat(1.0 / 720.0);
    const Pack expm1 = t + t2 * (low + t2 * high);
    return (hi + (lo + hi * expm1)) * scale;
}

template <class L>
VORBIX_LANE_INLINE typename L::Pack RoundToInteger(typename L::Pack x) {
    return (x + L::Splat(fastmath::kRoundShifter)) - L::Splat(fastmath::kRoundShifter);
}

// Exp2 of lanes within ±kExp2Limit.
template <class L>
VORBIX_LANE_INLINE typename L::Pack Exp2(typename L::Pack x) {
    using Pack = typename L::Pack;
    const Pack k = RoundToInteger<L>(x * L::Splat(fastmath::kTableSize));
    const Pack r = x - k * L::Splat(1.0 / fastmath::kTableSize);
    return ScaledPowerOfTwo<L>(k, r * L::Splat(fastmath::kLn2));
}

// Exp of lanes within ±kExpLimit.
template <class L>
VORBIX_LANE_INLINE typename L::Pack Exp(typename L::Pack x) {
    using Pack = typename L::Pack;
    const Pack k = RoundToInteger<L>(x * L::Splat(fastmath::kInvStep));
    return ScaledPowerOfTwo<L>(k, (x - k * L::Splat(fastmath::kStepHi)) - k * L::Splat(fastmath::kStepLo));
}

template <class L>
void ExponentialGain(double* signal, const double* control, int count) {
    int i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const typename L::Pack c = L::Load(control + i);
        // An envelope at rest (0) or holding (1) gives gains of exactly 0 and 1: 2^0 - 1 and 2^1 - 1.
        if (L::AllEqual(c, 0.0)) {
            L::Store(signal + i, L::Load(signal + i) * L::Splat(0.0));
        } else if (L::AllEqual(c, 1.0)) {
            L::Store(signal + i, L::Load(signal + i) * L::Splat(1.0));
        } else if (L::AllWithin(c, kExp2Limit)) {
            L::Store(signal + i, L::Load(signal + i) * (Exp2<L>(c) - L::Splat(1.0)));
        } else {
            for (int j = i; j < i + L::kLanes; ++j) signal[j] = ExponentialGainSample(signal[j], control[j]);
        }
    }
    for (; i < count; ++i) signal[i] = ExponentialGainSample(signal[i], control[i]);
}

template <class L>
void PitchIncrement(const double* pitchMod, double pitch, int sampleRate, double* increment, int count) {
    using Pack = typename L::Pack;
    const Pack pitches = L::Splat(pitch);
    const Pack rate = L::Splat(static_cast<double>(sampleRate));
    int i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const Pack octaves = L::Load(pitchMod + i) + pitches - L::Splat(5.0);
        if (L::AllWithin(octaves, kExp2Limit)) {
            L::Store(increment + i, L::Splat(440.0) * Exp2<L>(octaves) / rate);
        } else {
            for (int j = i; j < i + L::kLanes; ++j) increment[j] = PitchIncrementSample(pitchMod[j], pitch, sampleRate);
        }
    }
    for (; i < count; ++i) increment[i] = PitchIncrementSample(pitchMod[i], pitch, sampleRate);
}

template <class L>
void ClampedIncrement(const double* pitchMod, double pitch, double maxFrequency, int sampleRate, double* increment,
                      int count) {
    using Pack = typename L::Pack;
    const Pack pitches = L::Splat(pitch);
    const Pack rate = L::Splat(static_cast<double>(sampleRate));
    const Pack lowest = L::Splat(1.0);
    const Pack highest = L::Splat(maxFrequency);
    int i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const Pack octaves = L::Load(pitchMod + i) + pitches - L::Splat(5.0);
        if (L::AllWithin(octaves, kExp2Limit)) {
            // The limits as the scalar comparisons take them: Max and Min keep their second operand when
            // either is not a number, so such a frequency passes both unchanged.
            const Pack f = L::Splat(440.0) * Exp2<L>(octaves);
            L::Store(increment + i, L::Min(highest, L::Max(lowest, f)) / rate);
        } else {
            for (int j = i; j < i + L::kLanes; ++j)
                increment[j] = ClampedIncrementSample(pitchMod[j], pitch, maxFrequency, sampleRate);
        }
    }
    for (; i < count; ++i) increment[i] = ClampedIncrementSample(pitchMod[i], pitch, maxFrequency, sampleRate);
}

// level[i] = shape((1 - Exp(level[i] * curve)) * norm), where shape is the attack's identity or the decay's
// 1 - x; `Sample` is the matching scalar expression.
template <class L, bool kDecay, double (*Sample)(double, double, double)>
void Curve(double* level, double curve, double norm, int count) {
    using Pack = typename L::Pack;
    const Pack curves = L::Splat(curve);
    const Pack norms = L::Splat(norm);
    const Pack one = L::Splat(1.0);
    int i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const Pack argument = L::Load(level + i) * curves;
        if (L::AllWithin(argument, kExpLimit)) {
            const Pack rise = (one - Exp<L>(argument)) * norms;
            L::Store(level + i, kDecay ? one - rise : rise);
        } else {
            for (int j = i; j < i + L::kLanes; ++j) level[j] = Sample(level[j], curve, norm);
        }
    }
    for (; i < count; ++i) level[i] = Sample(level[i], curve, norm);
}

template <class L>
void AttackCurve(double* level, double curve, double norm, int count) {
    Curve<L, false, AttackCurveSample>(level, curve, norm, count);
}

template <class L>
void DecayCurve(double* level, double curve, double norm, int count) {
    Curve<L, true, DecayCurveSample>(level, curve, norm, count);
}

template <class L>
void Morph(const double* phases, const CWaveTable& sine, const CWaveTable& table, const double* morphMod, double morph,
           double* out, int count) {
    using Pack = typename L::Pack;
    const Pack morphs = L::Splat(morph);
    const Pack one = L::Splat(1.0);
    int i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const Pack p = L::Load(phases + i);
        Pack s, v;
        if (L::AllInUnitInterval(p) && L::LookupBoth(sine, table, p, &s, &v)) {
            const Pack m = morphMod != nullptr ? L::Load(morphMod + i) * morphs : morphs;
            L::Store(out + i, v * m + s * (one - m));
        } else {
            for (int j = i; j < i + L::kLanes; ++j)
                out[j] = MorphSample(sine, table, phases[j], morphMod != nullptr ? morphMod[j] * morph : morph);
        }
    }
    for (; i < count; ++i)
        out[i] = MorphSample(sine, table, phases[i], morphMod != nullptr ? morphMod[i] * morph : morph);
}

template <class L>
void StepCorrection(double* ring, const double* levels, const double* rises, double mu, double h, int count,
                    bool accumulate) {
    using Pack = typename L::Pack;
    const Pack mus = L::Splat(mu);
    const Pack heights = L::Splat(h);
    const Pack one = L::Splat(1.0);
    int i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const Pack correction = (one - (L::Load(levels + i) + L::Load(rises + i) * mus)) * heights;
        L::Store(ring + i, accumulate ? L::Load(ring + i) + correction : correction);
    }
    for (; i < count; ++i) {
        const double correction = StepCorrectionSample(levels[i], rises[i], mu, h);
        ring[i] = accumulate ? ring[i] + correction : correction;
    }
}

// Constant, so the tables need no code at start-up: the wider paths' code runs only when chosen.
template <class L>
constexpr CBlockMath BlockMathOf() {
    return {ExponentialGain<L>, PitchIncrement<L>, ClampedIncrement<L>, AttackCurve<L>, DecayCurve<L>, Morph<L>,
            StepCorrection<L>};
}

#undef VORBIX_LANE_INLINE

}  // namespace lanes
}  // namespace
