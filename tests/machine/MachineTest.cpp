// The machine base: program-less answers, programs, automation order, parameter chunks, names, port resizing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/Machine.h"
#include "machine/Port.h"
#include "tests/support/TestHost.h"

namespace {

// Only what a concrete machine must supply; everything else is the base's.
class CBareMachine : public CMachine {
public:
    // The count goes straight into the base's field, and no programs are made here, so a machine
    // can have parameters with nowhere to store their values.
    explicit CBareMachine(CHost* host, int parameters = 0) : CMachine(host) { parameterCount = parameters; }
    void Work() override {}
    void SetSampleRate(int) override {}
    void SetBlockSize(int) override {}
    bool IsInstrument() override { return true; }
};

// A machine whose parameters live in its programs, recording each SetParameter that reaches it.
class CProgramMachine : public CBareMachine {
public:
    struct Set {
        int index;
        // The two fields below are snapshots taken on entry: the base's program change depth, and
        // how many automations the host had already received. They let a test check the order of
        // events after the call has returned.
        double value;
        int programChangeDepth;
        std::size_t automationsBefore;
    };

    // Fills the base's program table by hand. Each value encodes its place as 0.01 * index +
    // program, so index 2 of program 1 holds 1.02 and a read from the wrong program or index shows
    // up. Each array has exactly as many entries as there are parameters.
    CProgramMachine(CTestHost* host, int parameters, int programsWanted) : CBareMachine(host, parameters) {
        testHost = host;
        programCount = programsWanted;
        programs = new CProgram*[programsWanted];
        for (int p = 0; p < programsWanted; ++p) {
            programs[p] = new CProgram;
            programs[p]->values = new double[parameters];
            for (int i = 0; i < parameters; ++i) programs[p]->values[i] = 0.01 * i + p;
            std::snprintf(programs[p]->name, CProgram::kNameCapacity, "Program %d", p);
        }
    }
    // The value array is reached through its record, so it has to be deleted first.
    ~CProgramMachine() override {
        for (int p = 0; p < programCount; ++p) {
            delete[] programs[p]->values;
            delete programs[p];
        }
    }
    // The index is not checked, so callers must stay within the parameter count.
    double GetParameter(int index) override { return programs[currentProgram]->values[index]; }
    void SetParameter(int index, double value) override {
        // Recording comes before the base call, so a rejected index is recorded too and the
        // automation count is the one on entry. The base then does the actual storing.
        sets.push_back({index, value, programChangeDepth, testHost->automations.size()});
        CMachine::SetParameter(index, value);
    }
    // Reads a program directly, without making it current, so a test can check that the other
    // programs were left alone.
    double Stored(int program, int index) const { return programs[program]->values[index]; }

    CTestHost* testHost;
    std::vector<Set> sets;
};

// Parameters that answer index-dependent values, for reading chunks.
class CValueMachine : public CBareMachine {
public:
    CValueMachine(CHost* host, int parameters) : CBareMachine(host, parameters) {}
    // With 38 parameters the values run from -0.25 at index 0 to 0.75 at index 37. Most have no
    // exact single-precision form, so a chunk that narrowed them would fail an exact comparison.
    double GetParameter(int index) override { return index / 37.0 - 0.25; }
};

// Records what the display query handed to the value-to-text conversion.
class CDisplayMachine : public CValueMachine {
public:
    explicit CDisplayMachine(CHost* host) : CValueMachine(host, 4) {}
    void ParameterValueToText(int index, double value, char* text) override {
        // Seventeen significant digits tell any two doubles apart, so the text shows whether the
        // exact value arrived. The limit of 64 matches the buffer the test passes in.
        std::snprintf(text, 64, "%d:%.17g", index, value);
    }
};

// Builds the eight header bytes, tag then count, least significant byte first whatever the byte
// order of the machine running the test.
std::vector<unsigned char> ChunkHeader(int32_t tag, int32_t count) {
    std::vector<unsigned char> bytes(8);
    for (int i = 0; i < 4; ++i) {
        // The cast to unsigned keeps the shift well defined for negative input: a count of -3
        // becomes FD FF FF FF.
        bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(tag) >> (8 * i));
        bytes[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(count) >> (8 * i));
    }
    return bytes;
}

