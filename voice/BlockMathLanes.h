// The block functions written once over a pack of lanes, each lane doing the scalar operations of
// voice/FastMath.h and voice/SampleForms.h in the same order, so every lane gets the same bits.
//
// Only included by the packed paths' files (BlockMathSse2.cpp, BlockMathAvx2.cpp), after FastMath.h and
// SampleForms.h and after the file has chosen its instruction set: everything here is in an unnamed
// namespace, so each of those files gets its own copy compiled for its own instructions, and no copy built
// for a wider set can stand in for another file's.
//
// A lane type L supplies: Pack (with + - * / of packs), kLanes, Load, Store, Splat; Repeat(constant), the
// pack of a CRepeated; Min and Max as the instructions have them (the second operand when either is not a
// number); AllEqual(x, value); AllWithin(x, limit), true when every lane is a number within ±limit;
// Tables and TablesOf(sine, table), the fields of two tables of one size; LookupBoth(tables, p, s, v),
// LookupWave of both at each lane's phase, or false unless every phase is in [0, 1) short of the last entry;
// LookupWithTriangle(tables, p, s, v), the same for a table that CWaveTable::IsExactTriangle, whose values the
// lanes may compute rather than read; Of(lanes), the pack of kLanes doubles; and PowersOfTwo(shifted, hi,
// lo, scale), which for shifted = k + kRoundShifter with integral |k| < 2^21 gives the table entry
// 2^(j/64) = hi + lo and 2^n with k = 64n + j, 0 <= j < 64, as FastMath.h splits it; the same split over
// memory, StorePowers(shifted, offsets, scale) writing each lane's byte offset of entry j (a 64-bit lane)
// and 2^n, and EntriesAt(offsets, hi, lo) reading the entries at such offsets.
#pragma once

#include "voice/BlockMath.h"
#include "voice/BlockMathConstants.h"
#include "voice/SampleForms.h"
#include "voice/FastMath.h"

#include <cstdint>

