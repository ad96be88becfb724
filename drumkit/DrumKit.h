// The drum machine: routes events to eleven voices, shares one noise block, mixes them to stereo.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "drumkit/KitParameters.h"
#include "machine/ControlEvent.h"
#include "machine/Machine.h"

class CDrumKitInfo;
class CDrumKitVoice;
class CDrumKitGUI;

class CDrumKit : public CMachine {
public:
    CDrumKit(CHost* host, CDrumKitInfo* info);
    ~CDrumKit() override;

    void Work() override;
    void SetSampleRate(int hertz) override;
    void SetBlockSize(int frames) override;
    bool GetGUIRect(short* top, short* left, short* right, short* bottom) override;
    WindowHandle CreateGUI(WindowHandle parent) override;
    // The editor's own thread: handles the editor's window events where the window system leaves that
    // to the plug-in, and shows the knobs of changes made on other threads.
    void IdleGUI() override;
    bool IsInstrument() override { return true; }

    double GetParameter(int index) override;
    void SetParameter(int index, double value) override;
    void GetParameterName(int index, char* text) override;
    void ParameterValueToText(int index, double value, char* text) override;
    void GetVoiceName(int index, char* text) override;

    int32_t SampleRate() const { return sampleRate; }
    int32_t BlockSize() const { return blockSize; }
    CDrumKitVoice* Voice(int index) { return index >= 0 && index < kKitVoiceCount ? voices[index] : nullptr; }
    CDrumKitGUI* Editor() { return editor; }
    // Moves the knobs of parameters changed off the editor's thread since the last call; runs on the
    // editor's thread (its idle call or its window's timer).
    void ShowPendingKnobs();
    CDrumKitInfo* Info() { return info; }
    // The white noise of the block last rendered, shared by every voice.
    const double* NoiseBlock() const { return noise; }

private:
    enum PortIndex { kControlIn = 0, kLineOut = 1 };

    // Stores a value and queues it to the voice that owns the parameter.
    void StoreParameter(int index, double value);
    // Events the kit pops from its input and routes at a time.
    static constexpr int32_t kRoutingBatch = 64;
    void DrainInput();
    void RouteToVoices(const CControlEvent* events, int32_t count);
    int VoiceOf(const CControlEvent& event) const;
    int FrameInBlock(int time) const;
    void MixVoices(double* left, double* right);

    int32_t sampleRate;
    int32_t blockSize;
    // Written by whichever thread sets a parameter and read by Work without a lock: relaxed atomics, so
    // each read sees one whole value written by some thread (plain loads and stores on x86).
    std::atomic<double> parameterValues[kParameterCount];
    double* noise;
    // Frames the noise block holds: the longest block so far (see CDrumKitVoice::ReallocateScratch).
    int32_t noiseCapacity;
    CDrumKitVoice* voices[kKitVoiceCount];
    // Each voice's level gain and the level it was worked out for (not a number until the first block).
    double levelOfGain[kKitVoiceCount];
    double gainOfLevel[kKitVoiceCount];
    CDrumKitGUI* editor = nullptr;
    // A change made on any thread but the editor's (the audio thread above all) takes no lock and touches
    // no window: it sets its parameter's bit here, and the editor's thread draws the knob.
    std::atomic<uint64_t> knobsPending{0};
    std::atomic<std::thread::id> editorThread{};
    CDrumKitInfo* info;
};
