// The shared render loop on a small fake instrument: what reaches it, in which order, and what is written.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/ScriptRenderer.h"
#include "tools/common/ToolError.h"

namespace {
// Logs every call; renders the running frame number on the left and its negative on the right.
class CFakeInstrument : public CRenderSink {
public:
    int ParameterCount() override { return static_cast<int>(names.size()); }
    std::string ParameterName(int index) override { return names[index]; }
    void ApplyParameter(int index, double value) override {
        log.push_back("set " + std::to_string(index) + "=" + std::to_string(value).substr(0, 4));
    }
    void PushEvent(const CControlEvent& event) override {
        log.push_back("push " + std::to_string(event.kind) + ":" + std::to_string(event.index) + "@" +
                      std::to_string(event.time));
    }
    CStereoBlock RenderBlock(int frames) override {
        log.push_back("work " + std::to_string(frames));
        left.assign(frames, 0.0);
        right.assign(frames, 0.0);
        for (int i = 0; i < frames; ++i) {
            left[i] = static_cast<double>(rendered + i);
            right[i] = -left[i];
        }
        rendered += frames;
        return {left.data(), right.data()};
    }

    std::vector<std::string> names = {"BD Tune", "BD Level", "BD Decay"};
    std::vector<std::string> log;
    std::vector<double> left, right;
    int64_t rendered = 0;
};
}  // namespace

TEST(ScriptRenderer, SettingsThenPerBlockActionsThenWorkAndOnlyTheAskedFramesAreWritten) {
    const CEventScript script = ParseEventScript(
        "5 note 36\n"
        "0 param 2 0.5\n"
        "9 input-param 1 0.25\n"
        "8 trigger 3\n",
        "s");
    CFakeInstrument kit;
    CStereoCollector output;
    RenderScript(kit, CBlockSchedule(script, 4), 10, {{1, 0.9}}, output);
    EXPECT_EQ(kit.log, (std::vector<std::string>{"set 1=0.90", "set 2=0.50", "work 4", "push 1:36@1", "work 4",
                                                 "push 5:1@1", "push 3:3@0", "work 4"}));
    ASSERT_EQ(output.left.size(), 10u);
    EXPECT_EQ(output.left[9], 9.0);
    EXPECT_EQ(output.right[9], -9.0);
}

TEST(ScriptRenderer, ParameterSettingsResolveByReportedNameOrIndex) {
    CFakeInstrument kit;
    const auto resolved = ResolveParameterSettings(
        {ParseParameterSetting("BD Decay=0.7"), ParseParameterSetting("2=0.7"), ParseParameterSetting("BD Tune=1")},
        kit);
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_EQ(resolved[0].index, 2);
    EXPECT_EQ(resolved[0].value, 0.7);
    EXPECT_EQ(resolved[1].index, 2);
    EXPECT_EQ(resolved[2].index, 0);

    const struct {
        const char* setting;
        const char* message;
    } bad[] = {
        {"BD Decy=0.7", "--param \"BD Decy=0.7\": unknown parameter \"BD Decy\""},
        {"bd decay=0.7", "--param \"bd decay=0.7\": unknown parameter \"bd decay\""},
        {"3=0.7", "--param \"3=0.7\": parameter index 3 outside 0-2"},
    };
    for (const auto& c : bad) {
        try {
            ResolveParameterSettings({ParseParameterSetting(c.setting)}, kit);
            ADD_FAILURE() << c.setting << " accepted";
        } catch (const CToolError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(ScriptRenderer, MutingSinkHoldsParametersAtZeroAgainstScriptAndInput) {
    CFakeInstrument kit;
    CMutingSink solo(kit, {1});
    CControlEvent event{};
    event.kind = EventParameter;
    event.index = 1;
    solo.PushEvent(event);  // dropped: it would raise the held Level
    event.index = 2;
    solo.PushEvent(event);
    event.kind = EventNoteOn;
    event.index = 1;  // a note number, not a parameter
    solo.PushEvent(event);
    solo.ApplyParameter(1, 0.8);
    solo.ApplyParameter(0, 0.8);
    EXPECT_EQ(kit.log, (std::vector<std::string>{"set 1=0.00", "push 5:2@0", "push 1:1@0", "set 0=0.80"}));
}

namespace {
thread_local int generatorState = 1;
}

TEST(ScriptRenderer, FreshThreadStartsPerThreadStateAnewAndPassesFailuresBack) {
    generatorState = 99;
    int seen = 0;
    std::thread::id worker;
    RunOnFreshThread([&] {
        seen = generatorState;
        generatorState = 7;
        worker = std::this_thread::get_id();
    });
    EXPECT_EQ(seen, 1);
    EXPECT_NE(worker, std::this_thread::get_id());
    RunOnFreshThread([&] { seen = generatorState; });
    EXPECT_EQ(seen, 1);
    EXPECT_THROW(RunOnFreshThread([] { throw CToolError("bad"); }), CToolError);
}
