// Cairo drawing for the artwork: an image surface, the DejaVu fonts through FreeType, text helpers, pixel export.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace artwork {

// The two DejaVu Sans faces, loaded from their files so that no font configuration can change the text.
class ArtFonts {
public:
    explicit ArtFonts(const std::string& fontDirectory);
    ~ArtFonts();
    ArtFonts(const ArtFonts&) = delete;
    ArtFonts& operator=(const ArtFonts&) = delete;

    cairo_font_face_t* Regular() const { return regular; }
    cairo_font_face_t* Bold() const { return bold; }

private:
    cairo_font_face_t* Load(const std::string& path, FT_Face* face);

    FT_Library library = nullptr;
    FT_Face regularFace = nullptr;
    FT_Face boldFace = nullptr;
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
};

class ArtCanvas {
public:
    ArtCanvas(int width, int height);
    ~ArtCanvas();
    ArtCanvas(const ArtCanvas&) = delete;
    ArtCanvas& operator=(const ArtCanvas&) = delete;

    cairo_t* Context() const { return context; }
    // Opaque rows, R, G, B per pixel.
    std::vector<uint8_t> RgbPixels() const;
    // Straight-alpha rows, R, G, B, A per pixel; fully transparent pixels carry `transparentRgb`.
    std::vector<uint8_t> RgbaPixels(uint32_t transparentRgb) const;

private:
    int width;
    int height;
    cairo_surface_t* surface;
    cairo_t* context;
};

void SetColor(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
void AddColorStop(cairo_pattern_t* pattern, double offset, uint32_t rgb, double alpha = 1.0);

// Text set on a baseline; letterSpacing pixels are added after every character but the last.
void SetFont(cairo_t* cr, cairo_font_face_t* face, double pixelSize);
double TextWidth(cairo_t* cr, const std::string& text, double letterSpacing = 0.0);
void ShowText(cairo_t* cr, double x, double baseline, const std::string& text, double letterSpacing = 0.0);
void ShowTextCentred(cairo_t* cr, double centreX, double baseline, const std::string& text, double letterSpacing = 0.0);

void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius);

}  // namespace artwork
