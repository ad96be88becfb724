// An event script: what happens at which frame (notes, triggers, parameter changes), from text or MIDI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ScriptKind {
    Note,        // note-on into the kit's input
    Off,         // note-off into the kit's input
    Trigger,     // trigger of one voice into the kit's input
    Param,       // SetParameter on the kit at the start of the block
    InputParam,  // parameter event into the kit's input
};

struct CScriptLine {
    int64_t frame;     // absolute, from 0
    ScriptKind kind;
    int32_t index;     // note number, voice index or parameter index
    double value;      // parameter value (Param, InputParam)
    int32_t velocity;  // 1-127 (Note)
    int32_t source;    // line number in the script, or ordinal of the MIDI event
};

struct CEventScript {
    std::vector<CScriptLine> lines;  // in file order

    // Frame of the latest line, or -1 for an empty script.
    int64_t LastFrame() const;
};

constexpr int kDefaultTailSeconds = 2;

// Render length when none is given: the last line's frame plus two seconds.
int64_t DefaultRenderFrames(const CEventScript& script, int sampleRate);

// Text format, one event per line, '#' to the end of the line is a comment:
//   <frame> note <note 0-127> [<velocity 1-127>]   <frame> off <note>   <frame> trigger <voice>
//   <frame> param <index> <value>                  <frame> input-param <index> <value>
// Throws CToolError "<sourceName>:<line>: <what is wrong>".
CEventScript ParseEventScript(const std::string& text, const std::string& sourceName);
CEventScript LoadEventScript(const std::string& path);
