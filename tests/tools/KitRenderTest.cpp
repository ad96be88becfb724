// End to end through the real drum kit: determinism, lengths, parameter names, input events, stems, failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "drumkit/KitParameters.h"
#include "tests/tools/TempFolder.h"
#include "tools/common/NoteMap.h"
#include "tools/common/ScriptRenderer.h"
#include "tools/common/ToolError.h"
#include "tools/vorbix-render/KitRenderSink.h"
#include "tools/vorbix-render/RenderJob.h"

namespace {
// Renders scripts and MIDI files through the real kit and compares the results sample by sample or
// byte by byte. There are two routes: RenderThroughKit drives the kit directly and keeps the
// samples in memory, while RunJob takes command-line options through the render job and writes
// files. Tests compare two runs of one route, or hold a raw file against the direct render. This
// struct carries the samples of the direct route and the number of automation changes its host
// recorded.
struct CKitRender {
    CStereoCollector output;
    int automations = 0;
};

// The settings are resolved against the kit, since a name such as "BD Decay" has to be looked up
// in its parameters, so the kit is built first. The lambda writes to the local render by
// reference, which relies on RunOnFreshThread returning only after the lambda has ended.
CKitRender RenderThroughKit(const std::string& script, int blockSize, int64_t frames,
                            const std::vector<std::string>& settings = {}) {
    CKitRender render;
    RunOnFreshThread([&] {
        CKitRenderSink kit(44100, blockSize);
        std::vector<CParameterSetting> parsed;
        for (const std::string& text : settings) parsed.push_back(ParseParameterSetting(text));
        RenderScript(kit, CBlockSchedule(ParseEventScript(script, "test"), blockSize), frames,
                     ResolveParameterSettings(parsed, kit), render.output);
        // Must be read inside the lambda, because the host is reached through the kit, which is
        // destroyed when the lambda ends.
        render.automations = static_cast<int>(kit.Host().automations.size());
    });
    return render;
}

// Compares bits, which is stricter than ==: 0.0 and -0.0 count as different. The result is also
// false when either side holds fewer than count samples.
bool SameSamples(const std::vector<double>& a, const std::vector<double>& b, std::size_t count) {
    return a.size() >= count && b.size() >= count && std::memcmp(a.data(), b.data(), count * sizeof(double)) == 0;
}

CRenderOptions OptionsFor(const std::vector<std::string>& args) { return ParseRenderOptions(args); }

// Takes the schedule and the length from the same loaded script, and lets errors pass through to
// the caller.
void RunJob(const CRenderOptions& options) {
    const CEventScript script = LoadRenderScript(options);
    CRenderJob(options, CBlockSchedule(script, options.blockSize), RenderFrames(options, script)).Run();
}

// Samples of a 32-bit float stereo WAV written by CWavWriter (58-byte header).
std::vector<float> FloatSamples(const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    // The samples are left and right in turn: 20000 frames make 160058 bytes, and (160058 - 58) /
    // 4 gives 40000 values.
    std::vector<float> samples((bytes.size() - 58) / 4);
    std::memcpy(samples.data(), bytes.data() + 58, samples.size() * 4);
    return samples;
}

// Plays each of the 11 voices once: the note reaches voice 3, which is why the triggers skip that
// number. The last line, at frame 9600, sets the default length.
const char* const kEveryVoice =
    "0 note 36\n"     // 36 mod 11 = 3: mid tom
    "0 trigger 0\n"
    "1000 trigger 1\n"
    "2000 trigger 2\n"
    "3000 trigger 4\n"
    "4000 trigger 5\n"
    "5000 trigger 6\n"
    "6000 trigger 7\n"
    "7000 trigger 8\n"
    "8000 trigger 9\n"
    "9000 trigger 10\n"
    "9500 param 28 0.8\n"
    "9600 input-param 1 0.5\n";
}  // namespace

