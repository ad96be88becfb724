// Closed hi-hat settings: a resonant band-pass and a Decay of 0.045 to 1.045 s on parameter 28.
#include "voices/HiHatClosed.h"

namespace {

const double kBandResonance = 3;  // band about 4 kHz wide, output scaled by 10^-0.15
const CDecayMapping kDecay = {28, 1, 0.045f};

}  // namespace

CHiHatClosed::CHiHatClosed(int sampleRate, int blockSize)
    : CHiHat(sampleRate, blockSize, {kBandResonance, kDecay}) {}
