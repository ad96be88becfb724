// The torture's steps. Each attacks one side of the interface and then plays on through the same instance,
// so a hostile call that leaves broken state shows in the output checks.
#include "tools/vorbix-host/StressSteps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

#include "tools/common/ScriptRenderer.h"
#include "tools/vorbix-host/StressProcess.h"
#include "tools/vorbix-host/StressWindow.h"

namespace {
using Precision = StressPrecision;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kBlock = CStressInstance::kBlockSize;

// Values a hostile host passes where a parameter value in 0..1 belongs.
const float kHostileValues[] = {kNaN, kInf, -kInf, -1.0f, 2.0f, 1e30f, -1e30f, 1e-40f, -1e-40f, -0.0f, 0.0f, 1.0f, 0.5f};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

Precision Alternate(int n) { return n % 2 == 0 ? Precision::Double : Precision::Single; }

// A small deterministic generator, so every run of a step makes the same calls.
class CSequence {
public:
    explicit CSequence(uint32_t seed) : state(seed) {}
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t state;
};

// Parameter indexes: every real one and the hostile ones around them.
std::vector<int32_t> ParameterIndexes(CPluginEffect& effect) {
    std::vector<int32_t> indexes;
    for (int32_t i = 0; i < effect.Record()->numParams; ++i) indexes.push_back(i);
    for (int32_t i : {-1, effect.Record()->numParams, 38, INT_MAX, INT_MIN}) indexes.push_back(i);
    return indexes;
}

// A text call into a buffer of `limit` bytes (the interface's size for it) followed by a canary: the
// plug-in must stop inside the limit and terminate the text there.
void CheckText(CStressContext& context, CPluginEffect& effect, int32_t opcode, int32_t index, intptr_t value,
               int limit, const std::string& label) {
    constexpr int kCanaryBytes = 256;
    std::vector<char> buffer(limit + kCanaryBytes, static_cast<char>(0xA5));
    std::fill(buffer.begin(), buffer.begin() + limit, '\0');
    effect.Dispatch(opcode, index, value, buffer.data());
    for (int i = limit; i < limit + kCanaryBytes; ++i) {
        if (buffer[i] != static_cast<char>(0xA5)) {
            context.report.Fail(label + ": wrote byte " + std::to_string(i) + " past its " + std::to_string(limit) +
                                "-byte buffer");
            return;
        }
    }
    if (std::memchr(buffer.data(), '\0', limit) == nullptr)
        context.report.Fail(label + ": text not terminated within " + std::to_string(limit) + " bytes");
}

void CheckParameterAnswer(CStressContext& context, CPluginEffect& effect, int32_t index, const std::string& label) {
    const float value = effect.GetParameter(index);
    const bool inRange = index >= 0 && index < effect.Record()->numParams;
    if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
        context.report.Fail(label + ": getParameter answers " + Number(value));
    else if (std::fpclassify(value) == FP_SUBNORMAL)
        context.report.Fail(label + ": getParameter answers a subnormal " + Number(value));
    else if (!inRange && value != 0.0f)
        context.report.Fail(label + ": getParameter of a missing index answers " + Number(value));
}

// --- rates -------------------------------------------------------------------------------------------

void StepRates(CStressContext& context) {
    const float rates[] = {1, 2, 11, 100, 1000, 8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400,
                           192000, 384000, 768000};
    const int blocks = context.quick ? 4 : 32;
    for (float rate : rates) {
        const std::string label = "rate " + Number(rate);
        CStage::Enter(label);
        CStressInstance instance(context);
        instance.Start(rate);
        instance.Play(label, blocks);
        instance.Play(label + ", block 64", blocks, 64);
    }
    const float hostile[] = {0.0f, -1.0f, kNaN, kInf, -kInf, 3e9f, -3e9f, 0.5f, 1.5f, 1e-30f, 1e7f, 1e9f,
                             2.1e9f, 2147483648.0f, std::numeric_limits<float>::max()};
    for (float rate : hostile) {
        const std::string label = "hostile rate " + Number(rate);
        CStage::Enter(label);
        {
            CStressInstance instance(context);
            instance.Start();
            instance.Effect().Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
            instance.Play(label + " after 44100", blocks);
        }
        // A scanner's host answers 0 to the rate question; the rate then comes only from the hostile call.
        context.host.SetAnswers(0, 0);
        {
            CStressInstance instance(context);
            instance.Start(rate);
            instance.Play(label + " with a host that answers 0", blocks);
        }
        context.host.SetAnswers(CStressInstance::kSampleRate, kBlock);
    }
    CStage::Enter("rate changes while playing");
    CStressInstance instance(context);
    instance.Start();
    for (float rate : {44100.0f, 768000.0f, 1.0f, kNaN, 0.0f, 96000.0f, 2.0f, 44100.0f}) {
        instance.Effect().Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        instance.Play("rate changed to " + Number(rate) + " while playing", 2);
    }
}

// --- blocks ------------------------------------------------------------------------------------------

// The same notes rendered with two block schedules must give the same samples.
std::vector<double> RenderTimeline(CStressContext& context, const std::vector<int>& blockSizes, int totalFrames) {
    std::vector<double> rendered;
    RunOnFreshThread([&] {
        CStressInstance instance(context);
        instance.Start();
        int start = 0;
        for (size_t b = 0; start < totalFrames; ++b) {
            const int frames = std::min(blockSizes[b % blockSizes.size()], totalFrames - start);
            std::vector<CMidiMessage> notes;
            for (int t = 0; t < totalFrames; t += 1500)
                if (t >= start && t < start + frames) notes.push_back({0x90, static_cast<uint8_t>(36 + t / 1500 % 11), 100, t - start});
            instance.Effect().SendMidi(notes);
            instance.Render(frames, Alternate(0), "timeline block at frame " + std::to_string(start));
            for (size_t i = 0; i < instance.Left().size(); ++i) {
                rendered.push_back(instance.Left()[i]);
                rendered.push_back(instance.Right()[i]);
            }
            start += frames;
        }
    });
    return rendered;
}

void StepBlocks(CStressContext& context) {
    for (int frames : {0, -1, INT_MIN, 1, 2, 3, 7, 16, 64, 100, 511, 512, 513, 1000, 4096, 16384, 65536}) {
        const std::string label = "block of " + std::to_string(frames) + " after announcing 512";
        CStage::Enter(label);
        CStressInstance instance(context);
        instance.Start();
        instance.SendEveryVoice(std::max(frames, 1));
        instance.Render(frames, Precision::Double, label);
        instance.Render(frames, Precision::Single, label);
        instance.Play(label);
    }
    const int longest = context.quick ? 70000 : 300000;
    for (int frames : {4096, 65537, longest}) {
        const std::string label = "block of " + std::to_string(frames) + " after announcing 64";
        CStage::Enter(label);
        CStressInstance instance(context);
        instance.Start(CStressInstance::kSampleRate, 64);
        instance.Play(label, 2, frames);
        instance.Play(label + ", back to 64", 2, 64);
    }
    CStage::Enter("null output pointers and outputs that are also the inputs");
    {
        CStressInstance instance(context);
        instance.Start();
        CGuardedOutput<double> output(kBlock);
        double* oneMissing[2] = {output.Channels()[0], nullptr};
        instance.SendEveryVoice(kBlock);
        instance.Effect().ProcessDouble(nullptr, nullptr, kBlock);
        instance.Effect().ProcessDouble(oneMissing, oneMissing, kBlock);
        output.Arm();
        instance.Effect().ProcessDouble(output.Channels(), output.Channels(), kBlock);
        output.Check("outputs that are also the inputs", context.report, &context.digest);
        float* none[2] = {nullptr, nullptr};
        instance.Effect().ProcessFloat(none, none, kBlock);
        instance.Play("after null output pointers");
    }
    for (int32_t announced : {0, -1, INT_MIN, INT_MAX, 65537}) {
        const std::string label = "announced block length " + std::to_string(announced);
        CStage::Enter(label);
        CStressInstance instance(context);
        instance.Start(CStressInstance::kSampleRate, announced);
        instance.Play(label);
    }
    CStage::Enter("a new block length every call");
    {
        CStressInstance instance(context);
        instance.Start();
        CSequence sequence(7);
        const int calls = context.quick ? 200 : 2000;
        for (int call = 0; call < calls; ++call) {
            const int frames = call % 17 == 0 ? 0 : 1 + sequence.Below(3000);
            if (call % 5 == 0) instance.SendEveryVoice(std::max(frames, 1));
            if (call % 50 == 0) instance.Effect().Dispatch(effSetBlockSize, 0, 1 + sequence.Below(4096));
            instance.Render(frames, Alternate(call), "varying block " + std::to_string(call) + " of " + std::to_string(frames));
        }
    }
}

void StepSchedule(CStressContext& context) {
    CStage::Enter("the same notes at block 512 and at varying block lengths");
    const int total = context.quick ? 32768 : 131072;
    const std::vector<double> steady = RenderTimeline(context, {kBlock}, total);
    const std::vector<double> varying = RenderTimeline(context, {1, 700, 33, 512, 2049, 64, 3, 1500}, total);
    if (steady != varying) {
        size_t first = 0;
        while (first < steady.size() && first < varying.size() && steady[first] == varying[first]) ++first;
        context.report.Fail("block schedule changes the sound: first difference at frame " + std::to_string(first / 2));
    }
}

// --- deltas ------------------------------------------------------------------------------------------

void StepDeltas(CStressContext& context) {
    const int32_t deltas[] = {-1, -2, -kBlock, INT_MIN, 0, 1, kBlock - 2, kBlock - 1, kBlock, kBlock + 1,
                              2 * kBlock, 10 * kBlock, 1 << 20, INT_MAX};
    int voice = 0;
    for (int32_t delta : deltas) {
        const std::string label = "note at deltaFrames " + std::to_string(delta);
        CStage::Enter(label);
        CStressInstance instance(context);
        instance.Start();
        instance.Effect().SendMidi({{0x99, static_cast<uint8_t>(36 + voice++ % 11), 100, delta},
                                    {0x89, 36, 0, delta}});
        instance.Render(kBlock, Precision::Double, label);
        instance.Render(100, Precision::Single, label + ", then a short block");
        instance.Play(label);
    }
    CStage::Enter("every deltaFrames in one list, out of order");
    CStressInstance instance(context);
    instance.Start();
    std::vector<CMidiMessage> notes;
    for (int32_t delta : deltas) notes.push_back({0x90, static_cast<uint8_t>(delta & 0x7F), 127, delta});
    for (auto it = std::rbegin(deltas); it != std::rend(deltas); ++it) notes.push_back({0x80, 38, 0, *it});
    instance.Effect().SendMidi(notes);
    instance.Render(kBlock, Precision::Double, "mixed deltaFrames");
    CStage::Enter("an event past the end, then blocks of 0, 64 and 512 frames");
    instance.Effect().SendMidi({{0x90, 40, 100, 500}});
    instance.Render(0, Precision::Double, "event at 500, block of 0");
    instance.Render(64, Precision::Single, "event at 500, block of 64");
    instance.Play("after an event past the end");
}

// --- events ------------------------------------------------------------------------------------------

// The layout of the interface's system-exclusive event.
struct CSysexEvent {
    int32_t type;  // 6
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    intptr_t reserved1;
    char* sysexDump;
    intptr_t reserved2;
};
constexpr int32_t kSysexType = 6;

void FloodOneBlock(CStressContext& context, int count, bool reversed) {
    const std::string label = std::to_string(count) + " events in one block" + (reversed ? ", latest first" : "");
    CStage::Enter(label);
    CStressInstance instance(context);
    instance.Start();
    CRawEventList list(count);
    CSequence sequence(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t status = static_cast<uint8_t>((sequence.Below(2) ? 0x90 : 0x80) | sequence.Below(16));
        const int32_t delta = reversed ? (count - 1 - i) * kBlock / std::max(count, 1) : sequence.Below(kBlock);
        list.AddMidi(delta, status, static_cast<uint8_t>(sequence.Below(128)), static_cast<uint8_t>(sequence.Below(128)));
    }
    instance.Effect().Dispatch(effProcessEvents, 0, 0, list.Events());
    instance.Render(kBlock, Precision::Double, label);
    instance.Play(label);
}

void StepEvents(CStressContext& context) {
    const std::vector<int> counts = context.quick ? std::vector<int>{0, 1, 2, 100, 1000, 3000}
                                                  : std::vector<int>{0, 1, 2, 100, 1000, 10000, 100000};
    for (int count : counts) FloodOneBlock(context, count, false);
    FloodOneBlock(context, counts.back(), true);

    CStage::Enter("every status byte with extreme data bytes");
    {
        CStressInstance instance(context);
        instance.Start();
        const uint8_t data[] = {0, 1, 38, 64, 127, 128, 255};
        for (int status = 0; status < 256; ++status) {
            CRawEventList list(49);
            int n = 0;
            for (uint8_t d1 : data)
                for (uint8_t d2 : data) list.AddMidi(n++ * 10, static_cast<uint8_t>(status), d1, d2);
            instance.Effect().Dispatch(effProcessEvents, 0, 0, list.Events());
            if (status % 16 == 15) instance.Render(kBlock, Alternate(status / 16), "status bytes up to " + std::to_string(status));
        }
        instance.Play("after every status byte");
    }

    CStage::Enter("system exclusive, foreign types and null entries");
    {
        CStressInstance instance(context);
        instance.Start();
        std::vector<char> dump(1 << 20, 0x11);
        dump.front() = static_cast<char>(0xF0);
        dump.back() = static_cast<char>(0xF7);
        CSysexEvent sysex[] = {
            {kSysexType, sizeof(CSysexEvent), 0, 0, 0, 0, nullptr, 0},
            {kSysexType, sizeof(CSysexEvent), 10, 0, 1 << 20, 0, nullptr, 0},
            {kSysexType, sizeof(CSysexEvent), -5, 0, -1, 0, nullptr, 0},
            {kSysexType, sizeof(CSysexEvent), 100, 0, 1 << 20, 0, dump.data(), 0},
            {kSysexType, 0, INT_MAX, -1, 3, 0, dump.data(), 0},
        };
        // Events of other types, with bytes that read as a note-on if taken for MIDI.
        std::vector<VstMidiEvent> foreign;
        for (int32_t type : {0, 2, 3, 4, 5, 7, -1, INT_MAX, INT_MIN}) {
            VstMidiEvent event{};
            event.type = type;
            event.byteSize = type;
            event.deltaFrames = 7;
            event.midiData[0] = static_cast<char>(0x90);
            event.midiData[1] = 36;
            event.midiData[2] = 127;
            foreign.push_back(event);
        }
        CRawEventList list(32);
        for (CSysexEvent& event : sysex) list.AddPointer(&event);
        for (VstMidiEvent& event : foreign) list.AddPointer(&event);
        list.AddPointer(nullptr);
        list.AddMidi(3, 0x90, 38, 90);
        list.AddPointer(nullptr);
        instance.Effect().Dispatch(effProcessEvents, 0, 0, list.Events());
        instance.Render(kBlock, Precision::Double, "sysex and foreign events");
        instance.Play("after sysex and foreign events");
    }

    CStage::Enter("null and negative event counts");
    {
        CStressInstance instance(context);
        instance.Start();
        CRawEventList list(4);
        for (int i = 0; i < 4; ++i) list.AddMidi(i, 0x90, static_cast<uint8_t>(36 + i), 100);
        for (int32_t count : {0, -1, -100, INT_MIN}) {
            instance.Effect().Dispatch(effProcessEvents, 0, 0, list.Events(count));
            instance.Render(kBlock, Precision::Double, "event count " + std::to_string(count));
        }
        instance.Effect().Dispatch(effProcessEvents, 0, 0, nullptr);
        instance.Effect().Dispatch(effProcessEvents, 0, INT_MAX, nullptr, kNaN);
        instance.Render(kBlock, Precision::Single, "null event list");
        instance.Play("after null and negative counts");
    }

    const int lists = context.quick ? 20 : 100;
    const int perList = context.quick ? 100 : 1000;
    const std::string label = std::to_string(lists) + " lists of " + std::to_string(perList) + " events with no block between";
    CStage::Enter(label);
    CStressInstance instance(context);
    instance.Start();
    CSequence sequence(99);
    for (int l = 0; l < lists; ++l) {
        std::vector<CMidiMessage> notes;
        for (int i = 0; i < perList; ++i)
            notes.push_back({0x90, static_cast<uint8_t>(sequence.Below(128)), 100, sequence.Below(kBlock)});
        instance.Effect().SendMidi(notes);
    }
    instance.Render(kBlock, Precision::Double, label);
    instance.Play(label);
}

// --- parameters ----------------------------------------------------------------------------------------

void StepParameters(CStressContext& context) {
    CStressInstance instance(context);
    instance.Start();
    CPluginEffect& effect = instance.Effect();
    const std::vector<int32_t> indexes = ParameterIndexes(effect);
    for (int32_t index : indexes) {
        const std::string at = "parameter " + std::to_string(index);
        CStage::Enter(at);
        for (float value : kHostileValues) {
            const std::string label = at + " set to " + Number(value);
            effect.SetParameter(index, value);
            CheckParameterAnswer(context, effect, index, label);
            CheckText(context, effect, effGetParamDisplay, index, 0, kVstMaxParamStrLen, label + ", display");
        }
        const intptr_t automatable = effect.Dispatch(effCanBeAutomated, index);
        const bool exists = index >= 0 && index < effect.Record()->numParams;
        if (automatable < 0 || automatable > 1 || (!exists && automatable != 0))
            context.report.Fail(at + ": effCanBeAutomated answers " + std::to_string(automatable));
        instance.SendEveryVoice(kBlock);
        instance.Render(kBlock, Alternate(index), "after " + at);
    }
    for (float value : kHostileValues) {
        const std::string label = "every parameter set to " + Number(value);
        CStage::Enter(label);
        for (int32_t index : indexes) effect.SetParameter(index, value);
        instance.Play(label, 2);
    }
    CStage::Enter("effString2Parameter");
    std::string huge(1 << 20, '9');
    for (int32_t index : indexes) {
        for (char* text : {static_cast<char*>(nullptr), const_cast<char*>("0.5"), const_cast<char*>("nan"), &huge[0]}) {
            effect.Dispatch(effString2Parameter, index, 0, text);
            CheckParameterAnswer(context, effect, index, "effString2Parameter on " + std::to_string(index));
        }
    }
    instance.Play("after effString2Parameter");
}

// --- texts ---------------------------------------------------------------------------------------------

struct CTextCall {
    int32_t opcode;
    const char* name;
    int limit;  // bytes, terminating zero included
    bool indexed;  // the index names a parameter or a program
};

const CTextCall kTextCalls[] = {
    {effGetProgramName, "effGetProgramName", kVstMaxProgNameLen, false},
    {effGetParamLabel, "effGetParamLabel", kVstMaxParamStrLen, true},
    {effGetParamDisplay, "effGetParamDisplay", kVstMaxParamStrLen, true},
    {effGetParamName, "effGetParamName", kVstMaxParamStrLen, true},
    {effGetProgramNameIndexed, "effGetProgramNameIndexed", kVstMaxProgNameLen, true},
    {effGetEffectName, "effGetEffectName", 32, false},
    {effGetVendorString, "effGetVendorString", kVstMaxVendorStrLen, false},
    {effGetProductString, "effGetProductString", kVstMaxProductStrLen, false},
};

void CheckEveryText(CStressContext& context, CPluginEffect& effect, const std::string& when) {
    const std::vector<int32_t> indexes = ParameterIndexes(effect);
    for (const CTextCall& call : kTextCalls) {
        const std::vector<int32_t> used = call.indexed ? indexes : std::vector<int32_t>{0, -1, INT_MAX};
        for (int32_t index : used)
            for (intptr_t value : {intptr_t(0), intptr_t(-1), intptr_t(INT_MAX)})
                CheckText(context, effect, call.opcode, index, value, call.limit,
                          std::string(call.name) + " index " + std::to_string(index) + " value " +
                              std::to_string(value) + when);
    }
}

void StepTexts(CStressContext& context) {
    CStressInstance instance(context);
    CStage::Enter("texts before effOpen");
    CheckEveryText(context, instance.Effect(), " before effOpen");
    instance.Start();
    CStage::Enter("texts at the extremes of every parameter");
    for (float value : {0.0f, 1.0f, 0.999f, 0.001f}) {
        for (int32_t index = 0; index < instance.Effect().Record()->numParams; ++index)
            instance.Effect().SetParameter(index, value);
        CheckEveryText(context, instance.Effect(), " with every parameter at " + Number(value));
    }
    CStage::Enter("effSetProgramName with long names");
    std::string huge(1 << 20, 'n');
    std::string hundred(100, 'p');
    for (char* name : {&huge[0], &hundred[0], const_cast<char*>(""), static_cast<char*>(nullptr)}) {
        instance.Effect().Dispatch(effSetProgramName, 0, 0, name);
        CheckText(context, instance.Effect(), effGetProgramName, 0, 0, kVstMaxProgNameLen, "program name after a long name");
        CheckText(context, instance.Effect(), effGetProgramNameIndexed, 0, 0, kVstMaxProgNameLen,
                  "indexed program name after a long name");
    }
    instance.Play("after the texts");
}

// --- canDo -----------------------------------------------------------------------------------------------

void StepCanDo(CStressContext& context) {
    CStressInstance instance(context);
    instance.Start();
    std::string letters(1 << 20, 'a');
    std::string bytes(1 << 20, '\0');
    CSequence sequence(5);
    for (char& c : bytes) c = static_cast<char>(1 + sequence.Below(255));
    bytes.back() = '\0';
    std::vector<std::string> texts = {"", "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                      "receiveVstTimeInfo", "offline", "midiProgramNames", "bypass", "MPE",
                                      "hasCockosExtensions", "receiveVstEvents\xff"};
    CStage::Enter("effCanDo");
    const intptr_t nullAnswer = instance.Effect().Dispatch(effCanDo, 0, 0, nullptr);
    if (nullAnswer < -1 || nullAnswer > 1) context.report.Fail("effCanDo(null) answers " + std::to_string(nullAnswer));
    for (const std::string& text : texts) {
        const intptr_t answer = instance.Effect().Dispatch(effCanDo, 0, 0, const_cast<char*>(text.c_str()));
        if (answer < -1 || answer > 1) context.report.Fail("effCanDo(\"" + text + "\") answers " + std::to_string(answer));
    }
    for (std::string* text : {&letters, &bytes}) {
        const intptr_t answer = instance.Effect().Dispatch(effCanDo, 0, 0, &(*text)[0]);
        if (answer < -1 || answer > 1) context.report.Fail("effCanDo with a 1 MiB text answers " + std::to_string(answer));
    }
    instance.Play("after effCanDo");
}

// --- opcodes ---------------------------------------------------------------------------------------------

struct COpcodePass {
    const char* name;
    int32_t index;
    intptr_t value;
    bool zeroedBuffer;  // ptr to zeroed memory instead of null
    float opt;
};

void StepOpcodes(CStressContext& context) {
    const COpcodePass passes[] = {
        {"null arguments", 0, 0, false, 0.0f},
        {"a zeroed buffer", 0, 0, true, 0.0f},
        {"index and value -1, opt NaN", -1, -1, false, kNaN},
        {"largest index and value, opt infinity", INT_MAX, INTPTR_MAX, false, kInf},
        {"zeroed buffer, smallest index and value, opt -1e30", INT_MIN, INTPTR_MIN, true, -1e30f},
    };
    std::vector<int32_t> opcodes;
    for (int32_t opcode = 0; opcode < 128; ++opcode)
        if (opcode != effClose) opcodes.push_back(opcode);
    for (int32_t opcode : {-1, 128, 255, 1000, INT_MAX, INT_MIN}) opcodes.push_back(opcode);
    std::vector<intptr_t> zeroed(64 * 1024 / sizeof(intptr_t));
    for (const COpcodePass& pass : passes) {
        CStressInstance instance(context);
        instance.Start();
        int calls = 0;
        for (int32_t opcode : opcodes) {
#if !defined(_WIN32)
            // The handle is the pointer itself: a pointer to memory would be taken for an X window id.
            if (pass.zeroedBuffer && opcode == effEditOpen) continue;
#endif
            const std::string label = "opcode " + std::to_string(opcode) + " with " + pass.name;
            CStage::Enter(label);
            std::fill(zeroed.begin(), zeroed.end(), 0);
            instance.Effect().Dispatch(opcode, pass.index, pass.value, pass.zeroedBuffer ? zeroed.data() : nullptr, pass.opt);
            instance.Render(kBlock, Alternate(calls++), "after " + label);
        }
        CStage::Enter(std::string("playing on after every opcode with ") + pass.name);
        instance.Effect().Dispatch(effEditClose);
        instance.Start();
        instance.Play(std::string("after every opcode with ") + pass.name);
    }
}

// --- close -----------------------------------------------------------------------------------------------

void StepClose(CStressContext& context) {
    struct CState {
        const char* name;
        void (*reach)(CStressInstance& instance, CStressWindow* window);
    };
    const CState states[] = {
        {"just created", [](CStressInstance&, CStressWindow*) {}},
        {"after effOpen", [](CStressInstance& i, CStressWindow*) { i.Effect().Dispatch(effOpen); }},
        {"resumed", [](CStressInstance& i, CStressWindow*) { i.Start(); }},
        {"with notes queued",
         [](CStressInstance& i, CStressWindow*) {
             i.Start();
             i.Play("before close");
             i.SendEveryVoice(kBlock);
         }},
        {"suspended",
         [](CStressInstance& i, CStressWindow*) {
             i.Start();
             i.Play("before close");
             i.Effect().Dispatch(effMainsChanged, 0, 0);
         }},
        {"with the editor idled but never opened",
         [](CStressInstance& i, CStressWindow*) {
             i.Start();
             for (int n = 0; n < 10; ++n) i.Effect().Dispatch(effEditIdle);
             i.Effect().Dispatch(effEditClose);
         }},
        {"with the editor open",
         [](CStressInstance& i, CStressWindow* window) {
             i.Start();
             if (window == nullptr) return;
             i.Effect().Dispatch(effEditOpen, 0, 0, window->Handle());
             window->Pump();
             i.Play("editor open");
         }},
        {"with the editor opened and closed",
         [](CStressInstance& i, CStressWindow* window) {
             i.Start();
             if (window == nullptr) return;
             i.Effect().Dispatch(effEditOpen, 0, 0, window->Handle());
             window->Pump();
             i.Effect().Dispatch(effEditClose);
         }},
    };
    // One window for all states: making a top-level window costs seconds under wine.
    std::unique_ptr<CStressWindow> window;
    for (const CState& state : states) {
        CStage::Enter(std::string("effClose ") + state.name);
        CStressInstance instance(context);
        if (instance.HasEditor() && !window) window = CStressWindow::Create(600, 500);
        state.reach(instance, window.get());
        instance.Close();
        if (window) window->Pump();
    }
    PlayFreshInstance(context, "after effClose in every state");
}

// --- many instances ------------------------------------------------------------------------------------

void StepInstances(CStressContext& context) {
    constexpr int kInstances = 100;
    CStage::Enter("100 instances at once");
    std::vector<std::unique_ptr<CStressInstance>> instances;
    for (int i = 0; i < kInstances; ++i) {
        instances.emplace_back(new CStressInstance(context));
        instances.back()->Start();
    }
    for (int i = 0; i < kInstances; ++i) instances[i]->Play("instance " + std::to_string(i) + " of 100", 1);
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kInstances; ++i)
            instances[i]->Render(kBlock, Alternate(round), "instance " + std::to_string(i) + ", round " + std::to_string(round));
    for (int i = 0; i < kInstances; i += 2) instances[i]->Close();
    for (int i = 1; i < kInstances; i += 2) instances[i]->Play("instance " + std::to_string(i) + " after half closed", 1);
    instances.clear();
}

