// Cairo surface, FreeType fonts and text helpers of the artwork generator.
#include "tools/artwork/ArtCanvas.h"

#include <cairo-ft.h>

#include <cmath>
#include <stdexcept>

namespace artwork {

// Holds the artwork's fonts and image surface, draws text and shapes through a cairo context, and
// turns the finished surface into byte rows. Callers draw through the canvas's context with the
// free functions, then ask for RGB or RGBA rows, which are copies and outlive the canvas. Colour,
// font and path are state of that context, so a font must be set before text is measured or shown,
// and a width holds only for the font it was measured with.
ArtFonts::ArtFonts(const std::string& fontDirectory) {
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType did not start");
    regular = Load(fontDirectory + "/DejaVuSans.ttf", &regularFace);
    bold = Load(fontDirectory + "/DejaVuSans-Bold.ttf", &boldFace);
}

// Cairo's font faces use the FreeType faces without owning them, so they are released first. The
// library goes last, because closing it also discards any face still open.
ArtFonts::~ArtFonts() {
    cairo_font_face_destroy(regular);
    cairo_font_face_destroy(bold);
    if (regularFace != nullptr) FT_Done_Face(regularFace);
    if (boldFace != nullptr) FT_Done_Face(boldFace);
    FT_Done_FreeType(library);
}

cairo_font_face_t* ArtFonts::Load(const std::string& path, FT_Face* face) {
    if (FT_New_Face(library, path.c_str(), 0, face) != 0) throw std::runtime_error("cannot load font " + path);
    return cairo_ft_font_face_create_for_ft_face(*face, 0);
}

// Members are initialised in the header's order, surface before context, so cairo_create gets a
// finished surface.
ArtCanvas::ArtCanvas(int width, int height)
    : width(width),
      height(height),
      surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context(cairo_create(surface)) {
    // Grey anti-aliasing and light hinting: crisp small text that does not depend on a display's subpixels.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

ArtCanvas::~ArtCanvas() {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

// Drops alpha without undoing the premultiplication, so the colours are the drawn ones only where
// the surface is opaque.
std::vector<uint8_t> ArtCanvas::RgbPixels() const {
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> out;
    out.reserve(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // A pixel is a native 32-bit word with alpha on top, so shifts work on any byte order:
        // 0xFF336699 yields 0x33, 0x66, 0x99. Rows are found by stride, which may exceed width *
        // 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            out.push_back(uint8_t(row[x] >> 16));
            out.push_back(uint8_t(row[x] >> 8));
            out.push_back(uint8_t(row[x]));
        }
    }
    return out;
}

std::vector<uint8_t> ArtCanvas::RgbaPixels(uint32_t transparentRgb) const {
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> out;
    out.reserve(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha = row[x] >> 24;
            // Zero alpha holds no colour to recover and would divide by zero below.
            if (alpha == 0) {
                out.insert(out.end(), {uint8_t(transparentRgb >> 16), uint8_t(transparentRgb >> 8), uint8_t(transparentRgb), 0});
                continue;
            }
            // Cairo stores premultiplied colour; the editor blends straight alpha.
            for (int shift : {16, 8, 0}) {
                const uint32_t premultiplied = (row[x] >> shift) & 0xFF;
                // Adding alpha / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 =
                // 128. The cap keeps a channel above its alpha from wrapping in the byte.
                out.push_back(uint8_t(std::min<uint32_t>(255, (premultiplied * 255 + alpha / 2) / alpha)));
            }
            out.push_back(uint8_t(alpha));
        }
    }
    return out;
}

void SetColor(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void AddColorStop(cairo_pattern_t* pattern, double offset, uint32_t rgb, double alpha) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                      (rgb & 0xFF) / 255.0, alpha);
}

void SetFont(cairo_t* cr, cairo_font_face_t* face, double pixelSize) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, pixelSize);
}

double TextWidth(cairo_t* cr, const std::string& text, double letterSpacing) {
    double width = 0.0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char glyph[2] = {text[i], 0};
        cairo_text_extents_t extents;
        cairo_text_extents(cr, glyph, &extents);
        width += extents.x_advance + (i + 1 < text.size() ? letterSpacing : 0.0);
    }
    return width;
}

void ShowText(cairo_t* cr, double x, double baseline, const std::string& text, double letterSpacing) {
    if (letterSpacing == 0.0) {
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, text.c_str());
        return;
    }
    // Spaced text advances by the same extents that TextWidth sums, so a measured width matches
    // what is drawn.
    for (char character : text) {
        const char glyph[2] = {character, 0};
        cairo_text_extents_t extents;
        cairo_text_extents(cr, glyph, &extents);
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, glyph);
        x += extents.x_advance + letterSpacing;
    }
}

void ShowTextCentred(cairo_t* cr, double centreX, double baseline, const std::string& text, double letterSpacing) {
    // Whole-pixel start, so centred labels are as crisp as left-aligned ones.
    const double x = std::round(centreX - TextWidth(cr, text, letterSpacing) / 2.0);
    ShowText(cr, x, baseline, text, letterSpacing);
}

// Only builds the path; the caller fills or strokes it. Cairo joins successive arcs with straight
// edges, and the new sub-path keeps an earlier current point from being joined to the first
// corner.
void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius) {
    const double quarter = M_PI / 2.0;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -quarter, 0.0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0.0, quarter);
    cairo_arc(cr, x + radius, y + height - radius, radius, quarter, 2.0 * quarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2.0 * quarter, 3.0 * quarter);
    cairo_close_path(cr);
}

}  // namespace artwork
