// vorbix-host's editor window on Windows: a top-level window, the message loop, posted mouse messages.
#include <windows.h>

#include <stdexcept>

#include "plugin/vst/VstInterface.h"
#include "tools/vorbix-host/EditorModeWindow.h"
#include "tools/vorbix-host/PluginEffect.h"
#include "tools/vorbix-host/ScreenGrab.h"

namespace {
const char kWindowClass[] = "VorbixHostEditorWindow";
}

struct CEditorHostWindow::Native {
    HWND window = nullptr;
    HWND editor = nullptr;
};

CEditorHostWindow::CEditorHostWindow(int width, int height) : native(new Native) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, style, FALSE);
    native->window = CreateWindowExA(0, kWindowClass, "vorbix-host editor", style, 0, 0, frame.right - frame.left,
                                     frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (native->window == nullptr) {
        throw std::runtime_error("editor: no window could be made for the editor; without a display, run it "
                                 "under xvfb-run -a");
    }
    ShowWindow(native->window, SW_SHOWNORMAL);
}

CEditorHostWindow::~CEditorHostWindow() {
    if (native->window != nullptr) DestroyWindow(native->window);
}

void* CEditorHostWindow::ParentHandle() const { return native->window; }

bool CEditorHostWindow::FindEditor() {
    native->editor = GetWindow(native->window, GW_CHILD);
    return native->editor != nullptr;
}

void CEditorHostWindow::Pump(CPluginEffect& effect) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    effect.Dispatch(effEditIdle);
}

// The system's pointer is moved along with each message: the window system also sends the captured window
// moves of its own (when other windows come and go under the pointer), and they must report where the drag is.
void CEditorHostWindow::SendMouse(MouseKind kind, int x, int y) {
    POINT onScreen{x, y};
    if (ClientToScreen(native->editor, &onScreen)) SetCursorPos(onScreen.x, onScreen.y);
    const UINT message = kind == Press ? WM_LBUTTONDOWN : kind == Move ? WM_MOUSEMOVE : WM_LBUTTONUP;
    const WPARAM buttons = kind == Release ? 0 : MK_LBUTTON;
    PostMessageA(native->editor, message, buttons, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void CEditorHostWindow::Refresh() { RedrawWindow(native->editor, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// Read back through the editor window's device context.
std::vector<uint8_t> CEditorHostWindow::Capture(int width, int height) {
    HDC source = GetDC(native->editor);
    std::vector<uint8_t> rgb = ReadRgbPixels(source, width, height);
    ReleaseDC(native->editor, source);
    return rgb;
}
