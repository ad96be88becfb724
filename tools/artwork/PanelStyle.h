// The artwork's colours and the knob's geometry, shared by the background and the knob strip.
#pragma once

#include <cstdint>

namespace artwork {

constexpr uint32_t kPanelTop = 0x26292E;
constexpr uint32_t kPanelBottom = 0x1B1D21;
constexpr uint32_t kTitleStripTop = 0x1A1C20;
constexpr uint32_t kTitleStripBottom = 0x141518;
// Group boxes: the knobs sit on this colour, so the strip's transparent pixels carry it too.
constexpr uint32_t kGroupFill = 0x2B2F35;
constexpr uint32_t kGroupFillBottom = 0x272A30;
constexpr uint32_t kGroupBorder = 0x3A3F47;
constexpr uint32_t kGroupTitle = 0xD6DAE0;
constexpr uint32_t kLabel = 0xA4AAB3;
constexpr uint32_t kFaintText = 0x7E858F;
constexpr uint32_t kAccentBlue = 0x4DA3FF;
constexpr uint32_t kDeepShadow = 0x0C0D0F;

// The knob inside its 32 x 38 frame: centre, the value arc around it, the turning range.
constexpr double kKnobCentreX = 16.0;
constexpr double kKnobCentreY = 18.0;
constexpr double kValueArcRadius = 14.0;
// Frame 0 points to about seven o'clock, frame 60 to about five: 150 degrees either side of twelve.
constexpr double kKnobSweepDegrees = 150.0;

}  // namespace artwork
