// Resource file writer for the band-limited step.
#include "tools/steptable/StepTableFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

// Builds the complete table image in memory, low byte first whatever the host order, and then
// writes it to the file in one call.
void AppendLittleEndian(std::vector<unsigned char>& bytes, std::uint64_t value, int byteCount) {
    for (int b = 0; b < byteCount; ++b) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * b)));
    }
}

}  // namespace

bool WriteStepTableFile(const std::string& path, int zeroCrossings, int oversampling,
                        const std::vector<double>& entries) {
    std::vector<unsigned char> bytes;
    // Three 4-byte counts, then 8 bytes per entry: 16385 entries take 12 + 131080 = 131092 bytes.
    bytes.reserve(12 + 8 * entries.size());
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(zeroCrossings), 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(oversampling), 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(entries.size()), 4);
    for (double entry : entries) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &entry, sizeof bits);
        AppendLittleEndian(bytes, bits, 8);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state that the write does not clear, so one test
    // covers both.
    return static_cast<bool>(file);
}
