// Table oscillator: sine/second-table morph, and a square whose edges are band-limited by the shared step.
#include "voice/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "voice/BlockMath.h"
#include "voice/FastMath.h"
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

// A stretch's frames as bits in words of the machine's width, bit j of word w for frame w * kWordFrames + j:
// 32-bit code then never shifts, tests or counts a 64-bit mask as two halves.
using FrameWord = std::conditional_t<(sizeof(void*) >= 8), uint64_t, uint32_t>;
constexpr int kWordFrames = 8 * static_cast<int>(sizeof(FrameWord));
constexpr int kFrameWords = 64 / kWordFrames;  // a stretch has at most 64 frames

struct FrameBits {
    FrameWord words[kFrameWords];
};

// Frames 0 .. n - 1 of a word, for 0 <= n <= kWordFrames.
FrameWord FramesBelow(int n) { return n >= kWordFrames ? ~FrameWord(0) : (FrameWord(1) << n) - 1; }

int LowestFrame(FrameWord frames) {
    return sizeof(FrameWord) > 4 ? __builtin_ctzll(frames) : __builtin_ctz(static_cast<uint32_t>(frames));
}

// Bits i and i + 1 of the frames, for even i: a pair never straddles two words.
unsigned PairAt(const FrameBits& frames, int i) {
    return static_cast<unsigned>(frames.words[i / kWordFrames] >> (i % kWordFrames)) & 3;
}

// The pulse of frame i, 0 or 1, as a double.
double PulseLevel(const FrameBits& high, int i) {
    static constexpr double kLevels[2] = {0.0, 1.0};
    return kLevels[(high.words[i / kWordFrames] >> (i % kWordFrames)) & 1];
}

// The frames of a stretch that may hold an edge, from the phases before the wrap.
struct EdgeFrames {
    FrameBits wraps;      // sums[i] >= 1: the phase wraps, a rising edge
    FrameBits aboveHalf;  // sums[i] > 0.5: a falling edge, unless the pulse is already high
};

EdgeFrames FindEdgeFrames(const double* sums, int n) {
    EdgeFrames frames{};
    int i = 0;
#if defined(__SSE2__)
    // Eight frames' bits gathered in an int before they go into a word.
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d half = _mm_set1_pd(0.5);
    for (; i + 8 <= n; i += 8) {
        unsigned wraps = 0;
        unsigned aboveHalf = 0;
        for (int pair = 0; pair < 8; pair += 2) {
            const __m128d s = _mm_loadu_pd(sums + i + pair);
            wraps |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpge_pd(s, one))) << pair;
            aboveHalf |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(s, half))) << pair;
        }
        frames.wraps.words[i / kWordFrames] |= FrameWord(wraps) << (i % kWordFrames);
        frames.aboveHalf.words[i / kWordFrames] |= FrameWord(aboveHalf) << (i % kWordFrames);
    }
#endif
    for (; i < n; ++i) {
        if (sums[i] >= 1.0) frames.wraps.words[i / kWordFrames] |= FrameWord(1) << (i % kWordFrames);
        if (sums[i] > 0.5) frames.aboveHalf.words[i / kWordFrames] |= FrameWord(1) << (i % kWordFrames);
    }
    return frames;
}

// The output of frame i at pulse level `level`: 2 * (level + correction) - 1, or 2 * level - 1 without corrections.
double PulseOutput(double level, const double* corrections, int i) {
    return corrections != nullptr ? 2.0 * (level + corrections[i]) - 1.0 : 2.0 * level - 1.0;
}

// out[i] = 2 * (pulse + corrections[i]) - 1 for the n frames, the pulse of each from its bit in `high`;
// without corrections 2 * pulse - 1.
void WritePulses(const FrameBits& high, const double* corrections, int n, double* out) {
    int i = 0;
#if defined(__SSE2__)
    if (corrections != nullptr) {
        // Two frames' pulses at a time, from their two bits.
        alignas(16) static constexpr double kPairs[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}};
        const __m128d two = _mm_set1_pd(2.0);
        const __m128d one = _mm_set1_pd(1.0);
        for (; i + 2 <= n; i += 2) {
            const __m128d pulses = _mm_load_pd(kPairs[PairAt(high, i)]);
            const __m128d sum = _mm_add_pd(pulses, _mm_loadu_pd(corrections + i));
            _mm_storeu_pd(out + i, _mm_sub_pd(_mm_mul_pd(two, sum), one));
        }
    }
#endif
    for (; i < n; ++i) out[i] = PulseOutput(PulseLevel(high, i), corrections, i);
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
    // Room for two stretches of frames and the corrections that reach past them.
    ring.assign(2 * kEdgeChunk + static_cast<size_t>(ringSize), 0.0);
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

