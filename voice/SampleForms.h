// The per-sample expressions behind the block functions of BlockMath.h, in plain scalar code: the reference
// that every packed path matches bit for bit.
#pragma once

#include <cmath>

#include "voice/FastMath.h"
#include "voice/SharedTables.h"

inline double ExponentialGainSample(double signal, double control) { return signal * (Exp2(control) - 1.0); }

inline double PitchIncrementSample(double pitchMod, double pitch, int sampleRate) {
    return 440.0 * Exp2(pitchMod + pitch - 5.0) / sampleRate;
}

// A carrier's phase step under modulation, its frequency held within [1 Hz, maxFrequency].
inline double ClampedIncrementSample(double pitchMod, double pitch, double maxFrequency, int sampleRate) {
    double f = 440.0 * Exp2(pitchMod + pitch - 5.0);
    if (f < 1.0) f = 1.0;
    if (f > maxFrequency) f = maxFrequency;
    return f / sampleRate;
}

inline double AttackCurveSample(double phase, double curve, double norm) { return (1.0 - Exp(phase * curve)) * norm; }

inline double DecayCurveSample(double phase, double curve, double norm) {
    return 1.0 - (1.0 - Exp(phase * curve)) * norm;
}

// An edge's correction of one frame: h times one minus the step interpolated at mu between level and the
// next entry (level + rise).
inline double StepCorrectionSample(double level, double rise, double mu, double h) {
    return (1.0 - (level + rise * mu)) * h;
}

// The table position of a phase: its fractional part; a phase that is not a number reads position 0.
inline double TablePosition(double phase) {
    if (phase >= 0.0 && phase < 1.0) return phase;
    const double p = phase - std::floor(phase);
    return (p >= 0.0 && p < 1.0) ? p : 0.0;
}

// One sample of a morphing oscillator: the second table at weight m and the sine at 1 - m, read at the phase.
inline double MorphSample(const CWaveTable& sine, const CWaveTable& table, double phase, double m) {
    const double p = TablePosition(phase);
    return LookupWave(table, p) * m + LookupWave(sine, p) * (1.0 - m);
}
