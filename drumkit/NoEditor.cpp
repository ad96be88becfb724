// The kit's editor operations in a build without an editor: no window is ever made.
#include "drumkit/EditorSeam.h"

CDrumKitGUI* CreateDrumKitEditor(WindowHandle, CDrumKit*, CDrumKitInfo*) { return nullptr; }

void DestroyDrumKitEditor(CDrumKitGUI*) {}

WindowHandle DrumKitEditorWindow(CDrumKitGUI*) { return nullptr; }

void MoveDrumKitEditorKnob(CDrumKitGUI*, int, double) {}
