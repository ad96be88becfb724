// vorbix-artwork: draws the editor's background and knob strip, or previews the editor composed from them.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/Picture.h"
#include "tools/artwork/ArtCanvas.h"
#include "tools/artwork/Background.h"
#include "tools/artwork/EditorPreview.h"
#include "tools/artwork/KnobStrip.h"
#include "tools/artwork/PanelLayout.h"
#include "tools/artwork/PngEncoder.h"
#include "tools/artwork/Readout.h"

namespace {

// Runs one of three commands picked by the first argument and the argument count. Render draws the
// pictures from the fonts and writes them as PNG files, Preview reads two such pictures back and
// composes the editor from them, and Zoom enlarges part of a picture. They share ReadFile and
// WriteOrThrow, which turn file trouble into exceptions that main prints. The exit code is 0 on
// success, 1 after an exception and 2 when the arguments fit no command.
int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s render <font directory> <output directory>\n"
                 "       %s preview <background.png> <knob.png> <output.png> [value ...]\n"
                 "       %s zoom <picture.png> <output.png> <factor> [x y width height]\n"
                 "render writes background.png, knob.png and the readout's readout-panel.png and readout-glyphs.png; preview composes the editor with the knobs at\n"
                 "the given values in parameter order (default: a sweep from 0 to 1 over the knobs).\n",
                 program, program, program);
    return 2;
}

// Reads in blocks until fread returns 0, so the size need not be known beforehand; an empty file
// gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("cannot read " + path);
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

void WriteOrThrow(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!WriteBytes(path.c_str(), bytes)) throw std::runtime_error("cannot write " + path);
}

// Each picture is written as soon as it is drawn, so a failure leaves the earlier ones on disk.
// The output directory must already exist, because opening a file does not create it.
int Render(const std::string& fontDirectory, const std::string& outputDirectory) {
    const artwork::ArtFonts fonts(fontDirectory);
    const std::vector<uint8_t> background = artwork::DrawBackground(fonts);
    WriteOrThrow(outputDirectory + "/background.png",
                 EncodePng(artwork::kEditorWidth, artwork::kEditorHeight, false, background.data()));
    const std::vector<uint8_t> strip = artwork::DrawKnobStrip();
    // The frames are stacked vertically, so the picture is 32 pixels wide and 38 * 61 = 2318 high.
    // The size passed here must agree with what DrawKnobStrip returns, as the encoder gets only a
    // bare pointer.
    WriteOrThrow(outputDirectory + "/knob.png",
                 EncodePng(artwork::kKnobWidth, artwork::kKnobHeight * artwork::kKnobFrames, true, strip.data()));
    const artwork::ArtPicture panel = artwork::DrawReadoutPanel(fonts);
    WriteOrThrow(outputDirectory + "/readout-panel.png", EncodePng(panel.width, panel.height, false, panel.pixels.data()));
    const artwork::ArtPicture glyphs = artwork::DrawReadoutGlyphs(fonts);
    WriteOrThrow(outputDirectory + "/readout-glyphs.png",
                 EncodePng(glyphs.width, glyphs.height, true, glyphs.pixels.data()));
    // What the editor tests expect the panel to show while "BD Tune" stands at 100%.
    const artwork::ArtPicture reference = artwork::DrawReadoutReference(fonts, "BD Tune", "100%");
    WriteOrThrow(outputDirectory + "/readout-reference.png",
                 EncodePng(reference.width, reference.height, false, reference.pixels.data()));
    return 0;
}

// Values are matched to parameters by position. A short list is filled up from the default sweep,
// and values past the last parameter are ignored.
int Preview(const std::string& backgroundPath, const std::string& stripPath, const std::string& outputPath,
            const std::vector<double>& givenValues) {
    const std::vector<uint8_t> backgroundBytes = ReadFile(backgroundPath);
    const std::vector<uint8_t> stripBytes = ReadFile(stripPath);
    const CPicture background(backgroundBytes.data(), uint32_t(backgroundBytes.size()));
    const CPicture strip(stripBytes.data(), uint32_t(stripBytes.size()));
    double values[artwork::kParameterCount];
    for (int i = 0; i < artwork::kParameterCount; ++i) {
        // Dividing by the count less one makes the sweep end at exactly 1: parameter 0 gets 0 and
        // parameter 37 gets 37 / 37.
        values[i] = i < int(givenValues.size()) ? givenValues[size_t(i)] : double(i) / (artwork::kParameterCount - 1);
    }
    const auto canvas = artwork::ComposeEditor(background, strip, values);
    WriteOrThrow(outputPath, EncodePng(canvas->width, canvas->height, false, canvas->pixels.get()));
    return 0;
}

// Nearest-neighbour enlargement of a rectangle of a picture, for looking at single pixels.
int Zoom(const std::string& inputPath, const std::string& outputPath, int factor, int x, int y, int w, int h) {
    const std::vector<uint8_t> bytes = ReadFile(inputPath);
    const CPicture picture(bytes.data(), uint32_t(bytes.size()));
    // A width or height of 0 or less stands for the whole picture's; main passes zeros when no
    // rectangle is given.
    if (w <= 0) w = picture.width;
    if (h <= 0) h = picture.height;
    CPicture crop(w, h);
    picture.Blit(&crop, 0, 0, x, y, w, h);
    std::vector<uint8_t> out;
    // The cast comes first so that the whole product is computed as size_t rather than int.
    out.reserve(size_t(w) * factor * h * factor * 3);
    for (int row = 0; row < h * factor; ++row)
        for (int column = 0; column < w * factor; ++column) {
            // Integer division repeats each source pixel: at factor 4, output columns 0 to 3 all
            // read crop column 0, and column 4 reads crop column 1.
            const uint8_t* pixel = crop.PixelAt(column / factor, row / factor);
            // Takes three bytes per pixel, to match the encoder call without alpha below.
            out.insert(out.end(), pixel, pixel + 3);
        }
    WriteOrThrow(outputPath, EncodePng(w * factor, h * factor, false, out.data()));
    return 0;
}

}  // namespace

// The work happens inside the try block, so an exception from any command ends as a message on
// stderr and exit code 1.
int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "render" && argc == 4) return Render(argv[2], argv[3]);
        // Three paths are required; whatever follows them is read as knob values, possibly none.
        if (command == "preview" && argc >= 5) {
            std::vector<double> values;
            for (int i = 5; i < argc; ++i) values.push_back(std::atof(argv[i]));
            return Preview(argv[2], argv[3], argv[4], values);
        }
        // The rectangle is all or nothing: 5 arguments without it, 9 with all four numbers.
        if (command == "zoom" && (argc == 5 || argc == 9)) {
            const bool cropped = argc == 9;
            return Zoom(argv[2], argv[3], std::atoi(argv[4]), cropped ? std::atoi(argv[5]) : 0, cropped ? std::atoi(argv[6]) : 0,
                        cropped ? std::atoi(argv[7]) : 0, cropped ? std::atoi(argv[8]) : 0);
        }
        return Usage(argv[0]);
    } catch (const char* message) {
        // A thrown string literal is not a std::exception and needs its own handler.
        std::fprintf(stderr, "%s\n", message);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
