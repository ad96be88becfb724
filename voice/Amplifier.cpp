// Exponential-law gain stage: gain 2^control - 1, so an envelope becomes a loudness curve.
#include "voice/Amplifier.h"

#include "voice/BlockMath.h"

void CAmplifier::Apply(int count, double* signal, const double* control) const {
    ExponentialGainBlock(signal, control, count);
}