TEST(KitRender, SameScriptTwiceGivesTheSameBytesAndTheDefaultLength) {
    CTempFolder folder;
    const std::string script = folder.Write("beat.txt", kEveryVoice);
    for (const char* name : {"a.wav", "b.wav"}) {
        RunJob(OptionsFor({"--events", script, "--out", folder.File(name)}));
    }
    const std::string a = ReadWholeFile(folder.File("a.wav"));
    EXPECT_EQ(a, ReadWholeFile(folder.File("b.wav")));
    // (9600 + 88200) * 6 bytes of samples and a 44-byte header make 586844.
    EXPECT_EQ(a.size(), 44u + (9600u + 88200u) * 6u);  // the last line's frame plus two seconds, 24-bit stereo

    RunJob(OptionsFor({"--events", script, "--raw-f64", folder.File("a.raw"), "--frames", "3000"}));
    const CKitRender render = RenderThroughKit(kEveryVoice, 512, 3000);
    const std::string raw = ReadWholeFile(folder.File("a.raw"));
    // The raw file has no header: each frame is two 8-byte doubles, 16 bytes.
    ASSERT_EQ(raw.size(), 3000u * 16u);
    double firstRight = 0;
    // Frame 999 starts at byte 16 * 999 = 15984, and its right sample follows 8 bytes later.
    std::memcpy(&firstRight, raw.data() + 8 * 2 * 999 + 8, 8);
    EXPECT_EQ(firstRight, render.output.right[999]);
}

TEST(KitRender, ParameterByNameEqualsParameterByIndex) {
    const char* script = "0 note 44\n20000 note 44\n";
    const CKitRender byName = RenderThroughKit(script, 512, 30000, {"BD Decay=0.7"});
    const CKitRender byIndex = RenderThroughKit(script, 512, 30000, {"4=0.7"});
    // Without this third render, the comparison above would also pass if both settings were
    // ignored.
    const CKitRender untouched = RenderThroughKit(script, 512, 30000);
    EXPECT_TRUE(SameSamples(byName.output.left, byIndex.output.left, 30000));
    EXPECT_FALSE(SameSamples(byName.output.left, untouched.output.left, 30000));
}

TEST(KitRender, InputParameterAtFrame100TakesEffectAtItsBlockStart) {
    // Block 64: frame 100 lies in block 1, which starts at frame 64.
    const CKitRender input = RenderThroughKit("0 trigger 0\n100 input-param 1 0.5\n", 64, 2000);
    const CKitRender direct = RenderThroughKit("0 trigger 0\n64 param 1 0.5\n", 64, 2000);
    const CKitRender none = RenderThroughKit("0 trigger 0\n", 64, 2000);
    EXPECT_TRUE(SameSamples(input.output.left, direct.output.left, 2000));
    // Block 0 must match the render without the change bit for bit; widening the range to 128
    // samples takes in block 1, where the change has to be heard.
    EXPECT_TRUE(SameSamples(input.output.left, none.output.left, 64));
    EXPECT_FALSE(SameSamples(input.output.left, none.output.left, 128));
    EXPECT_EQ(input.automations, 1);  // the kit reports the input's change to its host
    // A param line goes straight to the kit and records nothing at the host; only the input event
    // does.
    EXPECT_EQ(direct.automations, 0);
}

