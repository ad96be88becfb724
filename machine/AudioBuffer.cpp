// One block of samples for one or two channels.
#include "machine/AudioBuffer.h"

#include "machine/AlignedMemory.h"

// Holds one or two equally long arrays of doubles; whether the second exists is settled here and
// Resize keeps it so. A negative length counts as 0.
CAudioBuffer::CAudioBuffer(int frames, bool twoChannels)
    : channel0(AllocateAlignedDoubles(frames)),
      channel1(twoChannels ? AllocateAlignedDoubles(frames) : nullptr),
      twoChannelFlag(twoChannels ? 1 : 0),
      frameCount(frames < 0 ? 0 : frames) {}

CAudioBuffer::~CAudioBuffer() {
    FreeAlignedDoubles(channel0);
    if (channel1 != nullptr) FreeAlignedDoubles(channel1);
}

void CAudioBuffer::Clear() {
    for (int i = 0; i < frameCount; ++i) channel0[i] = 0.0;
    // A null second channel marks a one-channel buffer.
    if (channel1 != nullptr)
        for (int i = 0; i < frameCount; ++i) channel1[i] = 0.0;
}

void CAudioBuffer::Resize(int frames) {
    if (frames < 0) frames = 0;
    // At an unchanged length both arrays stay where they are, so pointers taken from Channel
    // remain valid.
    if (frames != frameCount) {
        FreeAlignedDoubles(channel0);
        channel0 = AllocateAlignedDoubles(frames);
        if (channel1 != nullptr) {
            FreeAlignedDoubles(channel1);
            channel1 = AllocateAlignedDoubles(frames);
        }
        frameCount = frames;
    }
    Clear();
}
