// Processor feature detection through the identification instruction, and the process-wide flag.
#include "voice/CpuFeatures.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define VORBIX_HAS_CPUID 1
#else
#define VORBIX_HAS_CPUID 0
#endif

namespace {
constexpr uint32_t kFeatureLeaf = 1;
constexpr uint32_t kStructuredFeatureLeaf = 7;
constexpr uint32_t kExtendedBase = 0x80000000u;
constexpr uint32_t kExtendedFeatureLeaf = 0x80000001u;

constexpr uint32_t kMmxBit = 1u << 23;
constexpr uint32_t kSseBit = 1u << 25;
constexpr uint32_t kSse2Bit = 1u << 26;
constexpr uint32_t k3DNowBit = 1u << 31;
constexpr uint32_t kOsXsaveBit = 1u << 27;  // leaf 1 ECX
constexpr uint32_t kAvxBit = 1u << 28;      // leaf 1 ECX
constexpr uint32_t kAvx2Bit = 1u << 5;      // leaf 7 EBX
// XCR0: the operating system saves the SSE and the upper AVX register halves on a task switch.
constexpr uint32_t kSseAndAvxState = 0x6;

#if VORBIX_HAS_CPUID
// XGETBV by its encoding, so no compiler option for the instruction set is needed; only called with OSXSAVE.
uint32_t EnabledStateLow() {
    uint32_t low = 0, high = 0;
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}
#endif
}  // namespace

int32_t CpuFlagsFromIdentification(const CpuIdentification& answers) {
    int32_t flags = 0;
    if (answers.highestStandardLeaf >= kFeatureLeaf) {
        if (answers.standardFeaturesEdx & kMmxBit) flags |= CpuMMX;
        if (answers.standardFeaturesEdx & kSseBit) flags |= CpuSSE;
        if (answers.standardFeaturesEdx & kSse2Bit) flags |= CpuSSE2;
    }
    const bool avxSaved = (answers.standardFeaturesEcx & (kOsXsaveBit | kAvxBit)) == (kOsXsaveBit | kAvxBit) &&
                          (answers.enabledStateLow & kSseAndAvxState) == kSseAndAvxState;
    if (answers.highestStandardLeaf >= kStructuredFeatureLeaf && avxSaved &&
        (answers.structuredFeaturesEbx & kAvx2Bit))
        flags |= CpuAVX2;
    // Unsigned on purpose: processors without extended leaves answer small values here.
    if (answers.highestExtendedLeaf >= kExtendedFeatureLeaf) {
        if (answers.extendedFeaturesEdx & k3DNowBit) flags |= Cpu3DNow;
    }
    return flags;
}

int32_t DetectCpuFlags() {
#if VORBIX_HAS_CPUID
    CpuIdentification answers{};
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid_max answers 0 for both ranges on a 32-bit processor that lacks the instruction.
    answers.highestStandardLeaf = __get_cpuid_max(0, nullptr);
    if (answers.highestStandardLeaf >= kFeatureLeaf) {
        __cpuid(kFeatureLeaf, eax, ebx, ecx, edx);
        answers.standardFeaturesEdx = edx;
        answers.standardFeaturesEcx = ecx;
        if (ecx & kOsXsaveBit) answers.enabledStateLow = EnabledStateLow();
    }
    if (answers.highestStandardLeaf >= kStructuredFeatureLeaf) {
        __cpuid_count(kStructuredFeatureLeaf, 0, eax, ebx, ecx, edx);
        answers.structuredFeaturesEbx = ebx;
    }
    answers.highestExtendedLeaf = __get_cpuid_max(kExtendedBase, nullptr);
    if (answers.highestExtendedLeaf >= kExtendedFeatureLeaf) {
        __cpuid(kExtendedFeatureLeaf, eax, ebx, ecx, edx);
        answers.extendedFeaturesEdx = edx;
    }
    return CpuFlagsFromIdentification(answers);
#else
    return 0;
#endif
}

std::atomic<int32_t> cpufeatures::flagsInForce{DetectCpuFlags()};
