// Standard MIDI File reading on files built byte by byte: running status, tempo map, errors with offsets.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tools/common/MidiFile.h"
#include "tools/common/ToolError.h"

namespace {
// Takes ints so that values above 0x7F, such as 0x90, can be listed without a narrowing error; the
// cast keeps the low eight bits. Bytes are pushed one at a time, so zeros stay part of the string
// instead of ending it.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

// Builds a 14-byte header chunk: tag, length 6, then format at byte 8, track count at byte 10 and
// division at byte 12, high byte first. The first Track therefore starts at byte 14 and its events
// at byte 22, which the offsets expected below rely on. Format and track count must fit in one
// byte, since their high bytes are fixed at 0.
std::string Header(int format, int tracks, int division) {
    return "MThd" + Bytes({0, 0, 0, 6, 0, format, 0, tracks, division >> 8, division & 0xFF});
}

// Declares the real size of the events unless a length is passed, which lets a test state a length
// that disagrees with the data. The length is written as four bytes, high byte first.
std::string Track(const std::string& events, std::size_t declaredLength = std::string::npos) {
    const std::size_t length = declaredLength == std::string::npos ? events.size() : declaredLength;
    return "MTrk" +
           Bytes({int(length >> 24), int(length >> 16 & 0xFF), int(length >> 8 & 0xFF), int(length & 0xFF)}) +
           events;
}

// An accepted file gives a text that matches no expected message, so the comparison fails and
// shows it. Only CToolError is caught; another exception type fails the test by itself.
std::string ErrorOf(const std::string& file) {
    try {
        ReadMidiFile(file, "song.mid", 44100);
    } catch (const CToolError& error) {
        return error.what();
    }
    return "(accepted)";
}

// Velocity is compared for notes only, so the 0 passed for Off lines is a filler.
void ExpectLine(const CScriptLine& line, ScriptKind kind, int64_t frame, int note, int velocity) {
    EXPECT_EQ(line.kind, kind);
    EXPECT_EQ(line.frame, frame);
    EXPECT_EQ(line.index, note);
    if (kind == ScriptKind::Note) {
        EXPECT_EQ(line.velocity, velocity);
    }
}
}  // namespace

TEST(MidiFile, FormatZeroWithRunningStatusAndSkippedMessages) {
    // The deltas add up to ticks 0, 96 (0x60), 144 (+0x30) and 272 (+128). The two-byte delta 0x81
    // 0x00 carries seven bits per byte: 1 * 128 + 0.
    const std::string events = Bytes({
        0x00, 0x90, 36, 100,                       // tick 0: note-on 36
        0x00, 38, 90,                              // running status: note-on 38
        0x60, 36, 0,                               // tick 96: running note-on with velocity 0 is an off
        0x00, 0xC0, 5,                             // program change, one data byte
        0x00, 6,                                   // running program change, one data byte again
        0x00, 0xB0, 7, 100,                        // controller
        0x00, 0xF0, 3, 0x7E, 0x7F, 0xF7,           // sysex
        0x00, 0xFF, 0x01, 4, 'a', 'b', 'c', 'd',   // text meta event
        0x30, 0x80, 38, 64,                        // tick 144: note-off 38
        0x81, 0x00, 0x99, 42, 127,                 // delta 128 (two bytes), tick 272: channel 10 note-on 42
        0x00, 0xFF, 0x2F, 0x00,                    // end of track
    });
    const CEventScript script = ReadMidiFile(Header(0, 1, 96) + Track(events), "song.mid", 44100);
    // Three note-ons and two offs remain; program change, controller, sysex and text leave no
    // line. ASSERT stops here on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(script.lines.size(), 5u);
    // 120 bpm, 96 ticks per quarter: one tick is 1/192 s, 229.6875 frames.
    ExpectLine(script.lines[0], ScriptKind::Note, 0, 36, 100);
    ExpectLine(script.lines[1], ScriptKind::Note, 0, 38, 90);
    ExpectLine(script.lines[2], ScriptKind::Off, 22050, 36, 0);
    ExpectLine(script.lines[3], ScriptKind::Off, 33075, 38, 0);
    ExpectLine(script.lines[4], ScriptKind::Note, 62475, 42, 127);
}

