// The scalar block functions, which are the reference, and the choice of path for each call.
#include "voice/BlockMath.h"

#include "voice/BlockMathConstants.h"
#include "voice/FastMath.h"
#include "voice/SampleForms.h"

// The packed paths, built where the instruction sets exist (BlockMathSse2.cpp, BlockMathAvx2.cpp).
extern const CBlockMath kBlockMathSse2;
// Without __SSE2__ nothing below refers to either table, so such a build links without them.
extern const CBlockMath kBlockMathAvx2;

namespace {
// One copy for each lane of the widest path, which takes four doubles at a time: 0.5 becomes {0.5,
// 0.5, 0.5, 0.5}.
constexpr CRepeated Repeated(double x) { return {{x, x, x, x}}; }
}  // namespace

// Here, apart from the packed paths' files, so that they cannot fold the values into their code.
const CLaneConstants kLaneConstants = {
    Repeated(0.0),
    Repeated(1.0),
    Repeated(1.0 / 2.0),
    Repeated(1.0 / 6.0),
    Repeated(1.0 / 24.0),
    Repeated(1.0 / 120.0),
    Repeated(1.0 / 720.0),
    Repeated(fastmath::kRoundShifter),
    Repeated(fastmath::kTableSize),
    Repeated(1.0 / fastmath::kTableSize),
    Repeated(fastmath::kLn2),
    Repeated(fastmath::kInvStep),
    Repeated(fastmath::kStepHi),
    Repeated(fastmath::kStepLo),
    Repeated(5.0),
    Repeated(440.0),
    Repeated(1000.0),
    Repeated(700.0),
    Repeated(-0.0),
};

namespace {

// Works in place. A control of 2 gives a gain of 2^2 - 1 = 3, and a negative control gives a
// negative gain.
void ExponentialGainScalar(double* signal, const double* control, int count) {
    for (int i = 0; i < count; ++i) signal[i] = ExponentialGainSample(signal[i], control[i]);
}

// Pitch counts in octaves, with 5 at 440 Hz: pitch 5 and no modulation at 44100 Hz step the phase
// by 440 / 44100, about 0.00998 of a cycle.
void PitchIncrementScalar(const double* pitchMod, double pitch, int sampleRate, double* increment, int count) {
    for (int i = 0; i < count; ++i) increment[i] = PitchIncrementSample(pitchMod[i], pitch, sampleRate);
}

void ClampedIncrementScalar(const double* pitchMod, double pitch, double maxFrequency, int sampleRate,
                            double* increment, int count) {
    for (int i = 0; i < count; ++i) increment[i] = ClampedIncrementSample(pitchMod[i], pitch, maxFrequency, sampleRate);
}

// level holds phases on entry and levels on return, so a second call would shape the shaped values
// again. Phase 0 gives (1 - 1) * norm = 0.
void AttackCurveScalar(double* level, double curve, double norm, int count) {
    for (int i = 0; i < count; ++i) level[i] = AttackCurveSample(level[i], curve, norm);
}

// In place like the attack, but starting from the top: phase 0 gives 1 - 0 = 1.
void DecayCurveScalar(double* level, double curve, double norm, int count) {
    for (int i = 0; i < count; ++i) level[i] = DecayCurveSample(level[i], curve, norm);
}

void MorphScalar(const double* phases, const CWaveTable& sine, const CWaveTable& table, const double* morphMod,
                 double morph, double* out, int count) {
    // The modulation scales the morph and does not add to it: 0.5 with a morph of 0.8 gives 0.4. A
    // null morphMod leaves the morph constant.
    for (int i = 0; i < count; ++i)
        out[i] = MorphSample(sine, table, phases[i], morphMod != nullptr ? morphMod[i] * morph : morph);
}

void StepCorrectionScalar(double* ring, const double* levels, const double* rises, double mu, double h, int count,
                          bool accumulate) {
    // Accumulating reads ring, so its frames must already hold values; the other branch overwrites
    // whatever was there.
    if (accumulate) {
        for (int i = 0; i < count; ++i) ring[i] += StepCorrectionSample(levels[i], rises[i], mu, h);
    } else {
        for (int i = 0; i < count; ++i) ring[i] = StepCorrectionSample(levels[i], rises[i], mu, h);
    }
}

void MorphSetScalar(const CMorphSet& set, const CWaveTable& table, double morph, int count) {
    MorphSetEach(MorphScalar, set, table, morph, count);
}

// The entries are matched to CBlockMath's fields by position. attackCurve and decayCurve have the
// same signature, so swapping them would still compile.
const CBlockMath kBlockMathScalar = {ExponentialGainScalar, PitchIncrementScalar, ClampedIncrementScalar,
                                     AttackCurveScalar,     DecayCurveScalar,     MorphScalar,
                                     StepCorrectionScalar,  MorphSetScalar};

// Phases are stepped, and waves weighted into the mix, a stretch of this many samples at a time.
constexpr int kMorphSetStretch = 64;

}  // namespace

