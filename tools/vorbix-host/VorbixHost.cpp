// vorbix-host: a small VST 2.4 host that reports what a plug-in tells a host, or renders a script through it.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/common/AtomicOutputFile.h"
#include "tools/common/BlockSchedule.h"
#include "tools/common/NumberText.h"
#include "tools/common/ProgressBar.h"
#include "tools/common/RenderOptions.h"
#include "tools/common/RenderOutputs.h"
#include "tools/common/ScriptRenderer.h"
#include "tools/common/ToolError.h"
#include "tools/common/WavWriter.h"
#include "tools/vorbix-host/EditorMode.h"
#include "tools/vorbix-host/PluginEffect.h"
#include "tools/vorbix-host/PluginHost.h"
#include "tools/vorbix-host/PluginInfo.h"
#include "tools/vorbix-host/PluginModule.h"
#include "tools/vorbix-host/PluginRenderSink.h"
#include "tools/vorbix-host/StressMode.h"

namespace {
// Turns the command line into one of four commands: info, render, editor or stress. main checks
// the command and the plug-in path, then hands the remaining arguments to the command's function,
// whose result becomes the exit code. RunInfo and RunRender live here and follow the same path:
// load the module, create a host and an effect on it, work through a render sink, close the
// effect. Errors thrown on the way end up in main, which prints them through Fail.
constexpr const char* kProgram = "vorbix-host";
// The usage text spells out this rate and the block length below, so all three have to change
// together.
constexpr int kInfoSampleRate = 44100;
constexpr int kInfoBlockSize = 512;

// The render command's own option, shared by its parser and its usage.
std::vector<CExtraOption> RenderExtras(ProcessPrecision* precision) {
    // The callback writes through the pointer when the option is parsed, so the pointed-to
    // variable must outlive the parsing.
    return {{"--float", "", "process in single precision (processReplacing)",
             [precision](const std::string&) { *precision = ProcessPrecision::Single; }}};
}

std::string Usage() {
    // Only gives the option list a valid target; printing the usage needs the option's texts, not
    // its value.
    ProcessPrecision unused = ProcessPrecision::Double;
    return std::string("usage: ") + kProgram + " info PLUGIN [--json | --list-params]\n       " + kProgram +
           " render PLUGIN [render options]\n       " + kProgram + " editor PLUGIN [editor options]\n       " +
           kProgram + " stress PLUGIN [--quick] [stress options]\n\n"
           "info    loads the plug-in as a host does (sample rate 44100, block length 512) and prints the\n"
           "        effect record and every answer a host asks for at load time; --list-params prints\n"
           "        only the parameter table (index, name, host name, default, display).\n"
           "render  plays an event script or MIDI file through the plug-in: notes and note-offs as MIDI at\n"
           "        their frames, triggers as note-ons of the voice's note, param and input-param lines as\n"
           "        setParameter before the block, processDoubleReplacing (processReplacing with --float).\n"
           "        A plug-in does not expose its voices, so there are no stems (vorbix-render has them).\n\n" +
           RenderUsage(std::string(kProgram) + " render PLUGIN", RenderExtras(&unused), false) + "\n" +
           EditorUsage(kProgram) + "\n" +
           StressUsage(kProgram);
}

// Returns 1 so that callers can print the message and leave in a single statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return 1;
}

int RunInfo(const std::string& path, const std::vector<std::string>& args) {
    bool json = false;
    bool listParams = false;
    // An unknown option throws before the plug-in is loaded. With both options given,
    // --list-params wins, as it is tested first below.
    for (const std::string& arg : args) {
        if (arg == "--json")
            json = true;
        else if (arg == "--list-params")
            listParams = true;
        else
            throw CToolError("info: unknown option \"" + arg + "\"; see --help");
    }
    // Declaration order matters: locals are destroyed in reverse, so the effect goes before the
    // host and the module whose code it runs.
    CPluginModule module(path);
    CPluginHost host(kInfoSampleRate, kInfoBlockSize);
    CPluginEffect effect(module, CPluginHost::Callback);
    // Also runs for --list-params, where its result is not printed, so the table is read from an
    // effect that has already been through the query.
    const CPluginInfo info = QueryPluginInfo(path, effect, host, kInfoSampleRate, kInfoBlockSize);
    if (listParams) {
        // The sink reads names and displays from the effect, so the list is printed before Close.
        // The info branches print a finished copy and can close first.
        CPluginRenderSink sink(effect, kInfoBlockSize, ProcessPrecision::Double);
        PrintParameterList(sink, std::cout);
        effect.Close();
        return 0;
    }
    effect.Close();
    if (json)
        PrintPluginInfoJson(info, std::cout);
    else
        PrintPluginInfo(info, std::cout);
    return 0;
}

