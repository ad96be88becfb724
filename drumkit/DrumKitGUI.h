// The drum kit's editor: the background picture with a knob for each of 27 kit parameters (KnobLayout.h).
#pragma once

#include <memory>

#include "drumkit/DrumKitGUIReadout.h"
#include "drumkit/KitParameters.h"
#include "gui/LiteContainer.h"
#include "gui/LiteKnob.h"

class CDrumKit;
class CDrumKitInfo;

class CDrumKitGUI : public CLiteContainer {
public:
    // Sized by the info's background picture; raises the toolkit's errors.
    CDrumKitGUI(NativeWindow parent, CDrumKit* machine, CDrumKitInfo* info);
    ~CDrumKitGUI() override;

    // The parameter's knob, or null for a parameter without one.
    CLiteKnob* Knob(int parameter) const;
    // Shows a new value on the parameter's knob, if it has one, redrawing only the knob's rectangle.
    void MoveKnob(int parameter, double value);
    // The window's timer: knobs of changes made on other threads, and the readout's end.
    void OnTick() override;
    // A knob's "name value" while it is pressed or turned: shown in the centre panel.
    void OnControlText(CLiteControl* control, const char* text) override;
    // The background, and over its centre panel the readout while it shows.
    void DrawBackground(int left, int top, int right, int bottom, int width, int height) override;
    const CDrumKitReadout& Readout() const { return readout; }

private:
    void RedrawReadout();

    CDrumKit* machine;   // not owned
    CDrumKitInfo* info;  // not owned
    std::unique_ptr<CLiteKnob> knobs[kParameterCount];
    CDrumKitReadout readout;
};
