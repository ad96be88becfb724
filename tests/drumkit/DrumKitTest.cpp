// The drum kit machine: construction, routing, parameters, the level and balance mix, noise, odd hosts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitInfo.h"
#include "machine/Port.h"
#include "tests/drumkit/KitDriving.h"
#include "tests/support/TestHost.h"
#include "voice/DrumKitVoice.h"
#include "voices/TomDrum.h"

namespace {

// Drives a real CDrumKit one block at a time and checks what it stores, queues, reports and
// renders. A test builds a KitRig, feeds it through Send (input events) or SetParameter (direct),
// calls Work, then reads port 1's buffer, the noise block or the voices' state. Input events wait
// for the next Work, while SetParameter acts at once and can leave an event in a voice's queue.
// The noise generator is shared by all kits on a thread, so tests that compare noise or exact
// samples run inside OnFreshThread. Output and noise must be copied before the next Work replaces
// them.
constexpr int kRate = 44100;
constexpr int kBlock = 512;
constexpr int kMidTomNote = 36;
constexpr int kMidTom = 3;
constexpr int kMidTomLevel = 15;

// The blocks of one run joined end to end, so index b * blockSize + i is frame i of block b in all
// three vectors.
struct Render {
    std::vector<double> left, right, noise;
};

// Reads BlockSize() frames from each channel, so the port buffers must be at least that long. Each
// block is copied straight after its Work, because the next Work puts new samples and new noise in
// the same place.
Render RenderBlocks(CDrumKit& kit, int blocks) {
    Render render;
    for (int b = 0; b < blocks; ++b) {
        kit.Work();
        CAudioBuffer* out = kit.Port(1)->Audio();
        const int n = kit.BlockSize();
        render.left.insert(render.left.end(), out->Channel(0), out->Channel(0) + n);
        render.right.insert(render.right.end(), out->Channel(1), out->Channel(1) + n);
        render.noise.insert(render.noise.end(), kit.NoiseBlock(), kit.NoiseBlock() + n);
    }
    return render;
}

// The white noise the kit's generator yields from its start.
std::vector<double> NoiseFromStart(int count) {
    // Recomputes the sequence independently of the kit, as a linear congruential generator whose
    // state wraps modulo 2^32. From state 1 the first step gives 2745024; shifted right by 16 that
    // is 41, which maps to (41 / 32767 - 0.5) * 2, about -0.9975. The 15-bit results 0 and 32767
    // map to -1 and 1.
    std::vector<double> values;
    uint32_t state = 1;
    for (int i = 0; i < count; ++i) {
        state = state * 214013u + 2531011u;
        values.push_back((((state >> 16) & 0x7FFF) / 32767.0 - 0.5) * 2.0);
    }
    return values;
}

// Returns voice indexes in ascending order, so a result can be compared directly with a literal
// list. A voice counts by its own state and not by its output: one mixed at level 0 is still
// listed.
std::vector<int> SoundingVoices(CDrumKit& kit) {
    std::vector<int> sounding;
    for (int i = 0; i < kKitVoiceCount; ++i)
        if (!kit.Voice(i)->IsSilent()) sounding.push_back(i);
    return sounding;
}

// Only counts what waits in each voice's queue and removes nothing, so a test can still pop the
// events afterwards.
std::vector<int> QueuedEvents(CDrumKit& kit) {
    std::vector<int> counts;
    for (int i = 0; i < kKitVoiceCount; ++i) counts.push_back(kit.Voice(i)->EventQueue()->GetCount());
    return counts;
}

// Compares with exact zero, so even the faintest sample counts as sound.
bool AnySound(const std::vector<double>& samples) {
    for (double s : samples)
        if (s != 0) return true;
    return false;
}

// A kit on a host answering 44.1 kHz and 512 frames, with its own machine info.
struct KitRig {
    explicit KitRig(int blockSize = kBlock) : host(kRate, blockSize), info(&host), kit(&host, &info) {}
    // The member order matters: the kit is given pointers to the host and the info, so both must
    // be built before it and destroyed after it.
    CTestHost host;
    CDrumKitInfo info;
    CDrumKit kit;
};

}  // namespace

