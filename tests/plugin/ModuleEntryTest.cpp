// The module entry with the real drum kit: one shared context, instances of their own, failures kept inside.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "drumkit/DrumKit.h"
#include "plugin/ModuleEntry.h"
#include "plugin/TarnwellAdapter.h"
#include "tests/plugin/AdapterFixture.h"
#include "tools/vorbix-host/PluginEffect.h"
#include "voice/CpuFeatures.h"

namespace {
// Drives CModuleEntry with the real drum kit, from creating instances to freeing the context they
// share. The first successful CreateInstance builds the context, later ones reuse it, and it can
// be released only when no instance is open. The callbacks here play hosts with different habits
// and fail the test themselves when they are called in a way their host would not accept.
// Instances are closed before their entry goes out of scope, because their machines use the host
// adapter and machine info held by the context.
intptr_t VST_CALL FirstHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    RecordingHostCallback(effect, opcode, index, value, ptr, opt);
    return opcode == audioMasterGetSampleRate ? 44100 : opcode == audioMasterGetBlockSize ? 512 : 0;
}

// Given to second instances whose reports must go through the first callback; a single call to it,
// even during creation, fails the test.
intptr_t VST_CALL SecondHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) {
    ADD_FAILURE() << "the module keeps the first instance's callback";
    return 0;
}

// The object field is an untyped pointer, so it is first turned back into the AudioEffect it was
// stored as, and only then cast down with a check. The result is null for another kind of adapter.
CTarnwellAdapter* AdapterOf(AEffect* effect) {
    return dynamic_cast<CTarnwellAdapter*>(static_cast<AudioEffect*>(effect->object));
}

// Closing deletes the instance together with its record, so the pointer must not be used
// afterwards.
void Close(AEffect* effect) { effect->dispatcher(effect, effClose, 0, 0, nullptr, 0); }

TEST(ModuleEntry, InstancesShareOneContext) {
    RecordedHostCalls().clear();
    CModuleEntry entry;
    AEffect* first = entry.CreateInstance(FirstHost);
    ASSERT_NE(first, nullptr);
    CModuleContext* context = entry.Context();
    ASSERT_NE(context, nullptr);
    // Created with another callback on purpose: the context must neither be rebuilt nor take over
    // this one.
    AEffect* second = entry.CreateInstance(SecondHost);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(entry.Context(), context);
    EXPECT_NE(first, second);
    EXPECT_EQ(context->host->Callback(), &FirstHost);
    EXPECT_EQ(context->sharedTables, &GetSharedTables());

    CMachine* firstKit = AdapterOf(first)->Machine();
    CMachine* secondKit = AdapterOf(second)->Machine();
    // The machines are separate, while the host adapter and the machine info below are the very
    // same objects for both.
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
    // Drops what creating the instances recorded, so exactly the two automation calls remain.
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
    // 0.25 and 0.75 are exact in binary, so they compare equal after any trip between single and
    // double precision.
    EXPECT_EQ(calls[0].opt, 0.25f);
    EXPECT_EQ(calls[1].opt, 0.75f);
    // Each kit must also have kept its own value, which shows that parameters do not live in the
    // shared context.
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
    // The context and the global getter have to agree, since both are expected to hold what
    // detection found.
    EXPECT_EQ(GetCpuFlags(), flags);
#if defined(__i386__) || defined(__x86_64__)
    // Every processor the product runs on has MMX, SSE and SSE2.
    EXPECT_EQ(flags & (CpuMMX | CpuSSE | CpuSSE2), CpuMMX | CpuSSE | CpuSSE2);
#endif
    // No bit outside the five named ones may be set.
    EXPECT_EQ(flags & ~(CpuMMX | CpuSSE | CpuSSE2 | Cpu3DNow | CpuAVX2), 0);
    Close(effect);
}

// The builders are plain functions and cannot carry state, so the count is global and the test
// resets it before each entry.
int gBuildAttempts = 0;

CModuleContext* FailingOnceWithText(audioMasterCallback callback) {
    // Attempt 0 throws a string literal, which a handler for std::exception alone would let
    // through; attempt 1 builds a real context.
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
    // One failed attempt and one that succeeded.
    EXPECT_EQ(gBuildAttempts, 2);
    Close(effect);

    gBuildAttempts = 0;
    CModuleEntry failing(FailingWithException);
    EXPECT_EQ(failing.CreateInstance(FirstHost), nullptr);
    EXPECT_EQ(failing.CreateInstance(FirstHost), nullptr);
    // A failure is not remembered: each of the two calls ran the builder again.
    EXPECT_EQ(gBuildAttempts, 2);
}