template <typename T>
void Append(std::vector<unsigned char>& bytes, T value) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// A filler other than zero, so a query that writes nothing cannot pass for one that writes an
// empty text.
constexpr char kUntouched = '#';

}  // namespace

TEST(Machine, WithoutProgramsAnswersDefaultsAndIgnoresProgramCalls) {
    CTestHost host;
    CBareMachine machine(&host, 3);
    EXPECT_EQ(machine.GetProgram(), 0);
    EXPECT_EQ(machine.ParameterCount(), 3);
    EXPECT_EQ(machine.ProgramCount(), 0);
    EXPECT_EQ(machine.VoiceCount(), 0);
    EXPECT_EQ(machine.HostCookie(), nullptr);
    EXPECT_EQ(machine.GetName(), nullptr);
    EXPECT_EQ(machine.GetParameter(1), 0.0);

    // With no programs even index 0 is out of range, and there is no record to take a name or a
    // value. These calls must leave the program at 0 and the change depth balanced.
    machine.SetProgramName("Ignored");
    machine.SetProgram(0);
    machine.SetProgram(5);
    machine.SetParameter(0, 0.5);
    EXPECT_EQ(machine.GetProgram(), 0);
    EXPECT_EQ(machine.ProgramChangeDepth(), 0);

    // Every text query writes an empty text.
    using Query = void (*)(CMachine&, char*);
    // Lambdas without captures convert to plain function pointers, so calls with different
    // signatures can share one loop.
    const Query queries[] = {
        [](CMachine& m, char* t) { m.GetProgramName(t); },
        [](CMachine& m, char* t) { m.GetProgramNameIndexed(0, t); },
        [](CMachine& m, char* t) { m.GetParameterName(0, t); },
        [](CMachine& m, char* t) { m.GetParameterDisplay(0, t); },
        [](CMachine& m, char* t) { m.ParameterValueToText(0, 0.5, t); },
        [](CMachine& m, char* t) { m.GetVoiceName(0, t); },
        [](CMachine& m, char* t) { m.GetExtraText(0, t); },
    };
    for (Query query : queries) {
        char text[64];
        std::memset(text, kUntouched, sizeof text);
        query(machine, text);
        EXPECT_EQ(text[0], '\0');
    }

    // Non-zero starting values mean that clearing the rectangle would change the sum of 50.
    short top = 11, left = 12, right = 13, bottom = 14;
    EXPECT_FALSE(machine.GetGUIRect(&top, &left, &right, &bottom));
    EXPECT_EQ(top + left + right + bottom, 11 + 12 + 13 + 14);
    EXPECT_EQ(machine.CreateGUI(nullptr), nullptr);
    // SetParameter was called above, yet the host heard nothing: a plain set is not an automation.
    EXPECT_TRUE(host.automations.empty());
}

TEST(Machine, ParameterDisplayConvertsTheCurrentValue) {
    CTestHost host;
    CDisplayMachine machine(&host);
    char text[64];
    // The base reads the value through the virtual GetParameter and hands it to the virtual
    // ParameterValueToText. For index 2 that value is 2 / 37 - 0.25, about -0.196.
    machine.GetParameterDisplay(2, text);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%d:%.17g", 2, 2 / 37.0 - 0.25);
    EXPECT_STREQ(text, expected);
}

TEST(Machine, SetParameterStoresIntoTheCurrentProgramInRangeOnly) {
    CTestHost host;
    CProgramMachine machine(&host, 3, 2);
    machine.SetParameter(1, 0.9);
    // With three parameters, -1 and 3 are the nearest invalid indices on either side. The override
    // forwards both, so it is the base that has to drop them.
    machine.SetParameter(-1, 0.9);
    machine.SetParameter(3, 0.9);
    EXPECT_EQ(machine.Stored(0, 0), 0.0);
    EXPECT_EQ(machine.Stored(0, 1), 0.9);
    EXPECT_EQ(machine.Stored(0, 2), 0.02);
    // Program 1 keeps its initial 1.01, because only the current program is written.
    EXPECT_EQ(machine.Stored(1, 1), 0.01 * 1 + 1);
}

