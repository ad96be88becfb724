// Command line of a script render, shared by every tool that renders scripts to files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/EventScript.h"
#include "tools/common/NoteMap.h"
#include "tools/common/ParameterSetting.h"
#include "tools/common/WavWriter.h"

// A day of audio: longer renders are nearly always a stray frame number, and would fill the disk.
constexpr double kDefaultMaxSeconds = 24 * 3600;

struct CRenderOptions {
    int sampleRate = 44100;
    int blockSize = 512;
    int64_t frames = -1;   // --frames, -1 when not given
    double seconds = -1;   // --seconds, negative when not given
    std::string eventsPath;
    std::string midiPath;
    std::vector<CParameterSetting> parameters;  // in command-line order
    std::string outPath;
    SampleFormat format = SampleFormat::Pcm24;
    std::string rawPath;
    std::string stemsDir;
    NoteMap noteMap = NoteMap::Kit;
    double maxSeconds = kDefaultMaxSeconds;
    double gainDecibels = 0.0;  // --gain, applied to every output
    bool help = false;        // --help: print usage, render nothing
    bool listParams = false;  // --list-params: print the parameters, render nothing
};

// An option a particular tool adds to the common ones, e.g. the plug-in a host loads.
struct CExtraOption {
    std::string name;      // with the dashes: "--plugin"
    std::string argument;  // shown in the usage ("FILE"); empty for a flag without value
    std::string help;
    std::function<void(const std::string& value)> apply;
};

// Throws CToolError for an unknown option, a missing or malformed value, or a missing or conflicting choice:
// exactly one of --events and --midi, exactly one of --out and --raw-f64, at most one of --frames and --seconds.
// With stems false, --stems is refused as an option the tool does not have.
CRenderOptions ParseRenderOptions(const std::vector<std::string>& args, const std::vector<CExtraOption>& extras = {},
                                  bool stems = true);
std::string RenderUsage(const std::string& program, const std::vector<CExtraOption>& extras = {}, bool stems = true);

// The script named by --events or --midi, with the note map applied; what the map dropped is added to notices.
CEventScript LoadRenderScript(const CRenderOptions& options, std::vector<std::string>* notices = nullptr);
// --frames, or --seconds rounded to the nearest frame, or the script's default length. Throws CToolError,
// with the length, when that is longer than --max-seconds.
int64_t RenderFrames(const CRenderOptions& options, const CEventScript& script);
// The inputs a run reads (--events or --midi), for RefuseInputsAsOutputs.
std::vector<std::string> RenderInputs(const CRenderOptions& options);
