// The editor background: a dark panel with the title strip, eight framed groups and a label under every knob.
#pragma once

#include <cstdint>
#include <vector>

namespace artwork {

class ArtFonts;

// R, G, B rows of the 504 x 392 background; without the badge's text, the panel a value readout is drawn on.
std::vector<uint8_t> DrawBackground(const ArtFonts& fonts, bool badgeText = true);

}  // namespace artwork
