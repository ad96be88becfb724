// PNG decoding for the editor's pictures: 8-bit truecolour with or without alpha, not interlaced.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "gui/Error.h"
#include "gui/Picture.h"
#include "gui/PngDecoder.h"

namespace {

const uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC; the length counts the data
// alone.
constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kChunkCrcBytes = 4;
constexpr uint32_t kHeaderChunkBytes = 13;

uint32_t ReadBigEndian32(const uint8_t* bytes) {
    // The bytes are widened before the shift because they would otherwise promote to int, where a
    // first byte of 128 or more reaches the sign bit.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

bool IsChunkType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Allocation that reports failure as the decoder's memory error rather than std::bad_alloc.
std::unique_ptr<uint8_t[]> AllocateBytes(uint32_t size) {
    // A request for zero bytes still allocates one, so a null pointer here can only mean failure.
    uint8_t* bytes = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
    if (bytes == nullptr) RaiseError(png_message::kInflateMemory);
    return std::unique_ptr<uint8_t[]>(bytes);
}

bool FitsMemoryBudget(int width, int height, int bytesPerPixel) {
    if (width < 0 || height < 0 || width > kMaxPngSide || height > kMaxPngSide) return false;
    // The extra 1 is the filter byte ahead of each row. Passing the side limit is not enough:
    // 16384 x 16384 with alpha needs 65537 * 16384 = 1,073,758,208 bytes, well over the budget of
    // 268,435,456.
    const uint64_t imageBytes = (uint64_t(width) * uint64_t(bytesPerPixel) + 1) * uint64_t(height);
    return imageBytes <= kMaxPngImageBytes;
}

// One-shot inflation of a zlib stream into exactly `outputSize` bytes, as zlib's uncompress does it.
void InflateWhole(const uint8_t* input, uint32_t inputSize, uint8_t* output, uint32_t outputSize) {
    z_stream stream;
    // Null allocator fields make zlib use its own allocation functions, and they must be set
    // before inflateInit reads them.
    std::memset(&stream, 0, sizeof stream);
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = inputSize;
    stream.next_out = output;
    stream.avail_out = outputSize;
    const int initResult = inflateInit(&stream);
    if (initResult == Z_MEM_ERROR) RaiseError(png_message::kInflateMemory);
    if (initResult != Z_OK) RaiseError(png_message::kInflateUnknown);
    // Z_FINISH fits because the whole input and the whole output buffer are on hand; a stream that
    // cannot end in this one call does not return Z_STREAM_END.
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    const uInt inputLeft = stream.avail_in;
    // zlib's state is released before the switch, since a raised error would skip any later
    // cleanup. The cases below have no break and so rely on RaiseError not returning.
    inflateEnd(&stream);
    switch (result) {
        case Z_STREAM_END:
            break;
        case Z_MEM_ERROR:
            RaiseError(png_message::kInflateMemory);
        case Z_NEED_DICT:
        case Z_DATA_ERROR:
            RaiseError(png_message::kInflateData);
        case Z_BUF_ERROR:
            // With no input left the stream was cut short, which counts as bad data; with input
            // left over, the output buffer was too small for it.
            RaiseError(inputLeft == 0 ? png_message::kInflateData : png_message::kInflateBuffer);
        default:
            RaiseError(png_message::kInflateUnknown);
    }
    // The output size caps what can be produced, so a mismatch here means a complete stream that
    // held fewer bytes than the header's dimensions need.
    if (produced != outputSize) RaiseError(png_message::kNotEnoughInflated);
}

// The PNG Paeth predictor: whichever of left, above and upper-left is nearest to left + above - upper-left.
int PaethPredictor(int left, int above, int upperLeft) {
    const int estimate = left + above - upperLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toUpperLeft = std::abs(estimate - upperLeft);
    // Ties go to left, then above, then upper-left, and PNG encoders count on that order. Left 20,
    // above 5 and upper-left 10 give an estimate of 15 and distances 5, 10 and 5, so left wins.
    if (toLeft <= toAbove && toLeft <= toUpperLeft) return left;
    if (toAbove <= toUpperLeft) return above;
    return upperLeft;
}

}  // namespace

CPicture::CPicture(const uint8_t* data, uint32_t size) { Decode(data, size); }

void CPicture::Decode(const uint8_t* data, uint32_t size) {
    // The old picture goes first, so neither its pixels nor its alpha flag can mix with the new
    // one.
    MakeEmpty();
    try {
        // The size test comes before the comparison, so a null pointer with size 0 is refused
        // without being read.
        if (size < sizeof kPngSignature) RaiseError(png_message::kTooSmall);
        if (std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) RaiseError(png_message::kHeaderNotFound);
        CIdatList idatList;
        // 64-bit offsets: a chunk length near 2^32 must not wrap the walk around.
        uint64_t offset = sizeof kPngSignature;
        for (;;) {
            if (offset + kChunkHeaderBytes > size) RaiseError(png_message::kUnexpectedEnd);
            const uint8_t* chunk = data + offset;
            const uint32_t length = ReadBigEndian32(chunk);
            const uint8_t* type = chunk + 4;
            // A length of 4294967295 at offset 8 sums to 4294967311 and is refused; in 32 bits the
            // sum would wrap to 15 and pass.
            if (offset + kChunkHeaderBytes + length > size) RaiseError(png_message::kChunkLargerThanFile);
            const uint8_t* chunkData = chunk + kChunkHeaderBytes;
            if (IsChunkType(type, "IHDR")) {
                ReadHeader(chunkData, length);
            } else if (IsChunkType(type, "IDAT")) {
                // The piece points into the caller's bytes, which must stay in place until
                // DecodeImageData has joined them.
                idatList.push_back(CIdatPiece{chunkData, length});
            } else if (IsChunkType(type, "IEND")) {
                // Decoding waits for IEND because image data may be spread over several chunks.
                // Whatever follows IEND is ignored, and a file without it ends in the
                // unexpected-end error.
                DecodeImageData(idatList);
                break;
            }
            // The CRC is not checked; it need not even lie within the file.
            offset += kChunkHeaderBytes + uint64_t(length) + kChunkCrcBytes;
        }
    } catch (...) {
        // The header may already have set the size and alpha flag when a later step fails, so they
        // are cleared before the error travels on.
        MakeEmpty();
        throw;
    }
    SetClip(0, width - 1, 0, height - 1);
}

void CPicture::ReadHeader(const uint8_t* data, uint32_t length) {
    if (length < kHeaderChunkBytes) RaiseError(png_message::kHeaderChunkTooSmall);
    // A value of 2^31 or more turns negative here and is not refused until FitsMemoryBudget runs.
    width = int(ReadBigEndian32(data));
    height = int(ReadBigEndian32(data + 4));
    const uint8_t bitDepth = data[8];
    const uint8_t colorType = data[9];
    const uint8_t compressionMethod = data[10];
    const uint8_t filterMethod = data[11];
    const uint8_t interlaceMethod = data[12];
    if (bitDepth != 8) RaiseError(png_message::kBitDepth);
    // Type 2 is colour alone and type 6 adds alpha. The flag set here fixes the pixel size that
    // DecodeImageData and Unfilter work with.
    if (colorType == 2) {
        hasAlpha = false;
    } else if (colorType == 6) {
        hasAlpha = true;
    } else {
        RaiseError(png_message::kColorType);
    }
    if (compressionMethod != 0) RaiseError(png_message::kCompressionMethod);
    if (filterMethod != 0) RaiseError(png_message::kFilterMethod);
    if (interlaceMethod != 0) RaiseError(png_message::kInterlaced);
}

void CPicture::DecodeImageData(const CIdatList& list) {
    uint64_t joinedSize = 0;
    for (const CIdatPiece& piece : list) joinedSize += piece.length;
    if (joinedSize > UINT32_MAX) RaiseError(png_message::kInflateMemory);
    // The zlib stream may be split between chunks at any byte, so the pieces are joined before
    // inflation.
    std::unique_ptr<uint8_t[]> joined = AllocateBytes(uint32_t(joinedSize));
    uint8_t* end = joined.get();
    for (const CIdatPiece& piece : list) {
        if (piece.length == 0) continue;
        std::memcpy(end, piece.data, piece.length);
        end += piece.length;
    }

    const int bytesPerPixel = BytesPerPixel();
    // This must precede the 32-bit products below, which rely on its limits. A 2 x 2 picture
    // without alpha then has rowBytes 6, an expectedSize of 14 with the filter bytes, and 12 bytes
    // of pixels.
    if (!FitsMemoryBudget(width, height, bytesPerPixel)) RaiseError(png_message::kInflateMemory);
    const uint32_t rowBytes = uint32_t(width) * uint32_t(bytesPerPixel);
    const uint32_t expectedSize = (rowBytes + 1) * uint32_t(height);
    std::unique_ptr<uint8_t[]> inflated = AllocateBytes(expectedSize);
    InflateWhole(joined.get(), uint32_t(joinedSize), inflated.get(), expectedSize);

    pixels = AllocateBytes(rowBytes * uint32_t(height));
    // Rows go from the top because Unfilter reads the finished row above. The copy skips the
    // filter byte, which is handed to Unfilter instead.
    for (int row = 0; row < height; ++row) {
        const uint8_t* filtered = inflated.get() + size_t(row) * (rowBytes + 1);
        if (rowBytes != 0) std::memcpy(pixels.get() + size_t(row) * rowBytes, filtered + 1, rowBytes);
        Unfilter(filtered[0], row);
    }
}

void CPicture::Unfilter(int filterType, int row) {
    if (row < 0 || row >= height) return;
    const int bytesPerPixel = BytesPerPixel();
    const int rowBytes = width * bytesPerPixel;
    uint8_t* current = pixels.get() + size_t(row) * rowBytes;
    // The first row's prior row counts as zeros, as do the bytes left of the first pixel.
    const uint8_t* prior = row > 0 ? current - rowBytes : nullptr;
    auto left = [&](int i) { return i >= bytesPerPixel ? int(current[i - bytesPerPixel]) : 0; };
    auto above = [&](int i) { return prior != nullptr ? int(prior[i]) : 0; };
    auto upperLeft = [&](int i) { return prior != nullptr && i >= bytesPerPixel ? int(prior[i - bytesPerPixel]) : 0; };
    switch (filterType) {
        case 1:
            // The loop must ascend, since left() reads bytes this same loop has already restored.
            // Sums wrap modulo 256, as PNG filters require: 200 + 100 is stored as 44.
            for (int i = 0; i < rowBytes; ++i) current[i] = uint8_t(current[i] + left(i));
            break;
        case 2:
            for (int i = 0; i < rowBytes; ++i) current[i] = uint8_t(current[i] + above(i));
            break;
        case 3:
            // The two neighbours are added as int, so 255 and 255 average to 255 with no carry
            // lost.
            for (int i = 0; i < rowBytes; ++i) current[i] = uint8_t(current[i] + ((left(i) + above(i)) >> 1));
            break;
        case 4:
            for (int i = 0; i < rowBytes; ++i)
                current[i] = uint8_t(current[i] + PaethPredictor(left(i), above(i), upperLeft(i)));
            break;
        default:
            // 0 is None; unknown types (5 and above) leave the row as stored.
            break;
    }
}
