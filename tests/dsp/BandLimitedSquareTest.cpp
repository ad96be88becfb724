// Band-limited square: edge corrections read from the shared step, their ring, and frequency modulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/dsp/SignalAnalysis.h"
#include "voice/Oscillator.h"
#include "voice/SharedTables.h"

namespace {

// Renders band-limited squares and compares them with values rebuilt here from the step table: the
// plain square, 0 or 1, plus what is left of each recent edge's correction, scaled to -1..1. The
// fixture builds oscillators and computes single corrections; the tests place edges through the
// phase or add them directly, then go on to pitch modulation, split calls and reset. The last test
// swaps in step tables whose header disagrees with their data.
constexpr int kRate = 44100;

class BandLimitedSquare : public ::testing::Test {
protected:
    void SetUp() override {
        if (step.table == nullptr || step.table->size == 0) GTEST_SKIP() << "no step table resource bound";
    }

    std::unique_ptr<COscillator> Make(double frequency) {
        auto oscillator = std::make_unique<COscillator>(kRate, tables, frequency, COscillator::BandLimited{});
        oscillator->SetWaveform(COscillator::kSquare);
        return oscillator;
    }

    // The buffer starts at -99, far outside the signal's range, so a frame left unwritten fails
    // the comparisons.
    static std::vector<double> Render(COscillator& oscillator, int count, const double* pitchMod = nullptr) {
        std::vector<double> out(count, -99.0);
        oscillator.RenderBandLimited(pitchMod, out.data(), count);
        return out;
    }

    // The correction of frame k after an edge of height h that happened f samples before its frame.
    double Correction(double f, int k, double h) const {
        // One sample spans `oversampling` table entries, so each later frame reads that much
        // further on. With an oversampling of 256 and f = 0.3, x is 76.8: frame 0 blends entries
        // 76 and 77 with mu 0.8, frame 1 entries 332 and 333.
        const double x = step.oversampling * f;
        const int p = static_cast<int>(x) + k * step.oversampling;
        const double mu = x - static_cast<int>(x);
        const double* s = step.table->data;
        // What the step has yet to climb, 1 - S, times the edge height; the order of operations
        // matters because callers compare results exactly.
        return (1.0 - (s[p] + (s[p + 1] - s[p]) * mu)) * h;
    }

    // tables must be declared before step, as members are initialised in declaration order and
    // step refers into it.
    const CSharedTables& tables = GetSharedTables();
    const CStepTable& step = tables.stepTable;
};

TEST_F(BandLimitedSquare, RingHoldsTwiceTheZeroCrossingsPlusOne) {
    EXPECT_EQ(Make(1000)->GetRingSize(), 2 * step.zeroCrossings + 1);
    EXPECT_EQ(COscillator(kRate, tables, 1000).GetRingSize(), 0);
}

TEST_F(BandLimitedSquare, FreshOscillatorFollowsTheStepUpAndDown) {
    auto oscillator = Make(200);
    const std::vector<double> out = Render(*oscillator, 300);
    // The phase is summed step by step, as rounding must match for the exact comparisons. A cycle
    // lasts 220.5 frames, so the rise falls at 110.25 steps: frame 110, at 111 steps, is the first
    // above 0.5, giving a riseOffset of about 0.75. Likewise fall is 220 and fallOffset about 0.5.
    const double inc = 200.0 / kRate;
    double phase = 0;
    int rise = 0;
    while ((phase += inc) <= 0.5) ++rise;
    const double riseOffset = (phase - 0.5) / inc;
    int fall = rise + 1;
    while ((phase += inc) < 1.0) ++fall;
    const double fallOffset = (phase - 1.0) / inc;
    // The rise's 64 corrections must end before the fall, or the expected values would have to sum
    // both edges.
    ASSERT_GT(fall - rise, 64);

    for (int i = 0; i < rise; ++i) ASSERT_EQ(out[i], -1.0) << "frame " << i;
    // The square is already at 1 and the correction is -(1 - S), so their sum is S and the output
    // climbs along the step; after the fall it follows 1 - S.
    for (int k = 0; k < 64; ++k) {
        ASSERT_EQ(out[rise + k], 2.0 * (1.0 + Correction(riseOffset, k, -1.0)) - 1.0) << "frame " << rise + k;
    }
    for (int i = rise + 64; i < fall; ++i) ASSERT_EQ(out[i], 1.0) << "frame " << i;
    for (int k = 0; k < 64; ++k) {
        ASSERT_EQ(out[fall + k], 2.0 * (0.0 + Correction(fallOffset, k, 1.0)) - 1.0) << "frame " << fall + k;
    }
    // Sampled one frame apart, the step's overshoot still lifts the output well above +1.
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 1.2);
    EXPECT_LT(*std::min_element(out.begin() + fall, out.end()), -1.2);
}