TEST(KitRender, StemsAreEachVoiceAloneAndAddUpToTheMix) {
    CTempFolder folder;
    const std::string script = folder.Write("beat.txt", kEveryVoice);
    const std::string stems = folder.File("stems");
    // Asks for 32-bit float because FloatSamples reads that format alone.
    RunJob(OptionsFor({"--events", script, "--frames", "20000", "--out", folder.File("mix.wav"), "--bits", "32f",
                       "--stems", stems}));
    const std::vector<float> mix = FloatSamples(folder.File("mix.wav"));
    std::vector<double> sum(mix.size(), 0.0);
    // The order must follow the voice indices, since each name is joined to its number in the
    // path, as in "03-Mid Tom.wav".
    const char* const names[] = {"Bass Drum", "Snare Drum", "Low Tom", "Mid Tom", "High Tom", "Rim Shot",
                                 "Clap", "Closed Hi Hat", "Open Hi Hat", "Crash Cymbal", "Ride Cymbal"};
    for (int voice = 0; voice < 11; ++voice) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d-", voice);
        const std::string path = stems + "/" + prefix + names[voice] + ".wav";
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        const std::vector<float> stem = FloatSamples(path);
        // Stops on a different length, as the loop below uses the stem's index for the sum as
        // well.
        ASSERT_EQ(stem.size(), mix.size());
        double energy = 0;
        for (std::size_t i = 0; i < stem.size(); ++i) {
            sum[i] += stem[i];
            energy += double(stem[i]) * stem[i];
        }
        // Catches a silent stem, which the sum alone would not pin to its voice.
        EXPECT_GT(energy, 0.0) << names[voice];
    }
    double worst = 0;
    for (std::size_t i = 0; i < mix.size(); ++i) worst = std::max(worst, std::fabs(sum[i] - mix[i]));
    EXPECT_LT(worst, 1e-5);  // single-precision files; the renders themselves share one noise sequence
}

TEST(KitRender, MidiFileRendersLikeTheSameEventScript) {
    CTempFolder folder;
    // Format 0, 96 ticks per quarter at 120 bpm: tick 96 is 22050 frames. Running status, a velocity-0 off.
    const std::string track = std::string("\x00\x90\x24\x64\x60\x26\x50\x00\x24\x00\x00\xFF\x2F\x00", 14);
    // Both strings hold zero bytes, so their lengths are passed explicitly; otherwise they would
    // end at the first zero. The last byte of the header is the track length, 14, and has to
    // change along with the track.
    const std::string midi = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x0E", 22) + track;
    const std::string midiPath = folder.Write("beat.mid", midi);
    // Keeps the order of the MIDI events at frame 22050: the new note first, then the off.
    const std::string scriptPath = folder.Write("beat.txt", "0 note 36 100\n22050 note 38 80\n22050 off 36\n");
    RunJob(OptionsFor({"--midi", midiPath, "--out", folder.File("midi.wav")}));
    RunJob(OptionsFor({"--events", scriptPath, "--out", folder.File("script.wav")}));
    const std::string fromMidi = ReadWholeFile(folder.File("midi.wav"));
    // The length follows from the last event, as for a script: 22050 + 88200 frames of 6 bytes
    // plus the 44-byte header.
    EXPECT_EQ(fromMidi.size(), 44u + (22050u + 88200u) * 6u);
    EXPECT_EQ(fromMidi, ReadWholeFile(folder.File("script.wav")));
}

TEST(KitRender, FailedRenderLeavesNoFile) {
    CTempFolder folder;
    const std::string script = folder.Write("beat.txt", kEveryVoice);
    // The misspelt name passes option parsing, which runs outside the EXPECT_THROW, and fails only
    // in the job, where it must not leave an output file.
    const CRenderOptions options =
        OptionsFor({"--events", script, "--out", folder.File("out.wav"), "--param", "BD Decy=0.7"});
    EXPECT_THROW(RunJob(options), CToolError);
    EXPECT_EQ(folder.EntryCount(), 1);  // only the script
}

