// Two-pole recursive filter: bilinear low/high-pass, constant-peak band-pass and band-reject sections.
#include "voice/Filter.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "voice/BlockMath.h"
#include "voice/FastMath.h"

namespace {

// The damping of a maximally flat section, as the single-precision square root of 2.
constexpr double kFlatDamping = static_cast<double>(1.41421356f);

// Whether y is 0 or subnormal. A 64-bit build reads its exponent bits in an integer register: a
// floating-point compare beside the recursions slows them by about a cycle a step, this test hardly at all.
// A 32-bit build would have to store y to read them, so it compares the magnitude (with the builtin, which
// keeps it in the SSE registers; mingw's fabs goes through the x87 stack).
inline bool ExponentClear(double y) {
#if defined(__x86_64__)
    std::uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    return (bits & 0x7ff0000000000000u) == 0;
#else
    return __builtin_fabs(y) < std::numeric_limits<double>::min();
#endif
}

// Subnormal results are replaced by 0 so that decaying tails never fall into slow subnormal arithmetic.
// A rarely taken branch rather than a select: the test then adds nothing to the recursion's latency.
inline double FlushSubnormal(double y) {
    if (__builtin_expect(ExponentClear(y), 0)) {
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

// A refresh in three stages, so that a stretch's refreshes run each stage for all of them in turn and the
// arithmetic around the library calls overlaps instead of waiting on them. First the cutoff: false if the
// pitch or the cutoff is the one the coefficients were computed for (a modulation at rest costs nothing),
// else the cutoff's angle `w`.
inline bool CFilter::StartRefresh(double pitchOffset, double* w) {
    const double p = pitch + pitchOffset;
    if (!dirty && p == coefficientPitch) return false;
    double f = 440.0 * Exp2(p - 5.0);
    // Limited to a quarter of the sample rate, well below the Nyquist frequency.
    if (f < 1.0) {
        f = 1.0;
    } else if (f > halfRate / 2.0) {
        f = halfRate / 2.0;
    }
    if (!TakeCutoff(pitchOffset, f)) return false;
    *w = kFilterPi * f / sampleRate;
    return true;
}

// The first stage with the cutoff `f` already computed for the pitch: whether it is taken.
inline bool CFilter::TakeCutoff(double pitchOffset, double f) {
    const double p = pitch + pitchOffset;
    if (!dirty && p == coefficientPitch) return false;
    const bool stale = dirty;
    dirty = false;
    coefficientPitch = p;
    // The same cutoff (one held at a limit) gives the coefficients it gave before.
    if (!stale && f == cutoff) return false;
    cutoff = f;
    return true;
}

// Then the library terms of the type: the tangent, and for the band types the cosine of 2w.
inline void CFilter::LibraryTerms(double w, double* tangent, double* cosine) const {
    if (type == BandPass || type == BandReject) {
        *tangent = std::tan(w * bandwidthFactor);
        *cosine = std::cos(2.0 * w);
    } else {
        *tangent = std::tan(w);
        *cosine = 0.0;
    }
}

namespace {

// Last the coefficients from them, written once for a refresh (V = double) and for two refreshes side by
// side (V = Double2): the same operations in the same order, so both give the same bits.
typedef double Double2 __attribute__((vector_size(16)));

template <class V>
struct DesignedTerms {
    V b0, b1, b2, a1, a2;
};

template <int Type, class V>
inline DesignedTerms<V> Designed(V tangent, V cosine, double d) {
    switch (Type) {
        case CFilter::HighPass: {
            const V P = tangent;
            const V t = 1.0 / (1.0 + d * P + P * P);
            return {t, -2.0 * t, t, 2.0 * (P * P - 1.0) * t, (1.0 - d * P + P * P) * t};
        }
        case CFilter::BandPass: {
            const V C = 1.0 / tangent;
            const V K = 2.0 * cosine;
            const V t = 1.0 / (C + 1.0);
            return {t, V{}, -t, -C * K * t, (C - 1.0) * t};
        }
        case CFilter::BandReject: {
            const V C = tangent;
            const V K = 2.0 * cosine;
            const V t = 1.0 / (C + 1.0);
            return {t, -K * t, t, -K * t, (1.0 - C) * t};
        }
        default: {  // LowPass
            const V P = 1.0 / tangent;
            const V t = 1.0 / (1.0 + d * P + P * P);
            return {t, 2.0 * t, t, 2.0 * (1.0 - P * P) * t, (1.0 - d * P + P * P) * t};
        }
    }
}

}  // namespace

// Samples whose coefficient refreshes are computed before the recursion runs through them.
constexpr int kPlanChunk = 256;
// Under modulation the coefficients follow it every kUpdateInterval-th sample.
constexpr int kUpdateInterval = 4;
// The most refreshes a stretch asks for: those of the interval and one for a dirty filter.
constexpr int kMaxRefreshes = kPlanChunk / kUpdateInterval + 2;

// A filter's running state in locals while a loop runs through a block; Finish writes it back. The
// coefficient refreshes of a stretch of samples are computed first (Plan), each as the per-sample code
// would compute it on its sample, so the recursion then only switches to them on their frames and the
// independent refreshes no longer wait on it.
class CFilter::CRun {
    friend class CFilter::CLanes;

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
    // kUpdateInterval-th sample, and the sample at which the filter is dirty (a refresh ends that).
    void Plan(int from, int n) {
        next = 0;
        const int end = from + n;
        Asking asking{0, filter.coefficientPitch, filter.dirty};
        if (pitchMod == nullptr) {
            if (filter.dirty && n > 0) Ask(&asking, from, 0.0);
        } else {
            // The countdown is the number of samples before the interval's next refresh.
            if (filter.dirty && countdown > 0 && n > 0) Ask(&asking, from, pitchMod[from]);
            int i = from + countdown;
            for (; i < end; i += kUpdateInterval) Ask(&asking, i, pitchMod[i]);
            countdown = i - end;
        }
        ComputeAsked(asking.moving);
    }

    // One sample: the coefficients planned for it, then the section or sections. A second section's inputs
    // are the first one's outputs, so its x1 and x2 are the first one's y1 and y2 and are not kept twice.
    template <bool TwoSections>
    double Step(double x, int i) {
        if (i == frames[next]) Take(sets[next++]);
        double y = FlushSubnormal(c.b0 * x + c.b1 * first.x1 + c.b2 * first.x2 - c.a1 * first.y1 - c.a2 * first.y2);
        double out = y;
        if (TwoSections) {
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
    double Next(double x, int i) { return twoSections ? Step<true>(x, i) : Step<false>(x, i); }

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
    // The refreshes asked for so far whose pitch moved, and what the last one asked leaves behind.
    struct Asking {
        int moving;
        double previous;  // the pitch, as each refresh leaves it, taken or not
        bool dirty;
    };
    // A refresh asked for on `frame`. One whose pitch is the last computed keeps the coefficients before
    // it, so it never enters the plan.
    void Ask(Asking* asking, int frame, double pitchOffset) {
        const double p = filter.pitch + pitchOffset;
        if (asking->dirty || p != asking->previous) {
            frames[asking->moving] = frame;
            movedOffsets[asking->moving++] = pitchOffset;
        }
        asking->dirty = false;
        asking->previous = p;
    }
    // The coefficients of the `moving` refreshes whose pitch moved, stage by stage. One whose cutoff is the
    // last computed leaves the plan too. Their cutoffs are computed in one block (its limits are the
    // refresh's for a quarter rate of at least 1 Hz).
    void ComputeAsked(int moving) {
        planned = moving > 0 ? ComputeMoved(moving) : 0;
        frames[planned] = -1;
    }

    // The refreshes whose pitch moved, all three stages; the count of those taken. Apart from the rest so
    // that a modulation at rest runs through little code.
    __attribute__((noinline)) int ComputeMoved(int moving) {
        const int taken = StartMoved(moving);
        for (int k = 0; k < taken; ++k) filter.LibraryTerms(asked[k].w, &asked[k].tangent, &asked[k].cosine);
        if (taken == 0) return 0;
        switch (filter.type) {
            case HighPass: Design<HighPass>(taken); break;
            case BandPass: Design<BandPass>(taken); break;
            case BandReject: Design<BandReject>(taken); break;
            default: Design<LowPass>(taken); break;
        }
        // The filter keeps the coefficients last computed.
        const Coefficients& last = sets[taken - 1];
        filter.b0 = last.b0;
        filter.b1 = last.b1;
        filter.b2 = last.b2;
        filter.a1 = last.a1;
        filter.a2 = last.a2;
        return taken;
    }

    // The last stage for the planned refreshes, two at a time: their divisions are most of it.
    template <int Type>
    void Design(int taken) {
        const double d = filter.damping;
        int k = 0;
        for (; k + 1 < taken; k += 2) {
            const Double2 tangents = {asked[k].tangent, asked[k + 1].tangent};
            const Double2 cosines = {asked[k].cosine, asked[k + 1].cosine};
            const DesignedTerms<Double2> two = Designed<Type>(tangents, cosines, d);
            for (int m = 0; m < 2; ++m) sets[k + m] = {two.b0[m], two.b1[m], two.b2[m], two.a1[m], two.a2[m]};
        }
        if (k < taken) {
            const DesignedTerms<double> one = Designed<Type>(asked[k].tangent, asked[k].cosine, d);
            sets[k] = {one.b0, one.b1, one.b2, one.a1, one.a2};
        }
    }

    // The first stage of the refreshes whose pitch moved; the count of those taken, whose frames and angles
    // it leaves first in the plan.
    int StartMoved(int moving) {
        int kept = 0;
        const double highest = filter.halfRate / 2.0;
        if (moving > 1 && highest >= 1.0) {
            FilterCutoffBlock(movedOffsets, filter.pitch, highest, filter.sampleRate, cutoffs, angles, moving);
            for (int m = 0; m < moving; ++m) {
                if (filter.TakeCutoff(movedOffsets[m], cutoffs[m])) {
                    asked[kept].w = angles[m];
                    frames[kept++] = frames[m];
                }
            }
        } else {
            for (int m = 0; m < moving; ++m) {
                if (filter.StartRefresh(movedOffsets[m], &asked[kept].w)) frames[kept++] = frames[m];
            }
        }
        return kept;
    }

    CFilter& filter;
    const double* const pitchMod;
    Section first;
    double secondY1, secondY2;
    const bool twoSections;
    int countdown;
    Coefficients c;
    struct Asked {
        double w, tangent, cosine;
    };
    Asked asked[kMaxRefreshes];
    // The refreshes whose pitch moved: their offset, cutoff and angle (their frames first in `frames`).
    double movedOffsets[kMaxRefreshes], cutoffs[kMaxRefreshes], angles[kMaxRefreshes];
    Coefficients sets[kMaxRefreshes];
    int frames[kMaxRefreshes + 1];
    int planned = 0;
    int next = 0;
};

// Up to three sections as lanes, of one filter or of several, in series or side by side. Lane k works at
// step i on sample i - delay(k): a section fed by another lags it by kSkew steps, so that at a step no lane
// waits on another and lanes 0 and 1 run as one pair of doubles (lane 2 on its own). A section fed by another
// reads that one's output at its filter's gain (1 inside a cascade) kept from kSkew steps before: so far back
// that the recursions, not the handing on, set the pace. Each lane switches to the coefficients planned by
// its filter on its own sample. Stretches start and end with all lanes on one sample; the samples at either
// end that no step has for every lane run lane after lane.
class CFilter::CLanes {
public:
    static constexpr int kMaxLanes = 3;

    static int SectionsOf(const CRun& run) { return run.twoSections ? 2 : 1; }

    // The sections of `run`: the first reads `in` (if null, the last lane's output, handed on), the last
    // writes to `out` (if null, hands its output on to the next lane) and to `also` unless that is null.
    void Add(CRun& run, const double* in, double* out, double* also) {
        runs[runCount++] = &run;
        const int sections = SectionsOf(run);
        for (int s = 0; s < sections; ++s) {
            Lane& lane = lanes[count];
            const bool fed = s > 0 || in == nullptr;
            const bool last = s == sections - 1;
            lane.run = &run;
            lane.next = 0;
            lane.c = run.c;
            if (s == 0) {
                lane.x1 = run.first.x1;
                lane.x2 = run.first.x2;
                lane.y1 = run.first.y1;
                lane.y2 = run.first.y2;
            } else {
                lane.x1 = run.first.y1;
                lane.x2 = run.first.y2;
                lane.y1 = run.secondY1;
                lane.y2 = run.secondY2;
            }
            lane.gain = last ? run.filter.outputGain : 1.0;
            lane.delay = fed ? lanes[count - 1].delay + kSkew : 0;
            lane.in = fed ? nullptr : in;
            lane.out = last ? out : nullptr;
            lane.also = last ? also : nullptr;
            ++count;
        }
    }

    void Run(int total) {
        int lag = 0;
        for (int k = 0; k < count; ++k) lag = lanes[k].delay > lag ? lanes[k].delay : lag;
        for (int from = 0; from < total; from += kPlanChunk) {
            const int n = total - from < kPlanChunk ? total - from : kPlanChunk;
            for (int r = 0; r < runCount; ++r) runs[r]->Plan(from, n);
            for (int k = 0; k < count; ++k) lanes[k].next = 0;
            for (int k = 0; k < count; ++k) {
                lanes[k].source = lanes[k].in != nullptr ? lanes[k].in : handed[k - 1] - from;
                lanes[k].sink = lanes[k].out != nullptr ? lanes[k].out : handed[k] - from;
            }
            const int pairedBegin = from + lag;
            const int pairedEnd = from + n;
            if (pairedBegin < pairedEnd) {
                for (int k = 0; k < count; ++k) StepsOfLane(lanes[k], from, pairedBegin - lanes[k].delay);
                if (count == 2) {
                    Paired<false>(pairedBegin, pairedEnd);
                } else {
                    Paired<true>(pairedBegin, pairedEnd);
                }
                for (int k = 0; k < count; ++k) StepsOfLane(lanes[k], pairedEnd - lanes[k].delay, from + n);
            } else {
                for (int k = 0; k < count; ++k) StepsOfLane(lanes[k], from, from + n);
            }
            // The extra outputs copied once the stretch is done, rather than tested for on every step.
            for (int k = 0; k < count; ++k) {
                if (lanes[k].also == nullptr) continue;
                const double* const sink = lanes[k].sink;
                double* const also = lanes[k].also;
                for (int j = from; j < from + n; ++j) also[j] = sink[j];
            }
        }
        Finish();
    }

private:
    static constexpr int kSkew = 3;
    using Coefficients = CRun::Coefficients;
    struct Lane {
        CRun* run;
        int next;
        Coefficients c;
        double x1, x2, y1, y2;
        double gain;  // applied to this lane's output on its way on
        int delay;
        const double* in;  // null: the last lane's output, handed on
        double* out;       // null: handed on to the next lane
        double* also;
        const double* source;  // this stretch's input and output, by sample
        double* sink;
    };
    // The state is stored and loaded as the pairs (x1, x2) and (y1, y2).
    static_assert(offsetof(Lane, x2) == offsetof(Lane, x1) + sizeof(double), "x1, x2 as a pair");
    static_assert(offsetof(Lane, y2) == offsetof(Lane, y1) + sizeof(double), "y1, y2 as a pair");

    void Finish() {
        int k = 0;
        for (int r = 0; r < runCount; ++r) {
            CRun* run = runs[r];
            const Lane& a = lanes[k++];
            run->first = {a.x1, a.x2, a.y1, a.y2};
            if (run->twoSections) {
                const Lane& b = lanes[k++];
                run->secondY1 = b.y1;
                run->secondY2 = b.y2;
            }
            run->Finish();
        }
    }

    // The lane's samples [begin, end) on their own. Lane after lane in order gives what step after step
    // gives: a lane reads only the outputs of the one before it, and the last lane writes the first one's
    // input only on samples the first has read.
    void StepsOfLane(Lane& lane, int begin, int end) {
        if (begin >= end) return;
        const CRun& run = *lane.run;
        int next = lane.next;
        Coefficients c = lane.c;
        double x1 = lane.x1, x2 = lane.x2, y1 = lane.y1, y2 = lane.y2;
        const double gain = lane.gain;
        const double* const source = lane.source;
        double* const sink = lane.sink;
        for (int j = begin; j < end; ++j) {
            const double x = source[j];
            if (j == run.frames[next]) c = run.sets[next++];
            const double y = FlushSubnormal(c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            const double out = y * gain;
            sink[j] = out;
        }
        lane.next = next;
        lane.c = c;
        StoreState(lane, x1, x2, y1, y2);
    }

    // The state as two pairs, so that Finish's paired loads of it are forwarded from these stores instead
    // of waiting for them to reach the cache.
    static void StoreState(Lane& lane, double x1, double x2, double y1, double y2) {
        _mm_storeu_pd(&lane.x1, _mm_set_pd(x2, x1));
        _mm_storeu_pd(&lane.y1, _mm_set_pd(y2, y1));
    }

    // The pair's coefficients until step `end`: each switch of either lane (on the step that works on its
    // sample's frame) as the step and both lanes' coefficients from then on, ended by step -1. The lanes'
    // sets are packed from where they were planned; each lane keeps the last of them once, at the end.
    void PlanPairs(int end) {
        Lane& l0 = lanes[0];
        Lane& l1 = lanes[1];
        const CRun& run0 = *l0.run;
        const CRun& run1 = *l1.run;
        const int delay0 = l0.delay;
        const int delay1 = l1.delay;
        int next0 = l0.next;
        int next1 = l1.next;
        const Coefficients* c0 = &l0.c;
        const Coefficients* c1 = &l1.c;
        int switches = 0;
        for (;;) {
            const int f0 = run0.frames[next0];
            const int f1 = run1.frames[next1];
            const int s0 = f0 >= 0 && f0 + delay0 < end ? f0 + delay0 : end;
            const int s1 = f1 >= 0 && f1 + delay1 < end ? f1 + delay1 : end;
            const int step = s0 < s1 ? s0 : s1;
            if (step >= end) break;
            if (s0 == step) c0 = &run0.sets[next0++];
            if (s1 == step) c1 = &run1.sets[next1++];
            PairCoefficients& pair = pairs[switches];
            pair.v[0] = _mm_set_pd(c1->b0, c0->b0);
            pair.v[1] = _mm_set_pd(c1->b1, c0->b1);
            pair.v[2] = _mm_set_pd(c1->b2, c0->b2);
            pair.v[3] = _mm_set_pd(c1->a1, c0->a1);
            pair.v[4] = _mm_set_pd(c1->a2, c0->a2);
            pairSteps[switches++] = step;
        }
        pairSteps[switches] = -1;
        l0.c = *c0;
        l1.c = *c1;
        l0.next = next0;
        l1.next = next1;
    }

    // Steps [begin, end), at each of which every lane has a sample; lanes 0 and 1 as a pair, lane 2 (if
    // Third) on its own.
    template <bool Third>
    void Paired(int begin, int end) {
        Lane& l0 = lanes[0];
        Lane& l1 = lanes[1];
        Lane& l2 = lanes[Third ? 2 : 1];
        // The pair's coefficients read where they were planned, not copied on each switch.
        PairCoefficients& initial = pairs[2 * kMaxRefreshes];
        initial.v[0] = _mm_set_pd(l1.c.b0, l0.c.b0);
        initial.v[1] = _mm_set_pd(l1.c.b1, l0.c.b1);
        initial.v[2] = _mm_set_pd(l1.c.b2, l0.c.b2);
        initial.v[3] = _mm_set_pd(l1.c.a1, l0.c.a1);
        initial.v[4] = _mm_set_pd(l1.c.a2, l0.c.a2);
        const __m128d* coefficients = initial.v;
        PlanPairs(end);
        int nextPair = 0;
        __m128d x1 = _mm_set_pd(l1.x1, l0.x1), x2 = _mm_set_pd(l1.x2, l0.x2);
        __m128d y1 = _mm_set_pd(l1.y1, l0.y1), y2 = _mm_set_pd(l1.y2, l0.y2);
        const __m128d gains = _mm_set_pd(l1.gain, l0.gain);
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d smallest = _mm_set1_pd(std::numeric_limits<double>::min());
        double tx1 = l2.x1, tx2 = l2.x2, ty1 = l2.y1, ty2 = l2.y2;
        // The third lane's coefficients read where they were planned too.
        const Coefficients* tc = &l2.c;
        const int* const frames2 = l2.run->frames;
        const Coefficients* const sets2 = l2.run->sets;
        int next2 = l2.next;
        const double tgain = l2.gain;
        // Each lane's input and output by step.
        const double* const in0 = l0.source - l0.delay;
        const double* const in1 = l1.source - l1.delay;
        const double* const in2 = l2.source - l2.delay;
        double* const out0 = l0.sink - l0.delay;
        double* const out1 = l1.sink - l1.delay;
        double* const out2 = l2.sink - l2.delay;
        const int delay2 = l2.delay;
        for (int i = begin; i < end; ++i) {
            const __m128d x = _mm_loadh_pd(_mm_load_sd(in0 + i), in1 + i);
            if (i == pairSteps[nextPair]) coefficients = pairs[nextPair++].v;
            __m128d y = _mm_mul_pd(coefficients[0], x);
            y = _mm_add_pd(y, _mm_mul_pd(coefficients[1], x1));
            y = _mm_add_pd(y, _mm_mul_pd(coefficients[2], x2));
            y = _mm_sub_pd(y, _mm_mul_pd(coefficients[3], y1));
            y = _mm_sub_pd(y, _mm_mul_pd(coefficients[4], y2));
            const __m128d tiny = _mm_cmplt_pd(_mm_andnot_pd(sign, y), smallest);
            if (__builtin_expect(_mm_movemask_pd(tiny) != 0, 0)) {
                // A lane resting at 0, as a silent input leaves it, comes here on every step: it passes on
                // the second branch, so that y does not wait on the test.
                const __m128d subnormal = _mm_andnot_pd(_mm_cmpeq_pd(y, _mm_setzero_pd()), tiny);
                if (_mm_movemask_pd(subnormal) != 0) y = _mm_andnot_pd(subnormal, y);
            }
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            const __m128d out = _mm_mul_pd(y, gains);
            _mm_store_sd(out0 + i, out);
            _mm_storeh_pd(out1 + i, out);

            if (Third) {
                const int j = i - delay2;
                const double tx = in2[i];
                if (j == frames2[next2]) tc = &sets2[next2++];
                const double ty =
                    FlushSubnormal(tc->b0 * tx + tc->b1 * tx1 + tc->b2 * tx2 - tc->a1 * ty1 - tc->a2 * ty2);
                tx2 = tx1;
                tx1 = tx;
                ty2 = ty1;
                ty1 = ty;
                out2[i] = ty * tgain;
            }
        }
        // Each lane's state as StoreState leaves it.
        _mm_storeu_pd(&l0.x1, _mm_unpacklo_pd(x1, x2));
        _mm_storeu_pd(&l1.x1, _mm_unpackhi_pd(x1, x2));
        _mm_storeu_pd(&l0.y1, _mm_unpacklo_pd(y1, y2));
        _mm_storeu_pd(&l1.y1, _mm_unpackhi_pd(y1, y2));
        if (Third) {
            l2.c = *tc;
            l2.next = next2;
            StoreState(l2, tx1, tx2, ty1, ty2);
        }
    }

    CRun* runs[kMaxLanes];
    int runCount = 0;
    Lane lanes[kMaxLanes];
    int count = 0;
    double handed[kMaxLanes][kPlanChunk];  // lane k's outputs of the stretch, if it hands them on
    struct PairCoefficients {
        __m128d v[5];  // b0, b1, b2, a1, a2
    };
    PairCoefficients pairs[2 * kMaxRefreshes + 1];  // the last for the coefficients a pass starts with
    int pairSteps[2 * kMaxRefreshes + 1];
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

// A loop for each number of sections: the compiler may otherwise leave the choice inside the loop.
void CFilter::Render(int count, double* signal, const double* pitchMod) {
    CRun run(*this, pitchMod);
    if (cascade == 1) {
        RunPlanned(count, [&](int i) { signal[i] = run.Step<true>(signal[i], i); }, run);
    } else {
        RunPlanned(count, [&](int i) { signal[i] = run.Step<false>(signal[i], i); }, run);
    }
}

// Both filters in one pass: the second's recursion for one sample runs while the first's computes the next.
void CFilter::RenderInSeries(CFilter& first, const double* firstPitchMod, CFilter& second,
                             const double* secondPitchMod, int count, double* signal, double* between) {
    CRun runFirst(first, firstPitchMod);
    CRun runSecond(second, secondPitchMod);
    if (CLanes::SectionsOf(runFirst) + CLanes::SectionsOf(runSecond) <= CLanes::kMaxLanes) {
        CLanes lanes;
        lanes.Add(runFirst, signal, nullptr, between);
        lanes.Add(runSecond, nullptr, signal, nullptr);
        lanes.Run(count);
        return;
    }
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
    if (CLanes::SectionsOf(runFirst) + CLanes::SectionsOf(runSecond) <= CLanes::kMaxLanes) {
        CLanes lanes;
        lanes.Add(runFirst, firstSignal, firstSignal, nullptr);
        lanes.Add(runSecond, secondSignal, secondSignal, nullptr);
        lanes.Run(count);
        return;
    }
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
    if (CLanes::SectionsOf(runFirst) + CLanes::SectionsOf(runSecond) + CLanes::SectionsOf(runBeside) <=
        CLanes::kMaxLanes) {
        CLanes lanes;
        lanes.Add(runFirst, signal, nullptr, nullptr);
        lanes.Add(runSecond, nullptr, signal, nullptr);
        lanes.Add(runBeside, besideSignal, besideSignal, nullptr);
        lanes.Run(count);
        return;
    }
    RunPlanned(
        count,
        [&](int i) {
            signal[i] = runSecond.Next(runFirst.Next(signal[i], i), i);
            besideSignal[i] = runBeside.Next(besideSignal[i], i);
        },
        runFirst, runSecond, runBeside);
}
