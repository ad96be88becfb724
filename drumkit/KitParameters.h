// The kit's 38 parameters: names, defaults, owning voice, and each voice's Level index and name.
#pragma once

#include <cstdint>

constexpr int kParameterCount = 38;
constexpr int kKitVoiceCount = 11;

extern const char* const kParameterName[kParameterCount];
extern const double kParameterDefault[kParameterCount];
// Voice whose queue receives the parameter's changes, or -1 when the kit reads it itself (Level, Balance).
extern const int32_t kParameterVoice[kParameterCount];
// Index of each voice's Level parameter; its Balance is the next index.
extern const int32_t kVoiceLevelIndex[kKitVoiceCount];
extern const char* const kVoiceName[kKitVoiceCount];
