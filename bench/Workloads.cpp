// The measured workloads, shared by the Google Benchmark program and the plain harness.
#include "bench/Workloads.h"

#include <cstdint>

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitInfo.h"
#include "drumkit/KitParameters.h"
#include "machine/AlignedMemory.h"
#include "machine/Port.h"
#include "voice/DrumKitVoice.h"

namespace {
CControlEvent KitEvent(int kind, int index, int time, double value) {
    CControlEvent event{};
    event.kind = kind;
    event.index = index;
    event.time = time;
    event.value = value;
    return event;
}

// The notes go to the closed hi-hat, the cheapest voice, so that the events' own cost shows.
constexpr int kNoteVoice = 7;

// Frames 1, 3, 5, ... cycling through the block: never a multiple of the filters' update interval.
int OddFrame(int n, int blockSize) { return blockSize > 1 ? (2 * n + 1) % (blockSize - blockSize % 2) : 0; }
}  // namespace

// The member order matters: blockSize must be set before the host and the buffers that are sized
// from it, and the host and info must exist before the kit, which keeps the info pointer. Members
// are destroyed in reverse, so the kit goes before either.
CBenchKit::CBenchKit(int blockSize)
    : blockSize(blockSize),
      host(kBenchSampleRate, blockSize),
      info(new CDrumKitInfo(&host)),
      kit(new CDrumKit(&host, info.get())),
      noise(AllocateAlignedDoubles(blockSize)),
      left(AllocateAlignedDoubles(blockSize)),
      right(AllocateAlignedDoubles(blockSize)) {
    // The kit's own noise: the same generator the kit runs, filled once.
    uint32_t state = 1;
    // From state 1 the first step gives 2745024, whose bits 16 to 30 are 41, so the first sample
    // is (41 / 32767 - 0.5) * 2, about -0.9975. The unsigned state wraps modulo 2^32, and samples
    // stay within -1 to 1.
    for (int i = 0; i < blockSize; ++i) {
        state = state * 214013u + 2531011u;
        noise[i] = (static_cast<int>((state >> 16) & 0x7FFF) / 32767.0 - 0.5) * 2.0;
    }
    // One block applies every default parameter the kit queued to its voices.
    kit->Work();
}

CBenchKit::~CBenchKit() {
    FreeAlignedDoubles(noise);
    FreeAlignedDoubles(left);
    FreeAlignedDoubles(right);
}

// Bypasses the kit's input, level and balance: the trigger goes straight into the voice's queue
// and both gains are 1.0, so the figure covers the voice alone.
void CBenchKit::RenderVoiceBlock(int voice) {
    CDrumKitVoice* target = kit->Voice(voice);
    if (target->IsSilent()) {
        const CControlEvent trigger = KitEvent(EventTrigger, voice, 0, 0);
        target->EventQueue()->PushEvent(&trigger);
    }
    // Voices add to the buffers they are given, as the kit's mix relies on, so without clearing
    // the blocks would pile up.
    for (int i = 0; i < blockSize; ++i) left[i] = right[i] = 0.0;
    target->Process(left, right, noise, 1.0, 1.0);
}

void CBenchKit::RenderKitBlock(bool keepSounding) {
    if (keepSounding) {
        CControlBuffer* input = kit->Port(0)->Control();
        for (int v = 0; v < kKitVoiceCount; ++v) {
            if (kit->Voice(v)->IsSilent()) {
                // The trigger passes through the input port, so the Work call below routes it to
                // voice v and plays it from frame 0 of this same block.
                const CControlEvent trigger = KitEvent(EventTrigger, v, 0, 0);
                input->PushEvent(&trigger);
            }
        }
    }
    kit->Work();
}

void CBenchKit::RenderNotesBlock() {
    CControlBuffer* input = kit->Port(0)->Control();
    for (int n = 0; n < kBenchEventsPerBlock; ++n) {
        // With 512 frames, notes fall on frames 0, 5, 10 and so on up to 506, so none lands past
        // the block's end.
        const CControlEvent note = KitEvent(EventNoteOn, kNoteVoice, n * blockSize / kBenchEventsPerBlock, 0.8);
        input->PushEvent(&note);
    }
    RenderKitBlock(false);
}

double CBenchKit::NextParameterValue(int index) {
    // The offset steps through -0.03 to 0.03 and repeats after seven events, whichever parameter
    // each one is for. Near the ends of the range the result is clamped, so a default of 1 yields
    // 1 for four of the seven.
    const double offset = 0.01 * static_cast<int>(eventCounter++ % 7) - 0.03;
    const double value = kParameterDefault[index] + offset;
    return value < 0 ? 0 : value > 1 ? 1 : value;
}

void CBenchKit::RenderInputParametersBlock() {
    CControlBuffer* input = kit->Port(0)->Control();
    for (int n = 0; n < kBenchEventsPerBlock; ++n) {
        const int index = n % kParameterCount;
        const CControlEvent change = KitEvent(EventParameter, index, OddFrame(n, blockSize), NextParameterValue(index));
        input->PushEvent(&change);
    }
    RenderKitBlock(false);
}

void CBenchKit::RenderSetParameterBlock() {
    for (int n = 0; n < kBenchEventsPerBlock; ++n) {
        const int index = n % kParameterCount;
        // Skips the input queue: the value is stored at once, and a parameter that belongs to a
        // voice is queued there for frame 0 of the next block.
        kit->SetParameter(index, NextParameterValue(index));
    }
    RenderKitBlock(false);
}

// One sum serves every workload: single-voice blocks land in left and right, whole-kit blocks in
// the output port.
double CBenchKit::Checksum() const {
    double sum = 0.0;
    for (int i = 0; i < blockSize; ++i) sum += left[i] + right[i];
    CAudioBuffer* out = kit->Port(1)->Audio();
    for (int i = 0; i < out->Frames(); ++i) sum += out->Channel(0)[i];
    return sum;
}

std::vector<CBenchWorkload> BenchWorkloads() {
    std::vector<CBenchWorkload> all;
    for (int v = 0; v < kKitVoiceCount; ++v)
        all.push_back({std::string("Voice/") + BenchVoiceName(v), 512, 512, "sample",
                       [v](CBenchKit& kit) { kit.RenderVoiceBlock(v); }});
    for (int blockSize : {64, 512})
        all.push_back({"Kit/AllSounding/" + std::to_string(blockSize), blockSize, blockSize, "sample",
                       [](CBenchKit& kit) { kit.RenderKitBlock(true); }});
    all.push_back({"Kit/Idle", 512, 512, "sample", [](CBenchKit& kit) { kit.RenderKitBlock(false); }});
    // The event figures divide the whole block's time by 100, so they include the kit's fixed cost
    // of noise and mixing; Kit/Idle times 5.12 (512 / 100) estimates that share.
    all.push_back({"Events/Notes", 512, kBenchEventsPerBlock, "event",
                   [](CBenchKit& kit) { kit.RenderNotesBlock(); }});
    all.push_back({"Events/InputParameters", 512, kBenchEventsPerBlock, "event",
                   [](CBenchKit& kit) { kit.RenderInputParametersBlock(); }});
    all.push_back({"Events/SetParameter", 512, kBenchEventsPerBlock, "event",
                   [](CBenchKit& kit) { kit.RenderSetParameterBlock(); }});
    return all;
}

// There is no range check: voice must be from 0 to kKitVoiceCount - 1.
const char* BenchVoiceName(int voice) { return kVoiceName[voice]; }
