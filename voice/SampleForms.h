// The per-sample expressions behind the block functions of BlockMath.h, in plain scalar code: the reference
// that every packed path matches bit for bit.
#pragma once

#include "voice/FastMath.h"

inline double ExponentialGainSample(double signal, double control) { return signal * (Exp2(control) - 1.0); }

inline double PitchIncrementSample(double pitchMod, double pitch, int sampleRate) {
    return 440.0 * Exp2(pitchMod + pitch - 5.0) / sampleRate;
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
