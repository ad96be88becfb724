// The control window: class registration, creation, message routing, painting, resizing and frames.
#include "gui/Control.h"

#include <cstdio>

#include "gui/BackBuffer.h"
#include "gui/ColorManager.h"
#include "gui/Error.h"
#include "gui/ErrorReporting.h"
#include "gui/Font.h"
#include "gui/PictureTransfer.h"
#include "machine/ModuleResource.h"
#include "machine/ScopedLock.h"

namespace {

// Registered while windows of the class exist; a failed registration is retried with a fresh name.
// When the last window goes the class goes too, so no class is left behind pointing into an unloaded
// module, and nothing of it is left to do while the module unloads under the loader lock.
bool classRegistered = false;
// Holds the 12 characters of the prefix, up to 8 hex digits and the ending null, 21 bytes at most.
// It changes only when a registration succeeds.
char className[32] = "";
// Raised once a window is created and lowered once when it goes: in the destructor, in
// MakeWindow's font failure path, or on WM_NCDESTROY when something else destroys the window.
int liveWindows = 0;
const UINT_PTR kTickTimer = 1;

const double kFontPoints = 9.0;

// Text and background colours of the colour messages, and their brushes.
const int kEditTextColor = 37;
// Used both as the colour behind the text and as the index of the brush returned for the rest of
// the area.
const int kEditBackgroundColor = 36;
const int kScrollBarColor = 2;
// A COLORREF keeps red in its lowest byte, so this is red and the background below is blue.
const COLORREF kScrollBarText = 0x0000FF;
const COLORREF kScrollBarBackground = 0xFF0000;
const int kFramePenA = 6;
const int kFramePenB = 7;

HINSTANCE ModuleInstance() { return static_cast<HINSTANCE>(platform::GetModuleInstance()); }

// Builds the name from the tick count, so a count of 4096 gives "ZLControl_0x1000". The name is
// published only after RegisterClassA succeeds; on failure the flag stays false and the next
// MakeWindow tries again.
void RegisterControlClass() {
    char name[sizeof className];
    std::snprintf(name, sizeof name, "ZLControl_0x%x", static_cast<unsigned>(GetTickCount()));
    WNDCLASSA windowClass = {};
    // CS_OWNDC lets the control keep one device context for the window's whole life, which
    // windowDC and the back buffer's target rely on. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to
    // arrive at all.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_GLOBALCLASS;
    windowClass.lpfnWndProc = ControlWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = ModuleInstance();
    windowClass.hIcon = nullptr;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // With no class brush Windows does not erase the window before painting, which avoids a flash
    // before the back buffer is copied.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = name;
    if (RegisterClassA(&windowClass) == 0) return;
    std::snprintf(className, sizeof className, "%s", name);
    classRegistered = true;
}

void UnregisterControlClassIfUnused() {
    if (liveWindows > 0 || !classRegistered) return;
    // If Windows refuses, the flag stays set and the next control uses the class that is still
    // registered.
    if (UnregisterClassA(className, ModuleInstance())) classRegistered = false;
}

// Mouse positions are signed: left of or above the window while the mouse is captured.
int MouseX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
// The cast to short keeps the sign: a high word of 0xFFFB becomes -5, not 65531.
int MouseY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

}  // namespace

// Points at the shared buffer: empty before the first registration, and rewritten when the class
// is registered again under a new name.
const char* ControlClassName() { return className; }

