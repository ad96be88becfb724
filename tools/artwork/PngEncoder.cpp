// PNG writing: row filtering, zlib compression, chunking with CRCs.
#include "tools/artwork/PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

using Bytes = std::vector<uint8_t>;

// Turns rows of 8-bit RGB or RGBA pixels into a complete PNG in memory and writes byte vectors to
// disk. EncodePng has FilterImage replace each row by its differences from neighbouring bytes,
// compresses all filtered rows as one zlib stream, then cuts that stream into chunks. FilterRow
// does the arithmetic for one row and ResidualCost scores the result, so that FilterImage can
// choose between filters. Nothing is kept between calls.
constexpr int kFilterTypeCount = 5;

// Most significant byte first, as PNG wants its integers: 504 becomes 00 00 01 F8.
void AppendBigEndian32(Bytes* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(uint8_t(value >> shift));
}

// The type must have four characters. A null data pointer is fine with length 0, as for IEND.
void AppendChunk(Bytes* out, const char* type, const uint8_t* data, uint32_t length) {
    AppendBigEndian32(out, length);
    const size_t typeStart = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data, data + length);
    // The CRC covers type and data but not the length field, hence the start remembered after the
    // length was written.
    const uLong crc = crc32(0L, out->data() + typeStart, uInt(4 + length));
    AppendBigEndian32(out, uint32_t(crc));
}

// Returns the neighbour closest to left + above - upperLeft. With 10, 20 and 12 the estimate is
// 18, the distances are 8, 2 and 6, and above wins. Ties must go to left, then above, because a
// decoder repeats the same choice.
int Paeth(int left, int above, int upperLeft) {
    const int estimate = left + above - upperLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toUpperLeft = std::abs(estimate - upperLeft);
    if (toLeft <= toAbove && toLeft <= toUpperLeft) return left;
    return toAbove <= toUpperLeft ? above : upperLeft;
}

// Predictions come from unfiltered bytes, so out must not overlap row. Neighbours outside the
// picture count as 0.
void FilterRow(int filter, const uint8_t* row, const uint8_t* prior, int rowBytes, int bytesPerPixel, uint8_t* out) {
    for (int i = 0; i < rowBytes; ++i) {
        const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
        const int above = prior != nullptr ? prior[i] : 0;
        const int upperLeft = prior != nullptr && i >= bytesPerPixel ? prior[i - bytesPerPixel] : 0;
        int predictor = 0;
        switch (filter) {
            case 1: predictor = left; break;
            case 2: predictor = above; break;
            case 3: predictor = (left + above) >> 1; break;
            case 4: predictor = Paeth(left, above, upperLeft); break;
            default: break;
        }
        // The difference wraps modulo 256: 3 - 250 is stored as 9, and a decoder adding 250 gets 3
        // back.
        out[i] = uint8_t(row[i] - predictor);
    }
}

// Reads each byte as a signed difference, so 255 costs 1, just like 1.
long ResidualCost(const Bytes& filtered) {
    long cost = 0;
    for (uint8_t byte : filtered) cost += byte < 128 ? byte : 256 - byte;
    return cost;
}

Bytes FilterImage(int width, int height, int bytesPerPixel, const uint8_t* pixels) {
    const int rowBytes = width * bytesPerPixel;
    Bytes out;
    out.reserve(size_t(rowBytes + 1) * height);
    Bytes candidate(rowBytes), best(rowBytes);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * rowBytes;
        const uint8_t* prior = y > 0 ? row - rowBytes : nullptr;
        int chosen = y;
        if (y < kFilterTypeCount) {
            FilterRow(chosen, row, prior, rowBytes, bytesPerPixel, best.data());
        } else {
            long bestCost = -1;
            for (int filter = 0; filter < kFilterTypeCount; ++filter) {
                FilterRow(filter, row, prior, rowBytes, bytesPerPixel, candidate.data());
                const long cost = ResidualCost(candidate);
                // Strictly less, so on equal cost the lower filter number stays.
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    chosen = filter;
                    // Swapping avoids a copy; the old best left in candidate is overwritten by the
                    // next filter.
                    best.swap(candidate);
                }
            }
        }
        out.push_back(uint8_t(chosen));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, bool hasAlpha, const uint8_t* pixels, const PngEncoding& encoding) {
    const int bytesPerPixel = hasAlpha ? 4 : 3;
    const Bytes filtered = FilterImage(width, height, bytesPerPixel, pixels);
    // Worst-case size going in; compress2 replaces it with the size really used.
    uLongf compressedSize = compressBound(uLong(filtered.size()));
    Bytes compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, filtered.data(), uLong(filtered.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the image data");
    compressed.resize(compressedSize);

    Bytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    AppendBigEndian32(&header, uint32_t(width));
    AppendBigEndian32(&header, uint32_t(height));
    header.insert(header.end(), {8, uint8_t(hasAlpha ? 6 : 2), 0, 0, 0});
    AppendChunk(&png, "IHDR", header.data(), uint32_t(header.size()));
    if (encoding.srgbChunk) {
        const uint8_t perceptual = 0;
        AppendChunk(&png, "sRGB", &perceptual, 1);
    }
    // The chunk size must be above 0, as it is also the step. At 8192, 20000 bytes give chunks of
    // 8192, 8192 and 3616.
    for (size_t offset = 0; offset < compressed.size(); offset += encoding.idatChunkBytes) {
        const size_t length = std::min<size_t>(encoding.idatChunkBytes, compressed.size() - offset);
        AppendChunk(&png, "IDAT", compressed.data() + offset, uint32_t(length));
    }
    AppendChunk(&png, "IEND", nullptr, 0);
    return png;
}

bool WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failing close counts too, since buffered
    // bytes may only reach the disk there.
    return std::fclose(file) == 0 && written;
}