namespace {
namespace lanes {

// Within the bounds exp2Limit (1000) and expLimit (700) 2^m of both exponentials is a normal number, so the
// scalar code takes neither its limits nor its overflow and subnormal scaling; lanes outside them run the
// scalar code itself.

// The exponentials are inlined into the loops over a block, so their packs stay in registers.
#define VORBIX_LANE_INLINE inline __attribute__((always_inline))

template <class L>
VORBIX_LANE_INLINE typename L::Pack Constant(const CRepeated& value) {
    return L::Repeat(value);
}

// e^t - 1 by the series of ScaledPowerOfTwo in FastMath.h.
template <class L>
VORBIX_LANE_INLINE typename L::Pack Expm1Series(typename L::Pack t) {
    using Pack = typename L::Pack;
    const CLaneConstants& c = kLaneConstants;
    const Pack t2 = t * t;
    const Pack low = Constant<L>(c.half) + t * Constant<L>(c.sixth);
    const Pack high = Constant<L>(c.twentyFourth) + t * Constant<L>(c.oneHundredTwentieth) +
                      t2 * Constant<L>(c.sevenHundredTwentieth);
    return t + t2 * (low + t2 * high);
}

// (hi + (lo + hi · expm1)) · 2^n: the table entry 2^(j/64) = hi + lo times e^t, scaled.
template <class L>
VORBIX_LANE_INLINE typename L::Pack Powered(typename L::Pack hi, typename L::Pack lo, typename L::Pack scale,
                                            typename L::Pack expm1) {
    return (hi + (lo + hi * expm1)) * scale;
}

// 2^(k/64) · e^t, with k held as the integer part of shifted = k + kRoundShifter, whose low bits are k's.
template <class L>
VORBIX_LANE_INLINE typename L::Pack ScaledPowerOfTwo(typename L::Pack shifted, typename L::Pack t) {
    using Pack = typename L::Pack;
    Pack hi, lo, scale;
    L::PowersOfTwo(shifted, &hi, &lo, &scale);
    return Powered<L>(hi, lo, scale, Expm1Series<L>(t));
}

// The argument reductions of Exp2 and Exp as FastMath.h writes them: shifted = k + kRoundShifter and t with
// e^x = 2^(k/64) · e^t. The rounded k is (x · 64 + shifter) - shifter, as RoundToInteger has it.
template <class L>
VORBIX_LANE_INLINE void ReduceExp2(typename L::Pack x, typename L::Pack* shifted, typename L::Pack* t) {
    using Pack = typename L::Pack;
    const CLaneConstants& c = kLaneConstants;
    *shifted = x * Constant<L>(c.tableSize) + Constant<L>(c.roundShifter);
    const Pack k = *shifted - Constant<L>(c.roundShifter);
    const Pack r = x - k * Constant<L>(c.tableStep);
    *t = r * Constant<L>(c.ln2);
}

template <class L>
VORBIX_LANE_INLINE void ReduceExp(typename L::Pack x, typename L::Pack* shifted, typename L::Pack* t) {
    using Pack = typename L::Pack;
    const CLaneConstants& c = kLaneConstants;
    *shifted = x * Constant<L>(c.invStep) + Constant<L>(c.roundShifter);
    const Pack k = *shifted - Constant<L>(c.roundShifter);
    *t = (x - k * Constant<L>(c.stepHi)) - k * Constant<L>(c.stepLo);
}

// Exp2 of lanes within ±exp2Limit.
template <class L>
VORBIX_LANE_INLINE typename L::Pack Exp2(typename L::Pack x) {
    typename L::Pack shifted, t;
    ReduceExp2<L>(x, &shifted, &t);
    return ScaledPowerOfTwo<L>(shifted, t);
}

// Exp of lanes within ±expLimit.
template <class L>
VORBIX_LANE_INLINE typename L::Pack Exp(typename L::Pack x) {
    typename L::Pack shifted, t;
    ReduceExp<L>(x, &shifted, &t);
    return ScaledPowerOfTwo<L>(shifted, t);
}

// A stretch of exponentials in three passes over a scratch: the reductions, the series, then the table
// entries and the results. Each lane's operations are those of Exp2 or Exp, in their order; what changes
// is only when they run. Taken pack by pack, each exponential is one long chain of dependent operations,
// and the processor can hold too few of them at once to keep its arithmetic busy; the passes cut the
// chains into three short ones, and the table offsets, written a pass ahead, are read straight into
// address registers. kBase2: Exp2 (within ±exp2Limit) rather than Exp (within ±expLimit).
constexpr int kStagedStretch = 64;
// Fewer samples than this go pack by pack: too few to pay for the passes.
constexpr int kShortestStaged = 16;

template <class L>
struct CStagedScratch {
    alignas(32) double t[kStagedStretch];  // t, then e^t - 1
    alignas(32) double scale[kStagedStretch];
    alignas(32) int64_t offsets[kStagedStretch];
};

// From sample i on, packs of argument(i) while every lane is within the limit; finish(i, power) takes each
// pack's exponential. Returns where the packs stop: at count's last whole pack or at a pack out of range.
template <class L, bool kBase2, class Argument, class Finish>
VORBIX_LANE_INLINE int StagedExponentials(int i, int count, const Argument& argument, const Finish& finish) {
    using Pack = typename L::Pack;
    constexpr int kLanes = L::kLanes;
    const CLaneConstants& c = kLaneConstants;
    if (count - i < kShortestStaged) {
        for (; i + kLanes <= count; i += kLanes) {
            const Pack x = argument(i);
            if (!L::AllWithin(x, Constant<L>(kBase2 ? c.exp2Limit : c.expLimit))) break;
            finish(i, kBase2 ? Exp2<L>(x) : Exp<L>(x));
        }
        return i;
    }
    CStagedScratch<L> scratch;
    for (;;) {
        const int room = count - i < kStagedStretch ? count - i : kStagedStretch;
        int n = 0;
        for (; n + kLanes <= room; n += kLanes) {
            const Pack x = argument(i + n);
            if (!L::AllWithin(x, Constant<L>(kBase2 ? c.exp2Limit : c.expLimit))) break;
            Pack shifted, t;
            if (kBase2) {
                ReduceExp2<L>(x, &shifted, &t);
            } else {
                ReduceExp<L>(x, &shifted, &t);
            }
            L::StorePowers(shifted, scratch.offsets + n, scratch.scale + n);
            L::Store(scratch.t + n, t);
        }
        for (int j = 0; j < n; j += kLanes) L::Store(scratch.t + j, Expm1Series<L>(L::Load(scratch.t + j)));
        for (int j = 0; j < n; j += kLanes) {
            Pack hi, lo;
            L::EntriesAt(scratch.offsets + j, &hi, &lo);
            finish(i + j, Powered<L>(hi, lo, L::Load(scratch.scale + j), L::Load(scratch.t + j)));
        }
        i += n;
        if (n < kStagedStretch) return i;
    }
}

// The gain of one pack, as ExponentialGainSample has it lane by lane.
template <class L>
VORBIX_LANE_INLINE void ExponentialGainPack(double* signal, const double* control) {
    const CLaneConstants& c = kLaneConstants;
    const typename L::Pack x = L::Load(control);
    // An envelope at rest (0) or holding (1) gives gains of exactly 0 and 1: 2^0 - 1 and 2^1 - 1.
    if (L::AllEqual(x, Constant<L>(c.zero))) {
        L::Store(signal, L::Load(signal) * Constant<L>(c.zero));
    } else if (L::AllEqual(x, Constant<L>(c.one))) {
        L::Store(signal, L::Load(signal) * Constant<L>(c.one));
    } else if (L::AllWithin(x, Constant<L>(c.exp2Limit))) {
        L::Store(signal, L::Load(signal) * (Exp2<L>(x) - Constant<L>(c.one)));
    } else {
        for (int j = 0; j < L::kLanes; ++j) signal[j] = ExponentialGainSample(signal[j], control[j]);
    }
}

// Pack by pack while the envelope is at rest, holding or out of range; from a curved pack on, the stretch
// of packs within range in passes, those at rest or holding among them too (their gains come out exactly
// 0 and 1 all the same), as an envelope seldom changes segment within a block.
template <class L>
void ExponentialGain(double* signal, const double* control, int count) {
    using Pack = typename L::Pack;
    const CLaneConstants& c = kLaneConstants;
    constexpr int kLanes = L::kLanes;
    const auto argument = [control](int i) { return L::Load(control + i); };
    const auto finish = [signal, &c](int i, Pack power) {
        L::Store(signal + i, L::Load(signal + i) * (power - Constant<L>(c.one)));
    };
    int i = 0;
    while (i + kLanes <= count) {
        const Pack x = L::Load(control + i);
        if (L::AllEqual(x, Constant<L>(c.zero)) || L::AllEqual(x, Constant<L>(c.one)) ||
            !L::AllWithin(x, Constant<L>(c.exp2Limit))) {
            ExponentialGainPack<L>(signal + i, control + i);
            i += kLanes;
            continue;
        }
        i = StagedExponentials<L, true>(i, count, argument, finish);
        if (i + kLanes <= count) {
            ExponentialGainPack<L>(signal + i, control + i);  // out of range
            i += kLanes;
        }
    }
    for (; i < count; ++i) signal[i] = ExponentialGainSample(signal[i], control[i]);
}

template <class L>
void PitchIncrement(const double* pitchMod, double pitch, int sampleRate, double* increment, int count) {
    using Pack = typename L::Pack;
    const CLaneConstants& c = kLaneConstants;
    constexpr int kLanes = L::kLanes;
    const Pack pitches = L::Splat(pitch);
    const Pack rate = L::Splat(static_cast<double>(sampleRate));
    const auto octaves = [&](int i) { return L::Load(pitchMod + i) + pitches - Constant<L>(c.five); };
    const auto finish = [&](int i, Pack power) { L::Store(increment + i, Constant<L>(c.a440) * power / rate); };
    int i = 0;
    while (i + kLanes <= count) {
        i = StagedExponentials<L, true>(i, count, octaves, finish);
        if (i + kLanes > count) break;
        for (int j = i; j < i + kLanes; ++j) increment[j] = PitchIncrementSample(pitchMod[j], pitch, sampleRate);
        i += kLanes;
    }
    for (; i < count; ++i) increment[i] = PitchIncrementSample(pitchMod[i], pitch, sampleRate);
}

template <class L>
void ClampedIncrement(const double* pitchMod, double pitch, double maxFrequency, int sampleRate, double* increment,
                      int count) {
    using Pack = typename L::Pack;
    const CLaneConstants& c = kLaneConstants;
    constexpr int kLanes = L::kLanes;
    const Pack pitches = L::Splat(pitch);
    const Pack rate = L::Splat(static_cast<double>(sampleRate));
    const Pack highest = L::Splat(maxFrequency);
    const auto octaves = [&](int i) { return L::Load(pitchMod + i) + pitches - Constant<L>(c.five); };
    // The limits as the scalar comparisons take them: Max and Min keep their second operand when either is
    // not a number, so such a frequency passes both unchanged.
    const auto finish = [&](int i, Pack power) {
        const Pack f = Constant<L>(c.a440) * power;
        L::Store(increment + i, L::Min(highest, L::Max(Constant<L>(c.one), f)) / rate);
    };
    int i = 0;
    while (i + kLanes <= count) {
        i = StagedExponentials<L, true>(i, count, octaves, finish);
        if (i + kLanes > count) break;
        for (int j = i; j < i + kLanes; ++j)
            increment[j] = ClampedIncrementSample(pitchMod[j], pitch, maxFrequency, sampleRate);
        i += kLanes;
    }
    for (; i < count; ++i) increment[i] = ClampedIncrementSample(pitchMod[i], pitch, maxFrequency, sampleRate);
}

// level[i] = shape((1 - Exp(level[i] * curve)) * norm), where shape is the attack's identity or the decay's
// 1 - x; `Sample` is the matching scalar expression.
template <class L, bool kDecay, double (*Sample)(double, double, double)>
void Curve(double* level, double curve, double norm, int count) {
    using Pack = typename L::Pack;
    const CLaneConstants& c = kLaneConstants;
    constexpr int kLanes = L::kLanes;
    const Pack curves = L::Splat(curve);
    const Pack norms = L::Splat(norm);
    const auto argument = [&](int i) { return L::Load(level + i) * curves; };
    const auto finish = [&](int i, Pack power) {
        const Pack rise = (Constant<L>(c.one) - power) * norms;
        L::Store(level + i, kDecay ? Constant<L>(c.one) - rise : rise);
    };
    int i = 0;
    while (i + kLanes <= count) {
        i = StagedExponentials<L, false>(i, count, argument, finish);
        if (i + kLanes > count) break;
        for (int j = i; j < i + kLanes; ++j) level[j] = Sample(level[j], curve, norm);
        i += kLanes;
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

// The packed morph over tables of one size, whose fields are read once here: the stores to out could
// otherwise be taken to change them. kModulated: whether morphMod scales the morph; kTriangle: whether the
// table is the exact triangle (LookupWithTriangle).
template <class L, bool kModulated, bool kTriangle>
void MorphPaired(const double* phases, const CWaveTable& sine, const CWaveTable& table, const double* morphMod,
                 double morph, double* out, int count) {
    using Pack = typename L::Pack;
    const CLaneConstants& c = kLaneConstants;
    const typename L::Tables tables = L::TablesOf(sine, table);
    const Pack morphs = L::Splat(morph);
    int i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const Pack p = L::Load(phases + i);
        Pack s, v;
        if (kTriangle ? L::LookupWithTriangle(tables, p, &s, &v) : L::LookupBoth(tables, p, &s, &v)) {
            const Pack m = kModulated ? L::Load(morphMod + i) * morphs : morphs;
            L::Store(out + i, v * m + s * (Constant<L>(c.one) - m));
        } else {
            for (int j = i; j < i + L::kLanes; ++j)
                out[j] = MorphSample(sine, table, phases[j], kModulated ? morphMod[j] * morph : morph);
        }
    }
    for (; i < count; ++i) out[i] = MorphSample(sine, table, phases[i], kModulated ? morphMod[i] * morph : morph);
}

template <class L>
void Morph(const double* phases, const CWaveTable& sine, const CWaveTable& table, const double* morphMod, double morph,
           double* out, int count) {
    if (sine.size != table.size) {
        for (int i = 0; i < count; ++i)
            out[i] = MorphSample(sine, table, phases[i], morphMod != nullptr ? morphMod[i] * morph : morph);
    } else if (table.IsExactTriangle()) {
        if (morphMod != nullptr) {
            MorphPaired<L, true, true>(phases, sine, table, morphMod, morph, out, count);
        } else {
            MorphPaired<L, false, true>(phases, sine, table, morphMod, morph, out, count);
        }
    } else if (morphMod != nullptr) {
        MorphPaired<L, true, false>(phases, sine, table, morphMod, morph, out, count);
    } else {
        MorphPaired<L, false, false>(phases, sine, table, morphMod, morph, out, count);
    }
}

// N oscillators' morphs with the exact triangle, each pack's phases stepped just before it is read. The
// steps of one oscillator form a chain of additions; the lookups of the pack before, and the other
// oscillators' chains, overlap it, and the loop's set-up is paid once for all N. kModulated: every
// oscillator's morph is scaled by its morphMod; kMixed: the waves go into the mix at their weights.
template <class L, int N, bool kModulated, bool kMixed>
void MorphSetTogether(const CMorphSet& set, const CWaveTable& table, double morph, int count) {
    using Pack = typename L::Pack;
    constexpr int kLanes = L::kLanes;
    const CLaneConstants& c = kLaneConstants;
    const CWaveTable& sine = *set.sines[0];
    const typename L::Tables tables = L::TablesOf(sine, table);
    const Pack morphs = L::Splat(morph);
    // Copied, so that the stores cannot be taken to change them.
    double ph[N];
    const double* increments[N];
    const double* morphMods[N];
    double* outs[N];
    double weight[N];
    for (int k = 0; k < N; ++k) {
        ph[k] = set.phase[k];
        increments[k] = set.increments[k];
        morphMods[k] = set.morphMods[k];
        outs[k] = set.outs[k];
        weight[k] = kMixed ? set.weights[k] : 0.0;
    }
    double* const mix = set.mix;
    const auto step = [&](int k, int i) {
        const double at = ph[k];
        ph[k] = ph[k] + increments[k][i];
        if (ph[k] >= 1.0) ph[k] -= 1.0;
        return at;
    };
    // Lanes the packs cannot take, the scalar way, mixed as the packs are.
    const auto samplesAt = [&](int i, const double (*phases)[kLanes], int lanes) {
        for (int j = 0; j < lanes; ++j) {
            double sum = 0.0;
            for (int k = 0; k < N; ++k) {
                const double m = kModulated ? morphMods[k][i + j] * morph : morph;
                const double wave = MorphSample(sine, table, phases[k][j], m);
                if (!kMixed)
                    outs[k][i + j] = wave;
                else
                    sum = k == 0 ? wave * weight[0] : sum + wave * weight[k];
            }
            if (kMixed) mix[i + j] = sum;
        }
    };
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        // The packs built from the phases in registers: stored one by one and read as a pack, the phases
        // would wait to be written first.
        Pack p[N];
        {
            double phases[N][kLanes];
            for (int j = 0; j < kLanes; ++j)
                for (int k = 0; k < N; ++k) phases[k][j] = step(k, i + j);
            for (int k = 0; k < N; ++k) p[k] = L::Of(phases[k]);
        }
        Pack s[N], v[N];
        bool inside = true;
        for (int k = 0; k < N && inside; ++k) inside = L::LookupWithTriangle(tables, p[k], &s[k], &v[k]);
        if (!inside) {
            alignas(32) double phases[N][kLanes];
            for (int k = 0; k < N; ++k) L::Store(phases[k], p[k]);
            samplesAt(i, phases, kLanes);
            continue;
        }
        Pack sum;
        for (int k = 0; k < N; ++k) {
            const Pack m = kModulated ? L::Load(morphMods[k] + i) * morphs : morphs;
            const Pack wave = v[k] * m + s[k] * (Constant<L>(c.one) - m);
            if (!kMixed)
                L::Store(outs[k] + i, wave);
            else
                sum = k == 0 ? wave * L::Splat(weight[0]) : sum + wave * L::Splat(weight[k]);
        }
        if (kMixed) L::Store(mix + i, sum);
    }
    for (; i < count; ++i) {
        double phases[N][kLanes];
        for (int k = 0; k < N; ++k) phases[k][0] = step(k, i);
        samplesAt(i, phases, 1);
    }
    for (int k = 0; k < N; ++k) set.phase[k] = ph[k];
}

template <class L, bool kModulated, bool kMixed>
void MorphSetOf(const CMorphSet& set, const CWaveTable& table, double morph, int count) {
    switch (set.n) {
        case 1:
            MorphSetTogether<L, 1, kModulated, kMixed>(set, table, morph, count);
            break;
        case 2:
            MorphSetTogether<L, 2, kModulated, kMixed>(set, table, morph, count);
            break;
        default:
            MorphSetTogether<L, 3, kModulated, kMixed>(set, table, morph, count);
            break;
    }
}

// One sine of the table's size, the table the exact triangle, and every morph modulated or none (and modulated
// waves not mixed, which no voice asks for): one pass; anything else one oscillator at a time.
template <class L>
void MorphSet(const CMorphSet& set, const CWaveTable& table, double morph, int count) {
    bool oneSine =
        set.n >= 1 && set.n <= kMorphSetMax && table.IsExactTriangle() && set.sines[0]->size == table.size;
    int modulated = 0;
    for (int k = 0; oneSine && k < set.n; ++k) {
        oneSine = set.sines[k] == set.sines[0];
        modulated += set.morphMods[k] != nullptr ? 1 : 0;
    }
    const bool mixed = set.weights != nullptr;
    if (!oneSine || (modulated != 0 && (modulated != set.n || mixed))) {
        MorphSetEach(Morph<L>, set, table, morph, count);
    } else if (modulated != 0) {
        MorphSetOf<L, true, false>(set, table, morph, count);
    } else if (mixed) {
        MorphSetOf<L, false, true>(set, table, morph, count);
    } else {
        MorphSetOf<L, false, false>(set, table, morph, count);
    }
}

template <class L>
void StepCorrection(double* ring, const double* levels, const double* rises, double mu, double h, int count,
                    bool accumulate) {
    using Pack = typename L::Pack;
    const Pack mus = L::Splat(mu);
    const Pack heights = L::Splat(h);
    int i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const Pack correction = (Constant<L>(kLaneConstants.one) - (L::Load(levels + i) + L::Load(rises + i) * mus)) * heights;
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
            StepCorrection<L>, MorphSet<L>};
}

#undef VORBIX_LANE_INLINE

}  // namespace lanes
}  // namespace