TEST_F(BandLimitedSquare, EdgesOnExactPhasesOfOneHalfAndOne) {
    // 344.53125 Hz steps the phase by exactly 1/128: it lands on 0.5 (still the low half) and on 1.
    auto oscillator = Make(344.53125);
    // Frame n has phase (n + 1) / 128, so frame 63 sits on 0.5, frame 64 is the first high one and
    // frame 127 reaches 1.
    const std::vector<double> out = Render(*oscillator, 200);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], -1.0) << "frame " << i;
    // Rising edge one whole frame back: its corrections start one step period in, 63 of them.
    for (int k = 0; k < 63; ++k) ASSERT_EQ(out[64 + k], 2.0 * (1.0 + Correction(1.0, k, -1.0)) - 1.0) << k;
    // Falling edge exactly on the frame: the first correction is 1 - S[0].
    EXPECT_EQ(out[127], 2.0 * (1.0 - step.table->data[0]) - 1.0);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(out[127 + k], 2.0 * Correction(0.0, k, 1.0) - 1.0) << k;
    EXPECT_EQ(out[191], -1.0);
}

TEST_F(BandLimitedSquare, EveryEdgeAddsSixtyFourCorrections) {
    for (double f : {0.0, 0.25, 0.5, 0.999}) {
        auto oscillator = Make(1.0);  // its own phase stays far from an edge for these frames
        oscillator->AddStepResidual(f, 1.0);
        EXPECT_EQ(oscillator->GetPendingCount(), 64) << "f " << f;
        const std::vector<double> out = Render(*oscillator, 65);
        for (int k = 0; k < 64; ++k) ASSERT_EQ(out[k], 2.0 * (0.0 + Correction(f, k, 1.0)) - 1.0) << "f " << f;
        EXPECT_EQ(out[64], -1.0);
        EXPECT_EQ(oscillator->GetPendingCount(), 0);
        if (f == 0.0) {
            EXPECT_EQ(out[0], 2.0 * (1.0 - step.table->data[0]) - 1.0);
        }
    }
}

TEST_F(BandLimitedSquare, CloseEdgesAddIntoTheSameCorrections) {
    auto oscillator = Make(1.0);
    oscillator->AddStepResidual(0.3, 1.0);
    const std::vector<double> before = Render(*oscillator, 10);
    oscillator->AddStepResidual(0.7, -1.0);
    // Ten of the first edge's corrections are spent, leaving 54; the new edge adds into those and
    // appends ten more, so 64 are pending and not 118.
    EXPECT_EQ(oscillator->GetPendingCount(), 64);
    const std::vector<double> after = Render(*oscillator, 70);
    for (int j = 0; j < 10; ++j) ASSERT_EQ(before[j], 2.0 * Correction(0.3, j, 1.0) - 1.0);
    for (int j = 10; j < 64; ++j) {
        ASSERT_EQ(after[j - 10], 2.0 * (Correction(0.3, j, 1.0) + Correction(0.7, j - 10, -1.0)) - 1.0) << j;
    }
    for (int j = 64; j < 74; ++j) ASSERT_EQ(after[j - 10], 2.0 * Correction(0.7, j - 10, -1.0) - 1.0) << j;
    EXPECT_EQ(after[64], -1.0);
}

