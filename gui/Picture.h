// A picture with straight alpha: decoded from PNG bytes or made blank, and the pixel operations the editor draws with.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One IDAT chunk's data: a pointer into the file bytes and its length.
struct CIdatPiece {
    const uint8_t* data;
    uint32_t length;
};
using CIdatList = std::vector<CIdatPiece>;

// A 24-bit device-independent bitmap ready for one SetDIBits call into a back buffer: the fields of
// its BITMAPINFOHEADER (size 40, no colour table) and the start scan and scan count of the call.
// Rows are B, G, R bytes, padded with zeros to `stride` bytes; `bits` holds `scanCount` rows.
struct CDibTransfer {
    int32_t width = 0;
    int32_t height = 0;  // negative: the rows run from the top
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;  // BI_RGB
    uint32_t imageSize = 0;
    int startScan = 0;  // counted from the bottom of the bitmap, as SetDIBits counts
    int scanCount = 0;
    int stride = 0;
    std::vector<uint8_t> bits;
};

class CPicture {
public:
    // Loads and decodes the module resource of type "PNG" with this identifier.
    explicit CPicture(int resourceId);
    // A blank three-byte picture, every byte 160 (a mid grey).
    CPicture(int width, int height);
    // Decodes PNG bytes; for pictures that do not come from the module's resources.
    CPicture(const uint8_t* data, uint32_t size);
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // Decodes PNG bytes into this picture; on a failure the picture is left empty (0 x 0) and the
    // error is raised.
    void Decode(const uint8_t* data, uint32_t size);
    void ReadHeader(const uint8_t* data, uint32_t length);
    void DecodeImageData(const CIdatList& list);
    void Unfilter(int filterType, int row);

    // `color` is a Win32 COLORREF: red in bits 0..7, green 8..15, blue 16..23.
    void Fill(uint32_t color, int x, int y, int width, int height);
    // Copies a rectangle of this picture into `destination`, alpha-blended when this picture has alpha.
    void Blit(CPicture* destination, int destX, int destY, int sourceX, int sourceY, int width,
              int height) const;
    // Repeats this picture over the whole of `destination`, this picture's (originX, originY) at its corner.
    void TileInto(CPicture* destination, int originX, int originY) const;

    // The bitmaps of the three back-buffer transfers: the whole picture; rows firstRow ..
    // firstRow + rowCount - 1 (the band is limited to the picture); and this picture tiled over a
    // bitmap of the given size from (originX, originY).
    CDibTransfer WholeDib() const;
    CDibTransfer RowBandDib(int firstRow, int rowCount) const;
    CDibTransfer TiledDib(int bitmapWidth, int bitmapHeight, int originX, int originY) const;

    void SetClip(int left, int right, int top, int bottom);
    int BytesPerPixel() const { return hasAlpha ? 4 : 3; }
    uint8_t* PixelAt(int x, int y) { return pixels.get() + (y * width + x) * BytesPerPixel(); }
    const uint8_t* PixelAt(int x, int y) const { return pixels.get() + (y * width + x) * BytesPerPixel(); }

    // Inclusive bounds of the region that Fill and Blit may write when this picture is their destination.
    int clipLeft = 0;
    int clipRight = -1;
    int clipTop = 0;
    int clipBottom = -1;
    int width = 0;
    int height = 0;
    // Rows top first, packed; R, G, B (and A) per pixel.
    std::unique_ptr<uint8_t[]> pixels;
    bool hasAlpha = false;

private:
    void MakeEmpty();
    void FillDibRows(CDibTransfer* dib, int firstRow, int rowCount) const;
};
