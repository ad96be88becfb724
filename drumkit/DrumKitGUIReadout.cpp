// Composing the readout: the panel without its text, then the name and value lines centred on it.
#include "drumkit/DrumKitGUIReadout.h"

#include <cstdio>
#include <cstring>

#include "drumkit/KnobLayout.h"

namespace {
// Splits a knob's text into a name and a value and keeps both on the panel until a second after
// the knob is let go. Show stores the two lines and a deadline, Tick pushes the deadline on or
// ends the display, and Draw paints while the readout is shown. A null panel switches it all off,
// as Show then returns before setting the flag.
const int kPanelResource = 122;
const int kGlyphResource = 123;
// How long the readout stays after the knob is let go.
const auto kHoldAfterRelease = std::chrono::seconds(1);
}  // namespace

CDrumKitReadout::CDrumKitReadout() {
    try {
        panel = std::make_unique<CPicture>(kPanelResource);
        glyphs = std::make_unique<CGlyphStrip>(std::make_unique<CPicture>(kGlyphResource), kReadoutFirstGlyph,
                                               kReadoutGlyphCount);
        // Draw copies a full 104 by 80 area, so a picture of another size is dropped.
        if (panel->width != kReadoutPanel.width || panel->height != kReadoutPanel.height || panel->hasAlpha)
            panel.reset();
    } catch (const char*) {
        panel.reset();
    }
}

void CDrumKitReadout::Show(const char* text) {
    if (panel == nullptr) return;
    // "BD Tune 0.5" gives "BD Tune" and "0.5"; text without a blank becomes the name, with an
    // empty value.
    const char* lastBlank = std::strrchr(text, ' ');
    const size_t nameLength = lastBlank != nullptr ? size_t(lastBlank - text) : std::strlen(text);
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(nameLength), text);
    std::snprintf(value, sizeof value, "%s", lastBlank != nullptr ? lastBlank + 1 : "");
    shown = true;
    hideAt = Clock::now() + kHoldAfterRelease;
}

bool CDrumKitReadout::Tick(bool knobHeld) {
    if (!shown) return false;
    const Clock::time_point now = Clock::now();
    if (knobHeld) {
        // A held knob keeps moving the deadline, so the second counts from the last tick that saw
        // it held.
        hideAt = now + kHoldAfterRelease;
        return false;
    }
    if (now < hideAt) return false;
    shown = false;
    return true;
}

void CDrumKitReadout::Draw(CPicture* canvas, int left, int top, int right, int bottom) const {
    const CReadoutPlace& place = kReadoutPanel;
    if (!shown || right < place.x || left >= place.x + place.width || bottom < place.y || top >= place.y + place.height)
        return;
    panel->Blit(canvas, place.x, place.y, 0, 0, place.width, place.height);
    // A name 60 pixels wide starts at 136 + (104 - 60) / 2 = 158.
    glyphs->Draw(canvas, place.x + (place.width - glyphs->TextWidth(name)) / 2, place.y + place.nameTop, name);
    glyphs->Draw(canvas, place.x + (place.width - glyphs->TextWidth(value)) / 2, place.y + place.valueTop, value);
}
