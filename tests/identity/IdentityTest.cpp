// The kit's output, raw doubles, is the same on every evaluation path (plain scalar, SSE2, AVX2) and the same
// as the fingerprint recorded from the plain scalar code: a dense script of every voice, retriggers, every
// parameter and input parameters on odd frames, rendered at two block lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitInfo.h"
#include "drumkit/KitParameters.h"
#include "machine/FixedHost.h"
#include "machine/Port.h"
#include "voice/CpuFeatures.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 3 * kRate;

struct ScriptEvent {
    int frame;
    int kind;
    int index;
    double value;
};

// A small generator of our own, so the script is the same on every build.
class CScriptRandom {
public:
    uint32_t Next() { return state = state * 1664525u + 1013904223u; }
    int Below(int n) { return static_cast<int>((Next() >> 8) % static_cast<uint32_t>(n)); }
    int OddFrameBelow(int n) { return Below(n / 2) * 2 + 1; }

private:
    uint32_t state = 12345;
};

// Every voice hit, retriggered while it rings and hit again after it has fallen silent; notes as well as
// triggers; every parameter changed several times on odd frames, including the ends of its range and values
// beyond them; the cymbal decays long enough that the wash is still running at the next hit.
std::vector<ScriptEvent> DenseScript() {
    CScriptRandom random;
    std::vector<ScriptEvent> script;
    for (int v = 0; v < kKitVoiceCount; ++v) {
        const int first = 1001 + 2 * 613 * v;
        script.push_back({first, EventTrigger, v, 0});
        script.push_back({first + 2 * 911 + 1, EventTrigger, v, 0});                          // while ringing
        script.push_back({first + 4003, EventNoteOn, 36 + v, 100.0f / 127});                 // retrigger as a note
        script.push_back({90001 + 2 * 1777 * v, EventTrigger, v, 0});                         // after a silence
        script.push_back({90001 + 2 * 1777 * v + 2 * random.Below(400) + 1, EventNoteOn, v, 1.0});
    }
    const double values[] = {0.0, 1.0, 0.5, 0.07, 0.93, 0.31, 0.77, -0.25, 1.25};
    for (int index = 0; index < kParameterCount; ++index) {
        for (double value : values)
            script.push_back({random.OddFrameBelow(kFrames - 4096), EventParameter, index, value});
    }
    // Plenty of hits over the whole render, on odd frames.
    for (int n = 0; n < 220; ++n)
        script.push_back({random.OddFrameBelow(kFrames - 4096), EventTrigger, random.Below(kKitVoiceCount), 0});
    std::stable_sort(script.begin(), script.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

// FNV-1a over the bytes of every double, left and right interleaved.
uint64_t Fingerprint(const std::vector<double>& samples) {
    uint64_t hash = 14695981039346656037ull;
    for (double sample : samples) {
        uint8_t bytes[sizeof sample];
        std::memcpy(bytes, &sample, sizeof sample);
        for (uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// Renders the script on a thread of its own (the kit's noise starts afresh on each thread) with the given
// processor flags, and returns the interleaved output.
std::vector<double> Render(const std::vector<ScriptEvent>& script, int blockSize, int32_t flags) {
    std::vector<double> out;
    std::thread worker([&] {
        const int32_t saved = GetCpuFlags();
        SetCpuFlags(flags);
        CFixedHost host(kRate, blockSize);
        CDrumKitInfo info(&host);
        CDrumKit kit(&host, &info);
        CControlBuffer* input = kit.Port(0)->Control();
        CAudioBuffer* output = kit.Port(1)->Audio();
        size_t next = 0;
        for (int start = 0; start < kFrames; start += blockSize) {
            for (; next < script.size() && script[next].frame < start + blockSize; ++next) {
                CControlEvent event{};
                event.time = script[next].frame - start;
                event.kind = script[next].kind;
                event.index = script[next].index;
                event.value = script[next].value;
                input->PushEvent(&event);
            }
            kit.Work();
            for (int i = 0; i < blockSize; ++i) {
                out.push_back(output->Channel(0)[i]);
                out.push_back(output->Channel(1)[i]);
            }
        }
        SetCpuFlags(saved);
    });
    worker.join();
    return out;
}

struct PathCase {
    const char* name;
    int32_t flags;
};

// The paths this processor can run: the plain scalar code always.
std::vector<PathCase> AvailablePaths() {
    const int32_t detected = DetectCpuFlags();
    std::vector<PathCase> paths = {{"scalar", 0}};
    if (detected & CpuSSE2) paths.push_back({"SSE2", detected & (CpuMMX | CpuSSE | CpuSSE2)});
    if (detected & CpuAVX2) paths.push_back({"AVX2", detected});
    return paths;
}

// Recorded from the plain scalar code (flags 0). The builds differ from each other: their mathematics
// libraries' tan, cos, log and pow do not round alike.
struct Recorded {
    int blockSize;
    uint64_t fingerprint;
};
#if defined(_WIN64)
const Recorded kRecorded[] = {{128, 0xcbaff2a1856c7be6ull}, {333, 0x189971b04167cfa1ull}};
#elif defined(_WIN32)
const Recorded kRecorded[] = {{128, 0x0029c248a3cfef94ull}, {333, 0xac0ef34d7c615b65ull}};
#else
const Recorded kRecorded[] = {{128, 0x9a3639f7163af3c7ull}, {333, 0x4a9cfd5f233260b6ull}};
#endif

TEST(Identity, EveryPathRendersTheRecordedBits) {
    const std::vector<ScriptEvent> script = DenseScript();
    for (const Recorded& recorded : kRecorded) {
        std::vector<double> scalar;
        for (const PathCase& path : AvailablePaths()) {
            SCOPED_TRACE(testing::Message() << path.name << ", blocks of " << recorded.blockSize);
            const std::vector<double> render = Render(script, recorded.blockSize, path.flags);
            EXPECT_EQ(Fingerprint(render), recorded.fingerprint)
                << "fingerprint 0x" << std::hex << Fingerprint(render);
            if (scalar.empty()) {
                scalar = render;
                continue;
            }
            ASSERT_EQ(render.size(), scalar.size());
            const auto differ = std::mismatch(scalar.begin(), scalar.end(), render.begin(),
                                              [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
            EXPECT_TRUE(differ.first == scalar.end())
                << "first difference from the scalar render at sample " << (differ.first - scalar.begin()) / 2;
        }
    }
}

}  // namespace