// Announces rate and length as most hosts do, or leaves the instance to ask its own host; then plays one
// bass drum note through four single-precision blocks and answers the loudest sample.
double PlayANote(AEffect* effect, bool announceRate) {
    // Fixes the index at 0 and the pointer at null, which is why the note event below, needing a
    // pointer, goes to the dispatcher directly.
    auto dispatch = [effect](int32_t opcode, intptr_t value = 0, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
    };
    if (announceRate) {
        dispatch(effSetSampleRate, 0, 44100.0f);
        dispatch(effSetBlockSize, 512);
    }
    dispatch(effMainsChanged, 1);
    // Kept in a local so that the events stay valid while the blocks are processed.
    CVstEventList notes({{0x90, 36, 127, 0}});
    effect->dispatcher(effect, effProcessEvents, 0, 0, notes.Events(), 0.0f);
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    double peak = 0.0;
    for (int block = 0; block < 4; ++block) {
        effect->processReplacing(effect, nullptr, outputs, 512);
        // Takes the magnitude of the left channel only, over 4 x 512 = 2048 frames, about 46 ms at
        // 44100 Hz.
        for (int i = 0; i < 512; ++i) peak = std::max(peak, std::fabs(static_cast<double>(left[i])));
    }
    return peak;
}

// The callback of a host's scanner that does not survive a call without an effect record, save the version.
intptr_t VST_CALL NullIntolerantHost(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (effect == nullptr && opcode != audioMasterVersion) ADD_FAILURE() << "null effect with opcode " << opcode;
    if (opcode == audioMasterVersion) return 2400;
    return opcode == audioMasterGetSampleRate ? 44100 : opcode == audioMasterGetBlockSize ? 512 : 0;
}

TEST(ModuleEntry, AHostThatCannotTakeANullEffectLoadsAndPlays) {
    CModuleEntry entry;
    // The second round reuses the context left by the first and has to learn rate and length
    // through the callback.
    for (bool announceRate : {true, false}) {
        AEffect* effect = entry.CreateInstance(NullIntolerantHost);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->numParams, 38);
        EXPECT_NE(effect->flags & effFlagsIsSynth, 0);
        EXPECT_GT(PlayANote(effect, announceRate), 0.05) << (announceRate ? "rate announced" : "rate asked");
        Close(effect);
    }
}

// A host that gives every instance a callback of its own, and answers each with a rate of its own.
AEffect* gOwnRecord[2] = {nullptr, nullptr};
// The slot in gOwnRecord is filled only after CreateInstance returns, so a question asked with a
// record during construction meets a null slot and fails. Automation is exempt because it travels
// through the first instance's callback with another instance's record.
template <int Instance>
intptr_t VST_CALL OwnCallback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (effect == nullptr && opcode != audioMasterVersion) ADD_FAILURE() << "null effect with opcode " << opcode;
    if (effect != nullptr && effect != gOwnRecord[Instance] && opcode != audioMasterAutomate)
        ADD_FAILURE() << "instance " << Instance << "'s callback was given another record, opcode " << opcode;
    // The block length is answered with 0, so these instances must play without knowing it.
    return opcode == audioMasterGetSampleRate ? (Instance == 0 ? 44100 : 22050) : 0;
}

TEST(ModuleEntry, EachInstanceAsksItsOwnCallbackWithItsOwnRecord) {
    CModuleEntry entry;
    gOwnRecord[0] = entry.CreateInstance(OwnCallback<0>);
    gOwnRecord[1] = entry.CreateInstance(OwnCallback<1>);
    ASSERT_NE(gOwnRecord[0], nullptr);
    ASSERT_NE(gOwnRecord[1], nullptr);
    // Nothing is announced, so the rates checked below can only have come from the callbacks.
    for (AEffect* effect : gOwnRecord) EXPECT_GT(PlayANote(effect, false), 0.05);
    EXPECT_EQ(dynamic_cast<CDrumKit*>(AdapterOf(gOwnRecord[0])->Machine())->SampleRate(), 44100);
    EXPECT_EQ(dynamic_cast<CDrumKit*>(AdapterOf(gOwnRecord[1])->Machine())->SampleRate(), 22050);
    // Taken by reference so that the slots are emptied and no closed record stays behind in the
    // global.
    for (AEffect*& effect : gOwnRecord) {
        Close(effect);
        effect = nullptr;
    }
}

// The context goes with the entry (as the module's goes at unload), but never under an open instance.
TEST(ModuleEntry, TheContextIsFreedOnlyWhenNoInstanceIsOpen) {
    CModuleEntry entry;
    AEffect* first = entry.CreateInstance(FirstHost);
    AEffect* second = entry.CreateInstance(FirstHost);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(entry.LiveInstances(), 2);
    // A refused release returns false and leaves the context as it was.
    EXPECT_FALSE(entry.ReleaseContext());
    EXPECT_NE(entry.Context(), nullptr);
    Close(first);
    EXPECT_FALSE(entry.ReleaseContext());
    EXPECT_GT(PlayANote(second, true), 0.05) << "the open instance still has its context";
    Close(second);
    EXPECT_EQ(entry.LiveInstances(), 0);
    EXPECT_TRUE(entry.ReleaseContext());
    EXPECT_EQ(entry.Context(), nullptr);
    // After a release the entry is still usable: the next instance builds a new context.
    AEffect* again = entry.CreateInstance(FirstHost);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(entry.Context(), nullptr);
    Close(again);
}
}  // namespace
