// The packed block functions against the scalar ones: the same bits on every path, lane by lane, for
// ordinary values, the edges of the packed range, the scalar code's limits and values that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "voice/BlockMath.h"
#include "voice/CpuFeatures.h"
#include "voice/SampleForms.h"
#include "voice/SharedTables.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool Available(VectorPath path) {
    const int32_t detected = DetectCpuFlags();
    switch (path) {
        case VectorPath::Avx2:
            return (detected & CpuAVX2) != 0;
        case VectorPath::Sse2:
            return (detected & CpuSSE2) != 0;
        default:
            return true;
    }
}

// Samples a block function may meet: mostly `typical`, with the awkward values mixed in so that they land in
// every lane position of a pack.
std::vector<double> Values(std::uniform_real_distribution<double> typical, const std::vector<double>& awkward,
                           size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = typical(random);
    for (size_t i = 0; i < awkward.size() && i * 7 < count; ++i) values[i * 7 + seed % 5] = awkward[i];
    return values;
}

void ExpectSameBits(const std::vector<double>& expected, const std::vector<double>& actual, const char* what) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::memcmp(&expected[i], &actual[i], sizeof(double)) != 0) {
            ADD_FAILURE() << what << ": sample " << i << " is " << actual[i] << ", the scalar code gives " << expected[i];
            return;
        }
    }
}

// Exponential arguments at and around every bound the code has: the packed range, the scalar code's
// infinity and zero limits, subnormal results, and the non-numbers.
const std::vector<double> kAwkwardExponents = {
    0.0, -0.0, 1.0, -1.0, 0.5, 1e-300, -1e-300, 1000.0, -1000.0, std::nextafter(1000.0, kInf),
    std::nextafter(-1000.0, -kInf), 700.0, -700.0, 700.0000001, -700.0000001, 1023.9, 1024.0, 1024.5,
    -1022.5, -1040.0, -1074.9, -1075.0, -1076.0, 709.8, 709.9, -745.1, -745.3, kInf, -kInf, kNaN, -kNaN,
    1.0 / 128, -1.0 / 128, 63.0 / 64, 1e6, -1e6};

class BlockMathPaths : public ::testing::TestWithParam<VectorPath> {
protected:
    void SetUp() override {
        if (!Available(GetParam())) GTEST_SKIP() << "this processor lacks the path";
    }
    const CBlockMath& Scalar() const { return BlockMathFor(VectorPath::Scalar); }
    const CBlockMath& Packed() const { return BlockMathFor(GetParam()); }
};

// Counts below, at and above whole packs, and starts off every alignment.
const int kCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 31, 64, 513};

TEST_P(BlockMathPaths, ExponentialGainMatchesScalar) {
    const std::vector<double> control =
        Values(std::uniform_real_distribution<double>(-0.2, 1.2), kAwkwardExponents, 2000, 1);
    const std::vector<double> signal =
        Values(std::uniform_real_distribution<double>(-2, 2), {0.0, -0.0, kInf, -kInf, kNaN, 1e-310}, 2000, 2);
    for (int count : kCounts) {
        for (int start = 0; start < 4; ++start) {
            std::vector<double> expected(signal.begin() + start, signal.begin() + start + count);
            std::vector<double> actual = expected;
            Scalar().exponentialGain(expected.data(), control.data() + start, count);
            Packed().exponentialGain(actual.data(), control.data() + start, count);
            ExpectSameBits(expected, actual, "gain");
        }
    }
    // An envelope at rest or holding: whole packs of 0, -0 or 1, against signals that are not numbers too.
    for (double level : {0.0, -0.0, 1.0}) {
        const std::vector<double> still(64, level);
        std::vector<double> expected(signal.begin(), signal.begin() + 64), actual = expected;
        Scalar().exponentialGain(expected.data(), still.data(), 64);
        Packed().exponentialGain(actual.data(), still.data(), 64);
        ExpectSameBits(expected, actual, "gain of a still envelope");
    }
    // The whole range of the awkward values, in place (signal and control the same buffer).
    std::vector<double> expected = control, actual = control;
    Scalar().exponentialGain(expected.data(), expected.data(), static_cast<int>(expected.size()));
    Packed().exponentialGain(actual.data(), actual.data(), static_cast<int>(actual.size()));
    ExpectSameBits(expected, actual, "gain in place");
}

