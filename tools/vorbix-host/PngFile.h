// Encodes an RGB screenshot as a PNG file: 8-bit truecolour, no filtering, one zlib stream.
#pragma once

#include <cstdint>
#include <vector>

// `rgb` holds width x height pixels, rows from the top, R, G, B per pixel.
std::vector<uint8_t> EncodeRgbPng(int width, int height, const std::vector<uint8_t>& rgb);
