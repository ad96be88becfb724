// The plug-in adapter around a fake machine: the record, MIDI, blocks, parameters, programs, texts, editor.
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/plugin/AdapterFixture.h"

namespace {
#if defined(_WIN32)
constexpr int32_t kExpectedFlags = 0x1111;  // editor, replacing, synthesiser, double replacing
#else
constexpr int32_t kExpectedFlags = 0x1110;  // no editor outside Windows
#endif

using RecordTest = AdapterFixture;

// The record is what a host reads before it makes any other call, so its fields are checked
// straight after construction.
TEST_F(RecordTest, DescribesTheMachine) {
    Make();
    EXPECT_EQ(effect->magic, FourCharCode('V', 's', 't', 'P'));
    EXPECT_EQ(effect->flags, kExpectedFlags);
    EXPECT_EQ(effect->uniqueID, 0x56524258);  // 'VRBX'
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->numParams, CFakeMachine::kParameters);
    EXPECT_EQ(effect->numPrograms, 0);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->initialDelay, 0);
    // The cast compares the address of the AudioEffect base, which need not equal that of the
    // adapter itself.
    EXPECT_EQ(effect->object, static_cast<AudioEffect*>(adapter));
    EXPECT_EQ(machine->HostCookie(), effect);
}

TEST_F(RecordTest, StereoInputAndNonInstrument) {
    Make({/*withInput*/ true, /*instrument*/ false});
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->flags & effFlagsIsSynth, 0);
    EXPECT_EQ(Dispatch(effGetPlugCategory), 0);
    Dispatch(effMainsChanged, 0, 1);
    // Make clears the recorded calls, so anything found here would come from the resume just
    // above.
    EXPECT_TRUE(RecordedHostCalls().empty()) << "only a synthesiser asks for MIDI";

    std::vector<double> inLeft(64, 0.25), inRight(64, 0.0);
    double* inputs[2] = {inLeft.data(), inRight.data()};
    left.assign(64, 0.0);
    right.assign(64, 0.0);
    double* outputs[2] = {left.data(), right.data()};
    effect->processDoubleReplacing(effect, inputs, outputs, 64);
    // The machine's left output is its running frame number, 10 here, and the constant 0.25 on the
    // left input adds 0.5 to it.
    EXPECT_EQ(left[10], 10.0 + 0.5);
}

TEST_F(RecordTest, CloseDeletesAdapterAndMachine) {
    Make();
    EXPECT_EQ(Dispatch(effClose), 1);
    // The effect is gone along with the adapter, so the pointer must be cleared or TearDown would
    // dispatch effClose to freed memory.
    effect = nullptr;
    EXPECT_TRUE(machineDestroyed);
}

using MidiTest = AdapterFixture;

TEST_F(MidiTest, NoteMessagesBecomeEvents) {
    Make();
    // Each message is status, two data bytes and the frame. The low half of the status is the
    // channel and does not affect the result. A note-on with velocity 0 counts as a note-off, and
    // the release velocity 64 of the third message is dropped.
    SendMidi({{0x99, 38, 100, 17}, {0x99, 38, 0, 20}, {0x85, 40, 64, 30}, {0x90, 127, 127, 40}});
    // Events wait in the adapter until a block is rendered, so nothing shows in popped before this
    // call.
    Process(512);
    ASSERT_EQ(machine->popped.size(), 4u);
    const CControlEvent& on = machine->popped[0].event;
    EXPECT_EQ(on.kind, EventNoteOn);
    EXPECT_EQ(on.index, 38);
    EXPECT_EQ(on.time, 17);
    EXPECT_EQ(on.value, 0.787401556968689);  // single-precision 100 times single-precision 1/127
    for (uint8_t byte : on.noteData) EXPECT_EQ(byte, 0);
    const CControlEvent& zeroVelocity = machine->popped[1].event;
    EXPECT_EQ(zeroVelocity.kind, EventNoteOff);
    EXPECT_EQ(zeroVelocity.index, 38);
    EXPECT_EQ(zeroVelocity.value, 0.0);
    EXPECT_EQ(machine->popped[2].event.kind, EventNoteOff);
    EXPECT_EQ(machine->popped[2].event.value, 0.0);
    EXPECT_EQ(machine->popped[3].event.value, 1.0);
}

