// Table oscillator: sine/second-table morph, and a square whose edges are band-limited by the shared step.
#include "voice/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "voice/BlockMath.h"
#include "voice/FastMath.h"
#include "voice/ScaleBlock.h"
#include "voice/SampleForms.h"
#include "voice/SharedTables.h"

namespace {

// 1 / ln 2 as the oscillators hold it: ln 2 and its reciprocal taken in single precision, then widened.
double SinglePrecisionInvLog2() { return static_cast<double>(1.0f / static_cast<float>(std::log(2))); }

// 2 * zeroCrossings + 1 corrections; never more than the step has entries, whatever its header says.
int RingSizeFor(const CStepTable& step) {
    const long long entries = step.table != nullptr ? step.table->size : 0;
    const long long wanted = step.zeroCrossings > 0 ? 2LL * step.zeroCrossings + 1 : 1;
    return static_cast<int>(wanted < entries + 1 ? wanted : entries + 1);
}

// Every value equal to the first. Equal values give equal steps, zeros of either sign too: the pitch added
// and the 5 octaves taken off leave no sign of theirs in the sum.
bool IsConstant(const double* values, int count) {
    for (int i = 1; i < count; ++i)
        if (values[i] != values[0]) return false;
    return true;
}

}  // namespace

COscillator::COscillator(int rate, const CSharedTables& tables, double baseFrequency)
    : sampleRate(rate),
      frequency(baseFrequency),
      logOf440(std::log(440.0)),
      invLog2(SinglePrecisionInvLog2()),
      sineTable(&tables.sineTable) {
    pitch = (std::log(baseFrequency) - logOf440) * invLog2 + 5;
}

COscillator::COscillator(int rate, const CSharedTables& tables, double baseFrequency, BandLimited)
    : COscillator(rate, tables, baseFrequency) {
    stepSource = &tables.stepTable;
    ringSize = RingSizeFor(tables.stepTable);
    // Twice the ring's length, so the pending corrections always lie side by side (see SlidePending).
    ring.assign(2 * static_cast<size_t>(ringSize), 0.0);
}

void COscillator::SetFrequency(double f) {
    frequency = f;
    pitch = (std::log(f) - logOf440) * invLog2 + 5;
}

void COscillator::SetPitchAndFrequency(double newPitch, double newFrequency) {
    pitch = newPitch;
    frequency = newFrequency;
}

void COscillator::SetSampleRate(int rate) { sampleRate = rate; }

void COscillator::SetWaveform(int w) {
    if (waveform != w) {
        waveform = w;
        phase = 0;
    }
}

void COscillator::RenderMorph(const double* pitchMod, double* out, int count, const CWaveTable& table,
                              const double* morphMod, double morph) {
    COscillator* self = this;
    RenderMorphSideBySide<1>(&self, &out, &morphMod, pitchMod, count, table, morph, nullptr);
}

namespace {

// RenderMorphSideBySide<N> for the N given at run time, 1 to COscillator::kMaxTogether.
template <class Render>
void ForCount(int n, Render render) {
    switch (n) {
        case 1:
            render(std::integral_constant<int, 1>());
            break;
        case 2:
            render(std::integral_constant<int, 2>());
            break;
        case 3:
            render(std::integral_constant<int, 3>());
            break;
        default:
            break;
    }
}

}  // namespace

void COscillator::RenderMorphTogether(COscillator* const* oscillators, double* const* outs,
                                      const double* const* morphMods, int n, const double* pitchMod, int count,
                                      const CWaveTable& table, double morph) {
    ForCount(n, [&](auto together) {
        RenderMorphSideBySide<decltype(together)::value>(oscillators, outs, morphMods, pitchMod, count, table, morph, nullptr);
    });
}

void COscillator::RenderMorphMixed(COscillator* const* oscillators, const double* weights, int n,
                                   const double* pitchMod, int count, const CWaveTable& table, double morph,
                                   double* mix) {
    double* const outs[kMaxTogether] = {mix, mix, mix};
    const double* const noMorphMods[kMaxTogether] = {nullptr, nullptr, nullptr};
    ForCount(n, [&](auto together) {
        RenderMorphSideBySide<decltype(together)::value>(oscillators, outs, noMorphMods, pitchMod, count, table, morph, weights);
    });
}

