// The editor's value readout: while a knob is pressed or turned, and a second after, the centre panel shows
// the parameter's name and value in the artwork's font.
#pragma once

#include <chrono>
#include <memory>

#include "gui/GlyphStrip.h"
#include "gui/Picture.h"

class CDrumKitReadout {
public:
    // Loads the panel and glyph pictures from the module; without them the readout stays dark.
    CDrumKitReadout();

    // Shows "name value" (the knob's text; the value is the part after the last blank).
    void Show(const char* text);
    // Runs on the editor's ticks; true when the readout has just gone and the panel must be redrawn.
    bool Tick(bool knobHeld);
    // Draws the readout into the canvas where the rectangle (right and bottom inclusive) meets the panel.
    void Draw(CPicture* canvas, int left, int top, int right, int bottom) const;
    bool Shown() const { return shown; }

private:
    using Clock = std::chrono::steady_clock;

    std::unique_ptr<CPicture> panel;
    std::unique_ptr<CGlyphStrip> glyphs;
    char name[128] = "";
    char value[128] = "";
    bool shown = false;
    Clock::time_point hideAt;
};