TEST_F(MidiTest, OtherMessagesAndEventTypesAreIgnored) {
    Make();
    // In order: control change, pitch bend, program change, key pressure, channel pressure and
    // timing clock.
    SendMidi({{0xB0, 7, 100, 0}, {0xE0, 0, 64, 0}, {0xC3, 5, 0, 0}, {0xA0, 38, 50, 0}, {0xD0, 50, 0, 0},
              {0xF8, 0, 0, 0}});
    VstEvent sysex{};
    sysex.type = 6;
    // The data looks like a note-on, so only the check of the event type keeps it out. The null
    // entry after it must be skipped without being read.
    sysex.data[0] = static_cast<char>(0x90);
    VstEvents list{};
    list.numEvents = 2;
    list.events[0] = &sysex;
    list.events[1] = nullptr;
    EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &list), 1);
    // A block has to run, because an event queued by mistake would only show once the machine
    // takes it.
    Process(64);
    EXPECT_TRUE(machine->popped.empty());
}

// A note-off placed after the note-on of the same frame would end the new note at once, so the off
// is moved ahead whichever way the host sends them. The machine's list grows over both blocks,
// hence the four kinds.
TEST_F(MidiTest, OffComesFirstOnASharedFrameInEitherOrder) {
    Make();
    SendMidi({{0x80, 36, 0, 5}, {0x90, 36, 100, 5}});
    Process(64);
    SendMidi({{0x90, 36, 100, 5}, {0x80, 36, 0, 5}});
    Process(64);
    EXPECT_EQ(PoppedKinds(), (std::vector<int>{EventNoteOff, EventNoteOn, EventNoteOff, EventNoteOn}));
}

TEST_F(MidiTest, FramesOutsideTheBlockAreClampedIntoIt) {
    Make();
    // With 512 frames the last valid one is 511: -5 becomes 0, 511 stays, and 512 and 100000 both
    // become 511.
    SendMidi({{0x90, 1, 100, -5}, {0x90, 2, 100, 511}, {0x90, 3, 100, 512}, {0x90, 4, 100, 100000}});
    Process(512);
    ASSERT_EQ(machine->popped.size(), 4u);
    EXPECT_EQ(machine->popped[0].event.time, 0);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(machine->popped[i].event.time, 511) << "note " << i + 1;
    SendMidi({{0x90, 5, 100, 300}});
    // The limit is the length of the block that plays the note and not the last one seen, so frame
    // 300 becomes 127.
    Process(128);  // a shorter block than the last one
    EXPECT_EQ(machine->popped.back().event.time, 127);
}

TEST_F(MidiTest, NullListAnswersZeroAndEmptyListOne) {
    Make();
    EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, nullptr), 0);
    VstEvents none{};
    EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &none), 1);
}

using BlockTest = AdapterFixture;

TEST_F(BlockTest, SetBlockSizeOnlyWhenTheFrameCountChanges) {
    Make();
    // The repeated 512 must not reach the machine as a new block size, although it still renders.
    for (int frames : {512, 512, 256}) Process(frames);
    EXPECT_EQ(machine->blockSizes, (std::vector<int>{512, 256}));
    EXPECT_EQ(machine->workFrames, (std::vector<int>{512, 512, 256}));
}

TEST_F(BlockTest, CountChangingEveryCallRendersEveryFrameOnce) {
    Make();
    // The fake machine writes its running frame number into the left channel, so a count that
    // carries on across calls shows any frame lost, repeated or out of order. The 3000 frames also
    // exceed the 512 the host announced.
    long expected = 0;
    for (int frames : {100, 37, 1, 512, 3000, 256}) {
        Process(frames);
        ASSERT_FALSE(machine->overrun);
        for (int i = 0; i < frames; ++i) ASSERT_EQ(left[i], static_cast<double>(expected++));
    }
    EXPECT_EQ(machine->blockSizes, (std::vector<int>{100, 37, 1, 512, 3000, 256}));
}

