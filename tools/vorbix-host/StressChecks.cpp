// Output checks of the torture.
#include "tools/vorbix-host/StressChecks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Quiet NaNs (they survive the x87 returns of the 32-bit build) with a payload no arithmetic produces.
template <typename Sample, typename Bits>
Sample FromBits(Bits bits) {
    static_assert(sizeof(Sample) == sizeof(Bits), "same size");
    Sample value;
    // Copying the bytes is the defined way to reinterpret them; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <typename Sample>
Sample Sentinel() {
    if constexpr (sizeof(Sample) == 4)
        return FromBits<Sample>(0x7FC5A5A5u);
    else
        return FromBits<Sample>(0x7FFDA5A5A5A5A5A5ull);
}

template <typename Sample>
bool IsSentinel(Sample value) {
    // Bytes are compared because a NaN never equals itself, and because other NaNs must not pass
    // for the sentinel.
    const Sample sentinel = Sentinel<Sample>();
    return std::memcmp(&value, &sentinel, sizeof value) == 0;
}
}  // namespace

void CStressReport::Fail(const std::string& message) {
    // Failures are counted even when they are not printed, so the total stays right while muted or
    // past the limit.
    const int count = ++failures;
    if (muted || count > kPrintedFailures) return;
    std::fprintf(stdout, "FAIL %s: %s\n", step.c_str(), message.c_str());
    if (count == kPrintedFailures) std::fprintf(stdout, "FAIL %s: (further failures not printed)\n", step.c_str());
    // Flushing at once keeps the message if the process crashes next.
    std::fflush(stdout);
}

// This is the 64-bit FNV-1a step: XOR first, then multiply by the prime. The result depends on the
// order of the bytes and of the calls.
void CDigest::Add(const void* data, std::size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        value ^= bytes[i];
        value *= 1099511628211ull;
    }
}

template <typename Sample>
CGuardedOutput<Sample>::CGuardedOutput(int frames) : frames(frames > 0 ? frames : 0) {
    for (int channel = 0; channel < 2; ++channel) {
        // Each channel is laid out as guard, frames, guard. A negative count is treated as 0,
        // leaving just the two guards.
        storage[channel].resize(this->frames + 2 * kGuardFrames);
        // Points into storage, so storage must not be resized afterwards.
        pointers[channel] = storage[channel].data() + kGuardFrames;
    }
    Arm();
}

template <typename Sample>
void CGuardedOutput<Sample>::Arm() {
    // Fills guards and frames alike. It must run before each render to be checked, or old samples
    // would count as written.
    for (auto& channel : storage) std::fill(channel.begin(), channel.end(), Sentinel<Sample>());
}

template <typename Sample>
bool CGuardedOutput<Sample>::Check(const std::string& what, CStressReport& report, CDigest* digest) const {
    bool clean = true;
    const char* precision = sizeof(Sample) == 4 ? "float" : "double";
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<Sample>& samples = storage[channel];
        for (int i = 0; i < kGuardFrames; ++i) {
            // Tests the front and back guards together and reports once per channel.
            if (!IsSentinel(samples[i]) || !IsSentinel(samples[kGuardFrames + frames + i])) {
                report.Fail(what + ": " + precision + " channel " + std::to_string(channel) +
                            " written outside its " + std::to_string(frames) + " frames");
                clean = false;
                break;
            }
        }
        // Each holds the first offending frame, or -1 for none, so a fully bad channel gives one
        // message per kind.
        int unwritten = -1, notFinite = -1, subnormal = -1;
        for (int i = 0; i < frames; ++i) {
            const Sample value = samples[kGuardFrames + i];
            // This test must come first: the sentinel is itself a NaN and would otherwise be
            // reported as not finite.
            if (IsSentinel(value)) {
                if (unwritten < 0) unwritten = i;
            } else if (!std::isfinite(value)) {
                if (notFinite < 0) notFinite = i;
            } else if (std::fpclassify(value) == FP_SUBNORMAL) {
                if (subnormal < 0) subnormal = i;
            }
        }
        const std::string where = what + ": " + precision + " channel " + std::to_string(channel) + " frame ";
        if (unwritten >= 0) report.Fail(where + std::to_string(unwritten) + " of " + std::to_string(frames) + " left unwritten");
        if (notFinite >= 0) report.Fail(where + std::to_string(notFinite) + " is not finite");
        if (subnormal >= 0) report.Fail(where + std::to_string(subnormal) + " is subnormal");
        clean = clean && unwritten < 0 && notFinite < 0 && subnormal < 0;
        // Only the frames enter the digest, bit for bit, so 0.0 and -0.0 give different digests.
        if (digest != nullptr) digest->Add(samples.data() + kGuardFrames, sizeof(Sample) * frames);
    }
    return clean;
}

template <typename Sample>
std::vector<double> CGuardedOutput<Sample>::Copy(int channel) const {
    // Skips the front guard. Widening a float to double is exact, so no precision is lost.
    const Sample* first = storage[channel].data() + kGuardFrames;
    return std::vector<double>(first, first + frames);
}

// The member definitions live in this file only, so each sample type in use has to be instantiated
// here or linking fails.
template class CGuardedOutput<float>;
template class CGuardedOutput<double>;
