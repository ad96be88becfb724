// The blank picture and the pixel operations: fill, blended copy, tiling, and the bitmaps for the back buffer.
#include "gui/Picture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kBlankGrey = 160;
// 1/255 rounded to double: t = A * k is exactly 1.0 for A = 255.
constexpr double kAlphaScale = 0.00392156862745098;

// Index into [0, period) for any origin, so a tile repeats to the left and above as well.
int WrapIndex(int index, int period) {
    // In C++ the remainder takes the sign of the dividend, so -1 % 5 is -1 and adding the period
    // turns it into 4. The period must be positive; TileInto and TiledDib return early on an empty
    // picture, which keeps a zero divisor away from here.
    const int wrapped = index % period;
    return wrapped < 0 ? wrapped + period : wrapped;
}

// 24-bit rows are padded to whole 32-bit words.
int DibStride(int width) { return ((width * 3 + 3) / 4) * 4; }

uint8_t Blend(uint8_t source, uint8_t destination, double t) {
    // The cast truncates: source 200 over destination 100 at alpha 128 gives t of about 0.502 and
    // a sum of about 150.2, stored as 150.
    return uint8_t(int(source * t + destination * (1.0 - t)));
}

}  // namespace

CPicture::CPicture(int width, int height) {
    // Negative sizes become 0 here, before the conversion to size_t would turn them into huge
    // values.
    this->width = std::max(0, width);
    this->height = std::max(0, height);
    const size_t size = size_t(this->width) * size_t(this->height) * 3;
    // An empty picture still gets one byte, so pixels is not null after this constructor.
    pixels.reset(new uint8_t[size == 0 ? 1 : size]);
    std::memset(pixels.get(), kBlankGrey, size);
    SetClip(0, this->width - 1, 0, this->height - 1);
}

void CPicture::MakeEmpty() {
    width = 0;
    height = 0;
    pixels.reset();
    hasAlpha = false;
    // A right edge of -1 lies left of 0, so this clip rectangle is empty and Fill and Blit write
    // nothing into the picture.
    SetClip(0, -1, 0, -1);
}

// The bounds are stored as given. Fill limits its writes by them alone, so they must lie within
// the picture; Blit also limits itself to the size of both pictures.
void CPicture::SetClip(int left, int right, int top, int bottom) {
    clipLeft = left;
    clipRight = right;
    clipTop = top;
    clipBottom = bottom;
}

void CPicture::Fill(uint32_t color, int x, int y, int w, int h) {
    if (x < clipLeft) {
        // Moving the left edge inwards takes the same amount off the width, so the right edge
        // stays put: x -3 and w 10 with clipLeft 0 become x 0 and w 7.
        w -= clipLeft - x;
        x = clipLeft;
    }
    if (y < clipTop) {
        h -= clipTop - y;
        y = clipTop;
    }
    // The bounds are inclusive, hence the 1: x 5 and w 10 end at column 14, and a clipRight of 9
    // cuts w to 5.
    if (x + w - 1 > clipRight) w = clipRight - x + 1;
    if (y + h - 1 > clipBottom) h = clipBottom - y + 1;
    if (w <= 0 || h <= 0) return;
    const uint8_t red = uint8_t(color);
    const uint8_t green = uint8_t(color >> 8);
    const uint8_t blue = uint8_t(color >> 16);
    const int bytesPerPixel = BytesPerPixel();
    for (int row = y; row < y + h; ++row) {
        uint8_t* pixel = PixelAt(x, row);
        for (int column = 0; column < w; ++column, pixel += bytesPerPixel) {
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
            if (hasAlpha) pixel[3] = 0;
        }
    }
}

void CPicture::Blit(CPicture* destination, int dx, int dy, int sx, int sy, int w, int h) const {
    // Clip at the edges of both pictures, moving both origins together.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    // This follows the source tests because they may already have raised dx. A dx of -4 with w 10
    // and sx 0 becomes dx 0, w 6 and sx 4, so the visible pixels keep their places.
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    // The room left in each picture depends on the final origins, so this has to come after the
    // four shifts above.
    w = std::min({w, destination->width - dx, width - sx});
    h = std::min({h, destination->height - dy, height - sy});
    if (w < 1 || h < 1) return;

    // Then at the destination's clip rectangle.
    const CPicture& clip = *destination;
    if (dx > clip.clipRight || dx + w - 1 < clip.clipLeft || dy > clip.clipBottom || dy + h - 1 < clip.clipTop) return;
    if (dx < clip.clipLeft) {
        // The source origin moves by the same cut, or the picture would slide instead of losing
        // its left part.
        const int cut = clip.clipLeft - dx;
        sx += cut;
        dx += cut;
        w -= cut;
    }
    if (dy < clip.clipTop) {
        const int cut = clip.clipTop - dy;
        sy += cut;
        dy += cut;
        h -= cut;
    }
    if (dx + w - 1 > clip.clipRight) w = clip.clipRight - dx + 1;
    if (dy + h - 1 > clip.clipBottom) h = clip.clipBottom - dy + 1;
    if (w < 1 || h < 1) return;

    const int sourceStep = BytesPerPixel();
    const int destinationStep = destination->BytesPerPixel();
    for (int row = 0; row < h; ++row) {
        const uint8_t* source = PixelAt(sx, sy + row);
        uint8_t* target = destination->PixelAt(dx, dy + row);
        for (int column = 0; column < w; ++column, source += sourceStep, target += destinationStep) {
            // Only the source's alpha decides the blend. A destination with alpha keeps its fourth
            // byte, since just three bytes are written per pixel.
            if (hasAlpha) {
                const double t = source[3] * kAlphaScale;
                target[0] = Blend(source[0], target[0], t);
                target[1] = Blend(source[1], target[1], t);
                target[2] = Blend(source[2], target[2], t);
            } else {
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
            }
        }
    }
}

