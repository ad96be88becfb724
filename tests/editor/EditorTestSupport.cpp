// Parent windows, message pumping, class counting and screen grabs for the editor tests.
#include "tests/editor/EditorTestSupport.h"

#include <cstring>

#include "tools/vorbix-host/ScreenGrab.h"

namespace editortest {
namespace {

// Gives the editor tests a Win32 parent window and plays the host's part around it. The mouse
// helpers use SendMessageA, which on the window's own thread calls its procedure directly, so a
// press or move has been handled on return. Posted messages and paints wait for PumpMessages,
// which IdleEditor runs before the kit's idle call. Everything here belongs on one thread, because
// PeekMessageA sees just the calling thread's queue.
const char kParentClass[] = "VorbixEditorTestParent";

void RegisterParentClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kParentClass;
    // The flag records success, so a failed registration is tried again by the next parent window.
    registered = RegisterClassA(&windowClass) != 0;
}

BOOL CALLBACK CountIfControl(HWND window, LPARAM counter) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    // `counter` carries the address of the caller's int, which outlives the enumeration because
    // EnumChildWindows returns after the last callback.
    if (std::strcmp(name, ControlClassName()) == 0) ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

}  // namespace

CParentWindow::CParentWindow() {
    RegisterParentClass();
    window = CreateWindowExA(0, kParentClass, "editor test", WS_POPUP, 0, 0, kEditorWidth + 16, kEditorHeight + 16,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Shown without activation: with no window manager on the display, wine then neither manages the
    // window nor waits for one when the window goes.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    PumpMessages();
}

CParentWindow::~CParentWindow() { Destroy(); }

void CParentWindow::Destroy() {
    // DestroyWindow takes the child windows with it, the editor's included. The handle is then
    // cleared so that the destructor, or a second call, does not destroy it twice.
    if (window != nullptr) DestroyWindow(window);
    window = nullptr;
    PumpMessages();
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

int CountControlWindows(HWND parent) {
    int count = 0;
    EnumChildWindows(parent, CountIfControl, reinterpret_cast<LPARAM>(&count));
    return count;
}

CGrab GrabDC(HDC source, int width, int height) {
    CGrab grab;
    grab.width = width;
    grab.height = height;
    grab.rgb = ReadRgbPixels(source, width, height);
    return grab;
}

void PressAt(CDrumKit& kit, int x, int y) {
    SendMessageA(kit.Editor()->Window(), WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
}
void MoveTo(CDrumKit& kit, int x, int y) {
    SendMessageA(kit.Editor()->Window(), WM_MOUSEMOVE, MK_LBUTTON, Point(x, y));
}
void ReleaseAt(CDrumKit& kit, int x, int y) { SendMessageA(kit.Editor()->Window(), WM_LBUTTONUP, 0, Point(x, y)); }

void IdleEditor(CDrumKit& kit) {
    PumpMessages();
    kit.IdleGUI();
}

CGrab GrabEditorWindow(CDrumKitGUI* editor) { return GrabDC(editor->WindowDC(), kEditorWidth, kEditorHeight); }

// The casts keep the low 16 bits, so -1 travels as 0xFFFF and reads as -1 again once
// sign-extended.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

}  // namespace editortest
