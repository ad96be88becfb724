// Writes the fuzzer's small seed pictures: each colour type, every row filter, split image data, an ancillary chunk.
#include <cstdio>
#include <string>

#include "tests/picture/PngBuilder.h"

using namespace png_test;

namespace {

// Builds four small PNG files in memory and writes them into the directory given on the command
// line. Three use a different filter on each row, and SplitWithAncillary puts its file together
// chunk by chunk to cut the image data in two. The exit code is 0 if all were written, 1 if a
// write failed and 2 for wrong usage.
bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closes first, so the file is closed after a short write too, and data that fails to flush at
    // close counts as a failure.
    return std::fclose(file) == 0 && written;
}

Header MakeHeader(uint32_t width, uint32_t height, uint8_t colorType) {
    Header header;
    header.width = width;
    header.height = height;
    header.colorType = colorType;
    return header;
}

Bytes SplitWithAncillary(const Header& header, const Bytes& pixels) {
    const Bytes compressed = Compress(FilterRows(pixels, int(header.width), int(header.height), header.colorType == 6 ? 4 : 3, {4, 3, 2, 1, 0}));
    const size_t half = compressed.size() / 2;
    Bytes file = Signature();
    Append(&file, Chunk("IHDR", HeaderData(header)));
    Append(&file, Chunk("sRGB", {0}));
    // The cut falls anywhere in the compressed stream, so a reader has to join both parts before
    // inflating.
    Append(&file, Chunk("IDAT", Bytes(compressed.begin(), compressed.begin() + half)));
    Append(&file, Chunk("IDAT", Bytes(compressed.begin() + half, compressed.end())));
    Append(&file, Chunk("IEND", {}));
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    const Header rgb = MakeHeader(5, 4, 2);
    const Header rgba = MakeHeader(4, 5, 6);
    // Pixel bytes are width x height x channels: 5 x 4 x 3 = 60 here, 4 x 5 x 4 = 80 for the RGBA
    // pictures.
    bool ok = WriteFile(directory + "/rgb.png", MakePng(rgb, NoisePixels(60), {0, 1, 2, 3, 4}));
    ok = WriteFile(directory + "/rgba.png", MakePng(rgba, NoisePixels(80, 7), {4, 3, 2, 1, 0})) && ok;
    ok = WriteFile(directory + "/split.png", SplitWithAncillary(rgba, NoisePixels(80, 11))) && ok;
    ok = WriteFile(directory + "/one-pixel.png", MakePng(MakeHeader(1, 1, 2), {1, 2, 3})) && ok;
    return ok ? 0 : 1;
}
