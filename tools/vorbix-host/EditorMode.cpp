// vorbix-host's editor mode: the plug-in's editor in a top-level window, driven by real window messages.
#include "tools/vorbix-host/EditorMode.h"

#include <cstdio>
#include <cstdlib>

#include "drumkit/KnobLayout.h"
#include "tools/common/NumberText.h"
#include "tools/common/ParameterSetting.h"
#include "tools/common/ToolError.h"
#include "tools/vorbix-host/PluginEffect.h"
#include "tools/vorbix-host/PluginHost.h"
#include "tools/vorbix-host/PluginModule.h"

#if defined(_WIN32)
#include <windows.h>

#include "tools/common/AtomicOutputFile.h"
#include "tools/vorbix-host/PngFile.h"
#include "tools/vorbix-host/ScreenGrab.h"
#endif

namespace {

struct CEditorAction {
    enum Kind { Set, Drag } kind;
    std::string parameter;  // a name as the plug-in reports it, or a decimal index
    double value;           // Set: the parameter value
    int rowsUp;             // Drag: pointer rows up (negative: down)
};

struct CEditorOptions {
    std::string shotPath;
    std::vector<CEditorAction> actions;  // in command-line order
    int settleMilliseconds = 300;
    bool help = false;
};

CEditorOptions ParseEditorOptions(const std::vector<std::string>& args) {
    CEditorOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
           "editor  opens the plug-in's editor in a window (Windows only), applies the --drag and --set actions\n"
           "        in order, saves a screenshot of the editor with --shot and prints each automation the\n"
           "        plug-in reported as \"automate INDEX VALUE\". --drag presses the parameter's knob at its\n"
           "        centre, moves the mouse DY rows up (negative: down) one row at a time and releases it;\n"
           "        --set calls setParameter. PARAM is a name or an index. --wait: time to let the window\n"
           "        settle before and after the actions (default 300 ms).\n";
}

#if !defined(_WIN32)

int RunEditor(const std::string&, const std::vector<std::string>& args) {
    if (ParseEditorOptions(args).help) {
        std::fputs(EditorUsage("vorbix-host").c_str(), stdout);
        return 0;
    }
    throw CToolError("editor: the plug-in has an editor only on Windows; run the Windows build of vorbix-host");
}

#else

namespace {

const char kWindowClass[] = "VorbixHostEditorWindow";

// Names are compared on what the interface carries, so "SD Snappy" finds the plug-in's "SD Snap".
int ResolveParameter(CPluginEffect& effect, const std::string& token) {
    const int count = effect.Record()->numParams;
    int64_t index = 0;
    if (ParseWholeInteger(token, &index)) {
        if (index < 0 || index >= count)
            throw CToolError("editor: parameter " + token + " is not in 0.." + std::to_string(count - 1));
        return static_cast<int>(index);
    }
    const std::string name = token.substr(0, kVstMaxParamStrLen - 1);
    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (effect.Text(effGetParamName, i).text != name) continue;
        if (found >= 0) throw CToolError("editor: parameter name " + token + " is not unique");
        found = i;
    }
    if (found < 0) throw CToolError("editor: the plug-in has no parameter " + token);
    return found;
}

void PrintAutomations(const CPluginHost& host) {
    for (const CPluginHost::Automation& automation : host.Automations())
        std::printf("automate %d %.9g\n", automation.index, static_cast<double>(automation.value));
}

// The window a host gives the editor: a top-level window whose client area has the editor's size.
class CHostWindow {
public:
    CHostWindow(int clientWidth, int clientHeight) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        RECT frame = {0, 0, clientWidth, clientHeight};
        AdjustWindowRect(&frame, style, FALSE);
        window = CreateWindowExA(0, kWindowClass, "vorbix-host editor", style, 0, 0, frame.right - frame.left,
                                 frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (window == nullptr) {
            throw std::runtime_error("editor: no window could be made for the editor; without a display, run it "
                                     "under xvfb-run -a");
        }
        ShowWindow(window, SW_SHOWNORMAL);
    }
    ~CHostWindow() {
        if (window != nullptr) DestroyWindow(window);
    }
    CHostWindow(const CHostWindow&) = delete;
    CHostWindow& operator=(const CHostWindow&) = delete;

