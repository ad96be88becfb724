// Short-time spectra of a signal: Hann-windowed frames, their magnitudes in dB.
#pragma once

#include <vector>

struct CSpectrogram {
    int frameSize;                         // samples per analysed frame (a power of two)
    int hop;                               // samples between frame starts
    std::vector<std::vector<double>> dB;   // per frame, frameSize / 2 + 1 bins, 0 dB = a full-scale sine
};

CSpectrogram ComputeSpectrogram(const std::vector<double>& signal, int frameSize, int hop);
