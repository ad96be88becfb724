// One plug-in instance as the torture drives it: every rendered block goes through guarded buffers and is
// checked, and every sample written joins the step's digest.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/vorbix-host/PluginEffect.h"
#include "tools/vorbix-host/PluginHost.h"
#include "tools/vorbix-host/PluginModule.h"
#include "tools/vorbix-host/StressChecks.h"

// What a step works with. The module is loaded at its first use, so a step that loads and unloads the
// plug-in itself can run while no other load holds it.
struct CStressContext {
    CStressContext(const std::string& path, CPluginHost& host, CStressReport& report, bool quick)
        : path(path), host(host), report(report), quick(quick) {}
    CPluginModule& Module() {
        if (!module) module.reset(new CPluginModule(path));
        return *module;
    }

    std::string path;
    CPluginHost& host;
    CStressReport& report;
    CDigest digest;
    bool quick;

private:
    std::unique_ptr<CPluginModule> module;
};

enum class StressPrecision { Double, Single };

class CStressInstance {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kBlockSize = 512;

    CStressInstance(CStressContext& context, const CPluginModule& module);
    explicit CStressInstance(CStressContext& context) : CStressInstance(context, context.Module()) {}

    CPluginEffect& Effect() { return effect; }
    bool HasEditor() const { return (effect.Record()->flags & effFlagsHasEditor) != 0; }
    // effOpen, rate, block length, resume: what a host does before playing.
    void Start(float sampleRate = kSampleRate, int blockSize = kBlockSize);
    // One process call of `frames` (zero or less too), checked under `label`. Answers false on a fault.
    bool Render(int frames, StressPrecision precision, const std::string& label);
    // The output of the last Render, left and right.
    const std::vector<double>& Left() const { return left; }
    const std::vector<double>& Right() const { return right; }
    // One note-on for each of the eleven voices, spread over the first `frames` frames.
    void SendEveryVoice(int frames);
    // Notes for every voice, then `blocks` blocks of `frames`, alternating double and single precision.
    bool Play(const std::string& label, int blocks = 4, int frames = kBlockSize);
    void Close() { effect.Close(); }

private:
    CStressContext& context;
    CPluginEffect effect;
    std::vector<double> left, right;
};

// A host's event list that may hold any event, pointer or count: the torture fills it as it likes.
class CRawEventList {
public:
    explicit CRawEventList(std::size_t capacity);
    // Adds a MIDI event; the status and data bytes as given.
    void AddMidi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2);
    void AddPointer(void* event);
    VstEvents* Events(int32_t count);  // the header says `count`, whatever was added
    VstEvents* Events() { return Events(static_cast<int32_t>(added)); }

private:
    std::vector<VstMidiEvent> midi;
    std::vector<void*> storage;  // header slots, then the pointers
    std::size_t added = 0;
};
