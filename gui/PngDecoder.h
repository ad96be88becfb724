// The messages the PNG decoder raises (see gui/Error.h), and the decoder's memory budget for one picture.
#pragma once

#include <cstdint>

namespace png_message {
constexpr const char* kTooSmall = "PNG File Is Too Small To Fit A Valid Header";
constexpr const char* kHeaderNotFound = "PNG File Header Not Found";
constexpr const char* kUnexpectedEnd = "Unexpected End Of File In PNG Image";
constexpr const char* kChunkLargerThanFile = "Chunk Found Larger Than File In PNG Image";
constexpr const char* kHeaderChunkTooSmall = "PNG File's Header Chunk Too Small";
constexpr const char* kBitDepth = "Unsupported Bit Depth In PNG File";
constexpr const char* kColorType = "Unsupported Color Type In PNG File";
constexpr const char* kCompressionMethod = "Unsupported Compression Method In PNG File";
constexpr const char* kFilterMethod = "Unsupported Filter Method In PNG File";
constexpr const char* kInterlaced = "Can't Read Interlaced PNG Files";
constexpr const char* kInflateMemory = "Inflate: Memory Error";
constexpr const char* kInflateData = "Inflate: Data Error";
constexpr const char* kInflateBuffer = "Inflate: Buffer Error";
constexpr const char* kInflateUnknown = "Inflate: Unknown Error";
constexpr const char* kNotEnoughInflated = "PNG: Not Enough Information Inflated";

// Every message above, for callers that must tell the decoder's refusals from anything else.
constexpr const char* kAll[] = {
    kTooSmall,      kHeaderNotFound,    kUnexpectedEnd, kChunkLargerThanFile, kHeaderChunkTooSmall,
    kBitDepth,      kColorType,         kCompressionMethod, kFilterMethod,    kInterlaced,
    kInflateMemory, kInflateData,       kInflateBuffer, kInflateUnknown,      kNotEnoughInflated,
};
}  // namespace png_message

// A picture whose side exceeds kMaxPngSide, whose width or height reads as negative (2^31 or more),
// or whose filtered image data ((width * bpp + 1) * height) exceeds kMaxPngImageBytes is refused with
// "Inflate: Memory Error" before anything is allocated: it lies beyond the memory the decoder grants
// one picture. The limits keep every size and offset within 32-bit arithmetic.
constexpr int kMaxPngSide = 16384;
constexpr uint32_t kMaxPngImageBytes = 256u * 1024u * 1024u;
