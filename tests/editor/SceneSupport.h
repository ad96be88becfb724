// What the editor tests of both window systems share: the editor's measures, a kit to open it on, and the
// pictures it should show.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitGUI.h"
#include "drumkit/DrumKitInfo.h"
#include "gui/Picture.h"
#include "plugin/vst/VstInterface.h"
#include "tests/support/TestHost.h"

namespace editortest {

constexpr int kEditorWidth = 504;
constexpr int kEditorHeight = 392;
constexpr int kKnobWidth = 32;
constexpr int kKnobHeight = 38;

// Pixels read back from a window or its back buffer: R, G, B per pixel, rows from the top.
struct CGrab {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};

// True when the rectangle holds the same colours in both.
bool SameRect(const CPicture& a, const CPicture& b, int x, int y, int width, int height);
bool SameRect(const CGrab& grab, const CPicture& picture, int x, int y, int width, int height);

// What a knob at (x, y) showing `frame` looks like: the strip's frame blended over the background.
std::unique_ptr<CPicture> ExpectedKnobScene(CDrumKitInfo& info, int x, int y, int frame);
// The whole editor with every knob at its parameter's current value.
std::unique_ptr<CPicture> ExpectedEditor(CDrumKit& kit, CDrumKitInfo& info);

// A kit with its info, run by a test host; its editor opens in the kit's own way.
struct CKitRig {
    CKitRig() : info(&host), kit(&host, &info) {}
    CDrumKitGUI* Open(WindowHandle parent) {
        kit.CreateGUI(parent);
        return kit.Editor();
    }
    CTestHost host;
    CDrumKitInfo info;
    CDrumKit kit;
};

// What each window system's support gives the portable tests, all on the editor's thread: the left
// button as the window system reports it to the editor's window, the host's idle call after the events
// have arrived, and the pixels the editor's window shows.
void PressAt(CDrumKit& kit, int x, int y);
void MoveTo(CDrumKit& kit, int x, int y);
void ReleaseAt(CDrumKit& kit, int x, int y);
void IdleEditor(CDrumKit& kit);
CGrab GrabEditorWindow(CDrumKitGUI* editor);

// A VST host callback that answers 44100 Hz and 512 frames and records every automation it is told of.
struct CHostAutomation {
    AEffect* effect;
    int32_t index;
    float value;
};
extern std::vector<CHostAutomation> hostAutomations;
intptr_t VST_CALL RecordingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt);

}  // namespace editortest