// A scanner that answers 0 for the block length leaves the ports without frames; a host that never
// announces a length, or passes more frames than it announced, still gets every frame.
TEST_F(BlockTest, PortsGrowWhenAHostPassesMoreThanItAnnounced) {
    Make({}, 44100, 0);
    Process(512);
    EXPECT_FALSE(machine->overrun);
    EXPECT_EQ(left[511], 511.0);
    Dispatch(effSetBlockSize, 0, 256);
    Process(1024);
    EXPECT_FALSE(machine->overrun);
    // The machine already rendered 512 frames, so this block runs from 512 to 1535. The right
    // channel is the left one negated.
    EXPECT_EQ(left[1023], 512.0 + 1023.0);
    EXPECT_EQ(right[1023], -(512.0 + 1023.0));
}

TEST_F(BlockTest, AnnouncedLengthIsSetAgainBeforeTheNextBlock) {
    Make();
    Process(512);
    // An announced length goes to the machine straight away, so the adapter must compare the next
    // block with 256 and not with the last count it rendered.
    Dispatch(effSetBlockSize, 0, 256);  // the machine is at 256 now, its ports too
    Process(512);                       // same count as before, but the machine must be set back
    EXPECT_FALSE(machine->overrun);
    EXPECT_EQ(machine->blockSizes, (std::vector<int>{512, 256, 512}));
    EXPECT_EQ(machine->workFrames.back(), 512);
    Dispatch(effSetBlockSize, 0, 0);
    Dispatch(effSetBlockSize, 0, -3);
    EXPECT_EQ(machine->blockSizes.size(), 3u) << "lengths of 0 or less are ignored";
}

TEST_F(BlockTest, ZeroFramesRenderNothingAndEventsWait) {
    Make();
    SendMidi({{0x90, 36, 100, 3}});
    // Counts of 0 and below return before the machine is touched, and the queued note must survive
    // them with its frame intact.
    Process(0);
    Process(-1);
    EXPECT_EQ(machine->workCalls, 0);
    EXPECT_TRUE(machine->blockSizes.empty());
    Process(64);
    ASSERT_EQ(machine->popped.size(), 1u);
    EXPECT_EQ(machine->popped[0].event.time, 3);
}

TEST_F(BlockTest, OverlongBlockIsRenderedInEqualPiecesWithItsEvents) {
    Make();
    // A block of 150000 frames is split into three pieces of 50000. Frame 120000 falls into the
    // third piece, number 2 from zero, at 120000 - 100000 = 20000.
    SendMidi({{0x90, 1, 100, 10}, {0x90, 2, 100, 120000}});
    Process(150000);
    EXPECT_EQ(machine->workFrames, (std::vector<int>{50000, 50000, 50000}));
    // These frames sit on both sides of the first join and at the two ends, so a piece written to
    // the wrong offset would show.
    for (int i : {0, 49999, 50000, 149999}) EXPECT_EQ(left[i], static_cast<double>(i));
    ASSERT_EQ(machine->popped.size(), 2u);
    EXPECT_EQ(machine->popped[0].work, 0);
    EXPECT_EQ(machine->popped[0].event.time, 10);
    EXPECT_EQ(machine->popped[1].work, 2);
    EXPECT_EQ(machine->popped[1].event.time, 20000);
}

TEST_F(BlockTest, SinglePrecisionBlocksOverwriteTheHostBuffers) {
    Make();
    std::vector<float> l(64, 99.0f), r(64, 99.0f);
    float* outputs[2] = {l.data(), r.data()};
    effect->processReplacing(effect, nullptr, outputs, 64);
    EXPECT_EQ(l[63], 63.0f);
    EXPECT_EQ(r[63], -63.0f);
    // A missing channel is left out while the other is still written. The value 64 shows that the
    // machine's frame count carried on from the first block.
    float* oneChannel[2] = {l.data(), nullptr};
    effect->processReplacing(effect, nullptr, oneChannel, 64);
    EXPECT_EQ(l[0], 64.0f);
    // Even with no output at all the machine renders the block, so its time keeps pace with the
    // host.
    effect->processReplacing(effect, nullptr, nullptr, 64);
    EXPECT_EQ(machine->workCalls, 3);
    // The old accumulating entry adds nothing.
    effect->process(effect, nullptr, outputs, 64);
    EXPECT_EQ(l[0], 64.0f);
}

