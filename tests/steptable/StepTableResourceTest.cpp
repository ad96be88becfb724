// The committed band-limited step: its header, its end points, its telling entries and its shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/steptable/TellingEntries.h"

namespace {

// The generated table differs from the reference entries by at most 0.0037 (at the overshoot and
// on the ringing at whole output samples).
constexpr double kEntryTolerance = 0.004;

// Checks a generated table file by decoding it once into this struct and letting the tests compare
// its header, end points, reference entries and curve against fixed numbers. The header fields
// stay 0 and the entries empty when the file holds fewer than 12 bytes, so a missing or cut file
// shows up as failed expectations rather than a crash.
struct StepResource {
    std::vector<unsigned char> bytes;
    std::int32_t zeroCrossings = 0;
    std::int32_t oversampling = 0;
    std::int32_t entryCount = 0;
    std::vector<double> entries;
};

// Walks from the last byte down to the first, so the first byte ends up lowest: 00 01 00 00 gives
// 256 on a host of either byte order. There is no bounds check; the caller must ensure that offset
// + byteCount lies within bytes, and more than 8 bytes would not fit the result.
std::uint64_t ReadLittleEndian(const std::vector<unsigned char>& bytes, std::size_t offset, int byteCount) {
    std::uint64_t value = 0;
    for (int b = byteCount - 1; b >= 0; --b) {
        value = (value << 8) | bytes[offset + b];
    }
    return value;
}

StepResource LoadStepResource() {
    StepResource resource;
    std::ifstream file(VORBIX_STEPTABLE_PATH, std::ios::binary);
    resource.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (resource.bytes.size() < 12) {
        return resource;
    }
    resource.zeroCrossings = static_cast<std::int32_t>(ReadLittleEndian(resource.bytes, 0, 4));
    resource.oversampling = static_cast<std::int32_t>(ReadLittleEndian(resource.bytes, 4, 4));
    resource.entryCount = static_cast<std::int32_t>(ReadLittleEndian(resource.bytes, 8, 4));
    // Counted from the file size and not from entryCount, so the tests can hold the two against
    // each other. The division drops an incomplete last entry.
    const std::size_t available = (resource.bytes.size() - 12) / 8;
    for (std::size_t j = 0; j < available; ++j) {
        const std::uint64_t bits = ReadLittleEndian(resource.bytes, 12 + 8 * j, 8);
        double value = 0.0;
        static_assert(sizeof value == sizeof bits, "doubles are 64-bit");
        // Copies the bit pattern unchanged; a cast would convert the integer's numeric value
        // instead.
        std::memcpy(&value, &bits, sizeof value);
        resource.entries.push_back(value);
    }
    return resource;
}

class StepTableResource : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so all tests share one decoded table and must
    // not change it.
    static void SetUpTestSuite() { resource = new StepResource(LoadStepResource()); }
    static void TearDownTestSuite() {
        delete resource;
        resource = nullptr;
    }

    static const std::vector<double>& Entries() { return resource->entries; }

    static StepResource* resource;
};

StepResource* StepTableResource::resource = nullptr;

TEST_F(StepTableResource, HeaderDescribesThirtyTwoCrossingsAt256EntriesEach) {
    EXPECT_EQ(resource->bytes.size(), 131092u);
    EXPECT_EQ(resource->zeroCrossings, 32);
    EXPECT_EQ(resource->oversampling, 256);
    // 2 * 32 * 256 steps plus the closing end point give 16385 entries, and 12 + 8 * 16385 gives
    // the 131092 bytes above.
    EXPECT_EQ(resource->entryCount, 2 * 32 * 256 + 1);
    EXPECT_EQ(resource->bytes.size(), 12u + 8u * static_cast<std::size_t>(resource->entryCount));
    ASSERT_EQ(Entries().size(), 16385u);
}

TEST_F(StepTableResource, StartsJustAboveZeroAndEndsExactlyAtOne) {
    // Must stop the test on a wrong size, because front() and back() are undefined on an empty
    // vector.
    ASSERT_EQ(Entries().size(), 16385u);
    EXPECT_GT(Entries().front(), 0.0);
    EXPECT_LT(Entries().front(), 1e-5);
    EXPECT_EQ(Entries().back(), 1.0);
    for (double value : Entries()) {
        ASSERT_TRUE(std::isfinite(value));
    }
}

TEST_F(StepTableResource, TellingEntriesMatchTheReferenceStep) {
    ASSERT_EQ(Entries().size(), 16385u);
    for (const TellingEntry& telling : kTellingEntries) {
        SCOPED_TRACE(telling.entry);
        EXPECT_NEAR(Entries()[telling.entry], telling.value, kEntryTolerance);
    }
}

TEST_F(StepTableResource, DipsRisesOvershootsAndSettles) {
    const std::vector<double>& step = Entries();
    ASSERT_EQ(step.size(), 16385u);

    const auto minimum = std::min_element(step.begin(), step.end());
    // The curve is nearly flat around an extremum, so a tiny change in value can move its index;
    // hence the leeway of 3 entries here and at the maximum.
    EXPECT_NEAR(static_cast<double>(minimum - step.begin()), 191.0, 3.0);
    EXPECT_NEAR(*minimum, -0.0006827751760304806, 5e-5);

    const auto firstHalf = std::find_if(step.begin(), step.end(), [](double v) { return v >= 0.5; });
    // The curve is steep here, so the index is held exactly. If no entry reached 0.5, the distance
    // would be 16385 and the check would fail.
    EXPECT_EQ(firstHalf - step.begin(), 788);

    const auto maximum = std::max_element(step.begin(), step.end());
    EXPECT_NEAR(static_cast<double>(maximum - step.begin()), 1123.0, 3.0);
    EXPECT_NEAR(*maximum, 1.2140223741583498, 0.01);

    double tailDeviation = 0.0;
    // 8192 is 32 * 256, the middle of the table; from there on every entry must stay within 0.0102
    // of 1.
    for (std::size_t j = 8192; j < step.size(); ++j) {
        tailDeviation = std::max(tailDeviation, std::fabs(step[j] - 1.0));
    }
    EXPECT_LE(tailDeviation, 0.0102);
}

}  // namespace
