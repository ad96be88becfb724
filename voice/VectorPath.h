// Which evaluation the building blocks' block functions take: plain scalar code, two-lane SSE2 or four-lane AVX2.
#pragma once

// Every path gives the same bits; the wider ones only do several samples' operations at once.
enum class VectorPath { Scalar, Sse2, Avx2 };

// The widest path the processor flags (GetCpuFlags) allow and this build has: no SSE2 flag means plain
// scalar code, so the reference evaluation stays selectable at run time.
VectorPath ChosenVectorPath();
