// Parsing and checking of the render command line.
#include "tools/common/RenderOptions.h"

#include <cmath>
#include <cstdio>

#include "tools/common/MidiFile.h"
#include "tools/common/NearestNames.h"
#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"

namespace {
constexpr int64_t kLowestRate = 1000;
constexpr int64_t kHighestRate = 768000;
constexpr int64_t kLargestBlock = 65536;
// 2^40 frames. It bounds --frames while parsing and --seconds in RenderFrames, far enough below
// the int64_t limit to leave room for multiplying by passes and percentages.
constexpr int64_t kLargestFrames = int64_t(1) << 40;
constexpr double kLargestGainDecibels = 120.0;

// Serves only the suggestions of UnknownOption. The options accepted are those of the if chain in
// ParseRenderOptions, so a new option goes into both, and into the text of RenderUsage.
const char* const kCommonOptions[] = {"--help", "--rate", "--block", "--frames", "--seconds", "--max-seconds",
                                      "--events", "--midi", "--note-map", "--param", "--list-params", "--out",
                                      "--bits", "--raw-f64", "--gain", "--stems"};

// A cursor over the arguments: each typed read takes the next token as the option's value and
// throws an error naming the option if it is missing or malformed. It keeps a reference, so the
// argument list must outlive it.
class COptionReader {
public:
    explicit COptionReader(const std::vector<std::string>& args) : args(args) {}

    bool Done() const { return next >= args.size(); }
    // Has no bounds check: call it only while Done() is false.
    const std::string& Take() { return args[next++]; }

    // Takes the next token whatever it looks like, so a value may start with a dash, as in --gain
    // -6.
    std::string Value(const std::string& option) {
        if (Done()) throw CToolError("option " + option + " needs a value");
        return Take();
    }

    int64_t Integer(const std::string& option, int64_t lowest, int64_t highest) {
        const std::string text = Value(option);
        int64_t value = 0;
        if (!ParseWholeInteger(text, &value)) throw CToolError(option + ": malformed number \"" + text + "\"");
        // Both bounds are allowed values.
        if (value < lowest || value > highest) {
            throw CToolError(option + ": " + text + " outside " + std::to_string(lowest) + "-" +
                             std::to_string(highest));
        }
        return value;
    }

    double Number(const std::string& option) {
        const std::string text = Value(option);
        double value = 0.0;
        if (!ParseFiniteDouble(text, &value)) throw CToolError(option + ": malformed number \"" + text + "\"");
        return value;
    }

    double NonNegative(const std::string& option) {
        const double value = Number(option);
        // args[next - 1] is the token Number has just taken, so the message quotes the value as
        // typed.
        if (value < 0.0) throw CToolError(option + ": " + args[next - 1] + " is negative");
        return value;
    }

private:
    const std::vector<std::string>& args;
    std::size_t next = 0;
};

// "unknown option "--evnts" (did you mean --events?); see --help".
std::string UnknownOption(const std::string& option, const std::vector<CExtraOption>& extras, bool stems) {
    std::vector<std::string> known;
    for (const char* name : kCommonOptions) {
        // A tool without stems must not be told to try --stems, which its parser would refuse.
        if (stems || std::string(name) != "--stems") known.push_back(name);
    }
    for (const CExtraOption& extra : extras) known.push_back(extra.name);
    const std::vector<std::string> nearest = NearestNames(option, known, 1);
    return "unknown option \"" + option + "\"" + (nearest.empty() ? "" : " (did you mean " + nearest[0] + "?)") +
           "; see --help";
}

// Checks the rules that span several options, so it can run only after the whole command line is
// read. A path given as an empty string counts as not given.
void CheckChoices(const CRenderOptions& options, bool formatGiven) {
    // The two sides are equal when both paths are missing or both are present. The inner test then
    // tells which: if eventsPath is empty, both are missing.
    if (options.eventsPath.empty() == options.midiPath.empty()) {
        throw CToolError(options.eventsPath.empty() ? "missing --events FILE or --midi FILE"
                                                    : "--events and --midi exclude each other");
    }
    if (options.outPath.empty() == options.rawPath.empty()) {
        throw CToolError(options.outPath.empty() ? "missing --out FILE.wav or --raw-f64 FILE"
                                                 : "--out and --raw-f64 exclude each other");
    }
    // Both fields start at -1, so zero counts as given: --frames 0 --seconds 0 is a conflict.
    if (options.frames >= 0 && options.seconds >= 0) throw CToolError("--frames and --seconds exclude each other");
    // Stems are WAV files too, so --bits is accepted beside --raw-f64 when --stems is present.
    if (formatGiven && options.outPath.empty() && options.stemsDir.empty()) {
        throw CToolError("--bits applies to WAV files (--out, --stems) only");
    }
}
}  // namespace

