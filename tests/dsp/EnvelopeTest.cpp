// Envelope segments, their lengths in samples, retriggers and repeats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "voice/Envelope.h"

namespace {

// The -99 lies outside the 0 to 1 range of the expected levels, so a Render call that wrote
// nothing would fail the comparison. Each call also moves the envelope on by one sample.
double RenderOne(CEnvelope& envelope) {
    double sample = -99;
    envelope.Render(1, &sample);
    return sample;
}

// Every slot starts at -99, so samples that Render leaves unwritten show up as wrong values
// instead of passing as silence. A count of 0 is used too, by Build, and gives an empty vector.
std::vector<double> RenderSamples(CEnvelope& envelope, int count) {
    std::vector<double> out(count, -99.0);
    envelope.Render(count, out.data());
    return out;
}

// Renders one sample at a time while the envelope is in `state`; the number of samples it stayed there.
int SamplesIn(CEnvelope& envelope, int state, int limit = 1000000) {
    // The state is read before each sample, so the sample that ends a segment still counts towards
    // it, and the envelope is left at the first sample of whatever follows. If it is not in
    // `state` on entry the result is 0 and nothing is rendered. The limit stops a state that never
    // ends from hanging the test.
    int samples = 0;
    while (envelope.GetState() == state && samples < limit) {
        RenderOne(envelope);
        ++samples;
    }
    return samples;
}

// With both times 0 the attack is the single sample at 1 and the decay the single sample at 0. The
// third sample already belongs to Idle, so a longer segment would shift these values.
TEST(Envelope, ZeroTimeSegmentsLastOneSampleAtTheirEndLevel) {
    CEnvelope envelope;
    envelope.Init(44100, 0, 0, 0, 0);
    envelope.Trigger();
    const std::vector<double> out = RenderSamples(envelope, 4);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_TRUE(envelope.IsIdle());

    // A straight decay of time 0 after a real attack: one sample of exactly 0, then Idle.
    envelope.Init(1024, 0.25, 0, 0, 0);
    envelope.Trigger();
    // 0.25 s at 1024 Hz is exactly 256 samples. SamplesIn stops with the decay still to be
    // rendered, which lets the next lines check its only sample.
    EXPECT_EQ(SamplesIn(envelope, CEnvelope::Attack), 256);
    EXPECT_EQ(envelope.GetState(), CEnvelope::Decay);
    EXPECT_EQ(RenderOne(envelope), 0.0);
    EXPECT_TRUE(envelope.IsIdle());
}

// The phase is compared exactly, so the order of the divisions matters: one over the time first,
// then over the rate. Multiplying time by rate and inverting could round to a different last bit.
TEST(Envelope, StepIsOneOverTimeOverRate) {
    struct StepCase {
        double seconds;
        int rate;
        double step;
    };
    // 0.002f is a float widened to double, slightly more than 0.002, so its reciprocal is
    // 499.99998 and not 500. The expected step keeps that difference.
    const StepCase cases[] = {{0.002f, 44100, 499.9999762512755 / 44100}, {0.0123, 48000, 1.0 / 0.0123 / 48000}};
    for (const StepCase& c : cases) {
        CEnvelope envelope;
        envelope.Init(c.rate, c.seconds, 0.1, 0, 0);
        envelope.SetDelayTime(c.seconds);
        envelope.Trigger();
        RenderOne(envelope);
        // One sample into the delay the phase has advanced by one step from 0, which exposes the
        // delay's step although its output is silent.
        EXPECT_EQ(envelope.GetPhase(), c.step) << "delay of " << c.seconds << " s";
        SamplesIn(envelope, CEnvelope::Delay);
        // SamplesIn has used up the delay, so this is the first attack sample. With curve 0 the
        // level equals the phase, and the sample itself is the step.
        EXPECT_EQ(RenderOne(envelope), c.step) << "attack of " << c.seconds << " s";
    }
}

// The envelope is never triggered here. Because the buffer starts at -99, the test also proves
// that Idle writes zeros and does not merely leave the output alone.
TEST(Envelope, IdleRendersSilenceAndStaysIdle) {
    CEnvelope envelope;
    envelope.Init(44100, 0.01, 0.01, 0, 0);
    for (double v : RenderSamples(envelope, 64)) ASSERT_EQ(v, 0.0);
    EXPECT_TRUE(envelope.IsIdle());
}

// Times are in seconds and the expected lengths in samples, each the product of time and rate
// rounded up. A delay or hold of 0 is skipped and expects 0 samples, whereas an attack or decay
// lasts at least one.
struct SegmentCase {
    const char* name;
    int initRate;  // rate given to Init; SetSampleRate switches to `rate` when they differ
    int rate;
    double delay, attack, hold, decay;
    double attackCurve, decayCurve;
    int delaySamples, attackSamples, holdSamples, decaySamples;
};

class EnvelopeSegments : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(EnvelopeSegments, LastCeilOfTimeTimesRateSamples) {
    const SegmentCase& c = GetParam();
    CEnvelope envelope;
    envelope.Init(c.initRate, c.attack, c.decay, c.attackCurve, c.decayCurve);
    envelope.SetDelayTime(c.delay);
    envelope.SetHoldTime(c.hold);
    // The rate changes after all times are set and before the trigger, so the steps must be worked
    // out again from the stored times. RateChange therefore expects the same counts as Curved,
    // which starts at 48 kHz.
    if (c.rate != c.initRate) envelope.SetSampleRate(c.rate);
    envelope.Trigger();
    // The four counts must be taken in the order the segments run, since each one renders its
    // segment to the end and leaves the envelope at the next. A skipped segment returns 0 without
    // using up a sample.
    EXPECT_EQ(SamplesIn(envelope, CEnvelope::Delay), c.delaySamples);
    EXPECT_EQ(SamplesIn(envelope, CEnvelope::Attack), c.attackSamples);
    EXPECT_EQ(SamplesIn(envelope, CEnvelope::Hold), c.holdSamples);
    EXPECT_EQ(SamplesIn(envelope, CEnvelope::Decay), c.decaySamples);
    EXPECT_TRUE(envelope.IsIdle());
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters and digits. As an example of the counts, the Curved attack is 0.0123 * 48000 =
// 590.4 samples, hence 591.
INSTANTIATE_TEST_SUITE_P(
    Times, EnvelopeSegments,
    ::testing::Values(
        // The tom body envelope at 44.1 kHz with its default decay: 441, 1764 and 13892 samples.
        SegmentCase{"TomBody", 44100, 44100, 0, 0.01f, 0.04f, 0.5 * 0.17f + 0.23f, 0, -2, 0, 441, 1764, 13892},
        // The snare's 2 ms delay: 88.2 samples, so 89.
        SegmentCase{"SnareDelay", 44100, 44100, 0.002f, 0.001f, 0, 0.17f, 0, -4, 89, 45, 0, 7498},
        SegmentCase{"Curved", 48000, 48000, 0.0031, 0.0123, 0.0207, 0.1111, 3, 2, 149, 591, 994, 5333},
        // Times shorter than a sample still give each segment that is set one sample.
        SegmentCase{"SubSample", 44100, 44100, 1e-6, 1e-6, 1e-6, 1e-6, 0, 0, 1, 1, 1, 1},
        SegmentCase{"RateChange", 22050, 48000, 0.0031, 0.0123, 0.0207, 0.1111, 0, 0, 149, 591, 994, 5333}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

TEST(Envelope, CurvesBendBetweenFixedEndPoints) {
    // At 1024 Hz a 0.25 s segment has the exact step 1/256, so sample 128 of it is at phase 0.5.
    struct CurveCase {
        double curve;
        // The curve maps phase p to (1 - exp(c * p)) / (1 - exp(c)), which at p = 0.5 reduces to 1
        // / (1 + exp(c / 2)). Curve -4 gives 0.881 in the attack, and the decay is one minus that,
        // 0.119.
        double attackAtHalf, decayAtHalf;
    };
    const CurveCase cases[] = {
        {0, 0.5, 0.5},
        {-4, 1 / (1 + std::exp(-2.0)), 1 - 1 / (1 + std::exp(-2.0))},
        {2, 1 / (1 + std::exp(1.0)), 1 - 1 / (1 + std::exp(1.0))},
    };
    for (const CurveCase& c : cases) {
        CEnvelope envelope;
        envelope.Init(1024, 0.25, 0.25, c.curve, c.curve);
        envelope.Trigger();
        const std::vector<double> out = RenderSamples(envelope, 512);
        // Index 127 is the 128th sample, because the phase advances before the level is taken:
        // 128/256 = 0.5. The decay's midpoint lies 256 samples later for the same reason.
        EXPECT_NEAR(out[127], c.attackAtHalf, 1e-14) << "curve " << c.curve;
        EXPECT_NEAR(out[255], 1.0, 1e-14) << "curve " << c.curve;
        EXPECT_NEAR(out[256 + 127], c.decayAtHalf, 1e-14) << "curve " << c.curve;
        EXPECT_NEAR(out[511], 0.0, 1e-14) << "curve " << c.curve;
        EXPECT_TRUE(envelope.IsIdle());
    }
}

TEST(Envelope, RetriggerInDecayResumesTheAttackFromTheLevelReached) {
    CEnvelope envelope;
    envelope.Init(1024, 0.25, 0.25, 0, 0);
    envelope.Trigger();
    // 256 samples finish the attack and 192 more bring the decay to phase 0.75, a level of 0.25.
    RenderSamples(envelope, 256 + 192);
    ASSERT_EQ(envelope.GetState(), CEnvelope::Decay);
    envelope.Trigger();
    EXPECT_EQ(envelope.GetState(), CEnvelope::Attack);
    // A straight attack passes level 0.25 at phase 0.25, so the trigger converts the level to that
    // phase instead of restarting at 0. The next sample is one step of 1/256 higher.
    EXPECT_EQ(envelope.GetPhase(), 0.25);
    EXPECT_EQ(RenderOne(envelope), 0.25 + 1.0 / 256);
}

TEST(Envelope, CurvedRetriggerInDecayContinuesWithoutAJump) {
    CEnvelope envelope;
    envelope.Init(44100, 0.01, 0.2, 2, -4);
    envelope.Trigger();
    // The attack takes 441 samples, so 3000 samples of the 0.2 s decay have passed and the level
    // is well between 0 and 1.
    const std::vector<double> out = RenderSamples(envelope, 441 + 3000);
    const double level = out.back();
    ASSERT_EQ(envelope.GetState(), CEnvelope::Decay);
    envelope.Trigger();
    const double attackNorm = 1 / (1 - std::exp(2.0));
    // This puts the phase chosen by the trigger back through the attack curve. Attack and decay
    // bend differently here, so the phase has to be solved from the level and cannot be just one
    // minus the decay phase.
    EXPECT_NEAR((1 - std::exp(envelope.GetPhase() * 2)) * attackNorm, level, 1e-12);
    const double next = RenderOne(envelope);
    EXPECT_GT(next, level);
    // The attack's steepest step is about 0.005, at its top, so 0.01 leaves room for a normal step
    // but not for a jump.
    EXPECT_LT(next - level, 0.01);
}

TEST(Envelope, RetriggerInHoldEndsTheAttackOnTheNextSample) {
    for (double curve : {0.0, 3.0, -3.0}) {
        CEnvelope envelope;
        envelope.Init(1000, 0.01, 0.01, curve, 0);
        envelope.SetHoldTime(0.01);
        envelope.Trigger();
        // Attack and hold are 10 samples each, so 15 samples end in the middle of the hold, at
        // level 1.
        RenderSamples(envelope, 15);
        ASSERT_EQ(envelope.GetState(), CEnvelope::Hold);
        envelope.Trigger();
        const double next = RenderOne(envelope);
        // Level 1 converts to attack phase 1, and one sample completes the attack again. Only the
        // straight case is exact; a curved one goes through a logarithm and an exponential and may
        // be off in the last bits.
        if (curve == 0) {
            EXPECT_EQ(next, 1.0);
        } else {
            EXPECT_NEAR(next, 1.0, 1e-15) << "curve " << curve;
        }
        EXPECT_EQ(envelope.GetState(), CEnvelope::Hold) << "curve " << curve;
    }
}

TEST(Envelope, DelayTakesOverTheConvertedPhaseThenAttacksFromZero) {
    CEnvelope envelope;
    envelope.Init(1024, 0.25, 0.25, 0, 0);
    envelope.SetDelayTime(0.25);
    envelope.Trigger();
    const std::vector<double> first = RenderSamples(envelope, 256 + 1);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(first[i], 0.0);
    // The delay's 256 samples are silent and the attack starts on the very next one, with its
    // first step already taken.
    EXPECT_EQ(first[256], 1.0 / 256);

    RenderSamples(envelope, 255 + 192);  // rest of the attack, then decay down to 0.25
    ASSERT_EQ(envelope.GetState(), CEnvelope::Decay);
    envelope.Trigger();
    EXPECT_EQ(envelope.GetState(), CEnvelope::Delay);
    // The level 0.25 becomes phase 0.25, and the delay starts from there: 0.75 * 256 = 192 samples
    // remain. The attack after it still begins at 0, so the converted phase shortens only the
    // delay.
    EXPECT_EQ(SamplesIn(envelope, CEnvelope::Delay), 192);
    EXPECT_EQ(RenderOne(envelope), 1.0 / 256);
}

// A repeat count of 3 means three cycles after the first, so four in all. Each has 5 attack and 5
// decay samples, which gives 40. The second hit shows that a new trigger restores the full count.
TEST(Envelope, RepeatsRunExtraAttackDecayCyclesThenIdle) {
    CEnvelope envelope;
    envelope.Init(1000, 0.005, 0.005, 0, 0);
    envelope.SetRepeatCount(3);
    for (int hit = 0; hit < 2; ++hit) {
        envelope.Trigger();
        int attacks = 0, peaks = 0, samples = 0;
        int previous = CEnvelope::Idle;
        while (!envelope.IsIdle() && samples < 1000) {
            // An attack is counted only on entry, by comparing with the state before the previous
            // sample. Starting `previous` at Idle makes the first attack count as well.
            if (envelope.GetState() == CEnvelope::Attack && previous != CEnvelope::Attack) ++attacks;
            previous = envelope.GetState();
            if (RenderOne(envelope) == 1.0) ++peaks;
            ++samples;
        }
        EXPECT_EQ(attacks, 4) << "hit " << hit;
        EXPECT_EQ(peaks, 4) << "hit " << hit;
        EXPECT_EQ(samples, 40) << "hit " << hit;
    }
}

TEST(Envelope, DecayTimeChangeMidDecayChangesOnlyTheRate) {
    CEnvelope envelope;
    envelope.Init(1024, 0, 0.25, 0, 0);
    envelope.Trigger();
    const std::vector<double> out = RenderSamples(envelope, 1 + 64);
    ASSERT_EQ(out.back(), 0.75);
    envelope.SetDecayTime(0.5);
    EXPECT_EQ(envelope.GetState(), CEnvelope::Decay);
    // The phase of 0.25 is kept and only the step changes, from 1/256 to 1/512. The remaining 0.75
    // then takes 384 samples, this one and the 383 counted next.
    EXPECT_EQ(RenderOne(envelope), 1.0 - (0.25 + 1.0 / 512));
    EXPECT_EQ(SamplesIn(envelope, CEnvelope::Decay), 383);
}

// Envelopes as the voices build them, each given a history before the question is asked.
struct UntilIdleCase {
    const char* what;
    double attack, decay, attackCurve, decayCurve, hold, delay;
    int repeats;
    int before;      // samples rendered after the first trigger
    bool retrigger;  // triggered again after them
};

// All settings are made before the trigger, and the steps are the same each time, so two envelopes
// built from one case are in identical states and can be compared sample by sample.
void Build(CEnvelope& envelope, const UntilIdleCase& c) {
    envelope.Init(44100, c.attack, c.decay, c.attackCurve, c.decayCurve);
    envelope.SetHoldTime(c.hold);
    envelope.SetDelayTime(c.delay);
    envelope.SetRepeatCount(c.repeats);
    envelope.Trigger();
    RenderSamples(envelope, c.before);
    if (c.retrigger) envelope.Trigger();
}

// The count is exact: it is the sample on which Render itself reaches Idle, asked for beyond it, at it and
// short of it, and asking moves nothing.
TEST(Envelope, SamplesUntilIdleIsTheSampleOnWhichRenderEndsIt) {
    const UntilIdleCase cases[] = {
        {"straight attack and decay", 0.0001f, 0.13f, 0, 0, 0, 0, 0, 0, false},
        {"curved, with hold", 0.01f, 0.31f, 0, -2, 0.04f, 0, 0, 300, false},
        {"delay and curve -8", 0.001f, 0.17f, 0, -8, 0, 0.002f, 0, 0, false},
        {"hold alone", 0, 0, 0, 0, 0.002f, 0, 0, 10, false},
        {"four cycles of curve 2", 0.01f, 0.03f, 0, 2, 0, 0, 3, 0, false},
        {"retriggered mid-repeat", 0.01f, 0.03f, 0, 2, 0, 0, 3, 2500, true},
        {"retriggered in the decay", 0.005f, 1.4f, 0, -4, 0, 0, 0, 20000, true},
        {"one-sample segments", 0, 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const UntilIdleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One envelope is questioned and the other is not. Equal output afterwards shows that
        // SamplesUntilIdle changes no state.
        CEnvelope asked, rendered;
        Build(asked, c);
        Build(rendered, c);
        const int samples = asked.SamplesUntilIdle(1 << 30);
        EXPECT_EQ(asked.SamplesUntilIdle(samples), samples);
        // The argument bounds the search: when Idle lies beyond it, the answer is the bound plus
        // one. That gives `samples` for a bound of samples - 1, and 1 for a bound of 0.
        EXPECT_EQ(asked.SamplesUntilIdle(samples - 1), samples);
        EXPECT_EQ(asked.SamplesUntilIdle(0), 1);
        EXPECT_EQ(RenderSamples(asked, samples + 5), RenderSamples(rendered, samples + 5));

        Build(rendered, c);
        // Stopping one sample short must leave the envelope running, and the next sample must end
        // it. This ties the count to Render itself, so an answer off by one in either direction
        // fails.
        RenderSamples(rendered, samples - 1);
        EXPECT_FALSE(rendered.IsIdle());
        RenderOne(rendered);
        EXPECT_TRUE(rendered.IsIdle());
        EXPECT_EQ(rendered.SamplesUntilIdle(100), 0);
    }
}

// After a reset the envelope is Idle at phase 0 and sounds like a new one with the same settings.
TEST(Envelope, ResetKeepsTheSettingsAndForgetsTheRun) {
    const UntilIdleCase c = {"", 0.01f, 0.03f, 0, 2, 0.002f, 0.001f, 3, 700, false};
    CEnvelope reset, fresh;
    Build(reset, c);
    // The decay is changed during the run, after 700 samples, so the reset has to keep the newest
    // setting and not the one given to Init.
    reset.SetDecayTime(0.05);
    reset.Reset();
    EXPECT_TRUE(reset.IsIdle());
    EXPECT_EQ(reset.GetPhase(), 0.0);
    // The fresh envelope gets the changed decay from the start and renders nothing before the
    // comparison. Build has already triggered it, so only the reset one still needs a trigger.
    Build(fresh, {"", c.attack, 0.05, c.attackCurve, c.decayCurve, c.hold, c.delay, c.repeats, 0, false});
    reset.Trigger();
    EXPECT_EQ(RenderSamples(reset, 9000), RenderSamples(fresh, 9000));
}

}  // namespace

namespace {

// Envelopes rendered together give the bits of each one's own Render, whether a span stays inside a
// segment (the side-by-side loop) or crosses segment ends, through delay, attack, hold, decay and idle.
TEST(Envelope, RenderTogetherMatchesEachOnItsOwn) {
    constexpr int kCount = 4;
    CEnvelope alone[kCount], together[kCount];
    // Both sets get the same settings and the same trigger, so any difference later comes from the
    // way they are rendered. The four differ in segment lengths, so their segment ends fall at
    // different places within a span.
    for (CEnvelope* set : {alone, together}) {
        set[0].Init(44100, 0.001, 0.05, 0, -4);
        set[1].Init(44100, 0.01, 0.2, 2, 0);
        set[1].SetHoldTime(0.02);
        set[2].Init(44100, 0, 0.003, 0, -8);
        set[2].SetDelayTime(0.002);
        set[3].Init(44100, 0.004, 0.01, 0, 0);
        set[3].SetRepeatCount(2);
        for (int k = 0; k < kCount; ++k) set[k].Trigger();
    }
    std::vector<double> expected[kCount], rendered[kCount];
    // Spans run 1, 38, 75, 112 and so on, wrapping round through the remainder, so their borders
    // drift against the segment ends.
    for (int start = 0, length = 1; start < 12000; start += length, length = length % 300 + 37) {
        double* outs[kCount];
        CEnvelope* envelopes[kCount];
        for (int k = 0; k < kCount; ++k) {
            const std::vector<double> own = RenderSamples(alone[k], length);
            expected[k].insert(expected[k].end(), own.begin(), own.end());
            rendered[k].resize(rendered[k].size() + length);
            // The pointer is taken after the resize, which may move the vector's storage.
            outs[k] = rendered[k].data() + start;
            envelopes[k] = &together[k];
        }
        CEnvelope::RenderTogether(envelopes, outs, kCount, length);
        // States are compared after every span, so a mismatch stops the test near the span that
        // caused it.
        for (int k = 0; k < kCount; ++k) ASSERT_EQ(together[k].GetState(), alone[k].GetState());
    }
    for (int k = 0; k < kCount; ++k) EXPECT_EQ(rendered[k], expected[k]) << "envelope " << k;
}

}  // namespace

// Rendered in blocks of awkward lengths, an envelope gives the samples and states it gives one sample at a
// time: each segment's end lands on the same sample however far ahead the block runs.
TEST(Envelope, BlocksRenderTheSamplesOfOneSampleAtATime) {
    struct Case {
        double delay, attack, hold, decay, attackCurve, decayCurve;
        int repeats;
    };
    const Case cases[] = {
        {0.002f, 0.001f, 0, 0.17f, 0, -4, 0},
        {0, 0.03f, 0, 0.162f, 0, 0, 0},
        {0.0031, 0.0123, 0.0207, 0.1111, 3, 2, 1},
        {0, 1.0 / 44100, 2.0 / 44100, 3.0 / 44100, 0, 0, 2},
    };
    // Blocks range from a single sample to 4099, longer than the whole run of the last case, so
    // one block may hold several segments and repeats.
    const int blocks[] = {1, 7, 64, 511, 512, 4099};
    for (const Case& c : cases) {
        for (int block : blocks) {
            CEnvelope single, blockwise;
            for (CEnvelope* envelope : {&single, &blockwise}) {
                envelope->Init(44100, c.attack, c.decay, c.attackCurve, c.decayCurve);
                envelope->SetDelayTime(c.delay);
                envelope->SetHoldTime(c.hold);
                envelope->SetRepeatCount(c.repeats);
                envelope->Trigger();
            }
            std::vector<double> out(block);
            for (int done = 0; done < 12000; done += block) {
                blockwise.Render(block, out.data());
                for (int i = 0; i < block; ++i) {
                    // The single envelope advances once for each sample of the block, so both have
                    // rendered the same number when state and phase are compared below.
                    const double expected = RenderOne(single);
                    ASSERT_EQ(out[i], expected) << "block " << block << ", sample " << done + i;
                }
                ASSERT_EQ(blockwise.GetState(), single.GetState());
                // Equal phases matter beyond equal samples: silence in a delay would hide a drift
                // that shows only later.
                ASSERT_EQ(blockwise.GetPhase(), single.GetPhase());
            }
        }
    }
}

// Long spans take their phases as multiples of a rounded step within each binade; they must give the bits of
// one addition at a time (a straight attack's level is its phase) wherever the attack starts: from 0
// through many binades, from a retrigger's converted phase with a tiny step, with an exact power-of-two
// step, and with a step of exactly half a phase unit, where each sum rounds to even.
TEST(Envelope, LongSpansGiveThePhasesOfOneAdditionAtATime) {
    struct Case {
        int rate;
        double attack;          // seconds of the attack under test
        double decay;           // seconds of the decay the retrigger interrupts
        int samplesIntoDecay;   // -1: the attack starts from Idle, at phase 0
    };
    const Case cases[] = {
        {44100, 0.05, 0, -1},
        {44100, 10.0, 0.01, 123},
        {1, 1024.0, 0, -1},
        {1, 0x1p54, 6.0, 1},          // step 2^-54 from an odd phase in [0.5, 1): half its unit of 2^-53
        {1, 0x1p54 * 0.75, 6.0, 1},   // step 2^-54 / 0.75: not halfway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << " at rate " << c.rate);
        CEnvelope single, blockwise;
        for (CEnvelope* envelope : {&single, &blockwise}) {
            envelope->Init(c.rate, 0, c.decay, 0, 0);
            if (c.samplesIntoDecay >= 0) {
                envelope->Trigger();
                std::vector<double> setUp(1 + c.samplesIntoDecay);
                envelope->Render(static_cast<int>(setUp.size()), setUp.data());
            }
            envelope->SetAttackTime(c.attack);
            envelope->Trigger();
        }
        ASSERT_EQ(single.GetState(), CEnvelope::Attack);
        std::vector<double> out(4099);
        for (int block = 0; block < 3; ++block) {
            blockwise.Render(static_cast<int>(out.size()), out.data());
            for (size_t i = 0; i < out.size(); ++i) {
                const double expected = RenderOne(single);
                ASSERT_EQ(std::memcmp(&out[i], &expected, sizeof expected), 0) << "sample " << i << " of block " << block;
            }
            ASSERT_EQ(blockwise.GetState(), single.GetState());
        }
    }
}

namespace {

// A voice asks SamplesUntilIdle before each span, and the envelope may remember for several spans that it
// stays in its segment. Whatever moves the phase, the segment or its step mid-way must make it forget:
// the spans and answers must stay those of an envelope that is never asked, rendered a sample at a time.
TEST(Envelope, ChangesMidSegmentEndTheSpansKnownToStayInIt) {
    struct Change {
        const char* what;
        void (*apply)(CEnvelope& envelope);
    };
    const Change changes[] = {
        {"decay shortened", [](CEnvelope& e) { e.SetDecayTime(0.0005); }},
        {"sample rate lowered", [](CEnvelope& e) { e.SetSampleRate(2000); }},
        {"retriggered", [](CEnvelope& e) { e.Trigger(); }},
        {"reset", [](CEnvelope& e) { e.Reset(); }},
        {"hold added and retriggered", [](CEnvelope& e) {
             e.SetHoldTime(0.0002);
             e.Trigger();
         }},
    };
    constexpr int kSpan = 16;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        CEnvelope asked, plain;
        for (CEnvelope* envelope : {&asked, &plain}) {
            envelope->Init(44100, 0.0005, 0.5, 0, -4);
            envelope->Trigger();
        }
        for (int span = 0; span < 40; ++span) {
            if (span == 5) {
                change.apply(asked);
                change.apply(plain);
            }
            // The exact answer: the sample after which the plain envelope, run on sample by sample, is Idle.
            std::vector<double> expected(kSpan);
            int untilIdle = plain.IsIdle() ? 0 : kSpan + 1;
            for (int i = 0; i < kSpan; ++i) {
                expected[i] = RenderOne(plain);
                if (untilIdle == kSpan + 1 && plain.IsIdle()) untilIdle = i + 1;
            }
            ASSERT_EQ(asked.SamplesUntilIdle(kSpan), untilIdle) << "span " << span;
            ASSERT_EQ(RenderSamples(asked, kSpan), expected) << "span " << span;
            ASSERT_EQ(asked.GetState(), plain.GetState());
        }
    }
}

}  // namespace
