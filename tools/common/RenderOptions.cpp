// Parsing and checking of the render command line.
#include "tools/common/RenderOptions.h"

#include <cmath>

#include "tools/common/MidiFile.h"
#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"

namespace {
constexpr int64_t kLowestRate = 1000;
constexpr int64_t kHighestRate = 768000;
constexpr int64_t kLargestBlock = 65536;
constexpr int64_t kLargestFrames = int64_t(1) << 40;

class COptionReader {
public:
    explicit COptionReader(const std::vector<std::string>& args) : args(args) {}

    bool Done() const { return next >= args.size(); }
    const std::string& Take() { return args[next++]; }

    std::string Value(const std::string& option) {
        if (Done()) throw CToolError("option " + option + " needs a value");
        return Take();
    }

    int64_t Integer(const std::string& option, int64_t lowest, int64_t highest) {
        const std::string text = Value(option);
        int64_t value = 0;
        if (!ParseWholeInteger(text, &value)) throw CToolError(option + ": malformed number \"" + text + "\"");
        if (value < lowest || value > highest) {
            throw CToolError(option + ": " + text + " outside " + std::to_string(lowest) + "-" +
                             std::to_string(highest));
        }
        return value;
    }

    double NonNegative(const std::string& option) {
        const std::string text = Value(option);
        double value = 0.0;
        if (!ParseFiniteDouble(text, &value)) throw CToolError(option + ": malformed number \"" + text + "\"");
        if (value < 0.0) throw CToolError(option + ": " + text + " is negative");
        return value;
    }

private:
    const std::vector<std::string>& args;
    std::size_t next = 0;
};

void CheckChoices(const CRenderOptions& options, bool formatGiven) {
    if (options.eventsPath.empty() == options.midiPath.empty()) {
        throw CToolError(options.eventsPath.empty() ? "missing --events FILE or --midi FILE"
                                                    : "--events and --midi exclude each other");
    }
    if (options.outPath.empty() == options.rawPath.empty()) {
        throw CToolError(options.outPath.empty() ? "missing --out FILE.wav or --raw-f64 FILE"
                                                 : "--out and --raw-f64 exclude each other");
    }
    if (options.frames >= 0 && options.seconds >= 0) throw CToolError("--frames and --seconds exclude each other");
    if (formatGiven && options.outPath.empty() && options.stemsDir.empty()) {
        throw CToolError("--bits applies to WAV files (--out, --stems) only");
    }
}
}  // namespace

CRenderOptions ParseRenderOptions(const std::vector<std::string>& args, const std::vector<CExtraOption>& extras) {
    CRenderOptions options;
    bool formatGiven = false;
    COptionReader reader(args);
    while (!reader.Done()) {
        const std::string option = reader.Take();
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        } else if (option == "--rate") {
            options.sampleRate = static_cast<int>(reader.Integer(option, kLowestRate, kHighestRate));
        } else if (option == "--block") {
            options.blockSize = static_cast<int>(reader.Integer(option, 1, kLargestBlock));
        } else if (option == "--frames") {
            options.frames = reader.Integer(option, 0, kLargestFrames);
        } else if (option == "--seconds") {
            options.seconds = reader.NonNegative(option);
        } else if (option == "--events") {
            options.eventsPath = reader.Value(option);
        } else if (option == "--midi") {
            options.midiPath = reader.Value(option);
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
            options.rawPath = reader.Value(option);
        } else if (option == "--stems") {
            options.stemsDir = reader.Value(option);
        } else {
            bool known = false;
            for (const CExtraOption& extra : extras) {
                if (extra.name != option) continue;
                extra.apply(extra.argument.empty() ? std::string() : reader.Value(option));
                known = true;
                break;
            }
            if (!known) {
                throw CToolError(option.rfind("-", 0) == 0 ? "unknown option \"" + option + "\""
                                                           : "unexpected argument \"" + option + "\"");
            }
        }
    }
    CheckChoices(options, formatGiven);
    return options;
}

std::string RenderUsage(const std::string& program, const std::vector<CExtraOption>& extras) {
    std::string usage = "usage: " + program;
    for (const CExtraOption& extra : extras) {
        usage += " " + extra.name + (extra.argument.empty() ? "" : " " + extra.argument);
    }
    usage +=
        " [--rate R] [--block B] [--frames N | --seconds S]\n"
        "       (--events FILE | --midi FILE) [--param \"NAME=VALUE\"]...\n"
        "       (--out FILE.wav [--bits 16|24|32f] | --raw-f64 FILE) [--stems DIR]\n"
        "\n"
        "  --rate R          sample rate in hertz (44100)\n"
        "  --block B         frames per rendered block (512)\n"
        "  --frames N        frames to write (default: the last event's frame plus 2 seconds)\n"
        "  --seconds S       the same in seconds, rounded to the nearest frame\n"
        "  --events FILE     event script: \"<frame> note <note> [<velocity>]\", \"<frame> off <note>\",\n"
        "                    \"<frame> trigger <voice>\", \"<frame> param <index> <value>\",\n"
        "                    \"<frame> input-param <index> <value>\"; '#' starts a comment\n"
        "  --midi FILE       Standard MIDI File (format 0 or 1); note-ons and note-offs on any channel\n"
        "  --param N=V       set a parameter (name or index) before the first block; repeatable\n"
        "  --out FILE.wav    stereo WAV file, 16-bit, 24-bit (default) or 32-bit float samples\n"
        "  --raw-f64 FILE    interleaved little-endian doubles L, R, no header\n"
        "  --stems DIR       also write each voice alone as DIR/NN-<voice name>.wav (--bits applies)\n";
    for (const CExtraOption& extra : extras) {
        std::string left = "  " + extra.name + (extra.argument.empty() ? "" : " " + extra.argument);
        if (left.size() < 20) left.resize(20, ' ');
        usage += left + extra.help + "\n";
    }
    return usage;
}

CEventScript LoadRenderScript(const CRenderOptions& options) {
    if (!options.midiPath.empty()) return LoadMidiFile(options.midiPath, options.sampleRate);
    return LoadEventScript(options.eventsPath);
}

int64_t RenderFrames(const CRenderOptions& options, const CEventScript& script) {
    if (options.frames >= 0) return options.frames;
    if (options.seconds >= 0) {
        const double frames = std::round(options.seconds * options.sampleRate);
        if (frames > static_cast<double>(kLargestFrames)) throw CToolError("--seconds: render too long");
        return static_cast<int64_t>(frames);
    }
    return DefaultRenderFrames(script, options.sampleRate);
}