// --- memory over cycles ----------------------------------------------------------------------------------

void MeasureCycles(CStressContext& context, const std::string& what, int warmUp, int cycles, int64_t allowedPerCycle,
                   const std::function<void()>& cycle) {
    CStage::Enter(what, 300);
    for (int i = 0; i < warmUp; ++i) cycle();
    const int64_t before = ProcessMemoryBytes();
    for (int i = 0; i < cycles; ++i) cycle();
    const int64_t after = ProcessMemoryBytes();
    const double perCycle = static_cast<double>(after - before) / cycles;
    std::printf("  %s: %d cycles, memory %+.1f KiB, %.0f bytes per cycle\n", what.c_str(), cycles,
                static_cast<double>(after - before) / 1024.0, perCycle);
    std::fflush(stdout);
    if (perCycle > static_cast<double>(allowedPerCycle))
        context.report.Fail(what + ": memory grows by " + Number(perCycle) + " bytes per cycle (allowed " +
                            std::to_string(allowedPerCycle) + ")");
}

void StepCycles(CStressContext& context) {
    MeasureCycles(context, "create/destroy", 20, context.quick ? 300 : 1000, 1024, [&] {
        CStressInstance instance(context);
        instance.Start();
        instance.SendEveryVoice(64);
        instance.Render(64, Precision::Double, "create/destroy cycle");
        instance.Effect().Dispatch(effMainsChanged, 0, 0);
        instance.Close();
    });
}