// Finds the control through the window's user data and hands it the message. The pointer is null
// until MakeWindow has finished and again once the control or window is being destroyed; messages
// in those spans get default processing, so they never reach a half-built or dying object.
LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        DefWindowProcA(hwnd, message, wParam, lParam);
        // Creation would be abandoned on any other answer than TRUE.
        return TRUE;
    }
    // Windows does not give a child window the keyboard focus on a click by itself. The click
    // still goes on to the control afterwards.
    if (message == WM_LBUTTONDOWN && GetFocus() != hwnd) SetFocus(hwnd);
    CControl* control = reinterpret_cast<CControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (control == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    // The host called in here; no error of the toolkit may travel back to it.
    try {
        return control->WindowProc(hwnd, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

// The window comes first because the back buffer needs its device context. Without a window both
// backBuffer and drawDC stay unset, and the methods here test for that.
CControl::CControl(HWND parent, int width, int height) : width(width), height(height) {
    MakeWindow(parent, width, height);
    if (windowDC != nullptr) {
        backBuffer = new CBackBuffer(windowDC, width, height);
        drawDC = backBuffer->MemoryDC();
    }
}

CControl::~CControl() {
    if (font != nullptr && ownsFont) DeleteObject(font);
    delete backBuffer;
    if (window != nullptr) {
        // Clearing the pointer first keeps the messages sent by DestroyWindow, WM_NCDESTROY among
        // them, away from this object. That is why the count is lowered here by hand. If the
        // window went earlier, OnWindowDestroyed has set window to null and this block is skipped.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
        --liveWindows;
    }
    UnregisterControlClassIfUnused();
}

// Creates the child window, takes its device context and makes the font if there is none yet. The
// user data is set last, so messages sent during creation do not reach the control. An invalid
// parent raises an error before a window exists.
void CControl::MakeWindow(HWND parent, int newWidth, int newHeight) {
    if (!classRegistered) RegisterControlClass();
    if (!IsWindow(parent)) RaiseError("MakeWindow: IsWindow == False");
    // Created without WS_VISIBLE, so nothing appears until Show is called.
    window = CreateWindowExA(0, className, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, newWidth,
                             newHeight, parent, nullptr, ModuleInstance(), nullptr);
    if (window == nullptr)
        ErrorBox("CreateWindowA Failed: 0x%x", static_cast<unsigned>(GetLastError()));
    else
        ++liveWindows;
    // A control without a window has no device context of its own; the screen's serves to size the font.
    windowDC = window != nullptr ? GetDC(window) : nullptr;
    x = 0;
    y = 0;
    width = newWidth;
    height = newHeight;
    if (font == nullptr) {
        try {
            if (windowDC != nullptr) {
                font = CreateVerdanaFont(kFontPoints, windowDC);
            } else {
                HDC screen = GetDC(nullptr);
                font = CreateVerdanaFont(kFontPoints, screen);
                ReleaseDC(nullptr, screen);
            }
        } catch (...) {
            // The control is given up (no destructor runs): its window must not outlive it.
            if (window != nullptr) {
                DestroyWindow(window);
                --liveWindows;
            }
            window = nullptr;
            windowDC = nullptr;
            // The class must go too if this was the only window, since no destructor will see to
            // it.
            UnregisterControlClassIfUnused();
            throw;
        }
        ownsFont = true;
    }
    if (window != nullptr) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void CControl::Show(int command) {
    if (window != nullptr) ShowWindow(window, command);
}

void CControl::Show() { Show(SW_SHOW); }

void CControl::StartTicks(int milliseconds) {
    // With no callback the timer arrives as WM_TIMER, which WindowProc turns into OnTick. Calling
    // this again replaces the running timer, as the identifier is the same.
    if (window != nullptr) SetTimer(window, kTickTimer, static_cast<UINT>(milliseconds), nullptr);
}

void CControl::CaptureMouse() {
    if (window != nullptr) SetCapture(window);
}

// Windows answers a release by sending WM_CAPTURECHANGED to the window that had the capture, so
// OnCaptureChanged runs as well.
void CControl::ReleaseMouse() { ReleaseCapture(); }

// Returns without waiting. Messages from WM_APP to 0xBFFF come back through WindowProc to
// OnUserMessage.
void CControl::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr) PostMessageA(window, message, wParam, lParam);
}

// Updates the window at once, without waiting for WM_PAINT. The background has to be in the back
// buffer before Paint copies it.
void CControl::Redraw() {
    RenderBackground();
    Paint();
}

LRESULT CControl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            OnSize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // Paint draws through the control's own device context, but this pair is still needed:
            // it validates the update region, and without it WM_PAINT would keep coming.
            BeginPaint(hwnd, &paint);
            Paint();
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_NCPAINT: {
            // DCX_WINDOW covers the whole window including its border, with 0, 0 at the window's
            // corner. The client context could not reach the frame.
            HDC frameDC = GetDCEx(hwnd, nullptr, DCX_WINDOW);
            bool drew = false;
            if (frameDC != nullptr) {
                drew = PaintFrame(frameDC);
                ReleaseDC(hwnd, frameDC);
            }
            if (drew) return 0;
            break;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            if (colorManager == nullptr) break;
            {
                HDC hdc = reinterpret_cast<HDC>(wParam);
                SetTextColor(hdc, colorManager->GetColor(kEditTextColor));
                SetBkColor(hdc, colorManager->GetColor(kEditBackgroundColor));
                CScopedLock<ColorManager> lock(*colorManager);
                // The brush stays the manager's property; Windows uses it to fill the child
                // control's background where there is no text.
                return reinterpret_cast<LRESULT>(colorManager->GetBrush(kEditBackgroundColor));
            }
        case WM_CTLCOLORSCROLLBAR:
            if (colorManager == nullptr) break;
            {
                HDC hdc = reinterpret_cast<HDC>(wParam);
                SetTextColor(hdc, kScrollBarText);
                SetBkColor(hdc, kScrollBarBackground);
                CScopedLock<ColorManager> lock(*colorManager);
                return reinterpret_cast<LRESULT>(colorManager->GetBrush(kScrollBarColor));
            }
        case WM_MOUSEMOVE:
            OnMouseMove(MouseX(lParam), MouseY(lParam));
            return 0;
        case WM_LBUTTONDOWN:
            OnLButtonDown(MouseX(lParam), MouseY(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp(MouseX(lParam), MouseY(lParam));
            return 0;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(MouseX(lParam), MouseY(lParam));
            return 0;
        case WM_RBUTTONDOWN:
            OnRButtonDown(MouseX(lParam), MouseY(lParam));
            return 0;
        case WM_RBUTTONUP:
            OnRButtonUp(MouseX(lParam), MouseY(lParam));
            return 0;
        case WM_CAPTURECHANGED:
            OnCaptureChanged(reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_TIMER:
            if (wParam != kTickTimer) break;
            OnTick();
            return 0;
        case WM_NCDESTROY: {
            // Default processing runs while the handle is still valid. Then the pointer is
            // cleared, the count lowered and the members reset, so the destructor neither destroys
            // nor counts this window again. The class itself waits for that destructor.
            const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            --liveWindows;
            OnWindowDestroyed();
            return result;
        }
        default:
            if (message >= WM_APP && message <= 0xBFFF) {
                OnUserMessage(message, wParam, lParam);
                return 0;
            }
            break;
    }
    return DefWindowProcA(window != nullptr ? window : hwnd, message, wParam, lParam);
}

// Both device contexts go with the window: its own (CS_OWNDC) one, and so the back buffer's target.
void CControl::OnWindowDestroyed() {
    // Its destructor frees only the memory context and bitmap. drawDC is that same memory context,
    // so it has to be cleared along with it.
    delete backBuffer;
    backBuffer = nullptr;
    drawDC = nullptr;
    windowDC = nullptr;
    window = nullptr;
}

// Copies the whole back buffer to the window. Without a back buffer it fills the client area
// directly, with the manager's background colour or else black, and without a window it does
// nothing.
void CControl::Paint() {
    if (backBuffer != nullptr) {
        SelectClipRgn(drawDC, nullptr);
        BitBlt(backBuffer->TargetDC(), 0, 0, backBuffer->Width(), backBuffer->Height(), backBuffer->MemoryDC(), 0,
               0, SRCCOPY);
        return;
    }
    if (windowDC == nullptr) return;
    const RECT area = {0, 0, width, height};
    if (colorManager != nullptr) {
        CScopedLock<ColorManager> lock(*colorManager);
        FillRect(windowDC, &area, colorManager->GetBrush(backgroundColor));
    } else {
        FillRect(windowDC, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}

void CControl::OnSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    if (backBuffer != nullptr) {
        // Resizing swaps in a new bitmap and loses the old picture, which is why the background is
        // drawn again below.
        backBuffer->Resize(newWidth, newHeight);
        drawDC = backBuffer->MemoryDC();
    }
    if (drawBackground) Redraw();
}

// Without a colour manager there is no background colour: the back buffer keeps what it holds.
void CControl::RenderBackground() {
    if (!drawBackground || backBuffer == nullptr) return;
    // A tile picture takes precedence over the background colour and needs no colour manager.
    if (tilePicture != nullptr) {
        TileIntoBackBuffer(*tilePicture, backBuffer, x, y);
        return;
    }
    if (colorManager == nullptr) return;
    const RECT area = {0, 0, width, height};
    CScopedLock<ColorManager> lock(*colorManager);
    FillRect(backBuffer->MemoryDC(), &area, colorManager->GetBrush(backgroundColor));
}

// Without a colour manager there are no frame pens, and the frame is left to the default processing.
bool CControl::PaintFrame(HDC hdc) {
    if (!hasFrame || colorManager == nullptr) return false;
    CScopedLock<ColorManager> lock(*colorManager);
    // The frame lies one pixel outside the client area on each side: a client width of 100 gives
    // 102, with vertical lines at 0 and 101.
    DrawFrameLines(hdc, frameStyle, width + 2, height + 2, colorManager->GetPen(kFramePenA),
                   colorManager->GetPen(kFramePenB));
    return true;
}

// Draws a one-pixel rectangle in two strokes, left and top with one pen, right and bottom with the
// other. LineTo leaves out its end point, so the top right corner takes the second pen's colour
// while the bottom left keeps the first's. Styles 1 and 2 swap the pens, style 0 uses penB all
// round, and other values draw nothing.
void DrawFrameLines(HDC hdc, int style, int width, int height, HPEN penA, HPEN penB) {
    HPEN leftTop;
    HPEN rightBottom;
    switch (style) {
        case 0: leftTop = penB; rightBottom = penB; break;
        case 1: leftTop = penA; rightBottom = penB; break;
        case 2: leftTop = penB; rightBottom = penA; break;
        default: return;
    }
    const int right = width - 1;
    const int bottom = height - 1;
    HGDIOBJ previous = SelectObject(hdc, leftTop);
    MoveToEx(hdc, 0, bottom, nullptr);
    LineTo(hdc, 0, 0);
    LineTo(hdc, right, 0);
    SelectObject(hdc, rightBottom);
    LineTo(hdc, right, bottom);
    LineTo(hdc, 0, bottom);
    // Puts the earlier pen back, because a pen still selected into a device context cannot be
    // deleted by its owner.
    SelectObject(hdc, previous);
}