TEST_P(BlockMathPaths, PitchIncrementMatchesScalar) {
    const std::vector<double> pitchMod =
        Values(std::uniform_real_distribution<double>(-3, 9), kAwkwardExponents, 2000, 3);
    struct Case {
        double pitch;
        int sampleRate;
    };
    const Case cases[] = {{0.0, 44100}, {5.0, 48000}, {-2.25, 22050}, {1.861, 192000}, {3.7, 1}, {995.0, 44100}};
    for (const Case& c : cases) {
        for (int count : kCounts) {
            std::vector<double> expected(static_cast<size_t>(count)), actual(static_cast<size_t>(count));
            Scalar().pitchIncrement(pitchMod.data() + 1, c.pitch, c.sampleRate, expected.data(), count);
            Packed().pitchIncrement(pitchMod.data() + 1, c.pitch, c.sampleRate, actual.data(), count);
            ExpectSameBits(expected, actual, "increment");
            // A carrier's steps, its frequency held within 1 Hz and a limit below, at or above what it reaches.
            for (double limit : {c.sampleRate * 0.25, 1.0, 0.5, kInf}) {
                Scalar().clampedIncrement(pitchMod.data() + 2, c.pitch, limit, c.sampleRate, expected.data(), count);
                Packed().clampedIncrement(pitchMod.data() + 2, c.pitch, limit, c.sampleRate, actual.data(), count);
                ExpectSameBits(expected, actual, "clamped increment");
            }
        }
    }
    // Written over its own modulation.
    std::vector<double> expected = pitchMod, actual = pitchMod;
    Scalar().pitchIncrement(expected.data(), 5.0, 44100, expected.data(), static_cast<int>(expected.size()));
    Packed().pitchIncrement(actual.data(), 5.0, 44100, actual.data(), static_cast<int>(actual.size()));
    ExpectSameBits(expected, actual, "increment in place");
}

