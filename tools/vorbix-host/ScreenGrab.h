// Reads the pixels a device context shows, for screenshots and for tests that compare them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// width × height pixels from (0, 0) of `source` as R, G, B bytes, rows from the top; empty when no bitmap
// could be made.
std::vector<uint8_t> ReadRgbPixels(HDC source, int width, int height);