// Samples below the smallest normal number of the host's precision reach it as 0; all others as they are.
TEST_F(BlockTest, NoSubnormalSampleReachesTheHost) {
    // The argument's own type picks the limit, so the same test serves float and double.
    const auto subnormal = [](auto s) { return s != 0 && std::fabs(s) < std::numeric_limits<decltype(s)>::min(); };
    // Sample i is i * 1e-40, and the smallest normal float is about 1.1755e-38. Frame 117 gives
    // 1.17e-38 and must become 0, while frame 118 gives 1.18e-38 and must pass unchanged.
    Make({false, true, false, false, 1e-40});  // frames 1 to 117 render subnormal single-precision values
    std::vector<float> l(256, 99.0f), r(256, 99.0f);
    float* outputs[2] = {l.data(), r.data()};
    effect->processReplacing(effect, nullptr, outputs, 256);
    for (int i = 0; i < 256; ++i) {
        const float narrowed = static_cast<float>(i * 1e-40);
        ASSERT_EQ(l[i], subnormal(narrowed) ? 0.0f : narrowed) << i;
        ASSERT_EQ(r[i], subnormal(narrowed) ? 0.0f : -narrowed) << i;
    }
    EXPECT_EQ(l[117], 0.0f);
    EXPECT_EQ(l[118], static_cast<float>(118 * 1e-40));
    // Make overwrites the pointers without closing, so the first adapter has to be closed here or
    // it would leak.
    Close();

    // The largest sample is 63 * 1e-310 = 6.3e-309, still below the smallest normal double of
    // about 2.2e-308, so the whole block must be zero.
    Make({false, true, false, false, 1e-310});  // subnormal in double precision too
    Process(64);
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(left[i] == 0.0 && right[i] == 0.0) << i;
}

using SampleRateTest = AdapterFixture;

TEST_F(SampleRateTest, RateIsTruncatedAndUnusableRatesIgnored) {
    Make();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rate is cut to a whole number: 48000.9 becomes 48000, and 0.5 becomes 0, which is
    // unusable. 3e9 does not fit an int. The 96000 at the end shows that the bad values left the
    // adapter able to take a good one.
    for (float rate : {48000.9f, 0.0f, -44100.0f, nan, 0.5f, 3e9f, 96000.0f})
        Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    EXPECT_EQ(machine->sampleRates, (std::vector<int>{48000, 96000}));
}

// effMainsChanged 0, a new rate, effMainsChanged 1: the next block renders at the new rate with no new
// block length, and resuming asks the host for MIDI.
TEST_F(SampleRateTest, RateChangeBetweenBlocks) {
    Make();
    Process(256);
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(effMainsChanged, 0, 1);
    Process(256);
    EXPECT_EQ(machine->sampleRates, (std::vector<int>{48000}));
    // The block length stayed at 256 through the suspend and resume, so the machine hears of it
    // only once.
    EXPECT_EQ(machine->blockSizes, (std::vector<int>{256}));
    EXPECT_EQ(machine->workCalls, 2);
    // Suspending and changing the rate make no callback, so the only recorded call is the one from
    // resuming.
    ASSERT_EQ(RecordedHostCalls().size(), 1u);
    EXPECT_EQ(RecordedHostCalls()[0].opcode, audioMasterWantMidi);
    EXPECT_EQ(RecordedHostCalls()[0].value, 1);
    EXPECT_EQ(RecordedHostCalls()[0].effect, effect);
}

// Without a sample rate nothing can be rendered: silence, and the notes of those blocks are dropped.
TEST_F(SampleRateTest, NoRateMeansSilenceUntilOneIsSet) {
    // A rate of 0 keeps Make from sending effSetSampleRate, and the recording host answers 0 too,
    // so the adapter has no source for a rate.
    Make({}, 0, 0);
    SendMidi({{0x90, 36, 100, 0}});
    Process(128);
    EXPECT_EQ(machine->workCalls, 0);
    // Process fills the buffers with -7 first, so zeros prove that the adapter wrote the silence
    // itself.
    for (double sample : left) ASSERT_EQ(sample, 0.0);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Process(128);
    EXPECT_EQ(machine->workCalls, 1);
    EXPECT_TRUE(machine->popped.empty());
    // The machine's count starts with this block, which shows that the silent one did not advance
    // it.
    EXPECT_EQ(left[127], 127.0);
}

