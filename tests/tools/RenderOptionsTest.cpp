// The render command line: defaults, every option, tool-specific extras, and the rejected forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/RenderOptions.h"
#include "tools/common/ToolError.h"

namespace {
using Args = std::vector<std::string>;

// Parses with no extra options and with --stems available, the defaults of the two further
// arguments. The returned text for an accepted line is also used as an expected value below.
std::string ErrorOf(const Args& args) {
    try {
        ParseRenderOptions(args);
    } catch (const CToolError& error) {
        return error.what();
    }
    return "(accepted)";
}
}  // namespace

TEST(RenderOptions, DefaultsAndEveryOption) {
    const CRenderOptions defaults = ParseRenderOptions({"--events", "a.txt", "--out", "a.wav"});
    EXPECT_EQ(defaults.sampleRate, 44100);
    EXPECT_EQ(defaults.blockSize, 512);
    EXPECT_EQ(defaults.format, SampleFormat::Pcm24);
    // -1 stands for no length given; RenderFrames then works one out from the seconds or the
    // script.
    EXPECT_EQ(defaults.frames, -1);
    EXPECT_TRUE(defaults.stemsDir.empty());

    // Uses --midi as the input, where the defaults above used --events, because the two exclude
    // each other.
    const CRenderOptions all = ParseRenderOptions({"--rate", "48000", "--block", "64", "--frames", "1000", "--midi",
                                                   "a.mid", "--param", "BD Decay=0.7", "--param", "4=0.25",
                                                   "--out", "a.wav", "--bits", "32f", "--stems", "stems"});
    EXPECT_EQ(all.sampleRate, 48000);
    EXPECT_EQ(all.blockSize, 64);
    EXPECT_EQ(all.frames, 1000);
    EXPECT_EQ(all.midiPath, "a.mid");
    // Repeated --param options add up in command line order instead of replacing each other.
    ASSERT_EQ(all.parameters.size(), 2u);
    EXPECT_EQ(all.parameters[0].name, "BD Decay");
    EXPECT_EQ(all.parameters[0].value, 0.7);
    // An index stays text at this stage. Turning it into a parameter needs the instrument's names,
    // which ResolveParameterSettings asks for later.
    EXPECT_EQ(all.parameters[1].name, "4");
    EXPECT_EQ(all.format, SampleFormat::Float32);
    EXPECT_EQ(all.stemsDir, "stems");
}

// An explicit frame count is taken as it is, and seconds are multiplied by the rate: 1.5 * 44100 =
// 66150. With neither, the length is the last event's frame plus two seconds, here 1000 + 2 *
// 48000. The script's frame number is not rescaled when the rate changes.
TEST(RenderOptions, LengthFromFramesSecondsOrTheScript) {
    const CEventScript script = ParseEventScript("1000 note 36\n", "s");
    EXPECT_EQ(RenderFrames(ParseRenderOptions({"--events", "a", "--raw-f64", "b", "--frames", "7"}), script), 7);
    EXPECT_EQ(RenderFrames(ParseRenderOptions({"--events", "a", "--raw-f64", "b", "--seconds", "1.5"}), script),
              66150);
    EXPECT_EQ(RenderFrames(ParseRenderOptions({"--rate", "48000", "--events", "a", "--raw-f64", "b"}), script),
              1000 + 96000);
}

TEST(RenderOptions, RendersLongerThanTheLimitAreRefusedWithTheirLength) {
    // A stray frame far out: the default length follows it.
    const CEventScript script = ParseEventScript("0 note 36\n1099511627776 note 38\n", "s");
    try {
        RenderFrames(ParseRenderOptions({"--events", "a", "--raw-f64", "b"}), script);
        FAIL() << "accepted";
    } catch (const CToolError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the render would be 288.6 days of audio (1099511715976 frames), longer than --max-seconds "
                  "86400; the script's last event is at frame 1099511627776; give a larger --max-seconds if that "
                  "is meant");
    }
    // The limit holds for a length asked for with --seconds too, not just for one taken from the
    // script.
    EXPECT_THROW(RenderFrames(ParseRenderOptions({"--events", "a", "--raw-f64", "b", "--seconds", "11",
                                                  "--max-seconds", "10"}),
                              script),
                 CToolError);
    // A length equal to the limit passes: 10 * 44100 = 441000 frames. The event far out no longer
    // matters, since an explicit length takes the place of the script's.
    EXPECT_EQ(RenderFrames(ParseRenderOptions({"--events", "a", "--raw-f64", "b", "--seconds", "10",
                                               "--max-seconds", "10"}),
                           script),
              441000);
}

