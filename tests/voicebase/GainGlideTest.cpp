// The gain glide: exact landing times, no overshoot, the one snap in a voice's life.
#include <gtest/gtest.h>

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