TEST(DrumKit, IsBuiltWithItsPortsAndQueuesEveryDefaultToItsVoice) {
    KitRig rig;
    CDrumKit& kit = rig.kit;
    ASSERT_EQ(kit.PortCount(), 2);
    EXPECT_EQ(kit.Port(0)->Kind(), 0x12);
    EXPECT_STREQ(kit.Port(0)->Name(), "Control In");
    EXPECT_EQ(kit.Port(1)->Kind(), 0x121);
    EXPECT_STREQ(kit.Port(1)->Name(), "Line Out");
    EXPECT_EQ(kit.Port(1)->Audio()->Frames(), kBlock);
    EXPECT_EQ(kit.ParameterCount(), 38);
    EXPECT_EQ(kit.VoiceCount(), 11);
    EXPECT_EQ(kit.ProgramCount(), 0);
    EXPECT_TRUE(kit.IsInstrument());
    EXPECT_EQ(kit.SampleRate(), kRate);
    EXPECT_EQ(kit.BlockSize(), kBlock);

    for (int i = 0; i < kParameterCount; ++i) EXPECT_EQ(kit.GetParameter(i), kParameterDefault[i]) << i;
    // The literal is 0.4 in single precision widened to double, so a default kept as the double
    // 0.4 would fail here.
    EXPECT_EQ(kit.GetParameter(8), 0.4000000059604645);

    // The counts add up to 16. The other 22 of the 38 parameters are a level and a balance for
    // each of the 11 voices, which the kit keeps to itself. Voices 5 and 6 have nothing else,
    // hence their zeros.
    EXPECT_EQ(QueuedEvents(kit), (std::vector<int>{3, 3, 2, 2, 2, 0, 0, 1, 1, 1, 1}));
    const int bassDrumParameters[] = {0, 3, 4};
    // Indexes 1 and 2 are missing because they are the bass drum's level and balance. The events
    // must come out in index order, each stamped with frame 0.
    for (int index : bassDrumParameters) {
        CControlEvent event;
        ASSERT_TRUE(kit.Voice(0)->EventQueue()->PopEvent(&event));
        EXPECT_EQ(event.kind, EventParameter);
        EXPECT_EQ(event.index, index);
        EXPECT_EQ(event.time, 0);
        EXPECT_EQ(event.value, kParameterDefault[index]);
    }
    EXPECT_TRUE(SoundingVoices(kit).empty());
}

struct RouteCase {
    const char* name;
    int kind;
    int index;
    int voice;  // -1: no voice sounds
};

class KitRouting : public testing::TestWithParam<RouteCase> {};

// A single Work is enough, as the event sits on frame 0 of the first block. Comparing the whole
// list also catches an event that starts a second voice besides the expected one.
TEST_P(KitRouting, SendsTheEventToOneVoiceOrNone) {
    KitRig rig;
    Send(rig.kit, GetParam().kind, GetParam().index, 1.0, 0);
    rig.kit.Work();
    const std::vector<int> expected = GetParam().voice < 0 ? std::vector<int>{} : std::vector<int>{GetParam().voice};
    EXPECT_EQ(SoundingVoices(rig.kit), expected);
}

