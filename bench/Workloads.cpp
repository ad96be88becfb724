// The measured workloads, shared by the Google Benchmark program and the plain harness.
#include "bench/Workloads.h"

#include <cstdint>

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitInfo.h"
#include "machine/AlignedMemory.h"
#include "machine/Port.h"
#include "voice/DrumKitVoice.h"

namespace {
CControlEvent TriggerEvent(int voice) {
    CControlEvent event{};
    event.kind = EventTrigger;
    event.index = voice;
    return event;
}
}  // namespace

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

void CBenchKit::RenderVoiceBlock(int voice) {
    CDrumKitVoice* target = kit->Voice(voice);
    if (target->IsSilent()) {
        const CControlEvent trigger = TriggerEvent(voice);
        target->EventQueue()->PushEvent(&trigger);
    }
    for (int i = 0; i < blockSize; ++i) left[i] = right[i] = 0.0;
    target->Process(left, right, noise, 1.0, 1.0);
}

void CBenchKit::RenderKitBlock(bool keepSounding) {
    if (keepSounding) {
        CControlBuffer* input = kit->Port(0)->Control();
        for (int v = 0; v < kKitVoiceCount; ++v) {
            if (kit->Voice(v)->IsSilent()) {
                const CControlEvent trigger = TriggerEvent(v);
                input->PushEvent(&trigger);
            }
        }
    }
    kit->Work();
}

double CBenchKit::Checksum() const {
    double sum = 0.0;
    for (int i = 0; i < blockSize; ++i) sum += left[i] + right[i];
    CAudioBuffer* out = kit->Port(1)->Audio();
    for (int i = 0; i < out->Frames(); ++i) sum += out->Channel(0)[i];
    return sum;
}

const char* BenchVoiceName(int voice) { return kVoiceName[voice]; }
