// vorbix-host's editor mode: the plug-in's editor in a top-level window, driven by real window messages.
#include "tools/vorbix-host/EditorMode.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "drumkit/KnobLayout.h"
#include "tools/common/AtomicOutputFile.h"
#include "tools/common/NumberText.h"
#include "tools/common/ParameterSetting.h"
#include "tools/common/ToolError.h"
#include "tools/vorbix-host/EditorModeWindow.h"
#include "tools/vorbix-host/PluginEffect.h"
#include "tools/vorbix-host/PluginHost.h"
#include "tools/vorbix-host/PluginModule.h"
#include "tools/vorbix-host/PngFile.h"

namespace {

// Runs a plug-in's editor from the command line. ParseEditorOptions turns the arguments into a
// list of actions, and RunEditor starts the plug-in, resolves each action's parameter, opens the
// editor inside a host window and applies the actions in order. Sets go straight to the plug-in,
// while drags become mouse messages through TurnKnob. The window is pumped after each step, so the
// plug-in gets its idle call before the next one. The screenshot and the list of automations come
// last, after the window has settled again.
struct CEditorAction {
    enum Kind { Set, Drag } kind;
    std::string parameter;  // a name as the plug-in reports it, or a decimal index
    double value;           // Set: the parameter value
    int rowsUp;             // Drag: pointer rows up (negative: down)
};

// An empty shotPath means no screenshot. The settle time is spent twice, once before the actions
// and once after them.
struct CEditorOptions {
    std::string shotPath;
    std::vector<CEditorAction> actions;  // in command-line order
    int settleMilliseconds = 300;
    bool help = false;
};

// Repeated --set and --drag options add up, while a later --shot or --wait replaces the earlier
// one. Parsing goes on after --help, so a bad option behind it still throws.
CEditorOptions ParseEditorOptions(const std::vector<std::string>& args) {
    CEditorOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the option's next argument and moves i onto it, so the loop does not read it as an
        // option. --drag calls this twice, and the order of the calls decides which argument is
        // which.
        auto next = [&](const char* what) -> const std::string& {
            if (i + 1 >= args.size()) throw CToolError("editor: " + arg + " needs " + what);
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--shot") {
            options.shotPath = next("a file name");
        } else if (arg == "--set") {
            const CParameterSetting setting = ParseParameterSetting(next("PARAM=VALUE"));
            options.actions.push_back({CEditorAction::Set, setting.name, setting.value, 0});
        } else if (arg == "--drag") {
            const std::string parameter = next("PARAM and DY");
            int64_t rows = 0;
            // The range is checked on the 64-bit value, before it is narrowed to int.
            if (!ParseWholeInteger(next("DY"), &rows) || rows < -10000 || rows > 10000)
                throw CToolError("editor: --drag " + parameter + ": DY must be a whole number of rows");
            options.actions.push_back({CEditorAction::Drag, parameter, 0.0, static_cast<int>(rows)});
        } else if (arg == "--wait") {
            int64_t milliseconds = 0;
            if (!ParseWholeInteger(next("milliseconds"), &milliseconds) || milliseconds < 0 || milliseconds > 60000)
                throw CToolError("editor: --wait takes 0 to 60000 milliseconds");
            options.settleMilliseconds = static_cast<int>(milliseconds);
        } else {
            throw CToolError("editor: unknown option " + arg);
        }
    }
    return options;
}

}  // namespace

std::string EditorUsage(const std::string& program) {
    return "       " + program +
           " editor PLUGIN [--shot FILE.png] [--drag PARAM DY]... [--set PARAM=VALUE]... [--wait MS]\n\n"
           "editor  opens the plug-in's editor in a window (Win32, or X11 on Linux), applies the --drag and --set actions\n"
           "        in order, saves a screenshot of the editor with --shot and prints each automation the\n"
           "        plug-in reported as \"automate INDEX VALUE\". --drag presses the parameter's knob at its\n"
           "        centre, moves the mouse DY rows up (negative: down) one row at a time and releases it;\n"
           "        --set calls setParameter. PARAM is a name or an index. --wait: time to let the window\n"
           "        settle before and after the actions (default 300 ms).\n";
}

namespace {

// Names are compared on what the interface carries, so "SD Snappy" finds the plug-in's "SD Snap".
int ResolveParameter(CPluginEffect& effect, const std::string& token) {
    const int count = effect.Record()->numParams;
    int64_t index = 0;
    // A whole number is taken as an index first, so a parameter whose name is a number can be
    // reached only by its index.
    if (ParseWholeInteger(token, &index)) {
        if (index < 0 || index >= count)
            throw CToolError("editor: parameter " + token + " is not in 0.." + std::to_string(count - 1));
        return static_cast<int>(index);
    }
    // Only the token is cut; a reported name longer than this cannot match and needs its index.
    const std::string name = token.substr(0, kVstMaxParamStrLen - 1);
    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (effect.Text(effGetParamName, i).text != name) continue;
        // The search goes on after a match because cutting the token can make it fit several
        // parameters.
        if (found >= 0) throw CToolError("editor: parameter name " + token + " is not unique");
        found = i;
    }
    if (found < 0) throw CToolError("editor: the plug-in has no parameter " + token);
    return found;
}

