// Text set from a strip of pre-drawn glyphs, so the editor writes in the artwork's own font on every platform.
#pragma once

#include <memory>

#include "gui/Picture.h"

// The strip holds one cell per character from `first` on, left to right, each as wide as the character's
// advance. Its top row marks every cell's first column, and the end, with an opaque pixel; the glyphs, with
// alpha, stand on the rows below on a common baseline.
class CGlyphStrip {
public:
    // Raises "Glyph Strip Invalid" when the strip has no alpha or not `count` cells.
    CGlyphStrip(std::unique_ptr<CPicture> strip, char first, int count);

    // The text's width in pixels; characters the strip lacks take no room.
    int TextWidth(const char* text) const;
    // Rows of one line of text.
    int Height() const { return strip->height - 1; }
    // Blends the text into the canvas with its cells' top-left corner at (x, top), within the canvas's clip.
    void Draw(CPicture* canvas, int x, int top, const char* text) const;

private:
    int Cell(char character) const;

    std::unique_ptr<CPicture> strip;
    char first;
    int count;
    std::unique_ptr<int[]> cellStart;  // count + 1 columns: each cell's first, then the end
};