// A stretch of samples at a time: each oscillator's steps together, then the phases of all N running
// through them in one loop (each one's additions in its own order, so independent chains overlap), then
// each one's waves read at those phases together.
template <int N>
void COscillator::RenderMorphSideBySide(COscillator* const* oscillators, double* const* outs,
                                        const double* const* morphMods, const double* pitchMod, int count,
                                        const CWaveTable& table, double morph, const double* weights) {
    double steadyIncrement[N];
    double ph[N];
    for (int k = 0; k < N; ++k) {
        const COscillator& oscillator = *oscillators[k];
        steadyIncrement[k] = 440.0 * Exp2(oscillator.pitch - 5.0) / oscillator.sampleRate;
        ph[k] = oscillator.phase;
    }
    double increments[N][kMorphChunk];
    double phases[N][kMorphChunk];
    for (int done = 0; done < count; done += kMorphChunk) {
        const int n = count - done < kMorphChunk ? count - done : kMorphChunk;
        // A stretch of one modulation value (an envelope at rest, say) steps by one increment throughout.
        const bool steady = pitchMod == nullptr || IsConstant(pitchMod + done, n);
        double chunkIncrement[N];
        for (int k = 0; k < N; ++k) {
            const COscillator& oscillator = *oscillators[k];
            if (pitchMod == nullptr)
                chunkIncrement[k] = steadyIncrement[k];
            else if (steady)
                chunkIncrement[k] = PitchIncrementSample(pitchMod[done], oscillator.pitch, oscillator.sampleRate);
            else
                PitchIncrementBlock(pitchMod + done, oscillator.pitch, oscillator.sampleRate, increments[k], n);
        }
        if (steady) {
            for (int i = 0; i < n; ++i) {
                for (int k = 0; k < N; ++k) {
                    phases[k][i] = ph[k];
                    ph[k] = ph[k] + chunkIncrement[k];
                    if (ph[k] >= 1.0) ph[k] -= 1.0;
                }
            }
        } else {
            for (int i = 0; i < n; ++i) {
                for (int k = 0; k < N; ++k) {
                    phases[k][i] = ph[k];
                    // The modulation of sample i sets the step taken after it.
                    ph[k] = ph[k] + increments[k][i];
                    if (ph[k] >= 1.0) ph[k] -= 1.0;
                }
            }
        }
        for (int k = 0; k < N; ++k) {
            const double* morphMod = morphMods[k];
            // Mixed, each wave goes through a stretch of its own into the mix at its weight.
            double* wave = weights != nullptr ? increments[k] : outs[k] + done;
            MorphBlock(phases[k], *oscillators[k]->sineTable, table, morphMod != nullptr ? morphMod + done : nullptr,
                       morph, wave, n);
            if (weights != nullptr) ScaleBlock(outs[k] + done, wave, weights[k], n, k == 0);
        }
    }
    for (int k = 0; k < N; ++k) oscillators[k]->phase = ph[k];
}

