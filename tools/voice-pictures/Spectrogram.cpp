// A radix-2 FFT is all the pictures need; no library is worth its dependency for this.
#include "tools/voice-pictures/Spectrogram.h"

#include <cmath>
#include <complex>

namespace {
using Complex = std::complex<double>;
const double kPi = 3.14159265358979323846;

// Forward transform without scaling; the size must be a power of two. Samples are first put in
// bit-reversed order, then blocks of doubling length are combined in place.
void TransformInPlace(std::vector<Complex>& data) {
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        // Adds one to j from its top bit down, so for n = 8 it runs 4, 2, 6, 1, 5, 3, 7.
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Swapping only when i < j keeps a pair from being swapped back.
        if (i < j) std::swap(data[i], data[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const Complex step = std::polar(1.0, -2 * kPi / static_cast<double>(length));
        for (std::size_t start = 0; start < n; start += length) {
            Complex w = 1;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const Complex even = data[start + k];
                const Complex odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}
}  // namespace

CSpectrogram ComputeSpectrogram(const std::vector<double>& signal, int frameSize, int hop) {
    CSpectrogram result{frameSize, hop, {}};
    std::vector<double> window(frameSize);
    double windowSum = 0;
    for (int i = 0; i < frameSize; ++i) {
        // Dividing by frameSize rather than frameSize - 1 makes the Hann window periodic.
        window[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / frameSize);
        windowSum += window[i];
    }
    std::vector<Complex> data(frameSize);
    // Only whole frames count: 1000 samples with frame 512 and hop 256 give starts 0 and 256. The
    // hop must be positive.
    for (std::size_t start = 0; start + frameSize <= signal.size(); start += hop) {
        for (int i = 0; i < frameSize; ++i) data[i] = signal[start + i] * window[i];
        TransformInPlace(data);
        // Real input has a mirrored upper half, so 512 samples need only 257 bins.
        std::vector<double> bins(frameSize / 2 + 1);
        for (std::size_t k = 0; k < bins.size(); ++k) {
            // A full-scale sine gives a peak of windowSum / 2.
            const double magnitude = std::abs(data[k]) / (windowSum / 2);
            // The small term keeps silence finite, at -240 dB.
            bins[k] = 20 * std::log10(magnitude + 1e-12);
        }
        result.dB.push_back(std::move(bins));
    }
    return result;
}