CRenderOptions ParseRenderOptions(const std::vector<std::string>& args, const std::vector<CExtraOption>& extras,
                                  bool stems) {
    CRenderOptions options;
    // Needed because the format has a default: options.format alone cannot tell --bits 24 from no
    // --bits at all.
    bool formatGiven = false;
    COptionReader reader(args);
    // Options are handled from left to right. A repeated option overwrites its earlier value,
    // except --param, which adds to the list, and the first error ends the parse.
    while (!reader.Done()) {
        const std::string option = reader.Take();
        if (option == "--help" || option == "-h") {
            options.help = true;
            // Returns at once, so nothing after --help is read and CheckChoices is skipped: --help
            // works without any input or output file. An error in an earlier argument is still
            // thrown first.
            return options;
        } else if (option == "--rate") {
            options.sampleRate = static_cast<int>(reader.Integer(option, kLowestRate, kHighestRate));
        } else if (option == "--block") {
            options.blockSize = static_cast<int>(reader.Integer(option, 1, kLargestBlock));
        } else if (option == "--frames") {
            options.frames = reader.Integer(option, 0, kLargestFrames);
        } else if (option == "--seconds") {
            options.seconds = reader.NonNegative(option);
        } else if (option == "--max-seconds") {
            options.maxSeconds = reader.NonNegative(option);
        } else if (option == "--events") {
            options.eventsPath = reader.Value(option);
        } else if (option == "--midi") {
            options.midiPath = reader.Value(option);
        } else if (option == "--note-map") {
            const std::string text = reader.Value(option);
            if (!ParseNoteMap(text, &options.noteMap)) {
                throw CToolError("--note-map: expected gm or kit, not \"" + text + "\"");
            }
        } else if (option == "--list-params") {
            options.listParams = true;
        } else if (option == "--gain") {
            options.gainDecibels = reader.Number(option);
            // The limit holds in both directions; 120 dB is a factor of a million.
            if (std::fabs(options.gainDecibels) > kLargestGainDecibels) {
                throw CToolError("--gain: " + std::to_string(static_cast<int>(options.gainDecibels)) +
                                 " dB is beyond +-120 dB");
            }
        } else if (option == "--param") {
            options.parameters.push_back(ParseParameterSetting(reader.Value(option)));
        } else if (option == "--out") {
            options.outPath = reader.Value(option);
        } else if (option == "--bits") {
            const std::string text = reader.Value(option);
            if (!ParseSampleFormat(text, &options.format)) {
                throw CToolError("--bits: expected 16, 24 or 32f, not \"" + text + "\"");
            }
            formatGiven = true;
        } else if (option == "--raw-f64") {
            // Where stems is false the condition fails, and --stems ends up in the last branch as
            // an unknown option unless an extra has that name.
            options.rawPath = reader.Value(option);
        } else if (option == "--stems" && stems) {
            options.stemsDir = reader.Value(option);
        } else {
            // Extras come after the common options, so an extra cannot replace a common one of the
            // same name, and the first of two equal extras wins.
            bool known = false;
            for (const CExtraOption& extra : extras) {
                if (extra.name != option) continue;
                // An extra without argument text is a flag: it takes no token and apply gets an
                // empty string. apply runs during the parse, so its effect remains even if a later
                // argument throws.
                extra.apply(extra.argument.empty() ? std::string() : reader.Value(option));
                known = true;
                break;
            }
            if (!known) {
                // Only something that starts with a dash is treated as a mistyped option and gets
                // a suggestion; a stray word such as song.mid is reported as an unexpected
                // argument.
                throw CToolError(option.rfind("-", 0) == 0 ? UnknownOption(option, extras, stems)
                                                           : "unexpected argument \"" + option + "\"; see --help");
            }
        }
    }
    // Listing parameters needs no input or output, so the paths may all be empty in the result
    // when listParams is set.
    if (!options.listParams) CheckChoices(options, formatGiven);
    return options;
}

