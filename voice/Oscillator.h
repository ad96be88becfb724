// Table oscillator: a sine morphing into a second table, or a band-limited square for the cymbals.
#pragma once

#include <vector>

class CSharedTables;
class CStepTable;
class CWaveTable;

class COscillator {
public:
    static constexpr int kSquare = 3;  // the one band-limited waveform in use

    // Morphing form: reads the shared sine table; the step-correction fields stay empty.
    COscillator(int sampleRate, const CSharedTables& tables, double baseFrequency);
    // Band-limited form: also keeps the shared step and a correction ring sized from it.
    struct BandLimited {};
    COscillator(int sampleRate, const CSharedTables& tables, double baseFrequency, BandLimited);

    COscillator(const COscillator&) = delete;
    COscillator& operator=(const COscillator&) = delete;

    void SetFrequency(double frequency);
    // Sets both halves of the base frequency as given, without converting one into the other.
    void SetPitchAndFrequency(double pitch, double frequency);
    void SetSampleRate(int rate);
    void SetWaveform(int waveform);
    // Back to the running state of a freshly built oscillator: phase 0, no edge pending, the modulation
    // read again on the next frame. Frequency, waveform and rate stay.
    void Reset();

    // out[i] = table * m + sine * (1 - m); pitchMod and morphMod may be null; out is not pitchMod.
    void RenderMorph(const double* pitchMod, double* out, int count, const CWaveTable& table,
                     const double* morphMod, double morph);
    // oscillators[k]->RenderMorph(pitchMod, outs[k], count, table, morphMods[k], morph) for k < n, with the
    // same results, their phases running side by side; n is at most kMaxTogether, morphMods may be null.
    static constexpr int kMaxTogether = 3;
    static void RenderMorphTogether(COscillator* const* oscillators, double* const* outs,
                                    const double* const* morphMods, int n, const double* pitchMod, int count,
                                    const CWaveTable& table, double morph);
    // The same waves without morphMods, mixed: mix[i] = wave0[i] * weights[0], then + wave_k[i] * weights[k]
    // for k = 1 .. n - 1, rounded as ScaleBlock rounds them.
    static void RenderMorphMixed(COscillator* const* oscillators, const double* weights, int n,
                                 const double* pitchMod, int count, const CWaveTable& table, double morph,
                                 double* mix);
    // Square wave whose edges are corrected by the band-limited step; out may be pitchMod.
    void RenderBandLimited(const double* pitchMod, double* out, int count);
    // oscillators[k]->RenderBandLimited(pitchMods[k], outs[k], count) for k < n, with the same results, their
    // phases running side by side; n is at most kMaxTogether, pitchMods[k] may be null.
    static void RenderBandLimitedTogether(COscillator* const* oscillators, const double* const* pitchMods,
                                          double* const* outs, int n, int count);
    // Unmodulated squares for carriers: oscillators[k]->RenderBandLimited(nullptr, outs[k], count) for k < n,
    // except that outs[k] gets only the frames readers[k] reads as its modulation in its next
    // RenderBandLimited of `count` frames (every fourth, counted across calls), with the same bits; its
    // other frames are left as they were. Only those frames' corrections are kept, so each oscillator is
    // rendered this way, for the same reader, from its construction or reset on (the reader's too).
    static void RenderModulatorsTogether(COscillator* const* oscillators, const COscillator* const* readers,
                                         double* const* outs, int n, int count);
    // Adds the correction of an edge of height h that happened f samples ago (0 <= f < 1).
    void AddStepResidual(double f, double h);

    double GetPhase() const { return phase; }
    double GetPitch() const { return pitch; }
    double GetFrequency() const { return frequency; }
    int GetPendingCount() const { return pendingCount; }
    int GetRingSize() const { return ringSize; }

private:
    template <int N>
    static void RenderMorphSideBySide(COscillator* const* oscillators, double* const* outs,
                                      const double* const* morphMods, const double* pitchMod, int count,
                                      const CWaveTable& table, double morph, const double* weights);
    template <int N>
    static void RenderBandLimitedSideBySide(COscillator* const* oscillators, const double* const* pitchMods,
                                            double* const* outs, int count, const COscillator* const* readers);
    void StepsOf(const double* pitchMod, int n, double* increments);
    // firstRead < 0: every frame; otherwise only frames firstRead, + kUpdateInterval, ... and later ones so.
    void EdgesAndOutput(const double* sums, const double* increments, int n, double* out, int firstRead);
    bool PlaceEdge(double f, int* entry, double* mu) const;
    int AddEdge(int at, double f, double h);
    int AddSpacedEdge(int at, double f, double h, int firstRead);
    template <int kSpacing>
    int AddCorrections(int at, double f, double h, int skipped);
    void MakeRoom(int n);

    // Samples whose phase steps RenderMorph computes at once.
    static constexpr int kMorphChunk = 256;
    // Frames RenderBandLimited takes through each of its passes at once.
    static constexpr int kEdgeChunk = 64;

    int sampleRate;
    int waveform = 0;
    // A modulated square reads its modulation every kUpdateInterval frames.
    static constexpr int kUpdateInterval = 4;
    int updateCountdown = 0;          // frames until the band-limited render reads its modulation again
    double modulatedIncrement = 0;    // the phase step in force between those reads
    // Corrections for the coming frames: ring[readIndex + j] for the j-th frame from the next one on,
    // pendingCount of them, 0 beyond; the ring also holds a stretch's own corrections while it renders.
    int pendingCount = 0;
    int readIndex = 0;
    int ringSize = 0;
    std::vector<double> ring;
    double phase = 0;
    double pulseState = 0;
    double frequency;
    double pitch;
    double logOf440;
    double invLog2;
    const CWaveTable* sineTable;
    const CStepTable* stepSource = nullptr;
};
