// Clap settings: a 160 ms swell, a sweep repeated four times per hit, a five-octave sweep from 1760 Hz.
#include "voices/Clap.h"

#include "voice/Pitch.h"

namespace {

CNoiseBurstSettings ClapSettings() {
    // Curve 2 keeps the decays high at first and drops them steeply at the end.
    const CEnvelopeSettings kAmp = {0.02f, 0.14f, 0, 2};
    const CEnvelopeSettings kSweep = {0.01f, 0.03f, 0, 2};
    const int kSweepRepeats = 3;  // four sweeps per hit
    const CFilterSettings kTone = {CFilter::LowPass, 0, FrequencyToPitch(1000), 0};
    const CFilterSettings kSweepBand = {CFilter::BandPass, 0, 7, 0};  // 1760 Hz
    const double kNoiseGain = 16;
    const double kSweepDepth = 5;
    return {kAmp, kSweep, kSweepRepeats, kTone, kSweepBand, kNoiseGain, kSweepDepth};
}

}  // namespace

CClap::CClap(int sampleRate, int blockSize) : CNoiseBurstVoice(sampleRate, blockSize, ClapSettings()) {}
