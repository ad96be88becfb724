// Exponential-law gain stage: gain 2^control - 1, so an envelope becomes a loudness curve.
#include "voice/Amplifier.h"

#include "voice/FastMath.h"

void CAmplifier::Apply(int count, double* signal, const double* control) const {
    for (int i = 0; i < count; ++i) signal[i] = signal[i] * (Exp2(control[i]) - 1.0);
}
