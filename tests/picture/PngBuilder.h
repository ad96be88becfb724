// Builds small PNG files for the decoder's tests: any chunk sequence, image rows filtered per row and compressed with zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace png_test {

using Bytes = std::vector<uint8_t>;

inline void AppendBigEndian32(Bytes* out, uint32_t value) {
    out->push_back(uint8_t(value >> 24));
    out->push_back(uint8_t(value >> 16));
    out->push_back(uint8_t(value >> 8));
    out->push_back(uint8_t(value));
}

inline Bytes Signature() { return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}; }

// A chunk with its true CRC, or with a wrong one when asked.
inline Bytes Chunk(const char* type, const Bytes& data, bool wrongCrc = false) {
    Bytes chunk;
    AppendBigEndian32(&chunk, uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    uLong crc = crc32(0L, chunk.data() + 4, uInt(4 + data.size()));
    if (wrongCrc) crc ^= 0x5A5A5A5Au;
    AppendBigEndian32(&chunk, uint32_t(crc));
    return chunk;
}

struct Header {
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t bitDepth = 8;
    uint8_t colorType = 2;
    uint8_t compression = 0;
    uint8_t filter = 0;
    uint8_t interlace = 0;
};

inline Bytes HeaderData(const Header& header) {
    Bytes data;
    AppendBigEndian32(&data, header.width);
    AppendBigEndian32(&data, header.height);
    data.insert(data.end(), {header.bitDepth, header.colorType, header.compression, header.filter, header.interlace});
    return data;
}

inline int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The filtered image data: each row's filter byte, then the row filtered with it. Filter types 5 and
// above store the row unchanged.
inline Bytes FilterRows(const Bytes& pixels, int width, int height, int bytesPerPixel, const std::vector<int>& rowFilters) {
    const int rowBytes = width * bytesPerPixel;
    Bytes out;
    for (int y = 0; y < height; ++y) {
        const int filter = rowFilters[size_t(y) % rowFilters.size()];
        out.push_back(uint8_t(filter));
        const uint8_t* row = pixels.data() + size_t(y) * rowBytes;
        for (int i = 0; i < rowBytes; ++i) {
            const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
            const int above = y > 0 ? row[i - rowBytes] : 0;
            const int upperLeft = y > 0 && i >= bytesPerPixel ? row[i - rowBytes - bytesPerPixel] : 0;
            int predictor = 0;
            if (filter == 1) predictor = left;
            if (filter == 2) predictor = above;
            if (filter == 3) predictor = (left + above) >> 1;
            if (filter == 4) predictor = Paeth(left, above, upperLeft);
            out.push_back(uint8_t(row[i] - predictor));
        }
    }
    return out;
}

inline Bytes Compress(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

inline void Append(Bytes* out, const Bytes& more) { out->insert(out->end(), more.begin(), more.end()); }

// A complete file: signature, IHDR, the compressed rows in one IDAT, IEND.
inline Bytes MakePng(const Header& header, const Bytes& pixels, const std::vector<int>& rowFilters = {0}) {
    const int bytesPerPixel = header.colorType == 6 ? 4 : 3;
    Bytes file = Signature();
    Append(&file, Chunk("IHDR", HeaderData(header)));
    Append(&file, Chunk("IDAT", Compress(FilterRows(pixels, int(header.width), int(header.height), bytesPerPixel, rowFilters))));
    Append(&file, Chunk("IEND", {}));
    return file;
}

// Reproducible bytes with every value likely, so filters wrap modulo 256 and Paeth takes every branch.
inline Bytes NoisePixels(size_t count, uint32_t seed = 12345) {
    Bytes out(count);
    for (uint8_t& byte : out) {
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    return out;
}

}  // namespace png_test
