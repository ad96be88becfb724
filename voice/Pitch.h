// Octave pitch: log2(f / 440) + 5, so 5 is 440 Hz and one unit is one octave.
#pragma once

#include <cmath>

inline double FrequencyToPitch(double frequency) {
    return (std::log(frequency) - std::log(440.0)) / std::log(2.0) + 5.0;
}
