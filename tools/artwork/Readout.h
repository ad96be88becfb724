// The pictures of the editor's value readout: the centre panel without its text, and the glyph strip its
// text is set from.
#pragma once

#include <cstdint>
#include <vector>

namespace artwork {

class ArtFonts;

struct ArtPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // R, G, B (and A) rows
};

// R, G, B: the readout panel's rectangle of the background, its text left out.
ArtPicture DrawReadoutPanel(const ArtFonts& fonts);
// R, G, B, A: the printable ASCII characters in the badge's bold face and colour, one cell each, left to
// right, as wide as the character's advance. Row 0 marks each cell's first column (and the end) with an
// opaque pixel; the glyphs stand on rows 1 and below with their baseline at the same row.
ArtPicture DrawReadoutGlyphs(const ArtFonts& fonts);
// R, G, B: the panel as the readout should show a name and a value, drawn by cairo itself straight onto
// the panel with each glyph where the editor sets it; the editor tests compare their pixels with it.
ArtPicture DrawReadoutReference(const ArtFonts& fonts, const char* name, const char* value);

}  // namespace artwork
