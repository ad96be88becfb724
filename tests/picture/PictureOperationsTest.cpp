// Pixel operations: the blank picture, fills, blended copies with clipping, tiling and the back-buffer bitmaps.
#include <gtest/gtest.h>

#include <memory>

#include "gui/Picture.h"
#include "tests/picture/PngBuilder.h"

using namespace png_test;

namespace {

// Each picture goes through a PNG file and the decoder, so pixel data given here arrives just as a
// decoded image would. Colour type 6 needs four bytes per pixel and type 2 needs three, so the
// caller must pass width * height * 4 or * 3 bytes: FilterRows reads them by pointer without
// checking the length.
std::unique_ptr<CPicture> MakePicture(int width, int height, bool alpha, const Bytes& pixels) {
    Header header;
    header.width = uint32_t(width);
    header.height = uint32_t(height);
    header.colorType = alpha ? 6 : 2;
    const Bytes file = MakePng(header, pixels);
    return std::make_unique<CPicture>(file.data(), uint32_t(file.size()));
}

// Rows lie back to back with no padding, so one range covers the whole image: a 2 by 2 opaque
// picture gives 2 * 2 * 3 = 12 bytes.
Bytes PixelBytes(const CPicture& picture) {
    return Bytes(picture.pixels.get(), picture.pixels.get() + size_t(picture.width) * picture.height * picture.BytesPerPixel());
}

Bytes Pixel(const CPicture& picture, int x, int y) {
    const uint8_t* pixel = picture.PixelAt(x, y);
    return Bytes(pixel, pixel + picture.BytesPerPixel());
}

// A row of pixels whose red byte is the column number, so a copy shows where it came from.
std::unique_ptr<CPicture> NumberedRow(int width) {
    Bytes pixels;
    for (int x = 0; x < width; ++x) pixels.insert(pixels.end(), {uint8_t(x), 1, 2});
    return MakePicture(width, 1, false, pixels);
}

}  // namespace

TEST(BlankPicture, IsGrey160AndClipsToItself) {
    CPicture picture(2, 2);
    EXPECT_FALSE(picture.hasAlpha);
    EXPECT_EQ(PixelBytes(picture), Bytes(12, 160));
    // The clip bounds are inclusive, so a width of 2 gives a right edge of 1.
    EXPECT_EQ(picture.clipLeft, 0);
    EXPECT_EQ(picture.clipRight, 1);
    EXPECT_EQ(picture.clipTop, 0);
    EXPECT_EQ(picture.clipBottom, 1);
}

TEST(Blit, BlendsWithTheSourceAlpha) {
    struct Case {
        uint8_t alpha, source, destination, expected;
    };
    // The blend weights source and destination by alpha and 255 - alpha. For black over white at
    // alpha 128 that is 255 * 127 / 255 = 127, and for white over black 255 * 128 / 255 = 128.
    const Case cases[] = {
        {255, 77, 200, 77},  // fully opaque copies exactly
        {0, 77, 200, 200},   // fully transparent leaves the destination
        {128, 255, 0, 128},  // white over black
        {128, 0, 255, 127},  // black over white
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alpha));
        auto source = MakePicture(1, 1, true, {c.source, c.source, c.source, c.alpha});
        CPicture destination(1, 1);
        // The low byte of the colour is the first byte of the pixel, so repeating the value in the
        // three low bytes gives a grey background.
        destination.Fill(c.destination | (c.destination << 8) | (c.destination << 16), 0, 0, 1, 1);
        source->Blit(&destination, 0, 0, 0, 0, 1, 1);
        EXPECT_EQ(Pixel(destination, 0, 0), Bytes(3, c.expected));
    }
}

// Source and destination differ in bytes per pixel in the first copy, three against four. The
// distinct alphas 33 and 44 show that neither an opaque nor a translucent source touches the
// fourth byte of its target.
TEST(Blit, KeepsTheAlphaOfTheDestination) {
    auto opaque = MakePicture(1, 1, false, {10, 20, 30});
    auto translucent = MakePicture(1, 1, true, {255, 255, 255, 255});
    auto destination = MakePicture(2, 1, true, {0, 0, 0, 33, 0, 0, 0, 44});
    opaque->Blit(destination.get(), 0, 0, 0, 0, 1, 1);
    translucent->Blit(destination.get(), 1, 0, 0, 0, 1, 1);
    EXPECT_EQ(Pixel(*destination, 0, 0), (Bytes{10, 20, 30, 33}));
    EXPECT_EQ(Pixel(*destination, 1, 0), (Bytes{255, 255, 255, 44}));
}

TEST(Blit, ClipsAtPictureEdges) {
    auto source = NumberedRow(10);
    CPicture destination(8, 1);
    // A destination column of -5 drops the first five source columns, so source columns 5 to 9
    // land on 0 to 4 and the last three keep the blank grey.
    source->Blit(&destination, -5, 0, 0, 0, 10, 1);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(destination.PixelAt(x, 0)[0], 5 + x) << x;
    for (int x = 5; x < 8; ++x) EXPECT_EQ(destination.PixelAt(x, 0)[0], 160) << x;

    CPicture wide(12, 1);
    source->Blit(&wide, 6, 0, 7, 0, 10, 1);  // ends at the source's right edge: columns 7, 8, 9
    EXPECT_EQ(Pixel(wide, 5, 0), Bytes(3, 160));
    EXPECT_EQ(Pixel(wide, 6, 0), (Bytes{7, 1, 2}));
    EXPECT_EQ(Pixel(wide, 8, 0), (Bytes{9, 1, 2}));
    EXPECT_EQ(Pixel(wide, 9, 0), Bytes(3, 160));
}

