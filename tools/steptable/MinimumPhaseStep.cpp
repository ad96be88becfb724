// Minimum-phase band-limited step design.
#include "tools/steptable/MinimumPhaseStep.h"

#include <cmath>
#include <complex>

#include "tools/steptable/ExactDft.h"

namespace {

const double kPi = 3.14159265358979323846;

double WindowAt(const StepDesign& design, int tap, int entryCount) {
    const double period = design.periodicWindow ? entryCount : entryCount - 1;
    const double x = 2.0 * kPi * tap / period;
    switch (design.window) {
    case StepWindow::ExactBlackman:
        return (7938.0 - 9240.0 * std::cos(x) + 1430.0 * std::cos(2.0 * x)) / 18608.0;
    case StepWindow::Blackman:
    default:
        return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
    }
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
        impulse[tap] = design.cutoff * sinc * WindowAt(design, tap, entryCount);
    }
    return impulse;
}

std::vector<double> MakeMinimumPhase(const std::vector<double>& impulse, double magnitudeFloor, bool addFloor) {
    const int n = static_cast<int>(impulse.size());
    const CExactDft dft(n);

    std::vector<std::complex<double>> work(impulse.begin(), impulse.end());
    work = dft.Forward(work);

    // The floor keeps the logarithm finite in the stop band, where the magnitude dips to zero.
    const double floor = magnitudeFloor * std::abs(work[0]);
    for (std::complex<double>& bin : work) {
        const double magnitude = std::abs(bin);
        bin = std::log(addFloor ? magnitude + floor : std::max(magnitude, floor));
    }
    std::vector<std::complex<double>> cepstrum = dft.Inverse(work);

    // Fold the anti-causal half of the real cepstrum onto the causal half.
    std::vector<std::complex<double>> folded(n, 0.0);
    folded[0] = cepstrum[0].real();
    const int half = n / 2;
    for (int q = 1; q < (n + 1) / 2; ++q) {
        folded[q] = 2.0 * cepstrum[q].real();
    }
    if (n % 2 == 0) {
        folded[half] = cepstrum[half].real();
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

std::vector<double> IntegrateToStep(const std::vector<double>& impulse, bool includeCurrent) {
    const int n = static_cast<int>(impulse.size());
    std::vector<double> step(n);
    double sum = 0.0;
    for (int tap = 0; tap < n; ++tap) {
        if (includeCurrent) {
            sum += impulse[tap];
            step[tap] = sum;
        } else {
            step[tap] = sum;
            sum += impulse[tap];
        }
    }
    // last / last is exactly 1, so the final entry comes out exactly 1.
    const double last = step[n - 1];
    for (double& value : step) {
        value /= last;
    }
    return step;
}

std::vector<double> DesignMinimumPhaseStep(const StepDesign& design) {
    return IntegrateToStep(MakeMinimumPhase(BuildWindowedSinc(design), design.magnitudeFloor, design.addFloor),
                           design.sumIncludesCurrent);
}
