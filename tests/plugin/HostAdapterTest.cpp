// The host adapter: fixed answers, and callback calls with the right effect record, opcode and arguments.
#include <cstring>

#include "plugin/HostAdapter.h"
#include "tests/plugin/AdapterFixture.h"

namespace {
// Checks what CHostAdapter answers by itself and what it passes on to the host. The fixture gives
// the adapter a callback that records its arguments and returns gAnswer, so a test sets the host's
// answer first, calls the adapter, then reads the recorded calls. Both globals outlive a test and
// are reset in SetUp.
intptr_t gAnswer = 0;

intptr_t VST_CALL AnsweringCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt) {
    RecordingHostCallback(effect, opcode, index, value, ptr, opt);
    return gAnswer;
}

class HostAdapterTest : public ::testing::Test {
protected:
    // The fixture's members are built before this runs, so the record starts empty whatever
    // building the adapter did.
    void SetUp() override {
        RecordedHostCalls().clear();
        gAnswer = 0;
    }
    CHostAdapter adapter{AnsweringCallback};
};

// Some hosts' scanners crash on a call without an effect record: the shared adapter never asks, and
// answers "not known yet" whatever the host would say.
TEST_F(HostAdapterTest, RateAndLengthAreNeverAskedWithoutAnEffect) {
    // A rate that differs from 0, so an adapter that did ask the host would be caught by its
    // answer too.
    gAnswer = 48000;
    EXPECT_EQ(adapter.GetSampleRate(), 0);
    EXPECT_EQ(adapter.GetBlockSize(), 0);
    EXPECT_EQ(adapter.UnusedRateFraction(), 0);
    EXPECT_TRUE(RecordedHostCalls().empty());
    CHostAdapter withoutCallback(nullptr);
    EXPECT_EQ(withoutCallback.GetSampleRate(), 0);
    EXPECT_EQ(withoutCallback.CallHost(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 0);
}

TEST_F(HostAdapterTest, FixedAnswersWriteNothing) {
    unsigned char noteData[8];
    // A fill pattern other than 0, so that even writing zeros into the buffer would show.
    std::memset(noteData, 0xAB, sizeof noteData);
    EXPECT_EQ(adapter.GetNoteData(38, noteData), 5);
    for (unsigned char byte : noteData) EXPECT_EQ(byte, 0xAB);
    // Starts out pointing at a known place, so a replaced pointer is noticed.
    void* bank = &noteData;
    EXPECT_EQ(adapter.GetBank(&bank), 5);
    EXPECT_EQ(bank, &noteData);
    EXPECT_EQ(adapter.UnusedStatus(), 5);
    EXPECT_EQ(adapter.UnusedPointerA(), nullptr);
    EXPECT_EQ(adapter.UnusedPointerB(), nullptr);
    EXPECT_EQ(adapter.UnusedTempo(), 120.0);
    EXPECT_EQ(adapter.UnusedTicks(), 16.0);
    EXPECT_FALSE(adapter.IsBankSupported(0));
    EXPECT_TRUE(RecordedHostCalls().empty());
}

TEST_F(HostAdapterTest, AutomationCarriesTheMachinesOwnRecord) {
    // Both machines share one adapter, so only the cookie can tell whose record belongs in the
    // call.
    CFakeMachine first(&adapter, {}), second(&adapter, {});
    AEffect firstRecord{}, secondRecord{};
    first.SetHostCookie(&firstRecord);
    second.SetHostCookie(&secondRecord);
    // Leaves only the two automation calls below to be counted.
    RecordedHostCalls().clear();
    first.SetParameterAutomated(3, 0.1);
    second.SetParameterAutomated(3, 0.9);
    const auto& calls = RecordedHostCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].effect, &firstRecord);
    EXPECT_EQ(calls[1].effect, &secondRecord);
    for (const CHostCall& call : calls) {
        EXPECT_EQ(call.opcode, audioMasterAutomate);
        EXPECT_EQ(call.index, 3);
        EXPECT_EQ(call.value, 0);
        EXPECT_EQ(call.ptr, nullptr);
    }
    // The double 0.1 has to arrive narrowed to single precision, hence the comparison with a float
    // literal.
    EXPECT_EQ(calls[0].opt, 0.1f);
    EXPECT_EQ(calls[1].opt, 0.9f);
}

TEST_F(HostAdapterTest, CallHostPassesEverythingThrough) {
    gAnswer = 77;
    AEffect record{};
    int data = 0;
    // The arguments all differ from one another and from 0, so a swapped or dropped one would
    // show; 0.25 is exact in binary.
    EXPECT_EQ(adapter.CallHost(&record, 42, -3, 123456, &data, 0.25f), 77);
    ASSERT_EQ(RecordedHostCalls().size(), 1u);
    const CHostCall& call = RecordedHostCalls()[0];
    EXPECT_EQ(call.effect, &record);
    EXPECT_EQ(call.opcode, 42);
    EXPECT_EQ(call.index, -3);
    EXPECT_EQ(call.value, 123456);
    EXPECT_EQ(call.ptr, &data);
    EXPECT_EQ(call.opt, 0.25f);
}
}  // namespace
