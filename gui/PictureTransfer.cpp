// The three back-buffer transfers: the picture's bitmap bytes and header handed to one SetDIBits call.
#include "gui/PictureTransfer.h"

#include <windows.h>

#include "gui/BackBuffer.h"
#include "gui/Picture.h"

namespace {

void SetBackBufferBits(CBackBuffer* backBuffer, const CDibTransfer& dib) {
    // Zeroing the structure clears the header fields not assigned below, such as the resolution
    // and the colour counts.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = dib.width;
    info.bmiHeader.biHeight = dib.height;
    info.bmiHeader.biPlanes = dib.planes;
    info.bmiHeader.biBitCount = dib.bitCount;
    info.bmiHeader.biCompression = dib.compression;
    info.bmiHeader.biSizeImage = dib.imageSize;
    // The negative height makes the rows run from the top, while the start scan still counts from
    // the bottom. A 24-bit bitmap has no colour table, so none follows the header.
    SetDIBits(backBuffer->MemoryDC(), backBuffer->Bitmap(), static_cast<UINT>(dib.startScan),
              static_cast<UINT>(dib.scanCount), dib.bits.data(), &info, DIB_RGB_COLORS);
}

}  // namespace

void PutToBackBuffer(const CPicture& picture, CBackBuffer* backBuffer) {
    SetBackBufferBits(backBuffer, picture.WholeDib());
}

void PutRowsToBackBuffer(const CPicture& picture, CBackBuffer* backBuffer, int firstRow, int rowCount) {
    SetBackBufferBits(backBuffer, picture.RowBandDib(firstRow, rowCount));
}

void TileIntoBackBuffer(const CPicture& picture, CBackBuffer* backBuffer, int originX, int originY) {
    // The bitmap is built at the back buffer's size, so a single transfer covers it however small
    // the picture is.
    SetBackBufferBits(backBuffer, picture.TiledDib(backBuffer->Width(), backBuffer->Height(), originX, originY));
}
