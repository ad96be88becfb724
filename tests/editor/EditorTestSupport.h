// Windows, pixels and a drum kit for the editor tests: a host-like parent window, message pumping, screen grabs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitGUI.h"
#include "drumkit/DrumKitInfo.h"
#include "gui/Control.h"
#include "gui/Picture.h"
#include "tests/support/TestHost.h"

namespace editortest {

constexpr int kEditorWidth = 504;
constexpr int kEditorHeight = 392;
constexpr int kKnobWidth = 32;
constexpr int kKnobHeight = 38;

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

// Pixels read back from a device context: R, G, B per pixel, rows from the top.
struct CGrab {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};
CGrab GrabDC(HDC source, int width, int height);

// True when the rectangle of the grab holds the same colours as the picture at the same place.
bool SameRect(const CGrab& grab, const CPicture& picture, int x, int y, int width, int height);
bool SameRect(const CPicture& a, const CPicture& b, int x, int y, int width, int height);

// What a knob at (x, y) showing `frame` looks like: the strip's frame blended over the background.
std::unique_ptr<CPicture> ExpectedKnobScene(CDrumKitInfo& info, int x, int y, int frame);

// A kit with its info, run by a test host; its editor opens in the kit's own way.
struct CKitRig {
    CKitRig() : info(&host), kit(&host, &info) {}
    CDrumKitGUI* Open(HWND parent) {
        kit.CreateGUI(parent);
        return kit.Editor();
    }
    CTestHost host;
    CDrumKitInfo info;
    CDrumKit kit;
};

LPARAM Point(int x, int y);

}  // namespace editortest
