// A minimal PNG writer for screenshots: IHDR, one IDAT of unfiltered rows, IEND, each with its CRC.
#include "tools/vorbix-host/PngFile.h"

#include <zlib.h>

#include <stdexcept>

namespace {

// Builds the whole PNG in memory. EncodeRgbPng puts a filter byte before each row, compresses the
// rows with zlib and appends the chunks through PutChunk. PNG stores its numbers with the highest
// byte first, which PutBigEndian does on any machine: 800 becomes 00 00 03 20.
void PutBigEndian(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// The CRC covers type and data but not the length, so typeStart is taken after the length is
// written. It is an index because the inserts may move the buffer.
void PutChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeStart = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out->data() + typeStart, static_cast<uInt>(4 + data.size()));
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

// rgb must hold at least width * height * 3 bytes. For 640 x 480, rowBytes is 1920 and rows grows
// to 1921 * 480 = 922080 bytes.
std::vector<uint8_t> EncodeRgbPng(int width, int height, const std::vector<uint8_t>& rgb) {
    const size_t rowBytes = size_t(width) * 3;
    std::vector<uint8_t> rows;
    rows.reserve((rowBytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);  // filter type None
        rows.insert(rows.end(), rgb.begin() + y * rowBytes, rgb.begin() + (y + 1) * rowBytes);
    }
    // Goes in as the worst-case capacity and comes back as the real length, hence the resize.
    uLongf compressedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
        throw std::runtime_error("PNG: compression failed");
    compressed.resize(compressedSize);

    std::vector<uint8_t> header;
    PutBigEndian(&header, static_cast<uint32_t>(width));
    PutBigEndian(&header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, standard filters, no interlace

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(&png, "IHDR", header);
    PutChunk(&png, "IDAT", compressed);
    PutChunk(&png, "IEND", {});
    return png;
}
