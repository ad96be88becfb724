// Design of the minimum-phase band-limited step: windowed sinc, real-cepstrum minimum phase, running sum.
#pragma once

#include <vector>

struct StepDesign {
    int zeroCrossings = 32;        // sinc zero crossings on each side of the centre
    int oversampling = 256;        // table entries per output sample period
    double cutoff = 1.0;           // sinc cutoff as a fraction of the output Nyquist frequency
    double magnitudeFloor = 1e-9;  // added to the magnitude inside the logarithm, relative to the DC magnitude

    int GetEntryCount() const { return 2 * zeroCrossings * oversampling + 1; }
};

// The linear-phase Blackman-windowed sinc impulse, centred on the middle tap.
std::vector<double> BuildWindowedSinc(const StepDesign& design);

// The minimum-phase impulse with the same magnitude spectrum (floored), by folding the real cepstrum.
std::vector<double> MakeMinimumPhase(const std::vector<double>& impulse, double magnitudeFloor);

// The running sum of the impulse (entry j includes tap j), scaled so that the last entry is exactly 1.
std::vector<double> IntegrateToStep(const std::vector<double>& impulse);

// All three stages in order.
std::vector<double> DesignMinimumPhaseStep(const StepDesign& design);
