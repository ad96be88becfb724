// Two-pole recursive filter: bilinear low/high-pass, constant-peak band-pass and band-reject sections.
#include "voice/Filter.h"

#include <cmath>
#include <limits>

#include "voice/FastMath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The damping of a maximally flat section, as the single-precision square root of 2.
constexpr double kFlatDamping = static_cast<double>(1.41421356f);

// Subnormal results are replaced by 0 so that decaying tails never fall into slow subnormal arithmetic.
// A rarely taken branch rather than a select: the test then adds nothing to the recursion's latency.
inline double FlushSubnormal(double y) {
    if (__builtin_expect(std::fabs(y) < std::numeric_limits<double>::min(), 0)) {
        if (y != 0.0) return 0.0;
    }
    return y;
}

}  // namespace

void CFilter::Init(int rate, int filterType, int cascadeSections, double cutoffPitch, double sharpness) {
    sampleRate = rate;
    halfRate = sampleRate / 2.0;
    type = filterType;
    cascade = cascadeSections;
    pitch = cutoffPitch;
    resonance = sharpness;
    bandwidthFactor = std::pow(10.0, -resonance / 10.0);
    damping = kFlatDamping * bandwidthFactor;
    updateInterval = 4;
    Reset();
}

void CFilter::SetSampleRate(int rate) {
    sampleRate = rate;
    halfRate = rate / 2.0;
    dirty = true;
}

void CFilter::Reset() {
    sections[0] = Section();
    sections[1] = Section();
    dirty = true;
    updateCountdown = 0;
}

void CFilter::UpdateCoefficients(double pitchOffset) {
    const double p = pitch + pitchOffset;
    // The same pitch gives the same coefficients; a modulation at rest (an idle envelope) costs nothing.
    if (!dirty && p == coefficientPitch) return;
    dirty = false;
    coefficientPitch = p;
    double f = 440.0 * Exp2(p - 5.0);
    // Limited to a quarter of the sample rate, well below the Nyquist frequency.
    if (f < 1.0) {
        f = 1.0;
    } else if (f > halfRate / 2.0) {
        f = halfRate / 2.0;
    }
    cutoff = f;
    const double w = kPi * f / sampleRate;
    const double d = damping;
    switch (type) {
        case HighPass: {
            const double P = std::tan(w);
            const double t = 1.0 / (1.0 + d * P + P * P);
            b0 = t;
            b1 = -2.0 * t;
            b2 = t;
            a1 = 2.0 * (P * P - 1.0) * t;
            a2 = (1.0 - d * P + P * P) * t;
            break;
        }
        case BandPass: {
            const double C = 1.0 / std::tan(w * bandwidthFactor);
            const double K = 2.0 * std::cos(2.0 * w);
            const double t = 1.0 / (C + 1.0);
            b0 = t;
            b1 = 0.0;
            b2 = -t;
            a1 = -C * K * t;
            a2 = (C - 1.0) * t;
            break;
        }
        case BandReject: {
            const double C = std::tan(w * bandwidthFactor);
            const double K = 2.0 * std::cos(2.0 * w);
            const double t = 1.0 / (C + 1.0);
            b0 = t;
            b1 = -K * t;
            b2 = t;
            a1 = -K * t;
            a2 = (1.0 - C) * t;
            break;
        }
        default: {  // LowPass
            const double P = 1.0 / std::tan(w);
            const double t = 1.0 / (1.0 + d * P + P * P);
            b0 = t;
            b1 = 2.0 * t;
            b2 = t;
            a1 = 2.0 * (1.0 - P * P) * t;
            a2 = (1.0 - d * P + P * P) * t;
            break;
        }
    }
}

void CFilter::Render(int count, double* signal, const double* pitchMod) {
    const double outGain = std::pow(10.0, -0.5 * 0.1 * resonance);
    const bool twoSections = cascade == 1;
    Section first = sections[0];
    Section second = sections[1];
    int countdown = updateCountdown;
    double c0 = b0, c1 = b1, c2 = b2, d1 = a1, d2 = a2;
    auto refresh = [&](double pitchOffset) {
        UpdateCoefficients(pitchOffset);
        c0 = b0;
        c1 = b1;
        c2 = b2;
        d1 = a1;
        d2 = a2;
    };

    for (int i = 0; i < count; ++i) {
        // Under modulation the coefficients follow the pitch every updateInterval-th sample.
        if (pitchMod != nullptr) {
            if (countdown == 0) {
                countdown = updateInterval - 1;
                refresh(pitchMod[i]);
            } else {
                --countdown;
                if (dirty) refresh(pitchMod[i]);
            }
        } else if (dirty) {
            refresh(0.0);
        }

        const double x = signal[i];
        double y = FlushSubnormal(c0 * x + c1 * first.x1 + c2 * first.x2 - d1 * first.y1 - d2 * first.y2);
        first.x2 = first.x1;
        first.x1 = x;
        first.y2 = first.y1;
        first.y1 = y;
        if (twoSections) {
            const double u = y;
            y = FlushSubnormal(c0 * u + c1 * second.x1 + c2 * second.x2 - d1 * second.y1 - d2 * second.y2);
            second.x2 = second.x1;
            second.x1 = u;
            second.y2 = second.y1;
            second.y1 = y;
        }
        signal[i] = y * outGain;
    }

    sections[0] = first;
    sections[1] = second;
    updateCountdown = countdown;
}
