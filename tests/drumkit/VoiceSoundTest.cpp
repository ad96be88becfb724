// The bass drum, snare drum and toms measured from their renders: pitch, tone frequencies, lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "voices/BassDrum.h"
#include "voices/SnareDrum.h"
#include "voices/TomDrum.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;
constexpr double kPi = 3.14159265358979323846;

CControlEvent Parameter(int index, double value) {
    CControlEvent event{};
    event.kind = EventParameter;
    event.index = index;
    event.value = value;
    return event;
}

CControlEvent Hit() {
    CControlEvent event{};
    event.kind = EventTrigger;
    return event;
}

void Queue(CDrumKitVoice& voice, std::vector<CControlEvent> events) {
    for (const CControlEvent& event : events) voice.EventQueue()->PushEvent(&event);
}

// The voice alone at unit gains with silent noise, so only its tones sound.
std::vector<double> RenderTones(CDrumKitVoice& voice, int frames) {
    const int block = voice.BlockSize();
    std::vector<double> noise(block, 0.0), left(block), right(block), out;
    while (static_cast<int>(out.size()) < frames) {
        std::fill(left.begin(), left.end(), 0.0);
        voice.Process(left.data(), right.data(), noise.data(), 1.0, 1.0);
        out.insert(out.end(), left.begin(), left.end());
    }
    out.resize(frames);
    return out;
}

// Sign changes in [from, to), linearly interpolated to fractions of a frame; silence (exact zeros) has none.
std::vector<double> ZeroCrossings(const std::vector<double>& s, int from, int to) {
    std::vector<double> crossings;
    for (int i = from; i + 1 < to && i + 1 < static_cast<int>(s.size()); ++i)
        if ((s[i] < 0 && s[i + 1] > 0) || (s[i] > 0 && s[i + 1] < 0)) crossings.push_back(i + s[i] / (s[i] - s[i + 1]));
    return crossings;
}

// A curved decay from 1 to 0 over phase 0..1: fast at first for a negative curve.
double CurvedDecay(double phase, double curve) { return 1 - (1 - std::exp(phase * curve)) / (1 - std::exp(curve)); }

// Whether the voice has fallen silent after rendering its first block of `frames` frames.
bool SilentAfterOneBlock(CDrumKitVoice& voice, int frames) {
    std::vector<double> left(frames), right(frames), noise(frames, 0.0);
    voice.Process(left.data(), right.data(), noise.data(), 1.0, 1.0);
    return voice.IsSilent();
}

}  // namespace

struct SweepCase {
    double tune;
    double startHz;
};

class BassDrumSweep : public testing::TestWithParam<SweepCase> {};

// The tone's pitch falls along curve -6 over the Decay time, from the tuned start towards 50 Hz. The click rings
// for a few milliseconds, so the half-cycles are measured from 10 ms on.
TEST_P(BassDrumSweep, FollowsTheSweepFromTheTunedStart) {
    const double kDecaySeconds = 0.5;  // Decay 1
    CBassDrum drum(kRate, kBlock);
    Queue(drum, {Parameter(0, GetParam().tune), Parameter(3, 0), Parameter(4, 1), Hit()});
    const std::vector<double> s = RenderTones(drum, kRate / 10);
    const std::vector<double> c = ZeroCrossings(s, kRate / 100, 8 * kRate / 100);
    ASSERT_GT(c.size(), 8u);
    for (size_t k = 0; k + 1 < c.size(); ++k) {
        const double t = (c[k] + c[k + 1]) / 2 / kRate;
        const double measured = kRate / (2 * (c[k + 1] - c[k]));
        const double expected = 50 * std::pow(GetParam().startHz / 50, CurvedDecay(t / kDecaySeconds, -6));
        EXPECT_NEAR(measured / expected, 1.0, 0.005) << "at " << t << " s";
    }
}

