// Exponential-law gain stage: a control of 0 silences, 1 passes at unity.
#pragma once

class CAmplifier {
public:
    CAmplifier() = default;
    CAmplifier(const CAmplifier&) = delete;
    CAmplifier& operator=(const CAmplifier&) = delete;

    // signal[i] *= 2^control[i] - 1
    void Apply(int count, double* signal, const double* control) const;
};