// Envelopes that change segment within a block: runs at rest, holding, curved and out of the packed range,
// of lengths off the pack size and longer than one pass over the scratch, in either order. The packed code
// takes each run its own way and hands over where the kind changes; the bits stay those of the scalar code.
TEST_P(BlockMathPaths, ExponentialsAcrossSegmentChanges) {
    struct Run {
        double level;  // kNaN: a curved run
        int length;
    };
    const std::vector<std::vector<Run>> blocks = {
        {{0.0, 8}, {kNaN, 70}, {0.0, 5}, {1.0, 9}, {kNaN, 3}, {1e6, 1}, {kNaN, 130}},
        {{kNaN, 61}, {1.0, 4}, {kNaN, 2}, {0.0, 64}, {kNaN, 67}, {-kInf, 2}, {kNaN, 65}},
        {{kNaN, 129}, {kNaN, 0}, {700.5, 1}, {kNaN, 63}, {1.0, 1}, {0.0, 7}},
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<double> curved(0.001, 0.999);
    for (const std::vector<Run>& runs : blocks) {
        std::vector<double> control;
        for (const Run& run : runs)
            for (int i = 0; i < run.length; ++i) control.push_back(run.level != run.level ? curved(random) : run.level);
        const int count = static_cast<int>(control.size());
        for (int start = 0; start < 3; ++start) {
            const int n = count - start;
            const std::vector<double> in(control.begin() + start, control.end());
            std::vector<double> expected(in.size(), -0.75), actual = expected;
            Scalar().exponentialGain(expected.data(), in.data(), n);
            Packed().exponentialGain(actual.data(), in.data(), n);
            ExpectSameBits(expected, actual, "gain across segments");
            Scalar().pitchIncrement(in.data(), 4.0, 44100, expected.data(), n);
            Packed().pitchIncrement(in.data(), 4.0, 44100, actual.data(), n);
            ExpectSameBits(expected, actual, "increment across segments");
            Scalar().clampedIncrement(in.data(), 4.0, 11025.0, 44100, expected.data(), n);
            Packed().clampedIncrement(in.data(), 4.0, 11025.0, 44100, actual.data(), n);
            ExpectSameBits(expected, actual, "clamped increment across segments");
            expected = in;
            actual = in;
            Scalar().decayCurve(expected.data(), -4.0, 1.0 / (1.0 - std::exp(-4.0)), n);
            Packed().decayCurve(actual.data(), -4.0, 1.0 / (1.0 - std::exp(-4.0)), n);
            ExpectSameBits(expected, actual, "decay across segments");
        }
    }
}

// A swept filter's cutoffs and angles: pitches through the 1 Hz and quarter-rate limits (limits at and below
// 1 Hz too) and beyond the packed range.
TEST_P(BlockMathPaths, FilterCutoffMatchesScalar) {
    const std::vector<double> offsets =
        Values(std::uniform_real_distribution<double>(-12, 8), kAwkwardExponents, 300, 9);
    const FilterCutoffFunction scalar = FilterCutoffFor(VectorPath::Scalar);
    const FilterCutoffFunction packed = FilterCutoffFor(GetParam());
    for (double pitch : {4.0, 7.0, -3.5}) {
        for (double limit : {11025.0, 1.0, 0.5}) {
            for (int count : kCounts) {
                if (count > 299) continue;
                std::vector<double> expected(2 * static_cast<size_t>(count)), actual(expected.size());
                scalar(offsets.data() + 1, pitch, limit, 44100, expected.data(), expected.data() + count, count);
                packed(offsets.data() + 1, pitch, limit, 44100, actual.data(), actual.data() + count, count);
                ExpectSameBits(expected, actual, "cutoff and angle");
            }
        }
    }
}

TEST_P(BlockMathPaths, CurvesMatchScalar) {
    const std::vector<double> phases = Values(std::uniform_real_distribution<double>(0, 1),
                                              {0.0, 1.0, -0.0, kNaN, kInf, 1e-320, 0.9999999999999999}, 2000, 4);
    // The design's curves, and curves that push the argument past the packed range and the scalar limits.
    const double curves[] = {-8, -6, -4, -2, 1, 2, 0.5, -699.9, 700.5, 745.5, -800, 1e308};
    for (double curve : curves) {
        const double norm = 1.0 / (1.0 - std::exp(curve));
        for (int count : kCounts) {
            for (bool decay : {false, true}) {
                std::vector<double> expected(phases.begin() + 3, phases.begin() + 3 + count);
                std::vector<double> actual = expected;
                (decay ? Scalar().decayCurve : Scalar().attackCurve)(expected.data(), curve, norm, count);
                (decay ? Packed().decayCurve : Packed().attackCurve)(actual.data(), curve, norm, count);
                ExpectSameBits(expected, actual, decay ? "decay" : "attack");
            }
        }
    }
}

TEST_P(BlockMathPaths, MorphMatchesScalar) {
    // Phases at the table's ends and outside [0, 1), which the oscillator reads at their fractional part.
    const std::vector<double> phases = Values(
        std::uniform_real_distribution<double>(0, 1),
        {0.0, -0.0, 1.0, 1.5, -0.25, kNaN, kInf, 0.9999999999999999, 8191.0 / 8192, 8191.5 / 8192, 1e-300, -1e-300,
         std::nextafter(0.0, -1.0), -1e-17, -kInf, 3e9},
        2000, 7);
    const std::vector<double> morphs = Values(std::uniform_real_distribution<double>(-0.5, 1.5), {kNaN, 0.0}, 2000, 8);
    const CSharedTables& tables = GetSharedTables();
    // The triangle is computed from the phase; the sine as the second table is read.
    ASSERT_TRUE(tables.triangleTable.IsExactTriangle());
    ASSERT_FALSE(tables.sineTable.IsExactTriangle());
    for (const CWaveTable* second : {&tables.triangleTable, &tables.sineTable}) {
        for (int count : kCounts) {
            for (const double* morphMod : {static_cast<const double*>(nullptr), morphs.data() + 1}) {
                std::vector<double> expected(static_cast<size_t>(count)), actual(static_cast<size_t>(count));
                Scalar().morph(phases.data() + 2, tables.sineTable, *second, morphMod, 0.3f, expected.data(), count);
                Packed().morph(phases.data() + 2, tables.sineTable, *second, morphMod, 0.3f, actual.data(), count);
                ExpectSameBits(expected, actual, "morph");
            }
        }
    }
}

// The computed triangle against the table's interpolation at every entry, just past it, half way and just short
// of the next, in every lane position; at morph 1 the output is the triangle itself.
TEST_P(BlockMathPaths, MorphComputesTheTriangleTablesValues) {
    const CSharedTables& tables = GetSharedTables();
    const int size = tables.triangleTable.size;
    std::vector<double> phases;
    for (double within : {0.0, 1e-9, 0.5, 0.999999}) {
        for (int k = 0; k < size; ++k) phases.push_back((k + within) / size);
        phases.push_back(0.0);
    }
    for (double morph : {1.0, 0.3}) {
        const int count = static_cast<int>(phases.size());
        std::vector<double> expected(phases.size()), actual(phases.size());
        Scalar().morph(phases.data(), tables.sineTable, tables.triangleTable, nullptr, morph, expected.data(), count);
        Packed().morph(phases.data(), tables.sineTable, tables.triangleTable, nullptr, morph, actual.data(), count);
        ExpectSameBits(expected, actual, "morph across the table");
    }
}

// Oscillators stepped and read in one pass give, for each, the phases of stepping alone and the bits of its
// own morph, weighted into the mix as ScaleBlock adds them; with phases and steps that leave the packed
// range (wraps, negative steps and steps past a whole cycle), with every or some morphs modulated,
// and with a second table that is read rather than computed.
TEST_P(BlockMathPaths, MorphSetMatchesEachOscillatorAlone) {
    std::vector<double> steps = Values(std::uniform_real_distribution<double>(0.0, 0.05),
                                       {0.4, -0.3, 1.7, 0.0, -0.0, 1e-17, 2.5, -1.0}, 600, 12);
    steps[0] = 0.5;  // the first oscillator's first step lands on 1 exactly
    const std::vector<double> morphs = Values(std::uniform_real_distribution<double>(-0.5, 1.5), {kNaN}, 600, 13);
    const double starts[kMorphSetMax] = {0.5, -0.0, 8191.5 / 8192};
    const double weights[kMorphSetMax] = {0.3, -1.25, 0.7};
    const CSharedTables& tables = GetSharedTables();
    for (const CWaveTable* second : {&tables.triangleTable, &tables.sineTable}) {
        for (int n = 1; n <= kMorphSetMax; ++n) {
            for (int modulated : {0, 1, n}) {
                for (bool mixed : {false, true}) {
                    for (int count : kCounts) {
                        const size_t length = static_cast<size_t>(count);
                        std::vector<double> expected[kMorphSetMax], actual[kMorphSetMax];
                        std::vector<double> expectedMix(length), actualMix(length), wave(length), phases(length);
                        double phase[kMorphSetMax];
                        CMorphSet set{};
                        set.n = n;
                        set.phase = phase;
                        set.weights = mixed ? weights : nullptr;
                        set.mix = actualMix.data();
                        for (int k = 0; k < n; ++k) {
                            const double* increments = steps.data() + 17 * k + (k == 1 ? 3 : 0);
                            const double* morphMod = k < modulated ? morphs.data() + 5 * k : nullptr;
                            double ph = starts[k];
                            for (size_t i = 0; i < length; ++i) {
                                phases[i] = ph;
                                ph = ph + increments[i];
                                if (ph >= 1.0) ph -= 1.0;
                            }
                            expected[k].resize(length);
                            Scalar().morph(phases.data(), tables.sineTable, *second, morphMod, 0.3f, wave.data(), count);
                            for (size_t i = 0; i < length; ++i) {
                                if (!mixed)
                                    expected[k][i] = wave[i];
                                else
                                    expectedMix[i] = k == 0 ? wave[i] * weights[0] : expectedMix[i] + wave[i] * weights[k];
                            }
                            expected[k].push_back(ph);
                            actual[k].resize(length);
                            phase[k] = starts[k];
                            set.increments[k] = increments;
                            set.sines[k] = &tables.sineTable;
                            set.morphMods[k] = morphMod;
                            set.outs[k] = actual[k].data();
                        }
                        Packed().morphSet(set, *second, 0.3f, count);
                        for (int k = 0; k < n; ++k) {
                            actual[k].push_back(phase[k]);
                            if (mixed) {
                                expected[k].erase(expected[k].begin(), expected[k].end() - 1);
                                actual[k].erase(actual[k].begin(), actual[k].end() - 1);
                            }
                            ExpectSameBits(expected[k], actual[k], "an oscillator's morph and its phase after it");
                        }
                        if (mixed) ExpectSameBits(expectedMix, actualMix, "the mix");
                        if (HasFailure()) {
                            ADD_FAILURE() << n << " oscillators, " << modulated << " modulated, " << count
                                          << " samples" << (mixed ? ", mixed" : "")
                                          << (second == &tables.sineTable ? ", the sine as the second table" : "");
                            return;
                        }
                    }
                }
            }
        }
    }
}

// An edge's corrections at every start within a pack (0 to 7 frames into the ring), every length up to past a
// whole edge and every room left in the ring after them: the frames in range get the scalar expression's
// bits and every other frame keeps its own, -0 included. Ring and taps are allocated to size, so a read past
// either is out of bounds.
TEST_P(BlockMathPaths, StepCorrectionChangesOnlyItsRange) {
    const std::vector<double> levels = Values(std::uniform_real_distribution<double>(-0.2, 1.2), {}, 80, 9);
    const std::vector<double> rises = Values(std::uniform_real_distribution<double>(-0.1, 0.1), {}, 80, 10);
    const std::vector<double> pending = Values(std::uniform_real_distribution<double>(-0.5, 0.5), {-0.0}, 80, 11);
    const double mu = 0.3711, h = -1.75;
    for (bool accumulate : {true, false}) {
        for (int before = 0; before < 8; ++before) {
            for (int after = 0; after < 5; ++after) {
                for (int count = 0; count <= 70; ++count) {
                    const int length = before + count + after;
                    std::vector<double> ring(static_cast<size_t>(length));
                    for (int k = 0; k < length; ++k) {
                        const bool inRange = k >= before && k < before + count;
                        ring[k] = inRange ? pending[k - before] : (k % 2 == 0 ? -0.0 : 1000.0 + k);
                    }
                    std::vector<double> expected = ring;
                    for (int i = 0; i < count; ++i) {
                        const double correction = StepCorrectionSample(levels[i], rises[i], mu, h);
                        expected[before + i] = accumulate ? expected[before + i] + correction : correction;
                    }
                    const std::vector<double> levelTaps(levels.begin(), levels.begin() + count);
                    const std::vector<double> riseTaps(rises.begin(), rises.begin() + count);
                    Packed().stepCorrection(ring.data() + before, levelTaps.data(), riseTaps.data(), mu, h, count,
                                            accumulate);
                    ExpectSameBits(expected, ring, "step correction");
                    if (HasFailure()) {
                        ADD_FAILURE() << "with " << before << " frames before, " << count << " in range, " << after
                                      << " after" << (accumulate ? ", accumulated" : "");
                        return;
                    }
                }
            }
        }
    }
}

// Wide random arguments over the whole packed range: every table entry and exponent in every lane.
TEST_P(BlockMathPaths, WholePackedRangeMatchesScalar) {
    const std::vector<double> control =
        Values(std::uniform_real_distribution<double>(-1001, 1001), kAwkwardExponents, 200000, 5);
    std::vector<double> expected(control.size(), 1.0), actual(control.size(), 1.0);
    Scalar().exponentialGain(expected.data(), control.data(), static_cast<int>(control.size()));
    Packed().exponentialGain(actual.data(), control.data(), static_cast<int>(control.size()));
    ExpectSameBits(expected, actual, "2^x - 1");

    std::vector<double> phases = Values(std::uniform_real_distribution<double>(-1, 1), {}, 200000, 6);
    std::vector<double> expectedLevels = phases, actualLevels = phases;
    Scalar().attackCurve(expectedLevels.data(), 701, 1.0, static_cast<int>(phases.size()));
    Packed().attackCurve(actualLevels.data(), 701, 1.0, static_cast<int>(phases.size()));
    ExpectSameBits(expectedLevels, actualLevels, "1 - e^x");
}

TEST(BlockMath, PathFollowsTheProcessorFlags) {
    const int32_t saved = GetCpuFlags();
    SetCpuFlags(0);
    EXPECT_EQ(ChosenVectorPath(), VectorPath::Scalar);
    SetCpuFlags(CpuMMX | CpuSSE);
    EXPECT_EQ(ChosenVectorPath(), VectorPath::Scalar);
#if defined(__SSE2__)
    SetCpuFlags(CpuMMX | CpuSSE | CpuSSE2);
    EXPECT_EQ(ChosenVectorPath(), VectorPath::Sse2);
    SetCpuFlags(CpuMMX | CpuSSE | CpuSSE2 | CpuAVX2);
    EXPECT_EQ(ChosenVectorPath(), VectorPath::Avx2);
#endif
    SetCpuFlags(saved);
}

INSTANTIATE_TEST_SUITE_P(Paths, BlockMathPaths, ::testing::Values(VectorPath::Sse2, VectorPath::Avx2),
                         [](const auto& info) { return info.param == VectorPath::Avx2 ? "Avx2" : "Sse2"; });

}  // namespace
