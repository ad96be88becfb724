// Sine / second-table morphing oscillator: pitch from frequency, table reads, phase stepping and wrapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/dsp/SignalAnalysis.h"
#include "voice/FastMath.h"
#include "voice/Oscillator.h"
#include "voice/SampleForms.h"
#include "voice/ScaleBlock.h"
#include "voice/SharedTables.h"

namespace {

// Checks the morphing oscillator by recomputing its output beside it and comparing with exact
// equality. Each test renders from a fresh oscillator, then walks its own phase from 0: read the
// wave at the current phase, add the step, subtract 1 once if the phase reached 1. Since phase
// carries over between render calls, the tests also compare the phase left at the end. The last
// two tests use oscillators rendered one by one as the reference for the group calls.
class MorphOscillator : public ::testing::Test {
protected:
    // With the defaults both modulations are null and morph is 0, which leaves a plain sine.
    std::vector<double> Render(COscillator& oscillator, int count, const double* pitchMod = nullptr,
                               const double* morphMod = nullptr, double morph = 0.0) {
        // The fill value lies outside the range of either wave, so a sample the oscillator failed
        // to write shows up as -99 in the comparison.
        std::vector<double> out(count, -99.0);
        oscillator.RenderMorph(pitchMod, out.data(), count, tables.triangleTable, morphMod, morph);
        return out;
    }
    // Expected values come from the table lookup and not from std::sin, because interpolation
    // differs from the true sine and the tests compare exact bits.
    double Sine(double p) const { return LookupWave(tables.sineTable, p); }

    const CSharedTables& tables = GetSharedTables();
};

TEST_F(MorphOscillator, PitchUsesTheSinglePrecisionReciprocalOfLnTwo) {
    const double invLog2 = 1.44269502162933350;
    // Rounding through float changes the constant from the eighth decimal on (1/ln 2 is
    // 1.44269504...). The pitch checks below are exact, so they hold only with this rounded value.
    ASSERT_EQ(static_cast<double>(1.0f / static_cast<float>(std::log(2.0))), invLog2);
    COscillator oscillator(44100, tables, 1000.0);
    // Pitch counts octaves with 440 Hz at 5. 880 Hz would give about 6, and 1000 Hz gives about
    // 6.18.
    EXPECT_EQ(oscillator.GetPitch(), (std::log(1000.0) - std::log(440.0)) * invLog2 + 5);
    EXPECT_EQ(oscillator.GetFrequency(), 1000.0);
    oscillator.SetFrequency(140.0);
    EXPECT_EQ(oscillator.GetPitch(), (std::log(140.0) - std::log(440.0)) * invLog2 + 5);
    // At 440 Hz the two logarithms cancel to exactly 0, so the rounded constant has no effect and
    // the pitch is exactly 5.
    EXPECT_EQ(COscillator(44100, tables, 440.0).GetPitch(), 5.0);
}

TEST_F(MorphOscillator, MorphZeroWithoutModulationIsTheInterpolatedSine) {
    COscillator oscillator(44100, tables, 1000.0);
    const std::vector<double> out = Render(oscillator, 44100);
    // The step is derived from the stored pitch and not from 1000 / 44100. The rounded constant in
    // the pitch makes the two differ slightly, and that would break the exact comparison.
    const double inc = 440.0 * Exp2(oscillator.GetPitch() - 5.0) / 44100;
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i], Sine(phase)) << "sample " << i;
        phase += inc;
        if (phase >= 1.0) phase -= 1.0;
    }
    EXPECT_EQ(oscillator.GetPhase(), phase);
    // This check does not depend on the step formula above: it measures the tone from the samples
    // themselves, so a mistake shared by both calculations would still show.
    EXPECT_NEAR(dsptest::ZeroCrossingFrequency(out, 44100), 1000.0, 0.05);
}

TEST_F(MorphOscillator, MorphCrossfadesIntoTheSecondTable) {
    struct MorphCase {
        double morph, morphModValue;
        bool useMorphMod;
        double triangleWeight;
    };
    // The expected weight is morph times the modulation value: 0.5 * 2.0 gives 1.0 and 0.5 * 0.0
    // gives 0.0. Without modulation morph is the weight itself, as in the 0.25 case.
    const MorphCase cases[] = {
        {1.0, 0, false, 1.0}, {0.5, 2.0, true, 1.0}, {0.5, 0.0, true, 0.0}, {0.25, 0, false, 0.25},
    };
    for (const MorphCase& c : cases) {
        COscillator oscillator(48000, tables, 333.0);
        const std::vector<double> morphMod(480, c.morphModValue);
        const std::vector<double> out = Render(oscillator, 480, nullptr, c.useMorphMod ? morphMod.data() : nullptr,
                                               c.morph);
        const double inc = 440.0 * Exp2(oscillator.GetPitch() - 5.0) / 48000;
        double phase = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double m = c.triangleWeight;
            // Floating-point results depend on the order of operations, so rearranging this
            // crossfade, for example to sine + m * (triangle - sine), could break the exact match.
            const double expected = LookupWave(tables.triangleTable, phase) * m + Sine(phase) * (1.0 - m);
            ASSERT_EQ(out[i], expected) << "morph " << c.morph << " sample " << i;
            phase += inc;
            if (phase >= 1.0) phase -= 1.0;
        }
    }
}

