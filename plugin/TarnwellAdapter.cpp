// The plug-in adapter: host blocks into Work, MIDI notes into events, parameter, program, text and editor calls.
#include "plugin/TarnwellAdapter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "machine/ControlEvent.h"
#include "machine/Host.h"
#include "machine/Port.h"
#include "plugin/BlockLimits.h"

namespace {
constexpr const char* kVendorName = "Quorvellworks";
// Longest texts the host's buffers take, without the terminating zero.
constexpr int kParameterTextLength = 7;
constexpr int kProgramNameLength = 23;
constexpr int kProductNameLength = 63;

void CopyCut(char* destination, const char* source, int maxCharacters) {
    int n = 0;
    while (n < maxCharacters && source[n] != '\0') {
        destination[n] = source[n];
        ++n;
    }
    destination[n] = '\0';
}

// Host values outside 0..1 are brought into it, and values that are no number at all are dropped, so no
// host value can drive a voice into a range that yields no sound but infinities.
bool UsableParameterValue(float hostValue, double* value) {
    if (!std::isfinite(hostValue)) return false;
    *value = std::min(std::max(static_cast<double>(hostValue), 0.0), 1.0);
    return true;
}

// Samples too small for the host's precision to hold as normal numbers leave as 0, so no host meets the slow
// subnormal arithmetic they cause.
template <typename Sample>
Sample WithoutSubnormal(Sample sample) {
    return sample != 0 && std::fabs(sample) < std::numeric_limits<Sample>::min() ? Sample(0) : sample;
}

bool IsNoteOn(uint8_t status) { return (status & 0xF0) == 0x90; }
bool IsNoteOff(uint8_t status) { return (status & 0xF0) == 0x80; }
}  // namespace

CTarnwellAdapter::CTarnwellAdapter(CMachine* ownedMachine, audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, ownedMachine->ProgramCount(), ownedMachine->ParameterCount()),
      AEffEditor(nullptr),
      machine(ownedMachine) {
    cEffect.numPrograms = machine->ProgramCount();
    cEffect.numParams = machine->ParameterCount();
    machine->SetHostCookie(&cEffect);
    for (int i = 0; i < machine->PortCount(); ++i) {
        CPort* port = machine->Port(i);
        if (inputPort == nullptr && port->Kind() == kStereoInputKind) inputPort = port;
        if (outputPort == nullptr && port->Kind() == kStereoOutputKind) outputPort = port;
    }
    cEffect.numInputs = inputPort != nullptr ? 2 : 0;
#if defined(_WIN32)
    cEffect.flags |= effFlagsHasEditor;  // the editor exists only on Windows
#endif
    cEffect.flags |= effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    cEffect.uniqueID = kUniqueId;
    if (machine->IsInstrument()) cEffect.flags |= effFlagsIsSynth;
    setEditor(static_cast<AEffEditor*>(this));
    // The machine asked the same host for its rate when it was built.
    sampleRate = machine->Host()->GetSampleRate();
}

CTarnwellAdapter::~CTarnwellAdapter() {
    machine.reset();
    setEditor(nullptr);  // the editor part is this object itself
}

void CTarnwellAdapter::close() {
    if (editorWindow != nullptr) {
        machine->CloseGUI();
        editorWindow = nullptr;
    }
}

// Rates below 1 Hz, and no number at all, are ignored: the machine keeps the rate it has.
void CTarnwellAdapter::setSampleRate(float rate) {
    if (!(rate >= 1.0f && rate < 2147483648.0f)) return;
    sampleRate = static_cast<int32_t>(rate);
    machine->SetSampleRate(sampleRate);
}

// A length of 0 or less is ignored. After a new length the next process call sets its own frame count
// again, so the machine always renders exactly the frames the host asks for.
void CTarnwellAdapter::setBlockSize(int32_t frames) {
    if (frames <= 0) return;
    frames = std::min(frames, kMaxBlockFrames);
    machine->SetBlockSize(frames);
    machine->ResizePortBuffers(frames);
    if (frames != lastFrameCount) lastFrameCount = 0;
}

void CTarnwellAdapter::processReplacing(float** inputs, float** outputs, int32_t frames) {
    Process(inputs, outputs, frames);
}

