// Note maps: how the notes of a script or MIDI file choose the kit's voices.
#pragma once

#include <string>
#include <vector>

#include "tools/common/EventScript.h"

// Kit: note numbers go to the kit as they are (it plays voice note mod 11).
// GeneralMidi: General MIDI drum notes become the kit note of the matching voice; other notes are dropped.
enum class NoteMap { Kit, GeneralMidi };

// "kit" or "gm"; false for anything else.
bool ParseNoteMap(const std::string& text, NoteMap* map);

constexpr int kMappedVoiceCount = 11;

// The note the map sends for a voice: the one from 36 to 46 that the kit routes to that voice.
int KitNoteOfVoice(int voice);
// The voice a General MIDI drum note plays, or -1 when the map has none for it.
int GeneralMidiVoice(int note);
// The General MIDI notes that play a voice, in ascending order.
std::vector<int> GeneralMidiNotesOfVoice(int voice);

struct CNoteMapResult {
    int ignoredNotes = 0;          // note-ons dropped because the map has no voice for them
    std::vector<int> ignoredNumbers;  // their distinct note numbers, ascending
};

// Rewrites the note and note-off lines of the script in place; triggers and parameters are left alone.
CNoteMapResult ApplyNoteMap(CEventScript& script, NoteMap map);