TEST_F(MorphOscillator, PhaseWrapsWithOneSubtractionPerSample) {
    // 440 Hz at 352 Hz sampling steps the phase by exactly 1.25 per sample.
    COscillator oscillator(352, tables, 440.0);
    // The stored phase goes 0, 1.25 - 1 = 0.25, 0.5, 0.75, and then 2.0 - 1 = 1.0. One subtraction
    // cannot bring a step above 1 back below 1 for good, so the phase creeps upward.
    const std::vector<double> out = Render(oscillator, 4);
    EXPECT_EQ(out, (std::vector<double>{Sine(0.0), Sine(0.25), Sine(0.5), Sine(0.75)}));
    EXPECT_EQ(oscillator.GetPhase(), 1.0);
    // This call starts at phase 1.0, which reads the same as 0.0. The next phase is 2.25 - 1 =
    // 1.25, read as 0.25, and after that 2.5 - 1 = 1.5 remains. The lookup therefore has to accept
    // phases of 1 and more.
    const std::vector<double> next = Render(oscillator, 2);
    EXPECT_EQ(next[0], Sine(0.0));
    EXPECT_EQ(next[1], Sine(0.25));
    EXPECT_EQ(oscillator.GetPhase(), 1.5);
}

TEST_F(MorphOscillator, PitchModulationSetsTheStepAfterEachSample) {
    // 440 Hz at 1760 Hz sampling: a base step of exactly 0.25, and 2^mod times that under modulation.
    COscillator oscillator(1760, tables, 440.0);
    // One unmodulated sample moves the phase off zero, so the next call must both continue from
    // 0.25 and read its first sample before applying any modulation.
    Render(oscillator, 1);
    ASSERT_EQ(oscillator.GetPhase(), 0.25);
    // The steps are 0.5, 0.25, 0.125 and 1.0. From 0.25 the phase goes to 0.75, to 1.0 which wraps
    // to 0.0, to 0.125, and to 1.125 which wraps back to 0.125.
    const std::vector<double> pitchMod = {1.0, 0.0, -1.0, 2.0};
    const std::vector<double> out = Render(oscillator, 4, pitchMod.data());
    EXPECT_EQ(out, (std::vector<double>{Sine(0.25), Sine(0.75), Sine(0.0), Sine(0.125)}));
    EXPECT_EQ(oscillator.GetPhase(), 0.125);
}

// Stretches of one modulation value (zeros of both signs among them) against the per-sample arithmetic:
// the step of each sample from its own modulation, the wave read at the phase before it.
TEST_F(MorphOscillator, SteadyModulationStepsLikeTheModulationSampleBySample) {
    std::vector<double> pitchMod(700);
    for (int i = 0; i < 700; ++i) {
        // The four stretches are a constant, zeros that compare equal but differ in their sign
        // bit, a ramp from 0.3 to 0.399 that changes on each sample, and another constant. Their
        // borders test the change between steady and moving modulation.
        if (i < 150) pitchMod[i] = -0.12;
        else if (i < 300) pitchMod[i] = i % 3 == 0 ? -0.0 : 0.0;
        else if (i < 400) pitchMod[i] = 0.001 * i;
        else pitchMod[i] = 1.5;
    }
    COscillator oscillator(44100, tables, 187.0);
    const std::vector<double> out = Render(oscillator, 700, pitchMod.data(), nullptr, 0.25);
    double phase = 0.0;
    for (int i = 0; i < 700; ++i) {
        ASSERT_EQ(out[i], MorphSample(tables.sineTable, tables.triangleTable, phase, 0.25)) << "sample " << i;
        // The largest step is about 187 * 2^1.5 / 44100, or 0.012, so a single subtraction keeps
        // this phase below 1.
        phase += PitchIncrementSample(pitchMod[i], oscillator.GetPitch(), 44100);
        if (phase >= 1.0) phase -= 1.0;
    }
    EXPECT_EQ(oscillator.GetPhase(), phase);
}

}  // namespace