void PrintAutomations(const CPluginHost& host) {
    // Nine significant digits are enough to read back the same float.
    for (const CPluginHost::Automation& automation : host.Automations())
        std::printf("automate %d %.9g\n", automation.index, static_cast<double>(automation.value));
}

void PumpFor(CEditorHostWindow& window, CPluginEffect& effect, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Pumps at least once, even for 0 ms. The sleep keeps the wait from spinning, so 300 ms gives
    // at most about 30 rounds.
    do {
        window.Pump(effect);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
}

// Presses the knob at its centre, moves one row at a time, releases it where the move ended.
void TurnKnob(CPluginEffect& effect, CEditorHostWindow& window, int parameter, const std::string& name,
              int rowsUp) {
    // The knob table is indexed by this plug-in's parameter numbers, so the identity is checked
    // before the lookup.
    if (effect.Record()->uniqueID != FourCharCode('V', 'R', 'B', 'X'))
        throw CToolError("editor: --drag knows where the knobs of ZL Vorbix are, and of no other plug-in");
    const CKnobPlace& place = kKnobLayout[parameter];
    if (place.x == 0) throw CToolError("editor: " + name + " has no knob");
    const int x = place.x + kKnobFrameWidth / 2;
    const int y = place.y + kKnobFrameHeight / 2;
    window.SendMouse(CEditorHostWindow::Press, x, y);
    window.Pump(effect);
    // Screen rows grow downwards. From y = 100, rowsUp = 3 moves to 99, 98 and 97 and releases at
    // 97; rowsUp = -2 moves to 101 and 102 and releases there. With 0 the knob is pressed and
    // released without a move.
    const int step = rowsUp < 0 ? 1 : -1;
    for (int row = 1; row <= std::abs(rowsUp); ++row) {
        window.SendMouse(CEditorHostWindow::Move, x, y + step * row);
        window.Pump(effect);
    }
    window.SendMouse(CEditorHostWindow::Release, x, y - rowsUp);
    window.Pump(effect);
}

void SaveShot(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // Both this check and the encoding come before the output file is opened, so a failure in
    // either never touches the path.
    if (rgb.empty()) throw std::runtime_error("editor: no pixels for the screenshot");
    const std::vector<uint8_t> png = EncodeRgbPng(width, height, rgb);
    CAtomicOutputFile file(path);
    file.Stream().write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.Commit();
}

}  // namespace

int RunEditor(const std::string& pluginPath, const std::vector<std::string>& args) {
    const CEditorOptions options = ParseEditorOptions(args);
    if (options.help) {
        std::fputs(EditorUsage("vorbix-host").c_str(), stdout);
        return 0;
    }
    // The order of these locals matters: they are destroyed in reverse, so if an exception ends
    // the run, the effect still sends effClose while the host and the module exist.
    CPluginModule module(pluginPath);
    CPluginHost host(44100, 512);
    CPluginEffect effect(module, CPluginHost::Callback);
    effect.Dispatch(effOpen);
    // Rate and block size match the host's and are given before effMainsChanged switches
    // processing on.
    effect.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect.Dispatch(effSetBlockSize, 0, 512);
    effect.Dispatch(effMainsChanged, 0, 1);

    if ((effect.Record()->flags & effFlagsHasEditor) == 0) throw CToolError("editor: the plug-in has no editor");
    // The plug-in points this at a rectangle of its own, which is not freed here. Only the
    // differences of its edges are used, so its origin need not be 0.
    ERect* rect = nullptr;
    if (effect.Dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        throw CToolError("editor: the plug-in gives no editor rectangle");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0) throw CToolError("editor: the plug-in's editor rectangle is empty");

    // Resolved before the window opens, so a bad name fails without one.
    std::vector<int> parameters;
    for (const CEditorAction& action : options.actions) parameters.push_back(ResolveParameter(effect, action.parameter));

    CEditorHostWindow window(width, height);
    effect.Dispatch(effEditOpen, 0, 0, window.ParentHandle());
    // Can succeed only after effEditOpen, as it looks for a child of the host's window; the mouse
    // messages, Refresh and Capture all go to the window found here.
    if (!window.FindEditor()) throw std::runtime_error("editor: the plug-in opened no editor window");
    std::printf("editor %d x %d\n", width, height);
    PumpFor(window, effect, options.settleMilliseconds);

    for (size_t i = 0; i < options.actions.size(); ++i) {
        const CEditorAction& action = options.actions[i];
        if (action.kind == CEditorAction::Set) {
            effect.SetParameter(parameters[i], static_cast<float>(action.value));
            window.Pump(effect);
        } else {
            TurnKnob(effect, window, parameters[i], action.parameter, action.rowsUp);
        }
    }
    // The repaint may be handled only in the plug-in's idle call, so the pumping has to come
    // between this and Capture.
    window.Refresh();
    PumpFor(window, effect, options.settleMilliseconds);
    if (!options.shotPath.empty()) SaveShot(options.shotPath, width, height, window.Capture(width, height));
    PrintAutomations(host);

    // Shuts down in the reverse order of the start: editor, processing, instance. Close is called
    // here so that the plug-in is gone before the host's window is destroyed on return; the
    // effect's destructor then finds nothing left to do.
    effect.Dispatch(effEditClose);
    effect.Dispatch(effMainsChanged, 0, 0);
    effect.Close();
    return 0;
}
