// The Decay parameter of the hats and cymbals: the length of a hit, and a change in the middle of one.
#include <gtest/gtest.h>

#include <cmath>

#include "VoiceCatalogue.h"

namespace voicetest {
namespace {

const VoiceCase kClosed = {"HiHatClosed", Make<CHiHatClosed>, 28, 0.3f};
const VoiceCase kOpen = {"HiHatOpen", Make<CHiHatOpen>, 31, 0.3f};
const VoiceCase kCrash = {"CrashCymbal", Make<CCrashCymbal>, 34, 0.5};
const VoiceCase kRide = {"RideCymbal", Make<CRideCymbal>, 37, 0.5};
const double kHatAttack = 0.0001f;
const double kMainAttack = 0.005f;

bool IsHat(const VoiceCase& voice) { return voice.decayIndex == 28 || voice.decayIndex == 31; }

struct LengthCase {
    VoiceCase voice;
    double value;
    double attackSeconds;
    double decaySeconds;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.voice.name << " Decay " << c.value; }

std::string LengthName(const ::testing::TestParamInfo<LengthCase>& info) {
    return std::string(info.param.voice.name) + (info.param.value > 0.5 ? "Decay1" : "Decay0");
}

class DecayLength : public ::testing::TestWithParam<LengthCase> {};

// A hit lasts attack plus decay; the voice falls silent on the decay's last frame, which is the sound's end.
TEST_P(DecayLength, VoiceFallsSilentWhenTheDecayEnds) {
    const LengthCase& c = GetParam();
    VoiceRig rig(c.voice.make(kRate, 512));
    rig.Parameter(0, c.voice.decayIndex, c.value);
    rig.Trigger(0);
    const int64_t expected = SegmentFrames(c.attackSeconds) + SegmentFrames(c.decaySeconds);
    const int64_t frames = rig.RenderUntilSilentExactly(2 * kRate, expected - 1000);
    EXPECT_EQ(frames, expected);
    if (IsHat(c.voice)) {
        // A straight decay ends on exactly 0.
        EXPECT_EQ(rig.left[frames - 1], 0.0);
        EXPECT_NE(rig.left[frames - 2], 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(HatsAndCymbals, DecayLength,
                         ::testing::Values(LengthCase{kClosed, 0, kHatAttack, 0.045f},
                                           LengthCase{kClosed, 1, kHatAttack, 1 + double{0.045f}},
                                           LengthCase{kOpen, 0, kHatAttack, 0.25},
                                           LengthCase{kOpen, 1, kHatAttack, 0.75},
                                           LengthCase{kCrash, 0, kMainAttack, 0.4f},
                                           LengthCase{kCrash, 1, kMainAttack, 1 + double{0.4f}},
                                           LengthCase{kRide, 0, kMainAttack, 0.2f},
                                           LengthCase{kRide, 1, kMainAttack, 0.5 + double{0.2f}}),
                         LengthName);

// The shortest closed hat: 5 attack frames and 1985 decay frames at 44100 Hz.
TEST(HatDecay, ShortestClosedHatIs5Plus1985Frames) {
    EXPECT_EQ(SegmentFrames(kHatAttack), 5);
    EXPECT_EQ(SegmentFrames(0.045f), 1985);
}

struct ChangeCase {
    VoiceCase voice;
    double attackSeconds;
    double slowSeconds;  // decay time at Decay 1
    double fastSeconds;  // decay time at Decay 0
    int64_t changeAfter;  // decay frames before the change
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.voice.name; }

class DecayChange : public ::testing::TestWithParam<ChangeCase> {};

// Turning Decay from 1 to 0 mid-decay steepens the slope from that frame on without a jump in level.
TEST_P(DecayChange, SteepensTheDecayInProgress) {
    const ChangeCase& c = GetParam();
    const int64_t attackFrames = SegmentFrames(c.attackSeconds);
    const int64_t changeFrame = attackFrames + c.changeAfter;
    VoiceRig held(c.voice.make(kRate, 512));
    VoiceRig changed(c.voice.make(kRate, 512));
    for (VoiceRig* rig : {&held, &changed}) {
        rig->Parameter(0, c.voice.decayIndex, 1.0);
        rig->Trigger(0);
    }
    changed.Parameter(changeFrame, c.voice.decayIndex, 0.0);

    // From the change on the phase moves at the fast rate: the rest of the decay takes (1 - phase) / step.
    const double slowStep = 1.0 / c.slowSeconds / kRate;
    const double fastStep = 1.0 / c.fastSeconds / kRate;
    const double remaining = std::ceil((1 - c.changeAfter * slowStep) / fastStep);
    const int64_t predictedEnd = changeFrame + static_cast<int64_t>(remaining);
    const int64_t changedEnd = changed.RenderUntilSilentExactly(2 * kRate, predictedEnd - 500);
    EXPECT_NEAR(static_cast<double>(changedEnd), static_cast<double>(predictedEnd), 1.0);
    held.RenderTo(changedEnd);

    for (int64_t i = 0; i < changeFrame; ++i) ASSERT_EQ(changed.left[i], held.left[i]) << i;
    // Everything but the main gain is the same in both, so the ratio of the outputs is the ratio of the gains.
    int64_t probe = changeFrame;
    while (std::abs(held.left[probe]) < 1e-9) ++probe;
    const double ratio = changed.left[probe] / held.left[probe];
    EXPECT_LT(ratio, 1.0);
    EXPECT_GT(ratio, 0.98);
}

INSTANTIATE_TEST_SUITE_P(HatsAndCymbals, DecayChange,
                         ::testing::Values(ChangeCase{kClosed, kHatAttack, 1 + double{0.045f}, 0.045f, 10000},
                                           ChangeCase{kOpen, kHatAttack, 0.75, 0.25, 11000},
                                           ChangeCase{kCrash, kMainAttack, 1 + double{0.4f}, 0.4f, 20000},
                                           ChangeCase{kRide, kMainAttack, 0.5 + double{0.2f}, 0.2f, 10000}),
                         [](const auto& info) { return CaseName(info.param.voice); });

}  // namespace
}  // namespace voicetest
