// The host callback's answers: version 2400, the chosen rate and block length, automation recorded.
#include "tools/vorbix-host/PluginHost.h"

#include <cstring>

// Answers the calls a plug-in makes into its host and keeps a record of them. Callback is a static
// function without an instance argument, so it reaches the live host through current, which the
// constructor sets, and hands the call to Answer. Answer, SetAnswers and the record getters share
// one mutex, since calls can arrive on another thread than the one that reads the records. A host
// therefore has to exist before a plug-in makes its first call; without one, each call gets 0.
CPluginHost* CPluginHost::current = nullptr;

namespace {
// Writes exactly capacity bytes, because strncpy fills the rest with zeros, so the destination
// must have that much room and capacity must be at least 1. Longer text is cut: with capacity 8,
// "vorbix-host" arrives as "vorbix-".
void CopyText(void* destination, const char* text, std::size_t capacity) {
    if (destination == nullptr) return;
    std::strncpy(static_cast<char*>(destination), text, capacity - 1);
    static_cast<char*>(destination)[capacity - 1] = '\0';
}

// Capabilities this host has: it sends MIDI events to the plug-in.
bool HostCanDo(const char* text) {
    return text != nullptr && (std::strcmp(text, "sendVstEvents") == 0 || std::strcmp(text, "sendVstMidiEvent") == 0);
}
}  // namespace

CPluginHost::CPluginHost(int sampleRate, int blockSize) : sampleRate(sampleRate), blockSize(blockSize) {
    current = this;
}

CPluginHost::~CPluginHost() {
    // A host built later has taken over current, and the end of an older one must not disconnect
    // it.
    if (current == this) current = nullptr;
}

intptr_t VST_CALL CPluginHost::Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                        float opt) {
    return current != nullptr ? current->Answer(effect, opcode, index, value, ptr, opt) : 0;
}

void CPluginHost::SetAnswers(int newSampleRate, int newBlockSize) {
    // Nothing is sent to the plug-in here: it learns the new values when it next asks.
    std::lock_guard<std::mutex> lock(mutex);
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
}

std::vector<CPluginHost::Automation> CPluginHost::Automations() const {
    std::lock_guard<std::mutex> lock(mutex);
    // The copy is complete before the lock is released, so the caller can walk it while the
    // plug-in goes on calling.
    return automations;
}

std::vector<CPluginHost::Call> CPluginHost::Calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
}

void CPluginHost::ClearRecords() {
    std::lock_guard<std::mutex> lock(mutex);
    automations.clear();
    calls.clear();
}

intptr_t CPluginHost::Answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void* ptr, float opt) {
    std::lock_guard<std::mutex> lock(mutex);
    // Recorded before the switch, so opcodes that get the default 0 show up in Calls too. The
    // mutex is not recursive: no case may call a method that locks it again.
    calls.push_back({effect, opcode});
    switch (opcode) {
        case audioMasterAutomate:
            automations.push_back({effect, index, opt});
            return 0;
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterWantMidi:
            return 1;
        case audioMasterGetSampleRate:
            return sampleRate;
        case audioMasterGetBlockSize:
            return blockSize;
        case audioMasterGetVendorString:
            CopyText(ptr, kVendor, kVstMaxVendorStrLen);
            return 1;
        case audioMasterGetProductString:
            CopyText(ptr, kProduct, kVstMaxProductStrLen);
            return 1;
        case audioMasterGetVendorVersion:
            return 1000;
        case audioMasterCanDo:
            return HostCanDo(static_cast<const char*>(ptr)) ? 1 : 0;
        case audioMasterGetLanguage:
            return 1;  // English
        default:
            return 0;  // no time info, no process level, nothing else offered
    }
}

// QueryPluginInfo counts calls by this text, so each opcode needs a name of its own; the default
// keeps unlisted ones apart by number, as in "opcode 999".
std::string HostOpcodeName(int32_t opcode) {
    switch (opcode) {
        case audioMasterAutomate: return "audioMasterAutomate";
        case audioMasterVersion: return "audioMasterVersion";
        case audioMasterCurrentId: return "audioMasterCurrentId";
        case audioMasterIdle: return "audioMasterIdle";
        case audioMasterWantMidi: return "audioMasterWantMidi";
        case audioMasterGetTime: return "audioMasterGetTime";
        case audioMasterGetSampleRate: return "audioMasterGetSampleRate";
        case audioMasterGetBlockSize: return "audioMasterGetBlockSize";
        case audioMasterGetCurrentProcessLevel: return "audioMasterGetCurrentProcessLevel";
        case audioMasterGetVendorString: return "audioMasterGetVendorString";
        case audioMasterGetProductString: return "audioMasterGetProductString";
        case audioMasterGetVendorVersion: return "audioMasterGetVendorVersion";
        case audioMasterCanDo: return "audioMasterCanDo";
        case audioMasterGetLanguage: return "audioMasterGetLanguage";
        case audioMasterUpdateDisplay: return "audioMasterUpdateDisplay";
        case audioMasterBeginEdit: return "audioMasterBeginEdit";
        case audioMasterEndEdit: return "audioMasterEndEdit";
        default: return "opcode " + std::to_string(opcode);
    }
}