void COscillator::RenderBandLimited(const double* pitchMod, double* out, int count) {
    const double maxFrequency = sampleRate * 0.25;
    // Under modulation the increment in force and the countdown run on from the previous call, so the
    // frequency follows the modulation on the same frames however the calls are cut.
    double inc = pitchMod != nullptr ? modulatedIncrement : frequency / sampleRate;
    int countdown = updateCountdown;
    double ph = phase;
    double pulse = pulseState;
    // The ring's read position and fill stay in registers; an edge's corrections are added through them.
    int pending = pendingCount;
    int read = readIndex;
    const double* corrections = ring.data();
    const auto addEdge = [&](double f, double h) {
        pendingCount = pending;
        readIndex = read;
        AddStepResidual(f, h);
        pending = pendingCount;
        read = readIndex;
    };
    // The steps of the coming update frames are computed together; each frame's modulation is read before
    // any out[i] from that frame on is written, so out may be the modulation buffer.
    double gridPitches[kGridChunk];
    double gridIncrements[kGridChunk];
    int gridNext = 0;
    int gridCount = 0;
    const auto computeGrid = [&](int from) {
        gridCount = 0;
        for (int at = from; at < count && gridCount < kGridChunk; at += updateInterval)
            gridPitches[gridCount++] = pitchMod[at];
        ClampedIncrementBlock(gridPitches, pitch, maxFrequency, sampleRate, gridIncrements, gridCount);
        gridNext = 0;
    };
    for (int i = 0; i < count; ++i) {
        if (pitchMod != nullptr) {
            if (countdown == 0) {
                if (gridNext == gridCount) computeGrid(i);
                inc = gridIncrements[gridNext++];
                countdown = updateInterval;
            }
            --countdown;
        }

        ph += inc;
        if (ph >= 1.0) {
            ph -= 1.0;
            addEdge(ph / inc, 1.0);
            pulse = 0.0;
        }
        if (pulse == 0.0 && ph > 0.5) {
            addEdge((ph - 0.5) / inc, -1.0);
            pulse = 1.0;
        }

        double v = pulse;
        if (pending > 0) {
            v += corrections[read++];
            if (--pending == 0) read = 0;
        }
        out[i] = 2.0 * v - 1.0;
    }
    pendingCount = pending;
    readIndex = read;
    phase = ph;
    pulseState = pulse;
    if (pitchMod != nullptr) {
        modulatedIncrement = inc;
        updateCountdown = countdown;
    }
}

void COscillator::Reset() {
    phase = 0;
    pulseState = 0;
    pendingCount = 0;
    readIndex = 0;
    updateCountdown = 0;
    modulatedIncrement = 0;
}

void COscillator::AddStepResidual(double f, double h) {
    if (stepSource == nullptr || stepSource->table == nullptr || ringSize == 0) return;
    const double* S = stepSource->table->data;
    const long long last = static_cast<long long>(stepSource->table->size) - 1;
    const int O = stepSource->oversampling;
    if (O < 1) return;
    const double x = O * f;
    // An edge at or beyond the end of the step has nothing left to correct.
    if (!(x >= 0.0 && x < static_cast<double>(last))) return;
    long long p = static_cast<long long>(x);
    const double mu = x - static_cast<double>(p);
    if (stepSource->edgeTaps.BuiltFrom(*stepSource)) {
        AddEdgeTaps(p, mu, h);
        return;
    }

    // Corrections still pending for coming frames take this edge's share on top.
    SlidePending();
    int w = readIndex;
    for (int k = 0; k < pendingCount && p < last; ++k) {
        ring[w++] += StepCorrectionSample(S[p], S[p + 1] - S[p], mu, h);
        p += O;
    }
    // The frames after them start with this edge's correction alone; the ring bounds them.
    while (p < last && pendingCount < ringSize) {
        ring[w++] = StepCorrectionSample(S[p], S[p + 1] - S[p], mu, h);
        ++pendingCount;
        p += O;
    }
}

// The pending corrections run from readIndex on without wrapping; before an edge adds up to ringSize of
// them, those still pending move to the front when the room behind them is short.
void COscillator::SlidePending() {
    if (readIndex + ringSize <= static_cast<int>(ring.size())) return;
    std::copy(ring.begin() + readIndex, ring.begin() + readIndex + pendingCount, ring.begin());
    readIndex = 0;
}

// The same corrections as AddStepResidual's loops, from the rearranged step, whose taps for one edge are
// contiguous: the frames already pending take them on top, the frames after start with them.
void COscillator::AddEdgeTaps(long long entry, double mu, double h) {
    const CEdgeTaps& taps = stepSource->edgeTaps;
    const int position = static_cast<int>(entry % stepSource->oversampling);
    const int first = static_cast<int>(entry / stepSource->oversampling);
    const int count = taps.TapsFrom(position, first);
    const double* levels = taps.Levels(position) + first;
    const double* rises = taps.Rises(position) + first;
    const int added = count < pendingCount ? count : pendingCount;
    const int room = ringSize - pendingCount;
    const int started = count - added < room ? count - added : room;
    SlidePending();
    StepCorrectionBlock(&ring[readIndex], levels, rises, mu, h, added, true);
    StepCorrectionBlock(&ring[readIndex + added], levels + added, rises + added, mu, h, started, false);
    pendingCount += started;
}