TEST(Machine, SetProgramAppliesEveryStoredValueInsideAProgramChange) {
    CTestHost host;
    CProgramMachine machine(&host, 3, 2);
    // Switching passes each stored value through the virtual SetParameter in index order, here
    // 1.0, 1.01 and 1.02, so a derived machine can react to them.
    machine.SetProgram(1);
    EXPECT_EQ(machine.GetProgram(), 1);
    EXPECT_EQ(machine.ProgramChangeDepth(), 0);
    ASSERT_EQ(machine.sets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(machine.sets[i].index, i);
        EXPECT_EQ(machine.sets[i].value, 0.01 * i + 1);
        // A depth of 1 lets SetParameter tell a program change from a single edit. It is back at 0
        // once SetProgram returns.
        EXPECT_EQ(machine.sets[i].programChangeDepth, 1);
    }
    // Values applied by a program change are not reported to the host as automation.
    EXPECT_TRUE(host.automations.empty());

    // The earlier records are dropped so that the check below sees only what the rejected calls
    // did.
    machine.sets.clear();
    // The valid programs are 0 and 1, so 2 is the first index past the end. A rejected change must
    // apply no values and leave the depth at 0.
    for (int outOfRange : {-1, 2, 100}) machine.SetProgram(outOfRange);
    EXPECT_EQ(machine.GetProgram(), 1);
    EXPECT_TRUE(machine.sets.empty());
    EXPECT_EQ(machine.ProgramChangeDepth(), 0);
}

TEST(Machine, ProgramNamesAreReadAndWrittenForTheCurrentProgram) {
    CTestHost host;
    CProgramMachine machine(&host, 1, 2);
    // The eight spare bytes leave room beyond the longest name a record can hold.
    char text[CProgram::kNameCapacity + 8];
    machine.GetProgramName(text);
    EXPECT_STREQ(text, "Program 0");
    machine.GetProgramNameIndexed(1, text);
    EXPECT_STREQ(text, "Program 1");
    for (int outOfRange : {-1, 2}) {
        // Refilled on each pass, so the empty text has to come from this call and not from the one
        // before.
        std::memset(text, kUntouched, sizeof text);
        machine.GetProgramNameIndexed(outOfRange, text);
        EXPECT_STREQ(text, "");
    }

    machine.SetProgram(1);
    machine.SetProgramName("Rimshots");
    machine.GetProgramNameIndexed(1, text);
    EXPECT_STREQ(text, "Rimshots");
    machine.GetProgramNameIndexed(0, text);
    EXPECT_STREQ(text, "Program 0");

    // A name longer than the record holds is cut and stays terminated.
    const std::string longName(200, 'n');
    machine.SetProgramName(longName.c_str());
    machine.GetProgramName(text);
    // One byte of the capacity goes to the terminator, so kNameCapacity - 1 characters survive.
    EXPECT_EQ(std::string(text), longName.substr(0, CProgram::kNameCapacity - 1));
}

TEST(Machine, SetParameterAutomatedReportsToTheHostBeforeSetting) {
    CTestHost host;
    CProgramMachine machine(&host, 3, 1);
    machine.SetParameterAutomated(2, 0.625);
    ASSERT_EQ(host.automations.size(), 1u);
    EXPECT_EQ(host.automations[0].machine, &machine);
    EXPECT_EQ(host.automations[0].index, 2);
    EXPECT_EQ(host.automations[0].value, 0.625);
    ASSERT_EQ(machine.sets.size(), 1u);
    // One automation was already recorded when SetParameter was entered, which proves that the
    // host is told first.
    EXPECT_EQ(machine.sets[0].automationsBefore, 1u);
    EXPECT_EQ(machine.Stored(0, 2), 0.625);
}