TEST(RenderOptions, ListParamsNeedsNoInputOrOutputAndStemsCanBeWithheld) {
    // The same command line without --list-params would be refused for its missing input and
    // output.
    EXPECT_TRUE(ParseRenderOptions({"--list-params"}).listParams);
    EXPECT_EQ(ErrorOf({"--events", "a", "--out", "b", "--stems", "s"}), "(accepted)");
    try {
        // The last argument withdraws --stems, so the parser treats it like any name it does not
        // know.
        ParseRenderOptions({"--events", "a", "--out", "b", "--stems", "s"}, {}, false);
        FAIL() << "--stems accepted";
    } catch (const CToolError& error) {
        // rfind with position 0 can only match at the start, so this checks the beginning of the
        // message and leaves open what follows, such as a suggestion.
        EXPECT_EQ(std::string(error.what()).rfind("unknown option \"--stems\"", 0), 0u) << error.what();
    }
    // The usage text has to follow the same switch as the parser, or it would offer an option that
    // is then refused.
    EXPECT_EQ(RenderUsage("host", {}, false).find("--stems"), std::string::npos);
    EXPECT_NE(RenderUsage("tool").find("[--stems DIR]"), std::string::npos);
}

// An extra option takes the argument after it and hands it to its callback during parsing, so the
// captured string must still exist at that point. The result lands in the caller's variable and
// not in CRenderOptions, which is why the returned options are unused here.
TEST(RenderOptions, ExtraOptionsOfAToolAreAccepted) {
    std::string plugin;
    const std::vector<CExtraOption> extras = {
        {"--plugin", "FILE", "the plug-in to load", [&](const std::string& value) { plugin = value; }}};
    ParseRenderOptions({"--plugin", "kit.dll", "--events", "a", "--out", "b.wav"}, extras);
    EXPECT_EQ(plugin, "kit.dll");
    // Usage is built from the same extras list, showing the option's name with its value label.
    EXPECT_NE(RenderUsage("tool", extras).find("--plugin FILE"), std::string::npos);
}

TEST(RenderOptions, RejectsBadCommandLines) {
    // Each row has a single fault, so the expected message does not depend on the order of the
    // parser's checks. A suggestion appears only for a near name: --loud is two edits from --out
    // and --evnts one from --events, while --frobnicate gets none. The row with --frames -1 keeps
    // the internal mark for an unset length from being given by hand.
    const struct {
        Args args;
        const char* message;
    } cases[] = {
        {{"--events", "a", "--out", "b", "--loud"}, "unknown option \"--loud\" (did you mean --out?); see --help"},
        {{"--evnts", "a", "--out", "b"}, "unknown option \"--evnts\" (did you mean --events?); see --help"},
        {{"--events", "a", "--out", "b", "--frobnicate"}, "unknown option \"--frobnicate\"; see --help"},
        {{"--events", "a", "--out", "b", "extra"}, "unexpected argument \"extra\"; see --help"},
        {{"--events", "a", "--out", "b", "--note-map", "gs"}, "--note-map: expected gm or kit, not \"gs\""},
        {{"--events", "a", "--out", "b", "--gain", "loud"}, "--gain: malformed number \"loud\""},
        {{"--events", "a", "--out", "b", "--gain", "200"}, "--gain: 200 dB is beyond +-120 dB"},
        {{"--events", "a", "--out", "b", "--max-seconds", "-1"}, "--max-seconds: -1 is negative"},
        {{"--events", "a", "--out"}, "option --out needs a value"},
        {{"--rate", "fast", "--events", "a", "--out", "b"}, "--rate: malformed number \"fast\""},
        {{"--rate", "10", "--events", "a", "--out", "b"}, "--rate: 10 outside 1000-768000"},
        {{"--block", "0", "--events", "a", "--out", "b"}, "--block: 0 outside 1-65536"},
        {{"--frames", "-1", "--events", "a", "--out", "b"}, "--frames: -1 outside 0-1099511627776"},
        {{"--seconds", "-2", "--events", "a", "--out", "b"}, "--seconds: -2 is negative"},
        {{"--out", "b"}, "missing --events FILE or --midi FILE"},
        {{"--events", "a", "--midi", "m", "--out", "b"}, "--events and --midi exclude each other"},
        {{"--events", "a"}, "missing --out FILE.wav or --raw-f64 FILE"},
        {{"--events", "a", "--out", "b", "--raw-f64", "c"}, "--out and --raw-f64 exclude each other"},
        {{"--events", "a", "--out", "b", "--frames", "1", "--seconds", "1"}, "--frames and --seconds exclude each other"},
        {{"--events", "a", "--out", "b", "--bits", "8"}, "--bits: expected 16, 24 or 32f, not \"8\""},
        {{"--events", "a", "--raw-f64", "b", "--bits", "16"}, "--bits applies to WAV files (--out, --stems) only"},
        {{"--events", "a", "--out", "b", "--param", "BD Decay"}, "--param \"BD Decay\": expected NAME=VALUE"},
        {{"--events", "a", "--out", "b", "--param", "BD Decay=lots"},
         "--param \"BD Decay=lots\": malformed value \"lots\""},
    };
    // The whole message is compared, so changing any wording in the parser means changing its row
    // here.
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.args), c.message) << c.message;
}
