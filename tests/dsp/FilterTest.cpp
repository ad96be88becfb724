// Recursive filter: frequency clamp, resonance, responses, cascade, modulation timing and subnormal flushing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/dsp/SignalAnalysis.h"
#include "voice/Filter.h"
#include "voice/Pitch.h"

namespace {

// Checks CFilter by rendering short synthetic signals and comparing the output with closed-form
// gains or with a second filter driven another way. Impulses and generated noise go in, Filtered
// runs them through Render, and the result is judged either by dsptest::ResponseMagnitude or
// sample by sample with exact equality. A CFilter keeps its section state, coefficients and update
// countdown between calls, so tests that compare two filters initialise both alike and feed both
// the same samples in the same order. The later tests hold the combined render forms to the bits
// of separate calls.
constexpr int kRate = 44100;
const CFilter::Type kAllTypes[] = {CFilter::LowPass, CFilter::HighPass, CFilter::BandPass, CFilter::BandReject};

std::vector<double> Impulse(int count) {
    // The count must be at least 1, since the first sample is written unconditionally.
    std::vector<double> x(count, 0.0);
    x[0] = 1.0;
    return x;
}

std::vector<double> Noise(int count) {
    std::vector<double> x(count);
    // The fixed seed makes each call with the same count return the same samples, so separately
    // built filters can be fed identical noise.
    uint32_t state = 12345;
    for (double& v : x) {
        // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
        state = state * 1664525u + 1013904223u;
        // Maps the 32-bit state to [-1, 1): state 0 gives -1 and state 2^31 gives 0.
        v = static_cast<double>(state) / 4294967296.0 * 2.0 - 1.0;
    }
    return x;
}

// The signal is taken by value because Render works in place, so the caller's input survives for a
// second filter. The filter is taken by reference and keeps its state, so a further call continues
// where this one ended. A non-null pitchMod has to cover the whole signal.
std::vector<double> Filtered(CFilter& filter, std::vector<double> signal, const double* pitchMod = nullptr) {
    filter.Render(static_cast<int>(signal.size()), signal.data(), pitchMod);
    return signal;
}

// Builds a new filter for each response, so nothing rings over from an earlier one. The default
// 32768 samples give the response time to decay, which ResponseMagnitude relies on because it sums
// just the samples it is given.
std::vector<double> ImpulseResponse(int type, int cascade, double hz, double resonance, int length = 1 << 15) {
    CFilter filter;
    filter.Init(kRate, type, cascade, FrequencyToPitch(hz), resonance);
    return Filtered(filter, Impulse(length));
}

TEST(Filter, ModulatedCutoffIsHeldAtExactlyAQuarterOfTheRate) {
    // At 7040 Hz the quarter rate 1760 Hz is pitch 7 exactly, so a filter can be built right on it.
    const int rate = 7040;
    // Pitch counts octaves, with 5 at 440 Hz and 7 at 1760 Hz. The modulated filter asks for pitch
    // 5 + 6 = 11, or 28160 Hz, and the last one for pitch 12, or 56320 Hz; both must give the bits
    // of the filter built right on the limit.
    for (int type : kAllTypes) {
        CFilter reference;
        reference.Init(rate, type, 0, 7.0, 1.0);
        const std::vector<double> expected = Filtered(reference, Impulse(256));
        // The comparisons below mean something only if the reference itself sits on the limit,
        // hence the assertion.
        ASSERT_EQ(reference.GetCutoff(), 1760.0);

        CFilter modulated;
        modulated.Init(rate, type, 0, 5.0, 1.0);
        const std::vector<double> pitchMod(256, 6.0);
        EXPECT_EQ(Filtered(modulated, Impulse(256), pitchMod.data()), expected) << "type " << type;
        EXPECT_EQ(modulated.GetCutoff(), rate / 4.0);

        CFilter tooHigh;
        tooHigh.Init(rate, type, 0, 12.0, 1.0);
        EXPECT_EQ(Filtered(tooHigh, Impulse(256)), expected) << "type " << type;
    }
}

TEST(Filter, CutoffBelowOneHertzRunsAtOneHertz) {
    for (int type : kAllTypes) {
        // Renders the same noise at base pitch 5 (440 Hz) plus a constant octave offset. An offset
        // of -9 gives 440 / 512 = 0.86 Hz, so anything below it is under the 1 Hz floor.
        auto render = [type](double offset) {
            CFilter filter;
            filter.Init(kRate, type, 0, 5.0, 0.0);
            const std::vector<double> pitchMod(64, offset);
            std::vector<double> out = Filtered(filter, Noise(64), pitchMod.data());
            if (offset < -9) {
                // Read after rendering, because the modulated cutoff is computed during Render.
                EXPECT_EQ(filter.GetCutoff(), 1.0);
            }
            return out;
        };
        // Offsets of -20 and -40 octaves ask for very different cutoffs, so equal output shows
        // that both were held at the floor. The -8.7 case shows that the floor does not reach
        // further up than it should.
        const std::vector<double> clamped = render(-20.0);
        EXPECT_EQ(render(-40.0), clamped) << "type " << type;
        EXPECT_NE(render(-8.7), clamped) << "type " << type;  // 1.06 Hz is above the clamp
    }
}

TEST(Filter, ResonanceSetsBandwidthFactorDampingAndOutputGain) {
    struct ResonanceCase {
        double resonance, bandwidthFactor, outputGain;
    };
    // The bandwidth factor is 10^(-resonance / 10) and the output gain is its square root:
    // resonance 3 gives 10^-0.3 = 0.5012 and sqrt(0.5012) = 0.7079.
    const ResonanceCase cases[] = {{0, 1.0, 1.0}, {3, 0.50118723362727224, 0.70794578438413791}};
    for (const ResonanceCase& c : cases) {
        CFilter filter;
        filter.Init(kRate, CFilter::BandPass, 0, FrequencyToPitch(1000), c.resonance);
        EXPECT_DOUBLE_EQ(filter.GetBandwidthFactor(), c.bandwidthFactor);
        // Exact equality pins this very constant, which leaves sqrt(2) in the eighth decimal
        // (1.41421354 against 1.41421356). Writing std::sqrt(2.0) here would break the comparison.
        EXPECT_EQ(filter.GetDamping(), 1.4142135381698608 * filter.GetBandwidthFactor());

        // Measured: the band-pass peaks at the output gain on its centre, f * B wide at -3 dB.
        const std::vector<double> h = ImpulseResponse(CFilter::BandPass, 0, 1000, c.resonance);
        const double peak = dsptest::ResponseMagnitude(h, 1000, kRate);
        EXPECT_NEAR(peak, c.outputGain, 1e-4) << "resonance " << c.resonance;
        // Bisects for the frequency where the response crosses peak / sqrt(2). With rising true, a
        // midpoint inside the band becomes the upper bound, which closes in on the lower edge;
        // with rising false it becomes the lower bound, which closes in on the upper edge. Forty
        // halvings shrink even the 9000 Hz bracket to about 1e-8 Hz.
        auto edge = [&](double below, double above, bool rising) {
            for (int k = 0; k < 40; ++k) {
                const double mid = 0.5 * (below + above);
                const bool inside = dsptest::ResponseMagnitude(h, mid, kRate) > peak / std::sqrt(2.0);
                ((inside == rising) ? above : below) = mid;
            }
            return 0.5 * (below + above);
        };
        // The centre, 1000 Hz, bounds both brackets, so each holds one edge. For resonance 3 the
        // expected width is 1000 * 0.5012, about 501 Hz.
        const double width = edge(1000, 10000, false) - edge(10, 1000, true);
        EXPECT_NEAR(width, 1000 * c.bandwidthFactor, 5.0) << "resonance " << c.resonance;
    }
}

TEST(Filter, DcGainOfEachType) {
    struct DcCase {
        int type;
        double gain;
    };
    const DcCase cases[] = {
        {CFilter::LowPass, 1.0}, {CFilter::HighPass, 0.0}, {CFilter::BandPass, 0.0}, {CFilter::BandReject, 1.0}};
    for (const DcCase& c : cases) {
        for (int cascade : {0, 1}) {
            CFilter filter;
            filter.Init(kRate, c.type, cascade, FrequencyToPitch(1000), 0.0);
            // A constant input of 1 settles to the gain at 0 Hz, so the last of 20000 samples,
            // about 0.45 s in, is the measurement. The expected gains are 0 or 1, which squaring
            // leaves alone, so one table serves both cascade settings.
            const std::vector<double> out = Filtered(filter, std::vector<double>(20000, 1.0));
            EXPECT_NEAR(out.back(), c.gain, 1e-9) << "type " << c.type << " cascade " << cascade;
        }
    }
}

TEST(Filter, CutoffLiesThreeDecibelsDown) {
    struct ResponseCase {
        int type, cascade;
        double hz, magnitude, tolerance;
    };
    const double halfPower = std::sqrt(0.5);
    // The hz column is where the response is measured; the cutoff is 1000 Hz throughout. Two
    // sections multiply, so 0.7071 becomes 0.5 at the cutoff. One section falls with the square of
    // the frequency ratio: the high-pass at 100 Hz passes (100 / 1000)^2 = 0.01.
    const ResponseCase cases[] = {
        {CFilter::LowPass, 0, 1000, halfPower, 1e-4},  {CFilter::HighPass, 0, 1000, halfPower, 1e-4},
        {CFilter::LowPass, 1, 1000, 0.5, 1e-4},        {CFilter::HighPass, 1, 1000, 0.5, 1e-4},
        {CFilter::LowPass, 0, 100, 1.0, 1e-3},         {CFilter::HighPass, 0, 100, 0.01, 1e-3},
        {CFilter::LowPass, 0, 10000, 0.01, 0.005},     {CFilter::BandReject, 0, 1000, 0.0, 1e-3},
    };
    for (const ResponseCase& c : cases) {
        const std::vector<double> h = ImpulseResponse(c.type, c.cascade, 1000, 0.0);
        EXPECT_NEAR(dsptest::ResponseMagnitude(h, c.hz, kRate), c.magnitude, c.tolerance)
            << "type " << c.type << " cascade " << c.cascade << " at " << c.hz << " Hz";
    }
}

TEST(Filter, CascadeRunsTwoIdenticalSectionsInSeries) {
    const std::vector<double> input = Noise(4096);
    std::vector<double> pitchMod(4096);
    // Sweeps the cutoff one octave either way, from 1000 to 4000 Hz, so the two sections must also
    // take their updates on the same samples.
    for (size_t i = 0; i < pitchMod.size(); ++i) pitchMod[i] = std::sin(i * 0.01);
    for (int type : kAllTypes) {
        CFilter fourPole, firstHalf, secondHalf;
        fourPole.Init(kRate, type, 1, FrequencyToPitch(2000), 0.0);
        firstHalf.Init(kRate, type, 0, FrequencyToPitch(2000), 0.0);
        secondHalf.Init(kRate, type, 0, FrequencyToPitch(2000), 0.0);
        // Both halves get the same modulation from sample 0. The comparison is exact, so the
        // cascade must do the same arithmetic in the same order as two separate passes.
        const std::vector<double> series =
            Filtered(secondHalf, Filtered(firstHalf, input, pitchMod.data()), pitchMod.data());
        EXPECT_EQ(Filtered(fourPole, input, pitchMod.data()), series) << "type " << type;
    }
}

TEST(Filter, DecayingTailsFlushToExactZeroWithoutSubnormals) {
    for (int type : {CFilter::LowPass, CFilter::HighPass, CFilter::BandPass}) {
        for (int cascade : {0, 1}) {
            const std::vector<double> tail = ImpulseResponse(type, cascade, 1000, 0.0, 40000);
            // Start of the current run of zeros, with tail.size() meaning there is none. A
            // non-zero sample cancels the run, so a lone zero crossing does not count: 1, 0, 0.5,
            // 0, 0 ends with 3. A tail still sounding at the end leaves 40000 and fails the check
            // below.
            size_t silentFrom = tail.size();
            for (size_t i = 0; i < tail.size(); ++i) {
                // min() is the smallest normal double, about 2.2e-308, so this rejects any
                // non-zero value below it while letting exact zeros pass.
                ASSERT_FALSE(tail[i] != 0.0 && std::fabs(tail[i]) < std::numeric_limits<double>::min())
                    << "subnormal at " << i << " type " << type << " cascade " << cascade;
                if (tail[i] != 0.0) {
                    silentFrom = tail.size();
                } else if (silentFrom == tail.size()) {
                    silentFrom = i;
                }
            }
            EXPECT_LT(silentFrom, 30000u) << "type " << type << " cascade " << cascade;
        }
    }
}

TEST(Filter, ModulationIsFollowedOnEveryFourthSampleAcrossCalls) {
    const int count = 1000;
    const std::vector<double> input = Noise(count);
    std::vector<double> sparse(count), held(count);
    for (int i = 0; i < count; ++i) {
        // The integer division holds one value for each group of four: samples 4 to 7 all get 2 *
        // sin(0.05).
        const double atUpdate = 2.0 * std::sin((i / 4) * 0.05);
        // An offset of 9 octaves would push the 800 Hz cutoff up to the quarter-rate limit, so
        // reading one of these entries would clearly change the output.
        sparse[i] = i % 4 == 0 ? atUpdate : 9.0;  // values between updates are never read
        held[i] = atUpdate;
    }
    // Each type: one call computes its many updates together, the short pieces mostly one at a time.
    for (const CFilter::Type type : kAllTypes) {
        CFilter oneCall, inPieces;
        oneCall.Init(kRate, type, 0, FrequencyToPitch(800), 1.0);
        inPieces.Init(kRate, type, 0, FrequencyToPitch(800), 1.0);
        const std::vector<double> expected = Filtered(oneCall, input, sparse.data());

        std::vector<double> pieces = input;
        // Piece lengths run 1 to 7 and start over, giving starts 0, 1, 3, 6, 10, 15, 21, 28. Most
        // calls therefore begin inside a group of four, and the countdown has to carry over from
        // the call before.
        for (int start = 0, length = 1; start < count; start += length, length = length % 7 + 1) {
            // Cuts the last piece to fit: at start 995 the length is 6 but 5 samples remain.
            const int n = std::min(length, count - start);
            inPieces.Render(n, pieces.data() + start, held.data() + start);
        }
        EXPECT_EQ(pieces, expected) << "type " << type;

        // Without modulation the coefficients of the last update stay until a rate change.
        const double lastCutoff = inPieces.GetCutoff();
        Filtered(inPieces, Impulse(16));
        EXPECT_EQ(inPieces.GetCutoff(), lastCutoff) << "type " << type;
    }
}

// Also when the cutoff is held at 1 Hz at both rates: the same cutoff, other coefficients.
TEST(Filter, SampleRateChangeRecomputesTheCoefficients) {
    // Twenty octaves below 3000 Hz is about 0.003 Hz, far under the 1 Hz floor at either rate.
    const std::vector<double> heldAtOneHertz(512, -20.0);
    const double* const modulations[] = {nullptr, heldAtOneHertz.data()};
    for (const double* pitchMod : modulations) {
        CFilter reference, changed;
        reference.Init(22050, CFilter::LowPass, 0, FrequencyToPitch(3000), 2.0);
        changed.Init(kRate, CFilter::LowPass, 0, FrequencyToPitch(3000), 2.0);
        // Silence keeps the section state at zero, so the outputs compared below can differ
        // through the coefficients alone. Its 32 samples are a whole number of four-sample
        // updates.
        Filtered(changed, std::vector<double>(32, 0.0), pitchMod);  // computes the 44.1 kHz coefficients
        changed.SetSampleRate(22050);
        EXPECT_EQ(Filtered(changed, Impulse(512), pitchMod), Filtered(reference, Impulse(512), pitchMod));
    }
}

// A reset filter forgets its sections and its modulation countdown: it filters as a newly built one.
TEST(Filter, ResetStartsLikeANewFilter) {
    // 1001 is 4 * 250 + 1, so the first render ends one sample into an update group.
    const std::vector<double> pitchMod(1001, 0.5);
    CFilter reset, fresh;
    reset.Init(kRate, CFilter::LowPass, 1, FrequencyToPitch(1200), 3.0);
    fresh.Init(kRate, CFilter::LowPass, 1, FrequencyToPitch(1200), 3.0);
    Filtered(reset, Noise(1001), pitchMod.data());  // sections ringing, countdown mid-way
    reset.Reset();
    EXPECT_EQ(Filtered(reset, Impulse(1001), pitchMod.data()), Filtered(fresh, Impulse(1001), pitchMod.data()));
}

}  // namespace

