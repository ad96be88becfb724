// The whole kit against the host's slicing of time: any block lengths, a new sample rate, vanishing values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitInfo.h"
#include "machine/Port.h"
#include "tests/drumkit/KitDriving.h"
#include "tests/support/TestHost.h"
#include "voice/DrumKitVoice.h"

namespace {

constexpr int kRate = 44100;

struct ScriptLine {
    int64_t frame;
    int kind;  // an event kind, or kSetParameter for the host's setParameter before the frame's block
    int index;
    double value;
};
constexpr int kSetParameter = -1;

// Every voice hit, silent and hit again; the snare's tones outlasting its noise (Tone 0); clap retriggers; a
// crash hit again while its wash still decays; hats over each other. Input parameters of voice settings land
// on frames off the 4-frame grid, each while its voice is silent from the start of any block holding the frame
// (the kit applies them at the start of their block). Level and Balance, read once per block, change on frame 0.
const std::vector<ScriptLine>& RichScript() {
    static const std::vector<ScriptLine> script = {
        {0, kSetParameter, 8, 0.0},      {0, kSetParameter, 2, 0.3},      {0, kSetParameter, 32, 0.8},
        {0, EventParameter, 23, 0.9},    {5, EventNoteOff, 44, 0},        {5, EventNoteOn, 44, 1.0},
        {1001, EventTrigger, 1, 0},      {2003, EventNoteOn, 46, 0.5},    {2503, EventTrigger, 1, 0},
        {3001, EventNoteOn, 36, 1.0},    {4003, EventTrigger, 4, 0},      {6007, EventTrigger, 5, 0},
        {7001, EventTrigger, 6, 0},      {8003, EventTrigger, 6, 0},      {8005, EventNoteOn, 50, 0.7},
        {9001, EventTrigger, 5, 0},      {11003, EventTrigger, 7, 0},     {12001, EventTrigger, 8, 0},
        {12001, EventTrigger, 9, 0},     {12500, EventTrigger, 7, 0},     {14003, EventTrigger, 10, 0},
        {14003, EventParameter, 5, 0.9}, {20002, EventTrigger, 1, 0},     {30001, EventParameter, 13, 0.1},
        {30001, EventTrigger, 6, 0},     {33001, EventParameter, 4, 0.3}, {40001, EventTrigger, 0, 0},
        {40009, EventTrigger, 10, 0},    {41003, EventTrigger, 0, 0},     {45001, EventParameter, 28, 0.1},
        {45007, EventTrigger, 2, 0},     {50002, EventNoteOn, 36, 1.0},   {50003, EventParameter, 18, 0.25},
        {57003, EventParameter, 34, 0.2}, {60001, EventTrigger, 9, 0},    {60005, EventTrigger, 4, 0},
        {62003, EventTrigger, 9, 0},     {70001, EventParameter, 37, 1.0}, {70001, EventTrigger, 7, 0},
        {75003, EventTrigger, 10, 0},
    };
    return script;
}
constexpr int64_t kScriptFrames = 110000;

// One Work of the kit, its two channels appended interleaved.
void WorkInto(CDrumKit& kit, int frames, std::vector<double>* out) {
    kit.Work();
    CAudioBuffer* buffer = kit.Port(1)->Audio();
    for (int i = 0; i < frames; ++i) {
        out->push_back(buffer->Channel(0)[i]);
        out->push_back(buffer->Channel(1)[i]);
    }
}

// The script on a fresh thread through a fresh kit, block lengths taken from `blocks` in turn.
std::vector<double> Play(const std::vector<ScriptLine>& script, const std::vector<int>& blocks, int64_t frames) {
    return OnFreshThread([&] {
        const int longest = *std::max_element(blocks.begin(), blocks.end());
        CTestHost host(kRate, longest);
        CDrumKitInfo info(&host);
        CDrumKit kit(&host, &info);
        std::vector<double> out;
        for (int64_t start = 0, b = 0; start < frames; ++b) {
            const int length = blocks[b % blocks.size()];
            if (length != kit.BlockSize()) kit.SetBlockSize(length);
            for (const ScriptLine& line : script)
                if (line.kind == kSetParameter && line.frame >= start && line.frame < start + length)
                    kit.SetParameter(line.index, line.value);
            for (const ScriptLine& line : script)
                if (line.kind != kSetParameter && line.frame >= start && line.frame < start + length)
                    Send(kit, line.kind, line.index, line.value, static_cast<int>(line.frame - start));
            WorkInto(kit, static_cast<int>(std::min<int64_t>(length, frames - start)), &out);
            start += length;
        }
        return out;
    });
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

int64_t FirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return static_cast<int64_t>(i / 2);
    return a.size() == b.size() ? -1 : static_cast<int64_t>(n / 2);
}

bool AnySound(const std::vector<double>& samples) {
    return std::any_of(samples.begin(), samples.end(), [](double s) { return s != 0.0; });
}

bool IsSubnormal(double s) { return s != 0 && std::fabs(s) < DBL_MIN; }
bool IsSubnormal(float s) { return s != 0 && std::fabs(s) < FLT_MIN; }

}  // namespace