TEST(MidiFile, FormatOneTempoMapOfTrackZeroTimesTheNotesOfTrackOne) {
    const std::string tempoTrack = Bytes({
        0x00, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40,        // 1,000,000 us per quarter: 60 bpm
        0x81, 0x40, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90,  // tick 192: 250,000 us: 240 bpm
        0x00, 0xFF, 0x2F, 0x00,
    });
    // The second delta is 0x5F = 95, so 1 + 95 = tick 96, and 0x81 0x40 = 192 leads to tick 288.
    const std::string noteTrack = Bytes({
        0x01, 0x90, 36, 100,  // tick 1: 1/96 s = 459.375 frames, rounded down
        0x5F, 0x90, 38, 100,  // tick 96: 1 s
        0x81, 0x40, 40, 100,  // tick 288: 2 s at 60 bpm, then 96 ticks at 240 bpm: 2.25 s
        0x00, 0xFF, 0x2F, 0x00,
    });
    const CEventScript script =
        ReadMidiFile(Header(1, 2, 96) + Track(tempoTrack) + Track(noteTrack), "song.mid", 44100);
    ASSERT_EQ(script.lines.size(), 3u);
    ExpectLine(script.lines[0], ScriptKind::Note, 459, 36, 100);
    // Exactly 44100 needs the time to be summed unrounded: adding 95 ticks (43640.625 frames) to
    // the already rounded 459 would end at 44099.
    ExpectLine(script.lines[1], ScriptKind::Note, 44100, 38, 100);
    ExpectLine(script.lines[2], ScriptKind::Note, 99225, 40, 100);
}

TEST(MidiFile, RejectsBadFilesWithTheByteOffset) {
    const std::string header = Header(0, 1, 96);
    // Offsets count from the start of the file. In the truncated note-on, bytes 22 to 24 are
    // present and 25 is the first one absent. The overlong text event is reported at 26, where its
    // data begins, though one data byte is there. The row expecting byte 31 shows that a meta
    // event cancels running status: the 0x90 before it no longer covers the data byte 36.
    const struct {
        std::string file;
        const char* message;
    } cases[] = {
        {"RIFF" + Bytes({0, 0, 0, 4}), "byte 0: not a Standard MIDI File (no \"MThd\" header)"},
        {header.substr(0, 11), "byte 11: truncated header chunk"},
        {header + Track(Bytes({0x00, 0x90, 36, 100, 0x00, 0xFF}), 20),
         "byte 14: truncated chunk: 20 bytes declared, 6 present"},
        {header + Track(Bytes({0x00, 0x90, 36})), "byte 25: truncated event"},
        {header + Track(Bytes({0x00, 0xFF, 0x01, 9, 'a'})), "byte 26: truncated meta event"},
        {header + Track(Bytes({0x80})), "byte 23: truncated delta time"},
        {Header(1, 2, 96) + Track(Bytes({0x00, 0xFF, 0x2F, 0x00})), "byte 26: truncated file: 2 tracks declared, 1 found"},
        {header + Track(Bytes({0x00, 36, 100})), "byte 23: data byte 0x24 without a running status"},
        {header + Track(Bytes({0x00, 0x90, 36, 100, 0x00, 0xFF, 0x01, 0, 0x00, 36, 0})),
         "byte 31: data byte 0x24 without a running status"},
        {header + Track(Bytes({0x00, 0x90, 36, 0x90})), "byte 25: status byte 0x90 where a data byte belongs"},
        {header + Track(Bytes({0x00, 0xF3, 1})), "byte 23: unexpected status byte 0xF3"},
        {Header(0, 1, 0xE728), "byte 12: SMPTE time division not supported (only ticks per quarter note)"},
        {Header(2, 1, 96), "byte 8: format 2 not supported (only 0 and 1)"},
        {Header(0, 2, 96), "byte 10: format 0 file with 2 tracks"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.file), std::string("song.mid: ") + c.message) << c.message;
}