namespace {

// Oscillators rendered together give the bits of each one's own RenderMorph, with and without pitch
// modulation, across calls of odd lengths and longer than one internal stretch.
TEST_F(MorphOscillator, RenderTogetherMatchesEachOnItsOwn) {
    // The pitch sweep stays within 0.3 octaves either way, and the morph shape runs between 0 and
    // 1.
    std::vector<double> sweep(3000), shape(3000);
    for (size_t i = 0; i < sweep.size(); ++i) {
        sweep[i] = 0.3 * std::sin(0.002 * static_cast<double>(i));
        shape[i] = 0.5 + 0.5 * std::cos(0.003 * static_cast<double>(i));
    }
    const double frequencies[] = {45.45, 230.3, 1083.33};
    const double* const modulations[] = {nullptr, sweep.data()};
    for (const double* modulation : modulations) {
        // The arrays below hold three oscillators, so this loop relies on kMaxTogether being no
        // more than 3.
        for (int n = 1; n <= COscillator::kMaxTogether; ++n) {
            // Both sets are built anew for each group size, so that they start from equal phases.
            COscillator a0(44100, tables, frequencies[0]), a1(44100, tables, frequencies[1]),
                a2(44100, tables, frequencies[2]);
            COscillator b0(44100, tables, frequencies[0]), b1(44100, tables, frequencies[1]),
                b2(44100, tables, frequencies[2]);
            COscillator* alone[] = {&a0, &a1, &a2};
            COscillator* together[] = {&b0, &b1, &b2};
            std::vector<double> expected[3], rendered[3];
            for (int k = 0; k < n; ++k) expected[k] = rendered[k] = std::vector<double>(sweep.size());
            // Lengths run 1, 30, 59 and so on. Start must advance by the old length before it
            // grows; the fifteenth call would be 407 long and is cut to the 347 samples left.
            for (int start = 0, length = 1; start < static_cast<int>(sweep.size()); start += length, length += 29) {
                const int count = std::min(length, static_cast<int>(sweep.size()) - start);
                // Null means no modulation, so it has to be passed on as null and not offset by
                // start.
                const double* pitchMod = modulation != nullptr ? modulation + start : nullptr;
                double* outs[3];
                // The middle oscillator has no morph modulation while its neighbours do, so one
                // group call has to handle both kinds.
                const double* morphMods[] = {shape.data() + start, nullptr, shape.data() + start};
                for (int k = 0; k < n; ++k) {
                    alone[k]->RenderMorph(pitchMod, expected[k].data() + start, count, tables.triangleTable,
                                          morphMods[k], 0.3);
                    outs[k] = rendered[k].data() + start;
                }
                COscillator::RenderMorphTogether(together, outs, morphMods, n, pitchMod, count, tables.triangleTable,
                                                 0.3);
            }
            for (int k = 0; k < n; ++k) {
                EXPECT_EQ(rendered[k], expected[k]) << n << " together, oscillator " << k;
                // Equal samples alone would not show a wrong step after the last one; the phase
                // does.
                EXPECT_EQ(together[k]->GetPhase(), alone[k]->GetPhase());
            }
        }
    }
}

// Mixed, they give the bits of each one rendered alone and added at its weight by ScaleBlock.
TEST_F(MorphOscillator, RenderMixedMatchesEachOnItsOwnScaledAndAdded) {
    std::vector<double> sweep(2000);
    for (size_t i = 0; i < sweep.size(); ++i) sweep[i] = 0.2 * std::sin(0.004 * static_cast<double>(i));
    COscillator a0(44100, tables, 45.45), a1(44100, tables, 30.3), a2(44100, tables, 83.33);
    COscillator b0(44100, tables, 45.45), b1(44100, tables, 30.3), b2(44100, tables, 83.33);
    COscillator* alone[] = {&a0, &a1, &a2};
    COscillator* together[] = {&b0, &b1, &b2};
    const double weights[] = {0.2, 1.0, 0.2};
    std::vector<double> expected(sweep.size()), mixed(sweep.size()), wave(sweep.size());
    // Eleven calls of 3, 44, 85 and more samples cover the sweep, the last one cut from 413 to
    // 125.
    for (int start = 0, length = 3; start < static_cast<int>(sweep.size()); start += length, length += 41) {
        const int count = std::min(length, static_cast<int>(sweep.size()) - start);
        for (int k = 0; k < 3; ++k) {
            // The wave buffer is scratch space, refilled from its beginning for each oscillator,
            // so it must be added to the sum before the next render.
            alone[k]->RenderMorph(sweep.data() + start, wave.data(), count, tables.triangleTable, nullptr, 0.2);
            // The oscillators are summed in index order. Floating-point addition rounds
            // differently in another order, and the final comparison allows no difference.
            ScaleBlock(expected.data() + start, wave.data(), weights[k], count, k == 0);
        }
        COscillator::RenderMorphMixed(together, weights, 3, sweep.data() + start, count, tables.triangleTable, 0.2,
                                      mixed.data() + start);
    }
    EXPECT_EQ(mixed, expected);
}

}  // namespace
