// Per-block order of script lines and the event records they become.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/common/BlockSchedule.h"

namespace {
// One text per action: "P<line>" for a parameter change, "E<line>@<time>" for a pushed event.
std::vector<std::string> Describe(const CBlockSchedule& schedule, int64_t block) {
    std::vector<std::string> out;
    for (const CScheduledAction& action : schedule.ActionsOfBlock(block)) {
        if (action.kind == CScheduledAction::ApplyParameter) {
            out.push_back("P" + std::to_string(action.source));
        } else {
            out.push_back("E" + std::to_string(action.source) + "@" + std::to_string(action.event.time));
        }
    }
    return out;
}
}  // namespace

TEST(BlockSchedule, ParametersFirstThenOtherLinesEachInFileOrder) {
    const CEventScript script = ParseEventScript(
        "70 note 36\n"          // 1: block 1
        "10 note 38\n"          // 2: block 0
        "65 param 4 0.2\n"      // 3: block 1
        "5 param 4 0.5\n"       // 4: block 0
        "64 input-param 1 0\n"  // 5: block 1, earlier frame than line 1 but later in the file
        "0 trigger 2\n"         // 6: block 0
        "127 param 1 0.3\n"     // 7: block 1, a later frame than line 3 of the same block
        "130 off 36\n",         // 8: block 2
        "s");
    const CBlockSchedule schedule(script, 64);
    EXPECT_EQ(Describe(schedule, 0), (std::vector<std::string>{"P4", "E2@10", "E6@0"}));
    EXPECT_EQ(Describe(schedule, 1), (std::vector<std::string>{"P3", "P7", "E1@6", "E5@0"}));
    EXPECT_EQ(Describe(schedule, 2), (std::vector<std::string>{"E8@2"}));
    // A block after the last event yields an empty list, not an error.
    EXPECT_TRUE(Describe(schedule, 3).empty());
    // With blocks of 1000 all frames up to 130 fall into block 0, which leaves block 1 empty.
    EXPECT_TRUE(Describe(CBlockSchedule(script, 1000), 1).empty());
}

TEST(BlockSchedule, LinesBecomeZeroedEventRecords) {
    const CEventScript script = ParseEventScript(
        "3 note 100 64\n"
        "3 note 36\n"
        "4 off 36\n"
        "5 trigger 7\n"
        "6 input-param 28 0.25\n",
        "s");
    const auto build = [](int32_t time, int32_t kind, int32_t index, double value) {
        CControlEvent event;
        // Clears the whole record first, so that noteData, which is not set below, is zero for the
        // memcmp at the end of the test.
        std::memset(&event, 0, sizeof event);
        event.time = time;
        event.kind = kind;
        event.index = index;
        event.value = value;
        return event;
    };
    // All frames lie in the first block of 512, so each time equals its script frame. A note
    // without a velocity counts as 127 and gives 1.0, and 64 gives 64 / 127, about 0.5039. An
    // input-param line becomes a pushed event, unlike a param line, which is applied directly.
    const CControlEvent expected[] = {
        build(3, EventNoteOn, 100, VelocityToValue(64)),
        build(3, EventNoteOn, 36, 1.0),
        build(4, EventNoteOff, 36, 0.0),
        build(5, EventTrigger, 7, 0.0),
        build(6, EventParameter, 28, 0.25),
    };
    EXPECT_NEAR(VelocityToValue(64), 0.503937005996704, 1e-15);
    const CBlockSchedule schedule(script, 512);
    // Stops on a wrong count, since the loop below indexes the five expected records by position.
    ASSERT_EQ(schedule.ActionsOfBlock(0).size(), 5u);
    int i = 0;
    for (const CScheduledAction& action : schedule.ActionsOfBlock(0)) {
        ASSERT_EQ(action.kind, CScheduledAction::PushEvent);
        const CControlEvent& e = action.event;
        EXPECT_EQ(e.time, expected[i].time) << "line " << i + 1;
        EXPECT_EQ(e.kind, expected[i].kind) << "line " << i + 1;
        EXPECT_EQ(e.index, expected[i].index) << "line " << i + 1;
        EXPECT_EQ(e.value, expected[i].value) << "line " << i + 1;
        EXPECT_EQ(std::memcmp(e.noteData, expected[i].noteData, sizeof e.noteData), 0) << "line " << i + 1;
        ++i;
    }
}
