// Every voice falls silent on the exact frame its deciding envelopes end, and sounds the same at any block size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "VoiceCatalogue.h"
#include "voices/BassDrum.h"
#include "voices/SnareDrum.h"
#include "voices/TomDrum.h"

namespace voicetest {
namespace {

struct Setting {
    int index;
    double value;
};

struct KitVoice {
    const char* name;
    std::function<std::unique_ptr<CDrumKitVoice>(int rate, int blockSize)> make;
    std::vector<Setting> settings;  // applied with the first hit
    int64_t frames;                 // from a hit from silence to the frame the voice is silent after
    std::vector<Setting> changes;   // parameter changes the voice hears while it sounds
};

bool SameSamples(const std::vector<double>& a, const std::vector<double>& b, size_t count) {
    return a.size() >= count && b.size() >= count && std::memcmp(a.data(), b.data(), count * sizeof(double)) == 0;
}

bool AnySoundAfter(const std::vector<double>& samples, int64_t frame) {
    return std::any_of(samples.begin() + frame, samples.end(), [](double s) { return s != 0.0; });
}

template <int kTomType>
std::unique_ptr<CDrumKitVoice> MakeTom(int rate, int blockSize) {
    return std::make_unique<CTomDrum>(rate, blockSize, kTomType);
}

int64_t Longest(std::initializer_list<int64_t> lengths) { return std::max(lengths); }

// The lengths follow from the segment times alone: attack, hold and decay of the deciding envelopes,
// each lasting the samples its steps take to reach 1, the longest deciding envelope counting.
const std::vector<KitVoice>& KitVoices() {
    static const std::vector<KitVoice> voices = {
        {"BassDrum", Make<CBassDrum>, {{0, 0.5}, {3, 0.5}, {4, 0.5}},
         SegmentFrames(0.019f * 0.5 + 0.001f) + SegmentFrames(0.05f * 0.5) + SegmentFrames(0.4f * 0.5 + 0.1f),
         {{4, 0.9}, {0, 0.2}, {3, 1.0}}},
        {"SnareTone0", Make<CSnareDrum>, {{5, 0.5}, {8, 0}, {9, 0.8f}},
         Longest({1 + SegmentFrames(0.002f) + 1, SegmentFrames(0.03f) + SegmentFrames(0.09f)}),
         {{9, 0.2}, {5, 1.0}, {8, 0.5}}},
        {"LowTom", MakeTom<CTomDrum::LowTom>, {{10, 1}, {13, 0}},
         SegmentFrames(0.01f) + SegmentFrames(0.04f) + SegmentFrames(0.23f), {{10, 0.3}, {13, 1}}},
        {"MidTom", MakeTom<CTomDrum::MidTom>, {{14, 0.5}, {17, 0.5}},
         SegmentFrames(0.01f) + SegmentFrames(0.04f) + SegmentFrames(0.5 * 0.17f + 0.23f), {{14, 0.9}}},
        {"HighTom", MakeTom<CTomDrum::HighTom>, {{18, 0}, {21, 1}},
         SegmentFrames(0.01f) + SegmentFrames(0.04f) + SegmentFrames(0.17f + 0.23f), {{21, 0.2}}},
        {"RimShot", Make<CRimShot>, {}, Longest({SegmentFrames(0.005f) + SegmentFrames(0.054f), 1 + SegmentFrames(0.06f)}),
         {}},
        {"Clap", Make<CClap>, {}, Longest({SegmentFrames(0.02f) + SegmentFrames(0.14f), 4 * (SegmentFrames(0.01f) + SegmentFrames(0.03f))}),
         {}},
        {"HiHatClosed", Make<CHiHatClosed>, {{28, 0.3f}}, SegmentFrames(0.0001f) + SegmentFrames(0.3f + 0.045f),
         {{28, 0.05}}},
        {"HiHatOpen", Make<CHiHatOpen>, {{31, 0.3f}}, SegmentFrames(0.0001f) + SegmentFrames(0.3f * 0.5 + 0.25),
         {{31, 1}}},
        {"CrashCymbal", Make<CCrashCymbal>, {{34, 0.5}}, SegmentFrames(0.005f) + SegmentFrames(0.5 + 0.4f),
         {{34, 0.1}}},
        {"RideCymbal", Make<CRideCymbal>, {{37, 0.5}}, SegmentFrames(0.005f) + SegmentFrames(0.5 * 0.5 + 0.2f),
         {{37, 1}}},
    };
    return voices;
}

void PrintTo(const KitVoice& v, std::ostream* os) { *os << v.name; }

class EveryKitVoice : public ::testing::TestWithParam<KitVoice> {
protected:
    VoiceRig Rig(int blockSize) const {
        VoiceRig rig(GetParam().make(kRate, blockSize));
        for (const Setting& s : GetParam().settings) rig.Parameter(0, s.index, s.value);
        return rig;
    }
};

constexpr int64_t kHit = 7;  // off the grid of every block size below

// One long block takes a hit at frame 7: the voice is silent after frame 7 + length - 1. It renders no frame
// past that one and nothing of it runs on: a second hit after the silence sounds exactly as in a voice whose
// first block ended on that very frame.
TEST_P(EveryKitVoice, FallsSilentOnTheFrameItsDecidingEnvelopesEnd) {
    const int64_t end = kHit + GetParam().frames;
    const int64_t secondHit = end + 1234;
    VoiceRig longBlock = Rig(static_cast<int>(end + 999));
    VoiceRig exact = Rig(static_cast<int>(end));
    VoiceRig shortOfIt = Rig(static_cast<int>(end - 1));
    for (VoiceRig* rig : {&longBlock, &exact, &shortOfIt}) {
        rig->Trigger(kHit);
        rig->Trigger(secondHit);
        rig->RenderBlock();
    }
    EXPECT_TRUE(longBlock.Voice().IsSilent());
    EXPECT_TRUE(exact.Voice().IsSilent());
    EXPECT_FALSE(shortOfIt.Voice().IsSilent());

    longBlock.RenderTo(secondHit + 20000);
    exact.RenderTo(secondHit + 20000);
    ASSERT_TRUE(SameSamples(longBlock.left, exact.left, static_cast<size_t>(secondHit + 20000)));
    for (int64_t i = end; i < secondHit; ++i) ASSERT_EQ(longBlock.left[i], 0.0) << i;
}

// The snare's tones outlast its noise with Tone 0: they sound up to the last frame and stop dead after it.
TEST(SnareDrum, TonesStopOnTheFrameTheNoiseEnds) {
    const KitVoice& snare = KitVoices()[1];
    const int64_t end = kHit + snare.frames;
    VoiceRig rig(snare.make(kRate, 8192));
    for (const Setting& s : snare.settings) rig.Parameter(0, s.index, s.value);
    rig.Trigger(kHit);
    rig.RenderBlock();
    EXPECT_NE(rig.left[end - 1], 0.0);
    for (int64_t i = end; i < 8192; ++i) ASSERT_EQ(rig.left[i], 0.0) << i;
}

// The cymbal's carriers stop with the voice: their phases after the silence are those of the frame it began.
class WatchedCrash : public CCrashCymbal {
public:
    using CCrashCymbal::CCrashCymbal;
    double CarrierPhase() const { return oscillators[3].GetPhase(); }
};

TEST(CrashCymbal, CarriersFreezeOnTheFrameOfSilence) {
    const KitVoice& crash = KitVoices()[9];
    const int64_t end = kHit + crash.frames;
    auto phaseAfterFirstBlock = [&](int64_t block) {
        VoiceRig rig(std::make_unique<WatchedCrash>(kRate, static_cast<int>(block)));
        for (const Setting& s : crash.settings) rig.Parameter(0, s.index, s.value);
        rig.Trigger(kHit);
        rig.RenderBlock();
        return static_cast<WatchedCrash&>(rig.Voice()).CarrierPhase();
    };
    EXPECT_EQ(phaseAfterFirstBlock(end + 5000), phaseAfterFirstBlock(end));
    EXPECT_NE(phaseAfterFirstBlock(end - 1), phaseAfterFirstBlock(end));
}

// Hits from silence, retriggers and parameter changes on odd frames while it sounds: the voice gives the same
// samples, bit for bit, however the blocks fall.
TEST_P(EveryKitVoice, SoundsTheSameAtEveryBlockSize) {
    const KitVoice& v = GetParam();
    const int64_t total = 3 * v.frames + 30000;
    const auto render = [&](int blockSize) {
        VoiceRig rig = Rig(blockSize);
        rig.Trigger(kHit);
        int64_t frame = kHit + v.frames / 3 + 1;
        for (const Setting& change : v.changes) {
            rig.Parameter(frame, change.index, change.value);
            frame += 333;
        }
        rig.Trigger(kHit + v.frames / 2 + 2);               // a retrigger while it sounds
        rig.Trigger(kHit + 2 * v.frames + 10001);           // a hit after silence
        rig.Trigger(kHit + 2 * v.frames + 10001 + 90);
        rig.RenderTo(total);
        return rig;
    };
    const VoiceRig reference = render(4096);
    EXPECT_TRUE(AnySoundAfter(reference.left, kHit + 2 * v.frames + 10001));
    for (int blockSize : {1, 3, 64, 333, 1024}) {
        const VoiceRig other = render(blockSize);
        EXPECT_TRUE(SameSamples(other.left, reference.left, static_cast<size_t>(total))) << blockSize << " frames";
        EXPECT_TRUE(SameSamples(other.right, reference.right, static_cast<size_t>(total))) << blockSize << " frames";
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, EveryKitVoice, ::testing::ValuesIn(KitVoices()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace voicetest
