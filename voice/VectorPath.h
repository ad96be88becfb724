// Which evaluation the building blocks' block functions take: plain scalar code, two-lane SSE2 or four-lane AVX2.
#pragma once

#include "voice/CpuFeatures.h"

// Every path gives the same bits; the wider ones only do several samples' operations at once.
enum class VectorPath { Scalar, Sse2, Avx2 };

// The widest path the processor flags (GetCpuFlags) allow and this build has: no SSE2 flag means plain
// scalar code, so the reference evaluation stays selectable at run time. Inline, as every block function
// asks it on every call.
inline VectorPath ChosenVectorPath() {
#if defined(__SSE2__)
    const int32_t flags = GetCpuFlags();
    if ((flags & CpuAVX2) && (flags & CpuSSE2)) return VectorPath::Avx2;
    if (flags & CpuSSE2) return VectorPath::Sse2;
#endif
    return VectorPath::Scalar;
}
