// Two-pole recursive filter (optionally two sections in series) with its cutoff in octave pitch.
#pragma once

class CFilter {
public:
    enum Type { LowPass = 0, HighPass = 1, BandPass = 2, BandReject = 3 };

    CFilter() = default;
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    void Init(int sampleRate, int type, int cascade, double pitch, double resonance);
    void SetSampleRate(int rate);
    // Back to the running state of a freshly initialised filter: sections at 0, coefficients recomputed on
    // the next sample, the modulation read again there. Type, pitch and resonance stay.
    void Reset();
    // Filters signal in place; pitchMod is null or `count` octave offsets added to the pitch.
    void Render(int count, double* signal, const double* pitchMod);
    // first.Render and then second.Render on the same signal, in one pass, with the same results; `between`,
    // unless null, receives the signal between the two.
    static void RenderInSeries(CFilter& first, const double* firstPitchMod, CFilter& second,
                               const double* secondPitchMod, int count, double* signal, double* between);
    // RenderInSeries(first, nullptr, second, nullptr, count, signal, nullptr) and beside.Render(count,
    // besideSignal, nullptr), in one pass, with the same results.
    static void RenderInSeriesBeside(CFilter& first, CFilter& second, double* signal, CFilter& beside,
                                     double* besideSignal, int count);
    // first.Render on firstSignal and second.Render on secondSignal, in one pass, with the same results.
    static void RenderSideBySide(CFilter& first, double* firstSignal, const double* firstPitchMod, CFilter& second,
                                 double* secondSignal, const double* secondPitchMod, int count);

    // The cutoff (or centre) in Hz of the coefficients last computed, after the [1 Hz, rate/4] clamp.
    double GetCutoff() const { return cutoff; }
    double GetBandwidthFactor() const { return bandwidthFactor; }
    double GetDamping() const { return damping; }

private:
    struct Section {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    class CRun;
    class CLanes;
    bool StartRefresh(double pitchOffset, double* w);
    bool TakeCutoff(double pitchOffset, double f);
    void LibraryTerms(double w, double* tangent, double* cosine) const;

    int sampleRate = 0;
    double halfRate = 0;
    int type = LowPass;
    int cascade = 0;
    double pitch = 0;
    double resonance = 0;
    double outputGain = 1;  // 10^(-resonance/20)
    double bandwidthFactor = 1;
    double damping = 0;
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double cutoff = 0;
    double coefficientPitch = 0;  // the pitch the coefficients were computed for, unless dirty
    Section sections[2];
    bool dirty = true;
    int updateCountdown = 0;
};