namespace {

// Two filters run in series in one pass give the bits of one Render after the other, with and without
// modulation, across calls of odd lengths (the update countdown carries over), and hand out the signal
// between them.
// Noise in [-0.5, 0.5) from a linear congruential generator, and a slow sine sweep of the given depth.
void FillNoiseAndSweep(std::vector<double>& noise, std::vector<double>& sweep, uint32_t seed, double depth) {
    // Drops the low 8 bits and divides the remaining 24 by 2^24, so every sample is an exact
    // double. Different seeds give the tests different noise.
    uint32_t state = seed;
    // The loop runs over the noise but also writes the sweep, so sweep must be at least as long.
    for (size_t i = 0; i < noise.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        noise[i] = static_cast<double>(state >> 8) / (1u << 24) - 0.5;
        sweep[i] = depth * std::sin(0.01 * static_cast<double>(i));
    }
}

TEST(Filter, InSeriesMatchesOneAfterTheOther) {
    std::vector<double> noise(1500), sweep(1500);
    FillNoiseAndSweep(noise, sweep, 7, 2.0);
    const double* const modulations[] = {nullptr, sweep.data()};
    // Sections of the first and the second filter: two and one, one and two, one each, two each.
    const int cascades[][2] = {{1, 0}, {0, 1}, {0, 0}, {1, 1}};
    for (const auto& cascade : cascades) {
        for (const double* modulation : modulations) {
            // New filters for each of the eight combinations, because state left from one would
            // leak into the next. The 1 filters render separately and the 2 filters together.
            CFilter a1, b1, a2, b2;
            a1.Init(kRate, CFilter::LowPass, cascade[0], FrequencyToPitch(4000), 3);
            a2.Init(kRate, CFilter::LowPass, cascade[0], FrequencyToPitch(4000), 3);
            b1.Init(kRate, CFilter::BandPass, cascade[1], 4.0, 0);
            b2.Init(kRate, CFilter::BandPass, cascade[1], 4.0, 0);
            std::vector<double> separate = noise, together = noise, between(noise.size()), expectedBetween;
            // Lengths grow 1, 7, 13 and so on, so the starts 0, 1, 8, 21 fall at changing places
            // in the four-sample update group. The last call is cut from 133 samples to the 92
            // left at 1408.
            for (int start = 0, length = 1; start < static_cast<int>(noise.size()); start += length, length += 6) {
                const int count = std::min(length, static_cast<int>(noise.size()) - start);
                const double* pitchMod = modulation != nullptr ? modulation + start : nullptr;
                a1.Render(count, separate.data() + start, nullptr);
                // Has to run between the two Render calls: the second overwrites this stretch in
                // place, and the signal between the filters would be lost.
                expectedBetween.insert(expectedBetween.end(), separate.begin() + start,
                                       separate.begin() + start + count);
                b1.Render(count, separate.data() + start, pitchMod);
                CFilter::RenderInSeries(a2, nullptr, b2, pitchMod, count, together.data() + start,
                                        between.data() + start);
            }
            EXPECT_TRUE(std::equal(separate.begin(), separate.end(), together.begin()))
                << "cascades " << cascade[0] << " " << cascade[1];
            EXPECT_TRUE(std::equal(expectedBetween.begin(), expectedBetween.end(), between.begin()))
                << "cascades " << cascade[0] << " " << cascade[1];
        }
    }
}

}  // namespace

