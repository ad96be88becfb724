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
constexpr const char* kProgram = "vorbix-host";
constexpr int kInfoSampleRate = 44100;
constexpr int kInfoBlockSize = 512;

std::string Usage() {
    return std::string("usage: ") + kProgram + " info PLUGIN [--json]\n       " + kProgram +
           " render PLUGIN [render options]\n\n"
           "info    loads the plug-in as a host does (sample rate 44100, block length 512) and prints the\n"
           "        effect record and every answer a host asks for at load time.\n"
           "render  plays an event script or MIDI file through the plug-in: notes and note-offs as MIDI at\n"
           "        their frames, triggers as note-ons of the voice's note, param and input-param lines as\n"
           "        setParameter before the block, processDoubleReplacing (processReplacing with --float).\n"
           "        Parameter names are matched on the 7 characters the plug-in interface carries.\n"
           "        --stems is not offered: a plug-in does not expose its voices.\n\n" +
           RenderUsage(std::string(kProgram) + " render PLUGIN") + "\n" + EditorUsage(kProgram) + "\n" +
           StressUsage(kProgram);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return 1;
}

int RunInfo(const std::string& path, const std::vector<std::string>& args) {
    bool json = false;
    for (const std::string& arg : args) {
        if (arg == "--json")
            json = true;
        else
            throw CToolError("info: unknown option " + arg);
    }
    CPluginModule module(path);
    CPluginHost host(kInfoSampleRate, kInfoBlockSize);
    CPluginEffect effect(module, CPluginHost::Callback);
    const CPluginInfo info = QueryPluginInfo(path, effect, host, kInfoSampleRate, kInfoBlockSize);
    effect.Close();
    if (json)
        PrintPluginInfoJson(info, std::cout);
    else
        PrintPluginInfo(info, std::cout);
    return 0;
}

// Names are compared on what the interface carries, so "BD Balance" finds the plug-in's "BD Bala".
std::vector<CParameterSetting> CutToInterfaceNames(std::vector<CParameterSetting> settings) {
    for (CParameterSetting& setting : settings) {
        int64_t index;
        if (!ParseWholeInteger(setting.name, &index)) setting.name = setting.name.substr(0, kVstMaxParamStrLen - 1);
    }
    return settings;
}

int RunRender(const std::string& path, const std::vector<std::string>& args) {
    ProcessPrecision precision = ProcessPrecision::Double;
    const std::vector<CExtraOption> extras = {
        {"--float", "", "process in single precision (processReplacing)",
         [&](const std::string&) { precision = ProcessPrecision::Single; }}};
    const CRenderOptions options = ParseRenderOptions(args, extras);
    if (options.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (!options.stemsDir.empty()) throw CToolError("--stems: a plug-in does not expose its voices; use vorbix-render");
    const CEventScript script = LoadRenderScript(options);
    const int64_t frames = RenderFrames(options, script);
    if (!options.outPath.empty() && frames > LargestWavFrames(options.format))
        return Fail("a render of " + std::to_string(frames) + " frames does not fit in a WAV file");
    const CBlockSchedule schedule(script, options.blockSize);
    CPluginModule module(path);

    const bool raw = !options.rawPath.empty();
    CAtomicOutputFile file(raw ? options.rawPath : options.outPath);
    CProgressBar progress(stderr, frames, ProgressWanted(frames, options.sampleRate));
    // A fresh thread, so the plug-in's per-thread noise generator starts from its seed as in vorbix-render.
    RunOnFreshThread([&] {
        CPluginHost host(options.sampleRate, options.blockSize);
        CPluginEffect effect(module, CPluginHost::Callback);
        effect.Dispatch(effOpen);
        effect.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(options.sampleRate));
        effect.Dispatch(effSetBlockSize, 0, options.blockSize);
        effect.Dispatch(effMainsChanged, 0, 1);
        CPluginRenderSink sink(effect, options.blockSize, precision);
        const auto settings = ResolveParameterSettings(CutToInterfaceNames(options.parameters), sink);
        if (raw) {
            CRawF64Writer writer(file.Stream());
            RenderScript(sink, schedule, frames, settings, writer, &progress);
        } else {
            CWavWriter writer(file.Stream(), options.sampleRate, options.format, frames);
            RenderScript(sink, schedule, frames, settings, writer, &progress);
        }
        effect.Dispatch(effMainsChanged, 0, 0);
        effect.Close();
    });
    progress.Finish();
    file.Commit();
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(Usage().c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    try {
        const std::string& command = args[0];
        if (command != "info" && command != "render" && command != "editor" && command != "stress")
            return Fail("unknown command " + command + "\n" + Usage());
        if (args.size() < 2) return Fail(command + ": missing PLUGIN");
        const std::vector<std::string> rest(args.begin() + 2, args.end());
        if (command == "editor") return RunEditor(args[1], rest);
        if (command == "stress") return RunStress(args[1], rest);
        return command == "info" ? RunInfo(args[1], rest) : RunRender(args[1], rest);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