namespace {
namespace lanes {

template <class L>
void FilterCutoff(const double* offsets, double pitch, double maxFrequency, int sampleRate, double* cutoff,
                  double* angle, int count) {
    using Pack = typename L::Pack;
    const CLaneConstants& c = kLaneConstants;
    const Pack pitches = L::Splat(pitch);
    const Pack highest = L::Splat(maxFrequency);
    const Pack rate = L::Splat(static_cast<double>(sampleRate));
    const Pack pi = L::Splat(kFilterPi);
    int i = 0;
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const Pack octaves = L::Load(offsets + i) + pitches - Constant<L>(c.five);
        if (L::AllWithin(octaves, Constant<L>(c.exp2Limit))) {
            // Max and Min as in ClampedIncrement: the same limits as the comparisons.
            L::Store(cutoff + i, L::Min(highest, L::Max(Constant<L>(c.one), Constant<L>(c.a440) * Exp2<L>(octaves))));
        } else {
            for (int j = i; j < i + L::kLanes; ++j) cutoff[j] = FilterCutoffSample(offsets[j], pitch, maxFrequency);
        }
        L::Store(angle + i, pi * L::Load(cutoff + i) / rate);
    }
    for (; i < count; ++i) {
        cutoff[i] = FilterCutoffSample(offsets[i], pitch, maxFrequency);
        angle[i] = kFilterPi * cutoff[i] / sampleRate;
    }
}

// ScaleBlockScalar and MixIntoStereoScalar a pack at a time, two packs to a pass so the loop's own count and
// branch are shared; the samples past the last whole pack as the scalar loops have them. Only the AVX2 path
// takes these: the two-lane forms of ScaleBlock.cpp are its own.
template <class L>
void ScaleBlock(double* destination, const double* source, double gain, int count, bool overwrite) {
    using Pack = typename L::Pack;
    constexpr int kLanes = L::kLanes;
    const Pack gains = L::Splat(gain);
    int i = 0;
    if (overwrite) {
        for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
            L::Store(destination + i, L::Load(source + i) * gains);
            L::Store(destination + i + kLanes, L::Load(source + i + kLanes) * gains);
        }
        for (; i + kLanes <= count; i += kLanes) L::Store(destination + i, L::Load(source + i) * gains);
        for (; i < count; ++i) destination[i] = source[i] * gain;
    } else {
        for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
            L::Store(destination + i, L::Load(destination + i) + L::Load(source + i) * gains);
            L::Store(destination + i + kLanes, L::Load(destination + i + kLanes) + L::Load(source + i + kLanes) * gains);
        }
        for (; i + kLanes <= count; i += kLanes)
            L::Store(destination + i, L::Load(destination + i) + L::Load(source + i) * gains);
        for (; i < count; ++i) destination[i] = destination[i] + source[i] * gain;
    }
}

// Each pack is stored on the left before the right is loaded, so even one buffer for both channels sums as
// the two adding ScaleBlock calls do.
template <class L>
void MixIntoStereo(double* left, double* right, const double* source, double gainLeft, double gainRight, int count) {
    using Pack = typename L::Pack;
    constexpr int kLanes = L::kLanes;
    const Pack gainsLeft = L::Splat(gainLeft);
    const Pack gainsRight = L::Splat(gainRight);
    const auto mixPack = [&](int at) {
        const Pack samples = L::Load(source + at);
        L::Store(left + at, L::Load(left + at) + samples * gainsLeft);
        L::Store(right + at, L::Load(right + at) + samples * gainsRight);
    };
    int i = 0;
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
        mixPack(i);
        mixPack(i + kLanes);
    }
    for (; i + kLanes <= count; i += kLanes) mixPack(i);
    for (; i < count; ++i) {
        left[i] = left[i] + source[i] * gainLeft;
        right[i] = right[i] + source[i] * gainRight;
    }
}

}  // namespace lanes
}  // namespace