// Once the sweep is over the tone stays at 50 Hz, whatever Tune is; a 20 ms attack keeps it sounding past it.
TEST_P(BassDrumSweep, RestsAt50HzAfterTheDecay) {
    CBassDrum drum(kRate, kBlock);
    Queue(drum, {Parameter(0, GetParam().tune), Parameter(3, 1), Parameter(4, 1), Hit()});
    const std::vector<double> s = RenderTones(drum, kRate * 6 / 10);
    const std::vector<double> c = ZeroCrossings(s, kRate / 2 + 10, kRate * 6 / 10);
    ASSERT_GE(c.size(), 2u);
    const double frequency = (c.size() - 1) / 2.0 * kRate / (c.back() - c.front());
    EXPECT_NEAR(frequency, 50.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Tune, BassDrumSweep, testing::Values(SweepCase{0, 142}, SweepCase{1, 250}));

// The snare's two tones, read from a spectrum taken along the tones' own bend, so that a constant tuned
// frequency shows as one sharp peak: -0.12f octave before the hit, 0 on it, sagging back along curve -2.
class SnareTones : public testing::TestWithParam<SweepCase> {
protected:
    static double BendOctaves(double seconds) {
        const double sinceHit = seconds - 0.002f;
        const double envelope = sinceHit < 0 ? 0 : CurvedDecay(sinceHit / 0.17f, -2);
        return (envelope - 1) * 0.12f;
    }

    // Spectrum peak between low and high Hz of a window of the render, in time warped by the bend.
    static double PeakAlongBend(const std::vector<double>& s, int from, int count, double low, double high) {
        std::vector<double> warped(count);
        double elapsed = 0;
        for (int n = 0; n < count; ++n) {
            warped[n] = elapsed;
            elapsed += std::pow(2.0, BendOctaves(static_cast<double>(from + n) / kRate)) / kRate;
        }
        double best = low, bestPower = -1;
        for (double f = low; f <= high; f += 0.25) {
            double re = 0, im = 0;
            for (int n = 0; n < count; ++n) {
                const double window = 0.5 - 0.5 * std::cos(2 * kPi * n / count);
                re += window * s[from + n] * std::cos(2 * kPi * f * warped[n]);
                im -= window * s[from + n] * std::sin(2 * kPi * f * warped[n]);
            }
            if (re * re + im * im > bestPower) {
                bestPower = re * re + im * im;
                best = f;
            }
        }
        return best;
    }
};

TEST_P(SnareTones, SoundAtTheTunedFrequenciesInTheRatio330To180) {
    CSnareDrum drum(kRate, kBlock);
    Queue(drum, {Parameter(5, GetParam().tune), Hit()});
    const std::vector<double> s = RenderTones(drum, kRate / 10);
    const int from = 88, count = kRate / 20;  // 50 ms from the hit
    const double tone1 = GetParam().startHz;
    const double tone2 = tone1 / 180 * 330;
    EXPECT_NEAR(PeakAlongBend(s, from, count, tone1 * 0.9, tone1 * 1.1), tone1, tone1 * 0.005);
    EXPECT_NEAR(PeakAlongBend(s, from, count, tone2 * 0.9, tone2 * 1.1), tone2, tone2 * 0.005);
}

INSTANTIATE_TEST_SUITE_P(Tune, SnareTones, testing::Values(SweepCase{0, 140}, SweepCase{1, 220}));

// The tones wait out the 2 ms stick delay (89 frames at 44.1 kHz) while only noise may sound.
TEST(SnareDrum, TonesStartAfterTheStickDelay) {
    CSnareDrum drum(kRate, kBlock);
    Queue(drum, {Parameter(5, 0.5), Hit()});
    const std::vector<double> s = RenderTones(drum, 200);
    int firstSound = -1;
    for (int i = 0; i < 200 && firstSound < 0; ++i)
        if (s[i] != 0) firstSound = i;
    EXPECT_EQ(firstSound, 89);
}

struct LengthCase {
    const char* name;
    std::function<std::unique_ptr<CDrumKitVoice>(int blockSize)> make;
    std::vector<CControlEvent> settings;
    int frames;  // at 44.1 kHz, until the voice falls silent
};

class VoiceLength : public testing::TestWithParam<LengthCase> {};

// A voice built with a block of exactly its length falls silent in that block; one frame less and it still sounds.
TEST_P(VoiceLength, FallsSilentWhenItsDecidingEnvelopeEnds) {
    std::vector<CControlEvent> events = GetParam().settings;
    events.push_back(Hit());
    for (int frames : {GetParam().frames - 1, GetParam().frames}) {
        std::unique_ptr<CDrumKitVoice> voice = GetParam().make(frames);
        Queue(*voice, events);
        EXPECT_EQ(SilentAfterOneBlock(*voice, frames), frames == GetParam().frames) << frames << " frames";
    }
}

// Bass drum: attack + hold + decay of the tone. Snare: the noise's 30 ms attack and its decay. Toms: the body's
// 441 attack and 1764 hold frames and its decay, 13892 frames at the default Decay.
INSTANTIATE_TEST_SUITE_P(
    Voices, VoiceLength,
    testing::Values(
        LengthCase{"BassShortest", [](int block) { return std::make_unique<CBassDrum>(kRate, block); },
                   {Parameter(0, 0), Parameter(3, 0), Parameter(4, 0)}, 45 + 4411},
        LengthCase{"BassLongest", [](int block) { return std::make_unique<CBassDrum>(kRate, block); },
                   {Parameter(0, 1), Parameter(3, 1), Parameter(4, 1)}, 882 + 2206 + 22051},
        LengthCase{"SnareTone0", [](int block) { return std::make_unique<CSnareDrum>(kRate, block); }, {Parameter(8, 0)}, 1323 + 3970},
        LengthCase{"SnareTone1", [](int block) { return std::make_unique<CSnareDrum>(kRate, block); }, {Parameter(8, 1)},
                   1323 + 11908},
        LengthCase{"LowTomDecay0", [](int block) { return std::make_unique<CTomDrum>(kRate, block, CTomDrum::LowTom); },
                   {Parameter(13, 0)}, 441 + 1764 + 10144},
        LengthCase{"MidTomDefault", [](int block) { return std::make_unique<CTomDrum>(kRate, block, CTomDrum::MidTom); },
                   {Parameter(17, 0.5)}, 441 + 1764 + 13892},
        LengthCase{"HighTomDecay1", [](int block) { return std::make_unique<CTomDrum>(kRate, block, CTomDrum::HighTom); },
                   {Parameter(21, 1)}, 441 + 1764 + 17641}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });
