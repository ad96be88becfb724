// The PNG decoder: what it refuses and with which message, what it accepts, and the five row filters.
#include <gtest/gtest.h>

#include <string>

#include "gui/Picture.h"
#include "gui/PngDecoder.h"
#include "tests/picture/PngBuilder.h"

using namespace png_test;

namespace {

// The message a decode raises, or "" when it succeeds.
std::string DecodeMessage(const Bytes& file, CPicture* picture) {
    // Only a thrown C string is caught, so another exception type fails the test. Returning
    // std::string makes the callers compare the text and not the address of the message.
    try {
        picture->Decode(file.data(), uint32_t(file.size()));
    } catch (const char* message) {
        return message;
    }
    return "";
}

// Bit depth 8 and colour type 2 come from the defaults in Header, so the result describes
// three-byte pixels until a test changes it.
Header RgbHeader(uint32_t width, uint32_t height) {
    Header header;
    header.width = width;
    header.height = height;
    return header;
}

// The file is taken by value, so one valid file can be cut to several lengths without harm to the
// original.
Bytes Cut(Bytes file, size_t size) {
    file.resize(size);
    return file;
}

// Signature and IHDR, then whatever chunks follow.
Bytes FileWithChunks(const Header& header, std::initializer_list<Bytes> chunks) {
    // Nothing here checks the header against the chunks, which lets a test pair a header with
    // image data of another size.
    Bytes file = Signature();
    Append(&file, Chunk("IHDR", HeaderData(header)));
    for (const Bytes& chunk : chunks) Append(&file, chunk);
    return file;
}

Bytes ImageDataChunk(const Bytes& filteredRows) { return Chunk("IDAT", Compress(filteredRows)); }

}  // namespace

// Each case spoils one thing in an otherwise readable file, so the message can be tied to that
// cause.
TEST(PngDecoder, RefusesWhatItCannotReadWithItsMessage) {
    const Header rgb2x2 = RgbHeader(2, 2);
    const Bytes pixels2x2 = NoisePixels(12);
    const Bytes valid = MakePng(rgb2x2, pixels2x2);
    const Bytes rows2x2 = FilterRows(pixels2x2, 2, 2, 3, {0});
    // The rows stay those of the 2 by 2 picture and only header fields change. The parameter is a
    // plain function pointer, so the lambdas passed in must not capture anything.
    auto withHeader = [&](void (*change)(Header*)) {
        Header header = rgb2x2;
        change(&header);
        return FileWithChunks(header, {ImageDataChunk(rows2x2), Chunk("IEND", {})});
    };
    // In 32-bit arithmetic, 8 bytes of signature plus 8 of chunk header plus this length wrap
    // around to 0, so a bounds check on such a sum would let the chunk through. The real IHDR data
    // follows so that nothing else is wrong at that point.
    Bytes hugeChunk = Signature();
    AppendBigEndian32(&hugeChunk, 0xFFFFFFF0u);
    Append(&hugeChunk, {'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0});
    Bytes presetDictionary = Compress(rows2x2);
    presetDictionary[1] = 0x20;  // FDICT set; 0x7820 is still a multiple of 31
    // The four bytes take the place where zlib expects the dictionary's identifier, so inflate
    // stops to ask for a dictionary and does not reject the stream header.
    presetDictionary.insert(presetDictionary.begin() + 2, {1, 2, 3, 4});
    const Bytes compressed = Compress(rows2x2);

    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    // An empty chunk takes 12 bytes (length, type, CRC), so cutting 12 removes IEND exactly, and
    // cutting 20 also takes the IDAT CRC and four bytes of its data. A filtered row here is 1 + 2
    // * 3 = 7 bytes: the stream holds 14, while a height of 1 calls for 7 and a height of 3 for
    // 21. Width 0x80000000 turns negative as a signed 32-bit integer.
    const Case cases[] = {
        {"no bytes", {}, png_message::kTooSmall},
        {"seven bytes of signature", Cut(Signature(), 7), png_message::kTooSmall},
        {"another signature", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1B, '\n'}, png_message::kHeaderNotFound},
        {"signature and two bytes", Cut(valid, 10), png_message::kUnexpectedEnd},
        {"no IEND", Cut(valid, valid.size() - 12), png_message::kUnexpectedEnd},
        {"cut inside the image data", Cut(valid, valid.size() - 20), png_message::kChunkLargerThanFile},
        {"chunk length near 2^32", hugeChunk, png_message::kChunkLargerThanFile},
        {"IHDR of 12 bytes", [] { Bytes f = Signature(); Append(&f, Chunk("IHDR", Cut(HeaderData(RgbHeader(2, 2)), 12))); return f; }(),
         png_message::kHeaderChunkTooSmall},
        {"16-bit", withHeader([](Header* h) { h->bitDepth = 16; }), png_message::kBitDepth},
        {"bit depth before colour type", withHeader([](Header* h) { h->bitDepth = 4; h->colorType = 3; }), png_message::kBitDepth},
        {"greyscale", withHeader([](Header* h) { h->colorType = 0; }), png_message::kColorType},
        {"palette", withHeader([](Header* h) { h->colorType = 3; }), png_message::kColorType},
        {"greyscale with alpha", withHeader([](Header* h) { h->colorType = 4; }), png_message::kColorType},
        {"compression method 1", withHeader([](Header* h) { h->compression = 1; }), png_message::kCompressionMethod},
        {"filter method 1", withHeader([](Header* h) { h->filter = 1; }), png_message::kFilterMethod},
        {"interlaced", withHeader([](Header* h) { h->interlace = 1; }), png_message::kInterlaced},
        {"no IDAT", FileWithChunks(rgb2x2, {Chunk("IEND", {})}), png_message::kInflateData},
        {"not a zlib stream", FileWithChunks(rgb2x2, {Chunk("IDAT", NoisePixels(40)), Chunk("IEND", {})}), png_message::kInflateData},
        {"preset dictionary", FileWithChunks(rgb2x2, {Chunk("IDAT", presetDictionary), Chunk("IEND", {})}), png_message::kInflateData},
        {"stream cut short", FileWithChunks(rgb2x2, {Chunk("IDAT", Cut(compressed, compressed.size() / 2)), Chunk("IEND", {})}),
         png_message::kInflateData},
        {"more rows than the header", FileWithChunks(RgbHeader(2, 1), {ImageDataChunk(rows2x2), Chunk("IEND", {})}),
         png_message::kInflateBuffer},
        {"fewer rows than the header", FileWithChunks(RgbHeader(2, 3), {ImageDataChunk(rows2x2), Chunk("IEND", {})}),
         png_message::kNotEnoughInflated},
        {"wider than the decoder allows", FileWithChunks(RgbHeader(kMaxPngSide + 1, 1), {ImageDataChunk(rows2x2), Chunk("IEND", {})}),
         png_message::kInflateMemory},
        {"width reads as negative", FileWithChunks(RgbHeader(0x80000000u, 1), {ImageDataChunk(rows2x2), Chunk("IEND", {})}),
         png_message::kInflateMemory},
        {"more image bytes than the decoder allows", FileWithChunks(RgbHeader(kMaxPngSide, kMaxPngSide), {ImageDataChunk(rows2x2), Chunk("IEND", {})}),
         png_message::kInflateMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The picture starts with real pixels, so the checks below show that a failed decode
        // empties it and does not keep the old image.
        CPicture picture(3, 3);
        EXPECT_EQ(DecodeMessage(c.file, &picture), c.message);
        EXPECT_EQ(picture.width, 0);
        EXPECT_EQ(picture.height, 0);
        EXPECT_EQ(picture.pixels, nullptr);
    }
}

TEST(PngDecoder, AcceptsWhatTheEditorsPicturesMayContain) {
    const Header header = RgbHeader(3, 2);
    const Bytes pixels = NoisePixels(18);
    const Bytes rows = FilterRows(pixels, 3, 2, 3, {1, 4});
    const Bytes compressed = Compress(rows);
    // Five bytes end the first piece just past the two-byte zlib header, in the middle of the
    // compressed data. Neither piece inflates alone, so the decoder has to carry the stream across
    // the empty IDAT and the tEXt chunk between them.
    const Bytes firstPart(compressed.begin(), compressed.begin() + 5);
    const Bytes secondPart(compressed.begin() + 5, compressed.end());

    Bytes wrongCrcs = Signature();
    Append(&wrongCrcs, Chunk("IHDR", HeaderData(header), true));
    Append(&wrongCrcs, Chunk("IDAT", compressed, true));
    Append(&wrongCrcs, Chunk("IEND", {}, true));
    const Bytes valid = MakePng(header, pixels, {1, 4});
    Bytes trailing = valid;
    Append(&trailing, NoisePixels(7));
    // The decoy differs in width, height and alpha, so any field kept from the first IHDR would
    // fail a check below.
    Header decoy = RgbHeader(9, 9);
    decoy.colorType = 6;

    struct Case {
        const char* what;
        Bytes file;
    };
    // The first case drops only the CRC of IEND, so the type alone is enough to end the file,
    // whereas a file without IEND is refused.
    const Case cases[] = {
        {"stops right after the type of IEND", Cut(valid, valid.size() - 4)},
        {"wrong CRCs", wrongCrcs},
        {"bytes after IEND", trailing},
        {"ancillary chunks and image data in pieces",
         FileWithChunks(header, {Chunk("sRGB", {0}), Chunk("IDAT", firstPart), Chunk("IDAT", {}), Chunk("tEXt", NoisePixels(9)),
                                 Chunk("IDAT", secondPart), Chunk("IEND", {})})},
        {"a later IHDR overrides an earlier one",
         [&] { Bytes f = FileWithChunks(decoy, {Chunk("IHDR", HeaderData(header)), Chunk("IDAT", compressed), Chunk("IEND", {})}); return f; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPicture picture(c.file.data(), uint32_t(c.file.size()));
        ASSERT_EQ(picture.width, 3);
        ASSERT_EQ(picture.height, 2);
        EXPECT_FALSE(picture.hasAlpha);
        EXPECT_EQ(Bytes(picture.pixels.get(), picture.pixels.get() + 18), pixels);
        EXPECT_EQ(picture.clipLeft, 0);
        EXPECT_EQ(picture.clipRight, 2);
        EXPECT_EQ(picture.clipTop, 0);
        EXPECT_EQ(picture.clipBottom, 1);
    }
}

TEST(PngDecoder, ZeroSizedPicturesDecodeEmpty) {
    // Width 0 still leaves three filter bytes to inflate, while height 0 leaves a valid stream
    // that inflates to nothing. Both must keep the size from the header.
    for (const Header& header : {RgbHeader(0, 3), RgbHeader(4, 0)}) {
        const Bytes rows(header.height, 0);  // a filter byte per row and no pixels
        const Bytes file = FileWithChunks(header, {ImageDataChunk(rows), Chunk("IEND", {})});
        CPicture picture(file.data(), uint32_t(file.size()));
        EXPECT_EQ(picture.width, int(header.width));
        EXPECT_EQ(picture.height, int(header.height));
    }
}

// FilterRows applies the filters and the decoder must reverse them, so getting the original bytes
// back proves each pair matches.
TEST(PngDecoder, UndoesEveryRowFilter) {
    // Large enough that the noise hits Paeth's ties (|p - b| = |p - c| < |p - a|) many times.
    const int width = 31;
    const int height = 9;
    for (int bytesPerPixel : {3, 4}) {
        Header header = RgbHeader(width, height);
        header.colorType = bytesPerPixel == 4 ? 6 : 2;
        // The seed depends on the pixel size, 102 or 103, so the two rounds run on different
        // noise.
        const Bytes pixels = NoisePixels(size_t(width) * height * bytesPerPixel, 99u + bytesPerPixel);
        // The filters repeat down the rows. The single-filter lists therefore also put each type
        // on row 0, where the row above counts as zeros, and the last list makes each type follow
        // a row filtered in another way.
        const std::vector<std::vector<int>> filterings = {{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1, 0}};
        for (const std::vector<int>& rowFilters : filterings) {
            SCOPED_TRACE("bytes per pixel " + std::to_string(bytesPerPixel) + ", first filter " + std::to_string(rowFilters[0]));
            const Bytes file = MakePng(header, pixels, rowFilters);
            CPicture picture(file.data(), uint32_t(file.size()));
            EXPECT_EQ(picture.hasAlpha, bytesPerPixel == 4);
            EXPECT_EQ(Bytes(picture.pixels.get(), picture.pixels.get() + pixels.size()), pixels);
        }
    }
}

TEST(PngDecoder, UnknownFilterTypeLeavesTheRowAsStored) {
    const Header header = RgbHeader(4, 3);
    // Row 2 is stored as differences from row 1, so it comes out right only if row 1 kept its raw
    // bytes and serves as the row above.
    const Bytes pixels = NoisePixels(36);
    // Row 1 carries filter byte 7 over its raw bytes; rows 0 and 2 are Sub and Up around it.
    const Bytes file = MakePng(header, pixels, {1, 7, 2});
    CPicture picture(file.data(), uint32_t(file.size()));
    EXPECT_EQ(Bytes(picture.pixels.get(), picture.pixels.get() + 36), pixels);
}
