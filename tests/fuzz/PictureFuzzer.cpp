// libFuzzer target: any bytes given to the PNG decoder either decode or are refused with one of its own messages.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gui/Picture.h"
#include "gui/PngDecoder.h"

namespace {

bool IsDecoderMessage(const char* message) {
    for (const char* known : png_message::kAll) {
        if (std::strcmp(message, known) == 0) return true;
    }
    return false;
}

// Reads every byte of a decoded picture through the pixel operations, so the sanitizers see any
// mismatch between the picture's size and its pixel buffer.
void UseDecodedPicture(const CPicture& picture) {
    CPicture canvas(48, 40);
    picture.Blit(&canvas, -3, -2, 0, 0, picture.width, picture.height);
    picture.Blit(&canvas, 20, 17, picture.width / 2, picture.height / 2, picture.width, picture.height);
    const CDibTransfer band = picture.RowBandDib(picture.height - 2, 2);
    if (band.bits.size() != size_t(band.stride) * size_t(band.scanCount)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    try {
        CPicture picture(data, uint32_t(size));
        UseDecodedPicture(picture);
    } catch (const char* message) {
        if (!IsDecoderMessage(message)) std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
