// Driving one plug-in instance through its effect record.
#include "tools/vorbix-host/PluginEffect.h"

#include <cstring>
#include <stdexcept>

namespace {
// Creates a plug-in instance through the module's entry point and makes every later call through
// the function pointers in its effect record. Close, Text and SendMidi all go through Dispatch,
// and SendMidi first has CVstEventList lay the messages out as the interface expects. The module
// must outlive the instance, since the code behind those pointers belongs to it.
constexpr std::size_t kTextBufferSize = 256;  // far above every limit of the interface
static_assert(offsetof(VstEvents, events) == 2 * sizeof(void*), "event pointers follow two pointer-sized slots");
}  // namespace

CPluginEffect::CPluginEffect(const CPluginModule& module, audioMasterCallback hostCallback)
    : effect(module.Entry()(hostCallback)) {
    // A throw here leaves the object unconstructed, so its destructor does not run and no effClose
    // is sent.
    if (effect == nullptr) throw std::runtime_error(module.Path() + ": the plug-in made no instance");
    if (effect->magic != kEffectMagic) throw std::runtime_error(module.Path() + ": not a VST effect record");
}

CPluginEffect::~CPluginEffect() { Close(); }

void CPluginEffect::Close() {
    if (closed) return;
    // Set before the call, so effClose goes out once even when the destructor follows an explicit
    // Close.
    closed = true;
    Dispatch(effClose);
}

intptr_t CPluginEffect::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

CPluginEffect::TextAnswer CPluginEffect::Text(int32_t opcode, int32_t index, intptr_t value) {
    char buffer[kTextBufferSize] = {};
    const intptr_t answer = Dispatch(opcode, index, value, buffer);
    // Ends the text even if the plug-in filled the whole buffer.
    buffer[kTextBufferSize - 1] = '\0';
    return {buffer, answer};
}

void CPluginEffect::SendMidi(const std::vector<CMidiMessage>& messages) {
    if (messages.empty()) return;
    CVstEventList list(messages);
    Dispatch(effProcessEvents, 0, 0, list.Events());
}

void CPluginEffect::ProcessDouble(double** inputs, double** outputs, int32_t frames) {
    effect->processDoubleReplacing(effect, inputs, outputs, frames);
}

void CPluginEffect::ProcessFloat(float** inputs, float** outputs, int32_t frames) {
    effect->processReplacing(effect, inputs, outputs, frames);
}

// Two header slots, then one pointer per message, but never fewer than two: 1 message takes 4
// slots, 3 take 5.
CVstEventList::CVstEventList(const std::vector<CMidiMessage>& messages)
    : midi(messages.size()), storage(2 + (messages.size() < 2 ? 2 : messages.size()), nullptr) {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        VstMidiEvent& event = midi[i];
        std::memset(&event, 0, sizeof event);
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = messages[i].deltaFrames;
        event.midiData[0] = static_cast<char>(messages[i].status);
        event.midiData[1] = static_cast<char>(messages[i].data1);
        event.midiData[2] = static_cast<char>(messages[i].data2);
        // The address stays valid because midi got its full size up front and does not grow.
        storage[2 + i] = &event;
    }
    VstEvents* events = Events();
    events->numEvents = static_cast<int32_t>(messages.size());
    events->reserved = 0;
}
