// Driving and checking one instance for the torture.
#include "tools/vorbix-host/StressInstance.h"

#include <cstring>

namespace {
constexpr int kVoices = 11;

// The overloads let RenderChecked pick the precision from its sample type alone.
void Process(CPluginEffect& effect, double** inputs, double** outputs, int frames) {
    effect.ProcessDouble(inputs, outputs, frames);
}
void Process(CPluginEffect& effect, float** inputs, float** outputs, int frames) {
    effect.ProcessFloat(inputs, outputs, frames);
}

// Renders one block and checks it. The channels are copied out even after a fault, so the caller's
// vectors describe the last render whatever the answer.
template <typename Sample>
bool RenderChecked(CPluginEffect& effect, int frames, const std::string& label, CStressContext& context,
                   std::vector<double>* left, std::vector<double>* right) {
    CGuardedOutput<Sample> output(frames);
    CSilentInput<Sample> input(frames);
    Process(effect, input.Channels(), output.Channels(), frames);
    const bool clean = output.Check(label, context.report, &context.digest);
    *left = output.Copy(0);
    *right = output.Copy(1);
    return clean;
}
}  // namespace

CStressInstance::CStressInstance(CStressContext& context, const CPluginModule& module)
    : context(context), effect(module, CPluginHost::Callback) {}

// Rate and block length are set while the plug-in is still suspended; resuming comes last.
void CStressInstance::Start(float sampleRate, int blockSize) {
    effect.Dispatch(effOpen);
    effect.Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    effect.Dispatch(effSetBlockSize, 0, blockSize);
    effect.Dispatch(effMainsChanged, 0, 1);
}

// The float path adds " (single)" to the label, so a failure line tells which precision it came
// from.
bool CStressInstance::Render(int frames, StressPrecision precision, const std::string& label) {
    if (precision == StressPrecision::Double)
        return RenderChecked<double>(effect, frames, label, context, &left, &right);
    return RenderChecked<float>(effect, frames, label + " (single)", context, &left, &right);
}

void CStressInstance::SendEveryVoice(int frames) {
    std::vector<CMidiMessage> notes;
    // Keys run from 36 to 46. With 512 frames voice 1 lands on 511 / 11 = 46 and voice 10 on 5110
    // / 11 = 464; with one frame or fewer all land on 0.
    for (int voice = 0; voice < kVoices; ++voice)
        notes.push_back({0x99, static_cast<uint8_t>(36 + voice), 100, frames > 1 ? voice * (frames - 1) / kVoices : 0});
    effect.SendMidi(notes);
}

bool CStressInstance::Play(const std::string& label, int blocks, int frames) {
    SendEveryVoice(frames);
    bool clean = true;
    for (int block = 0; block < blocks; ++block) {
        const StressPrecision precision = block % 2 == 0 ? StressPrecision::Double : StressPrecision::Single;
        // Render stands left of && so that later blocks are still rendered after a fault.
        clean = Render(frames, precision, label + ", then block " + std::to_string(block)) && clean;
    }
    return clean;
}

// Both vectors get their full size here and never grow, because storage keeps addresses of
// elements in midi. Two slots hold the header, and at least two pointers follow: capacity 0 still
// gives four slots.
CRawEventList::CRawEventList(std::size_t capacity) : midi(capacity), storage(2 + (capacity < 2 ? 2 : capacity), nullptr) {}

// AddPointer advances the same counter, so both kinds of event count against the capacity.
void CRawEventList::AddMidi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2) {
    VstMidiEvent& event = midi[added];
    std::memset(&event, 0, sizeof event);
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    AddPointer(&event);
}

void CRawEventList::AddPointer(void* event) { storage[2 + added++] = event; }

// Slots that were not filled are null. The result points into this object and lives no longer than
// it.
VstEvents* CRawEventList::Events(int32_t count) {
    VstEvents* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = count;
    events->reserved = 0;
    return events;
}
