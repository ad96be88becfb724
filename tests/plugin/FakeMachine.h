// A machine that records what the adapter asks of it and renders a frame counter, for adapter tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "machine/Host.h"
#include "machine/Machine.h"
#include "machine/Port.h"

// Stands in for a real machine under an adapter: it writes down the calls it receives in public
// vectors and counters, and renders a signal whose samples can be computed in advance. The
// constructor builds a control port, a stereo output and, on request, an input. Work drains the
// control port first, then renders into the output, and its frame counter runs on from call to
// call, so a lost or repeated block shows in the samples. The Options given at construction decide
// which optional behaviour an adapter meets.
class CFakeMachine : public CMachine {
public:
    struct Options {
        bool withInput = false;
        bool instrument = true;
        bool rectAvailable = false;
        bool throwOnCreateGUI = false;
        // With 0.5, frames 0, 1, 2 and 3 give 0, 0.5, 1 and 1.5 on the left.
        double sampleScale = 1.0;  // the frame counter is rendered times this
    };
    struct PoppedEvent {
        int work;  // which Work call drained it, from 0
        CControlEvent event;
    };

    CFakeMachine(CHost* host, Options options, bool* destroyed = nullptr)
        : CMachine(host), options(options), destroyed(destroyed) {
        ports = portArray;
        ports[0] = new CPort(host, this, PortControl | PortInput, "Control In");
        ports[1] = new CPort(host, this, PortAudio | PortOutput | PortStereo, "Line Out");
        portCount = 2;
        // The input takes index 2, where Work looks for it, and raises the count to 3, which fills
        // portArray.
        if (options.withInput) ports[portCount++] = new CPort(host, this, 0x111, "Line In");
        parameterCount = kParameters;
        blockSize = host->GetBlockSize();
    }
    ~CFakeMachine() override {
        for (int i = 0; i < portCount; ++i) delete ports[i];
        // Written after the ports are deleted; the flag belongs to the test and must outlive the
        // machine.
        if (destroyed != nullptr) *destroyed = true;
    }

    // Drains the event input and writes `blockSize` frames: a running frame counter on the left, its
    // negation on the right, plus twice the input when there is one. Notes whether that fitted the ports.
    void Work() override {
        CControlEvent event;
        while (ports[0]->Control()->PopEvent(&event)) popped.push_back({workCalls, event});
        // Port 0 carries events, so only the audio ports from 1 on are measured. Nothing in the
        // class resets overrun: one short port stops the rendering in later calls too.
        for (int p = 1; p < portCount; ++p)
            if (ports[p]->Audio()->Frames() < blockSize) overrun = true;
        // Noted even when nothing is rendered, so a test still sees the length that was asked for.
        workFrames.push_back(blockSize);
        if (!overrun) {
            double* left = ports[1]->Audio()->Channel(0);
            double* right = ports[1]->Audio()->Channel(1);
            for (int i = 0; i < blockSize; ++i) {
                // The input's first channel reaches the left side only: counter 3, scale 0.5 and
                // input 0.25 give 2.0 on the left and -1.5 on the right.
                const double in = options.withInput ? 2.0 * ports[2]->Audio()->Channel(0)[i] : 0.0;
                left[i] = static_cast<double>(frameCounter) * options.sampleScale + in;
                right[i] = -static_cast<double>(frameCounter) * options.sampleScale;
                ++frameCounter;
            }
        }
        ++workCalls;
    }
    void SetSampleRate(int hertz) override { sampleRates.push_back(hertz); }
    // Takes effect at the next Work; the ports are not resized here, so a length beyond their
    // buffers ends in overrun.
    void SetBlockSize(int frames) override {
        blockSizes.push_back(frames);
        blockSize = frames;
    }
    bool IsInstrument() override { return options.instrument; }

    double GetParameter(int index) override { return InRange(index) ? values[index] : 0.0; }
    void SetParameter(int index, double value) override {
        // Logged before the range check, so calls with an index outside 0 to 2 are seen as well.
        setCalls.push_back({index, value});
        if (InRange(index)) values[index] = value;
    }
    void GetParameterName(int index, char* text) override {
        std::snprintf(text, 64, "Parameter number %d with a long name", index);
    }
    void ParameterValueToText(int, double value, char* text) override { std::snprintf(text, 64, "%.6f units", value); }
    void SetProgram(int index) override { programCalls.push_back(index); }
    void GetProgramName(char* text) override { std::strcpy(text, "A program name longer than twenty-three"); }
    void GetProgramNameIndexed(int index, char* text) override {
        std::snprintf(text, 64, "Indexed program %d has a long name", index);
    }

    bool GetGUIRect(short* top, short* left, short* right, short* bottom) override {
        if (!options.rectAvailable) return false;
        *top = 0;
        *left = 0;
        *right = 504;
        *bottom = 392;
        return true;
    }
    WindowHandle CreateGUI(WindowHandle) override {
        // Thrown before the count goes up, so createCalls holds successful openings only.
        if (options.throwOnCreateGUI) throw std::runtime_error("no window");
        ++createCalls;
        return reinterpret_cast<WindowHandle>(0x1234);
    }
    void CloseGUI() override { ++closeCalls; }
    void IdleGUI() override { ++idleCalls; }

    static constexpr int kParameters = 3;
    Options options;
    bool* destroyed;
    int blockSize;
    int workCalls = 0;
    long frameCounter = 0;
    bool overrun = false;
    std::vector<int> workFrames, blockSizes, sampleRates, programCalls;
    std::vector<std::pair<int, double>> setCalls;
    std::vector<PoppedEvent> popped;
    double values[kParameters] = {0.5, 0.5, 0.5};
    int createCalls = 0, closeCalls = 0, idleCalls = 0;

private:
    static bool InRange(int index) { return index >= 0 && index < kParameters; }
    CPort* portArray[3] = {};
};