    HWND Handle() const { return window; }

private:
    HWND window = nullptr;
};

// Handles the queued messages and gives the editor its idle call, as a host's message loop does.
void PumpMessages(CPluginEffect& effect) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    effect.Dispatch(effEditIdle);
}

void PumpFor(CPluginEffect& effect, int milliseconds) {
    const DWORD start = GetTickCount();
    do {
        PumpMessages(effect);
        Sleep(10);
    } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
}

// The system's pointer is moved along with each message: the window system also sends the captured window
// moves of its own (when other windows come and go under the pointer), and they must report where the drag is.
void PostMouse(HWND window, UINT message, WPARAM buttons, int x, int y) {
    POINT onScreen{x, y};
    if (ClientToScreen(window, &onScreen)) SetCursorPos(onScreen.x, onScreen.y);
    PostMessageA(window, message, buttons, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// Presses the knob at its centre, moves one row at a time, releases it where the move ended.
void TurnKnob(CPluginEffect& effect, HWND editor, int parameter, const std::string& name, int rowsUp) {
    if (effect.Record()->uniqueID != FourCharCode('V', 'R', 'B', 'X'))
        throw CToolError("editor: --drag knows where the knobs of ZL Vorbix are, and of no other plug-in");
    const CKnobPlace& place = kKnobLayout[parameter];
    if (place.x == 0) throw CToolError("editor: " + name + " has no knob");
    const int x = place.x + kKnobFrameWidth / 2;
    const int y = place.y + kKnobFrameHeight / 2;
    PostMouse(editor, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    PumpMessages(effect);
    const int step = rowsUp < 0 ? 1 : -1;
    for (int row = 1; row <= std::abs(rowsUp); ++row) {
        PostMouse(editor, WM_MOUSEMOVE, MK_LBUTTON, x, y + step * row);
        PumpMessages(effect);
    }
    PostMouse(editor, WM_LBUTTONUP, 0, x, y - rowsUp);
    PumpMessages(effect);
}

// What the editor's window shows, read back through its device context.
std::vector<uint8_t> CaptureWindow(HWND window, int width, int height) {
    HDC source = GetDC(window);
    std::vector<uint8_t> rgb = ReadRgbPixels(source, width, height);
    ReleaseDC(window, source);
    if (rgb.empty()) throw std::runtime_error("editor: no bitmap for the screenshot");
    return rgb;
}

void SaveShot(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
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
    CPluginModule module(pluginPath);
    CPluginHost host(44100, 512);
    CPluginEffect effect(module, CPluginHost::Callback);
    effect.Dispatch(effOpen);
    effect.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect.Dispatch(effSetBlockSize, 0, 512);
    effect.Dispatch(effMainsChanged, 0, 1);

    if ((effect.Record()->flags & effFlagsHasEditor) == 0) throw CToolError("editor: the plug-in has no editor");
    ERect* rect = nullptr;
    if (effect.Dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        throw CToolError("editor: the plug-in gives no editor rectangle");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0) throw CToolError("editor: the plug-in's editor rectangle is empty");

    // Resolved before the window opens, so a bad name fails without one.
    std::vector<int> parameters;
    for (const CEditorAction& action : options.actions) parameters.push_back(ResolveParameter(effect, action.parameter));

    CHostWindow window(width, height);
    effect.Dispatch(effEditOpen, 0, 0, window.Handle());
    const HWND editor = GetWindow(window.Handle(), GW_CHILD);
    if (editor == nullptr) throw std::runtime_error("editor: the plug-in opened no editor window");
    std::printf("editor %d x %d\n", width, height);
    PumpFor(effect, options.settleMilliseconds);

    for (size_t i = 0; i < options.actions.size(); ++i) {
        const CEditorAction& action = options.actions[i];
        if (action.kind == CEditorAction::Set) {
            effect.SetParameter(parameters[i], static_cast<float>(action.value));
            PumpMessages(effect);
        } else {
            TurnKnob(effect, editor, parameters[i], action.parameter, action.rowsUp);
        }
    }
    RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(effect, options.settleMilliseconds);
    if (!options.shotPath.empty()) SaveShot(options.shotPath, width, height, CaptureWindow(editor, width, height));
    PrintAutomations(host);

    effect.Dispatch(effEditClose);
    effect.Dispatch(effMainsChanged, 0, 0);
    effect.Close();
    return 0;
}

#endif
