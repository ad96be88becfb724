// Fetches a drawable's image from the X server and unpacks its 32-bit pixels by the visual's colour masks.
#include "tools/vorbix-host/ScreenGrabXcb.h"

#include <cstdlib>
#include <memory>

namespace {

// Counts the zero bits below the lowest set bit: 0x00FF0000 gives 16 and 0x000000FF gives 0. A
// zero mask returns 0; without that test the loop would never end.
int Shift(uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Searches the depths of the first screen for the visual the root window uses. The result points
// into the connection's own setup data, so it must not be freed or used after disconnecting.
const xcb_visualtype_t* RootVisual(xcb_connection_t* connection) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) return v.data;
    return nullptr;
}

}  // namespace

std::vector<uint8_t> ReadRgbPixels(xcb_connection_t* connection, xcb_drawable_t drawable, int width, int height) {
    const xcb_visualtype_t* visual = RootVisual(connection);
    // The reply is malloc memory owned by the caller, hence the free deleter.
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0,
                                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
                            nullptr),
        &std::free);
    const size_t pixels = size_t(width) * height;
    // The loop below reads 4 bytes per pixel, so a shorter reply, such as one with 16-bit pixels,
    // ends here.
    if (image == nullptr || visual == nullptr || xcb_get_image_data_length(image.get()) < int(pixels * 4)) return {};
    const bool mostSignificantFirst = xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    const uint8_t* data = xcb_get_image_data(image.get());
    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = data + i * 4;
        // Building the number in the server's byte order lets the masks apply whatever the byte
        // order of this machine.
        const uint32_t pixel = mostSignificantFirst ? uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                                                    : uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
        // The cast keeps the low 8 bits after the shift: with masks 0xFF0000, 0xFF00 and 0xFF,
        // pixel 0x102030 gives 0x10, 0x20, 0x30.
        rgb[i * 3 + 0] = static_cast<uint8_t>(pixel >> Shift(visual->red_mask));
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixel >> Shift(visual->green_mask));
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixel >> Shift(visual->blue_mask));
    }
    return rgb;
}

// The reverse of the unpacking above. Returns 0 when the root visual is not found, which cannot be
// told from a real pixel value of 0.
uint32_t PixelOfRgb(xcb_connection_t* connection, uint8_t red, uint8_t green, uint8_t blue) {
    const xcb_visualtype_t* visual = RootVisual(connection);
    if (visual == nullptr) return 0;
    return uint32_t(red) << Shift(visual->red_mask) | uint32_t(green) << Shift(visual->green_mask) |
           uint32_t(blue) << Shift(visual->blue_mask);
}
