// The host's screenshot writer: what it encodes, the editor's own decoder reads back unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "gui/Picture.h"
#include "tools/vorbix-host/PngFile.h"

TEST(ScreenshotPng, DecodesToTheSamePixels) {
    const int width = 35;  // rows of 105 bytes: not a multiple of 4
    const int height = 9;
    std::vector<uint8_t> rgb(width * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 + i / 7);
    const std::vector<uint8_t> png = EncodeRgbPng(width, height, rgb);
    CPicture picture(png.data(), static_cast<uint32_t>(png.size()));
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    EXPECT_FALSE(picture.hasAlpha);
    EXPECT_EQ(std::vector<uint8_t>(picture.pixels.get(), picture.pixels.get() + rgb.size()), rgb);
}
