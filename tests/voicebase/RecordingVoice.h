// A voice for tests: records each event it handles and each span it renders, and sounds for a set length.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "voice/DrumKitVoice.h"

class CRecordingVoice : public CDrumKitVoice {
public:
    struct Span {
        int start, count;
        double* outLeft;
        double* outRight;
        const double* noise;
        double targetGainLeft, targetGainRight;
    };

    explicit CRecordingVoice(int blockSize, int bufferCount = 2) : CDrumKitVoice(44100, blockSize, bufferCount) {}

    // A trigger makes the voice sound for this many frames.
    int soundLength = 1 << 30;
    // Runs inside HandleEvent, after the event is recorded.
    std::function<void(CRecordingVoice&, const CControlEvent&)> onEvent;

    // "E<time><kind>" per handled event (n note-on, f note-off, t trigger, p parameter),
    // "R<start>+<count>" per rendered span, separated by spaces.
    std::string log;
    std::vector<Span> spans;
    std::vector<CControlEvent> handled;
    bool renderedOutsideBlock = false;

    void HandleEvent(const CControlEvent& event) override {
        static const char kKindLetters[] = "?nft?p";
        const char kind = event.kind >= 0 && event.kind <= 5 ? kKindLetters[event.kind] : '?';
        Append("E" + std::to_string(event.time) + kind);
        handled.push_back(event);
        if (event.kind == EventNoteOn || event.kind == EventTrigger) {
            silent = false;
            framesLeft = soundLength;
        }
        if (onEvent) onEvent(*this, event);
    }

    // Adds gain times (1 + noise) into each frame, so every frame shows whether and how often it was rendered.
    void RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                    double targetGainLeft, double targetGainRight) override {
        Append("R" + std::to_string(start) + "+" + std::to_string(count));
        spans.push_back({start, count, outLeft, outRight, noise, targetGainLeft, targetGainRight});
        if (start < 0 || count <= 0 || start + count > blockSize) {
            renderedOutsideBlock = true;
            return;
        }
        for (int i = 0; i < count; ++i) {
            const double sample = 1.0 + noise[start + i];
            outLeft[start + i] += targetGainLeft * sample;
            outRight[start + i] += targetGainRight * sample;
        }
        framesLeft -= count;
        if (framesLeft <= 0) silent = true;
    }

    void SetSampleRate(int rate) override { sampleRate = rate; }

    // The voice falls silent after exactly soundLength frames, so it asks for no more of a span.
    int FramesUntilSilent(int count) const override { return std::max(1, std::min(count, framesLeft)); }
    void ResetBuildingBlocks() override {
        framesLeft = 0;
        ++resets;
    }
    int resets = 0;

    void Push(int time, int kind, int index = 0, double value = 0.0) {
        CControlEvent event{};
        event.time = time;
        event.kind = kind;
        event.index = index;
        event.value = value;
        eventQueue.PushEvent(&event);
    }
    void StartSounding() {
        silent = false;
        framesLeft = soundLength;
    }
    void ClearRecord() {
        log.clear();
        spans.clear();
        handled.clear();
    }

    using CDrumKitVoice::ClipBuffer;
    using CDrumKitVoice::GlideGains;
    using CDrumKitVoice::MixAtGlidedGains;
    using CDrumKitVoice::Scratch;
    double GainLeft() const { return gainLeft; }
    double GainRight() const { return gainRight; }
    bool FirstSpan() const { return firstSpan; }

private:
    void Append(const std::string& entry) { log += (log.empty() ? "" : " ") + entry; }
    int framesLeft = 0;
};
