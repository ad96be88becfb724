// Behaviour every one of the six voices shares: gains, ignored events, sample-rate changes, sane output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VoiceCatalogue.h"

namespace voicetest {
namespace {

constexpr int kBlock = 512;

class EveryVoice : public ::testing::TestWithParam<VoiceCase> {};

// The kit's gains are applied as they come, per block, without any smoothing.
TEST_P(EveryVoice, AppliesTargetGainsUnchanged) {
    VoiceRig steady = StartHit(GetParam(), kBlock);
    VoiceRig changed = StartHit(GetParam(), kBlock);
    steady.RenderBlock();
    changed.RenderBlock();
    changed.SetGains(0.5, 0.125);
    steady.RenderBlock();
    changed.RenderBlock();

    double peak = 0;
    for (int i = 0; i < 2 * kBlock; ++i) {
        ASSERT_EQ(steady.right[i], steady.left[i] * 0.25) << i;
        const double factor = i < kBlock ? 1.0 : 0.5;
        ASSERT_EQ(changed.left[i], steady.left[i] * factor) << i;
        ASSERT_EQ(changed.right[i], steady.right[i] * factor) << i;
        peak = std::max(peak, std::abs(steady.left[i]));
    }
    EXPECT_GT(peak, 1e-3);
}

// Parameter events for other voices, Level and Balance included, and note-offs leave the sound alone.
TEST_P(EveryVoice, IgnoresForeignEvents) {
    const VoiceCase& c = GetParam();
    VoiceRig reference = StartHit(c, kBlock);
    VoiceRig disturbed = StartHit(c, kBlock);
    for (int index = -1; index <= 38; ++index) {
        if (index == c.decayIndex) continue;
        for (int64_t frame : {0, 300, 1100}) disturbed.Parameter(frame, index, frame == 300 ? 0.0 : 1.0);
    }
    disturbed.Schedule(0, EventNoteOff, 60, 0.5);
    disturbed.Schedule(700, EventNoteOff, 60, 0.5);
    disturbed.Schedule(900, 4, c.decayIndex, 0.9);  // an unknown kind carrying the voice's own index
    reference.RenderTo(8 * kBlock);
    disturbed.RenderTo(8 * kBlock);
    EXPECT_EQ(disturbed.left, reference.left);

    if (c.decayIndex >= 0) {
        VoiceRig ownIndex = StartHit(c, kBlock);
        ownIndex.Parameter(300, c.decayIndex, 0.0);
        ownIndex.RenderTo(8 * kBlock);
        EXPECT_NE(ownIndex.left, reference.left) << "the voice's own Decay must be heard";
    }
}

// A sample-rate change reaches every building block: the voice then sounds as if built at the new rate.
TEST_P(EveryVoice, SampleRateChangeMatchesVoiceBuiltAtThatRate) {
    const VoiceCase& c = GetParam();
    VoiceRig built = StartHit(c, kBlock, 22050);
    VoiceRig changed(c.make(kRate, kBlock));
    changed.Voice().SetSampleRate(22050);
    if (c.decayIndex >= 0) changed.Parameter(0, c.decayIndex, c.defaultDecay);
    changed.Trigger(0);
    built.RenderTo(16 * kBlock);
    changed.RenderTo(16 * kBlock);
    EXPECT_EQ(changed.left, built.left);

    VoiceRig native = StartHit(c, kBlock);
    native.RenderTo(16 * kBlock);
    EXPECT_NE(native.left, built.left);
}

// Hits on any frame, hits on one frame, hits over hits and extreme Decay values: finite, bounded, audible.
TEST_P(EveryVoice, StaysFiniteAndBoundedUnderAbuse) {
    const VoiceCase& c = GetParam();
    VoiceRig rig(c.make(kRate, 256));
    const int64_t hits[] = {0, 0, 1, 255, 256, 2000, 2003, 9000, 20000, 20001, 44100, 60000};
    for (int64_t frame : hits) rig.Trigger(frame);
    if (c.decayIndex >= 0) {
        rig.Parameter(0, c.decayIndex, 1.0);
        rig.Parameter(2001, c.decayIndex, 0.0);
        rig.Parameter(9000, c.decayIndex, 1.0);
        rig.Parameter(30000, c.decayIndex, 0.0);
    }
    rig.RenderTo(3 * kRate);

    double peak = 0;
    for (size_t i = 0; i < rig.left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(rig.left[i])) << i;
        peak = std::max(peak, std::abs(rig.left[i]));
    }
    EXPECT_LT(peak, 8.0);
    EXPECT_GT(peak, 0.01);
    EXPECT_TRUE(rig.Voice().IsSilent()) << "three seconds outlast every voice's longest sound";
}

// Pins each voice's sound: energy, sum and time-weighted sum of its first 4096 frames after a hit (rate 44100,
// block 512, the kit's noise). Windows builds differ from Linux in the last bits of the maths library, so the
// figures are compared to a tolerance far above that and far below any change in the sound.
TEST_P(EveryVoice, MatchesItsRecordedRender) {
    struct Recorded {
        const char* name;
        double energy, sum, weightedSum;
    };
    const Recorded kRecorded[] = {
        {"RimShot", 118.79386274249012, 0.90959063099239812, 0.2167843413186894},
        {"Clap", 379.83133459506428, 3.35389374733982, 3.3820441686716594},
        {"HiHatClosed", 111.70508771496668, -0.12242642941365756, -0.24750335239625643},
        {"HiHatOpen", 349.59532367834885, -0.29283676160608274, -0.3040823833617341},
        {"CrashCymbal", 829.61206051539023, -0.63955996778635871, -0.61615444848141632},
        {"RideCymbal", 684.03413147326671, -0.459796332915274, -0.43371552979397932},
    };
    const VoiceCase& c = GetParam();
    VoiceRig rig = StartHit(c, kBlock);
    rig.RenderTo(4096);
    const Fingerprint print = FingerprintOf(rig.left, 4096);
    for (const Recorded& r : kRecorded) {
        if (std::string(r.name) != c.name) continue;
        const auto tolerance = [](double v) { return 1e-9 * std::max(1.0, std::abs(v)); };
        EXPECT_NEAR(print.energy, r.energy, tolerance(r.energy));
        EXPECT_NEAR(print.sum, r.sum, tolerance(r.sum));
        EXPECT_NEAR(print.weightedSum, r.weightedSum, tolerance(r.weightedSum));
        return;
    }
    FAIL() << "no recorded render for " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Voices, EveryVoice, ::testing::ValuesIn(AllVoices()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace voicetest