// Builds the text from the same extras and stems flag as ParseRenderOptions, so pass both
// functions the same values. The defaults quoted below (44100, 512, 86400, 24-bit, kit) are typed
// by hand and must follow those of CRenderOptions.
std::string RenderUsage(const std::string& program, const std::vector<CExtraOption>& extras, bool stems) {
    std::string usage = "usage: " + program;
    for (const CExtraOption& extra : extras) {
        usage += " " + extra.name + (extra.argument.empty() ? "" : " " + extra.argument);
    }
    usage += std::string(" [--rate R] [--block B] [--frames N | --seconds S] [--max-seconds S]\n") +
             "       (--events FILE | --midi FILE) [--note-map gm|kit] [--param \"NAME=VALUE\"]...\n" +
             "       (--out FILE.wav [--bits 16|24|32f] | --raw-f64 FILE) [--gain DB]" +
             (stems ? " [--stems DIR]" : "") + "\n       " + program + " --list-params\n" +
             "\n"
             "  --rate R          sample rate in hertz (44100)\n"
             "  --block B         frames per rendered block (512)\n"
             "  --frames N        frames to write (default: the last event's frame plus 2 seconds)\n"
             "  --seconds S       the same in seconds, rounded to the nearest frame\n"
             "  --max-seconds S   refuse renders longer than this (86400, a day), before writing anything\n"
             "  --events FILE     event script: \"<frame> note <note> [<velocity>]\", \"<frame> off <note>\",\n"
             "                    \"<frame> trigger <voice>\", \"<frame> param <index> <value>\",\n"
             "                    \"<frame> input-param <index> <value>\"; '#' starts a comment\n"
             "  --midi FILE       Standard MIDI File (format 0 or 1); note-ons and note-offs on any channel\n"
             "  --note-map MAP    kit (default): the kit plays voice note mod 11; gm: General MIDI drum notes\n"
             "                    (36 bass drum, 38 snare, 42 closed hat...) play the matching voice, others\n"
             "                    are ignored and counted\n"
             "  --param N=V       set a parameter before the first block; N is the full name, the host's\n"
             "                    7-character name or the index, in any case; repeatable\n"
             "  --list-params     print every parameter: index, name, host name, default, display\n"
             "  --out FILE.wav    stereo WAV file, 16-bit, 24-bit (default) or 32-bit float samples\n"
             "  --raw-f64 FILE    interleaved little-endian doubles L, R, no header\n"
             "  --gain DB         gain applied to the output (0); 16- and 24-bit files clip at full scale\n" +
             (stems ? "  --stems DIR       also write each voice alone as DIR/NN-<voice name>.wav (--bits applies)\n"
                    : "");
    for (const CExtraOption& extra : extras) {
        std::string left = "  " + extra.name + (extra.argument.empty() ? "" : " " + extra.argument);
        // Column 20 is where the help of the common options starts. "  --plugin FILE" has 15
        // characters and gets 5 spaces; a left part of 20 or more is not padded.
        if (left.size() < 20) left.resize(20, ' ');
        usage += left + extra.help + "\n";
    }
    return usage;
}