void StepLoads(CStressContext& context) {
    MeasureCycles(context, "load/unload", 3, context.quick ? 20 : 100, 16 * 1024, [&] {
        CPluginModule module(context.path);
        CStressInstance instance(context, module);
        instance.Start();
        instance.Play("load/unload cycle", 1);
        instance.Close();
    });
}

// --- editor ----------------------------------------------------------------------------------------------

void StepEditor(CStressContext& context) {
    CStressInstance instance(context);
    instance.Start();
    CPluginEffect& effect = instance.Effect();
    CStage::Enter("editor calls without an open editor");
    for (int i = 0; i < 100; ++i) effect.Dispatch(effEditIdle);
    effect.Dispatch(effEditClose);
    effect.Dispatch(effEditClose);
    ERect* rect = nullptr;
    effect.Dispatch(effEditGetRect, 0, 0, &rect);
    instance.Play("after editor calls without an editor");
    if (!instance.HasEditor()) {
        std::printf("  editor: the plug-in announces no editor; open and close skipped\n");
        return;
    }
    const int width = rect != nullptr ? rect->right - rect->left : 0;
    const int height = rect != nullptr ? rect->bottom - rect->top : 0;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        context.report.Fail("effEditGetRect gives no usable rectangle");
        return;
    }
    std::unique_ptr<CStressWindow> window = CStressWindow::Create(width, height);
    if (!window) {
        std::printf("  editor: no window can be made here (no display?); open and close skipped\n");
        return;
    }
    int round = 0;
    MeasureCycles(context, "editor open/close", 5, context.quick ? 20 : 100, 64 * 1024, [&] {
        effect.Dispatch(effEditOpen, 0, 0, window->Handle());
        window->Pump();
        for (int i = 0; i < 3; ++i) effect.Dispatch(effEditIdle);
        effect.SetParameter(round % effect.Record()->numParams, 0.3f);
        instance.Render(kBlock, Alternate(round), "editor open, round " + std::to_string(round));
        window->Pump();
        effect.Dispatch(effEditClose);
        window->Pump();
        ++round;
    });
    CStage::Enter("editor opened twice without a close");
    effect.Dispatch(effEditOpen, 0, 0, window->Handle());
    effect.Dispatch(effEditOpen, 0, 0, window->Handle());
    window->Pump();
    effect.Dispatch(effEditClose);
    window->Pump();
    instance.Play("after the editor rounds");
}

