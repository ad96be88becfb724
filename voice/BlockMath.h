// Block forms of the building blocks' per-sample exponentials, evaluated one, two or four samples at a time.
#pragma once

#include "voice/FastMath.h"
#include "voice/VectorPath.h"

class CWaveTable;

// Each function gives, sample by sample, exactly the bits of the scalar expression in its comment, with
// Exp2 and Exp those of voice/FastMath.h, on every path. Arguments may alias where they are the same kind.

// signal[i] = signal[i] * (Exp2(control[i]) - 1): the amplifier's exponential law.
void ExponentialGainBlock(double* signal, const double* control, int count);
// increment[i] = 440 * Exp2(pitchMod[i] + pitch - 5) / sampleRate: an oscillator's phase step.
void PitchIncrementBlock(const double* pitchMod, double pitch, int sampleRate, double* increment, int count);
// increment[i] = ClampedIncrementSample(pitchMod[i], pitch, maxFrequency, sampleRate): a carrier's steps.
void ClampedIncrementBlock(const double* pitchMod, double pitch, double maxFrequency, int sampleRate,
                           double* increment, int count);
// level[i] = (1 - Exp(level[i] * curve)) * norm: a curved attack at the phases held in level.
void AttackCurveBlock(double* level, double curve, double norm, int count);
// level[i] = 1 - (1 - Exp(level[i] * curve)) * norm: a curved decay at the phases held in level.
void DecayCurveBlock(double* level, double curve, double norm, int count);

// out[i] = MorphSample(sine, table, phases[i], m) with m = morphMod[i] * morph, or morph when morphMod is null.
void MorphBlock(const double* phases, const CWaveTable& sine, const CWaveTable& table, const double* morphMod,
                double morph, double* out, int count);
// Several oscillators' morphs over one second table, stepped and read in one pass.
constexpr int kMorphSetMax = 3;
struct CMorphSet {
    int n;  // 1 .. kMorphSetMax
    // Oscillator k reads sample i at phase[k], then steps it: phase[k] += increments[k][i], less 1 from 1 on.
    double* phase;
    const double* increments[kMorphSetMax];
    const CWaveTable* sines[kMorphSetMax];
    const double* morphMods[kMorphSetMax];  // each may be null
    double* outs[kMorphSetMax];             // without weights
    const double* weights;                  // null: each wave into its own out
    double* mix;                            // with weights
};
// wave_k[i] = MorphBlock's out[i] for oscillator k's phases, sine and morphMod, k < n; then outs[k][i] =
// wave_k[i], or with weights mix[i] = wave_0[i] * weights[0], then mix[i] + wave_k[i] * weights[k] for
// k = 1 .. n - 1, the roundings of ScaleBlock. The outs and the mix are none of the inputs.
void MorphSetBlock(const CMorphSet& set, const CWaveTable& table, double morph, int count);

// ring[i] = ring[i] + StepCorrectionSample(levels[i], rises[i], mu, h), or without `accumulate`
// ring[i] = StepCorrectionSample(...): one edge's corrections added to the frames still pending, or started.
void StepCorrectionBlock(double* ring, const double* levels, const double* rises, double mu, double h, int count,
                         bool accumulate);

// One path's implementations of the functions above.
struct CBlockMath {
    void (*exponentialGain)(double* signal, const double* control, int count);
    void (*pitchIncrement)(const double* pitchMod, double pitch, int sampleRate, double* increment, int count);
    void (*clampedIncrement)(const double* pitchMod, double pitch, double maxFrequency, int sampleRate,
                             double* increment, int count);
    void (*attackCurve)(double* level, double curve, double norm, int count);
    void (*decayCurve)(double* level, double curve, double norm, int count);
    void (*morph)(const double* phases, const CWaveTable& sine, const CWaveTable& table, const double* morphMod,
                  double morph, double* out, int count);
    void (*stepCorrection)(double* ring, const double* levels, const double* rises, double mu, double h, int count,
                           bool accumulate);
    void (*morphSet)(const CMorphSet& set, const CWaveTable& table, double morph, int count);
};

using MorphFunction = void (*)(const double* phases, const CWaveTable& sine, const CWaveTable& table,
                               const double* morphMod, double morph, double* out, int count);
// MorphSetBlock made of one oscillator's morphs at a time, each by `each`: the form every path can take.
void MorphSetEach(MorphFunction each, const CMorphSet& set, const CWaveTable& table, double morph, int count);

// The implementations of a path; a path this build does not have gives the scalar ones.
const CBlockMath& BlockMathFor(VectorPath path);

// A swept filter's cutoffs, computed for all of a stretch's coefficient refreshes at once.
constexpr double kFilterPi = 3.14159265358979323846;

// The cutoff in Hz of a filter at `pitch` moved by `offset` octaves, held to [1 Hz, maxFrequency].
inline double FilterCutoffSample(double offset, double pitch, double maxFrequency) {
    double f = 440.0 * Exp2(offset + pitch - 5.0);
    if (f < 1.0) f = 1.0;
    if (f > maxFrequency) f = maxFrequency;
    return f;
}

// cutoff[i] = FilterCutoffSample(offsets[i], pitch, maxFrequency) and angle[i] = kFilterPi * cutoff[i] /
// sampleRate, its angle in the bilinear transform.
void FilterCutoffBlock(const double* offsets, double pitch, double maxFrequency, int sampleRate, double* cutoff,
                       double* angle, int count);
using FilterCutoffFunction = void (*)(const double* offsets, double pitch, double maxFrequency, int sampleRate,
                                      double* cutoff, double* angle, int count);
// The implementation of a path, as BlockMathFor gives the others.
FilterCutoffFunction FilterCutoffFor(VectorPath path);
