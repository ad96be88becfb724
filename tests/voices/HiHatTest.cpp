// Hi-hats: where their energy lies, and the band-pass held at a quarter of a low sample rate.
#include <gtest/gtest.h>

#include <cmath>

#include "VoiceCatalogue.h"
#include "voice/Amplifier.h"
#include "voice/Envelope.h"
#include "voice/Filter.h"
#include "voice/Pitch.h"

namespace voicetest {
namespace {

struct HatCase {
    VoiceCase voice;
    double bandResonance;
    bool highPass;
    double decaySeconds;  // at the kit's initial Decay
};

const HatCase kHats[] = {
    {{"HiHatClosed", Make<CHiHatClosed>, 28, 0.3f}, 3, false, double{0.3f} + double{0.045f}},
    {{"HiHatOpen", Make<CHiHatOpen>, 31, 0.3f}, 0, true, double{0.3f} * 0.5 + 0.25},
};

// At 22050 Hz the 8 kHz centre lies above a quarter of the rate: the hat sounds as if built at 5512.5 Hz.
TEST(HiHat, BandPassSitsAtQuarterRateWhenTheRateIsLow) {
    constexpr int kLowRate = 22050;
    constexpr int kFrames = 4096;
    for (const HatCase& hat : kHats) {
        VoiceRig rig = StartHit(hat.voice, 512, kLowRate);
        rig.RenderTo(kFrames);

        CEnvelope envelope;
        envelope.Init(kLowRate, 0.0001f, hat.decaySeconds, 0, 0);
        CFilter band, high;
        band.Init(kLowRate, CFilter::BandPass, 0, FrequencyToPitch(5512.5), hat.bandResonance);
        high.Init(kLowRate, CFilter::HighPass, 0, FrequencyToPitch(4000), 0);
        NoiseSource noise;
        std::vector<double> signal(kFrames), level(kFrames);
        for (double& s : signal) s = noise.Next();
        band.Render(kFrames, signal.data(), nullptr);
        if (hat.highPass) high.Render(kFrames, signal.data(), nullptr);
        envelope.Trigger();
        envelope.Render(kFrames, level.data());
        CAmplifier().Apply(kFrames, signal.data(), level.data());

        for (int i = 0; i < kFrames; ++i) ASSERT_NEAR(rig.left[i], signal[i], 1e-9) << hat.voice.name << " " << i;
    }
}

// Noise through an 8 kHz band-pass (and the open hat's 4 kHz high-pass) leaves little below 4 kHz.
TEST(HiHat, EnergyLiesAbove4kHz) {
    for (const HatCase& hat : kHats) {
        VoiceRig rig = StartHit(hat.voice, 512);
        rig.RenderTo(1024);
        EXPECT_GT(BandEnergyShare(rig.left, 0, 1024, 4000, kRate / 2.0), 0.9) << hat.voice.name;
    }
}

}  // namespace
}  // namespace voicetest
