// The torture's dispatcher steps: parameters, texts, capabilities, every opcode, and closing in every state.
#include "tools/vorbix-host/StressSupport.h"

#include <climits>
#include <cmath>

#include "tools/vorbix-host/StressProcess.h"
#include "tools/vorbix-host/StressSteps.h"
#include "tools/vorbix-host/StressWindow.h"

namespace stress {
// --- parameters ----------------------------------------------------------------------------------------

void StepParameters(CStressContext& context) {
    CStressInstance instance(context);
    instance.Start();
    CPluginEffect& effect = instance.Effect();
    const std::vector<int32_t> indexes = ParameterIndexes(effect);
    // A value is not put back after its test, so later parameters are tried with earlier ones left
    // at the last hostile value.
    for (int32_t index : indexes) {
        const std::string at = "parameter " + std::to_string(index);
        CStage::Enter(at);
        for (float value : kHostileValues) {
            const std::string label = at + " set to " + Number(value);
            CStage::Enter(label);
            effect.SetParameter(index, value);
            // The answer and the display text are checked after each value, before the next one
            // can hide a bad result.
            CheckParameterAnswer(context, effect, index, label);
            CheckText(context, effect, effGetParamDisplay, index, 0, kVstMaxParamStrLen, label + ", display");
        }
        const intptr_t automatable = effect.Dispatch(effCanBeAutomated, index);
        const bool exists = index >= 0 && index < effect.Record()->numParams;
        // The answer must be 0 or 1, and 0 for an index outside the parameter list. With 8
        // parameters, answering 1 for index 8 is a failure.
        if (automatable < 0 || automatable > 1 || (!exists && automatable != 0))
            context.report.Fail(at + ": effCanBeAutomated answers " + std::to_string(automatable));
        instance.SendEveryVoice(kBlock);
        instance.Render(kBlock, Alternate(index), "after " + at);
    }
    // The first loop changed one parameter at a time; this one gives all of them the same extreme
    // before playing, to reach combinations.
    for (float value : kHostileValues) {
        const std::string label = "every parameter set to " + Number(value);
        CStage::Enter(label);
        for (int32_t index : indexes) effect.SetParameter(index, value);
        instance.Play(label, 2);
    }
    CStage::Enter("effString2Parameter");
    // A million nines is far beyond the range of a float and of fixed-size text buffers.
    std::string huge(1 << 20, '9');
    for (int32_t index : indexes) {
        // The casts only satisfy the interface's pointer type. The literals are read-only memory,
        // so an effect that wrote through this pointer would crash.
        for (char* text : {static_cast<char*>(nullptr), const_cast<char*>("0.5"), const_cast<char*>("nan"), &huge[0]}) {
            effect.Dispatch(effString2Parameter, index, 0, text);
            CheckParameterAnswer(context, effect, index, "effString2Parameter on " + std::to_string(index));
        }
    }
    instance.Play("after effString2Parameter");
}

// --- texts ---------------------------------------------------------------------------------------------

namespace {
void CheckEveryText(CStressContext& context, CPluginEffect& effect, const std::string& when) {
    const std::vector<int32_t> indexes = ParameterIndexes(effect);
    for (const CTextCall& call : kTextCalls) {
        // Calls that take no index still get a few odd ones, since an effect may use the field
        // without checking.
        const std::vector<int32_t> used = call.indexed ? indexes : std::vector<int32_t>{0, -1, INT_MAX};
        for (int32_t index : used) {
            for (intptr_t value : {intptr_t(0), intptr_t(-1), intptr_t(INT_MAX)}) {
                const std::string label = std::string(call.name) + " index " + std::to_string(index) + " value " +
                                          std::to_string(value) + when;
                CStage::Enter(label);
                const std::string text = CheckText(context, effect, call.opcode, index, value, call.limit, label);
                const bool exists = index >= 0 && index < effect.Record()->numParams;
                // A text about a parameter that does not exist must be empty. Other calls may
                // answer any text that passes CheckText.
                if (call.ofParameter && !exists && !text.empty()) context.report.Fail(label + ": answers \"" + text + "\"");
            }
        }
    }
}

}  // namespace

void StepTexts(CStressContext& context) {
    CStressInstance instance(context);
    // This pass runs on an instance that has been created but not started, so the texts must not
    // depend on anything effOpen sets up.
    CStage::Enter("texts before effOpen");
    CheckEveryText(context, instance.Effect(), " before effOpen");
    instance.Start();
    CStage::Enter("texts at the extremes of every parameter");
    // 0.999 and 0.001 lie just inside the ends, where rounding can give a different text from the
    // end itself.
    for (float value : {0.0f, 1.0f, 0.999f, 0.001f}) {
        for (int32_t index = 0; index < instance.Effect().Record()->numParams; ++index)
            instance.Effect().SetParameter(index, value);
        CheckEveryText(context, instance.Effect(), " with every parameter at " + Number(value));
    }
    CStage::Enter("effSetProgramName with long names");
    std::string huge(1 << 20, 'n');
    std::string hundred(100, 'p');
    // After each name, including the empty and null ones, both ways of reading it back must stay
    // within the length limit.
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
    // Every byte before the last is meant to be nonzero, so the text runs on for the full length
    // instead of ending early.
    for (char& c : bytes) c = static_cast<char>(1 + sequence.Below(255));
    bytes.back() = '\0';
    std::vector<std::string> texts = {"", "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                      "receiveVstTimeInfo", "offline", "midiProgramNames", "bypass", "MPE",
                                      "hasCockosExtensions", "receiveVstEvents\xff"};
    CStage::Enter("effCanDo");
    const intptr_t nullAnswer = instance.Effect().Dispatch(effCanDo, 0, 0, nullptr);
    // By convention 1 means yes, -1 means no and 0 means unknown. The checks accept any of these
    // and reject other values, without asking which is right for a text.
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

namespace {
struct COpcodePass {
    const char* name;
    int32_t index;
    intptr_t value;
    bool zeroedBuffer;  // ptr to zeroed memory instead of null
    float opt;
};

}  // namespace

void StepOpcodes(CStressContext& context) {
    const COpcodePass passes[] = {
        {"null arguments", 0, 0, false, 0.0f},
        {"a zeroed buffer", 0, 0, true, 0.0f},
        {"index and value -1, opt NaN", -1, -1, false, kNaN},
        {"largest index and value, opt infinity", INT_MAX, INTPTR_MAX, false, kInf},
        {"zeroed buffer, smallest index and value, opt -1e30", INT_MIN, INTPTR_MIN, true, -1e30f},
    };
    std::vector<int32_t> opcodes;
    // effClose would end the instance in the middle of the pass; StepClose covers it separately.
    for (int32_t opcode = 0; opcode < 128; ++opcode)
        if (opcode != effClose) opcodes.push_back(opcode);
    for (int32_t opcode : {-1, 128, 255, 1000, INT_MAX, INT_MIN}) opcodes.push_back(opcode);
    // 64 KiB in pointer-sized elements, so that the buffer is aligned for structs that hold
    // pointers.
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
            // An opcode may write into the buffer, so it is cleared again to keep one call's
            // output from becoming the next call's input.
            std::fill(zeroed.begin(), zeroed.end(), 0);
            instance.Effect().Dispatch(opcode, pass.index, pass.value, pass.zeroedBuffer ? zeroed.data() : nullptr, pass.opt);
            // A block follows each opcode whatever state it left, for example suspended after
            // effMainsChanged with value 0.
            instance.Render(kBlock, Alternate(calls++), "after " + label);
        }
        CStage::Enter(std::string("playing on after every opcode with ") + pass.name);
        // The pass may have opened an editor or left the effect suspended, so it is closed and
        // started again before normal playing is checked.
        instance.Effect().Dispatch(effEditClose);
        instance.Start();
        instance.Play(std::string("after every opcode with ") + pass.name);
    }
}

