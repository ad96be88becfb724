// The host side of the interface: the callback a plug-in calls, with chosen answers and a record of the calls.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/vst/VstInterface.h"

class CPluginHost {
public:
    struct Automation {
        AEffect* effect;
        int32_t index;
        float value;
    };
    struct Call {
        AEffect* effect;
        int32_t opcode;
    };

    static constexpr const char* kVendor = "Quorvellworks";
    static constexpr const char* kProduct = "vorbix-host";

    // The one host of the process while it exists: the callback answers for it.
    CPluginHost(int sampleRate, int blockSize);
    ~CPluginHost();
    CPluginHost(const CPluginHost&) = delete;
    CPluginHost& operator=(const CPluginHost&) = delete;

    static intptr_t VST_CALL Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                      float opt);

    // Answers to audioMasterGetSampleRate and audioMasterGetBlockSize.
    void SetAnswers(int newSampleRate, int newBlockSize);
    std::vector<Automation> Automations() const;
    std::vector<Call> Calls() const;
    void ClearRecords();

private:
    intptr_t Answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    static CPluginHost* current;
    mutable std::mutex mutex;  // plug-ins may call from their audio thread
    int sampleRate;
    int blockSize;
    std::vector<Automation> automations;
    std::vector<Call> calls;
};

// Names of the host opcodes a plug-in may call, for reports; "opcode N" for others.
std::string HostOpcodeName(int32_t opcode);
