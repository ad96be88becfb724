// The gain glide: exact landing times, no overshoot, the one snap in a voice's life.
#include <gtest/gtest.h>

#include <vector>

#include "tests/voicebase/RecordingVoice.h"
#include "voice/GainGlide.h"

TEST(GainGlide, LandsExactlyOnTheTargetWithoutOvershoot) {
    struct Case {
        double from, to;
        int samples;
    };
    const Case cases[] = {{0.0, 1.0, 5994}, {1.0, 0.0, 5994}, {0.5, 0.6, 1733}, {0.6, 0.5, 1733}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const bool rising = c.to > c.from;
        double gain = c.from;
        for (int n = 1; n < c.samples; ++n) {
            const double next = GlideGain(gain, c.to);
            ASSERT_TRUE(rising ? (next > gain && next < c.to) : (next < gain && next > c.to)) << "sample " << n;
            gain = next;
        }
        gain = GlideGain(gain, c.to);
        EXPECT_EQ(gain, c.to);
        EXPECT_EQ(GlideGain(gain, c.to), c.to);
    }
}

TEST(GainGlide, FirstStepMovesByTheDistancePlusATenthTimesFourTenThousandths) {
    EXPECT_EQ(GlideGain(0.0, 1.0), 0.0 + (1.0 - 0.0 + 0.1) * 0.0004);
    EXPECT_EQ(GlideGain(1.0, 0.25), 1.0 - (1.0 - 0.25 + 0.1) * 0.0004);
    // Within the last step the gain lands on the target instead of passing it.
    EXPECT_EQ(GlideGain(0.99999, 1.0), 1.0);
    EXPECT_EQ(GlideGain(0.00001, 0.0), 0.0);
}

TEST(GainGlide, VoiceSnapsOnItsFirstFrameOnlyAndGlidesBothChannels) {
    CRecordingVoice voice(64);
    voice.GlideGains(0.0, 1.0);
    EXPECT_EQ(voice.GainLeft(), 0.0);
    EXPECT_EQ(voice.GainRight(), 1.0);
    EXPECT_FALSE(voice.FirstSpan());

    // Left rises 0 -> 1 while right falls 1 -> 0: both land after 5994 frames.
    for (int n = 1; n < 5994; ++n) voice.GlideGains(1.0, 0.0);
    EXPECT_LT(voice.GainLeft(), 1.0);
    EXPECT_GT(voice.GainRight(), 0.0);
    voice.GlideGains(1.0, 0.0);
    EXPECT_EQ(voice.GainLeft(), 1.0);
    EXPECT_EQ(voice.GainRight(), 0.0);

    // A new target later glides instead of snapping.
    voice.GlideGains(0.5, 0.5);
    EXPECT_EQ(voice.GainLeft(), GlideGain(1.0, 0.5));
    EXPECT_EQ(voice.GainRight(), GlideGain(0.0, 0.5));
}

// The block mix against GlideGains frame by frame: the snap, glides landing inside the span (one channel
// before the other), gains already landed, and a span starting off the block's first frame.
TEST(GainGlide, MixAtGlidedGainsMatchesTheFrameByFrameGlide) {
    struct Case {
        const char* name;
        bool snapFirst;  // the first span ends with both gains on the first targets
        double leftFrom, rightFrom, left, right;
        int start, count;
    };
    const Case cases[] = {
        {"first span snaps", false, 0.0, 0.0, 0.7, 0.3, 0, 200},
        {"lands mid span", true, 0.99995, 0.5, 1.0, 0.5001, 3, 190},
        {"right lands later", true, 0.3, 0.3, 0.3001, 0.2999, 0, 200},
        {"already landed", true, 0.25, 0.75, 0.25, 0.75, 7, 150},
        {"still gliding", true, 0.0, 1.0, 1.0, 0.0, 1, 199},
    };
    constexpr int kBlock = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingVoice block(kBlock);
        CRecordingVoice frames(kBlock);
        if (c.snapFirst) {
            block.GlideGains(c.leftFrom, c.rightFrom);
            frames.GlideGains(c.leftFrom, c.rightFrom);
        }
        std::vector<double> samples(kBlock), left(kBlock), right(kBlock);
        for (int i = 0; i < kBlock; ++i) {
            samples[i] = 0.5 - 0.013 * i;
            left[i] = 0.001 * i;
            right[i] = -0.002 * i;
        }
        std::vector<double> expectedLeft = left, expectedRight = right;
        for (int i = 0; i < c.count; ++i) {
            frames.GlideGains(c.left, c.right);
            expectedLeft[c.start + i] += frames.GainLeft() * samples[i];
            expectedRight[c.start + i] += frames.GainRight() * samples[i];
        }
        block.MixAtGlidedGains(samples.data(), c.start, c.count, left.data(), right.data(), c.left, c.right);
        for (int i = 0; i < kBlock; ++i) {
            ASSERT_EQ(left[i], expectedLeft[i]) << "left frame " << i;
            ASSERT_EQ(right[i], expectedRight[i]) << "right frame " << i;
        }
        EXPECT_EQ(block.GainLeft(), frames.GainLeft());
        EXPECT_EQ(block.GainRight(), frames.GainRight());
        EXPECT_FALSE(block.FirstSpan());
    }
}
