// The module entry with the real drum kit: one shared context, instances of their own, failures kept inside.
#include <stdexcept>

#include "drumkit/DrumKit.h"
#include "plugin/ModuleEntry.h"
#include "plugin/TarnwellAdapter.h"
#include "tests/plugin/AdapterFixture.h"
#include "voice/CpuFeatures.h"

namespace {
intptr_t VST_CALL FirstHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    RecordingHostCallback(effect, opcode, index, value, ptr, opt);
    return opcode == audioMasterGetSampleRate ? 44100 : opcode == audioMasterGetBlockSize ? 512 : 0;
}

intptr_t VST_CALL SecondHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) {
    ADD_FAILURE() << "the module keeps the first instance's callback";
    return 0;
}

CTarnwellAdapter* AdapterOf(AEffect* effect) {
    return dynamic_cast<CTarnwellAdapter*>(static_cast<AudioEffect*>(effect->object));
}

void Close(AEffect* effect) { effect->dispatcher(effect, effClose, 0, 0, nullptr, 0); }

TEST(ModuleEntry, InstancesShareOneContext) {
    RecordedHostCalls().clear();
    CModuleEntry entry;
    AEffect* first = entry.CreateInstance(FirstHost);
    ASSERT_NE(first, nullptr);
    CModuleContext* context = entry.Context();
    ASSERT_NE(context, nullptr);
    AEffect* second = entry.CreateInstance(SecondHost);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(entry.Context(), context);
    EXPECT_NE(first, second);
    EXPECT_EQ(context->host->Callback(), &FirstHost);
    EXPECT_EQ(context->sharedTables, &GetSharedTables());

    CMachine* firstKit = AdapterOf(first)->Machine();
    CMachine* secondKit = AdapterOf(second)->Machine();
    EXPECT_NE(firstKit, secondKit);
    for (CMachine* kit : {firstKit, secondKit}) {
        EXPECT_EQ(kit->Host(), context->host.get());
        EXPECT_EQ(dynamic_cast<CDrumKit*>(kit)->Info(), context->machineInfo.get());
    }
    Close(first);
    Close(second);
}

// Both instances report through the first callback, each with its own effect record.
TEST(ModuleEntry, AutomationReachesTheHostWithEachInstancesRecord) {
    CModuleEntry entry;
    AEffect* first = entry.CreateInstance(FirstHost);
    AEffect* second = entry.CreateInstance(SecondHost);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    RecordedHostCalls().clear();
    AdapterOf(first)->setParameterAutomated(3, 0.25f);
    AdapterOf(second)->setParameterAutomated(3, 0.75f);
    const auto& calls = RecordedHostCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].effect, first);
    EXPECT_EQ(calls[1].effect, second);
    for (const CHostCall& call : calls) {
        EXPECT_EQ(call.opcode, audioMasterAutomate);
        EXPECT_EQ(call.index, 3);
    }
    EXPECT_EQ(calls[0].opt, 0.25f);
    EXPECT_EQ(calls[1].opt, 0.75f);
    EXPECT_EQ(first->getParameter(first, 3), 0.25f);
    EXPECT_EQ(second->getParameter(second, 3), 0.75f);
    Close(first);
    Close(second);
}

TEST(ModuleEntry, ProcessorFlagsChooseTheVoicesPath) {
    CModuleEntry entry;
    AEffect* effect = entry.CreateInstance(FirstHost);
    ASSERT_NE(effect, nullptr);
    const int32_t flags = entry.Context()->cpuFlags;
    EXPECT_EQ(flags, DetectCpuFlags());
    EXPECT_EQ(GetCpuFlags(), flags);
#if defined(__i386__) || defined(__x86_64__)
    // Every processor the product runs on has MMX, SSE and SSE2.
    EXPECT_EQ(flags & (CpuMMX | CpuSSE | CpuSSE2), CpuMMX | CpuSSE | CpuSSE2);
#endif
    EXPECT_EQ(flags & ~(CpuMMX | CpuSSE | CpuSSE2 | Cpu3DNow | CpuAVX2), 0);
    Close(effect);
}

int gBuildAttempts = 0;

CModuleContext* FailingOnceWithText(audioMasterCallback callback) {
    if (gBuildAttempts++ == 0) throw "PNG File Header Not Found";  // the picture decoder raises texts
    return CModuleEntry::BuildContext(callback);
}

CModuleContext* FailingWithException(audioMasterCallback) {
    ++gBuildAttempts;
    throw std::runtime_error("no tables");
}

TEST(ModuleEntry, FailedContextAnswersNullAndTheNextCallTriesAgain) {
    gBuildAttempts = 0;
    CModuleEntry entry(FailingOnceWithText);
    EXPECT_EQ(entry.CreateInstance(FirstHost), nullptr);
    EXPECT_EQ(entry.Context(), nullptr);
    AEffect* effect = entry.CreateInstance(FirstHost);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(gBuildAttempts, 2);
    Close(effect);

    gBuildAttempts = 0;
    CModuleEntry failing(FailingWithException);
    EXPECT_EQ(failing.CreateInstance(FirstHost), nullptr);
    EXPECT_EQ(failing.CreateInstance(FirstHost), nullptr);
    EXPECT_EQ(gBuildAttempts, 2);
}
}  // namespace
