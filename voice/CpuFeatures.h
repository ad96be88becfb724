// Processor feature bits and the process-wide flag that chooses the packed block-scaling path.
#pragma once

#include <cstdint>

enum CpuFeature : int32_t {
    CpuMMX = 0x1,
    CpuSSE = 0x2,
    CpuSSE2 = 0x4,
    Cpu3DNow = 0x8,
};

// Asks the processor identification instruction; 0 on processors without it.
int32_t DetectCpuFlags();

// The flags the voices consult. Detected at start-up; the module context sets them again from its own detection.
int32_t GetCpuFlags();
void SetCpuFlags(int32_t flags);
