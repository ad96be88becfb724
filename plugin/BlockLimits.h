// The longest block the machine renders in one piece; longer host blocks are rendered in pieces.
#pragma once

#include <cstdint>

// 65536 frames (1.4 s at 48 kHz) is beyond any host's real-time block and keeps one reallocation of the
// kit's buffers to a few tens of megabytes.
constexpr int32_t kMaxBlockFrames = 65536;
