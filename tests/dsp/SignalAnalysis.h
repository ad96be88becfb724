// Measurements of rendered test signals: tone frequency from zero crossings, filter response from an impulse.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace dsptest {

// Frequency of a periodic signal from its upward zero crossings, each located by linear interpolation.
inline double ZeroCrossingFrequency(const std::vector<double>& x, int sampleRate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double at = (i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
            if (crossings == 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * static_cast<double>(sampleRate) / (last - first);
}

// Magnitude of the frequency response at `hz`, evaluated from a (long, decayed) impulse response.
inline double ResponseMagnitude(const std::vector<double>& impulseResponse, double hz, int sampleRate) {
    const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
    std::complex<double> sum = 0;
    for (size_t n = 0; n < impulseResponse.size(); ++n) sum += impulseResponse[n] * std::polar(1.0, -w * n);
    return std::abs(sum);
}

}  // namespace dsptest