TEST(Blit, WritesOnlyInsideTheClipRectangle) {
    auto source = NumberedRow(12);
    CPicture destination(16, 1);
    // The arguments are left, right, top, bottom, with both ends included: here columns 10 and 11
    // of row 0.
    destination.SetClip(10, 11, 0, 0);
    source->Blit(&destination, 0, 0, 0, 0, 10, 1);  // wholly left of the clip rectangle
    EXPECT_EQ(PixelBytes(destination), Bytes(48, 160));

    // The copy starts at column 8, so column 10 is two pixels into it and receives source column
    // 2.
    source->Blit(&destination, 8, 0, 0, 0, 6, 1);  // overlaps it: only columns 10 and 11 change
    EXPECT_EQ(destination.PixelAt(9, 0)[0], 160);
    EXPECT_EQ(destination.PixelAt(10, 0)[0], 2);
    EXPECT_EQ(destination.PixelAt(11, 0)[0], 3);
    EXPECT_EQ(destination.PixelAt(12, 0)[0], 160);
}

TEST(Fill, WritesTheColourAndZeroAlphaInsideTheClipRectangle) {
    auto picture = MakePicture(4, 4, true, Bytes(64, 200));
    picture->SetClip(1, 2, 1, 2);
    // The rectangle covers columns -3 to 6 and rows 0 to 9, beyond the picture on three sides, yet
    // only the 2 by 2 clip area may change.
    picture->Fill(0x00332211u, -3, 0, 10, 10);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(Pixel(*picture, x, y), (inside ? Bytes{0x11, 0x22, 0x33, 0} : Bytes(4, 200))) << x << "," << y;
        }
    }
}

TEST(TileInto, RepeatsTheSourceFromItsOriginOverTheWholeDestination) {
    Bytes pixels;
    for (int i = 0; i < 6; ++i) pixels.insert(pixels.end(), {uint8_t(i), uint8_t(10 + i), uint8_t(20 + i)});
    auto tile = MakePicture(3, 2, false, pixels);
    CPicture destination(5, 4);
    destination.SetClip(0, 0, 0, 0);  // tiling ignores the clip rectangle
    // The origin (2, 1) is the tile pixel placed at destination (0, 0). That is pixel 1 * 3 + 2 =
    // 5, with the bytes 5, 15, 25.
    tile->TileInto(&destination, 2, 1);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Pixel(destination, i, j), Pixel(*tile, (2 + i) % 3, (1 + j) % 2)) << i << "," << j;
        }
    }
}

TEST(BackBufferBitmap, BandOfRowsLandsOnItsRowsFromTheTop) {
    CPicture picture(35, 392);
    picture.Fill(0x00030201u, 0, 10, 35, 1);
    const CDibTransfer band = picture.RowBandDib(10, 10);
    // Start scans count from the bottom even though the negative height marks a top-down bitmap:
    // 392 - 10 - 10 = 372. The stride is 35 * 3 = 105 bytes rounded up to a multiple of four, 108.
    EXPECT_EQ(band.startScan, 372);
    EXPECT_EQ(band.scanCount, 10);
    EXPECT_EQ(band.stride, 108);
    EXPECT_EQ(band.bits.size(), 1080u);
    EXPECT_EQ(band.width, 35);
    EXPECT_EQ(band.height, -392);
    EXPECT_EQ(band.bitCount, 24);
    EXPECT_EQ(band.imageSize, 108u * 392u);
    // Pixels in B, G, R order, the padding after the row's 105 bytes.
    EXPECT_EQ(Bytes(band.bits.begin(), band.bits.begin() + 3), (Bytes{3, 2, 1}));
    EXPECT_EQ(band.bits[108], 160);

    const CDibTransfer whole = picture.WholeDib();
    EXPECT_EQ(whole.startScan, 0);
    EXPECT_EQ(whole.scanCount, 392);
    EXPECT_EQ(whole.imageSize, 0u);
    EXPECT_EQ(whole.bits.size(), 108u * 392u);
    // Offset 2 is the red byte of the first pixel in row 10, the row filled above.
    EXPECT_EQ(whole.bits[10 * 108 + 2], 1);
}

TEST(BackBufferBitmap, TiledBitmapHasTheBackBuffersSize) {
    Bytes pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {uint8_t(i), 0, 0});
    auto tile = MakePicture(2, 2, false, pixels);
    const CDibTransfer dib = tile->TiledDib(5, 3, 1, 0);
    EXPECT_EQ(dib.width, 5);
    EXPECT_EQ(dib.height, -3);
    EXPECT_EQ(dib.stride, 16);
    EXPECT_EQ(dib.scanCount, 3);
    EXPECT_EQ(dib.imageSize, 0u);
    // Origin column 1 makes every row start on the tile's second column. Row 2 wraps back to tile
    // row 0, because the tile has only two rows.
    const int expectedRed[3][5] = {{1, 0, 1, 0, 1}, {3, 2, 3, 2, 3}, {1, 0, 1, 0, 1}};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(dib.bits[size_t(j) * 16 + i * 3 + 2], expectedRed[j][i]) << i << "," << j;
}
