// The voice base: block splitting at event frames, silence, out-of-block events, scratch buffers, clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/voicebase/RecordingVoice.h"

namespace {

// Drives CRecordingVoice, a voice that logs its events and spans, through CDrumKitVoice::Process
// and checks how a block is cut up. Block plays the kit's part with outputs that already hold
// sound, so a skipped frame and a frame rendered twice both show in the samples. The log strings
// prove the order of events and spans, and the Block checks prove the result frame by frame. The
// remaining tests cover reset, scratch buffers, a zero block size and clipping.
constexpr int kBlock = 64;
constexpr double kEarlier = 0.25;  // what earlier voices already added to the outputs
// The gains and kEarlier are powers of two and the noise is in eighths, so the sums are exact and
// the tests can compare with ==.
constexpr double kGainLeft = 0.5;
constexpr double kGainRight = 0.125;

// The kit's side of one block: outputs holding earlier voices' sound, a noise block, the call.
struct Block {
    explicit Block(int frames) : left(frames, kEarlier), right(frames, kEarlier), noise(frames) {
        // Noise runs from -0.375 to 0.375 in a cycle of seven, so 1 + noise is never zero and each
        // rendering changes the output.
        for (int i = 0; i < frames; ++i) noise[i] = (i % 7) / 8.0 - 0.375;
    }
    void Process(CRecordingVoice& voice) {
        voice.Process(left.data(), right.data(), noise.data(), kGainLeft, kGainRight);
    }
    // Whether frame i holds exactly the earlier sound plus one rendering of the voice.
    bool RenderedOnce(int i) const {
        // The same formula as CRecordingVoice::RenderSpan. At frame 3 the noise is 0, so the left
        // output must be 0.25 + 0.5 = 0.75; a second rendering would make it 1.25.
        const double sample = 1.0 + noise[i];
        return left[i] == kEarlier + kGainLeft * sample && right[i] == kEarlier + kGainRight * sample;
    }
    bool Untouched(int i) const { return left[i] == kEarlier && right[i] == kEarlier; }

    std::vector<double> left, right, noise;
};

struct QueuedEvent {
    int time, kind;
};

bool IsAligned16(const double* samples) { return (reinterpret_cast<std::uintptr_t>(samples) & 15u) == 0; }

}  // namespace

