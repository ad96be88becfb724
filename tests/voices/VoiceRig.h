// Drives one voice the way the kit does: queued events on absolute frames, LCG noise, fixed target gains.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "machine/ControlEvent.h"
#include "voice/DrumKitVoice.h"

namespace voicetest {

constexpr int kRate = 44100;

// The kit's 15-bit white noise generator, values in [-1, 1].
class NoiseSource {
public:
    double Next() {
        state = state * 214013u + 2531011u;
        const int r = static_cast<int>((state >> 16) & 0x7FFF);
        return (r / 32767.0 - 0.5) * 2.0;
    }

private:
    uint32_t state = 1;
};

class VoiceRig {
public:
    explicit VoiceRig(std::unique_ptr<CDrumKitVoice> voice, double gainLeft = 1.0, double gainRight = 0.25)
        : voice(std::move(voice)), gainLeft(gainLeft), gainRight(gainRight) {}

    CDrumKitVoice& Voice() { return *voice; }
    int64_t Frame() const { return static_cast<int64_t>(left.size()); }

    // Queues an event for absolute frame `frame` (counted from the first rendered frame).
    void Schedule(int64_t frame, int kind, int index = 0, double value = 0.0) {
        CControlEvent event{};
        event.time = static_cast<int32_t>(frame);
        event.kind = kind;
        event.index = index;
        event.value = value;
        pending.push_back(event);
    }
    void Trigger(int64_t frame) { Schedule(frame, EventTrigger); }
    void Parameter(int64_t frame, int index, double value) { Schedule(frame, EventParameter, index, value); }
    void SetGains(double left, double right) {
        gainLeft = left;
        gainRight = right;
    }

    void RenderBlock() {
        const int block = voice->BlockSize();
        const int64_t start = Frame();
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->time >= start && it->time < start + block) {
                CControlEvent event = *it;
                event.time = static_cast<int32_t>(it->time - start);
                voice->EventQueue()->PushEvent(&event);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        std::vector<double> outLeft(block, 0.0), outRight(block, 0.0), noise(block);
        for (double& n : noise) n = noiseSource.Next();
        voice->Process(outLeft.data(), outRight.data(), noise.data(), gainLeft, gainRight);
        left.insert(left.end(), outLeft.begin(), outLeft.end());
        right.insert(right.end(), outRight.begin(), outRight.end());
    }

    // Renders whole blocks until at least `frames` frames exist in total.
    void RenderTo(int64_t frames) {
        while (Frame() < frames) RenderBlock();
    }

    // Renders blocks until the voice reports silence; returns the frames rendered in all, or -1 past `limit`.
    int64_t RenderUntilSilent(int64_t limit) {
        do {
            RenderBlock();
            if (Frame() > limit) return -1;
        } while (!voice->IsSilent());
        return Frame();
    }

    // The same to the exact frame: from `fineFrom` on one frame per block (the kit's block-size change),
    // so long sounds need not be rendered frame by frame from the start.
    int64_t RenderUntilSilentExactly(int64_t limit, int64_t fineFrom) {
        while (Frame() + voice->BlockSize() <= fineFrom) RenderBlock();
        voice->ReallocateScratch(1);
        return RenderUntilSilent(limit);
    }

    std::vector<double> left;
    std::vector<double> right;

private:
    std::unique_ptr<CDrumKitVoice> voice;
    double gainLeft;
    double gainRight;
    NoiseSource noiseSource;
    std::vector<CControlEvent> pending;
};

}  // namespace voicetest