// The property the kit owes its hosts: the same events on the same frames give the same samples, bit for bit,
// whatever lengths the blocks have, fixed or changing from block to block.
TEST(KitBlocks, OneScriptGivesTheSameSamplesAtEveryBlockLength) {
    const std::vector<double> reference = Play(RichScript(), {4096}, kScriptFrames);
    ASSERT_EQ(reference.size(), static_cast<size_t>(2 * kScriptFrames));
    ASSERT_TRUE(AnySound(std::vector<double>(reference.end() - 2 * 10000, reference.end()))) << "the crash rings on";
    const std::vector<std::vector<int>> patterns = {
        {1}, {3}, {64}, {256}, {333}, {1024}, {1, 3, 64, 256, 333, 1024, 4096, 17, 100, 613, 37}};
    for (const std::vector<int>& blocks : patterns) {
        const std::vector<double> other = Play(RichScript(), blocks, kScriptFrames);
        EXPECT_TRUE(SameBits(other, reference)) << "blocks of " << blocks[0] << (blocks.size() > 1 ? " and on" : "")
                                                << ", first difference at frame " << FirstDifference(other, reference);
    }
}

// Every voice ringing at 192 kHz when the rate drops to 22.05 kHz: the next hit sounds exactly as on a kit
// built at 22.05 kHz that rendered as many blocks (so both draw the same noise).
TEST(KitBlocks, ANewSampleRateStartsEveryVoiceClean) {
    constexpr int kBlock = 512, kBefore = 20, kAfter = 240;
    const auto play = [&](int firstRate, bool ringing) {
        return OnFreshThread([&] {
            CTestHost host(firstRate, kBlock);
            CDrumKitInfo info(&host);
            CDrumKit kit(&host, &info);
            std::vector<double> before, after;
            for (int v = 0; v < kKitVoiceCount && ringing; ++v) Send(kit, EventTrigger, v, 1.0, v);
            for (int b = 0; b < kBefore; ++b) WorkInto(kit, kBlock, &before);
            kit.SetSampleRate(22050);
            for (int v = 0; v < kKitVoiceCount; ++v) EXPECT_TRUE(kit.Voice(v)->IsSilent()) << v;
            for (int v = 0; v < kKitVoiceCount; ++v) Send(kit, EventTrigger, v, 1.0, 3 + v);
            for (int b = 0; b < kAfter; ++b) WorkInto(kit, kBlock, &after);
            return after;
        });
    };
    const std::vector<double> changed = play(192000, true);
    ASSERT_TRUE(AnySound(changed));
    EXPECT_TRUE(SameBits(changed, play(22050, false)));
}

// Told the rate it already has, the kit keeps its voices ringing.
TEST(KitBlocks, TheSameSampleRateAgainSilencesNothing) {
    CTestHost host(kRate, 512);
    CDrumKitInfo info(&host);
    CDrumKit kit(&host, &info);
    for (int v = 0; v < kKitVoiceCount; ++v) Send(kit, EventTrigger, v, 1.0, v);
    kit.Work();
    kit.SetSampleRate(kRate);
    for (int v = 0; v < kKitVoiceCount; ++v) EXPECT_FALSE(kit.Voice(v)->IsSilent()) << v;
}

// A value below the smallest normal single-precision number, through setParameter or an input event, on any
// index, is stored as 0; nothing the kit renders then is subnormal in double or in single precision.
TEST(KitBlocks, ValuesTooSmallForSinglePrecisionAreStoredAsZero) {
    for (double tiny : {1e-40, static_cast<double>(FLT_MIN / 2), -1e-40}) {
        for (bool asEvent : {false, true}) {
            const std::vector<double> out = OnFreshThread([&] {
                CTestHost host(kRate, 512);
                CDrumKitInfo info(&host);
                CDrumKit kit(&host, &info);
                std::vector<double> samples;
                for (int index = 0; index < kParameterCount; ++index) {
                    const double before = kit.GetParameter(index);
                    if (asEvent) {
                        Send(kit, EventParameter, index, tiny, 100);
                        kit.Work();
                    } else {
                        kit.SetParameter(index, tiny);
                    }
                    EXPECT_EQ(kit.GetParameter(index), 0.0) << index;
                    EXPECT_FALSE(std::signbit(kit.GetParameter(index))) << index;
                    for (int v = 0; v < kKitVoiceCount; ++v) Send(kit, EventTrigger, v, 1.0, v);
                    for (int b = 0; b < 8; ++b) WorkInto(kit, 512, &samples);
                    kit.SetParameter(index, before);
                }
                return samples;
            });
            ASSERT_TRUE(AnySound(out));
            size_t subnormal = 0;
            for (double s : out) subnormal += IsSubnormal(s) || IsSubnormal(static_cast<float>(s));
            EXPECT_EQ(subnormal, 0u) << tiny << (asEvent ? " as input events" : " through SetParameter");
        }
    }
    CTestHost host(kRate, 512);
    CDrumKitInfo info(&host);
    CDrumKit kit(&host, &info);
    kit.SetParameter(2, FLT_MIN);
    EXPECT_EQ(kit.GetParameter(2), static_cast<double>(FLT_MIN)) << "the smallest normal value is kept";
}
