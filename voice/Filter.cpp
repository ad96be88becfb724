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
    outputGain = std::pow(10.0, -0.5 * 0.1 * resonance);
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

// A filter's running state in locals while a loop runs through a block; Finish writes it back.
class CFilter::CRun {
public:
    explicit CRun(CFilter& filter)
        : filter(filter),
          first(filter.sections[0]),
          second(filter.sections[1]),
          twoSections(filter.cascade == 1),
          countdown(filter.updateCountdown) {
        TakeCoefficients();
    }

    // One sample: the coefficient refresh this sample asks for, then the section or sections.
    double Next(double x, const double* pitchMod, int i) {
        // Under modulation the coefficients follow the pitch every updateInterval-th sample.
        if (pitchMod != nullptr) {
            if (countdown == 0) {
                countdown = filter.updateInterval - 1;
                Refresh(pitchMod[i]);
            } else {
                --countdown;
                if (filter.dirty) Refresh(pitchMod[i]);
            }
        } else if (filter.dirty) {
            Refresh(0.0);
        }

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
        return y * filter.outputGain;
    }

    void Finish() {
        filter.sections[0] = first;
        filter.sections[1] = second;
        filter.updateCountdown = countdown;
    }

private:
    void Refresh(double pitchOffset) {
        filter.UpdateCoefficients(pitchOffset);
        TakeCoefficients();
    }
    void TakeCoefficients() {
        c0 = filter.b0;
        c1 = filter.b1;
        c2 = filter.b2;
        d1 = filter.a1;
        d2 = filter.a2;
    }

    CFilter& filter;
    Section first, second;
    const bool twoSections;
    int countdown;
    double c0 = 0, c1 = 0, c2 = 0, d1 = 0, d2 = 0;
};

void CFilter::Render(int count, double* signal, const double* pitchMod) {
    CRun run(*this);
    for (int i = 0; i < count; ++i) signal[i] = run.Next(signal[i], pitchMod, i);
    run.Finish();
}

// Both filters in one pass: the second's recursion for one sample runs while the first's computes the next.
void CFilter::RenderInSeries(CFilter& first, const double* firstPitchMod, CFilter& second,
                             const double* secondPitchMod, int count, double* signal, double* between) {
    CRun runFirst(first);
    CRun runSecond(second);
    for (int i = 0; i < count; ++i) {
        const double y = runFirst.Next(signal[i], firstPitchMod, i);
        if (between != nullptr) between[i] = y;
        signal[i] = runSecond.Next(y, secondPitchMod, i);
    }
    runFirst.Finish();
    runSecond.Finish();
}

// Two independent filters in one pass: each one's recursion runs while the other's waits on its own.
void CFilter::RenderSideBySide(CFilter& first, double* firstSignal, const double* firstPitchMod, CFilter& second,
                               double* secondSignal, const double* secondPitchMod, int count) {
    CRun runFirst(first);
    CRun runSecond(second);
    for (int i = 0; i < count; ++i) {
        firstSignal[i] = runFirst.Next(firstSignal[i], firstPitchMod, i);
        secondSignal[i] = runSecond.Next(secondSignal[i], secondPitchMod, i);
    }
    runFirst.Finish();
    runSecond.Finish();
}

// Three recursions in one pass: a pair in series and an independent filter beside them.
void CFilter::RenderInSeriesBeside(CFilter& first, CFilter& second, double* signal, CFilter& beside,
                                   double* besideSignal, int count) {
    CRun runFirst(first);
    CRun runSecond(second);
    CRun runBeside(beside);
    for (int i = 0; i < count; ++i) {
        signal[i] = runSecond.Next(runFirst.Next(signal[i], nullptr, i), nullptr, i);
        besideSignal[i] = runBeside.Next(besideSignal[i], nullptr, i);
    }
    runFirst.Finish();
    runSecond.Finish();
    runBeside.Finish();
}
