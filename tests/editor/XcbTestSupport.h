// The X11 side of the editor tests: a host-like parent window on a connection of the test's own, events
// sent to the editor's window, and the pixels of windows and pixmaps.
#pragma once

#include <xcb/xcb.h>

#include <vector>

#include "machine/Machine.h"
#include "tests/editor/SceneSupport.h"

namespace editortest {

// The test's own connection to the display (DISPLAY), made at first use.
xcb_connection_t* TestConnection();
// Waits until the server has handled everything sent on the connection so far.
void Sync(xcb_connection_t* connection);

// A mapped top-level window standing in for the window a host hands to the editor.
class CParentWindow {
public:
    CParentWindow();
    ~CParentWindow();
    CParentWindow(const CParentWindow&) = delete;
    CParentWindow& operator=(const CParentWindow&) = delete;

    xcb_window_t Id() const { return window; }
    WindowHandle Handle() const;
    // Destroys the window now, as a host does when it closes its editor window.
    void Destroy();

private:
    xcb_window_t window;
};

std::vector<xcb_window_t> ChildrenOf(xcb_window_t window);
bool WindowExists(xcb_window_t window);

// The left button pressed, moved with and released at (x, y) of the window, sent as the server's events
// would come; each waits until the server has delivered it.
void SendPress(xcb_window_t window, int x, int y);
void SendMove(xcb_window_t window, int x, int y);
void SendRelease(xcb_window_t window, int x, int y);

// The pixels of a window or pixmap (depth 24, the display's default).
CGrab GrabDrawable(xcb_drawable_t drawable, int width, int height);
// Fills the whole of a window or pixmap with one colour.
void FillDrawable(xcb_drawable_t drawable, int width, int height, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace editortest
