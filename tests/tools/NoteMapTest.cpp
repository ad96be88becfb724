// The General MIDI drum map: the table, and a format 1 file with a tempo map mapped onto the kit's notes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tools/common/MidiFile.h"
#include "tools/common/NoteMap.h"

namespace {
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

std::string Chunk(const char* tag, const std::string& body) {
    const std::size_t n = body.size();
    return tag + Bytes({int(n >> 24), int(n >> 16 & 0xFF), int(n >> 8 & 0xFF), int(n & 0xFF)}) + body;
}
}  // namespace

TEST(NoteMap, GeneralMidiDrumsPickTheMatchingVoiceThroughNoteMod11) {
    // Voice index: the drums a General MIDI drum track names.
    const struct {
        int voice;
        std::vector<int> notes;
    } table[] = {
        {0, {35, 36}}, {1, {38, 40}}, {5, {37}}, {6, {39}}, {2, {41, 43}}, {3, {45, 47}},
        {4, {48, 50}}, {7, {42, 44}}, {8, {46}}, {9, {49, 52, 55, 57}}, {10, {51, 53, 59}},
    };
    int mapped = 0;
    for (const auto& row : table) {
        EXPECT_EQ(GeneralMidiNotesOfVoice(row.voice), row.notes) << "voice " << row.voice;
        const int kitNote = KitNoteOfVoice(row.voice);
        EXPECT_EQ(kitNote % 11, row.voice);
        EXPECT_GE(kitNote, 36);
        EXPECT_LE(kitNote, 46);
        mapped += static_cast<int>(row.notes.size());
    }
    int withVoice = 0;
    for (int note = 0; note < 128; ++note) withVoice += GeneralMidiVoice(note) >= 0 ? 1 : 0;
    EXPECT_EQ(withVoice, mapped);  // every other note is ignored
}

TEST(NoteMap, FormatOneFileWithATempoMapPlaysItsDrumsAndCountsTheRest) {
    // Track 0: tempo 60 bpm, at tick 96 120 bpm. Track 1, channel 10: bass drum, snare, closed hat, a cowbell
    // (56, no voice), a crash, and the bass drum's note-off. 96 ticks per quarter.
    const std::string tempo = Bytes({0x00, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40,   // 1 s per quarter
                                     0x60, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,   // tick 96: 0.5 s per quarter
                                     0x00, 0xFF, 0x2F, 0x00});
    const std::string drums = Bytes({0x00, 0x99, 36, 100,   // tick 0: bass drum
                                     0x30, 38, 90,          // tick 48 (0.5 s), running status: snare
                                     0x30, 42, 80,          // tick 96 (1 s): closed hat
                                     0x30, 56, 70,          // tick 144 (1.25 s): cowbell, ignored
                                     0x00, 0x89, 56, 0,     // its note-off, dropped with it
                                     0x30, 0x99, 49, 127,   // tick 192 (1.5 s): crash
                                     0x00, 0x89, 36, 0,     // bass drum off
                                     0x00, 0xFF, 0x2F, 0x00});
    const std::string file = Chunk("MThd", Bytes({0, 1, 0, 2, 0, 96})) + Chunk("MTrk", tempo) + Chunk("MTrk", drums);
    CEventScript script = ReadMidiFile(file, "drums.mid", 44100);
    const CNoteMapResult result = ApplyNoteMap(script, NoteMap::GeneralMidi);
    EXPECT_EQ(result.ignoredNotes, 1);
    EXPECT_EQ(result.ignoredNumbers, std::vector<int>{56});

    const struct {
        ScriptKind kind;
        int64_t frame;
        int note;
    } expected[] = {
        {ScriptKind::Note, 0, KitNoteOfVoice(0)},      {ScriptKind::Note, 22050, KitNoteOfVoice(1)},
        {ScriptKind::Note, 44100, KitNoteOfVoice(7)},  {ScriptKind::Note, 66150, KitNoteOfVoice(9)},
        {ScriptKind::Off, 66150, KitNoteOfVoice(0)},
    };
    ASSERT_EQ(script.lines.size(), std::size(expected));
    for (std::size_t i = 0; i < script.lines.size(); ++i) {
        EXPECT_EQ(script.lines[i].kind, expected[i].kind) << i;
        EXPECT_EQ(script.lines[i].frame, expected[i].frame) << i;
        EXPECT_EQ(script.lines[i].index, expected[i].note) << i;
    }

    CEventScript unmapped = ReadMidiFile(file, "drums.mid", 44100);
    EXPECT_EQ(ApplyNoteMap(unmapped, NoteMap::Kit).ignoredNotes, 0);
    EXPECT_EQ(unmapped.lines.size(), 7u);
    EXPECT_EQ(unmapped.lines[0].index, 36);
}
