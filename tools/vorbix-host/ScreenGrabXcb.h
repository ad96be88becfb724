// Reads the pixels an X11 window or pixmap shows, for screenshots and for tests that compare them.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

// width × height pixels from (0, 0) of `drawable` (of the screen's default depth and visual) as R, G, B
// bytes, rows from the top; empty when the server gives no image.
std::vector<uint8_t> ReadRgbPixels(xcb_connection_t* connection, xcb_drawable_t drawable, int width, int height);
// The pixel value of a colour on the screen's default visual (for filling a drawable with it).
uint32_t PixelOfRgb(xcb_connection_t* connection, uint8_t red, uint8_t green, uint8_t blue);
