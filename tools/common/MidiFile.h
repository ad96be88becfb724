// Reader of Standard MIDI Files (format 0 and 1) into an event script of note-ons and note-offs.
#pragma once

#include <string>

#include "tools/common/EventScript.h"

// Note-ons (velocity 1-127) and note-offs (0x8n, or 0x9n with velocity 0) on every channel become Note and
// Off lines; every other message is skipped. Ticks are turned into time through the tempo map (meta 0x51
// from every track; 120 bpm until the first), and time into frames by rounding down: frame =
// floor(seconds * sampleRate), computed exactly in integers. Lines are ordered by tick, then track, then
// position in the track. Throws CToolError "<sourceName>: byte <offset>: <what is wrong>".
CEventScript ReadMidiFile(const std::string& bytes, const std::string& sourceName, int sampleRate);
CEventScript LoadMidiFile(const std::string& path, int sampleRate);