namespace {

// Independent filters in one pass give the bits of each one's own Render, modulated or not, across
// calls of odd lengths.
TEST(Filter, SideBySideFormsMatchEachOnItsOwn) {
    std::vector<double> noise(1500), sweep(1500);
    FillNoiseAndSweep(noise, sweep, 11, 1.5);
    CFilter a1, b1, a2, b2;
    a1.Init(kRate, CFilter::BandPass, 0, FrequencyToPitch(1050), 0);
    a2.Init(kRate, CFilter::BandPass, 0, FrequencyToPitch(1050), 0);
    b1.Init(kRate, CFilter::HighPass, 1, FrequencyToPitch(2049), 2);
    b2.Init(kRate, CFilter::HighPass, 1, FrequencyToPitch(2049), 2);
    std::vector<double> firstAlone = noise, secondAlone = noise, first = noise, second = noise;
    // Lengths 1, 6, 11, 16 give starts 0, 1, 7, 18, 34, which cover all four positions in an
    // update group.
    for (int start = 0, length = 1; start < static_cast<int>(noise.size()); start += length, length += 5) {
        const int count = std::min(length, static_cast<int>(noise.size()) - start);
        a1.Render(count, firstAlone.data() + start, sweep.data() + start);
        b1.Render(count, secondAlone.data() + start, nullptr);
        // Just the first filter is modulated, and the second has two sections against its one, so
        // the two sides differ in both respects within one call.
        CFilter::RenderSideBySide(a2, first.data() + start, sweep.data() + start, b2, second.data() + start, nullptr,
                                  count);
    }
    EXPECT_TRUE(std::equal(firstAlone.begin(), firstAlone.end(), first.begin()));
    EXPECT_TRUE(std::equal(secondAlone.begin(), secondAlone.end(), second.begin()));

    // A pair in series with a third filter beside it.
    CFilter c1, d1, e1, c2, d2, e2;
    for (CFilter* low : {&c1, &c2}) low->Init(kRate, CFilter::LowPass, 0, FrequencyToPitch(1200), 0);
    for (CFilter* band : {&d1, &d2}) band->Init(kRate, CFilter::BandPass, 0, FrequencyToPitch(800), 3);
    for (CFilter* low : {&e1, &e2}) low->Init(kRate, CFilter::LowPass, 0, FrequencyToPitch(300), 0);
    // The sweep serves as audio here, giving the filter beside the pair a different input, so
    // mixed-up buffers would show.
    std::vector<double> pairAlone = noise, besideAlone = sweep, pair = noise, beside = sweep;
    for (int start = 0, length = 1; start < static_cast<int>(noise.size()); start += length, length += 5) {
        const int count = std::min(length, static_cast<int>(noise.size()) - start);
        // The pair's reference is RenderInSeries, which InSeriesMatchesOneAfterTheOther holds to
        // separate Render calls.
        CFilter::RenderInSeries(c1, nullptr, d1, nullptr, count, pairAlone.data() + start, nullptr);
        e1.Render(count, besideAlone.data() + start, nullptr);
        CFilter::RenderInSeriesBeside(c2, d2, pair.data() + start, e2, beside.data() + start, count);
    }
    EXPECT_TRUE(std::equal(pairAlone.begin(), pairAlone.end(), pair.begin()));
    EXPECT_TRUE(std::equal(besideAlone.begin(), besideAlone.end(), beside.begin()));
}

}  // namespace

