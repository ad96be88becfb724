// Discrete Fourier transform of one fixed, arbitrary length, computed directly from a twiddle table.
#pragma once

#include <complex>
#include <vector>

// A direct O(n^2) transform: no padding, no radix restriction, so the length of the table being
// designed is the length of its spectrum. Twiddles are rounded once from long double, and each
// output bin is summed in a fixed order, so the result is the same on every run.
class CExactDft {
public:
    explicit CExactDft(int length);

    int GetLength() const { return length; }

    // X[k] = sum_j x[j] e^(-2 pi i j k / n)
    std::vector<std::complex<double>> Forward(const std::vector<std::complex<double>>& x) const;
    // x[j] = (1/n) sum_k X[k] e^(+2 pi i j k / n)
    std::vector<std::complex<double>> Inverse(const std::vector<std::complex<double>>& spectrum) const;

private:
    std::vector<std::complex<double>> Transform(const std::vector<std::complex<double>>& x, double sign) const;

    int length;
    std::vector<double> cosTable;
    std::vector<double> sinTable;
};
