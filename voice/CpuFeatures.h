// Processor feature bits and the process-wide flag from which the building blocks choose their evaluation path.
#pragma once

#include <atomic>
#include <cstdint>

enum CpuFeature : int32_t {
    CpuMMX = 0x1,
    CpuSSE = 0x2,
    CpuSSE2 = 0x4,
    Cpu3DNow = 0x8,
    CpuAVX2 = 0x10,  // AVX2 with the operating system saving the 256-bit registers
};

// The answers of the identification instruction that the feature bits are read from.
struct CpuIdentification {
    uint32_t highestStandardLeaf;  // leaf 0, EAX
    uint32_t standardFeaturesEdx;  // leaf 1, EDX; only meaningful when the highest standard leaf is at least 1
    uint32_t highestExtendedLeaf;  // leaf 0x80000000, EAX
    uint32_t extendedFeaturesEdx;  // leaf 0x80000001, EDX; only meaningful when that leaf exists
    uint32_t standardFeaturesEcx;  // leaf 1, ECX (AVX, and OSXSAVE: the XGETBV answer below is valid)
    uint32_t structuredFeaturesEbx;  // leaf 7 sub-leaf 0, EBX; only meaningful when the highest standard leaf is at least 7
    uint32_t enabledStateLow;        // XGETBV of XCR0, low half; only meaningful with OSXSAVE
};

// Maps identification answers to CpuFeature bits; pure, so the mapping can be checked without the processor.
int32_t CpuFlagsFromIdentification(const CpuIdentification& answers);

// Asks the processor identification instruction; 0 on processors without it.
int32_t DetectCpuFlags();

namespace cpufeatures {
// Written by the module context on the host's thread, read by the audio thread on every block function's
// call; defined in CpuFeatures.cpp, detected at start-up.
extern std::atomic<int32_t> flagsInForce;
}  // namespace cpufeatures

// The flags the voices consult. Detected at start-up; the module context sets them again from its own detection.
// Inline, so the building blocks' many calls per block read them with one load and no call; a change takes
// effect on the next call of any block function.
inline int32_t GetCpuFlags() { return cpufeatures::flagsInForce.load(std::memory_order_relaxed); }
inline void SetCpuFlags(int32_t flags) { cpufeatures::flagsInForce.store(flags, std::memory_order_relaxed); }