namespace {

// Tails decaying through the subnormal range to rest at 0 give the same bits in the paired forms as alone:
// a lane flushes as the scalar filter does and, once at 0, stays there with its partner still ringing.
TEST(Filter, PairedTailsFlushAsEachAlone) {
    const int count = 40000;
    std::vector<double> shortTail = Impulse(count), longTail(count, 0.0);
    // Until this impulse the second side rests at 0 while the first rings, and later the roles
    // swap, so each side is tested at rest beside an active partner.
    longTail[20000] = 1.0;  // still ringing while the other rests
    CFilter a1, b1, a2, b2;
    a1.Init(kRate, CFilter::BandPass, 0, FrequencyToPitch(3000), 0);
    a2.Init(kRate, CFilter::BandPass, 0, FrequencyToPitch(3000), 0);
    b1.Init(kRate, CFilter::LowPass, 0, FrequencyToPitch(200), 0);
    b2.Init(kRate, CFilter::LowPass, 0, FrequencyToPitch(200), 0);
    std::vector<double> firstAlone = Filtered(a1, shortTail), secondAlone = Filtered(b1, longTail);
    std::vector<double> first = shortTail, second = longTail;
    CFilter::RenderSideBySide(a2, first.data(), nullptr, b2, second.data(), nullptr, count);
    EXPECT_EQ(first, firstAlone);
    EXPECT_EQ(second, secondAlone);

    CFilter c1, d1, c2, d2;
    for (CFilter* low : {&c1, &c2}) low->Init(kRate, CFilter::LowPass, 0, FrequencyToPitch(5000), 0);
    // The 100 Hz high-pass decays far more slowly than the 5000 Hz low-pass feeding it, so the
    // second filter goes on ringing after its input has reached 0.
    for (CFilter* high : {&d1, &d2}) high->Init(kRate, CFilter::HighPass, 0, FrequencyToPitch(100), 0);
    std::vector<double> series = Filtered(d1, Filtered(c1, shortTail)), together = shortTail;
    CFilter::RenderInSeries(c2, nullptr, d2, nullptr, count, together.data(), nullptr);
    EXPECT_EQ(together, series);
}

}  // namespace