void CTarnwellAdapter::processDoubleReplacing(double** inputs, double** outputs, int32_t frames) {
    Process(inputs, outputs, frames);
}

CControlBuffer* CTarnwellAdapter::EventInput() {
    CPort* first = machine->Port(0);
    return first != nullptr ? first->Control() : nullptr;
}

int32_t CTarnwellAdapter::PortBufferFrames() {
    int32_t frames = INT32_MAX;
    for (CPort* port : {inputPort, outputPort})
        if (port != nullptr && port->Audio() != nullptr) frames = std::min(frames, port->Audio()->Frames());
    return frames;
}

// Events must fall inside the block they are rendered in: those queued for a frame at or past its end
// move to its last frame (negative frames were already moved to frame 0 when they arrived).
void CTarnwellAdapter::ClampQueuedEvents(int32_t frames) {
    CControlBuffer* queue = EventInput();
    if (queue == nullptr || latestEventTime < frames) return;
    CControlEvent event;
    while (queue->PopEvent(&event)) heldEvents.PushEvent(&event);
    while (heldEvents.PopEvent(&event)) {
        event.time = std::min(event.time, frames - 1);
        queue->PushEvent(&event);
    }
}

template <typename Sample>
void CTarnwellAdapter::RenderSilence(Sample** outputs, int32_t frames) {
    if (outputPort == nullptr || outputs == nullptr) return;
    for (int channel = 0; channel < 2; ++channel)
        if (outputs[channel] != nullptr) std::fill(outputs[channel], outputs[channel] + frames, Sample(0));
}

template <typename Sample>
void CTarnwellAdapter::Process(Sample** inputs, Sample** outputs, int32_t frames) {
    // A call without frames renders nothing; its events wait for the next block.
    if (frames <= 0) return;
    // Without a sample rate no voice can be rendered: the block is silent and its notes are dropped.
    if (sampleRate < 1) {
        if (CControlBuffer* queue = EventInput()) queue->Clear();
        latestEventTime = -1;
        RenderSilence(outputs, frames);
        return;
    }
    ClampQueuedEvents(frames);
    latestEventTime = -1;
    if (frames <= kMaxBlockFrames) {
        RenderPiece(inputs, outputs, 0, frames);
        return;
    }
    // An overlong block is rendered in equal pieces, each getting the events that fall into it.
    CControlBuffer* queue = EventInput();
    if (queue != nullptr) queue->FlushDue(&heldEvents, INT32_MAX);
    const int32_t pieces = (frames + kMaxBlockFrames - 1) / kMaxBlockFrames;
    const int32_t pieceFrames = (frames + pieces - 1) / pieces;
    for (int32_t offset = 0; offset < frames; offset += pieceFrames) {
        const int32_t count = std::min(pieceFrames, frames - offset);
        if (queue != nullptr) heldEvents.FlushDue(queue, count);
        RenderPiece(inputs, outputs, offset, count);
    }
}

// One Work call for frames host frames from offset on. The port buffers grow with the frame count when it
// exceeds their length, so a host may pass more frames than the length it announced.
template <typename Sample>
void CTarnwellAdapter::RenderPiece(Sample** inputs, Sample** outputs, int32_t offset, int32_t frames) {
    if (frames != lastFrameCount) {
        machine->SetBlockSize(frames);
        lastFrameCount = frames;
    }
    if (PortBufferFrames() < frames) machine->ResizePortBuffers(frames);
    if (inputPort != nullptr && inputs != nullptr && inputs[0] != nullptr && inputs[1] != nullptr) {
        CAudioBuffer* buffer = inputPort->Audio();
        double* left = buffer->Channel(0);
        double* right = buffer->Channel(1);
        for (int32_t i = 0; i < frames; ++i) {
            left[i] = static_cast<double>(inputs[0][offset + i]);
            right[i] = static_cast<double>(inputs[1][offset + i]);
        }
    }
    machine->Work();
    if (outputPort != nullptr && outputs != nullptr) {
        CAudioBuffer* buffer = outputPort->Audio();
        for (int channel = 0; channel < 2; ++channel) {
            if (outputs[channel] == nullptr) continue;
            const double* source = buffer->Channel(channel);
            Sample* destination = outputs[channel] + offset;
            for (int32_t i = 0; i < frames; ++i) destination[i] = WithoutSubnormal(static_cast<Sample>(source[i]));
        }
    }
}

