// The drum kit editor: its construction with one knob per laid-out parameter, and the kit's four ways into it.
#include "drumkit/DrumKitGUI.h"

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitInfo.h"
#include "drumkit/EditorSeam.h"
#include "drumkit/KnobLayout.h"
#include "gui/Picture.h"

namespace {
// How often the window's timer shows the knobs of changes from other threads: about 30 times a second.
const int kTickMilliseconds = 33;
}  // namespace

CDrumKitGUI::CDrumKitGUI(NativeWindow parent, CDrumKit* machine, CDrumKitInfo* info)
    : CLiteContainer(parent, info->Background()->width, info->Background()->height, info->Background()),
      machine(machine),
      info(info) {
    for (int i = 0; i < kParameterCount; ++i) {
        const CKnobPlace& place = kKnobLayout[i];
        if (place.x == 0) continue;
        knobs[i] = std::make_unique<CLiteKnob>(this, place.x, place.y, info->KnobStrip(), machine, i);
        knobs[i]->visible = true;
        RedrawRect(place.x, place.y, knobs[i]->width, knobs[i]->height);
    }
    RedrawRect(0, 0, width, height);
    Show();
    StartTicks(kTickMilliseconds);
}

void CDrumKitGUI::OnTick() {
    machine->ShowPendingKnobs();
    if (readout.Tick(CapturedControl() != nullptr)) RedrawReadout();
}

void CDrumKitGUI::OnControlText(CLiteControl*, const char* text) {
    readout.Show(text);
    if (readout.Shown()) RedrawReadout();
}

void CDrumKitGUI::RedrawReadout() {
    RedrawRect(kReadoutPanel.x, kReadoutPanel.y, kReadoutPanel.width, kReadoutPanel.height);
}

void CDrumKitGUI::DrawBackground(int left, int top, int right, int bottom, int areaWidth, int areaHeight) {
    CLiteContainer::DrawBackground(left, top, right, bottom, areaWidth, areaHeight);
    readout.Draw(DrawingCanvas(), left, top, right, bottom);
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
        return new CDrumKitGUI(NativeWindowOf(parent), kit, info);
    } catch (...) {
        return nullptr;
    }
}

void DestroyDrumKitEditor(CDrumKitGUI* editor) { delete editor; }

WindowHandle DrumKitEditorWindow(CDrumKitGUI* editor) { return editor != nullptr ? HandleOf(editor->Window()) : nullptr; }

void MoveDrumKitEditorKnob(CDrumKitGUI* editor, int parameter, double value) {
    if (editor == nullptr) return;
    try {
        editor->MoveKnob(parameter, value);
    } catch (...) {
    }
}

void IdleDrumKitEditor(CDrumKitGUI* editor) {
    if (editor == nullptr) return;
    try {
        editor->HandleEvents();
        editor->OnTick();
    } catch (...) {
    }
}
