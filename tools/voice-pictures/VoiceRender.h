// One voice struck once through the kit at its default settings, as the pictures show it.
#pragma once

#include <vector>

constexpr int kPictureSampleRate = 44100;

// The left channel of `seconds` of audio after a trigger of the voice at frame 0 (Balance is centred, so
// both channels carry the same sound).
std::vector<double> RenderVoiceAlone(int voice, double seconds);