TEST(Machine, ParameterChunkHoldsTagCountAndEveryValue) {
    CTestHost host;
    CValueMachine machine(&host, 38);
    void* data = nullptr;
    int size = 0;
    bool flag = false;
    machine.GetParameterChunk(&data, &size, &flag);
    ASSERT_NE(data, nullptr);
    // The header takes 8 bytes and the 38 doubles take 304, together 312.
    EXPECT_EQ(size, 312);
    EXPECT_TRUE(flag);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const std::vector<unsigned char> header = ChunkHeader(kChunkTag64, 38);
    EXPECT_EQ(std::memcmp(bytes, header.data(), 8), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "46HP");  // 'PH64', most significant first
    for (int i = 0; i < 38; ++i) {
        double value;
        // Copying the bytes avoids reading a double through a pointer to raw storage.
        std::memcpy(&value, bytes + 8 + 8 * i, 8);
        EXPECT_EQ(value, machine.GetParameter(i)) << i;
    }
    // The block belongs to the caller and is given back with std::free, so it must come from the C
    // allocator, not from new.
    std::free(data);
}

TEST(Machine, ParameterChunkRoundTripRestoresAndReportsEveryValue) {
    CTestHost host;
    CValueMachine source(&host, 38);
    // Both machines share one host, so the count of 38 below also shows that reading a chunk
    // reports nothing.
    CProgramMachine restored(&host, 38, 1);
    void* data = nullptr;
    int size = 0;
    bool flag = false;
    source.GetParameterChunk(&data, &size, &flag);
    restored.SetParameterChunk(data, size);
    // Freed before any check, so the restored machine must have taken its values out of the block
    // during the call.
    std::free(data);
    ASSERT_EQ(host.automations.size(), 38u);
    for (int i = 0; i < 38; ++i) {
        EXPECT_EQ(host.automations[i].machine, &restored);
        EXPECT_EQ(host.automations[i].index, i);
        EXPECT_EQ(host.automations[i].value, source.GetParameter(i));
        EXPECT_EQ(restored.Stored(0, i), source.GetParameter(i));
    }
}

TEST(Machine, ThirtyTwoBitChunkWidensSingles) {
    CTestHost host;
    CProgramMachine machine(&host, 3, 1);
    // The chunk carries two values for three parameters. The third must keep its initial 0.02.
    std::vector<unsigned char> chunk = ChunkHeader(kChunkTag32, 2);
    Append(chunk, 0.1f);
    Append(chunk, 0.7f);
    machine.SetParameterChunk(chunk.data(), static_cast<int>(chunk.size()));
    ASSERT_EQ(host.automations.size(), 2u);
    EXPECT_EQ(host.automations[0].index, 0);
    // 0.1f widened to double is not equal to 0.1, so the expectation has to start from the single
    // as well.
    EXPECT_EQ(host.automations[0].value, static_cast<double>(0.1f));
    EXPECT_EQ(host.automations[1].index, 1);
    EXPECT_EQ(host.automations[1].value, static_cast<double>(0.7f));
    EXPECT_EQ(machine.Stored(0, 0), static_cast<double>(0.1f));
    EXPECT_EQ(machine.Stored(0, 1), static_cast<double>(0.7f));
    EXPECT_EQ(machine.Stored(0, 2), 0.02);
}

