// What the kit needs of its editor, so the kit's code does not depend on the window toolkit.
#pragma once

#include "machine/Machine.h"

class CDrumKit;
class CDrumKitGUI;
class CDrumKitInfo;

// CreateDrumKitEditor answers null when the editor cannot be made (no pictures, or a window toolkit failure,
// which the toolkit has already reported); the others accept null.
CDrumKitGUI* CreateDrumKitEditor(WindowHandle parent, CDrumKit* kit, CDrumKitInfo* info);
void DestroyDrumKitEditor(CDrumKitGUI* editor);
WindowHandle DrumKitEditorWindow(CDrumKitGUI* editor);
// Moves the parameter's knob, if it has one, and redraws only the knob's rectangle.
void MoveDrumKitEditorKnob(CDrumKitGUI* editor, int parameter, double value);
// The host's idle call: the editor window's queued events, where the window system leaves them to the
// plug-in, then what the editor's timer does (knobs of other threads' changes, the readout's end).
void IdleDrumKitEditor(CDrumKitGUI* editor);