using ParameterTest = AdapterFixture;

TEST_F(ParameterTest, ValuesCrossInSinglePrecision) {
    Make();
    effect->setParameter(effect, 1, 0.3f);
    ASSERT_EQ(machine->setCalls.size(), 1u);
    // The expected value is 0.3f widened, which differs from the double 0.3, so an exact
    // comparison shows that nothing else was done to it.
    EXPECT_EQ(machine->setCalls[0].second, static_cast<double>(0.3f));
    machine->values[2] = 0.1;
    EXPECT_EQ(effect->getParameter(effect, 2), 0.1f);
    EXPECT_EQ(effect->getParameter(effect, 7), 0.0f);
}

TEST_F(ParameterTest, HostValuesAreKeptInsideTheRange) {
    Make();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Five values make only two calls: 1.5 is brought down to 1 and -0.5 up to 0, while NaN and
    // both infinities are dropped and not clamped.
    for (float value : {nan, inf, -inf, 1.5f, -0.5f}) effect->setParameter(effect, 0, value);
    EXPECT_EQ(machine->setCalls, (std::vector<std::pair<int, double>>{{0, 1.0}, {0, 0.0}}));
}

TEST_F(ParameterTest, TextsAreCutToTheInterfaceLimits) {
    Make();
    char text[80];
    // The buffer starts full of x without a terminator, so each text is right only if the adapter
    // writes its own closing zero.
    std::memset(text, 'x', sizeof text);
    Dispatch(effGetParamName, 2, 0, text);
    // Parameter texts hold 7 characters and the terminator, 8 bytes in all. Program names below
    // are cut to 23 characters plus the terminator.
    EXPECT_STREQ(text, "Paramet");
    Dispatch(effGetParamDisplay, 0, 0, text);
    EXPECT_STREQ(text, "0.50000");
    // The refill makes the empty label meaningful: the adapter has to write a zero at the start of
    // the buffer.
    std::memset(text, 'x', sizeof text);
    Dispatch(effGetParamLabel, 0, 0, text);
    EXPECT_STREQ(text, "");
    Dispatch(effGetProgramName, 0, 0, text);
    EXPECT_STREQ(text, "A program name longer t");
    EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 4, 99, text), 1);
    EXPECT_STREQ(text, "Indexed program 4 has a");
    EXPECT_EQ(Dispatch(effGetVendorString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Quorvellworks");
}

TEST_F(ParameterTest, ProductStringOnlyForANamedMachine) {
    Make();
    char text[80] = "untouched";
    // An answer of 0 promises that the host's buffer was not written, which the old text confirms.
    EXPECT_EQ(Dispatch(effGetProductString, 0, 0, text), 0);
    EXPECT_STREQ(text, "untouched");
    const std::string longName(100, 'n');
    machine->SetName(longName.c_str());
    EXPECT_EQ(Dispatch(effGetProductString, 0, 0, text), 1);
    // The 100 characters are cut to 63 and a terminator, 64 bytes.
    EXPECT_EQ(std::string(text), std::string(63, 'n'));
}

TEST_F(ParameterTest, NullTextPointersAnswerZero) {
    Make();
    for (int32_t opcode : {effGetParamName, effGetParamDisplay, effGetParamLabel, effGetProgramName,
                           effSetProgramName, effGetProgramNameIndexed, effGetVendorString, effGetProductString,
                           effGetEffectName, effCanDo, effEditGetRect, effGetChunk})
        EXPECT_EQ(Dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
}

TEST_F(ParameterTest, ProgramsAreOnlyChosenWhenTheyExist) {
    Make();
    // The machine has no programs, so even number 0 is out of range and must not be passed on.
    for (intptr_t program : {-1, 0, 1, 1000}) Dispatch(effSetProgram, 0, program);
    EXPECT_TRUE(machine->programCalls.empty());
    EXPECT_EQ(Dispatch(effGetProgram), 0);
    EXPECT_EQ(Dispatch(effBeginSetProgram), 1);
    // Begin and end have to stay paired, since the machine counts the depth of open program
    // changes.
    EXPECT_EQ(machine->ProgramChangeDepth(), 1);
    EXPECT_EQ(Dispatch(effEndSetProgram), 1);
    EXPECT_EQ(machine->ProgramChangeDepth(), 0);
}

TEST_F(ParameterTest, FixedAnswers) {
    Make();
    char canDo[] = "receiveVstMidiEvent";
    void* chunk = nullptr;
    const struct {
        int32_t opcode;
        int32_t index;
        void* ptr;
        intptr_t answer;
    } cases[] = {
        {effCanBeAutomated, 5, nullptr, 1}, {effGetPlugCategory, 0, nullptr, 2}, {effGetVendorVersion, 0, nullptr, 0},
        {effCanDo, 0, canDo, 0},            {effGetVstVersion, 0, nullptr, 2400}, {effGetChunk, 0, &chunk, 0},
        {effSetChunk, 0, canDo, 0},         {effBeginLoadBank, 0, nullptr, 1},    {effBeginLoadProgram, 0, nullptr, 1},
        {effGetTailSize, 0, nullptr, 0},    {effOpen, 0, nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Dispatch(c.opcode, c.index, 0, c.ptr), c.answer) << "opcode " << c.opcode;
    // The request for a chunk gets a real place to write to, so the pointer still being null shows
    // that none was handed out.
    EXPECT_EQ(chunk, nullptr);
    // Opcodes without a handler, including a negative and a very large one, answer 0 even when all
    // their arguments are filled in.
    for (int32_t opcode : {9, 16, 20, 44, 53, 70, 77, 200, -1, 100000})
        EXPECT_EQ(Dispatch(opcode, 1, 1, canDo, 1.0f), 0) << "opcode " << opcode;
}

TEST_F(ParameterTest, AutomatedChangeGoesThroughTheMachine) {
    Make();
    // The change reaches the machine, and the machine tells its own host object, so a callback
    // from the adapter as well would report it twice. The value 0.75 is exact in single precision,
    // so the comparison below needs no rounding.
    adapter->setParameterAutomated(2, 0.75f);
    ASSERT_EQ(host.automations.size(), 1u);
    EXPECT_EQ(host.automations[0].index, 2);
    EXPECT_EQ(machine->values[2], 0.75);
    EXPECT_TRUE(RecordedHostCalls().empty()) << "the machine reports, not the adapter";
}

using EditorTest = AdapterFixture;

TEST_F(EditorTest, RectangleIsTheMachines) {
    Make({false, true, /*rectAvailable*/ true});
    ERect* rect = nullptr;
    // The host passes the address of its own pointer and gets back a rectangle it does not
    // allocate.
    EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 392);
    EXPECT_EQ(rect->right, 504);
}

TEST_F(EditorTest, NoRectangleAnswersZero) {
    Make();
    ERect* rect = nullptr;
    EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 0);
}

TEST_F(EditorTest, OpenIdleCloseReachTheMachine) {
    Make();
    int parent = 0;
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &parent), 0);
    // Opening again creates a second window without a close call between them, and both answer 0,
    // so the answer says nothing about success.
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &parent), 0);  // replaces the first
    Dispatch(effEditIdle);
    Dispatch(effEditClose);
    Dispatch(effEditClose);
    EXPECT_EQ(machine->createCalls, 2);
    EXPECT_EQ(machine->idleCalls, 1);
    EXPECT_EQ(machine->closeCalls, 1) << "only an open editor is closed";
    Dispatch(effEditOpen, 0, 0, &parent);
    // This call closes the editor but leaves the adapter alive, so TearDown can still send
    // effClose.
    adapter->close();  // the effect's close is the editor's close
    EXPECT_EQ(machine->closeCalls, 2);
}

TEST_F(EditorTest, FailuresInsideDoNotReachTheHost) {
    Make({false, true, false, /*throwOnCreateGUI*/ true});
    int parent = 0;
    // The machine throws while creating its window. The adapter has to catch that before it
    // crosses into the host, and the answer is the same 0 as for an editor that opened.
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &parent), 0);
}
}  // namespace