TEST(Machine, ChunkAppliesOnlyTheWholeValuesInsideItsSize) {
    struct Case {
        const char* what;
        int32_t tag;
        int32_t count;
        int values;     // values actually present after the header
        int extraBytes; // a torn value at the end
        int size;       // -1: the whole block
        // The number of values reported to the host, which may exceed what the machine can store.
        std::size_t applied;
    };
    // The smaller of the header's count and the whole values present decides. In the first case 8
    // + 16 + 4 bytes leave 20 after the header, enough for two doubles; in the second, 11 bytes
    // leave two singles. With five values and three parameters, indices 3 and 4 are still
    // reported, though no program entry exists for them.
    const Case cases[] = {
        {"count runs past the doubles", kChunkTag64, 5, 2, 4, -1, 2},
        {"count runs past the singles", kChunkTag32, 5, 2, 3, -1, 2},
        {"any other tag means doubles", 0x41424344, 2, 2, 0, -1, 2},
        {"negative count", kChunkTag64, -3, 2, 0, -1, 0},
        {"zero count", kChunkTag64, 0, 2, 0, -1, 0},
        {"count beyond the parameters is still reported", kChunkTag64, 5, 5, 0, -1, 5},
        {"shorter than the header", kChunkTag64, 1, 1, 0, 7, 0},
        {"header only", kChunkTag64, 1, 1, 0, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestHost host;
        CProgramMachine machine(&host, 3, 1);
        std::vector<unsigned char> chunk = ChunkHeader(c.tag, c.count);
        for (int i = 0; i < c.values; ++i) {
            // Values of the form 0.5 + i are exact in both widths, so one expectation serves
            // singles and doubles.
            if (c.tag == kChunkTag32)
                Append(chunk, 0.5f + i);
            else
                Append(chunk, 0.5 + i);
        }
        chunk.insert(chunk.end(), c.extraBytes, 0x3F);
        // The explicit sizes 7 and 8 understate the block, so the value behind the header must be
        // left unread.
        const int size = c.size < 0 ? static_cast<int>(chunk.size()) : c.size;
        machine.SetParameterChunk(chunk.data(), size);
        // Stops the test on a mismatch, which keeps the indexing below within the recorded
        // automations.
        ASSERT_EQ(host.automations.size(), c.applied);
        for (std::size_t i = 0; i < c.applied; ++i) {
            EXPECT_EQ(host.automations[i].index, static_cast<int>(i));
            EXPECT_EQ(host.automations[i].value, 0.5 + i);
        }
    }
    CTestHost host;
    CProgramMachine machine(&host, 3, 1);
    // A null block is ignored even when the size claims there is data.
    machine.SetParameterChunk(nullptr, 64);
    EXPECT_TRUE(host.automations.empty());
}

TEST(Machine, NameIsAnOwnedCopy) {
    CTestHost host;
    CBareMachine machine(&host);
    char text[] = "ZL Vorbix";
    machine.SetName(text);
    // Changing the caller's array afterwards must not show in the machine's name.
    text[0] = 'X';
    EXPECT_STREQ(machine.GetName(), "ZL Vorbix");
    machine.SetName("Kit 2");
    EXPECT_STREQ(machine.GetName(), "Kit 2");
    // Null removes the name, so GetName answers null again, as it does before a name is set.
    machine.SetName(nullptr);
    EXPECT_EQ(machine.GetName(), nullptr);
}

namespace {
class CPortedMachine : public CBareMachine {
public:
    // The parameter hides the member of the same name: in the initializer the outer name is the
    // member and the inner one the argument.
    CPortedMachine(CHost* host, bool* destroyed) : CBareMachine(host), destroyed(destroyed) {
        portCount = 2;
        ports = new CPort*[2];
        ports[0] = new CPort(host, this, PortControl | PortInput, "Control In");
        ports[1] = new CPort(host, this, PortAudio | PortOutput | PortStereo, "Line Out");
    }
    // This class creates the ports and their array, so it deletes both, then sets the flag as
    // proof that the destructor ran.
    ~CPortedMachine() override {
        for (int i = 0; i < portCount; ++i) delete ports[i];
        delete[] ports;
        *destroyed = true;
    }
    // Points to a variable of the test, which must outlive the machine.
    bool* destroyed;
};
}  // namespace

TEST(Machine, ResizePortBuffersResizesAudioPortsAndReleaseDeletes) {
    CTestHost host(44100, 128);
    bool destroyed = false;
    CPortedMachine* machine = new CPortedMachine(&host, &destroyed);
    // The buffer starts with the host's block size of 128. This pointer is used again after the
    // resize, so the port must resize the same object and not replace it.
    CAudioBuffer* audio = machine->Port(1)->Audio();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->Frames(), 128);
    // A non-zero sample makes it visible that resizing clears the contents.
    audio->Channel(1)[5] = 1.0;
    machine->ResizePortBuffers(300);
    EXPECT_EQ(audio->Frames(), 300);
    EXPECT_EQ(audio->Channel(1)[5], 0.0);
    // A control port has no audio buffer, so resizing has to pass over it.
    EXPECT_EQ(machine->Port(0)->Audio(), nullptr);
    EXPECT_EQ(machine->Port(2), nullptr);
    // Release deletes the machine, so neither the machine nor its buffer may be touched
    // afterwards. The flag lives on the stack and stays readable.
    machine->Release();
    EXPECT_TRUE(destroyed);
}
