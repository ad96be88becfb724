// Draws the readout's pictures with the same fonts and colours as the centre panel of the background.
#include "tools/artwork/Readout.h"

#include <algorithm>
#include <cmath>

#include "drumkit/KnobLayout.h"
#include "tools/artwork/ArtCanvas.h"
#include "tools/artwork/Background.h"
#include "tools/artwork/PanelLayout.h"

namespace artwork {
namespace {
// The badge's own title text: DejaVu Sans Bold in its light grey, a size the longest name fits in.
constexpr double kGlyphPixels = 13.0;
constexpr uint32_t kGlyphColor = 0xDCE0E5;

}  // namespace

ArtPicture DrawReadoutPanel(const ArtFonts& fonts) {
    const std::vector<uint8_t> whole = DrawBackground(fonts, false);
    const CReadoutPlace& place = kReadoutPanel;
    ArtPicture panel;
    panel.width = place.width;
    panel.height = place.height;
    for (int row = place.y; row < place.y + place.height; ++row) {
        const auto start = whole.begin() + (size_t(row) * kEditorWidth + place.x) * 3;
        panel.pixels.insert(panel.pixels.end(), start, start + place.width * 3);
    }
    return panel;
}

namespace {

// The cells of the printable characters, as wide as their advances rounded to whole pixels, and the line.
struct GlyphCells {
    int ascent;
    int rows;
    int start[kReadoutGlyphCount + 1];
};

GlyphCells MeasureGlyphs(cairo_t* cr) {
    GlyphCells cells;
    cairo_font_extents_t line;
    cairo_font_extents(cr, &line);
    cells.ascent = static_cast<int>(std::ceil(line.ascent));
    cells.rows = cells.ascent + static_cast<int>(std::ceil(line.descent));
    cells.start[0] = 0;
    for (int i = 0; i < kReadoutGlyphCount; ++i) {
        const char glyph[2] = {static_cast<char>(kReadoutFirstGlyph + i), 0};
        cairo_text_extents_t extents;
        cairo_text_extents(cr, glyph, &extents);
        cells.start[i + 1] = cells.start[i] + std::max(1, static_cast<int>(std::lround(extents.x_advance)));
    }
    return cells;
}

// One glyph kept to its cell, so the cells can be set side by side in any order.
void ShowGlyph(cairo_t* cr, const GlyphCells& cells, char character, int x, int top) {
    const int i = character - kReadoutFirstGlyph;
    const char glyph[2] = {character, 0};
    cairo_save(cr);
    cairo_rectangle(cr, x, top, cells.start[i + 1] - cells.start[i], cells.rows);
    cairo_clip(cr);
    cairo_move_to(cr, x, top + cells.ascent);
    cairo_show_text(cr, glyph);
    cairo_restore(cr);
}

// A line centred on the panel, glyph by glyph at whole pixels, as the editor sets it.
void ShowLine(cairo_t* cr, const GlyphCells& cells, const char* text, int top) {
    int width = 0;
    for (const char* c = text; *c != '\0'; ++c) width += cells.start[*c - kReadoutFirstGlyph + 1] - cells.start[*c - kReadoutFirstGlyph];
    int x = (kReadoutPanel.width - width) / 2;
    for (const char* c = text; *c != '\0'; ++c) {
        ShowGlyph(cr, cells, *c, x, top);
        x += cells.start[*c - kReadoutFirstGlyph + 1] - cells.start[*c - kReadoutFirstGlyph];
    }
}

}  // namespace

ArtPicture DrawReadoutGlyphs(const ArtFonts& fonts) {
    ArtCanvas measure(1, 1);
    SetFont(measure.Context(), fonts.Bold(), kGlyphPixels);
    const GlyphCells cells = MeasureGlyphs(measure.Context());

    ArtPicture strip;
    strip.width = cells.start[kReadoutGlyphCount] + 1;
    strip.height = cells.rows + 1;
    ArtCanvas canvas(strip.width, strip.height);
    cairo_t* cr = canvas.Context();
    SetFont(cr, fonts.Bold(), kGlyphPixels);
    SetColor(cr, kGlyphColor);
    for (int i = 0; i <= kReadoutGlyphCount; ++i) {
        cairo_rectangle(cr, cells.start[i], 0, 1, 1);
        cairo_fill(cr);
    }
    for (int i = 0; i < kReadoutGlyphCount; ++i)
        ShowGlyph(cr, cells, static_cast<char>(kReadoutFirstGlyph + i), cells.start[i], 1);
    strip.pixels = canvas.RgbaPixels(kGlyphColor);
    return strip;
}

ArtPicture DrawReadoutReference(const ArtFonts& fonts, const char* name, const char* value) {
    ArtPicture picture = DrawReadoutPanel(fonts);
    ArtCanvas canvas(picture.width, picture.height);
    cairo_t* cr = canvas.Context();
    cairo_surface_t* panel = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    uint8_t* data = cairo_image_surface_get_data(panel);
    const int stride = cairo_image_surface_get_stride(panel);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* rgb = &picture.pixels[(size_t(y) * picture.width + x) * 3];
            reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] = uint32_t(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
        }
    cairo_surface_mark_dirty(panel);
    cairo_set_source_surface(cr, panel, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(panel);
    SetFont(cr, fonts.Bold(), kGlyphPixels);
    SetColor(cr, kGlyphColor);
    const GlyphCells cells = MeasureGlyphs(cr);
    ShowLine(cr, cells, name, kReadoutPanel.nameTop);
    ShowLine(cr, cells, value, kReadoutPanel.valueTop);
    picture.pixels = canvas.RgbPixels();
    return picture;
}

}  // namespace artwork