// --- close -----------------------------------------------------------------------------------------------

void StepClose(CStressContext& context) {
    // Each state is a function that brings a fresh instance to the point where effClose is to
    // arrive. The lambdas capture nothing, as a plain function pointer requires.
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
             // Neither the idle calls nor the close has a matching effEditOpen.
             for (int n = 0; n < 10; ++n) i.Effect().Dispatch(effEditIdle);
             i.Effect().Dispatch(effEditClose);
         }},
        {"with the editor open",
         [](CStressInstance& i, CStressWindow* window) {
             i.Start();
             // Without a window this state is the same as the resumed one, and the close is still
             // tested.
             if (window == nullptr) return;
             i.Effect().Dispatch(effEditOpen, 0, 0, window->Handle());
             window->Pump();
             // The editor is left open on purpose: effClose arrives with no effEditClose before
             // it.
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
        // The window is made when first needed. It is declared outside the loop and so outlives
        // each instance whose editor sits in it.
        if (instance.HasEditor() && !window) window = CStressWindow::Create(600, 500);
        state.reach(instance, window.get());
        // Closing explicitly, ahead of the destructor, lets the window be pumped afterwards while
        // the instance object still exists.
        instance.Close();
        if (window) window->Pump();
    }
    // A new instance must still play, which would show damage the closed ones left in state shared
    // by the process.
    PlayFreshInstance(context, "after effClose in every state");
}
}  // namespace stress