TEST(DrumKitVoice, SplitsTheBlockAtEventFrames) {
    struct Case {
        const char* what;
        bool sounding;
        int soundLength;
        std::vector<QueuedEvent> events;
        const char* log;
    };
    // Far longer than a block, so a voice with this length does not fall silent during the test.
    const int all = 1 << 30;
    // Events are applied in time order, whatever order they were pushed in, and each comes before
    // the span starting on its frame. With a length of 30, a trigger at 0 and a retrigger at 20
    // render 20 frames and then 30 more, because the retrigger starts the count again. After the
    // sound ends, the remaining events still appear in the log, but without spans.
    const Case cases[] = {
        {"sounding, no events", true, all, {}, "R0+64"},
        {"silent, no events", false, all, {}, ""},
        {"event on frame 0 renders nothing before it", true, all, {{0, EventParameter}}, "E0p R0+64"},
        {"two events on one frame are both applied first",
         true, all, {{10, EventParameter}, {10, EventTrigger}}, "R0+10 E10p E10t R10+54"},
        {"trigger of a silent voice renders from its frame", false, all, {{20, EventNoteOn}}, "E20n R20+44"},
        {"parameter of a silent voice is applied, nothing rendered", false, all, {{5, EventParameter}}, "E5p"},
        {"parameter then trigger while silent",
         false, all, {{30, EventTrigger}, {5, EventParameter}}, "E5p E30t R30+34"},
        {"events on the first and the last frame", true, all, {{63, EventNoteOn}, {0, EventNoteOn}},
         "E0n R0+63 E63n R63+1"},
        {"note-off before note-on on a shared frame",
         true, all, {{8, EventNoteOn}, {8, EventNoteOff}}, "R0+8 E8f E8n R8+56"},
        {"a span ends on the frame the voice falls silent; later events are still applied",
         false, 30, {{0, EventTrigger}, {40, EventParameter}, {50, EventParameter}}, "E0t R0+30 E40p E50p"},
        {"a retrigger after the voice fell silent renders again",
         false, 10, {{0, EventTrigger}, {20, EventTrigger}}, "E0t R0+10 E20t R20+10"},
        {"a voice falling silent on the last frame of a span renders all of it",
         false, 40, {{0, EventTrigger}, {40, EventParameter}}, "E0t R0+40 E40p"},
        {"a retrigger in the same span keeps the voice sounding", false, 30, {{0, EventTrigger}, {20, EventTrigger}},
         "E0t R0+20 E20t R20+30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingVoice voice(kBlock);
        // Must come before StartSounding, which copies soundLength into the count of frames left.
        voice.soundLength = c.soundLength;
        if (c.sounding) voice.StartSounding();
        for (const QueuedEvent& e : c.events) voice.Push(e.time, e.kind);
        Block block(kBlock);
        block.Process(voice);
        EXPECT_EQ(voice.log, c.log);
        EXPECT_EQ(voice.EventQueue()->GetCount(), 0);
        EXPECT_FALSE(voice.renderedOutsideBlock);
    }
}

TEST(DrumKitVoice, TriggerOfASilentVoiceLeavesEarlierFramesUntouched) {
    // The second, a middle and the last frame; frame 0 would leave no earlier frames to check.
    for (int t : {1, 17, kBlock - 1}) {
        SCOPED_TRACE(t);
        CRecordingVoice voice(kBlock);
        voice.Push(t, EventTrigger);
        Block block(kBlock);
        block.Process(voice);
        for (int i = 0; i < t; ++i) ASSERT_TRUE(block.Untouched(i)) << "frame " << i;
        for (int i = t; i < kBlock; ++i) ASSERT_TRUE(block.RenderedOnce(i)) << "frame " << i;
    }
}

// The pointers stay at the start of the block in every span, because RenderSpan adds start to its
// own index. Advancing them as well would shift the sound twice.
TEST(DrumKitVoice, EverySpanGetsTheProcessArgumentsUnchanged) {
    CRecordingVoice voice(kBlock);
    voice.StartSounding();
    voice.Push(3, EventParameter);
    voice.Push(40, EventTrigger);
    Block block(kBlock);
    block.Process(voice);
    // Events at 3 and 40 cut the block into 0+3, 3+37 and 40+24.
    ASSERT_EQ(voice.spans.size(), 3u);
    for (const CRecordingVoice::Span& span : voice.spans) {
        EXPECT_EQ(span.outLeft, block.left.data());
        EXPECT_EQ(span.outRight, block.right.data());
        EXPECT_EQ(span.noise, block.noise.data());
        EXPECT_EQ(span.targetGainLeft, kGainLeft);
        EXPECT_EQ(span.targetGainRight, kGainRight);
    }
    for (int i = 0; i < kBlock; ++i) ASSERT_TRUE(block.RenderedOnce(i)) << "frame " << i;
}

TEST(DrumKitVoice, SilentVoiceWithoutEventsAddsNothingAndKeepsItsGains) {
    CRecordingVoice voice(kBlock);
    Block block(kBlock);
    for (int run = 0; run < 3; ++run) block.Process(voice);
    EXPECT_EQ(voice.log, "");
    for (int i = 0; i < kBlock; ++i) ASSERT_TRUE(block.Untouched(i));
    EXPECT_TRUE(voice.IsSilent());
    // No span was rendered, so the snap to the target gains is still to come.
    EXPECT_TRUE(voice.FirstSpan());
    EXPECT_EQ(voice.GainLeft(), 0.0);
    EXPECT_EQ(voice.GainRight(), 0.0);
}

TEST(DrumKitVoice, ParameterEventForASilentVoiceArrivesInItsBlock) {
    CRecordingVoice voice(kBlock);
    voice.Push(12, EventParameter, 21, 0.75);
    Block block(kBlock);
    block.Process(voice);
    ASSERT_EQ(voice.handled.size(), 1u);
    EXPECT_EQ(voice.handled[0].index, 21);
    EXPECT_EQ(voice.handled[0].value, 0.75);
    EXPECT_TRUE(voice.IsSilent());
    EXPECT_TRUE(voice.spans.empty());
}

TEST(DrumKitVoice, EventsOutsideTheBlockAreAppliedOnItsNearestFrame) {
    struct Case {
        std::vector<QueuedEvent> events;
        const char* log;
    };
    // A time before the block counts as frame 0 and a time past its end as frame 63, while the log
    // shows the time as queued. Events at 70 and 80 thus share frame 63: 63 frames are rendered,
    // both events are applied, and one frame is left to hear them.
    const Case cases[] = {
        {{{-5, EventTrigger}}, "E-5t R0+64"},
        {{{64, EventTrigger}}, "R0+63 E64t R63+1"},
        {{{1000, EventParameter}, {-1, EventParameter}}, "E-1p R0+63 E1000p R63+1"},
        {{{70, EventParameter}, {80, EventTrigger}}, "R0+63 E70p E80t R63+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        CRecordingVoice voice(kBlock);
        voice.StartSounding();
        for (const QueuedEvent& e : c.events) voice.Push(e.time, e.kind);
        Block block(kBlock);
        block.Process(voice);
        EXPECT_EQ(voice.log, c.log);
        EXPECT_FALSE(voice.renderedOutsideBlock);
        for (int i = 0; i < kBlock; ++i) ASSERT_TRUE(block.RenderedOnce(i)) << "frame " << i;
    }
}

TEST(DrumKitVoice, AnEventQueuedForAFrameAlreadyRenderedDoesNotRenderAgain) {
    CRecordingVoice voice(kBlock);
    voice.StartSounding();
    voice.Push(30, EventTrigger);
    // Another producer slipping an earlier event in while the block is being split.
    voice.onEvent = [](CRecordingVoice& self, const CControlEvent& event) {
        // The check on the time keeps the pushed event from pushing another when it is handled in
        // turn.
        if (event.time == 30) self.Push(10, EventParameter);
    };
    Block block(kBlock);
    block.Process(voice);
    // Frame 10 has already been rendered, so its event is applied at the current position, 30, and
    // rendering goes on from there.
    EXPECT_EQ(voice.log, "R0+30 E30t E10p R30+34");
    for (int i = 0; i < kBlock; ++i) ASSERT_TRUE(block.RenderedOnce(i)) << "frame " << i;
}

// A reset returns the voice to its state when built: silent, gains snapping again, building blocks reset;
// events already queued stay for the blocks to come.
TEST(DrumKitVoice, ResetRunningStateIsTheStateOfANewVoice) {
    CRecordingVoice voice(kBlock);
    voice.StartSounding();
    voice.GlideGains(1.0, 1.0);
    // The first call snapped both gains to 1.0; this one starts a glide, so the reset finds gains
    // between two targets.
    voice.GlideGains(0.0, 0.5);
    voice.Push(9, EventParameter);
    voice.ResetRunningState();
    EXPECT_TRUE(voice.IsSilent());
    EXPECT_TRUE(voice.FirstSpan());
    EXPECT_EQ(voice.GainLeft(), 0.0);
    EXPECT_EQ(voice.GainRight(), 0.0);
    EXPECT_EQ(voice.resets, 1);
    EXPECT_EQ(voice.EventQueue()->GetCount(), 1);
    // Reaching both targets in a single call is possible only if the reset brought the snap back.
    voice.GlideGains(0.25, 0.75);
    EXPECT_EQ(voice.GainLeft(), 0.25);
    EXPECT_EQ(voice.GainRight(), 0.75);
}

TEST(DrumKitVoice, ScratchBuffersAreAlignedAndFollowTheBlockSize) {
    CRecordingVoice voice(kBlock, 6);
    EXPECT_EQ(voice.BufferCount(), 6);
    EXPECT_EQ(voice.BlockSize(), kBlock);
    EXPECT_EQ(voice.SampleRate(), 44100);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(IsAligned16(voice.Scratch(i)));

    // Grows, shrinks to one frame and grows again, so a buffer kept from an earlier size would be
    // noticed.
    for (int frames : {300, 1, 4096}) {
        SCOPED_TRACE(frames);
        voice.ReallocateScratch(frames);
        EXPECT_EQ(voice.BlockSize(), frames);
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(IsAligned16(voice.Scratch(i)));
            voice.Scratch(i)[frames - 1] = 1.0;  // the whole new length is there
        }
        // The log keeps growing across blocks, so the entries of the previous size must go first.
        voice.ClearRecord();
        voice.StartSounding();
        Block block(frames);
        block.Process(voice);
        EXPECT_EQ(voice.log, "R0+" + std::to_string(frames));
    }
}

TEST(DrumKitVoice, ZeroBlockSizeDrainsEventsAndRendersNothing) {
    CRecordingVoice voice(0);
    EXPECT_EQ(voice.BlockSize(), 0);
    EXPECT_NE(voice.Scratch(0), nullptr);
    voice.Push(0, EventTrigger);
    voice.Push(5, EventParameter);
    // Null buffers are acceptable here because no frame is rendered, even though the trigger
    // leaves the voice sounding.
    voice.Process(nullptr, nullptr, nullptr, 1.0, 1.0);
    EXPECT_EQ(voice.log, "E0t E5p");
    EXPECT_EQ(voice.EventQueue()->GetCount(), 0);
    voice.Process(nullptr, nullptr, nullptr, 1.0, 1.0);
    EXPECT_EQ(voice.log, "E0t E5p");

    voice.ReallocateScratch(kBlock);
    voice.ClearRecord();
    Block block(kBlock);
    block.Process(voice);
    // The voice was never started again: it still sounds from the trigger handled at block size
    // zero, and the reallocation did not silence it.
    EXPECT_EQ(voice.log, "R0+64");
    voice.ReallocateScratch(0);
    // A negative size counts as zero.
    voice.ReallocateScratch(-3);
    EXPECT_EQ(voice.BlockSize(), 0);
}

TEST(DrumKitVoice, ClipBufferLimitsToPlusMinusLimitAndSilencesNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The float 0.9 widened to double differs from the double 0.9, and the clipped samples must
    // equal this exact value.
    const double limit = 0.9f;
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {inf, limit},     {-inf, -limit},   {2.0, limit},       {-2.0, -limit},        {limit, limit},
        {-limit, -limit}, {0.5, 0.5},       {-0.5, -0.5},       {0.0, 0.0},            {1e-310, 1e-310},
        {nan, 0.0},       {std::nextafter(limit, 1.0), limit},  {-std::nextafter(limit, 1.0), -limit},
    };
    const int count = static_cast<int>(sizeof cases / sizeof cases[0]);
    CRecordingVoice voice(kBlock);
    // Buffer 1 is the one ClipBuffer is told to clip below; the samples are written straight into
    // it.
    double* samples = voice.Scratch(1);
    for (int i = 0; i < count; ++i) samples[i] = cases[i].in;
    samples[count] = inf;  // past the clipped count: left alone
    voice.ClipBuffer(limit, 1, count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(samples[i], cases[i].out) << "sample " << cases[i].in;
    EXPECT_EQ(samples[count], inf);

    // Zero keeps its sign; NaN becomes +0, in the packed pairs and in the odd sample after them.
    const double signs[] = {-0.0, nan, -nan, -0.0, nan};
    for (int i = 0; i < 5; ++i) samples[i] = signs[i];
    voice.ClipBuffer(limit, 1, 5);
    // Comparing values would not tell -0.0 from 0.0, hence the sign bits. The right side is true
    // only for -0.0, since NaN == 0 is false, so even a negative NaN must come out with its sign
    // clear.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(std::signbit(samples[i]), std::signbit(signs[i]) && signs[i] == 0) << i;
}
