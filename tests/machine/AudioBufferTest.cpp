// Audio buffers and ports: zeroing on every resize, one-channel buffers, 16-byte alignment, empty blocks.
#include <gtest/gtest.h>

#include <cstdint>

#include "machine/AudioBuffer.h"
#include "machine/Port.h"
#include "tests/support/TestHost.h"

namespace {

// Checks what code using audio buffers and ports relies on: samples are zero after construction,
// Clear and Resize, channels start on 16-byte boundaries, and a missing second channel is a null
// pointer. The buffer tests dirty the samples with Fill and count what is left with CountNonZero.
// The port tests check that the kind bits decide which buffers exist, with audio buffers as long
// as the host's block.
bool IsAligned16(const double* samples) { return (reinterpret_cast<std::uintptr_t>(samples) & 15u) == 0; }

// Stops after channel 0 on a one-channel buffer, whose Channel(1) is null.
void Fill(CAudioBuffer& buffer, double value) {
    for (int channel = 0; channel < (buffer.IsTwoChannel() ? 2 : 1); ++channel)
        for (int i = 0; i < buffer.Frames(); ++i) buffer.Channel(channel)[i] = value;
}

int CountNonZero(CAudioBuffer& buffer, int channel) {
    int count = 0;
    // Each comparison adds 0 or 1; a NaN counts as non-zero, a negative zero doesn't.
    for (int i = 0; i < buffer.Frames(); ++i) count += buffer.Channel(channel)[i] != 0.0;
    return count;
}

}  // namespace

TEST(AudioBuffer, StartsZeroedAndClearZeroesBothChannels) {
    CAudioBuffer buffer(100, true);
    ASSERT_TRUE(buffer.IsTwoChannel());
    EXPECT_EQ(buffer.Frames(), 100);
    EXPECT_EQ(CountNonZero(buffer, 0), 0);
    EXPECT_EQ(CountNonZero(buffer, 1), 0);
    // Without non-zero samples first, a Clear that did nothing would pass.
    Fill(buffer, 0.75);
    buffer.Clear();
    EXPECT_EQ(CountNonZero(buffer, 0), 0);
    EXPECT_EQ(CountNonZero(buffer, 1), 0);
}

TEST(AudioBuffer, ResizeZeroesEvenAtTheSameLength) {
    // From 100 frames this shrinks, keeps and grows the buffer, so a shortcut for an unchanged or
    // smaller length that skipped the zeroing would show.
    for (int frames : {64, 100, 333}) {
        SCOPED_TRACE(frames);
        CAudioBuffer buffer(100, true);
        Fill(buffer, -1.5);
        buffer.Resize(frames);
        EXPECT_EQ(buffer.Frames(), frames);
        EXPECT_EQ(CountNonZero(buffer, 0), 0);
        EXPECT_EQ(CountNonZero(buffer, 1), 0);
        // The whole new length is usable.
        Fill(buffer, 2.0);
        EXPECT_EQ(CountNonZero(buffer, 0), frames);
        EXPECT_EQ(CountNonZero(buffer, 1), frames);
    }
}

TEST(AudioBuffer, OneChannelBufferHasNoSecondChannel) {
    CAudioBuffer buffer(32, false);
    EXPECT_FALSE(buffer.IsTwoChannel());
    EXPECT_EQ(buffer.Channel(1), nullptr);
    Fill(buffer, 1.0);
    buffer.Clear();
    EXPECT_EQ(CountNonZero(buffer, 0), 0);
    // Growing must not bring a second channel into being.
    buffer.Resize(48);
    EXPECT_EQ(buffer.Channel(1), nullptr);
    EXPECT_EQ(buffer.Frames(), 48);
}

TEST(AudioBuffer, ChannelsStay16ByteAlignedThroughResizes) {
    CAudioBuffer buffer(1, true);
    // Odd lengths matter: 3 doubles take 24 bytes, so a second channel packed right behind the
    // first would start 8 bytes off a boundary. The last step, 4097 to 2, covers shrinking.
    for (int frames : {1, 3, 7, 64, 511, 512, 4097, 2}) {
        SCOPED_TRACE(frames);
        buffer.Resize(frames);
        EXPECT_TRUE(IsAligned16(buffer.Channel(0)));
        EXPECT_TRUE(IsAligned16(buffer.Channel(1)));
        CAudioBuffer fresh(frames, true);
        EXPECT_TRUE(IsAligned16(fresh.Channel(0)));
        EXPECT_TRUE(IsAligned16(fresh.Channel(1)));
    }
}

TEST(AudioBuffer, ZeroFramesIsHarmless) {
    CAudioBuffer buffer(0, true);
    EXPECT_EQ(buffer.Frames(), 0);
    // Even without frames the pointers are real, so null keeps its one meaning, that the channel
    // doesn't exist.
    EXPECT_NE(buffer.Channel(0), nullptr);
    EXPECT_NE(buffer.Channel(1), nullptr);
    buffer.Clear();
    buffer.Resize(0);
    EXPECT_EQ(buffer.Frames(), 0);
    buffer.Resize(16);
    EXPECT_EQ(buffer.Frames(), 16);
    EXPECT_EQ(CountNonZero(buffer, 0), 0);
    buffer.Resize(0);
    EXPECT_EQ(buffer.Frames(), 0);
}

TEST(Port, CreatesTheBuffersItsKindNames) {
    CTestHost host(48000, 256);
    struct Case {
        int kind;
        bool audio, stereo, control;
    };
    const Case cases[] = {
        {PortControl | PortInput, false, false, true},               // 0x12, the kit's event input
        {PortAudio | PortOutput | PortStereo, true, true, false},    // 0x121, the kit's stereo output
        {PortAudio | PortInput, true, false, false},                 // mono audio input
        {PortAudio | PortControl | PortInput, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CPort port(&host, nullptr, c.kind, "Line Out");
        EXPECT_EQ(port.Kind(), c.kind);
        EXPECT_STREQ(port.Name(), "Line Out");
        // ASSERT rather than EXPECT, because the next checks go through the pointer and must not
        // run if it is null.
        ASSERT_EQ(port.Audio() != nullptr, c.audio);
        if (c.audio) {
            EXPECT_EQ(port.Audio()->Frames(), 256);
            EXPECT_EQ(port.Audio()->IsTwoChannel(), c.stereo);
        }
        ASSERT_EQ(port.Control() != nullptr, c.control);
        if (c.control) {
            EXPECT_EQ(port.Control()->GetCount(), 0);
        }
    }
}

TEST(Port, KeepsItsOwnCopyOfTheName) {
    CTestHost host;
    char name[] = "Control In";
    CPort port(&host, nullptr, PortControl | PortInput, name);
    // Changes the caller's array after construction; a port that kept the pointer would now read
    // "Xontrol In".
    name[0] = 'X';
    EXPECT_STREQ(port.Name(), "Control In");
    // A null name reads back as an empty string, so Name() can be used without a null check.
    CPort unnamed(&host, nullptr, PortControl | PortInput, nullptr);
    EXPECT_STREQ(unnamed.Name(), "");
}
