// Minimum-phase band-limited step design.
#include "tools/steptable/MinimumPhaseStep.h"

#include <cmath>
#include <complex>

#include "tools/steptable/ExactDft.h"

namespace {

const double kPi = 3.14159265358979323846;

// Symmetric Blackman window over the whole table: zero at the first and last tap.
double BlackmanAt(int tap, int entryCount) {
    const double x = 2.0 * kPi * tap / (entryCount - 1);
    return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
}

}  // namespace

std::vector<double> BuildWindowedSinc(const StepDesign& design) {
    const int entryCount = design.GetEntryCount();
    const int centre = entryCount / 2;
    std::vector<double> impulse(entryCount);
    for (int tap = 0; tap < entryCount; ++tap) {
        // Time in output samples from the centre; zero crossings at multiples of 1 / cutoff.
        const double t = static_cast<double>(tap - centre) / design.oversampling;
        const double x = kPi * design.cutoff * t;
        const double sinc = tap == centre ? 1.0 : std::sin(x) / x;
        impulse[tap] = design.cutoff * sinc * BlackmanAt(tap, entryCount);
    }
    return impulse;
}

std::vector<double> MakeMinimumPhase(const std::vector<double>& impulse, double magnitudeFloor) {
    const int n = static_cast<int>(impulse.size());
    const CExactDft dft(n);

    std::vector<std::complex<double>> work(impulse.begin(), impulse.end());
    work = dft.Forward(work);

    // The floor keeps the logarithm finite in the stop band, where the magnitude dips to zero; its
    // size sets how far down the stop band is matched, and with it how late the step rises.
    const double floor = magnitudeFloor * std::abs(work[0]);
    for (std::complex<double>& bin : work) {
        bin = std::log(std::abs(bin) + floor);
    }
    std::vector<std::complex<double>> cepstrum = dft.Inverse(work);

    // Fold the anti-causal half of the real cepstrum onto the causal half.
    std::vector<std::complex<double>> folded(n, 0.0);
    folded[0] = cepstrum[0].real();
    for (int q = 1; q < (n + 1) / 2; ++q) {
        folded[q] = 2.0 * cepstrum[q].real();
    }
    if (n % 2 == 0) {
        folded[n / 2] = cepstrum[n / 2].real();
    }

    work = dft.Forward(folded);
    for (std::complex<double>& bin : work) {
        bin = std::exp(bin);
    }
    work = dft.Inverse(work);

    std::vector<double> minimumPhase(n);
    for (int tap = 0; tap < n; ++tap) {
        minimumPhase[tap] = work[tap].real();
    }
    return minimumPhase;
}

std::vector<double> IntegrateToStep(const std::vector<double>& impulse) {
    std::vector<double> step(impulse.size());
    double sum = 0.0;
    for (std::size_t tap = 0; tap < impulse.size(); ++tap) {
        sum += impulse[tap];
        step[tap] = sum;
    }
    // last / last is exactly 1, so the final entry comes out exactly 1.
    const double last = step.back();
    for (double& value : step) {
        value /= last;
    }
    return step;
}

std::vector<double> DesignMinimumPhaseStep(const StepDesign& design) {
    return IntegrateToStep(MakeMinimumPhase(BuildWindowedSinc(design), design.magnitudeFloor));
}
