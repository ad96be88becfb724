// The render command line: defaults, every option, tool-specific extras, and the rejected forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/RenderOptions.h"
#include "tools/common/ToolError.h"

namespace {
using Args = std::vector<std::string>;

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
    EXPECT_EQ(defaults.frames, -1);
    EXPECT_TRUE(defaults.stemsDir.empty());

    const CRenderOptions all = ParseRenderOptions({"--rate", "48000", "--block", "64", "--frames", "1000", "--midi",
                                                   "a.mid", "--param", "BD Decay=0.7", "--param", "4=0.25",
                                                   "--out", "a.wav", "--bits", "32f", "--stems", "stems"});
    EXPECT_EQ(all.sampleRate, 48000);
    EXPECT_EQ(all.blockSize, 64);
    EXPECT_EQ(all.frames, 1000);
    EXPECT_EQ(all.midiPath, "a.mid");
    ASSERT_EQ(all.parameters.size(), 2u);
    EXPECT_EQ(all.parameters[0].name, "BD Decay");
    EXPECT_EQ(all.parameters[0].value, 0.7);
    EXPECT_EQ(all.parameters[1].name, "4");
    EXPECT_EQ(all.format, SampleFormat::Float32);
    EXPECT_EQ(all.stemsDir, "stems");
}

TEST(RenderOptions, LengthFromFramesSecondsOrTheScript) {
    const CEventScript script = ParseEventScript("1000 note 36\n", "s");
    EXPECT_EQ(RenderFrames(ParseRenderOptions({"--events", "a", "--raw-f64", "b", "--frames", "7"}), script), 7);
    EXPECT_EQ(RenderFrames(ParseRenderOptions({"--events", "a", "--raw-f64", "b", "--seconds", "1.5"}), script),
              66150);
    EXPECT_EQ(RenderFrames(ParseRenderOptions({"--rate", "48000", "--events", "a", "--raw-f64", "b"}), script),
              1000 + 96000);
}

TEST(RenderOptions, ExtraOptionsOfAToolAreAccepted) {
    std::string plugin;
    const std::vector<CExtraOption> extras = {
        {"--plugin", "FILE", "the plug-in to load", [&](const std::string& value) { plugin = value; }}};
    ParseRenderOptions({"--plugin", "kit.dll", "--events", "a", "--out", "b.wav"}, extras);
    EXPECT_EQ(plugin, "kit.dll");
    EXPECT_NE(RenderUsage("tool", extras).find("--plugin FILE"), std::string::npos);
}

TEST(RenderOptions, RejectsBadCommandLines) {
    const struct {
        Args args;
        const char* message;
    } cases[] = {
        {{"--events", "a", "--out", "b", "--loud"}, "unknown option \"--loud\""},
        {{"--events", "a", "--out", "b", "extra"}, "unexpected argument \"extra\""},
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
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.args), c.message) << c.message;
}
