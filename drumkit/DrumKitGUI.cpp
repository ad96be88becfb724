// The drum kit editor's knob layout, its construction and the kit's four ways into its editor.
#include "drumkit/DrumKitGUI.h"

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitInfo.h"
#include "drumkit/EditorSeam.h"
#include "gui/Picture.h"

// Rows at y = 64, 152, 240 and 328; a 56-pixel grid from x = 28 (bass and snare drum, rim shot and
// clap, hi-hats) and from x = 276 (toms, cymbals). The Balance parameters have no knob.
const CDrumKitGUI::KnobPlace CDrumKitGUI::kKnobLayout[kParameterCount] = {
    {28, 64},   // BD Tune
    {84, 64},   // BD Level
    {0, 0},     // BD Balance
    {140, 64},  // BD Attack
    {196, 64},  // BD Decay
    {28, 152},  // SD Tune
    {84, 152},  // SD Level
    {0, 0},     // SD Balance
    {140, 152}, // SD Tone
    {196, 152}, // SD Snappy
    {276, 64},  // LT Tune
    {332, 64},  // LT Level
    {0, 0},     // LT Balance
    {388, 64},  // LT Decay
    {276, 152}, // MT Tune
    {332, 152}, // MT Level
    {0, 0},     // MT Balance
    {388, 152}, // MT Decay
    {276, 240}, // HT Tune
    {332, 240}, // HT Level
    {0, 0},     // HT Balance
    {388, 240}, // HT Decay
    {28, 240},  // RS Level
    {0, 0},     // RS Balance
    {84, 240},  // CP Level
    {0, 0},     // CP Balance
    {28, 328},  // CH Level
    {0, 0},     // CH Balance
    {84, 328},  // CH Decay
    {140, 328}, // OH Level
    {0, 0},     // OH Balance
    {196, 328}, // OH Decay
    {276, 328}, // CC Level
    {0, 0},     // CC Balance
    {332, 328}, // CC Decay
    {388, 328}, // RC Level
    {0, 0},     // RC Balance
    {444, 328}, // RC Decay
};

CDrumKitGUI::CDrumKitGUI(HWND parent, CDrumKit* machine, CDrumKitInfo* info)
    : CLiteContainer(parent, info->Background()->width, info->Background()->height, info->Background()),
      machine(machine),
      info(info) {
    for (int i = 0; i < kParameterCount; ++i) {
        const KnobPlace& place = kKnobLayout[i];
        if (place.x == 0) continue;
        knobs[i] = std::make_unique<CLiteKnob>(this, place.x, place.y, info->KnobStrip(), machine, i);
        knobs[i]->visible = true;
        RedrawRect(place.x, place.y, knobs[i]->width, knobs[i]->height);
    }
    RedrawRect(0, 0, width, height);
    Show();
}

// Each knob leaves the list as it is deleted, before the container part goes.
CDrumKitGUI::~CDrumKitGUI() {
    for (std::unique_ptr<CLiteKnob>& knob : knobs) knob.reset();
}

CLiteKnob* CDrumKitGUI::Knob(int parameter) const {
    return static_cast<unsigned>(parameter) < kParameterCount ? knobs[parameter].get() : nullptr;
}

void CDrumKitGUI::MoveKnob(int parameter, double value) {
    CLiteKnob* knob = Knob(parameter);
    if (knob == nullptr) return;
    knob->value = value;
    RedrawRect(knob->x, knob->y, knob->width, knob->height);
}

// The kit's editor calls come from the host's side: nothing the toolkit or the decoder raises may
// travel back through them. An editor that cannot be made is simply not there.
CDrumKitGUI* CreateDrumKitEditor(WindowHandle parent, CDrumKit* kit, CDrumKitInfo* info) {
    if (info == nullptr || info->Background() == nullptr || info->KnobStrip() == nullptr) return nullptr;
    try {
        return new CDrumKitGUI(static_cast<HWND>(parent), kit, info);
    } catch (...) {
        return nullptr;
    }
}

void DestroyDrumKitEditor(CDrumKitGUI* editor) { delete editor; }

WindowHandle DrumKitEditorWindow(CDrumKitGUI* editor) { return editor != nullptr ? editor->Window() : nullptr; }

void MoveDrumKitEditorKnob(CDrumKitGUI* editor, int parameter, double value) {
    if (editor == nullptr) return;
    try {
        editor->MoveKnob(parameter, value);
    } catch (...) {
    }
}
