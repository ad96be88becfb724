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
    // Follows names, so a test that replaces the list also changes the range of valid indices.
    int ParameterCount() override { return static_cast<int>(names.size()); }
    // The index is not checked here; callers must stay below ParameterCount.
    std::string ParameterName(int index) override { return names[index]; }
    double ParameterValue(int) override { return 0.5; }
    std::string ParameterDisplay(int) override { return "50%"; }
    // std::to_string writes six decimals, and the first four characters are kept: 0.9 becomes
    // 0.900000 and is logged as 0.90.
    void ApplyParameter(int index, double value) override {
        log.push_back("set " + std::to_string(index) + "=" + std::to_string(value).substr(0, 4));
    }
    // Logs kind:index@time. In a scheduled render the time is the offset inside the coming block,
    // not the frame in the script.
    void PushEvent(const CControlEvent& event) override {
        log.push_back("push " + std::to_string(event.kind) + ":" + std::to_string(event.index) + "@" +
                      std::to_string(event.time));
    }
    // Each sample holds its absolute frame number, counted across blocks through rendered, so a
    // lost, repeated or shifted frame shows in the output. The returned pointers refer to left and
    // right and go stale when the next call refills them.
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
    // The lines are out of frame order on purpose of the check: with blocks of 4, frame 5 falls in
    // the second block at offset 1, and frames 9 and 8 in the third at offsets 1 and 0.
    const CEventScript script = ParseEventScript(
        "5 note 36\n"
        "0 param 2 0.5\n"
        "9 input-param 1 0.25\n"
        "8 trigger 3\n",
        "s");
    CFakeInstrument kit;
    CStereoCollector output;
    RenderScript(kit, CBlockSchedule(script, 4), 10, {{1, 0.9}}, output);
    // The setting comes before everything from the script. A param line arrives through
    // ApplyParameter, an input-param line as a pushed event. In the third block the push at offset
    // 1 precedes the one at offset 0, as the lines stand in the script.
    EXPECT_EQ(kit.log, (std::vector<std::string>{"set 1=0.90", "set 2=0.50", "work 4", "push 1:36@1", "work 4",
                                                 "push 5:1@1", "push 3:3@0", "work 4"}));
    // Three full blocks render 12 frames, but only the 10 asked for are written.
    ASSERT_EQ(output.left.size(), 10u);
    EXPECT_EQ(output.left[9], 9.0);
    EXPECT_EQ(output.right[9], -9.0);
}

TEST(ScriptRenderer, ParameterSettingsResolveByFullNameUniqueHostNameOrIndexInAnyCase) {
    CFakeInstrument kit;
    // Both SD names shorten to "SD Bala", which makes that form ambiguous, while "CH Bala" belongs
    // to one entry. Six names make 6 the first index out of range.
    kit.names = {"BD Tune", "BD Level", "BD Decay", "SD Balance", "SD Balancer", "CH Balance"};
    const struct {
        const char* setting;
        int index;
    } good[] = {
        {"BD Decay=0.7", 2}, {"bd decay=0.7", 2}, {"2=0.7", 2}, {"BD TUNE=1", 0},
        {"CH Bala=0.2", 5},    // the host's 7-character name, had by one parameter only
        {"SD Balance=0.2", 3},  // a full name wins over the host name it shares with SD Balancer
    };
    for (const auto& c : good) {
        const auto resolved = ResolveParameterSettings({ParseParameterSetting(c.setting)}, kit);
        ASSERT_EQ(resolved.size(), 1u);
        EXPECT_EQ(resolved[0].index, c.index) << c.setting;
    }

    const struct {
        const char* setting;
        const char* message;
    } bad[] = {
        {"BD Decy=0.7", "--param \"BD Decy=0.7\": unknown parameter \"BD Decy\"; nearest: \"BD Decay\" "
                        "(--list-params shows them all)"},
        {"Reverb=0.7", "--param \"Reverb=0.7\": unknown parameter \"Reverb\" (--list-params shows them all)"},
        {"SD Bala=0.7", "--param \"SD Bala=0.7\": \"SD Bala\" is the short name of \"SD Balance\" or "
                        "\"SD Balancer\"; give the full name"},
        {"6=0.7", "--param \"6=0.7\": parameter index 6 outside 0-5"},
    };
    for (const auto& c : bad) {
        try {
            ResolveParameterSettings({ParseParameterSetting(c.setting)}, kit);
            // ADD_FAILURE does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << c.setting << " accepted";
        } catch (const CToolError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(ScriptRenderer, MutingSinkHoldsParametersAtZeroAgainstScriptAndInput) {
    CFakeInstrument kit;
    // Construction already sets parameter 1 to zero on the kit, which is the first entry expected
    // in the log.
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
    // Dropped, not replaced by another zero: the log has no second entry for parameter 1.
    solo.ApplyParameter(1, 0.8);
    solo.ApplyParameter(0, 0.8);
    EXPECT_EQ(kit.log, (std::vector<std::string>{"set 1=0.00", "push 5:2@0", "push 1:1@0", "set 0=0.80"}));
}

namespace {
// Every thread gets its own copy, initialized to 1.
thread_local int generatorState = 1;
}

TEST(ScriptRenderer, FreshThreadStartsPerThreadStateAnewAndPassesFailuresBack) {
    // Marks the calling thread's copy, so a callback run on this thread would see 99 instead of 1.
    generatorState = 99;
    int seen = 0;
    std::thread::id worker;
    RunOnFreshThread([&] {
        seen = generatorState;
        // Leaves a trace in the worker's copy; a second run on a reused thread would see 7.
        generatorState = 7;
        worker = std::this_thread::get_id();
    });
    // Reading seen without a lock relies on RunOnFreshThread returning only after the callback has
    // finished.
    EXPECT_EQ(seen, 1);
    EXPECT_NE(worker, std::this_thread::get_id());
    RunOnFreshThread([&] { seen = generatorState; });
    EXPECT_EQ(seen, 1);
    // An exception that escapes a std::thread function ends the process, so the helper has to
    // carry it over to the caller.
    EXPECT_THROW(RunOnFreshThread([] { throw CToolError("bad"); }), CToolError);
}
