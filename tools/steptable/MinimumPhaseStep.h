// Design of the minimum-phase band-limited step: windowed sinc, real-cepstrum minimum phase, running sum.
#pragma once

#include <vector>

enum class StepWindow {
    Blackman,       // 0.42 - 0.5 cos + 0.08 cos 2x
    ExactBlackman,  // 7938/18608 - 9240/18608 cos + 1430/18608 cos 2x (third side lobe cancelled)
};

struct StepDesign {
    int zeroCrossings = 32;  // sinc zero crossings on each side of the centre
    int oversampling = 256;  // table entries per output sample period
    StepWindow window = StepWindow::Blackman;
    bool periodicWindow = false;  // window period n instead of n - 1
    double cutoff = 1.0;          // sinc cutoff as a fraction of the output Nyquist frequency
    double magnitudeFloor = 1e-9; // magnitude floor inside the logarithm, relative to the DC magnitude
    bool addFloor = false;        // log(|X| + floor) instead of log(max(|X|, floor))
    bool sumIncludesCurrent = true;  // entry j sums the impulse up to and including tap j

    int GetEntryCount() const { return 2 * zeroCrossings * oversampling + 1; }
};

// The linear-phase windowed-sinc impulse, centred on the middle tap.
std::vector<double> BuildWindowedSinc(const StepDesign& design);

// The minimum-phase impulse with the same magnitude spectrum (floored), by folding the real cepstrum.
std::vector<double> MakeMinimumPhase(const std::vector<double>& impulse, double magnitudeFloor, bool addFloor);

// The running sum of the impulse, scaled so that the last entry is exactly 1.
std::vector<double> IntegrateToStep(const std::vector<double>& impulse, bool includeCurrent);

// All three stages in order.
std::vector<double> DesignMinimumPhaseStep(const StepDesign& design);