// Expects options that passed CheckChoices, so exactly one path is set. MIDI loading needs the
// sample rate to place events on frames; an event script already counts in frames, so its loader
// takes none.
CEventScript LoadRenderScript(const CRenderOptions& options, std::vector<std::string>* notices) {
    CEventScript script = !options.midiPath.empty() ? LoadMidiFile(options.midiPath, options.sampleRate)
                                                    : LoadEventScript(options.eventsPath);
    const CNoteMapResult mapped = ApplyNoteMap(script, options.noteMap);
    // Without a notices list the dropped notes go unreported, but the script is the same.
    if (mapped.ignoredNotes > 0 && notices != nullptr) {
        std::string numbers;
        // Lists at most eight numbers to keep the notice on a readable line; with nine or more the
        // list ends in ", ...".
        for (std::size_t i = 0; i < mapped.ignoredNumbers.size() && i < 8; ++i) {
            numbers += (i ? ", " : "") + std::to_string(mapped.ignoredNumbers[i]);
        }
        if (mapped.ignoredNumbers.size() > 8) numbers += ", ...";
        const char* notesWord = mapped.ignoredNotes == 1 ? " note" : " notes";
        const char* numbersWord = mapped.ignoredNumbers.size() == 1 ? "note " : "notes ";
        notices->push_back("--note-map gm: " + std::to_string(mapped.ignoredNotes) + notesWord +
                           " ignored, no General MIDI drum of the kit (" + numbersWord + numbers + ")");
    }
    return script;
}

// Picks the path by the same test as LoadRenderScript, so the file named here is the one that is
// read.
std::vector<std::string> RenderInputs(const CRenderOptions& options) {
    return {options.midiPath.empty() ? options.eventsPath : options.midiPath};
}

namespace {
std::string DurationText(double seconds) {
    char text[64];
    // A unit is used only from two of it upwards: 172800 s gives 2.0 days, 90000 s gives 25.0
    // hours and 5400 s stays 5400.0 s.
    if (seconds >= 2 * 86400) std::snprintf(text, sizeof text, "%.1f days", seconds / 86400);
    else if (seconds >= 2 * 3600) std::snprintf(text, sizeof text, "%.1f hours", seconds / 3600);
    else std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}
}  // namespace

// The length comes from --frames first, then --seconds, then the script, and each source passes
// the same --max-seconds check. A result of 0 frames is allowed.
int64_t RenderFrames(const CRenderOptions& options, const CEventScript& script) {
    int64_t frames = 0;
    if (options.frames >= 0) {
        frames = options.frames;
    } else if (options.seconds >= 0) {
        const double rounded = std::round(options.seconds * options.sampleRate);
        // Tested while still a double, because converting a value too large for int64_t is
        // undefined.
        if (rounded > static_cast<double>(kLargestFrames)) throw CToolError("--seconds: render too long");
        frames = static_cast<int64_t>(rounded);
    } else {
        frames = DefaultRenderFrames(script, options.sampleRate);
    }
    const double seconds = static_cast<double>(frames) / options.sampleRate;
    // A render of exactly the limit passes: at 44100 Hz the default of 86400 s allows 3810240000
    // frames, and one more is refused.
    if (seconds > options.maxSeconds) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", options.maxSeconds);
        throw CToolError("the render would be " + DurationText(seconds) + " of audio (" + std::to_string(frames) +
                         " frames), longer than --max-seconds " + limit +
                         (options.frames < 0 && options.seconds < 0 ? "; the script's last event is at frame " +
                                                                          std::to_string(script.LastFrame())
                                                                    : std::string()) +
                         "; give a larger --max-seconds if that is meant");
    }
    return frames;
}
