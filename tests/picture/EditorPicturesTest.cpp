// The editor's two pictures in the module's resources: they decode, and their files exercise what the decoder handles.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gui/Picture.h"
#include "gui/PngDecoder.h"
#include "machine/ModuleResource.h"

namespace {

constexpr int kBackgroundResource = 102;
constexpr int kKnobStripResource = 121;
// The strip stacks its frames vertically, so frame n starts at row n * 38.
constexpr int kFrameHeight = 38;
constexpr double kPi = 3.14159265358979323846;

// Each byte is widened before shifting, so a high top byte cannot overflow a signed int. The bytes
// 00 00 01 F8 give 504.
uint32_t BigEndian32(const uint8_t* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// What the file holds, read independently of the decoder: chunk types in order, and every row's filter type.
struct FileLayout {
    std::vector<std::string> chunkTypes;
    std::set<int> filterTypes;
};

// Walks the chunks, joins the image data, inflates it with zlib and collects the first byte of
// each row. The given size and pixel width must match the file, and the row arithmetic holds only
// for images that are not interlaced.
FileLayout ReadLayout(int resourceId, int width, int height, int bytesPerPixel) {
    platform::ResourceBytes resource{nullptr, 0};
    EXPECT_TRUE(platform::LoadModuleResource("PNG", resourceId, &resource));
    FileLayout layout;
    std::vector<uint8_t> compressed;
    // Starts behind the 8-byte PNG signature and needs 8 more bytes for a chunk's length and type.
    for (uint32_t offset = 8; offset + 8 <= resource.size;) {
        const uint32_t length = BigEndian32(resource.data + offset);
        const std::string type(reinterpret_cast<const char*>(resource.data + offset + 4), 4);
        layout.chunkTypes.push_back(type);
        // The IDAT chunks are pieces of a single zlib stream, so they can be inflated only once
        // joined.
        if (type == "IDAT") compressed.insert(compressed.end(), resource.data + offset + 8, resource.data + offset + 8 + length);
        // Length, type and checksum take 4 bytes each on top of the data.
        offset += 12 + length;
    }
    // One filter byte precedes each row's pixels: a row of 504 pixels at 3 bytes takes 1513.
    const size_t rowBytes = size_t(width) * bytesPerPixel + 1;
    std::vector<uint8_t> rows(rowBytes * height);
    // Passed in as the room available and overwritten with the inflated length.
    uLongf size = uLongf(rows.size());
    EXPECT_EQ(uncompress(rows.data(), &size, compressed.data(), uLong(compressed.size())), Z_OK);
    for (int row = 0; row < height; ++row) layout.filterTypes.insert(rows[row * rowBytes]);
    return layout;
}

int Count(const std::vector<std::string>& types, const std::string& type) {
    int count = 0;
    for (const std::string& each : types) count += each == type;
    return count;
}

// Clockwise from twelve o'clock, the direction of the blue pointer of one strip frame, from the
// centroid of its strongly blue pixels inside the knob (the value arc lies further out).
double PointerDegrees(const CPicture& strip, int frame) {
    const double centreX = 16.0;
    const double centreY = 18.0;
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < strip.width; ++x) {
            const uint8_t* pixel = strip.PixelAt(x, frame * kFrameHeight + y);
            // Adding 0.5 measures from the middle of the pixel, not from its corner.
            const double dx = x + 0.5 - centreX, dy = y + 0.5 - centreY;
            if (pixel[3] > 200 && pixel[2] > pixel[0] + 80 && std::hypot(dx, dy) < 11.0) {
                sumX += dx;
                sumY += dy;
                ++count;
            }
        }
    }
    // With too few matching pixels the direction would mean little, so the frame number is
    // reported.
    EXPECT_GT(count, 5) << "frame " << frame;
    // The sums need no division by the count, since only their direction matters. Rows grow
    // downwards, so y is negated: straight up gives 0 and right gives 90.
    return std::atan2(sumX, -sumY) * 180.0 / kPi;
}

}  // namespace

TEST(EditorPictures, DecodeFromTheModuleResources) {
    const CPicture background(kBackgroundResource);
    EXPECT_EQ(background.width, 504);
    EXPECT_EQ(background.height, 392);
    EXPECT_FALSE(background.hasAlpha);
    // The clip edges are inclusive, hence one less than the width and the height.
    EXPECT_EQ(background.clipRight, 503);
    EXPECT_EQ(background.clipBottom, 391);

    const CPicture strip(kKnobStripResource);
    EXPECT_EQ(strip.width, 32);
    EXPECT_EQ(strip.height, 2318);
    EXPECT_TRUE(strip.hasAlpha);
    EXPECT_EQ(strip.height / kFrameHeight, 61);
}

TEST(EditorPictures, MissingResourceIsTooSmallForAHeader) {
    try {
        CPicture missing(999);
        FAIL() << "decoded a resource that does not exist";
    } catch (const char* message) {
        // The decoder throws plain strings. A missing resource is reported as too little data, not
        // with an error of its own.
        EXPECT_STREQ(message, png_message::kTooSmall);
    }
}

TEST(EditorPictures, FilesUseSeveralImageChunksAnAncillaryChunkAndEveryFilter) {
    struct Case {
        int resourceId, width, height, bytesPerPixel;
    };
    for (const Case& c : {Case{kBackgroundResource, 504, 392, 3}, Case{kKnobStripResource, 32, 2318, 4}}) {
        SCOPED_TRACE(c.resourceId);
        const FileLayout layout = ReadLayout(c.resourceId, c.width, c.height, c.bytesPerPixel);
        // Guards the fixed positions read below.
        ASSERT_GE(layout.chunkTypes.size(), 4u);
        EXPECT_EQ(layout.chunkTypes.front(), "IHDR");
        EXPECT_EQ(layout.chunkTypes[1], "sRGB");
        EXPECT_EQ(layout.chunkTypes.back(), "IEND");
        EXPECT_GE(Count(layout.chunkTypes, "IDAT"), 2);
        EXPECT_EQ(layout.filterTypes, (std::set<int>{0, 1, 2, 3, 4}));
    }
}

// The 61 frames span 300 degrees, 5 per frame, so frame 30 lies at -150 + 150 = 0. Seven o'clock
// is 210 degrees clockwise, which atan2 returns as -150.
TEST(EditorPictures, KnobPointerTurnsClockwiseFromSevenToFiveOClock) {
    const CPicture strip(kKnobStripResource);
    EXPECT_NEAR(PointerDegrees(strip, 0), -150.0, 15.0);
    EXPECT_NEAR(PointerDegrees(strip, 30), 0.0, 15.0);
    EXPECT_NEAR(PointerDegrees(strip, 60), 150.0, 15.0);
    // Outside the knob the strip is transparent, so the panel shows through.
    EXPECT_EQ(strip.PixelAt(0, 0)[3], 0);
    // The bottom right corner of the first frame, opposite the one checked above.
    EXPECT_EQ(strip.PixelAt(31, 37)[3], 0);
}
