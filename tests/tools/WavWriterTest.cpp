// WAV headers and sample encodings byte for byte, and the raw double layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>

#include "tools/common/WavWriter.h"

namespace {
// Runs a few stereo frames through the writers into a string stream and compares the complete
// output with bytes assembled by hand. Encode produces the actual WAV file from shared samples,
// while Le, Bytes and PcmHeader build the expected one, so an error in a size field, a tag or a
// rounding step shows as a string mismatch. Raw doubles are checked the same way without a header,
// and the last test covers format names and the frame limit.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

// Takes the low count bytes, least significant first, by shifting, so the result does not depend
// on the host's byte order: Le(48000, 4) is 80 BB 00 00.
std::string Le(uint64_t value, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}

const double kLeft[] = {1.0, 0.5, -0.25};
const double kRight[] = {-1.0, 2.0, std::numeric_limits<double>::quiet_NaN()};

std::string Encode(SampleFormat format) {
    std::ostringstream out;
    // The 3 is the total of both Write calls below, and the expected headers carry sizes for three
    // frames.
    CWavWriter writer(out, 48000, format, 3);
    writer.Write(kLeft, kRight, 2);
    writer.Write(kLeft + 2, kRight + 2, 1);
    return out.str();
}

std::string PcmHeader(int bitsPerSample, int dataBytes) {
    const int blockAlign = 2 * bitsPerSample / 8;
    // 36 counts what follows the RIFF size field before the samples: 4 for WAVE, 24 for the fmt
    // chunk and 8 for the data chunk's head.
    return "RIFF" + Le(36 + dataBytes, 4) + "WAVE" + "fmt " + Le(16, 4) + Le(1, 2) + Le(2, 2) + Le(48000, 4) +
           Le(48000 * blockAlign, 4) + Le(blockAlign, 2) + Le(bitsPerSample, 2) + "data" + Le(dataBytes, 4);
}
}  // namespace

TEST(WavWriter, Pcm16ClipsScalesAndRoundsToNearest) {
    // Frames: (1, -1), (0.5, 2 clipped to 1), (-0.25, NaN as 0); full scale is 32767.
    const std::string samples = Le(32767, 2) + Le(uint16_t(-32767), 2) + Le(16384, 2) + Le(32767, 2) +
                                Le(uint16_t(-8192), 2) + Le(0, 2);
    // 0.5 * 32767 = 16383.5 goes to 16384, and -0.25 * 32767 = -8191.75 goes to -8192.
    EXPECT_EQ(Encode(SampleFormat::Pcm16), PcmHeader(16, 12) + samples);
}

TEST(WavWriter, Pcm24IsThreeLittleEndianBytesPerSample) {
    // Full scale is 8388607, so -1 becomes -8388607, stored as 01 00 80, and -0.25 rounds to
    // -2097152, stored as 00 00 E0.
    const std::string samples = Bytes({0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0x7F,
                                       0x00, 0x00, 0xE0, 0x00, 0x00, 0x00});
    EXPECT_EQ(Encode(SampleFormat::Pcm24), PcmHeader(24, 18) + samples);
}

TEST(WavWriter, Float32HasIeeeFloatTagAndFactChunkAndUnclippedSamples) {
    std::string samples;
    for (int i = 0; i < 3; ++i) {
        for (double sample : {kLeft[i], kRight[i]}) {
            const float narrow = static_cast<float>(sample);
            uint32_t bits = 0;
            std::memcpy(&bits, &narrow, 4);
            samples += Le(bits, 4);
        }
    }
    // The RIFF size adds WAVE (4), fmt with its extension size (26), fact (12), the data head (8)
    // and 24 sample bytes, 74 in all.
    const std::string header = "RIFF" + Le(4 + 26 + 12 + 8 + 24, 4) + "WAVE" + "fmt " + Le(18, 4) + Le(3, 2) +
                               Le(2, 2) + Le(48000, 4) + Le(48000 * 8, 4) + Le(8, 2) + Le(32, 2) + Le(0, 2) +
                               "fact" + Le(4, 4) + Le(3, 4) + "data" + Le(24, 4);
    EXPECT_EQ(Encode(SampleFormat::Float32), header + samples);
}

TEST(WavWriter, RawDoublesAreInterleavedLittleEndian) {
    std::ostringstream out;
    CRawF64Writer writer(out);
    const double left[] = {0.1, -3.0};
    const double right[] = {1e-300, 0.75};
    writer.Write(left, right, 2);
    std::string expected;
    for (double sample : {0.1, 1e-300, -3.0, 0.75}) {
        uint64_t bits = 0;
        std::memcpy(&bits, &sample, 8);
        expected += Le(bits, 8);
    }
    EXPECT_EQ(out.str(), expected);
}

TEST(WavWriter, FormatNamesAndLimits) {
    SampleFormat format = SampleFormat::Pcm16;
    EXPECT_TRUE(ParseSampleFormat("32f", &format));
    EXPECT_EQ(format, SampleFormat::Float32);
    EXPECT_FALSE(ParseSampleFormat("32", &format));
    EXPECT_FALSE(ParseSampleFormat("8", &format));
    // The RIFF size field is 32-bit: header plus data must stay below 4 GiB.
    EXPECT_LE(LargestWavFrames(SampleFormat::Pcm24) * 6 + 58, 0xFFFFFFFFLL);
    // A 24-bit frame takes 6 bytes, and 58 is the length of the float header, longer than the 44
    // of PCM. The limit is therefore 715827872 frames, since one more would give 4294967296.
    EXPECT_GT((LargestWavFrames(SampleFormat::Pcm24) + 1) * 6 + 58, 0xFFFFFFFFLL);
}