TEST_F(BandLimitedSquare, CarrierFrequencyFollowsTheModulatorOctaveForOctave) {
    struct ModulationCase {
        double modulation, frequency;
    };
    for (const ModulationCase& c : {ModulationCase{0, 1000}, ModulationCase{1, 2000}, ModulationCase{-1, 500}}) {
        auto carrier = Make(1000);
        const std::vector<double> pitchMod(kRate, c.modulation);
        const std::vector<double> out = Render(*carrier, kRate, pitchMod.data());
        EXPECT_NEAR(dsptest::ZeroCrossingFrequency(out, kRate), c.frequency, 0.1) << "mod " << c.modulation;
    }
    // Pushed above a quarter of the rate it steps the phase by exactly 0.25 per frame.
    auto carrier = Make(1000);
    // Ten octaves up would be 1024000 Hz, so the limit of 11025 Hz applies. After 4001 steps the
    // phase has gone round 1000 times plus one step, and 0.25 is exact in binary, so no rounding
    // builds up.
    const std::vector<double> pitchMod(4 * 1000 + 1, 10.0);
    Render(*carrier, static_cast<int>(pitchMod.size()), pitchMod.data());
    EXPECT_EQ(carrier->GetPhase(), 0.25);
}

TEST_F(BandLimitedSquare, ModulationIsReadEveryFourthFrameAndMayShareTheOutput) {
    const int count = 4000;
    std::vector<double> sparse(count), held(count);
    for (int i = 0; i < count; ++i) {
        const double atUpdate = (i / 4) % 50 < 25 ? 0.9 : -0.9;
        // The 5.0 between updates would shift the pitch if it were read; held carries the proper
        // value on every frame and is later overwritten by its own render.
        sparse[i] = i % 4 == 0 ? atUpdate : 5.0;
        held[i] = atUpdate;
    }
    auto separate = Make(1175);
    auto inPlace = Make(1175);
    const std::vector<double> expected = Render(*separate, count, sparse.data());
    inPlace->RenderBandLimited(held.data(), held.data(), count);
    EXPECT_EQ(held, expected);
}

// A carrier reads its modulation on every fourth frame counted across calls, so however its frames are cut
// into calls the output is the same; calls of multiples of 4 frames read it where they always did.
TEST_F(BandLimitedSquare, ModulationGridRunsOnAcrossCalls) {
    const int count = 6000;
    std::vector<double> modulator(count);
    auto source = Make(1109);
    source->RenderBandLimited(nullptr, modulator.data(), count);
    auto whole = Make(1049);
    const std::vector<double> expected = Render(*whole, count, modulator.data());

    // Each list is cycled until all frames are rendered. Apart from {4, 8, 4096}, they start calls
    // off the four-frame grid, where a fresh read at the start of every call would change the
    // output.
    const std::vector<std::vector<int>> cuts = {{1}, {3}, {5, 2, 7}, {333}, {4, 8, 4096}, {1000, 1, 1, 2}};
    for (const std::vector<int>& cut : cuts) {
        SCOPED_TRACE(cut[0]);
        auto carrier = Make(1049);
        std::vector<double> out(modulator);
        for (int at = 0, k = 0; at < count; ++k) {
            const int n = std::min(cut[k % cut.size()], count - at);
            carrier->RenderBandLimited(out.data() + at, out.data() + at, n);
            at += n;
        }
        ASSERT_EQ(out, expected);
    }
}

// Three cymbal-like pairs, each carrier driven by its modulator, in calls of `cut` frames; the modulators
// render either fully or only the frames their carriers read, the others left NaN so that a carrier reading
// one would show. Returns the carriers' outputs.
std::vector<std::vector<double>> RenderPairs(const CSharedTables& tables, int count, int cut, bool forCarriers) {
    constexpr int kPairs = 3;
    const double modulatorFrequency[kPairs] = {1047, 1109, 1175};
    const double carrierFrequency[kPairs] = {1481, 1049, 1480};
    std::vector<std::unique_ptr<COscillator>> owned;
    COscillator* modulators[kPairs];
    COscillator* carriers[kPairs];
    for (int k = 0; k < kPairs; ++k) {
        owned.push_back(std::make_unique<COscillator>(kRate, tables, modulatorFrequency[k], COscillator::BandLimited{}));
        modulators[k] = owned.back().get();
        owned.push_back(std::make_unique<COscillator>(kRate, tables, carrierFrequency[k], COscillator::BandLimited{}));
        carriers[k] = owned.back().get();
    }
    for (auto& oscillator : owned) oscillator->SetWaveform(COscillator::kSquare);
    std::vector<std::vector<double>> out(kPairs, std::vector<double>(count, std::nan("")));
    for (int at = 0; at < count; at += cut) {
        const int n = std::min(cut, count - at);
        double* const outs[kPairs] = {out[0].data() + at, out[1].data() + at, out[2].data() + at};
        const double* const modulation[kPairs] = {outs[0], outs[1], outs[2]};
        if (forCarriers) {
            COscillator::RenderModulatorsTogether(modulators, carriers, outs, kPairs, n);
        } else {
            for (int k = 0; k < kPairs; ++k) modulators[k]->RenderBandLimited(nullptr, outs[k], n);
        }
        COscillator::RenderBandLimitedTogether(carriers, modulation, outs, kPairs, n);
    }
    return out;
}