int RunRender(const std::string& path, const std::vector<std::string>& args) {
    // Looked for ahead of the general parser, so the user learns why there are no stems instead of
    // getting a general option error.
    for (const std::string& arg : args) {
        if (arg == "--stems") throw CToolError("render has no --stems: a plug-in does not expose its voices; "
                                               "vorbix-render writes stems");
    }
    ProcessPrecision precision = ProcessPrecision::Double;
    const CRenderOptions options = ParseRenderOptions(args, RenderExtras(&precision), false);
    if (options.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    // Leaves before the script is loaded, so listing parameters needs no script.
    if (options.listParams) return RunInfo(path, {"--list-params"});
    std::vector<std::string> notices;
    const CEventScript script = LoadRenderScript(options, &notices);
    for (const std::string& notice : notices) std::fprintf(stderr, "%s: %s\n", kProgram, notice.c_str());
    const int64_t frames = RenderFrames(options, script);
    // Checked before rendering starts, so a render that is too long fails at once. It applies only
    // when a WAV path is given.
    if (!options.outPath.empty() && frames > LargestWavFrames(options.format))
        return Fail("a render of " + std::to_string(frames) + " frames does not fit in a WAV file");
    const bool raw = !options.rawPath.empty();
    const std::string outPath = raw ? options.rawPath : options.outPath;
    std::vector<std::string> inputs = RenderInputs(options);
    // The plug-in counts as an input too, so an output path that names it is refused instead of
    // overwriting it.
    inputs.push_back(path);
    RefuseInputsAsOutputs(inputs, {outPath});
    const CBlockSchedule schedule(script, options.blockSize);
    // Loaded on the calling thread and kept outside the pass, so it outlives the effect created in
    // there.
    CPluginModule module(path);

    CRenderOutputs files(options, frames, 1);
    // Filled inside the pass through the reference capture and read by Commit afterwards, so it
    // must be declared out here.
    std::vector<std::string> outsideRange;
    files.RenderPass(outPath, "mix", raw, [&](CStereoOutput& output, CProgressBar& progress) {
        // A fresh thread, so the plug-in's per-thread noise generator starts from its seed as in vorbix-render.
        RunOnFreshThread([&] {
            CPluginHost host(options.sampleRate, options.blockSize);
            CPluginEffect effect(module, CPluginHost::Callback);
            effect.Dispatch(effOpen);
            // Rate and block length are set while the plug-in is still switched off;
            // effMainsChanged with 1 then starts it with both known.
            effect.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(options.sampleRate));
            effect.Dispatch(effSetBlockSize, 0, options.blockSize);
            effect.Dispatch(effMainsChanged, 0, 1);
            CPluginRenderSink sink(effect, options.blockSize, precision);
            // Settings are resolved against the sink, so this has to wait until the effect is open
            // and wrapped.
            const auto settings = ResolveParameterSettings(options.parameters, sink);
            outsideRange = SettingsOutsideRange(options.parameters, settings, sink);
            RenderScript(sink, schedule, frames, settings, output, &progress);
            // Switches processing off again before the effect is closed, the reverse of the start.
            effect.Dispatch(effMainsChanged, 0, 0);
            effect.Close();
        });
    });
    // Reached only when the pass did not throw, so a failed render is never committed.
    files.Commit(kProgram, outsideRange);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(Usage().c_str(), args.empty() ? stderr : stdout);
        // No arguments at all is a usage error: the text goes to stderr and the code is 2. Asking
        // for help prints the same text to stdout and gives 0.
        return args.empty() ? 2 : 0;
    }
    try {
        const std::string& command = args[0];
        // Tested before the argument count, so a mistyped command without a plug-in is reported as
        // unknown, not as missing PLUGIN.
        if (command != "info" && command != "render" && command != "editor" &&
            command != "stress")
            return Fail("unknown command \"" + command + "\"; see --help");
        if (args.size() < 2) return Fail(command + ": missing PLUGIN");
        const std::vector<std::string> rest(args.begin() + 2, args.end());
        if (command == "editor") return RunEditor(args[1], rest);
        if (command == "stress") return RunStress(args[1], rest);
        // Only info and render can get this far, so anything that is not info is render. A new
        // command needs its own line above.
        return command == "info" ? RunInfo(args[1], rest) : RunRender(args[1], rest);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
