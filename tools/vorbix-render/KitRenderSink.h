// The drum kit machine as a render sink, with a host that answers the render's rate and block length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "drumkit/DrumKitInfo.h"
#include "machine/Host.h"
#include "machine/Machine.h"
#include "tools/common/RenderSink.h"

// Answers a fixed sample rate and block length; automation reports are counted and otherwise ignored.
class CRenderHost : public CHost {
public:
    CRenderHost(int sampleRate, int blockSize) : sampleRate(sampleRate), blockSize(blockSize) {}

    int32_t UnusedStatus() override { return 5; }
    int32_t GetNoteData(int, void*) override { return 5; }
    int32_t GetBank(void**) override { return 5; }
    void Automate(CMachine*, int, double) override { ++automations; }
    void* UnusedPointerA() override { return nullptr; }
    double UnusedTempo() override { return 120.0; }
    double UnusedTicks() override { return 16.0; }
    int32_t UnusedRateFraction() override { return static_cast<int32_t>(sampleRate * 0.03125); }
    int32_t GetSampleRate() override { return sampleRate; }
    int32_t GetBlockSize() override { return blockSize; }
    bool IsBankSupported(int) override { return false; }
    void* UnusedPointerB() override { return nullptr; }
    intptr_t CallHost(void*, int32_t, int32_t, intptr_t, void*, float) override { return 0; }

    int Automations() const { return automations; }

private:
    int sampleRate;
    int blockSize;
    int automations = 0;
};

class CKitRenderSink : public CRenderSink {
public:
    CKitRenderSink(int sampleRate, int blockSize);

    int ParameterCount() override { return kit->ParameterCount(); }
    std::string ParameterName(int index) override;
    void ApplyParameter(int index, double value) override { kit->SetParameter(index, value); }
    void PushEvent(const CControlEvent& event) override;
    CStereoBlock RenderBlock(int frames) override;

    int VoiceCount() { return kit->VoiceCount(); }
    std::string VoiceName(int index);
    CMachine& Kit() { return *kit; }
    const CRenderHost& Host() const { return host; }

private:
    struct CReleaser {
        void operator()(CMachine* machine) const { machine->Release(); }
    };

    CRenderHost host;
    CDrumKitInfo info;
    std::unique_ptr<CMachine, CReleaser> kit;
    int blockSize;
};