// Modulators rendered for their carriers drive them to the same bits as full renders do, however the
// calls cut the carriers' every-fourth-frame grid.
TEST_F(BandLimitedSquare, ModulatorsRenderedForTheirCarriersDriveThemAsFullRendersDo) {
    const std::vector<std::vector<double>> expected = RenderPairs(tables, 3000, 3000, false);
    for (const int cut : {1, 3, 5, 64, 333}) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(RenderPairs(tables, 3000, cut, true), expected);
    }
}

// Carriers rendered together step as each does alone: modulated ones whose grids of update frames line up
// or, after a head start of one of them, do not, beside an unmodulated one, over calls that cut the grid.
TEST_F(BandLimitedSquare, CarriersRenderedTogetherStepAsEachAlone) {
    constexpr int kCarriers = 3;
    const int count = 700;
    const double frequencies[kCarriers] = {1481, 1049, 1480};
    std::vector<std::vector<double>> modulation(kCarriers);
    for (int k = 0; k < kCarriers; ++k) modulation[k] = Render(*Make(1047 + 61 * k), count);
    for (const int headStart : {0, 1, 6}) {
        for (const bool oneUnmodulated : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "head start " << headStart << (oneUnmodulated ? ", one unmodulated" : ""));
            COscillator* carriers[kCarriers];
            std::unique_ptr<COscillator> owned[kCarriers];
            const double* mods[kCarriers];
            int offset[kCarriers];
            std::vector<std::vector<double>> expected(kCarriers), actual(kCarriers, std::vector<double>(count, -99.0));
            for (int k = 0; k < kCarriers; ++k) {
                mods[k] = oneUnmodulated && k == 1 ? nullptr : modulation[k].data();
                expected[k] = Render(*Make(frequencies[k]), count, mods[k]);
                owned[k] = Make(frequencies[k]);
                carriers[k] = owned[k].get();
                // The first carrier renders a few frames of its own first, so its grid is off the others'.
                offset[k] = k == 0 ? headStart : 0;
                if (offset[k] > 0) carriers[k]->RenderBandLimited(mods[k], actual[k].data(), offset[k]);
            }
            for (int done = 0, cut = 1; done < count - headStart; done += cut, cut = cut * 3 % 97 + 1) {
                const int n = std::min(cut, count - headStart - done);
                double* outs[kCarriers];
                const double* pitchMods[kCarriers];
                for (int k = 0; k < kCarriers; ++k) {
                    outs[k] = actual[k].data() + offset[k] + done;
                    pitchMods[k] = mods[k] != nullptr ? mods[k] + offset[k] + done : nullptr;
                }
                COscillator::RenderBandLimitedTogether(carriers, pitchMods, outs, kCarriers, n);
            }
            for (int k = 0; k < kCarriers; ++k) {
                const int rendered = count - headStart + offset[k];
                expected[k].resize(rendered);
                actual[k].resize(rendered);
                ASSERT_EQ(actual[k], expected[k]) << "carrier " << k;
            }
        }
    }
}

// The edges of a stretch are found together; frame by frame, each call holds one frame at most. Both give the
// same bits at any frequency, including ones whose wrap and fall share a frame, steps of a whole cycle or
// more, no step, steps backwards and no number.
TEST_F(BandLimitedSquare, StretchesFindTheEdgesFrameByFrameRendersFind) {
    const double frequencies[] = {200, 1481, 15000, 30000, 44100, 100000, 0, -3000, std::nan(""), INFINITY};
    const int count = 700;
    for (const double frequency : frequencies) {
        SCOPED_TRACE(frequency);
        auto frameByFrame = Make(frequency);
        std::vector<double> expected(count);
        for (int i = 0; i < count; ++i) frameByFrame->RenderBandLimited(nullptr, expected.data() + i, 1);
        auto whole = Make(frequency);
        const std::vector<double> out = Render(*whole, count);
        ASSERT_EQ(0, std::memcmp(out.data(), expected.data(), count * sizeof(double)));
        EXPECT_EQ(whole->GetPendingCount(), frameByFrame->GetPendingCount());
    }
}

