// Copies a device context into a top-down 32-bit section and repacks it as RGB.
#include "tools/vorbix-host/ScreenGrab.h"

// Copies the source through an off-screen bitmap whose memory the CPU can read, then turns each
// 4-byte pixel into 3 bytes with red and blue swapped.
std::vector<uint8_t> ReadRgbPixels(HDC source, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr) return {};
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // GDI may still hold the copy in its batch, so it must be flushed before the bitmap memory is
    // read directly.
    GdiFlush();
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    const uint8_t* bgra = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        rgb[i * 3 + 0] = bgra[i * 4 + 2];
        rgb[i * 3 + 1] = bgra[i * 4 + 1];
        rgb[i * 3 + 2] = bgra[i * 4 + 0];
    }
    // A bitmap cannot be deleted while it is selected into a context.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(section);
    return rgb;
}