// Notes wrap around the 11 voices: 36 % 11 = 3, 44 % 11 = 0, 127 % 11 = 6. Only the low byte of a
// note counts: 0x105 becomes 5 and plays voice 5, whereas the full 261 would give 261 % 11 = 8.
// Triggers name the voice directly and do not wrap, so 11 is dropped instead of playing voice 0.
INSTANTIATE_TEST_SUITE_P(
    Events, KitRouting,
    testing::Values(RouteCase{"Note36MidTom", EventNoteOn, 36, 3}, RouteCase{"Note44BassDrum", EventNoteOn, 44, 0},
                    RouteCase{"Note0BassDrum", EventNoteOn, 0, 0}, RouteCase{"Note127Clap", EventNoteOn, 127, 6},
                    RouteCase{"NoteLowByteOnly", EventNoteOn, 0x100 + 5, 5},
                    RouteCase{"TriggerHighTom", EventTrigger, 4, 4}, RouteCase{"Trigger11Dropped", EventTrigger, 11, -1},
                    RouteCase{"TriggerMinus1Dropped", EventTrigger, -1, -1},
                    RouteCase{"NoteOffDropped", EventNoteOff, 36, -1}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST(DrumKit, SetParameterQueuesOneEventToTheOwningVoiceOnly) {
    KitRig rig;
    CDrumKit& kit = rig.kit;
    // Empties the queues of the defaults put there by construction; otherwise the counts below
    // would include them.
    kit.Work();
    kit.SetParameter(28, 0.6);
    EXPECT_EQ(kit.GetParameter(28), 0.6);
    EXPECT_EQ(QueuedEvents(kit), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    CControlEvent event;
    ASSERT_TRUE(kit.Voice(7)->EventQueue()->PopEvent(&event));
    EXPECT_EQ(event.kind, EventParameter);
    EXPECT_EQ(event.index, 28);
    EXPECT_EQ(event.value, 0.6);
    EXPECT_EQ(event.time, 0);
}

TEST(DrumKit, LevelsStayWithTheKitAndOutOfRangeIndexesChangeNothing) {
    KitRig rig;
    CDrumKit& kit = rig.kit;
    kit.Work();
    // Parameter 1 is the bass drum's level: it is stored, but the check at the end finds no event
    // for it in any queue.
    kit.SetParameter(1, 0.25);
    EXPECT_EQ(kit.GetParameter(1), 0.25);
    // A snapshot of all the values shows that an index just past either end does not spill into a
    // neighbouring parameter.
    std::vector<double> before;
    for (int i = 0; i < kParameterCount; ++i) before.push_back(kit.GetParameter(i));
    kit.SetParameter(38, 0.3);
    kit.SetParameter(-1, 0.3);
    for (int i = 0; i < kParameterCount; ++i) EXPECT_EQ(kit.GetParameter(i), before[i]);
    EXPECT_EQ(kit.GetParameter(38), 0.0);
    EXPECT_EQ(kit.GetParameter(-1), 0.0);
    EXPECT_EQ(QueuedEvents(kit), std::vector<int>(kKitVoiceCount, 0));
}

TEST(DrumKit, TextsOfValuesNamesAndVoices) {
    KitRig rig;
    CDrumKit& kit = rig.kit;
    char text[64];
    struct {
        int index;
        double value;
        const char* text;
    } const values[] = {{5, 0.5, "50%"}, {0, 1.0, "100%"}, {3, 0.0, "0%"}, {38, 0.5, ""}, {-1, 0.5, ""}};
    for (const auto& c : values) {
        // The buffer is reused from case to case, so an empty result proves that the call wrote a
        // terminator: index 38 follows "0%", which would otherwise still be there.
        kit.ParameterValueToText(c.index, c.value, text);
        EXPECT_STREQ(text, c.text) << c.index;
    }
    // Takes the stored value instead of one passed in; the default of about 0.400000006 is rounded
    // to "40%".
    kit.GetParameterDisplay(8, text);
    EXPECT_STREQ(text, "40%");

    kit.GetParameterName(0, text);
    EXPECT_STREQ(text, "BD Tune");
    kit.GetParameterName(37, text);
    EXPECT_STREQ(text, "RC Decay");
    kit.GetParameterName(38, text);
    EXPECT_STREQ(text, "");

    kit.GetVoiceName(6, text);
    EXPECT_STREQ(text, "Clap");
    kit.GetVoiceName(10, text);
    EXPECT_STREQ(text, "Ride Cymbal");
    kit.GetVoiceName(11, text);
    EXPECT_STREQ(text, "");
    kit.GetVoiceName(-1, text);
    EXPECT_STREQ(text, "");

    // A huge stored value still fits the 64 bytes a host hands over.
    kit.ParameterValueToText(0, 1e300, text);
    // Written out in full as a percentage, 1e300 would need more than 300 digits, so the text has
    // to be shortened or cut and still be terminated within the buffer.
    EXPECT_LT(std::strlen(text), 64u);
}

struct MixCase {
    const char* name;
    double level;
    double balance;
    double leftFactor;   // of the voice rendered alone at unit gains
    double rightFactor;
};

class KitMix : public testing::TestWithParam<MixCase> {};

// The mid tom takes its gains as they are, so the kit's output is exactly the voice alone times its gains.
TEST_P(KitMix, ScalesEachVoiceByItsLevelAndSplitsItByItsBalance) {
    const int kBlocks = 2;
    // The kit runs first because its noise is needed afterwards: the lone tom is fed the very
    // values the kit's tom received, which leaves the gains as the only difference.
    const Render render = OnFreshThread([] {
        KitRig rig;
        rig.kit.SetParameter(kMidTomLevel, GetParam().level);
        rig.kit.SetParameter(kMidTomLevel + 1, GetParam().balance);
        Send(rig.kit, EventNoteOn, kMidTomNote, 1.0, 0);
        return RenderBlocks(rig.kit, kBlocks);
    });

    CTomDrum alone(kRate, kBlock, CTomDrum::MidTom);
    CControlEvent events[3] = {};
    // Parameters 14 and 17 are the tom's own settings. The kit's tom has them from the defaults,
    // so these values must agree with those defaults. They are pushed ahead of the trigger, so the
    // tom has its settings before it is hit.
    events[0].kind = events[1].kind = EventParameter;
    events[0].index = 14;
    events[0].value = 1.0;
    events[1].index = 17;
    events[1].value = 0.5;
    events[2].kind = EventTrigger;
    for (const CControlEvent& event : events) alone.EventQueue()->PushEvent(&event);
    std::vector<double> reference(kBlocks * kBlock, 0.0), unused(kBlocks * kBlock, 0.0);
    // Uses the kit's block length and unit gains, so the reference goes through the same steps as
    // the voice inside the kit.
    for (int b = 0; b < kBlocks; ++b)
        alone.Process(&reference[b * kBlock], &unused[b * kBlock], &render.noise[b * kBlock], 1.0, 1.0);
    ASSERT_TRUE(AnySound(reference));

    for (size_t i = 0; i < reference.size(); ++i) {
        // The tolerance is relative to the sample, so quiet tails are checked as strictly as the
        // attack. Where the reference is 0 the tolerance is 0 too, and the kit must give exactly
        // 0.
        const double tolerance = 1e-12 * std::fabs(reference[i]);
        ASSERT_NEAR(render.left[i], GetParam().leftFactor * reference[i], tolerance) << i;
        ASSERT_NEAR(render.right[i], GetParam().rightFactor * reference[i], tolerance) << i;
    }
}

// The balance cases fit left = 2 * (1 - b) and right = 2 * b, so the centre gives 1 on both sides.
// Level 0.5 gives 10^-1.6, about 0.0251 or -32 dB. Level 0 must be exactly silent, where the same
// curve would still leave 10^-3.2.
INSTANTIATE_TEST_SUITE_P(Gains, KitMix,
                         testing::Values(MixCase{"FullCentre", 1, 0.5, 1, 1}, MixCase{"FullLeft", 1, 0, 2, 0},
                                         MixCase{"FullRight", 1, 1, 0, 2}, MixCase{"LevelZero", 0, 0.5, 0, 0},
                                         MixCase{"LevelHalf", 0.5, 0.5, 0.025118864315095794,
                                                 0.025118864315095794}),
                         [](const testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

// A parameter event on the input is applied before anything of its block is rendered and told to the host.
TEST(DrumKit, InputParameterEventActsFromTheBlockStartAndIsReportedToTheHost) {
    KitRig rig;
    Send(rig.kit, EventNoteOn, kMidTomNote, 1.0, 0);
    // The change is stamped frame 100, behind the note on frame 0. Applied at its own frame it
    // would let 100 frames of the tom through, and the silence check below would fail.
    Send(rig.kit, EventParameter, kMidTomLevel, 0.0, 100);
    const Render render = RenderBlocks(rig.kit, 1);
    EXPECT_EQ(rig.kit.GetParameter(kMidTomLevel), 0.0);
    // One report in all: the note in the same block is not told to the host as an automation.
    ASSERT_EQ(rig.host.automations.size(), 1u);
    EXPECT_EQ(rig.host.automations[0].machine, &rig.kit);
    EXPECT_EQ(rig.host.automations[0].index, kMidTomLevel);
    EXPECT_EQ(rig.host.automations[0].value, 0.0);
    // The tom keeps running although nothing is heard, since its level scales the output without
    // stopping the voice.
    EXPECT_EQ(SoundingVoices(rig.kit), std::vector<int>{kMidTom});
    EXPECT_FALSE(AnySound(render.left) || AnySound(render.right));
}

struct NoiseRun {
    std::vector<double> firstKit, secondKit;
};

// All kits on one thread draw one sequence; every new thread starts it again (the first value is r = 41).
TEST(DrumKitNoise, StartsAt41OnEveryFreshThreadAndRunsOnAcrossKits) {
    const auto run = [] {
        // Both kits exist before either renders, so this also shows that building a second kit
        // does not restart the sequence.
        KitRig first, second;
        // Braced initialisers are evaluated from left to right, so the first kit surely draws its
        // 512 values before the second.
        return NoiseRun{RenderBlocks(first.kit, 1).noise, RenderBlocks(second.kit, 1).noise};
    };
    const std::vector<double> expected = NoiseFromStart(2 * kBlock);
    // The second round runs on another new thread and must get the same values again, not the ones
    // that follow.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const NoiseRun noise = OnFreshThread(run);
        EXPECT_EQ(noise.firstKit[0], (41 / 32767.0 - 0.5) * 2.0);
        EXPECT_EQ(noise.firstKit, std::vector<double>(expected.begin(), expected.begin() + kBlock));
        EXPECT_EQ(noise.secondKit, std::vector<double>(expected.begin() + kBlock, expected.end()));
    }
}

struct ShortBlockRun {
    std::vector<double> left, right, noise, nextNoise;
};

TEST(DrumKit, AfterSetBlockSize64WorkWritesExactly64FramesAndNoiseValues) {
    // A marker the rendered samples are not expected to hit, so a frame still at 7.0 was not
    // written. Zero would not do, because silence is also written as 0.
    const double kUntouched = 7.0;
    const ShortBlockRun run = OnFreshThread([&] {
        KitRig rig;
        // Shortens the block but not the port buffers, which keep 512 frames. That leaves 448
        // frames behind the block in which a stray write would show.
        rig.kit.SetBlockSize(64);
        CAudioBuffer* out = rig.kit.Port(1)->Audio();
        for (int i = 0; i < out->Frames(); ++i) out->Channel(0)[i] = out->Channel(1)[i] = kUntouched;
        Send(rig.kit, EventNoteOn, kMidTomNote, 1.0, 0);
        rig.kit.Work();
        ShortBlockRun result;
        result.left.assign(out->Channel(0), out->Channel(0) + out->Frames());
        result.right.assign(out->Channel(1), out->Channel(1) + out->Frames());
        // Copied before the second Work, which puts its own 64 values in the noise block.
        result.noise.assign(rig.kit.NoiseBlock(), rig.kit.NoiseBlock() + 64);
        rig.kit.Work();
        result.nextNoise.assign(rig.kit.NoiseBlock(), rig.kit.NoiseBlock() + 64);
        return result;
    });
    ASSERT_EQ(run.left.size(), static_cast<size_t>(kBlock));
    for (int i = 0; i < kBlock; ++i) {
        if (i < 64) {
            EXPECT_NE(run.left[i], kUntouched);
            EXPECT_NE(run.right[i], kUntouched);
        } else {
            EXPECT_EQ(run.left[i], kUntouched) << i;
            EXPECT_EQ(run.right[i], kUntouched) << i;
        }
    }
    EXPECT_TRUE(AnySound(std::vector<double>(run.left.begin(), run.left.begin() + 64)));
    // Two blocks of 64 use up 128 values. Had Work drawn noise for the full 512 frames, the second
    // block would begin at value 512 instead of 64.
    const std::vector<double> expected = NoiseFromStart(128);
    EXPECT_EQ(run.noise, std::vector<double>(expected.begin(), expected.begin() + 64));
    EXPECT_EQ(run.nextNoise, std::vector<double>(expected.begin() + 64, expected.end()));
}

// A host that shortens its blocks and lengthens them again, within the longest it has used, gets no new
// buffers: nothing is freed or allocated on its audio thread. Only a longer block than any before does that.
TEST(DrumKit, BlockLengthsWithinTheLongestSoFarKeepTheBuffers) {
    KitRig rig;
    // An unchanged address stands for "not reallocated". 512 and 333 come after 1 in the list, so
    // growing back after a shrink is covered too.
    const double* noise = rig.kit.NoiseBlock();
    for (int frames : {64, 1, kBlock, 333}) {
        rig.kit.SetBlockSize(frames);
        EXPECT_EQ(rig.kit.NoiseBlock(), noise) << frames;
        EXPECT_EQ(rig.kit.BlockSize(), frames);
    }
    rig.kit.SetBlockSize(4 * kBlock);
    EXPECT_EQ(rig.kit.BlockSize(), 4 * kBlock);
    // SetBlockSize leaves the port buffers alone, so they have to be resized separately before
    // Work can render the longer block.
    rig.kit.ResizePortBuffers(4 * kBlock);
    // The note sits on frame 2047, the last of the block, and sounds on the frame it starts, so a
    // non-zero sample there shows that the block was rendered to its end.
    Send(rig.kit, EventNoteOn, kMidTomNote, 1.0, 4 * kBlock - 1);
    rig.kit.Work();
    EXPECT_NE(rig.kit.Port(1)->Audio()->Channel(0)[4 * kBlock - 1], 0.0);
}

// A block size beyond the port buffers (a driver that did not resize them) renders silence into the buffers
// as they are; the note waits and sounds once the buffers fit.
TEST(DrumKitRobustness, BlockLongerThanThePortBuffersIsSilentUntilTheyFit) {
    KitRig rig;
    CDrumKit& kit = rig.kit;
    // Asks for 1024 frames while the port buffers still hold 512, so the block does not fit.
    kit.SetBlockSize(2 * kBlock);
    CAudioBuffer* out = kit.Port(1)->Audio();
    // Filled with a non-zero value so that the zeros found after Work must have been written by
    // it.
    for (int i = 0; i < out->Frames(); ++i) out->Channel(0)[i] = out->Channel(1)[i] = 7.0;
    Send(kit, EventNoteOn, kMidTomNote, 1.0, 0);
    kit.Work();
    ASSERT_EQ(out->Frames(), kBlock);
    for (int i = 0; i < kBlock; ++i) {
        EXPECT_EQ(out->Channel(0)[i], 0.0);
        EXPECT_EQ(out->Channel(1)[i], 0.0);
    }
    EXPECT_TRUE(SoundingVoices(kit).empty());

    // Has to come before RenderBlocks, which reads BlockSize() frames, now 1024, from each
    // channel. No new note is sent: the sound checked below comes from the one that waited.
    kit.ResizePortBuffers(2 * kBlock);
    const Render render = RenderBlocks(kit, 1);
    EXPECT_EQ(SoundingVoices(kit), std::vector<int>{kMidTom});
    EXPECT_TRUE(AnySound(render.left));
}

// Frame offsets before the block play on its first frame, those past it on its last.
TEST(DrumKitRobustness, EventTimesOutsideTheBlockPlayOnItsNearestFrame) {
    // Each render starts on a fresh thread with the same noise, which is what allows the exact
    // comparison of whole vectors. Two blocks are rendered so that a hit on the last frame of the
    // first still leaves 512 frames of sound to compare.
    const auto playAt = [](int kind, int index, int time) {
        return OnFreshThread([=] {
            KitRig rig;
            Send(rig.kit, kind, index, 1.0, time);
            return RenderBlocks(rig.kit, 2).left;
        });
    };
    EXPECT_EQ(playAt(EventNoteOn, kMidTomNote, -7), playAt(EventNoteOn, kMidTomNote, 0));
    EXPECT_EQ(playAt(EventNoteOn, kMidTomNote, 5000), playAt(EventNoteOn, kMidTomNote, kBlock - 1));
    EXPECT_EQ(playAt(EventTrigger, 1, 1 << 30), playAt(EventTrigger, 1, kBlock - 1));
    const std::vector<double> last = playAt(EventNoteOn, kMidTomNote, 5000);
    // Time 5000 lies beyond the first block, so the note moves to frame 511: frames 0 to 510 are
    // silent and frame 511 already sounds.
    EXPECT_FALSE(AnySound(std::vector<double>(last.begin(), last.begin() + kBlock - 1)));
    EXPECT_NE(last[kBlock - 1], 0.0);
}

class KitOddValues : public testing::TestWithParam<double> {};

// Non-finite values are ignored; finite ones are stored as given but reach the sound limited to -1..2.
TEST_P(KitOddValues, NeverMakeTheOutputNonFiniteOrHuge) {
    const double odd = GetParam();
    KitRig rig;
    CDrumKit& kit = rig.kit;
    for (int i = 0; i < kParameterCount; ++i) {
        // Even indexes go in directly and odd ones as input events, so both ways in meet the odd
        // value.
        if (i % 2 == 0)
            kit.SetParameter(i, odd);
        else
            Send(kit, EventParameter, i, odd, 0);
    }
    // Notes 0 to 10 map to voices 0 to 10, so the whole kit plays, the hits spread over frames 0
    // to 170 of the first block.
    for (int note = 0; note < kKitVoiceCount; ++note) Send(kit, EventNoteOn, note, 1.0, note * 17);
    double loudest = 0;
    for (int block = 0; block < 120; ++block) {
        const Render render = RenderBlocks(kit, 1);
        for (int i = 0; i < kBlock; ++i) {
            ASSERT_TRUE(std::isfinite(render.left[i]) && std::isfinite(render.right[i])) << block << ":" << i;
            loudest = std::max(loudest, std::max(std::fabs(render.left[i]), std::fabs(render.right[i])));
        }
    }
    // Level and snappy 2 are 64 dB above full level each: very loud, but bounded.
    EXPECT_LT(loudest, 1e8);
    // Reading back gives the unlimited value: 1e300 returns as 1e300 although the sound uses 2.
    // After NaN or an infinity the default is still in place.
    for (int i = 0; i < kParameterCount; ++i)
        EXPECT_EQ(kit.GetParameter(i), std::isfinite(odd) ? odd : kParameterDefault[i]) << i;
}

// Covers the non-finite values, finite ones far and slightly outside -1..2, and 1.5, which lies
// inside that range and is not limited.
INSTANTIATE_TEST_SUITE_P(Values, KitOddValues,
                         testing::Values(std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(), 1e300, -1e300, 1e6, -3.0, 1.5));

// Inside -1..2 a value reaches the mix as given: Level 1.5 is 10^1.6 louder than Level 1, and 3 sounds as 2.
TEST(DrumKit, LevelsOutsideTheKnobRangeFollowTheLevelLaw) {
    // The peak of the left channel over 8 blocks, 4096 frames. These kits share the test's thread
    // and so draw different stretches of noise; the comparisons rely on the mid tom's peak not
    // depending on it.
    const auto midTomPeak = [](double level) {
        KitRig rig;
        rig.kit.SetParameter(15, level);
        Send(rig.kit, EventNoteOn, kMidTomNote, 1.0, 0);
        double peak = 0;
        for (int block = 0; block < 8; ++block) {
            const Render render = RenderBlocks(rig.kit, 1);
            for (double sample : render.left) peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    };
    const double full = midTomPeak(1.0);
    // Dividing by the peak at level 1 cancels the tom's own loudness and leaves the ratio of the
    // gains, 10^1.6 or about 39.8.
    EXPECT_NEAR(midTomPeak(1.5) / full, std::pow(10.0, 1.6), 1e-9 * std::pow(10.0, 1.6));
    EXPECT_EQ(midTomPeak(3.0), midTomPeak(2.0));
}

TEST(DrumKit, TheSameScriptRendersTheSameBytes) {
    const auto script = [] {
        KitRig rig;
        CDrumKit& kit = rig.kit;
        std::vector<double> out;
        for (int block = 0; block < 40; ++block) {
            Send(kit, EventNoteOn, block % kKitVoiceCount, 1.0, (block * 37) % kBlock);
            // On block 0 this event and the SetParameter below both address parameter 0.
            // SetParameter stores 0.7 at once and the event is applied later, in Work, so the
            // value ends at 0.3.
            if (block % 5 == 0) Send(kit, EventParameter, block % kParameterCount, 0.3, 0);
            if (block % 7 == 0) kit.SetParameter((block * 3) % kParameterCount, 0.7);
            const Render render = RenderBlocks(kit, 1);
            out.insert(out.end(), render.left.begin(), render.left.end());
            out.insert(out.end(), render.right.begin(), render.right.end());
        }
        return out;
    };
    const std::vector<double> first = OnFreshThread(script);
    const std::vector<double> second = OnFreshThread(script);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_TRUE(AnySound(first));
    // Compares the bits and not the values, so even 0.0 against -0.0 would count as a difference.
    // The size check above keeps the comparison within both vectors.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(double)), 0);
}

// A new rate reaches every voice: at 48 kHz the mid tom's envelope lasts 480 + 1920 + 15121 frames, so a kit
// with blocks of that length hears it end in its first block and one with a frame less does not. A rate of 0 or
// below is ignored.
TEST(DrumKit, SampleRateChangesReachTheVoices) {
    const int kTomFramesAt48k = 480 + 1920 + 15121;
    for (int frames : {kTomFramesAt48k - 1, kTomFramesAt48k}) {
        // The host's block size is the whole envelope, 17520 or 17521 frames, so a single Work
        // either just misses its end or just reaches it.
        KitRig rig(frames);
        CDrumKit& kit = rig.kit;
        kit.SetSampleRate(48000);
        // The refused rates come after 48000, so the checks show that they leave the accepted rate
        // in force, both in the kit and in the voices.
        kit.SetSampleRate(0);
        kit.SetSampleRate(-5);
        EXPECT_EQ(kit.SampleRate(), 48000);
        Send(kit, EventNoteOn, kMidTomNote, 1.0, 0);
        kit.Work();
        EXPECT_EQ(kit.Voice(kMidTom)->IsSilent(), frames == kTomFramesAt48k) << frames << " frames";
    }
}

TEST(DrumKit, OffersAnEditorRectangleOnlyWithABackgroundPicture) {
    KitRig rig;
    // -1 marks the values as untouched: without a background the call must return false and leave
    // them alone.
    short top = -1, left = -1, right = -1, bottom = -1;
    int width = 0, height = 0;
    const bool hasBackground = rig.info.GetBackgroundSize(&width, &height);
    EXPECT_EQ(hasBackground, rig.info.Background() != nullptr);
    // Both outcomes are accepted, but the kit has to agree with its info about whether there is a
    // picture.
    ASSERT_EQ(rig.kit.GetGUIRect(&top, &left, &right, &bottom), hasBackground);
    if (hasBackground) {
        EXPECT_EQ(top, 0);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(right, width);
        EXPECT_EQ(bottom, height);
    } else {
        EXPECT_EQ(top, -1);
        EXPECT_EQ(right, -1);
    }
    EXPECT_EQ(rig.kit.Editor(), nullptr);
}

TEST(DrumKitInfo, NamesTheMachineAndCreatesKits) {
    CTestHost host(kRate, kBlock);
    CDrumKitInfo info(&host);
    EXPECT_STREQ(info.Name(), "ZL Vorbix");
    EXPECT_STREQ(info.Identifier(), "Tarnwell::ZL Vorbix");
    EXPECT_STREQ(info.Type(), "Native");
    // The machine comes back as a base pointer that the caller has to give up through Release. The
    // cast below shows that it really is a drum kit.
    CMachine* machine = info.CreateMachine();
    CDrumKit* kit = dynamic_cast<CDrumKit*>(machine);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->Info(), &info);
    EXPECT_EQ(kit->Host(), &host);
    // Released while the info and the host it points to still exist; both go away at the end of
    // the test.
    machine->Release();
}
