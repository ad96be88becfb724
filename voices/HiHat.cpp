// Hi-hat render: band-passed noise, a straight-line envelope through an exponential amplifier, into the mix.
#include "voices/HiHat.h"

#include "voice/Pitch.h"
#include "voice/ScaleBlock.h"

namespace {

const double kAttackTime = 0.0001f;
const double kInitialDecayTime = 0.13f;  // until the kit's Decay value arrives
const double kStraight = 0;
const double kBandCentre = 8000;  // Hz
const double kNoiseGain = 1;

}  // namespace

// kBufferCount must cover each index in Buffer, since RenderSpan fetches its scratch buffers by
// those indices.
CHiHat::CHiHat(int sampleRate, int blockSize, const CHiHatSettings& settings)
    : CDrumKitVoice(sampleRate, blockSize, kBufferCount), decay(settings.decay) {
    SetDecidingEnvelopes({&envelope});
    envelope.Init(sampleRate, kAttackTime, kInitialDecayTime, kStraight, kStraight);
    bandFilter.Init(sampleRate, CFilter::BandPass, 0, FrequencyToPitch(kBandCentre), settings.bandResonance);
}

void CHiHat::HandleEvent(const CControlEvent& event) {
    if (event.kind == EventNoteOn || event.kind == EventTrigger) {
        envelope.Trigger();
        silent = false;
    } else if (event.kind == EventParameter && event.index == decay.parameterIndex) {
        // The value maps linearly to seconds: 0.5 gives 0.5 * 1 + 0.045 = 0.545 s on the closed
        // hat and 0.5 * 0.5 + 0.25 = 0.5 s on the open one.
        envelope.SetDecayTime(decay.DecayTime(event.value));
    }
}

// start offsets only the noise and the outputs; the scratch buffers are filled from index 0 for
// count frames.
void CHiHat::RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                        double targetGainLeft, double targetGainRight) {
    double* signal = Scratch(kSignal);
    double* level = Scratch(kEnvelope);

    // Filtered noise.
    ScaleBlock(signal, noise + start, kNoiseGain, count, true);
    // Virtual call, filtering in place: the open hat's override runs its high-pass here too, ahead
    // of the envelope.
    FilterNoise(count, signal);

    // Loudness.
    envelope.Render(count, level);
    amplifier.Apply(count, signal, level);

    // Mix at the kit's gains as they are.
    MixIntoStereo(outLeft + start, outRight + start, signal, targetGainLeft, targetGainRight, count);

    // Tested after mixing, so the span in which the envelope ends is still heard; the next hit
    // clears silent again.
    if (envelope.IsIdle()) {
        silent = true;
    }
}

void CHiHat::ResetBuildingBlocks() {
    envelope.Reset();
    bandFilter.Reset();
}

void CHiHat::SetSampleRate(int rate) {
    envelope.SetSampleRate(rate);
    bandFilter.SetSampleRate(rate);
}

// The null argument leaves the band centre unmodulated, at 8 kHz.
void CHiHat::FilterNoise(int count, double* signal) { bandFilter.Render(count, signal, nullptr); }
