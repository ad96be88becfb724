// What the torture checks after every call: output buffers with a sentinel in every frame and guard zones
// around them, the failure report, and a digest of everything rendered for comparing two runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Counts and prints failures; a muted report only counts (the repeat run of a step that is compared).
class CStressReport {
public:
    explicit CStressReport(std::string step) : step(std::move(step)) {}
    void Fail(const std::string& message);
    int Failures() const { return failures; }
    void Mute() { muted = true; }
    const std::string& Step() const { return step; }

private:
    static constexpr int kPrintedFailures = 40;  // enough to see a pattern, few enough to read
    std::string step;
    std::atomic<int> failures{0};
    bool muted = false;
};

// FNV-1a over every byte handed to it.
class CDigest {
public:
    void Add(const void* data, std::size_t size);
    uint64_t Value() const { return value; }

private:
    uint64_t value = 1469598103934665603ull;
};

// Two host output channels of `frames` samples, each between guard zones. Arm fills everything with a
// NaN pattern no plug-in writes; Check then finds frames left unwritten, writes past either end,
// and samples that are not finite or subnormal.
template <typename Sample>
class CGuardedOutput {
public:
    static constexpr int kGuardFrames = 64;

    explicit CGuardedOutput(int frames);
    Sample** Channels() { return pointers; }
    int Frames() const { return frames; }
    void Arm();
    // Reports every fault under the label `what` (at most one line per kind and channel) and adds the
    // written frames to the digest. Answers false when it found a fault.
    bool Check(const std::string& what, CStressReport& report, CDigest* digest) const;
    // The written frames of one channel, as doubles.
    std::vector<double> Copy(int channel) const;

private:
    int frames;
    std::vector<Sample> storage[2];
    Sample* pointers[2];
};

// Silent host input channels, in case a plug-in reads them although it announces none.
template <typename Sample>
class CSilentInput {
public:
    explicit CSilentInput(int frames) : left(frames > 0 ? frames : 1), right(left.size()) {}
    Sample** Channels() {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }

private:
    std::vector<Sample> left, right;
    Sample* pointers[2];
};

extern template class CGuardedOutput<float>;
extern template class CGuardedOutput<double>;
