// Rim shot and clap: the first frame, the length of a hit, the clap's four sweeps and its pinned band-pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VoiceCatalogue.h"
#include "voice/Amplifier.h"
#include "voice/Envelope.h"
#include "voice/Filter.h"
#include "voice/Pitch.h"

namespace voicetest {
namespace {

// The two voices' signal chain rebuilt from building blocks, with the design's numbers.
struct BurstDesign {
    const char* name;
    std::unique_ptr<CDrumKitVoice> (*make)(int, int);
    double ampAttack, ampDecay, ampDecayCurve;
    double sweepAttack, sweepDecay, sweepDecayCurve;
    int sweepRepeats;
    int toneCascade;
    double toneFrequency, toneResonance;
    double bandPitch;
    double noiseGain, sweepDepth;
};

const BurstDesign kRimShot = {"RimShot", Make<CRimShot>, 0.005f, 0.054f, 0, 0, 0.06f, 0, 0, 1, 4000, 3, 4, 4, 2};
const BurstDesign kClap = {"Clap", Make<CClap>, 0.02f, 0.14f, 2, 0.01f, 0.03f, 2, 3, 0, 1000, 0, 7, 16, 5};

// Renders n frames of one hit on frame 0. With `pushPinned`, every band-pass offset whose centre the filter
// must hold at a quarter of the rate is replaced by one far above it; `pinned` counts those frames.
std::vector<double> RenderReference(const BurstDesign& d, int n, bool pushPinned, int* pinned) {
    CEnvelope amp, sweep;
    amp.Init(kRate, d.ampAttack, d.ampDecay, 0, d.ampDecayCurve);
    sweep.Init(kRate, d.sweepAttack, d.sweepDecay, 0, d.sweepDecayCurve);
    sweep.SetRepeatCount(d.sweepRepeats);
    CFilter tone, band;
    tone.Init(kRate, CFilter::LowPass, d.toneCascade, FrequencyToPitch(d.toneFrequency), d.toneResonance);
    band.Init(kRate, CFilter::BandPass, 0, d.bandPitch, 0);
    amp.Trigger();
    sweep.Trigger();

    NoiseSource noise;
    std::vector<double> signal(n), level(n), offset(n);
    for (double& s : signal) s = noise.Next() * d.noiseGain;
    tone.Render(n, signal.data(), nullptr);
    amp.Render(n, level.data());
    sweep.Render(n, offset.data());
    *pinned = 0;
    const double quarterRate = kRate / 4.0;
    for (double& o : offset) {
        o = o * d.sweepDepth;
        const double centre = 440 * std::pow(2.0, d.bandPitch + o - 5);
        if (pushPinned && centre > quarterRate * (1 + 1e-9)) {
            o = 10;
            ++*pinned;
        }
    }
    band.Render(n, signal.data(), offset.data());
    CAmplifier().Apply(n, signal.data(), level.data());
    return signal;
}

TEST(NoiseBurst, RimShotMatchesItsSignalChain) {
    constexpr int kFrames = 4096;
    int pinned = 0;
    const std::vector<double> expected = RenderReference(kRimShot, kFrames, false, &pinned);
    VoiceRig rig = StartHit({"RimShot", Make<CRimShot>, -1, 0}, 512);
    rig.RenderTo(kFrames);
    rig.left.resize(kFrames);
    EXPECT_EQ(rig.left, expected);
}

// While 1760 Hz * 32^sweep exceeds 11025 Hz the centre sits at exactly 11025 Hz: a sweep pushed far higher
// in those frames gives the very same sound.
TEST(NoiseBurst, ClapCentreIsPinnedAtQuarterRateHighInTheSweep) {
    constexpr int kFrames = 8192;
    int pinned = 0;
    const std::vector<double> expected = RenderReference(kClap, kFrames, true, &pinned);
    EXPECT_GT(pinned, 4 * 100) << "each of the four sweeps spends a while above the limit";
    VoiceRig rig = StartHit({"Clap", Make<CClap>, -1, 0}, 512);
    rig.RenderTo(kFrames);
    rig.left.resize(kFrames);
    EXPECT_EQ(rig.left, expected);
}

// First frame of a hit: band-pass at 880 Hz on the low-passed noise, amplitude envelope 1 / (0.005f * rate).
TEST(NoiseBurst, RimShotFirstFrame) {
    for (int trigger : {0, 37}) {
        VoiceRig rig(std::make_unique<CRimShot>(kRate, 64));
        rig.Trigger(trigger);
        rig.RenderBlock();

        NoiseSource noise;
        double x = 0;
        for (int i = 0; i <= trigger; ++i) x = noise.Next();
        x *= 4;
        CFilter tone, band;
        tone.Init(kRate, CFilter::LowPass, 1, FrequencyToPitch(4000), 3);
        band.Init(kRate, CFilter::BandPass, 0, FrequencyToPitch(880), 0);
        tone.Render(1, &x, nullptr);
        band.Render(1, &x, nullptr);
        const double amplitude = 1 / (double{0.005f} * kRate);
        x *= std::pow(2.0, amplitude) - 1;

        for (int i = 0; i < trigger; ++i) EXPECT_EQ(rig.left[i], 0.0) << i;
        EXPECT_NEAR(rig.left[trigger], x, 1e-12 * std::abs(x)) << "trigger on frame " << trigger;
    }
}

// The rim shot lasts as long as its 60 ms sweep; the clap as long as the later of its two envelopes.
TEST(NoiseBurst, VoiceFallsSilentAtTheEndOfItsLongerEnvelope) {
    // The rim shot's sweep attack of time 0 takes one frame before its 60 ms fall.
    const int64_t rimFrames = std::max(SegmentFrames(0.005f) + SegmentFrames(0.054f), 1 + SegmentFrames(0.06f));
    const int64_t sweepCycle = SegmentFrames(0.01f) + SegmentFrames(0.03f);
    const int64_t clapFrames = std::max(SegmentFrames(0.02f) + SegmentFrames(0.14f), 4 * sweepCycle);
    struct Case {
        VoiceCase voice;
        int64_t frames;
    };
    const Case cases[] = {{{"RimShot", Make<CRimShot>, -1, 0}, rimFrames}, {{"Clap", Make<CClap>, -1, 0}, clapFrames}};
    for (const Case& c : cases) {
        VoiceRig exact = StartHit(c.voice, 512);
        EXPECT_EQ(exact.RenderUntilSilentExactly(kRate, c.frames - 500), c.frames) << c.voice.name;
        VoiceRig blocks = StartHit(c.voice, 512);
        EXPECT_EQ(blocks.RenderUntilSilent(kRate), (c.frames + 511) / 512 * 512) << c.voice.name;
    }
    EXPECT_EQ(rimFrames, 2647);
    EXPECT_NEAR(clapFrames / double(kRate), 0.160, 0.0005);
}

class ClapProbe : public CClap {
public:
    using CClap::CClap;
    const CEnvelope& Amp() const { return ampEnvelope; }
    const CEnvelope& Sweep() const { return sweepEnvelope; }
};

// One hit runs four sweeps under one swell, both ending at about 160 ms. Blocks of 32 frames are short
// against every sweep segment, so no state change goes unseen.
TEST(NoiseBurst, ClapRunsFourSweepsPerHit) {
    auto probe = std::make_unique<ClapProbe>(kRate, 32);
    const ClapProbe& clap = *probe;
    VoiceRig rig(std::move(probe));
    rig.Trigger(0);
    int sweepsEnded = 0;
    int64_t sweepIdleAt = -1, ampIdleAt = -1;
    int previous = CEnvelope::Idle;
    do {
        rig.RenderBlock();
        const int state = clap.Sweep().GetState();
        if (previous == CEnvelope::Decay && state != CEnvelope::Decay) ++sweepsEnded;
        previous = state;
        if (sweepIdleAt < 0 && clap.Sweep().IsIdle()) sweepIdleAt = rig.Frame();
        if (ampIdleAt < 0 && clap.Amp().IsIdle()) ampIdleAt = rig.Frame();
    } while (rig.Frame() < kRate && !rig.Voice().IsSilent());
    EXPECT_EQ(sweepsEnded, 4);
    EXPECT_NEAR(sweepIdleAt / double(kRate), 0.160, 0.001);
    EXPECT_NEAR(ampIdleAt / double(kRate), 0.160, 0.001);
    EXPECT_EQ(rig.Frame(), std::max(sweepIdleAt, ampIdleAt));
}

}  // namespace
}  // namespace voicetest