// A stretch of samples at a time: each oscillator's steps together, then all N stepped through them and
// read at their phases in one pass (each one's additions in its own order, so independent chains overlap).
template <int N>
void COscillator::RenderMorphSideBySide(COscillator* const* oscillators, double* const* outs,
                                        const double* const* morphMods, const double* pitchMod, int count,
                                        const CWaveTable& table, double morph, const double* weights) {
    static_assert(N <= kMorphSetMax, "the oscillators fit one morph set");
    double steadyIncrement[N];
    double ph[N];
    for (int k = 0; k < N; ++k) {
        const COscillator& oscillator = *oscillators[k];
        // Only an unmodulated render steps by the pitch alone; a modulated one need not pay for its exponential.
        steadyIncrement[k] = pitchMod == nullptr ? 440.0 * Exp2(oscillator.pitch - 5.0) / oscillator.sampleRate : 0.0;
        ph[k] = oscillator.phase;
    }
    double increments[N][kMorphChunk];
    CMorphSet set{};
    set.n = N;
    set.phase = ph;
    set.weights = weights;
    for (int k = 0; k < N; ++k) {
        set.increments[k] = increments[k];
        set.sines[k] = oscillators[k]->sineTable;
    }
    for (int done = 0; done < count; done += kMorphChunk) {
        const int n = count - done < kMorphChunk ? count - done : kMorphChunk;
        // A stretch of one modulation value (an envelope at rest, say) steps by one increment throughout.
        const bool steady = pitchMod == nullptr || IsConstant(pitchMod + done, n);
        for (int k = 0; k < N; ++k) {
            const COscillator& oscillator = *oscillators[k];
            if (!steady) {
                PitchIncrementBlock(pitchMod + done, oscillator.pitch, oscillator.sampleRate, increments[k], n);
                continue;
            }
            const double increment = pitchMod == nullptr
                                         ? steadyIncrement[k]
                                         : PitchIncrementSample(pitchMod[done], oscillator.pitch, oscillator.sampleRate);
            std::fill(increments[k], increments[k] + n, increment);
        }
        for (int k = 0; k < N; ++k) {
            set.morphMods[k] = morphMods[k] != nullptr ? morphMods[k] + done : nullptr;
            set.outs[k] = outs[k] + done;
        }
        set.mix = outs[0] + done;
        MorphSetBlock(set, table, morph, n);
    }
    for (int k = 0; k < N; ++k) oscillators[k]->phase = ph[k];
}

void COscillator::RenderBandLimited(const double* pitchMod, double* out, int count) {
    COscillator* self = this;
    RenderBandLimitedSideBySide<1>(&self, &pitchMod, &out, count, nullptr);
}

void COscillator::RenderBandLimitedTogether(COscillator* const* oscillators, const double* const* pitchMods,
                                            double* const* outs, int n, int count) {
    ForCount(n, [&](auto together) {
        RenderBandLimitedSideBySide<decltype(together)::value>(oscillators, pitchMods, outs, count, nullptr);
    });
}

void COscillator::RenderModulatorsTogether(COscillator* const* oscillators, const COscillator* const* readers,
                                           double* const* outs, int n, int count) {
    const double* const unmodulated[kMaxTogether] = {nullptr, nullptr, nullptr};
    ForCount(n, [&](auto together) {
        RenderBandLimitedSideBySide<decltype(together)::value>(oscillators, unmodulated, outs, count, readers);
    });
}

// A stretch of frames at a time: each oscillator's steps, then the phases of all N running through them in
// one loop (each one's additions in its own order, so the independent chains overlap), then each one's
// edges, pulse and corrections. Each stretch reads its modulation before it writes its output, so an
// output may be its own modulation. With readers, each oscillator writes only the frames its reader's
// countdown will read, the countdown run on through the stretches as the reader's StepsOf runs it.
template <int N>
void COscillator::RenderBandLimitedSideBySide(COscillator* const* oscillators, const double* const* pitchMods,
                                              double* const* outs, int count, const COscillator* const* readers) {
    double ph[N];
    int firstRead[N];
    for (int k = 0; k < N; ++k) {
        ph[k] = oscillators[k]->phase;
        firstRead[k] = readers != nullptr ? readers[k]->updateCountdown : -1;
    }
    double increments[N][kEdgeChunk];
    double sums[N][kEdgeChunk];  // each frame's phase plus its step, before the wrap
    for (int done = 0; done < count; done += kEdgeChunk) {
        const int n = count - done < kEdgeChunk ? count - done : kEdgeChunk;
        for (int k = 0; k < N; ++k)
            oscillators[k]->StepsOf(pitchMods[k] != nullptr ? pitchMods[k] + done : nullptr, n, increments[k]);
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < N; ++k) {
                const double sum = ph[k] + increments[k][i];
                sums[k][i] = sum;
                // A wrap is rare enough that its branch is predicted; the chain then holds the addition alone.
                ph[k] = sum >= 1.0 ? sum - 1.0 : sum;
            }
        }
        for (int k = 0; k < N; ++k) {
            oscillators[k]->EdgesAndOutput(sums[k], increments[k], n, outs[k] + done, firstRead[k]);
            if (firstRead[k] >= 0) firstRead[k] = ((firstRead[k] - n) % kUpdateInterval + kUpdateInterval) % kUpdateInterval;
        }
    }
    for (int k = 0; k < N; ++k) oscillators[k]->phase = ph[k];
}

