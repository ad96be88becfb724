// Direct discrete Fourier transform of a fixed length.
#include "tools/steptable/ExactDft.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

// Computes a transform of one length by summing each output bin directly. The constructor
// tabulates one full turn of cosine and sine, and Forward and Inverse share Transform, differing
// in the sign of the exponent and in the final scale. The tables are not changed after
// construction, so the worker threads read them without locking.
CExactDft::CExactDft(int length) : length(length), cosTable(length), sinTable(length) {
    if (length < 1) {
        throw std::invalid_argument("DFT length must be positive");
    }
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int m = 0; m < length; ++m) {
        const long double angle = 2.0L * pi * static_cast<long double>(m) / static_cast<long double>(length);
        cosTable[m] = static_cast<double>(std::cos(angle));
        sinTable[m] = static_cast<double>(std::sin(angle));
    }
}

std::vector<std::complex<double>> CExactDft::Forward(const std::vector<std::complex<double>>& x) const {
    return Transform(x, -1.0);
}

std::vector<std::complex<double>> CExactDft::Inverse(const std::vector<std::complex<double>>& spectrum) const {
    std::vector<std::complex<double>> x = Transform(spectrum, 1.0);
    // Only the inverse is scaled, so Inverse after Forward returns the input up to rounding.
    const double scale = 1.0 / length;
    for (std::complex<double>& value : x) {
        value *= scale;
    }
    return x;
}

std::vector<std::complex<double>> CExactDft::Transform(const std::vector<std::complex<double>>& x,
                                                       double sign) const {
    if (static_cast<int>(x.size()) != length) {
        throw std::invalid_argument("DFT input length differs from the transform length");
    }
    std::vector<double> re(length);
    std::vector<double> im(length);
    for (int j = 0; j < length; ++j) {
        re[j] = x[j].real();
        im[j] = x[j].imag();
    }
    std::vector<std::complex<double>> out(length);
    // Every bin is one independent sum, so splitting the bins over threads leaves the result unchanged.
    auto sumBins = [&](int firstBin, int endBin) {
        for (int k = firstBin; k < endBin; ++k) {
            // Index of e^(sign 2 pi i j k / n) in the twiddle table, advanced by k modulo n per input sample.
            int index = 0;
            double sumRe = 0.0;
            double sumIm = 0.0;
            for (int j = 0; j < length; ++j) {
                const double c = cosTable[index];
                // Reversing the exponent's sign changes only the sine, so one pair of tables
                // serves both directions.
                const double s = sign * sinTable[index];
                sumRe += re[j] * c - im[j] * s;
                sumIm += re[j] * s + im[j] * c;
                index += k;
                // Both index and k are below length, so their sum is below twice the length and
                // one subtraction is enough. For length 5 and k = 3 the index runs 0, 3, 1, 4, 2.
                if (index >= length) {
                    index -= length;
                }
            }
            out[k] = {sumRe, sumIm};
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the outer max then still leaves
    // one worker.
    const int threadCount = static_cast<int>(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t) {
        // Neighbouring ranges share a bound, so each bin has exactly one writer: length 10 on 4
        // threads splits at 0, 2, 5, 7, 10. The product is widened first so that it cannot
        // overflow int.
        workers.emplace_back(sumBins, static_cast<int>(static_cast<long long>(length) * t / threadCount),
                             static_cast<int>(static_cast<long long>(length) * (t + 1) / threadCount));
    }
    // The workers hold references to this function's locals, so they must finish before it
    // returns.
    for (std::thread& worker : workers) {
        worker.join();
    }
    return out;
}
