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
// A rarely taken branch rather than a select: the test then adds nothing to the recursion's latency. The
// builtin keeps the magnitude in the SSE registers (mingw's fabs goes through the x87 stack).
inline double FlushSubnormal(double y) {
    if (__builtin_expect(__builtin_fabs(y) < std::numeric_limits<double>::min(), 0)) {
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

// Samples whose coefficient refreshes are computed before the recursion runs through them.
constexpr int kPlanChunk = 64;

// A filter's running state in locals while a loop runs through a block; Finish writes it back. The
// coefficient refreshes of a stretch of samples are computed first (Plan), each as the per-sample code
// would compute it on its sample, so the recursion then only switches to them on their frames and the
// independent refreshes no longer wait on it.
class CFilter::CRun {
public:
    CRun(CFilter& filter, const double* pitchMod)
        : filter(filter),
          pitchMod(pitchMod),
          first(filter.sections[0]),
          secondY1(filter.sections[1].y1),
          secondY2(filter.sections[1].y2),
          twoSections(filter.cascade == 1),
          countdown(filter.updateCountdown) {
        Take({filter.b0, filter.b1, filter.b2, filter.a1, filter.a2});
    }

    // The refreshes that the samples [from, from + n) ask for, n <= kPlanChunk: under modulation every
    // updateInterval-th sample, and the sample at which the filter is dirty (a refresh ends that).
    void Plan(int from, int n) {
        planned = 0;
        next = 0;
        const int end = from + n;
        if (pitchMod == nullptr) {
            if (filter.dirty && n > 0) Refresh(from, 0.0);
        } else {
            for (int i = from; i < end;) {
                if (countdown == 0) {
                    countdown = filter.updateInterval - 1;
                    Refresh(i, pitchMod[i]);
                    ++i;
                    continue;
                }
                if (filter.dirty) Refresh(i, pitchMod[i]);
                // Each sample until the countdown runs out only counts down.
                const int quiet = countdown < end - i ? countdown : end - i;
                countdown -= quiet;
                i += quiet;
            }
        }
        frames[planned] = -1;
    }

    // One sample: the coefficients planned for it, then the section or sections. A second section's inputs
    // are the first one's outputs, so its x1 and x2 are the first one's y1 and y2 and are not kept twice.
    double Next(double x, int i) {
        if (i == frames[next]) Take(sets[next++]);
        double y = FlushSubnormal(c.b0 * x + c.b1 * first.x1 + c.b2 * first.x2 - c.a1 * first.y1 - c.a2 * first.y2);
        double out = y;
        if (twoSections) {
            out = FlushSubnormal(c.b0 * y + c.b1 * first.y1 + c.b2 * first.y2 - c.a1 * secondY1 - c.a2 * secondY2);
            secondY2 = secondY1;
            secondY1 = out;
        }
        first.x2 = first.x1;
        first.x1 = x;
        first.y2 = first.y1;
        first.y1 = y;
        return out * filter.outputGain;
    }

    void Finish() {
        filter.sections[0] = first;
        if (twoSections) filter.sections[1] = {first.y1, first.y2, secondY1, secondY2};
        filter.updateCountdown = countdown;
    }

private:
    struct Coefficients {
        double b0, b1, b2, a1, a2;
    };
    void Take(const Coefficients& set) { c = set; }
    void Refresh(int frame, double pitchOffset) {
        filter.UpdateCoefficients(pitchOffset);
        sets[planned] = {filter.b0, filter.b1, filter.b2, filter.a1, filter.a2};
        frames[planned++] = frame;
    }

    CFilter& filter;
    const double* const pitchMod;
    Section first;
    double secondY1, secondY2;
    const bool twoSections;
    int countdown;
    Coefficients c;
    Coefficients sets[kPlanChunk];
    int frames[kPlanChunk + 1];
    int planned = 0;
    int next = 0;
};

// The runs' refreshes planned a stretch of at most kPlanChunk samples at a time, then step(i) for each
// sample of the stretch; the runs' states written back at the end.
template <class Step, class... Runs>
void RunPlanned(int count, Step step, Runs&... runs) {
    for (int from = 0; from < count; from += kPlanChunk) {
        const int n = count - from < kPlanChunk ? count - from : kPlanChunk;
        (runs.Plan(from, n), ...);
        for (int i = from; i < from + n; ++i) step(i);
    }
    (runs.Finish(), ...);
}

void CFilter::Render(int count, double* signal, const double* pitchMod) {
    CRun run(*this, pitchMod);
    RunPlanned(count, [&](int i) { signal[i] = run.Next(signal[i], i); }, run);
}

// Both filters in one pass: the second's recursion for one sample runs while the first's computes the next.
void CFilter::RenderInSeries(CFilter& first, const double* firstPitchMod, CFilter& second,
                             const double* secondPitchMod, int count, double* signal, double* between) {
    CRun runFirst(first, firstPitchMod);
    CRun runSecond(second, secondPitchMod);
    RunPlanned(
        count,
        [&](int i) {
            const double y = runFirst.Next(signal[i], i);
            if (between != nullptr) between[i] = y;
            signal[i] = runSecond.Next(y, i);
        },
        runFirst, runSecond);
}

// Two independent filters in one pass: each one's recursion runs while the other's waits on its own.
void CFilter::RenderSideBySide(CFilter& first, double* firstSignal, const double* firstPitchMod, CFilter& second,
                               double* secondSignal, const double* secondPitchMod, int count) {
    CRun runFirst(first, firstPitchMod);
    CRun runSecond(second, secondPitchMod);
    RunPlanned(
        count,
        [&](int i) {
            firstSignal[i] = runFirst.Next(firstSignal[i], i);
            secondSignal[i] = runSecond.Next(secondSignal[i], i);
        },
        runFirst, runSecond);
}

// Three recursions in one pass: a pair in series and an independent filter beside them.
void CFilter::RenderInSeriesBeside(CFilter& first, CFilter& second, double* signal, CFilter& beside,
                                   double* besideSignal, int count) {
    CRun runFirst(first, nullptr);
    CRun runSecond(second, nullptr);
    CRun runBeside(beside, nullptr);
    RunPlanned(
        count,
        [&](int i) {
            signal[i] = runSecond.Next(runFirst.Next(signal[i], i), i);
            besideSignal[i] = runBeside.Next(besideSignal[i], i);
        },
        runFirst, runSecond, runBeside);
}
