// Smooths a gain towards its target: 0.04 % of the remaining distance plus 0.00004 per sample, landing exactly.
#pragma once

inline double GlideGain(double gain, double target) {
    if (target > gain) {
        const double next = gain + (target - gain + 0.1) * 0.0004;
        return next > target ? target : next;
    }
    if (target < gain) {
        const double next = gain - (gain - target + 0.1) * 0.0004;
        return next < target ? target : next;
    }
    return gain;
}
