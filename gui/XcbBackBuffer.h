// The off-screen pixmap an X11 control draws into before it is copied to the control's window.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

class CPicture;

// How the server stores one pixel of the window's depth: 32 bits in the server's byte order, each
// colour at the place its visual's mask gives. Depths without a 32-bit pixel are not drawn.
struct CXcbPixelFormat {
    bool usable = false;
    bool mostSignificantFirst = false;
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
};

class CBackBuffer {
public:
    CBackBuffer(xcb_connection_t* connection, xcb_window_t target, uint8_t depth, const CXcbPixelFormat& format,
                int width, int height);
    ~CBackBuffer();
    CBackBuffer(const CBackBuffer&) = delete;
    CBackBuffer& operator=(const CBackBuffer&) = delete;

    // Copies this rectangle of the pixmap to the same place in the window.
    void BlitToTarget(int x, int y, int width, int height);
    // Rows firstRow .. firstRow + rowCount - 1 of a three-byte picture into the same rows of the pixmap.
    void PutRows(const CPicture& picture, int firstRow, int rowCount);

    xcb_pixmap_t Pixmap() const { return pixmap; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    xcb_connection_t* connection;
    xcb_window_t target;
    xcb_pixmap_t pixmap;
    xcb_gcontext_t gc;
    uint8_t depth;
    CXcbPixelFormat format;
    int width;
    int height;
};

// The same transfers as on Windows: the whole picture, or a band of its rows.
void PutToBackBuffer(const CPicture& picture, CBackBuffer* backBuffer);
void PutRowsToBackBuffer(const CPicture& picture, CBackBuffer* backBuffer, int firstRow, int rowCount);
