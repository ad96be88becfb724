// Editor host windows for the torture.
#include "tools/vorbix-host/StressWindow.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#elif defined(VORBIX_HOST_X11)
#include <X11/Xlib.h>

#include <mutex>
#endif

namespace {
#if defined(_WIN32)
// Gives the torture a real window to hand to an editor, with one implementation per platform
// chosen at compile time. Create makes the native window and wraps it in a CStressWindow whose
// destructor takes it down again; the caller passes Handle to the plug-in and calls Pump
// repeatedly so queued messages or events are handled. Builds with neither Win32 nor X11 always
// get null.
const char kWindowClass[] = "VorbixHostStressWindow";

class CWin32Window : public CStressWindow {
public:
    explicit CWin32Window(HWND window) : window(window) {}
    // Windows lets only the thread that created a window destroy it, so the object must die on the
    // thread that called Create.
    ~CWin32Window() override { DestroyWindow(window); }
    void* Handle() const override { return window; }
    void Pump() override {
        MSG message;
        // The null window filter takes messages for every window of the calling thread, so child
        // windows made on this thread are served too. PeekMessageA does not wait, so Pump returns
        // once the queue is empty.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

private:
    HWND window;
};
#elif defined(VORBIX_HOST_X11)
class CX11Window : public CStressWindow {
public:
    CX11Window(Display* display, Window window) : display(display), window(window) {}
    ~CX11Window() override {
        // The window goes first, since destroying it needs the open connection.
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    // An X window is an integer id, not a pointer; the receiver has to cast it back.
    void* Handle() const override { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }
    void Pump() override {
        XFlush(display);
        // XNextEvent blocks on an empty queue, so it is called only while XPending counts events.
        // They are read and dropped.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }

private:
    Display* display;
    Window window;
};
#endif
}  // namespace

std::unique_ptr<CStressWindow> CStressWindow::Create(int width, int height) {
#if defined(_WIN32)
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);  // fails harmlessly when it already exists
    const DWORD style = WS_OVERLAPPED | WS_CAPTION;
    RECT frame = {0, 0, width, height};
    // Grows the rectangle so that the client area, not the outer frame, gets the asked size. Left
    // and top can become negative, hence the subtractions below.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExA(0, kWindowClass, "vorbix-host stress", style, 0, 0, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) return nullptr;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return std::unique_ptr<CStressWindow>(new CWin32Window(window));
#elif defined(VORBIX_HOST_X11)
    static std::once_flag threads;
    // Xlib requires this ahead of its other calls when several threads use it, so it runs once,
    // before the first display is opened here.
    std::call_once(threads, [] { XInitThreads(); });
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    XFlush(display);
    return std::unique_ptr<CStressWindow>(new CX11Window(display, window));
#else
    (void)width;
    (void)height;
    return nullptr;
#endif
}
