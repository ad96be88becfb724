// A small PNG writer for the committed editor pictures: 8-bit RGB or RGBA, every row filter, image data in several chunks.
#pragma once

#include <cstdint>
#include <vector>

struct PngEncoding {
    // The compressed image data is cut into IDAT chunks of at most this many bytes.
    uint32_t idatChunkBytes = 8192;
    // An sRGB chunk (perceptual intent) goes before the image data.
    bool srgbChunk = true;
};

// Rows 0 to 4 use filter types 0 to 4 in turn, so every picture carries all five; later rows take
// the filter whose residuals have the smallest sum of magnitudes (the usual PNG heuristic).
std::vector<uint8_t> EncodePng(int width, int height, bool hasAlpha, const uint8_t* pixels, const PngEncoding& encoding = {});

bool WriteBytes(const char* path, const std::vector<uint8_t>& bytes);