// A reset oscillator renders as a newly built one: phase 0, no corrections pending, modulation read at once.
TEST_F(BandLimitedSquare, ResetStartsLikeANewOscillator) {
    const std::vector<double> pitchMod(1000, 0.7);
    auto reset = Make(1481);
    Render(*reset, 333, pitchMod.data());
    // At about 2406 Hz edges come some 9 frames apart, so corrections are pending here and the
    // reset has something to clear.
    ASSERT_GT(reset->GetPendingCount(), 0);
    reset->Reset();
    EXPECT_EQ(reset->GetPhase(), 0.0);
    EXPECT_EQ(reset->GetPendingCount(), 0);
    EXPECT_EQ(Render(*reset, 1000, pitchMod.data()), Render(*Make(1481), 1000, pitchMod.data()));
}

TEST_F(BandLimitedSquare, CymbalPairStaysBoundedAndFinite) {
    auto modulator = Make(1047);
    auto carrier = Make(1481);
    std::vector<double> buffer(4096);
    double largest = 0;
    for (int block = 0; block < 200; ++block) {
        modulator->RenderBandLimited(nullptr, buffer.data(), static_cast<int>(buffer.size()));
        // The modulator swings the carrier's pitch by over an octave each way, so edges come much
        // closer than 64 frames apart and their corrections pile up in the same places.
        carrier->RenderBandLimited(buffer.data(), buffer.data(), static_cast<int>(buffer.size()));
        for (double v : buffer) {
            ASSERT_TRUE(std::isfinite(v));
            largest = std::max(largest, std::fabs(v));
        }
        ASSERT_LE(carrier->GetPendingCount(), 64);
    }
    EXPECT_GT(largest, 1.0);
    EXPECT_LT(largest, 3.0);
}

// A step table header, zeroCrossings and oversampling, with the number of entries that really come
// with it.
struct MalformedStep {
    const char* name;
    int zeroCrossings, oversampling, entries;
};

class MalformedStepTable : public ::testing::TestWithParam<MalformedStep> {};

TEST_P(MalformedStepTable, NeverOverrunsTheRing) {
    const MalformedStep& c = GetParam();
    CSharedTables tables;
    delete tables.stepTable.table;
    tables.stepTable.table = new CWaveTable(c.entries);
    for (int j = 0; j < c.entries; ++j) tables.stepTable.table->data[j] = static_cast<double>(j) / c.entries;
    tables.stepTable.zeroCrossings = c.zeroCrossings;
    tables.stepTable.oversampling = c.oversampling;

    COscillator carrier(kRate, tables, 3000, COscillator::BandLimited{});
    carrier.SetWaveform(COscillator::kSquare);
    std::vector<double> pitchMod(8192);
    for (size_t i = 0; i < pitchMod.size(); ++i) pitchMod[i] = 3.0 * std::sin(i * 0.003);
    carrier.RenderBandLimited(pitchMod.data(), pitchMod.data(), static_cast<int>(pitchMod.size()));
    for (double v : pitchMod) ASSERT_TRUE(std::isfinite(v));
    EXPECT_LE(carrier.GetPendingCount(), carrier.GetRingSize());
    EXPECT_LE(carrier.GetRingSize(), c.entries + 1);
    // Steps too short for the rearranged taps still correct the frames read as fully rendered ones.
    EXPECT_EQ(RenderPairs(tables, 1000, 5, true), RenderPairs(tables, 1000, 5, false));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, MalformedStepTable,
    ::testing::Values(MalformedStep{"LongerThanItsZeroCrossings", 2, 1, 1000}, MalformedStep{"NoZeroCrossings", 0, 256, 16385},
                      MalformedStep{"NegativeZeroCrossings", -5, 256, 16385}, MalformedStep{"NoOversampling", 32, 0, 16385},
                      MalformedStep{"NegativeOversampling", 32, -3, 16385}, MalformedStep{"NoEntries", 32, 256, 0},
                      MalformedStep{"HugeZeroCrossings", 1 << 30, 256, 100}),
    [](const ::testing::TestParamInfo<MalformedStep>& info) { return std::string(info.param.name); });

}  // namespace
