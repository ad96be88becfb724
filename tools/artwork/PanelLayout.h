// Where the editor's knobs sit and how the artwork groups and labels them (knob corners as the editor places them).
#pragma once

namespace artwork {

constexpr int kEditorWidth = 504;
constexpr int kEditorHeight = 392;
constexpr int kKnobWidth = 32;
constexpr int kKnobHeight = 38;
constexpr int kKnobFrames = 61;
constexpr int kParameterCount = 38;

// Knob rows and columns: four rows 88 pixels apart, two halves on a 56-pixel grid.
constexpr int kFirstKnobRowY = 64;
constexpr int kKnobRowPitch = 88;
constexpr int kLeftHalfX = 28;
constexpr int kRightHalfX = 276;
constexpr int kKnobColumnPitch = 56;

struct PanelKnob {
    int parameter;
    const char* label;
};

struct PanelGroup {
    const char* title;
    int row;
    bool rightHalf;
    int knobCount;
    PanelKnob knobs[4];
    // Knobs in pairs (closed/open hat, crash/ride): a divider between the second and third knob.
    bool pairs;
};

constexpr PanelGroup kPanelGroups[] = {
    {"BASS DRUM", 0, false, 4, {{0, "Tune"}, {1, "Level"}, {3, "Attack"}, {4, "Decay"}}, false},
    {"SNARE DRUM", 1, false, 4, {{5, "Tune"}, {6, "Level"}, {8, "Tone"}, {9, "Snappy"}}, false},
    {"RIM & CLAP", 2, false, 2, {{22, "Rim Level"}, {24, "Clap Level"}}, false},
    {"HI-HAT", 3, false, 4, {{26, "Closed"}, {28, "Decay"}, {29, "Open"}, {31, "Decay"}}, true},
    {"LOW TOM", 0, true, 3, {{10, "Tune"}, {11, "Level"}, {13, "Decay"}}, false},
    {"MID TOM", 1, true, 3, {{14, "Tune"}, {15, "Level"}, {17, "Decay"}}, false},
    {"HIGH TOM", 2, true, 3, {{18, "Tune"}, {19, "Level"}, {21, "Decay"}}, false},
    {"CYMBALS", 3, true, 4, {{32, "Crash"}, {34, "Decay"}, {35, "Ride"}, {37, "Decay"}}, true},
};

inline int KnobX(const PanelGroup& group, int column) {
    return (group.rightHalf ? kRightHalfX : kLeftHalfX) + column * kKnobColumnPitch;
}
inline int KnobY(const PanelGroup& group) { return kFirstKnobRowY + group.row * kKnobRowPitch; }

}  // namespace artwork
