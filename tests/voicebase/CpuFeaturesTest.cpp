// Processor feature bits from identification answers, and the flag the voices read.
#include <gtest/gtest.h>

#include "voice/CpuFeatures.h"

namespace {
// Feeds invented processor answers to CpuFlagsFromIdentification, so every table row gives the
// same result whatever machine runs it. The second test then calls the real detection and works on
// the process-wide flag through its getter and setter, putting the old value back at the end.
constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26, k3DNow = 1u << 31;
// kAvxState is bits 1 and 2 of the saved-state mask, the SSE and AVX registers; both must be set
// for AVX2 to count.
constexpr uint32_t kOsXsave = 1u << 27, kAvx = 1u << 28, kAvx2 = 1u << 5, kAvxState = 0x6;
// Bits that mean other features and must not leak into the flags.
constexpr uint32_t kOtherBits = (1u << 0) | (1u << 4) | (1u << 24) | (1u << 28) | (1u << 30);
}  // namespace

TEST(CpuFeatures, MapsIdentificationAnswersToFeatureBits) {
    struct Case {
        const char* what;
        CpuIdentification answers;
        int32_t flags;
    };
    // An answer counts only when the highest leaf reported reaches it: leaf 1 for the basic bits,
    // 7 for AVX2, 0x80000001 for 3DNow!. The extended comparison must be unsigned, because as
    // signed numbers 5 would lie above 0x80000001. The mask 0x3 fails because bit 2 is missing.
    const Case cases[] = {
        {"MMX, SSE, SSE2, no 3DNow!", {13, kMmx | kSse | kSse2 | kOtherBits, 0x80000008u, kOtherBits, 0, 0, 0}, 0x7},
        {"everything", {7, kMmx | kSse | kSse2, 0x80000001u, k3DNow, kOsXsave | kAvx, kAvx2, kAvxState}, 0x1F},
        {"highest extended leaf 0x80000000 leaves 3DNow! clear", {5, kMmx | kSse | kSse2, 0x80000000u, k3DNow, 0, 0, 0},
         0x7},
        {"small extended answer is no extended leaf (unsigned)", {5, kMmx, 0x00000005u, k3DNow, 0, 0, 0}, CpuMMX},
        {"largest extended answer counts", {5, 0, 0xFFFFFFFFu, k3DNow, 0, 0, 0}, Cpu3DNow},
        {"no leaf 1: its register is not read", {0, kMmx | kSse | kSse2, 0, 0, 0, 0, 0}, 0},
        {"SSE without SSE2", {2, kMmx | kSse, 0x80000004u, 0, 0, 0, 0}, CpuMMX | CpuSSE},
        {"only SSE2", {1, kSse2, 0, 0, 0, 0, 0}, CpuSSE2},
        {"nothing", {0, 0, 0, 0, 0, 0, 0}, 0},
        {"AVX2 with its registers saved", {7, kSse2, 0, 0, kOsXsave | kAvx, kAvx2, kAvxState}, CpuSSE2 | CpuAVX2},
        {"AVX2 without leaf 7: its register is not read", {6, kSse2, 0, 0, kOsXsave | kAvx, kAvx2, kAvxState}, CpuSSE2},
        {"AVX2 but the system saves no AVX registers", {7, kSse2, 0, 0, kOsXsave | kAvx, kAvx2, 0x3}, CpuSSE2},
        {"AVX2 without OSXSAVE", {7, kSse2, 0, 0, kAvx, kAvx2, kAvxState}, CpuSSE2},
        {"AVX2 without AVX", {7, kSse2, 0, 0, kOsXsave, kAvx2, kAvxState}, CpuSSE2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CpuFlagsFromIdentification(c.answers), c.flags);
    }
}

TEST(CpuFeatures, DetectionAtStartUpSetsTheFlagAndSetterOverwritesIt) {
    const int32_t detected = DetectCpuFlags();
#if defined(__SSE2__)
    // This build only runs on processors with SSE2, which all have MMX and SSE too.
    EXPECT_EQ(detected & (CpuMMX | CpuSSE | CpuSSE2), CpuMMX | CpuSSE | CpuSSE2);
#endif
    const int32_t saved = GetCpuFlags();
    // This holds only while no earlier test in the process has left the flag changed.
    EXPECT_EQ(saved, detected);
    SetCpuFlags(CpuMMX);
    EXPECT_EQ(GetCpuFlags(), CpuMMX);
    // Later tests in the same process read this flag too, so it must not stay at CpuMMX.
    SetCpuFlags(saved);
}
