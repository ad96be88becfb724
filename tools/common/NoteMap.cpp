// The General MIDI drum map onto the kit's eleven voices.
#include "tools/common/NoteMap.h"

#include <algorithm>

namespace {
constexpr int kLowestKitNote = 36;

struct CGeneralMidiDrum {
    int note;
    int voice;
};

// General MIDI percussion notes and the kit voice that sounds most like each.
constexpr CGeneralMidiDrum kGeneralMidiDrums[] = {
    {35, 0}, {36, 0},                      // acoustic and electric bass drum
    {37, 5},                               // side stick: rim shot
    {38, 1}, {40, 1},                      // snares
    {39, 6},                               // hand clap
    {41, 2}, {43, 2},                      // low floor tom, high floor tom
    {42, 7}, {44, 7},                      // closed and pedal hi-hat
    {45, 3}, {47, 3},                      // low tom, low-mid tom
    {46, 8},                               // open hi-hat
    {48, 4}, {50, 4},                      // hi-mid tom, high tom
    {49, 9}, {52, 9}, {55, 9}, {57, 9},    // crash 1, Chinese, splash, crash 2
    {51, 10}, {53, 10}, {59, 10},          // ride 1, ride bell, ride 2
};
}  // namespace

bool ParseNoteMap(const std::string& text, NoteMap* map) {
    if (text == "kit") *map = NoteMap::Kit;
    else if (text == "gm") *map = NoteMap::GeneralMidi;
    else return false;
    return true;
}

int KitNoteOfVoice(int voice) {
    return kLowestKitNote + ((voice - kLowestKitNote % kMappedVoiceCount) % kMappedVoiceCount + kMappedVoiceCount) %
                                kMappedVoiceCount;
}

int GeneralMidiVoice(int note) {
    for (const CGeneralMidiDrum& drum : kGeneralMidiDrums) {
        if (drum.note == note) return drum.voice;
    }
    return -1;
}

std::vector<int> GeneralMidiNotesOfVoice(int voice) {
    std::vector<int> notes;
    for (const CGeneralMidiDrum& drum : kGeneralMidiDrums) {
        if (drum.voice == voice) notes.push_back(drum.note);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

CNoteMapResult ApplyNoteMap(CEventScript& script, NoteMap map) {
    CNoteMapResult result;
    if (map == NoteMap::Kit) return result;
    std::vector<CScriptLine> kept;
    for (CScriptLine line : script.lines) {
        if (line.kind == ScriptKind::Note || line.kind == ScriptKind::Off) {
            const int voice = GeneralMidiVoice(line.index);
            if (voice < 0) {
                if (line.kind == ScriptKind::Note) {
                    ++result.ignoredNotes;
                    result.ignoredNumbers.push_back(line.index);
                }
                continue;
            }
            line.index = KitNoteOfVoice(voice);
        }
        kept.push_back(line);
    }
    script.lines = std::move(kept);
    std::sort(result.ignoredNumbers.begin(), result.ignoredNumbers.end());
    result.ignoredNumbers.erase(std::unique(result.ignoredNumbers.begin(), result.ignoredNumbers.end()),
                                result.ignoredNumbers.end());
    return result;
}
