// Stereo WAV files (16-bit, 24-bit PCM, 32-bit float) and raw little-endian doubles, written as blocks arrive.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "tools/common/StereoOutput.h"

enum class SampleFormat { Pcm16, Pcm24, Float32 };

// "16", "24", "32f"; false for anything else.
bool ParseSampleFormat(const std::string& text, SampleFormat* format);
int BytesPerSample(SampleFormat format);
// The longest render a WAV file can hold: RIFF sizes are 32-bit.
int64_t LargestWavFrames(SampleFormat format);

// The header goes out at construction, so the frame count must be known in advance.
// PCM samples are clipped to [-1, 1], scaled by 2^(bits-1) - 1 (so full scale is symmetric) and rounded
// to nearest, halves away from zero; NaN is written as 0. Float samples are narrowed to single precision
// unclipped, in a WAVE_FORMAT_IEEE_FLOAT file with a "fact" chunk, which every common reader accepts.
class CWavWriter : public CStereoOutput {
public:
    CWavWriter(std::ostream& out, int sampleRate, SampleFormat format, int64_t frames);
    void Write(const double* left, const double* right, int frames) override;
    int64_t FramesWritten() const { return framesWritten; }

private:
    std::ostream& out;
    SampleFormat format;
    int64_t framesWritten = 0;
};

// Interleaved L, R, each an IEEE double in little-endian byte order, no header.
class CRawF64Writer : public CStereoOutput {
public:
    explicit CRawF64Writer(std::ostream& out) : out(out) {}
    void Write(const double* left, const double* right, int frames) override;

private:
    std::ostream& out;
};
