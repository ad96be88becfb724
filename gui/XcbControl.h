// The toolkit's base control on X11: one child window in a host-supplied parent, on a connection of its own.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "gui/XcbBackBuffer.h"

class CPicture;
class ColorManager;

// An X11 window id, as Linux hosts hand the editor its parent.
using NativeWindow = uint32_t;
inline NativeWindow NativeWindowOf(void* handle) { return static_cast<NativeWindow>(reinterpret_cast<uintptr_t>(handle)); }
inline void* HandleOf(NativeWindow window) { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

// The same life as the Windows control: the window lives until the control is deleted or it is
// destroyed from outside (its parent destroyed by the host: DestroyNotify, OnWindowDestroyed), and a
// control without a window draws nowhere. The control's own connection carries its window's events,
// which HandleEvents hands to the handlers (the host's idle call runs it). Requests that reach a window
// that is already gone come back as error events on that connection and are dropped: nothing ends the
// host's process, and no other client can be given the id, which belongs to this connection.
class CControl {
public:
    // Raises "MakeWindow: IsWindow == False" when the parent is no window of the display.
    CControl(NativeWindow parent, int width, int height);
    ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // Maps the window and shows the back buffer in it.
    virtual void Show();
    virtual void Paint();
    virtual void OnLButtonDown(int, int) {}
    virtual void OnLButtonUp(int, int) {}
    virtual void OnMouseMove(int, int) {}
    virtual void OnLButtonDblClk(int, int) {}
    virtual void Redraw();
    virtual void RenderBackground() {}
    virtual void OnWindowDestroyed();
    virtual void OnTick() {}

    // Handles every event queued on the control's connection.
    void HandleEvents();
    // Ticks come from the host's idle call on X11, which has no window timers.
    void StartTicks(int) {}
    // The press that starts a drag grabs the pointer for this window until the release (the server's
    // implicit grab), so both are empty.
    void CaptureMouse() {}
    void ReleaseMouse() {}

    NativeWindow Window() const { return window; }
    xcb_connection_t* Connection() const { return connection; }
    CBackBuffer* BackBuffer() const { return backBuffer; }
    int Width() const { return width; }
    int Height() const { return height; }

protected:
    int x = 0;
    int y = 0;
    int width;
    int height;
    NativeWindow window = XCB_NONE;
    ColorManager* colorManager = nullptr;  // none on X11
    bool drawBackground = false;
    CPicture* tilePicture = nullptr;  // not owned
    CBackBuffer* backBuffer = nullptr;  // owned

private:
    void MakeWindow(NativeWindow parent);
    void Dispatch(const xcb_generic_event_t& event);

    xcb_connection_t* connection = nullptr;
};