// The phase step of each of the next n frames. Under modulation the increment in force and the countdown
// run on from the previous call, so the frequency follows the modulation on the same frames however the
// calls are cut; the steps of the update frames are computed together.
void COscillator::StepsOf(const double* pitchMod, int n, double* increments) {
    if (pitchMod == nullptr) {
        const double inc = frequency / sampleRate;
        for (int i = 0; i < n; ++i) increments[i] = inc;
        return;
    }
    double gridPitches[kEdgeChunk];
    double gridIncrements[kEdgeChunk];
    int gridCount = 0;
    for (int at = updateCountdown; at < n; at += kUpdateInterval) gridPitches[gridCount++] = pitchMod[at];
    ClampedIncrementBlock(gridPitches, pitch, sampleRate * 0.25, sampleRate, gridIncrements, gridCount);
    // The step in force up to the first update frame, then each update frame's step held for
    // kUpdateInterval frames, written a run at a time; the last one and the countdown run on.
    int at = updateCountdown;
    std::fill(increments, increments + std::min(at, n), modulatedIncrement);
    const double* grid = gridIncrements;
    for (; at + kUpdateInterval <= n; at += kUpdateInterval, ++grid)
        for (int j = 0; j < kUpdateInterval; ++j) increments[at + j] = *grid;
    if (at < n) {
        std::fill(increments + at, increments + n, *grid++);
        at += kUpdateInterval;
    }
    if (grid != gridIncrements) modulatedIncrement = grid[-1];
    updateCountdown = at - n;
}

// The square's edges in n frames (n <= 64) whose phases before the wrap are `sums`: a rising edge where the
// phase wraps, and a falling one where, low since the last rise, it passes one half; each edge's
// corrections go into the frames from its own on. Then out = the pulse plus the corrections, scaled to
// -1..1, and the ring's read position moves past the stretch. Given a first read frame, only the frames
// read get their corrections and output; a frame's corrections add up in the same order either way.
//
// The frames that may hold an edge are found as bits first, so the search jumps from edge to edge instead
// of testing frame after frame, a test whose outcome changes at every edge and is mispredicted there.
void COscillator::EdgesAndOutput(const double* sums, const double* increments, int n, double* out, int firstRead) {
    static_assert(kEdgeChunk <= kFrameWords * kWordFrames, "a stretch's frames fit its bits");
    MakeRoom(n);
    const EdgeFrames candidates = FindEdgeFrames(sums, n);
    double pulse = pulseState;
    FrameBits high{};  // the frames whose pulse is 1
    int correctedEnd = pendingCount;
    for (int w = 0; w * kWordFrames < n; ++w) {
        const int base = w * kWordFrames;
        const FrameWord wraps = candidates.wraps.words[w];
        const FrameWord edges = wraps | candidates.aboveHalf.words[w];
        FrameWord settledHigh = 0;                // the word's frames settled whose pulse is 1
        FrameWord ahead = FramesBelow(n - base);  // the word's frames not yet settled
        for (;;) {
            // The next frame that may hold an edge: a wrap, or while low a phase above one half (below the
            // wrap the phase is the sum itself). The frames before it keep the pulse.
            const FrameWord next = ahead & (pulse == 0.0 ? edges : wraps);
            if (next == 0) break;
            const int j = LowestFrame(next);
            const int i = base + j;
            if (pulse != 0.0) settledHigh |= ahead & FramesBelow(j);
            double ph = sums[i];
            if (ph >= 1.0) {
                ph -= 1.0;
                const double f = ph / increments[i];
                correctedEnd = std::max(correctedEnd, firstRead < 0 ? AddEdge(i, f, 1.0) : AddSpacedEdge(i, f, 1.0, firstRead));
                pulse = 0.0;
            }
            if (pulse == 0.0 && ph > 0.5) {
                const double f = (ph - 0.5) / increments[i];
                correctedEnd = std::max(correctedEnd, firstRead < 0 ? AddEdge(i, f, -1.0) : AddSpacedEdge(i, f, -1.0, firstRead));
                pulse = 1.0;
            }
            ahead &= ~FramesBelow(j + 1);
            if (pulse != 0.0) settledHigh |= FrameWord(1) << j;
        }
        if (pulse != 0.0) settledHigh |= ahead;
        high.words[w] = settledHigh;
    }
    pulseState = pulse;
    // Frames without a correction hold 0, and pulse + 0 is the pulse itself.
    const double* corrections = ring.empty() ? nullptr : &ring[readIndex];
    if (firstRead < 0) {
        WritePulses(high, corrections, n, out);
    } else {
        for (int i = firstRead; i < n; i += kUpdateInterval) out[i] = PulseOutput(PulseLevel(high, i), corrections, i);
    }
    if (corrections == nullptr) return;
    pendingCount = correctedEnd > n ? correctedEnd - n : 0;
    readIndex += n;
}

