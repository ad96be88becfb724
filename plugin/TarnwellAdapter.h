// Presents one machine to a VST 2.4 host as one effect instance, and as that effect's editor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "machine/ControlBuffer.h"
#include "machine/Machine.h"
#include "plugin/vst/AEffEditor.h"
#include "plugin/vst/AudioEffectX.h"

class CPort;

class CTarnwellAdapter : public AudioEffectX, public AEffEditor {
public:
    // Port kinds the adapter maps to the host's channels, compared as whole values.
    static constexpr int32_t kStereoInputKind = 0x111;
    static constexpr int32_t kStereoOutputKind = 0x121;
    static constexpr int32_t kUniqueId = FourCharCode('V', 'R', 'B', 'X');
    static constexpr int kTextBufferSize = 64;

    // Takes ownership of the machine.
    CTarnwellAdapter(CMachine* machine, audioMasterCallback audioMaster);
    ~CTarnwellAdapter() override;

    // The effect's close and the editor's close are one operation: it closes an open editor.
    void close() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t frames) override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setParameterAutomated(int32_t index, float value) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;

    int32_t getProgram() override;
    void setProgram(int32_t index) override;
    void setProgramName(char* name) override;
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool beginSetProgram() override;
    bool endSetProgram() override;
    int32_t beginLoadBank(void*) override { return 1; }
    int32_t beginLoadProgram(void*) override { return 1; }

    int32_t processEvents(VstEvents* events) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;

    using AudioEffectX::open;
    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    void idle() override;

    CMachine* Machine() { return machine.get(); }

private:
    template <typename Sample>
    void Process(Sample** inputs, Sample** outputs, int32_t frames);
    template <typename Sample>
    void RenderPiece(Sample** inputs, Sample** outputs, int32_t offset, int32_t frames);
    CControlBuffer* EventInput();
    int32_t PortBufferFrames();
    void HoldQueuedEvents(CControlBuffer* queue);
    void ClampQueuedEvents(int32_t frames);
    void AskSampleRateIfUnknown();
    template <typename Sample>
    void RenderSilence(Sample** outputs, int32_t frames);

    std::unique_ptr<CMachine> machine;
    CPort* inputPort = nullptr;
    CPort* outputPort = nullptr;
    WindowHandle editorWindow = nullptr;
    int32_t lastFrameCount = 0;
    ERect editorRect = {0, 0, 0, 0};
    // The sample rate the machine works at as far as the adapter knows; below 1 nothing can be rendered.
    int32_t sampleRate = 0;
    // Latest frame of an event queued since the last rendered block; -1 when none. Atomic because a host
    // may send events on another thread than its process calls.
    std::atomic<int32_t> latestEventTime{-1};
    // Holds events while they are re-timed or handed out piece by piece.
    CControlBuffer heldEvents;
};
