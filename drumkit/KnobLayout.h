// Where the drum kit editor puts each parameter's knob; portable, so tools that drive the editor know it too.
#pragma once

#include "drumkit/KitParameters.h"

// Top-left corner of a knob in editor pixels; x = 0 means the parameter has no knob.
struct CKnobPlace {
    int x;
    int y;
};

// One frame of the knob strip, and so one knob's rectangle.
constexpr int kKnobFrameWidth = 32;
constexpr int kKnobFrameHeight = 38;

// Rows at y = 64, 152, 240 and 328; a 56-pixel grid from x = 28 (bass and snare drum, rim shot and
// clap, hi-hats) and from x = 276 (toms, cymbals). The Balance parameters have no knob.
inline constexpr CKnobPlace kKnobLayout[kParameterCount] = {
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

// The centre panel (beside the rim shot and clap) where a knob being turned shows its parameter's name and
// value, each on a line of the readout glyph strip; the lines' tops are counted from the panel's top.
struct CReadoutPlace {
    int x;
    int y;
    int width;
    int height;
    int nameTop;
    int valueTop;
};
inline constexpr CReadoutPlace kReadoutPanel = {136, 218, 104, 80, 28, 48};
// The glyph strip covers the printable ASCII characters, in order.
constexpr char kReadoutFirstGlyph = ' ';
constexpr char kReadoutLastGlyph = '~';
constexpr int kReadoutGlyphCount = kReadoutLastGlyph - kReadoutFirstGlyph + 1;
