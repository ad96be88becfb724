// The evaluation path from the processor flags.
#include "voice/VectorPath.h"

#include "voice/CpuFeatures.h"

VectorPath ChosenVectorPath() {
#if defined(__SSE2__)
    const int32_t flags = GetCpuFlags();
    if ((flags & CpuAVX2) && (flags & CpuSSE2)) return VectorPath::Avx2;
    if (flags & CpuSSE2) return VectorPath::Sse2;
#endif
    return VectorPath::Scalar;
}
