// One block of double-precision samples for one or two channels, 16-byte aligned.
#pragma once

#include <cstdint>

class CAudioBuffer {
public:
    CAudioBuffer(int frames, bool twoChannels);
    virtual ~CAudioBuffer();
    virtual void Clear();
    // Reallocates when the length changes; contents never survive, even at the same length.
    virtual void Resize(int frames);

    double* Channel(int channel) { return channel == 0 ? channel0 : channel1; }
    bool IsTwoChannel() const { return (twoChannelFlag & 0xFF) != 0; }
    int32_t Frames() const { return frameCount; }

    CAudioBuffer(const CAudioBuffer&) = delete;
    CAudioBuffer& operator=(const CAudioBuffer&) = delete;

private:
    double* channel0;
    double* channel1;
    int32_t twoChannelFlag;
    int32_t frameCount;
};
