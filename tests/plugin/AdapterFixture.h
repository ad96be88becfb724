// A plug-in adapter around a fake machine, driven through its effect record as a host drives it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "plugin/TarnwellAdapter.h"
#include "tests/plugin/FakeMachine.h"
#include "tests/support/TestHost.h"
#include "tools/vorbix-host/PluginEffect.h"

struct CHostCall {
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

// Every callback call of the adapters under test, in order.
inline std::vector<CHostCall>& RecordedHostCalls() {
    static std::vector<CHostCall> calls;
    return calls;
}

// What the recording host answers to audioMasterGetSampleRate; 0 (no rate to give) unless a test sets it.
inline intptr_t& RecordingHostRate() {
    static intptr_t rate = 0;
    return rate;
}

inline intptr_t VST_CALL RecordingHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                               void* ptr, float opt) {
    RecordedHostCalls().push_back({effect, opcode, index, value, ptr, opt});
    return opcode == audioMasterGetSampleRate ? RecordingHostRate() : 0;
}

class AdapterFixture : public ::testing::Test {
protected:
    void TearDown() override { Close(); }

    // A host rate above 0 is set through effSetSampleRate, as a host does before it starts processing; the
    // calls that makes are forgotten, so each test sees only its own.
    void Make(CFakeMachine::Options options = {}, int hostRate = 44100, int hostBlock = 512) {
        RecordingHostRate() = 0;
        host = CTestHost(hostRate, hostBlock);
        machine = new CFakeMachine(&host, options, &machineDestroyed);
        adapter = new CTarnwellAdapter(machine, RecordingHostCallback);
        effect = adapter->getAeffect();
        if (hostRate > 0) Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(hostRate));
        machine->sampleRates.clear();
        RecordedHostCalls().clear();
    }
    void Close() {
        if (effect != nullptr) Dispatch(effClose);
        effect = nullptr;
    }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void SendMidi(const std::vector<CMidiMessage>& messages) {
        CVstEventList list(messages);
        Dispatch(effProcessEvents, 0, 0, list.Events());
    }
    // One double-precision block; the outputs are prefilled with a value no render produces.
    void Process(int frames) {
        left.assign(frames > 0 ? frames : 0, -7.0);
        right.assign(frames > 0 ? frames : 0, -7.0);
        double* outputs[2] = {left.data(), right.data()};
        effect->processDoubleReplacing(effect, nullptr, outputs, frames);
    }
    std::vector<int> PoppedKinds() const {
        std::vector<int> kinds;
        for (const auto& p : machine->popped) kinds.push_back(p.event.kind);
        return kinds;
    }

    CTestHost host;
    CFakeMachine* machine = nullptr;
    bool machineDestroyed = false;
    CTarnwellAdapter* adapter = nullptr;
    AEffect* effect = nullptr;
    std::vector<double> left, right;
};