void CTarnwellAdapter::setParameter(int32_t index, float value) {
    double usable;
    if (UsableParameterValue(value, &usable)) machine->SetParameter(index, usable);
}

float CTarnwellAdapter::getParameter(int32_t index) { return static_cast<float>(machine->GetParameter(index)); }

void CTarnwellAdapter::setParameterAutomated(int32_t index, float value) {
    double usable;
    if (UsableParameterValue(value, &usable)) machine->SetParameterAutomated(index, usable);
}

void CTarnwellAdapter::getParameterDisplay(int32_t index, char* text) {
    char buffer[kTextBufferSize] = "";
    machine->ParameterValueToText(index, machine->GetParameter(index), buffer);
    CopyCut(text, buffer, kParameterTextLength);
}

void CTarnwellAdapter::getParameterName(int32_t index, char* text) {
    char buffer[kTextBufferSize];
    buffer[0] = '\0';
    machine->GetParameterName(index, buffer);
    CopyCut(text, buffer, kParameterTextLength);
}

int32_t CTarnwellAdapter::getProgram() { return machine->GetProgram(); }

void CTarnwellAdapter::setProgram(int32_t index) { machine->SetProgram(index); }

void CTarnwellAdapter::setProgramName(char* name) { machine->SetProgramName(name); }

void CTarnwellAdapter::getProgramName(char* text) {
    char buffer[kTextBufferSize] = "";
    machine->GetProgramName(buffer);
    CopyCut(text, buffer, kProgramNameLength);
}

bool CTarnwellAdapter::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    char buffer[kTextBufferSize] = "";
    machine->GetProgramNameIndexed(index, buffer);
    CopyCut(text, buffer, kProgramNameLength);
    return true;
}

bool CTarnwellAdapter::beginSetProgram() {
    machine->BeginProgramChange();
    return true;
}

bool CTarnwellAdapter::endSetProgram() {
    machine->EndProgramChange();
    return true;
}

// Note-ons and note-offs become events on the machine's first port; every other message is ignored.
int32_t CTarnwellAdapter::processEvents(VstEvents* events) {
    CControlBuffer* queue = EventInput();
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (event == nullptr || event->type != kVstMidiType || queue == nullptr) continue;
        const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
        uint8_t status = static_cast<uint8_t>(midi->midiData[0]);
        const uint8_t note = static_cast<uint8_t>(midi->midiData[1]);
        const uint8_t velocity = static_cast<uint8_t>(midi->midiData[2]);
        if (IsNoteOn(status) && velocity == 0) status = static_cast<uint8_t>(0x80 | (status & 0x0F));
        if (!IsNoteOn(status) && !IsNoteOff(status)) continue;
        CControlEvent control{};
        control.time = std::max(midi->deltaFrames, 0);
        control.index = note;
        if (IsNoteOn(status)) {
            control.kind = EventNoteOn;
            machine->Host()->GetNoteData(note, control.noteData);
            control.value = VelocityToValue(velocity);
        } else {
            control.kind = EventNoteOff;
        }
        latestEventTime = std::max(latestEventTime, control.time);
        queue->PushEvent(&control);
    }
    return 1;
}

bool CTarnwellAdapter::getVendorString(char* text) {
    CopyCut(text, kVendorName, kProductNameLength);
    return true;
}

bool CTarnwellAdapter::getProductString(char* text) {
    const char* name = machine->GetName();
    if (name == nullptr) return false;
    CopyCut(text, name, kProductNameLength);
    return true;
}

bool CTarnwellAdapter::getRect(ERect** rect) {
    *rect = &editorRect;
    return machine->GetGUIRect(&editorRect.top, &editorRect.left, &editorRect.right, &editorRect.bottom);
}

bool CTarnwellAdapter::open(void* parentWindow) {
    editorWindow = machine->CreateGUI(parentWindow);
    return false;
}

void CTarnwellAdapter::idle() { machine->IdleGUI(); }
