// Open hi-hat: a wide band-pass, then a 4 kHz high-pass, and a Decay of 0.25 to 0.75 s on parameter 31.
#include "voices/HiHatOpen.h"

#include "voice/Pitch.h"

namespace {

const double kBandResonance = 0;  // band as wide as its centre, gain 1
const CDecayMapping kDecay = {31, 0.5, 0.25};
const double kHighCutoff = 4000;  // Hz
const double kHighResonance = 0;  // maximally flat

}  // namespace

CHiHatOpen::CHiHatOpen(int sampleRate, int blockSize) : CHiHat(sampleRate, blockSize, {kBandResonance, kDecay}) {
    highFilter.Init(sampleRate, CFilter::HighPass, 0, FrequencyToPitch(kHighCutoff), kHighResonance);
}

void CHiHatOpen::SetSampleRate(int rate) {
    CHiHat::SetSampleRate(rate);
    highFilter.SetSampleRate(rate);
}

void CHiHatOpen::ResetBuildingBlocks() {
    CHiHat::ResetBuildingBlocks();
    highFilter.Reset();
}

// The band-pass and then the high-pass, in one pass.
void CHiHatOpen::FilterNoise(int count, double* signal) {
    CFilter::RenderInSeries(bandFilter, nullptr, highFilter, nullptr, count, signal, nullptr);
}