// Works through the block in stretches, so the two scratch arrays stay small whatever the count:
// 150 samples go as 64, 64 and 22. Within a stretch each oscillator has its phases stepped first
// and is then read by one call of `each`.
void MorphSetEach(MorphFunction each, const CMorphSet& set, const CWaveTable& table, double morph, int count) {
    double phases[kMorphSetStretch];
    double wave[kMorphSetStretch];
    for (int done = 0; done < count; done += kMorphSetStretch) {
        const int n = count - done < kMorphSetStretch ? count - done : kMorphSetStretch;
        for (int k = 0; k < set.n; ++k) {
            double ph = set.phase[k];
            const double* increments = set.increments[k] + done;
            for (int i = 0; i < n; ++i) {
                // Stored before stepping, so sample i reads the phase as it stood before its own
                // increment.
                phases[i] = ph;
                ph = ph + increments[i];
                // One subtraction is enough while increments stay from 0 to below 1: 0.9 + 0.3
                // wraps to 0.2.
                if (ph >= 1.0) ph -= 1.0;
            }
            // Written back to the caller's array, so the next stretch, and the next call, go on
            // without a jump in phase.
            set.phase[k] = ph;
            // Null is tested before the offset is added, because null means a constant morph to
            // `each` and must reach it unchanged.
            const double* morphMod = set.morphMods[k] != nullptr ? set.morphMods[k] + done : nullptr;
            if (set.weights == nullptr) {
                each(phases, *set.sines[k], table, morphMod, morph, set.outs[k] + done, n);
                continue;
            }
            // Goes through the scratch array, since the mix already holds the oscillators before
            // this one.
            each(phases, *set.sines[k], table, morphMod, morph, wave, n);
            double* mix = set.mix + done;
            const double weight = set.weights[k];
            // The first oscillator overwrites the mix, so the caller need not clear it. The others
            // add in index order, which fixes the roundings: waves of 1 with weights 0.5 and 0.25
            // give 0.5, then 0.75.
            if (k == 0) {
                for (int i = 0; i < n; ++i) mix[i] = wave[i] * weight;
            } else {
                for (int i = 0; i < n; ++i) mix[i] = mix[i] + wave[i] * weight;
            }
        }
    }
}

namespace {
// Local, so that each wrapper below takes the path with a few instructions of its own rather than a call.
const CBlockMath& TableFor(VectorPath path) {
#if defined(__SSE2__)
    if (path == VectorPath::Avx2) return kBlockMathAvx2;
    if (path == VectorPath::Sse2) return kBlockMathSse2;
#else
    (void)path;
#endif
    // Also the answer for a path value that matches neither test above.
    return kBlockMathScalar;
}

// The path is asked for at each call and not stored here.
const CBlockMath& ChosenBlockMath() { return TableFor(ChosenVectorPath()); }
}  // namespace

// Goes by the path given and does not consult ChosenVectorPath, so a caller can run a particular
// path.
const CBlockMath& BlockMathFor(VectorPath path) { return TableFor(path); }

// Like the wrappers below, it picks the path once for the whole block, so the indirect call is not
// paid per sample.
void ExponentialGainBlock(double* signal, const double* control, int count) {
    ChosenBlockMath().exponentialGain(signal, control, count);
}

void PitchIncrementBlock(const double* pitchMod, double pitch, int sampleRate, double* increment, int count) {
    ChosenBlockMath().pitchIncrement(pitchMod, pitch, sampleRate, increment, count);
}

void ClampedIncrementBlock(const double* pitchMod, double pitch, double maxFrequency, int sampleRate,
                           double* increment, int count) {
    ChosenBlockMath().clampedIncrement(pitchMod, pitch, maxFrequency, sampleRate, increment, count);
}

void AttackCurveBlock(double* level, double curve, double norm, int count) {
    ChosenBlockMath().attackCurve(level, curve, norm, count);
}

void DecayCurveBlock(double* level, double curve, double norm, int count) {
    ChosenBlockMath().decayCurve(level, curve, norm, count);
}

void MorphBlock(const double* phases, const CWaveTable& sine, const CWaveTable& table, const double* morphMod,
                double morph, double* out, int count) {
    ChosenBlockMath().morph(phases, sine, table, morphMod, morph, out, count);
}

// set.phase is advanced by the call, although the set itself is passed as const.
void MorphSetBlock(const CMorphSet& set, const CWaveTable& table, double morph, int count) {
    ChosenBlockMath().morphSet(set, table, morph, count);
}

void StepCorrectionBlock(double* ring, const double* levels, const double* rises, double mu, double h, int count,
                         bool accumulate) {
    ChosenBlockMath().stepCorrection(ring, levels, rises, mu, h, count, accumulate);
}

// The cutoffs have function pointers of their own and no field in CBlockMath, so a path must
// supply both.
extern const FilterCutoffFunction kFilterCutoffSse2;
extern const FilterCutoffFunction kFilterCutoffAvx2;

namespace {

void FilterCutoffScalar(const double* offsets, double pitch, double maxFrequency, int sampleRate, double* cutoff,
                        double* angle, int count) {
    for (int i = 0; i < count; ++i) {
        cutoff[i] = FilterCutoffSample(offsets[i], pitch, maxFrequency);
        // Uses the cutoff after clamping, so the angle is bounded with it. Offset 0 at pitch 5
        // gives 440 Hz, and at 44100 Hz an angle of about 0.0313; offset -10 would give 0.43 Hz
        // and is held at 1 Hz.
        angle[i] = kFilterPi * cutoff[i] / sampleRate;
    }
}

}  // namespace

// Must choose by the same rules as TableFor, so that the filters and the other block functions run
// on the same path.
FilterCutoffFunction FilterCutoffFor(VectorPath path) {
#if defined(__SSE2__)
    if (path == VectorPath::Avx2) return kFilterCutoffAvx2;
    if (path == VectorPath::Sse2) return kFilterCutoffSse2;
#else
    (void)path;
#endif
    return FilterCutoffScalar;
}

void FilterCutoffBlock(const double* offsets, double pitch, double maxFrequency, int sampleRate, double* cutoff,
                       double* angle, int count) {
    FilterCutoffFor(ChosenVectorPath())(offsets, pitch, maxFrequency, sampleRate, cutoff, angle, count);
}
