// Rim shot settings: short straight envelopes, a resonant four-pole low-pass, a two-octave sweep from 220 Hz.
#include "voices/RimShot.h"

#include "voice/Pitch.h"

namespace {

CNoiseBurstSettings RimShotSettings() {
    const CEnvelopeSettings kAmp = {0.005f, 0.054f, 0, 0};
    const CEnvelopeSettings kSweep = {0, 0.06f, 0, 0};  // jumps to full sweep on the first sample
    const int kSweepRepeats = 0;
    const CFilterSettings kTone = {CFilter::LowPass, 1, FrequencyToPitch(4000), 3};
    const CFilterSettings kSweepBand = {CFilter::BandPass, 0, 4, 0};  // 220 Hz
    const double kNoiseGain = 4;
    const double kSweepDepth = 2;
    return {kAmp, kSweep, kSweepRepeats, kTone, kSweepBand, kNoiseGain, kSweepDepth};
}

}  // namespace

CRimShot::CRimShot(int sampleRate, int blockSize) : CNoiseBurstVoice(sampleRate, blockSize, RimShotSettings()) {}
