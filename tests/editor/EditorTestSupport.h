// Windows, pixels and a drum kit for the editor tests: a host-like parent window, message pumping, screen grabs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/Control.h"
#include "tests/editor/SceneSupport.h"

namespace editortest {

// A visible top-level window standing in for the window a host hands to the editor.
class CParentWindow {
public:
    CParentWindow();
    ~CParentWindow();
    CParentWindow(const CParentWindow&) = delete;
    CParentWindow& operator=(const CParentWindow&) = delete;

    HWND Handle() const { return window; }
    // Destroys the window now, as a host does when it closes its editor window.
    void Destroy();

private:
    HWND window;
};

// Handles whatever is queued for this thread.
void PumpMessages();

// Child windows of the control class under `parent`.
int CountControlWindows(HWND parent);

// Pixels read back from a device context.
CGrab GrabDC(HDC source, int width, int height);

LPARAM Point(int x, int y);

}  // namespace editortest
