// Event script parsing: the accepted forms, every rejected form with its message, the default length.
#include <gtest/gtest.h>

#include "tools/common/EventScript.h"
#include "tools/common/ToolError.h"

namespace {
// Feeds small scripts to the parser and checks the resulting lines, the exact error texts and the
// render length derived from the latest frame. This helper turns a thrown error into its message.
// For a script that parses it returns a text that no expected message equals, so a bad line that
// slips through fails its comparison.
std::string ErrorOf(const std::string& text) {
    try {
        ParseEventScript(text, "song.txt");
    } catch (const CToolError& error) {
        return error.what();
    }
    return "(accepted)";
}
}  // namespace

TEST(EventScript, ParsesEveryKindWithCommentsBlankLinesAndCarriageReturns) {
    const CEventScript script = ParseEventScript(
        "# a groove\n"
        "\n"
        "0 note 36          # bass drum, full velocity\r\n"
        "  22050\tnote 38 64\n"
        "22050 off 38\n"
        "100 trigger 11\n"
        "7 param 4 0.7\n"
        "+8 input-param 28 -2.5e-1\n",
        "song.txt");
    // Eight lines of text give six entries, as the comment line and the blank line produce none.
    // The entries keep file order: the trigger at frame 100 still follows the lines at 22050.
    ASSERT_EQ(script.lines.size(), 6u);
    const CScriptLine& note = script.lines[0];
    EXPECT_EQ(note.frame, 0);
    EXPECT_EQ(note.kind, ScriptKind::Note);
    EXPECT_EQ(note.index, 36);
    EXPECT_EQ(note.velocity, 127);
    EXPECT_EQ(note.source, 3);
    EXPECT_EQ(script.lines[1].velocity, 64);
    EXPECT_EQ(script.lines[1].frame, 22050);
    EXPECT_EQ(script.lines[2].kind, ScriptKind::Off);
    EXPECT_EQ(script.lines[3].kind, ScriptKind::Trigger);
    EXPECT_EQ(script.lines[3].index, 11);  // out-of-range voices are the kit's to drop
    EXPECT_EQ(script.lines[4].kind, ScriptKind::Param);
    EXPECT_EQ(script.lines[4].value, 0.7);
    EXPECT_EQ(script.lines[5].kind, ScriptKind::InputParam);
    EXPECT_EQ(script.lines[5].frame, 8);
    EXPECT_EQ(script.lines[5].index, 28);
    // -0.25 is exact in binary, so the exponent form can be compared without a tolerance.
    EXPECT_EQ(script.lines[5].value, -0.25);
}

// A number that parses but is out of range gets a different message from one that does not parse:
// "-5" is negative, "1.5" malformed. A frame too large for 64 bits counts as malformed instead of
// wrapping round, and so do "nan" and the overflowing "1e999" as values. Event kinds are
// case-sensitive.
TEST(EventScript, RejectsBadLinesNamingFileAndLine) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"x note 36", "malformed frame \"x\""},
        {"1.5 note 36", "malformed frame \"1.5\""},
        {"-5 note 36", "negative frame -5"},
        {"99999999999999999999 note 36", "malformed frame \"99999999999999999999\""},
        {"10", "missing event kind after the frame"},
        {"10 bang 3", "unknown event kind \"bang\""},
        {"10 Note 36", "unknown event kind \"Note\""},
        {"10 note", "\"note\" needs a note number"},
        {"10 note 128", "note 128 outside 0-127"},
        {"10 note 0x24", "malformed note number \"0x24\""},
        {"10 note 36 0", "velocity 0 outside 1-127"},
        {"10 note 36 128", "velocity 128 outside 1-127"},
        {"10 note 36 1.5", "malformed velocity \"1.5\""},
        {"10 note 36 100 7", "unexpected \"7\" after the event"},
        {"10 off", "\"off\" needs a note number"},
        {"10 off 36 100", "unexpected \"100\" after the event"},
        {"10 trigger", "\"trigger\" needs a voice index"},
        {"10 trigger x", "malformed voice index \"x\""},
        {"10 param 4", "\"param\" needs a parameter index and a value"},
        {"10 param 4 abc", "malformed parameter value \"abc\""},
        {"10 param 4 nan", "malformed parameter value \"nan\""},
        {"10 param 4 1e999", "malformed parameter value \"1e999\""},
        {"10 param 4 0.5.1", "malformed parameter value \"0.5.1\""},
        {"10 input-param four 0.5", "malformed parameter index \"four\""},
        {"10 input-param 4", "\"input-param\" needs a parameter index and a value"},
    };
    for (const auto& c : cases) {
        // The bad line sits third, between valid lines, so the expected "song.txt:3: " proves that
        // the comment line is counted.
        EXPECT_EQ(ErrorOf("0 note 36\n# the bad line follows\n" + std::string(c.line) + "\n1 note 38\n"),
                  std::string("song.txt:3: ") + c.message)
            << c.line;
    }
}

TEST(EventScript, DefaultLengthIsTheLatestFramePlusTwoSeconds) {
    const CEventScript script = ParseEventScript("300 note 36\n1000 param 4 0.5\n20 note 38\n", "s");
    // The latest frame is the maximum over all lines, not the frame of the last line, which is 20
    // here; parameter lines count too.
    EXPECT_EQ(script.LastFrame(), 1000);
    EXPECT_EQ(DefaultRenderFrames(script, 48000), 1000 + 96000);
    // A script without events counts as ending at frame 0, which leaves just the two seconds: 2 *
    // 44100 = 88200.
    EXPECT_EQ(DefaultRenderFrames(ParseEventScript("# nothing\n", "s"), 44100), 88200);
}
