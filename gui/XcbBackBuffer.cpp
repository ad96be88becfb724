// The X11 back buffer: canvas rows packed into the server's pixel format, and the copy to the window.
#include "gui/XcbBackBuffer.h"

#include <algorithm>
#include <vector>

#include "gui/Picture.h"

// Sets up a server-side pixmap that PutRows fills with converted picture rows and BlitToTarget
// copies to the window. The ids are generated on the client, and the pixmap exists once its create
// request is processed, so that request goes before the one for the graphics context that refers
// to it. The connection is borrowed and must outlive this object, because the destructor still
// sends requests through it.
CBackBuffer::CBackBuffer(xcb_connection_t* connection, xcb_window_t target, uint8_t depth,
                         const CXcbPixelFormat& format, int width, int height)
    : connection(connection),
      target(target),
      pixmap(xcb_generate_id(connection)),
      gc(xcb_generate_id(connection)),
      depth(depth),
      format(format),
      width(width),
      height(height) {
    xcb_create_pixmap(connection, depth, pixmap, target, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    // Expose events of the window come through its own event mask; copies make none.
    const uint32_t noExposures = 0;
    xcb_create_gc(connection, gc, pixmap, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

CBackBuffer::~CBackBuffer() {
    xcb_free_gc(connection, gc);
    xcb_free_pixmap(connection, pixmap);
    xcb_flush(connection);
}

void CBackBuffer::BlitToTarget(int x, int y, int blitWidth, int blitHeight) {
    if (target == XCB_NONE) return;
    xcb_copy_area(connection, pixmap, target, gc, static_cast<int16_t>(x), static_cast<int16_t>(y),
                  static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(blitWidth),
                  static_cast<uint16_t>(blitHeight));
    // Requests wait in the client's buffer, so without the flush neither the copy nor the rows
    // queued by PutRows need reach the server yet.
    xcb_flush(connection);
}

void CBackBuffer::PutRows(const CPicture& picture, int firstRow, int rowCount) {
    if (!format.usable) return;
    firstRow = std::max(firstRow, 0);
    rowCount = std::min({rowCount, picture.height - firstRow, height - firstRow});
    const int columns = std::min(picture.width, width);
    // Leaving here on an empty area also keeps a zero column count out of the division below.
    if (rowCount < 1 || columns < 1) return;
    // One request carries as many whole rows as the server takes (its limit counts 4-byte units).
    const uint32_t requestBytes = xcb_get_maximum_request_length(connection) * 4u;
    const int headerBytes = 32;
    // With a limit of 65535 units, or 262140 bytes, and 800 columns of 4 bytes, (262140 - 32) /
    // 3200 gives 81 rows. The minimum of 1 keeps the loop below advancing.
    const int rowsPerRequest = std::max(1, static_cast<int>((requestBytes - headerBytes) / (uint32_t(columns) * 4u)));
    std::vector<uint8_t> band;
    for (int start = firstRow; start < firstRow + rowCount; start += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, firstRow + rowCount - start);
        band.resize(size_t(columns) * rows * 4);
        uint8_t* out = band.data();
        for (int row = start; row < start + rows; ++row) {
            const uint8_t* in = picture.PixelAt(0, row);
            const int step = picture.BytesPerPixel();
            for (int column = 0; column < columns; ++column, in += step, out += 4) {
                const uint32_t pixel = uint32_t(in[0]) << format.redShift | uint32_t(in[1]) << format.greenShift |
                                       uint32_t(in[2]) << format.blueShift;
                // With shifts 16, 8 and 0, red 0x11, green 0x22 and blue 0x33 make 0x112233, sent
                // as 33 22 11 00, or as 00 11 22 33 when the most significant byte comes first.
                for (int b = 0; b < 4; ++b)
                    out[b] = static_cast<uint8_t>(pixel >> (format.mostSignificantFirst ? 24 - 8 * b : 8 * b));
            }
        }
        // The band lands at column 0 and row start of the pixmap. xcb has copied or sent the bytes
        // by the time it returns, so the next round may reuse the buffer.
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(columns),
                      static_cast<uint16_t>(rows), 0, static_cast<int16_t>(start), 0, depth,
                      static_cast<uint32_t>(band.size()), band.data());
    }
}

void PutToBackBuffer(const CPicture& picture, CBackBuffer* backBuffer) {
    backBuffer->PutRows(picture, 0, picture.height);
}

void PutRowsToBackBuffer(const CPicture& picture, CBackBuffer* backBuffer, int firstRow, int rowCount) {
    backBuffer->PutRows(picture, firstRow, rowCount);
}