// --- threads ---------------------------------------------------------------------------------------------

void StepThreads(CStressContext& context) {
    const int seconds = context.quick ? 20 : 60;
    CStage::Enter("audio, parameter, text and editor threads together", seconds + 60.0);
    CStressInstance instance(context);
    instance.Start(CStressInstance::kSampleRate, 256);
    CPluginEffect& effect = instance.Effect();
    const int32_t parameters = effect.Record()->numParams;
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, settings{0}, texts{0}, opens{0};
    double longestBlockMs = 0.0;

    std::thread audio([&] {
        for (int n = 0; !stop.load(); ++n) {
            if (n % 4 == 0) instance.SendEveryVoice(256);
            const auto start = std::chrono::steady_clock::now();
            instance.Render(256, Alternate(n), "block " + std::to_string(n) + " while other threads work");
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longestBlockMs = std::max(longestBlockMs, ms);
            ++blocks;
        }
    });
    std::thread setter([&] {
        CSequence sequence(11);
        while (!stop.load()) {
            const int32_t index = sequence.Below(parameters + 2) - 1;
            const float value = sequence.Below(4) == 0 ? kHostileValues[sequence.Below(13)]
                                                       : static_cast<float>(sequence.Below(1001)) / 1000.0f;
            effect.SetParameter(index, value);
            effect.GetParameter(index);
            if (++settings % 64 == 0) std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        CSequence sequence(13);
        while (!stop.load()) {
            const int32_t index = sequence.Below(parameters + 2) - 1;
            const CTextCall& call = kTextCalls[sequence.Below(sizeof kTextCalls / sizeof kTextCalls[0])];
            CheckText(context, effect, call.opcode, index, 0, call.limit, std::string(call.name) + " while playing");
            if (++texts % 64 == 0) std::this_thread::yield();
        }
    });
    std::thread editor([&] {
        std::unique_ptr<CStressWindow> window;
        if (instance.HasEditor()) window = CStressWindow::Create(600, 500);
        while (!stop.load()) {
            if (window) {
                effect.Dispatch(effEditOpen, 0, 0, window->Handle());
                for (int i = 0; i < 5 && !stop.load(); ++i) {
                    window->Pump();
                    effect.Dispatch(effEditIdle);
                    std::this_thread::sleep_for(std::chrono::milliseconds(4));
                }
                effect.Dispatch(effEditClose);
                window->Pump();
                ++opens;
            } else {
                effect.Dispatch(effEditIdle);
                ERect* rect = nullptr;
                effect.Dispatch(effEditGetRect, 0, 0, &rect);
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop.store(true);
    for (std::thread* thread : {&audio, &setter, &reader, &editor}) thread->join();
    std::printf("  threads: %ld blocks (longest %.1f ms), %ld parameter changes, %ld texts, %ld editor opens in %d s\n",
                blocks.load(), longestBlockMs, settings.load(), texts.load(), opens.load(), seconds);
    std::fflush(stdout);
    instance.Play("after the threads");
}

const std::vector<CStressStep> kSteps = {
    {"rates", "sample rates 1 Hz to 768 kHz and hostile ones, also changed while playing", true, StepRates},
    {"blocks", "blocks of 0 to 65536 frames and beyond the announced length, a new length every call", true, StepBlocks},
    {"schedule", "the same notes at block 512 and at varying block lengths render the same samples", true, StepSchedule},
    {"deltas", "event frames negative, at and far past the end of the block", true, StepDeltas},
    {"events", "floods of events, every status byte, sysex, foreign types, null and negative counts", true, StepEvents},
    {"params", "hostile parameter values on every index and on missing ones", true, StepParameters},
    {"texts", "every text call with a canary past the buffer", true, StepTexts},
    {"cando", "effCanDo with null, known and 1 MiB texts", true, StepCanDo},
    {"opcodes", "every opcode 0 to 127 (and beyond) with null, zeroed and extreme arguments", true, StepOpcodes},
    {"close", "effClose in every state of an instance", true, StepClose},
    {"instances", "100 instances at once", true, StepInstances},
    {"cycles", "create/destroy cycles with memory measured", false, StepCycles},
    {"loads", "load/unload cycles of the module with memory measured", false, StepLoads},
    {"editor", "editor open/close rounds and idle without an editor", false, StepEditor},
    {"threads", "an audio thread rendering while three threads set parameters, read texts and open the editor",
     false, StepThreads},
};
}  // namespace

const std::vector<CStressStep>& StressSteps() { return kSteps; }

void PlayFreshInstance(CStressContext& context, const char* label) {
    CStressInstance instance(context);
    instance.Start();
    instance.Play(label);
}