// Pictures with alpha tile by their colour bytes; a destination's alpha bytes are left alone.
void CPicture::TileInto(CPicture* destination, int originX, int originY) const {
    if (width <= 0 || height <= 0) return;
    const int destinationStep = destination->BytesPerPixel();
    // The loops cover the destination's full size; its clip rectangle is not consulted here.
    for (int j = 0; j < destination->height; ++j) {
        const int sourceRow = WrapIndex(originY + j, height);
        uint8_t* target = destination->PixelAt(0, j);
        for (int i = 0; i < destination->width; ++i, target += destinationStep) {
            const uint8_t* source = PixelAt(WrapIndex(originX + i, width), sourceRow);
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
        }
    }
}

void CPicture::FillDibRows(CDibTransfer* dib, int firstRow, int rowCount) const {
    // Zeroing the buffer first supplies the row padding, which the loop below never writes. The
    // stride must already be set, and the caller must have limited the rows to the picture.
    dib->bits.assign(size_t(dib->stride) * size_t(rowCount), 0);
    for (int row = 0; row < rowCount; ++row) {
        const uint8_t* source = PixelAt(0, firstRow + row);
        uint8_t* target = dib->bits.data() + size_t(row) * dib->stride;
        for (int x = 0; x < width; ++x, source += BytesPerPixel(), target += 3) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
    }
}

CDibTransfer CPicture::WholeDib() const {
    CDibTransfer dib;
    dib.width = width;
    dib.height = -height;
    dib.stride = DibStride(width);
    dib.startScan = 0;
    dib.scanCount = height;
    FillDibRows(&dib, 0, height);
    return dib;
}

CDibTransfer CPicture::RowBandDib(int firstRow, int rowCount) const {
    // The end is taken from the unclamped start, so rows above the picture are dropped, not
    // shifted down: firstRow -2 and rowCount 5 in a height of 10 give lastRow 3, then firstRow 0
    // and rowCount 3. A band of 3 rows from row 2 gets start scan 10 - 2 - 3 = 5.
    const int lastRow = std::min(firstRow + rowCount, height);
    firstRow = std::max(firstRow, 0);
    rowCount = std::max(lastRow - firstRow, 0);
    CDibTransfer dib;
    dib.width = width;
    dib.height = -height;
    dib.stride = DibStride(width);
    dib.imageSize = uint32_t(dib.stride) * uint32_t(height);
    // SetDIBits counts start scans from the bottom, so the band lands on rows firstRow onward from the top.
    dib.startScan = height - firstRow - rowCount;
    dib.scanCount = rowCount;
    FillDibRows(&dib, firstRow, rowCount);
    return dib;
}

CDibTransfer CPicture::TiledDib(int bitmapWidth, int bitmapHeight, int originX, int originY) const {
    CDibTransfer dib;
    dib.width = bitmapWidth;
    dib.height = -bitmapHeight;
    dib.stride = DibStride(bitmapWidth);
    dib.startScan = 0;
    dib.scanCount = bitmapHeight;
    dib.bits.assign(size_t(dib.stride) * size_t(std::max(bitmapHeight, 0)), 0);
    // An empty picture has nothing to repeat, so the bitmap keeps its full size with zero bytes,
    // which is black.
    if (width <= 0 || height <= 0) return dib;
    for (int j = 0; j < bitmapHeight; ++j) {
        const int sourceRow = WrapIndex(originY + j, height);
        uint8_t* target = dib.bits.data() + size_t(j) * dib.stride;
        for (int i = 0; i < bitmapWidth; ++i, target += 3) {
            // With a width of 4 and originX 3, the bitmap's columns show source columns 3, 0, 1,
            // 2, 3 and so on.
            const uint8_t* source = PixelAt(WrapIndex(originX + i, width), sourceRow);
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
    }
    return dib;
}
