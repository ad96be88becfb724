// The knob film strip: 61 frames of 32 x 38 pixels with alpha, the pointer turning clockwise from frame 0 to 60.
#pragma once

#include <cstdint>
#include <vector>

namespace artwork {

// R, G, B, A rows of the whole strip, frame 0 at the top.
std::vector<uint8_t> DrawKnobStrip();

}  // namespace artwork
