// RIFF/WAVE and raw double encoders.
#include "tools/common/WavWriter.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Turns blocks of doubles into interleaved little-endian bytes. Each header or block is gathered
// in a CByteSink and sent to the stream in one write. The WAV writer computes its size fields from
// the frame count given at construction and does not revisit them, so the frames passed to Write
// must add up to that count. The raw writer has no header and keeps the bits of each double
// unchanged.
constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatIeeeFloat = 3;
constexpr int kChannels = 2;
constexpr int64_t kLargestRiffSize = 0xFFFFFFFFLL;
constexpr int kLargestHeaderBytes = 58;  // float: RIFF 12 + fmt 26 + fact 12 + data header 8

class CByteSink {
public:
    void U16(uint32_t value) { Bytes(value, 2); }
    void U24(uint32_t value) { Bytes(value, 3); }
    void U32(uint32_t value) { Bytes(value, 4); }
    void U64(uint64_t value) { Bytes(value, 8); }
    void Tag(const char* fourCharacters) { bytes.insert(bytes.end(), fourCharacters, fourCharacters + 4); }
    void WriteTo(std::ostream& out) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes.clear();
    }

private:
    // Shifting makes the byte order independent of the host: 0x1234 with count 2 gives 34 12.
    // Higher bits are dropped, so a negative PCM value keeps its two's complement form: -1 becomes
    // FF FF.
    void Bytes(uint64_t value, int count) {
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    std::vector<uint8_t> bytes;
};

int32_t ToPcm(double sample, int32_t fullScale) {
    // NaN fails both comparisons below and would reach lround, which has no defined result for it.
    if (std::isnan(sample)) return 0;
    if (sample > 1.0) sample = 1.0;
    if (sample < -1.0) sample = -1.0;
    // At 16 bits 0.5 gives 16383.5 and so 16384, while -1.0 gives -32767; -32768 is not produced.
    return static_cast<int32_t>(std::lround(sample * fullScale));
}

void PutSample(CByteSink& sink, SampleFormat format, double sample) {
    switch (format) {
        case SampleFormat::Pcm16:
            sink.U16(static_cast<uint32_t>(ToPcm(sample, 32767)));
            break;
        case SampleFormat::Pcm24:
            sink.U24(static_cast<uint32_t>(ToPcm(sample, 8388607)));
            break;
        case SampleFormat::Float32: {
            const float narrow = static_cast<float>(sample);
            uint32_t bits = 0;
            std::memcpy(&bits, &narrow, sizeof bits);
            sink.U32(bits);
            break;
        }
    }
}
}  // namespace

bool ParseSampleFormat(const std::string& text, SampleFormat* format) {
    if (text == "16") *format = SampleFormat::Pcm16;
    else if (text == "24") *format = SampleFormat::Pcm24;
    else if (text == "32f") *format = SampleFormat::Float32;
    else return false;
    return true;
}

int BytesPerSample(SampleFormat format) {
    return format == SampleFormat::Pcm16 ? 2 : format == SampleFormat::Pcm24 ? 3 : 4;
}

int64_t LargestWavFrames(SampleFormat format) {
    // The longest header is reserved for every format, so one formula serves all. For 16-bit,
    // (4294967295 - 58) / 4 gives 1073741809 frames.
    return (kLargestRiffSize - kLargestHeaderBytes) / (kChannels * BytesPerSample(format));
}

CWavWriter::CWavWriter(std::ostream& out, int sampleRate, SampleFormat format, int64_t frames)
    : out(out), format(format) {
    const bool isFloat = format == SampleFormat::Float32;
    const uint32_t blockAlign = kChannels * BytesPerSample(format);
    // The product must fit in 32 bits, which holds for counts up to LargestWavFrames(format).
    const uint32_t dataBytes = static_cast<uint32_t>(frames * blockAlign);
    // The float form is two bytes longer because it ends with an extension size field.
    const uint32_t fmtBytes = isFloat ? 18 : 16;
    const uint32_t factBytes = isFloat ? 12 : 0;
    CByteSink header;
    header.Tag("RIFF");
    // Counts what follows this field: the WAVE tag and each chunk with its 8-byte header. That is
    // 36 + dataBytes for PCM and 50 + dataBytes for float.
    header.U32(4 + (8 + fmtBytes) + factBytes + (8 + dataBytes));
    header.Tag("WAVE");
    header.Tag("fmt ");
    header.U32(fmtBytes);
    header.U16(isFloat ? kWaveFormatIeeeFloat : kWaveFormatPcm);
    header.U16(kChannels);
    header.U32(static_cast<uint32_t>(sampleRate));
    // Bytes per second: 44100 Hz in 16-bit stereo gives 44100 * 4 = 176400.
    header.U32(static_cast<uint32_t>(sampleRate) * blockAlign);
    header.U16(blockAlign);
    header.U16(8 * BytesPerSample(format));
    if (isFloat) {
        header.U16(0);  // no extension bytes
        header.Tag("fact");
        header.U32(4);
        header.U32(static_cast<uint32_t>(frames));
    }
    header.Tag("data");
    header.U32(dataBytes);
    header.WriteTo(out);
}

void CWavWriter::Write(const double* left, const double* right, int frames) {
    CByteSink samples;
    for (int i = 0; i < frames; ++i) {
        PutSample(samples, format, left[i]);
        PutSample(samples, format, right[i]);
    }
    samples.WriteTo(out);
    framesWritten += frames;
}

void CRawF64Writer::Write(const double* left, const double* right, int frames) {
    CByteSink samples;
    for (int i = 0; i < frames; ++i) {
        uint64_t bits = 0;
        // Copying the bits keeps the value exact, NaN and infinities included.
        std::memcpy(&bits, &left[i], sizeof bits);
        samples.U64(bits);
        std::memcpy(&bits, &right[i], sizeof bits);
        samples.U64(bits);
    }
    samples.WriteTo(out);
}