TEST(KitRender, ListParamsShowsTheKitsTables) {
    std::ostringstream listing;
    RunOnFreshThread([&] {
        CKitRenderSink kit(44100, 512);
        PrintParameterList(kit, listing);
    });
    std::istringstream lines(listing.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("index  name", 0), 0u) << line;
    for (int i = 0; i < kParameterCount; ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << "row " << i;
        // Columns: index, name (may hold a space), host name, default, display; fixed widths 7, 15, 11, 21.
        EXPECT_EQ(std::stoi(line.substr(0, 7)), i);
        const auto field = [&](std::size_t from, std::size_t width) {
            std::string text = line.substr(from, width);
            // Cuts the padding on the right. For a blank field find_last_not_of returns npos, and
            // npos + 1 wraps to 0, which gives an empty string.
            return text.substr(0, text.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(field(7, 15), kParameterName[i]);
        // The host name is the first 7 characters of the full name: "BD Decay" becomes "BD Deca".
        EXPECT_EQ(field(22, 11), std::string(kParameterName[i]).substr(0, 7));
        // Exact equality, so the listing has to print enough digits for the default to read back
        // as the same double.
        EXPECT_EQ(std::stod(field(33, 21)), kParameterDefault[i]) << line;
        char display[16];
        std::snprintf(display, sizeof display, "%.0f%%", kParameterDefault[i] * 100);
        // The display text starts at 7 + 15 + 11 + 21 = 54 and runs to the end of the line, so
        // trailing blanks would fail here. A default of 0.5 would read "50%".
        EXPECT_EQ(line.substr(54), display);
    }
    // No row may follow the last parameter.
    EXPECT_FALSE(std::getline(lines, line));
}

TEST(KitRender, GeneralMidiFileWithTheGmNoteMapPlaysLikeTheScriptOfKitNotes) {
    CTempFolder folder;
    // Format 0 at 120 bpm, 96 ticks per quarter, channel 10: 36 bass drum, then at tick 96 (22050 frames)
    // 38 snare and 81 (open triangle: no voice of the kit).
    const std::string track = std::string("\x00\x99\x24\x64\x60\x26\x50\x00\x51\x50\x00\xFF\x2F\x00", 14);
    const std::string midi = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x0E", 22) + track;
    const std::string midiPath = folder.Write("gm.mid", midi);
    const std::string scriptPath = folder.Write(
        "kit.txt", "0 note " + std::to_string(KitNoteOfVoice(0)) + " 100\n22050 note " +
                       std::to_string(KitNoteOfVoice(1)) + " 80\n");
    CRenderOptions gm = OptionsFor({"--midi", midiPath, "--note-map", "gm", "--out", folder.File("gm.wav")});
    std::vector<std::string> notices;
    const CEventScript mapped = LoadRenderScript(gm, &notices);
    // Stops when there is no notice, because the next line reads the first one.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "--note-map gm: 1 note ignored, no General MIDI drum of the kit (note 81)");
    // Gives both renders the same fixed length, so the byte comparison depends on the notes and
    // not on the default length.
    gm.frames = 30000;
    RunJob(gm);
    RunJob(OptionsFor({"--events", scriptPath, "--frames", "30000", "--out", folder.File("kit.wav")}));
    EXPECT_EQ(ReadWholeFile(folder.File("gm.wav")), ReadWholeFile(folder.File("kit.wav")));
}

TEST(KitRender, GainScalesRawAndFloatOutputsAndZeroKeepsTheBits) {
    CTempFolder folder;
    const std::string script = folder.Write("beat.txt", kEveryVoice);
    const auto raw = [&](const std::string& name, const std::string& gain) {
        // Each call renders the script anew, so comparing two results also relies on the render
        // being repeatable.
        RunJob(OptionsFor({"--events", script, "--frames", "12000", "--raw-f64", folder.File(name), "--gain", gain}));
        const std::string bytes = ReadWholeFile(folder.File(name));
        std::vector<double> samples(bytes.size() / 8);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        return samples;
    };
    const std::vector<double> plain = raw("plain.raw", "0");
    const std::vector<double> quieter = raw("quieter.raw", "-20");
    const CKitRender direct = RenderThroughKit(kEveryVoice, 512, 12000);
    ASSERT_EQ(plain.size(), 24000u);
    ASSERT_EQ(quieter.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Even positions are left and odd ones right: i = 1999 is the right sample of frame 999.
        // Gain 0 must hand on the renderer's values unchanged.
        ASSERT_EQ(plain[i], i % 2 == 0 ? direct.output.left[i / 2] : direct.output.right[i / 2]) << i;
        // -20 dB is a factor of 10^(-20/20) = 0.1. The comparison is exact, so the gain has to be
        // applied as one multiplication by this very double.
        ASSERT_EQ(quieter[i], plain[i] * std::pow(10.0, -1.0)) << i;
    }
}
