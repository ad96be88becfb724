// Cairo drawing of the waveform and the spectrogram.
#include "tools/voice-pictures/VoicePicture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/voice-pictures/Spectrogram.h"

namespace {
// Draws one picture of a signal and writes it as a PNG, with heading, waveform, spectrogram and
// time axis from top to bottom. DrawVoicePicture owns the cairo surface and context and passes the
// context to the helpers; text takes whatever colour and font face the context holds, so both are
// set before Label is called. The peak is measured first because the heading and the waveform's
// scale share it. Both plots and the axis span the same 506 columns (560 - 44 - 10), so a moment
// has the same x in all three.
constexpr int kWidth = 560;
constexpr int kHeight = 270;
constexpr int kLeft = 44;    // room for the axis labels
constexpr int kRight = 10;
constexpr int kTitleHeight = 24;
constexpr int kWaveTop = kTitleHeight;
constexpr int kWaveHeight = 90;
constexpr int kSpectrumTop = kWaveTop + kWaveHeight + 8;
constexpr int kSpectrumHeight = 120;
constexpr double kLowestHertz = 30;
constexpr double kHighestHertz = 20000;
constexpr double kFloorDecibels = -100;
constexpr int kFrameSize = 1024;
constexpr int kHop = 128;

// One stop of the colour ramp, position and colour parts all from 0 to 1. The table must rise
// strictly in `at`, because HeatColour divides by the distance between neighbours.
struct CColourStop {
    double at;
    double r, g, b;
};

// Dark blue through purple and orange to pale yellow, from the floor to full scale.
const CColourStop kHeatStops[] = {
    {0.0, 0.02, 0.02, 0.08}, {0.35, 0.25, 0.05, 0.45}, {0.6, 0.75, 0.2, 0.35},
    {0.8, 0.98, 0.55, 0.1},  {1.0, 1.0, 0.98, 0.7},
};

// Blends the two stops around the level. At -50 dB t is 0.5, between the stops at 0.35 and 0.6, so
// f is 0.6 and the bytes are 140, 35, 99. Levels outside -100..0 dB take the end colours.
void HeatColour(double decibels, uint8_t* rgb) {
    const double t = std::clamp((decibels - kFloorDecibels) / -kFloorDecibels, 0.0, 1.0);
    std::size_t i = 1;
    while (i + 1 < std::size(kHeatStops) && kHeatStops[i].at < t) ++i;
    const CColourStop& a = kHeatStops[i - 1];
    const CColourStop& b = kHeatStops[i];
    const double f = (t - a.at) / (b.at - a.at);
    rgb[0] = static_cast<uint8_t>(255 * (a.r + f * (b.r - a.r)));
    rgb[1] = static_cast<uint8_t>(255 * (a.g + f * (b.g - a.g)));
    rgb[2] = static_cast<uint8_t>(255 * (a.b + f * (b.b - a.b)));
}

double PeakOf(const std::vector<double>& samples) {
    double peak = 0;
    for (double s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

void Label(cairo_t* cr, double x, double y, const std::string& text, double size = 10) {
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// Min and max of each pixel column, so short transients stay visible; the scale is the voice's own peak.
void DrawWaveform(cairo_t* cr, const std::vector<double>& samples, double peak) {
    const int plotWidth = kWidth - kLeft - kRight;
    const double middle = kWaveTop + kWaveHeight / 2.0;
    // The peak reaches 43 pixels from the middle, two short of the edge; silence has peak 0 and is
    // divided by 1 instead.
    const double scale = (kWaveHeight / 2.0 - 2) / (peak > 0 ? peak : 1);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
    cairo_rectangle(cr, kLeft, kWaveTop, plotWidth, kWaveHeight);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.35, 0.85, 0.75);
    cairo_set_line_width(cr, 1);
    for (int x = 0; x < plotWidth; ++x) {
        // Integer shares of the signal: of 35280 samples, column 0 gets 0 to 68 and column 1 gets
        // 69 to 138. A signal shorter than the plot repeats samples, since from + 1 keeps each
        // range from being empty.
        const std::size_t from = samples.size() * x / plotWidth;
        const std::size_t to = std::max(from + 1, samples.size() * (x + 1) / plotWidth);
        double low = 0, high = 0;
        for (std::size_t i = from; i < to && i < samples.size(); ++i) {
            low = std::min(low, samples[i]);
            high = std::max(high, samples[i]);
        }
        cairo_move_to(cr, kLeft + x + 0.5, middle - high * scale);
        // The extra half pixel gives a silent column some length; a zero-length line would not
        // show.
        cairo_line_to(cr, kLeft + x + 0.5, middle - low * scale + 0.5);
    }
    cairo_stroke(cr);
}

void DrawSpectrogram(cairo_t* cr, const std::vector<double>& samples, int sampleRate) {
    const int plotWidth = kWidth - kLeft - kRight;
    const CSpectrogram spectrogram = ComputeSpectrogram(samples, kFrameSize, kHop);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, plotWidth, kSpectrumHeight);
    unsigned char* pixels = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const double octaves = std::log2(kHighestHertz / kLowestHertz);
    for (int x = 0; x < plotWidth && !spectrogram.dB.empty(); ++x) {
        const std::size_t frame = std::min(spectrogram.dB.size() - 1, spectrogram.dB.size() * x / plotWidth);
        const std::vector<double>& bins = spectrogram.dB[frame];
        for (int y = 0; y < kSpectrumHeight; ++y) {
            // Rows are evenly spaced in octaves, from 20000 Hz at y = 0 down to 30 Hz in the last
            // row.
            const double hertz = kLowestHertz * std::exp2(octaves * (kSpectrumHeight - 1 - y) / (kSpectrumHeight - 1));
            // A fractional bin: at a 44100 Hz rate, 1000 Hz falls on 23.2, so the level is bin 23
            // plus about 0.22 of the step to bin 24. At low rates the upper rows pass the last
            // bin, and the clamps below hold them at its level.
            const double bin = hertz * kFrameSize / sampleRate;
            const std::size_t k = std::min(bins.size() - 1, static_cast<std::size_t>(bin));
            const double f = std::min(1.0, bin - k);
            const double level = bins[k] + f * (bins[std::min(bins.size() - 1, k + 1)] - bins[k]);
            uint8_t rgb[3];
            HeatColour(level, rgb);
            // The stride counts bytes, so the row is found before the cast to 32-bit pixels.
            uint32_t* pixel = reinterpret_cast<uint32_t*>(pixels + y * stride) + x;
            *pixel = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
        }
    }
    // Cairo has to be told that the pixels were written directly before it uses the surface as a
    // source.
    cairo_surface_mark_dirty(image);
    cairo_set_source_surface(cr, image, kLeft, kSpectrumTop);
    cairo_paint(cr);
    cairo_surface_destroy(image);

    cairo_set_source_rgb(cr, 0.75, 0.75, 0.78);
    for (double hertz : {100.0, 1000.0, 10000.0}) {
        // The inverse of the row formula above: 1000 Hz lands about 54.8 rows below the plot's
        // top.
        const double y = kSpectrumTop + (kSpectrumHeight - 1) * (1 - std::log2(hertz / kLowestHertz) / octaves);
        Label(cr, 6, y + 3, hertz >= 1000 ? std::to_string(static_cast<int>(hertz / 1000)) + " kHz"
                                          : std::to_string(static_cast<int>(hertz)) + " Hz");
        cairo_move_to(cr, kLeft - 4, y + 0.5);
        cairo_line_to(cr, kLeft, y + 0.5);
        cairo_stroke(cr);
    }
}

void DrawTimeAxis(cairo_t* cr, double seconds) {
    const int plotWidth = kWidth - kLeft - kRight;
    const double step = seconds > 1.5 ? 0.5 : 0.1;
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.78);
    const double axis = kSpectrumTop + kSpectrumHeight;
    // The small margin keeps the last tick when rounding puts it past the end, as 3 * 0.1 comes
    // out slightly above 0.3.
    for (int i = 0; i * step <= seconds + 1e-9; ++i) {
        const double x = kLeft + plotWidth * (i * step) / seconds;
        cairo_move_to(cr, x + 0.5, axis);
        cairo_line_to(cr, x + 0.5, axis + 4);
        cairo_stroke(cr);
        char text[16];
        std::snprintf(text, sizeof text, "%.1f s", i * step);
        if (i % (step < 0.5 ? 2 : 1) == 0) Label(cr, x - 10, axis + 15, text);
    }
}
}  // namespace

bool DrawVoicePicture(const std::string& title, const std::vector<double>& samples, int sampleRate,
                      const std::string& pngPath) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const double peak = PeakOf(samples);
    char heading[160];
    // The tiny addend keeps the logarithm finite: silence reads as -600.0 dBFS.
    std::snprintf(heading, sizeof heading, "%s   peak %+.1f dBFS", title.c_str(), 20 * std::log10(peak + 1e-30));
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    Label(cr, kLeft, 16, heading, 13);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    DrawWaveform(cr, samples, peak);
    DrawSpectrogram(cr, samples, sampleRate);
    DrawTimeAxis(cr, static_cast<double>(samples.size()) / sampleRate);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}
