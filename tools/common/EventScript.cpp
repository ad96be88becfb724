// Parser of the text event script.
#include "tools/common/EventScript.h"

#include <limits>

#include "tools/common/FileBytes.h"
#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"

namespace {
// Far beyond any render (about 290 days at 44.1 kHz), and far from overflow when lengths are added.
constexpr int64_t kLargestFrame = int64_t(1) << 40;

// Splits at runs of blanks, so empty tokens never arise and a line of blanks gives an empty
// vector. Carriage return counts as a blank, which lets files with CRLF line ends parse without a
// stray character on the last token.
std::vector<std::string> SplitTokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::string::size_type pos = 0;
    const char* blanks = " \t\r\v\f";
    while ((pos = line.find_first_not_of(blanks, pos)) != std::string::npos) {
        const auto end = line.find_first_of(blanks, pos);
        tokens.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        // When the last token runs to the end of the line, this is npos; the next search from npos
        // finds nothing and ends the loop.
        pos = end;
    }
    return tokens;
}

// Turns the tokens of one line into a CScriptLine or throws. Parse picks the branch by the second
// token, and each branch calls Need before it indexes a token and NoMoreThan after its last one.
// It needs at least one token, since Frame reads tokens[0] unchecked.
class CLineParser {
public:
    CLineParser(const std::vector<std::string>& tokens, const std::string& where)
        : tokens(tokens), where(where) {}

    CScriptLine Parse(int lineNumber) {
        // Value-initialised, so fields a kind doesn't set stay 0, such as the velocity of an "off"
        // line.
        CScriptLine line{};
        line.source = lineNumber;
        line.frame = Frame();
        if (tokens.size() < 2) Fail("missing event kind after the frame");
        const std::string& kind = tokens[1];
        if (kind == "note") {
            line.kind = ScriptKind::Note;
            Need(3, "\"note\" needs a note number");
            line.index = Note(tokens[2]);
            // A note without a velocity plays at full 127; a written velocity of 0 is refused, as
            // releases have their own "off" kind.
            line.velocity = tokens.size() > 3 ? Velocity(tokens[3]) : 127;
            NoMoreThan(4);
        } else if (kind == "off") {
            line.kind = ScriptKind::Off;
            Need(3, "\"off\" needs a note number");
            line.index = Note(tokens[2]);
            NoMoreThan(3);
        } else if (kind == "trigger") {
            line.kind = ScriptKind::Trigger;
            Need(3, "\"trigger\" needs a voice index");
            line.index = Int32(tokens[2], "voice index");
            NoMoreThan(3);
        } else if (kind == "param" || kind == "input-param") {
            line.kind = kind == "param" ? ScriptKind::Param : ScriptKind::InputParam;
            Need(4, "\"" + kind + "\" needs a parameter index and a value");
            line.index = Int32(tokens[2], "parameter index");
            line.value = Value(tokens[3]);
            NoMoreThan(4);
        } else {
            Fail("unknown event kind \"" + kind + "\"");
        }
        return line;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw CToolError(where + ": " + what); }

    void Need(std::size_t count, const std::string& what) const {
        if (tokens.size() < count) Fail(what);
    }

    // Names the first surplus token: "0 off 36 5" has four tokens where three are allowed, so the
    // message quotes "5".
    void NoMoreThan(std::size_t count) const {
        if (tokens.size() > count) Fail("unexpected \"" + tokens[count] + "\" after the event");
    }

    int64_t Frame() const {
        int64_t frame = 0;
        if (!ParseWholeInteger(tokens[0], &frame)) Fail("malformed frame \"" + tokens[0] + "\"");
        if (frame < 0) Fail("negative frame " + tokens[0]);
        if (frame > kLargestFrame) Fail("frame " + tokens[0] + " too large");
        return frame;
    }

    int32_t Int32(const std::string& token, const std::string& what) const {
        // Parsed as 64 bits first so that 3000000000 is caught by the range test here instead of
        // wrapping in the cast.
        int64_t value = 0;
        if (!ParseWholeInteger(token, &value) || value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max()) {
            Fail("malformed " + what + " \"" + token + "\"");
        }
        return static_cast<int32_t>(value);
    }

    int32_t Note(const std::string& token) const {
        const int32_t note = Int32(token, "note number");
        if (note < 0 || note > 127) Fail("note " + token + " outside 0-127");
        return note;
    }

    int32_t Velocity(const std::string& token) const {
        const int32_t velocity = Int32(token, "velocity");
        if (velocity < 1 || velocity > 127) Fail("velocity " + token + " outside 1-127");
        return velocity;
    }

    double Value(const std::string& token) const {
        double value = 0.0;
        if (!ParseFiniteDouble(token, &value)) Fail("malformed parameter value \"" + token + "\"");
        return value;
    }

    // References, not copies: the tokens and the location text must outlive the parser.
    // ParseEventScript keeps both as locals of the loop body and uses the parser as a temporary.
    const std::vector<std::string>& tokens;
    const std::string& where;
};
}  // namespace

// Scans every line because a script may list its frames out of order.
int64_t CEventScript::LastFrame() const {
    int64_t last = -1;
    for (const CScriptLine& line : lines) {
        if (line.frame > last) last = line.frame;
    }
    return last;
}

// At 44100 Hz the tail is 88200 frames, so a last line at frame 1000 gives 89200. An empty script
// gives the tail alone.
int64_t DefaultRenderFrames(const CEventScript& script, int sampleRate) {
    const int64_t tail = int64_t(kDefaultTailSeconds) * sampleRate;
    const int64_t last = script.LastFrame();
    return last < 0 ? tail : last + tail;
}

CEventScript ParseEventScript(const std::string& text, const std::string& sourceName) {
    // Tested before any line is split, so a MIDI file given by mistake gets a helpful message
    // instead of a malformed frame error. Text shorter than four characters simply compares
    // unequal.
    if (text.compare(0, 4, "MThd") == 0) {
        throw CToolError(sourceName + ": looks like a MIDI file, not an event script; give it with --midi " +
                         sourceName);
    }
    CEventScript script;
    int lineNumber = 0;
    // Editors on Windows like to start a UTF-8 text with a byte-order mark.
    std::string::size_type start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // A last line without a newline ends at the end of the text; start then lands one past the
        // size and stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the numbers in messages match
        // what an editor shows.
        ++lineNumber;
        const auto comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        const std::vector<std::string> tokens = SplitTokens(line);
        // Skipping here also guarantees the parser its first token.
        if (tokens.empty()) continue;
        const std::string where = sourceName + ":" + std::to_string(lineNumber);
        script.lines.push_back(CLineParser(tokens, where).Parse(lineNumber));
    }
    return script;
}

CEventScript LoadEventScript(const std::string& path) { return ParseEventScript(ReadFileBytes(path), path); }