// The next n frames' corrections and all that reach past them fit behind the read position; when they would
// not, the pending ones move to the front, so a short call moves nothing.
void COscillator::MakeRoom(int n) {
    if (readIndex + n + ringSize <= static_cast<int>(ring.size())) return;
    double* const front = ring.data();
    std::copy(front + readIndex, front + readIndex + pendingCount, front);
    std::fill(front + pendingCount, front + readIndex + pendingCount, 0.0);
    readIndex = 0;
}

void COscillator::Reset() {
    phase = 0;
    pulseState = 0;
    pendingCount = 0;
    readIndex = 0;
    updateCountdown = 0;
    modulatedIncrement = 0;
    std::fill(ring.begin(), ring.end(), 0.0);
}

void COscillator::AddStepResidual(double f, double h) {
    MakeRoom(0);
    pendingCount = std::max(pendingCount, AddEdge(0, f, h));
}

// The step entry at which an edge f samples back starts reading, and the fraction past it; false when it
// reads nothing: no step, or an edge at or beyond the step's end.
inline bool COscillator::PlaceEdge(double f, int* entry, double* mu) const {
    if (stepSource == nullptr || stepSource->table == nullptr || ringSize == 0) return false;
    const long long last = static_cast<long long>(stepSource->table->size) - 1;
    const int O = stepSource->oversampling;
    if (O < 1) return false;
    const double x = O * f;
    if (!(x >= 0.0 && x < static_cast<double>(last))) return false;
    // The entry fits an int (the table's size does): 32-bit code then needs no 64-bit conversion or division.
    *entry = static_cast<int>(x);
    *mu = x - static_cast<double>(*entry);
    return true;
}

// The corrections of an edge of height h that happened f samples before frame `at` (counted from the read
// position), added to the ring from `at` on, at most ringSize of them; returns the frame after the last one
// corrected (`at` for none).
int COscillator::AddEdge(int at, double f, double h) { return AddCorrections<1>(at, f, h, 0); }

// AddEdge's corrections of the frames read alone: firstRead, + kUpdateInterval, ... counted from the read
// position. Returns what AddEdge returns, so the pending count is the same either way.
int COscillator::AddSpacedEdge(int at, double f, double h, int firstRead) {
    // The edge's first correction read, `skipped` frames after its own.
    const int skipped = (firstRead - at % kUpdateInterval + kUpdateInterval) % kUpdateInterval;
    return AddCorrections<kUpdateInterval>(at, f, h, skipped);
}

// An edge's corrections of every kSpacing-th frame from `skipped` frames after its own on.
template <int kSpacing>
int COscillator::AddCorrections(int at, double f, double h, int skipped) {
    int entry;
    double mu;
    if (!PlaceEdge(f, &entry, &mu)) return at;
    const int O = stepSource->oversampling;
    double* into = &ring[readIndex + at];
    const CEdgeTaps& taps = stepSource->edgeTaps;
    if (taps.BuiltFrom(*stepSource)) {
        // The rearranged step holds this edge's taps side by side; an edge less than a sample back, as all but
        // a hand-added one are, reads from its position's first tap on.
        const int position = entry < O ? entry : entry % O;
        const int first = entry < O ? 0 : entry / O;
        const int count = std::min(taps.TapsFrom(position, first), ringSize);
        const double* levels = taps.Levels(position) + first;
        const double* rises = taps.Rises(position) + first;
        if (kSpacing == 1) {
            StepCorrectionBlock(into, levels, rises, mu, h, count, true);
        } else {
            for (int k = skipped; k < count; k += kSpacing) into[k] += StepCorrectionSample(levels[k], rises[k], mu, h);
        }
        return at + count;
    }
    const double* S = stepSource->table->data;
    const long long last = static_cast<long long>(stepSource->table->size) - 1;
    int k = 0;
    for (long long p = entry; k < ringSize && p < last; ++k, p += O)
        if (k >= skipped && (k - skipped) % kSpacing == 0) into[k] += StepCorrectionSample(S[p], S[p + 1] - S[p], mu, h);
    return at + k;
}
