// The toolkit's base control: one child window in a host-supplied parent, its back buffer, and message routing.
#pragma once

#include <windows.h>

class CBackBuffer;
class CPicture;
class ColorManager;

// The registered window class name ("ZLControl_0x" and the tick count of the registration in hex),
// or an empty text while no registration has succeeded.
const char* ControlClassName();

// Draws a rectangle's four sides as one line from (0, h-1) up, across, down and back. Style 0 uses
// pen B throughout; 1 pen A left and top, B right and bottom; 2 the other way round; others nothing.
void DrawFrameLines(HDC hdc, int style, int width, int height, HPEN penA, HPEN penB);

// The window procedure of the control class: routes messages to the control stored in the window.
LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A control lives with its window until one of two things happens: the control is deleted (it then
// destroys the window), or the window is destroyed from outside, as when a host closes its editor
// window (the control then forgets the window and its back buffer, OnWindowDestroyed, and goes on
// without them). A control whose window could not be created lives the same way from the start:
// no window, no window device context, no back buffer, so it draws nowhere.
//
// Without a colour manager (no part of this system gives one) nothing is filled with a background
// colour, no frame is drawn and the colour messages get the default window procedure's answer.
//
// No virtual destructor: classes deleted through a base pointer get it from another base.
class CControl {
public:
    // Raises "MakeWindow: IsWindow == False" when the parent is not a window.
    CControl(HWND parent, int width, int height);
    ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    virtual void Show(int command);
    virtual void Show();
    virtual void Paint();
    virtual void OnSize(int newWidth, int newHeight);
    virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool PaintFrame(HDC hdc);
    virtual void OnRButtonDown(int, int) {}
    virtual void OnRButtonUp(int, int) {}
    virtual void OnLButtonDown(int, int) {}
    virtual void OnLButtonUp(int, int) {}
    virtual void OnMouseMove(int, int) {}
    // Hooks that keep the operations in their order; nothing in this system calls them.
    virtual void ReservedHookA(int) {}
    virtual void ReservedHookB(int) {}
    virtual void OnLButtonDblClk(int, int) {}
    virtual void ReservedHookC(int) {}
    virtual void ReservedHookD(int) {}
    virtual void ReservedHookE(int) {}
    virtual void ReservedHookF(int, int) {}
    virtual void ReservedHookG(int, int) {}
    virtual void ReservedHookH(int) {}
    virtual void ReservedHookI(int, int, int) {}
    virtual void ReservedHookJ(int) {}
    virtual void ReservedHookK(int) {}
    virtual void OnCaptureChanged(HWND) {}
    virtual void ReservedHookL() {}
    virtual void ReservedHookM(int) {}
    virtual void OnUserMessage(UINT, WPARAM, LPARAM) {}
    virtual void Post(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Redraw();
    virtual void RenderBackground();
    // The window is being destroyed from outside (its last message, WM_NCDESTROY).
    virtual void OnWindowDestroyed();
    // The window's timer (StartTicks) fired, on the window's own thread.
    virtual void OnTick() {}

    // Window messages reach the control through the host's own message loop; nothing is left to do here.
    void HandleEvents() {}
    // Calls OnTick every so many milliseconds while the window exists.
    void StartTicks(int milliseconds);
    // Every mouse message goes to this window until ReleaseMouse.
    void CaptureMouse();
    void ReleaseMouse();

    HWND Window() const { return window; }
    HDC WindowDC() const { return windowDC; }
    HDC DrawDC() const { return drawDC; }
    CBackBuffer* BackBuffer() const { return backBuffer; }
    HFONT Font() const { return font; }
    int Width() const { return width; }
    int Height() const { return height; }

protected:
    void MakeWindow(HWND parent, int width, int height);

    int x = 0;
    int y = 0;
    int width;
    int height;
    HWND window = nullptr;
    ColorManager* colorManager = nullptr;  // not owned
    HDC windowDC = nullptr;
    HFONT font = nullptr;
    bool ownsFont = true;
    int backgroundColor = 2;
    HDC drawDC = nullptr;
    bool drawBackground = false;
    bool hasFrame = false;
    CPicture* tilePicture = nullptr;  // not owned
    int frameStyle = 1;
    CBackBuffer* backBuffer = nullptr;  // owned
};
