// The block functions two lanes at a time with SSE2, the instruction set every build for x86 assumes.
#include <cstdint>

#include "voice/BlockMath.h"
#include "voice/BlockMathConstants.h"
#include "voice/SampleForms.h"
#include "voice/FastMath.h"
#include "voice/SharedTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "voice/BlockMathLanes.h"

namespace {

struct Pack2 {
    __m128d v;
};
inline Pack2 operator+(Pack2 a, Pack2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline Pack2 operator-(Pack2 a, Pack2 b) { return {_mm_sub_pd(a.v, b.v)}; }
inline Pack2 operator*(Pack2 a, Pack2 b) { return {_mm_mul_pd(a.v, b.v)}; }
inline Pack2 operator/(Pack2 a, Pack2 b) { return {_mm_div_pd(a.v, b.v)}; }

struct Sse2Lanes {
    using Pack = Pack2;
    static constexpr int kLanes = 2;

    static Pack Load(const double* at) { return {_mm_loadu_pd(at)}; }
    static void Store(double* at, Pack x) { _mm_storeu_pd(at, x.v); }
    static Pack Splat(double x) { return {_mm_set1_pd(x)}; }
    static Pack Repeat(const CRepeated& c) { return {_mm_load_pd(c.lanes)}; }
    static Pack Of(const double (&x)[2]) { return {_mm_set_pd(x[1], x[0])}; }

    static Pack Min(Pack a, Pack b) { return {_mm_min_pd(a.v, b.v)}; }
    static Pack Max(Pack a, Pack b) { return {_mm_max_pd(a.v, b.v)}; }

    __attribute__((always_inline)) static bool AllEqual(Pack x, Pack value) {
        return _mm_movemask_pd(_mm_cmpeq_pd(x.v, value.v)) == 0x3;
    }

    // |x| <= limit, false for a lane that is not a number.
    __attribute__((always_inline)) static bool AllWithin(Pack x, Pack limit) {
        const __m128d magnitude = _mm_andnot_pd(Repeat(kLaneConstants.negativeZero).v, x.v);
        return _mm_movemask_pd(_mm_cmple_pd(magnitude, limit.v)) == 0x3;
    }

    struct Tables {
        const double* sine;
        const double* table;
        __m128d size;
        __m128d last;  // the position of the last entry
    };
    static Tables TablesOf(const CWaveTable& sine, const CWaveTable& table) {
        return {sine.data, table.data, _mm_set1_pd(static_cast<double>(table.size)),
                _mm_set1_pd(static_cast<double>(table.size - 1))};
    }

    // Positions size·p of the two lanes and their entries k, unless one is outside [0, size - 1).
    __attribute__((always_inline)) static bool Positions(const Tables& tables, Pack p, __m128d* fraction, int* k0,
                                                         int* k1) {
        const __m128d x = _mm_mul_pd(tables.size, p.v);
        const __m128d inside = _mm_and_pd(_mm_cmple_pd(_mm_setzero_pd(), x), _mm_cmplt_pd(x, tables.last));
        if (_mm_movemask_pd(inside) != 0x3) return false;
        const __m128i k = _mm_cvttpd_epi32(x);
        *fraction = _mm_sub_pd(x, _mm_cvtepi32_pd(k));
        *k0 = _mm_cvtsi128_si32(k);
        *k1 = _mm_cvtsi128_si32(_mm_srli_si128(k, 4));
        return true;
    }

    // LookupBoth for the exact triangle: the sine read, the triangle TriangleAt(4p), which is its
    // interpolation's value. The 32-bit build reads the triangle too: computing it there takes registers that
    // the morphs' phase steps then lack.
    __attribute__((always_inline)) static bool LookupWithTriangle(const Tables& tables, Pack p, Pack* s, Pack* v) {
#if defined(__x86_64__)
        __m128d fraction;
        int k0, k1;
        if (!Positions(tables, p, &fraction, &k0, &k1)) return false;
        s->v = Interpolate(tables.sine, k0, k1, fraction);
        v->v = Triangle(_mm_mul_pd(p.v, _mm_set1_pd(4.0)));
        return true;
#else
        return LookupBoth(tables, p, s, v);
#endif
    }

    // TriangleAt without a branch: max(min(rising, falling), risingAgain), each piece chosen just where it is
    // the triangle (below 2 the other two lie above risingAgain, from 2 on rising lies above falling).
    // falling = -(y - 2) is exact from 1 on and gives -0 at 2, which min and max keep, the other pieces being
    // 2 and -2 there; rising = y + 0 gives +0 at -0.
    __attribute__((always_inline)) static __m128d Triangle(__m128d y) {
        const __m128d rising = _mm_add_pd(y, _mm_setzero_pd());
        const __m128d falling = _mm_xor_pd(_mm_sub_pd(y, _mm_set1_pd(2.0)), _mm_set1_pd(-0.0));
        const __m128d risingAgain = _mm_sub_pd(y, _mm_set1_pd(4.0));
        return _mm_max_pd(_mm_min_pd(rising, falling), risingAgain);
    }

    // LookupWave of both tables lane by lane: entry k = size·p (truncated) and the one after it, read as one
    // pair. False unless every position size·p is in [0, size - 1), which holds just when p is in [0, 1)
    // and short of the last entry, whose next one is the first: the scalar code takes the others.
    __attribute__((always_inline)) static bool LookupBoth(const Tables& tables, Pack p, Pack* s, Pack* v) {
        __m128d fraction;
        int k0, k1;
        if (!Positions(tables, p, &fraction, &k0, &k1)) return false;
        s->v = Interpolate(tables.sine, k0, k1, fraction);
        v->v = Interpolate(tables.table, k0, k1, fraction);
        return true;
    }

    // d[k] + (d[k + 1] - d[k]) · fraction for the entries k0 and k1.
    __attribute__((always_inline)) static __m128d Interpolate(const double* d, int k0, int k1, __m128d fraction) {
        // Read unsigned (Positions leaves no k below 0), so neither index needs a widening of its own.
        const __m128d first = _mm_loadu_pd(d + static_cast<unsigned>(k0));
        const __m128d second = _mm_loadu_pd(d + static_cast<unsigned>(k1));
        const __m128d here = _mm_unpacklo_pd(first, second);
        const __m128d there = _mm_unpackhi_pd(first, second);
        return Lerp(here, there, fraction);
    }

    // here + (there - here) · fraction, as LookupWave interpolates.
    __attribute__((always_inline)) static __m128d Lerp(__m128d here, __m128d there, __m128d fraction) {
        return _mm_add_pd(here, _mm_mul_pd(_mm_sub_pd(there, here), fraction));
    }

    __attribute__((always_inline)) static void PowersOfTwo(Pack shifted, Pack* hi, Pack* lo, Pack* scale) {
        using namespace fastmath;
        // The low bits of each lane are those of k; its low six are j, taken here as the byte offset of
        // entry j.
        const __m128i bits = _mm_castpd_si128(shifted.v);
        const __m128i offsets = _mm_and_si128(_mm_slli_epi32(bits, 4), _mm_set1_epi32((kTableSize - 1) * 16));
        const char* entries = reinterpret_cast<const char*>(kPowersOfTwo);
        const unsigned first = static_cast<unsigned>(_mm_cvtsi128_si32(offsets));
        const unsigned second = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(offsets, offsets)));
        const __m128d e0 = _mm_loadu_pd(reinterpret_cast<const double*>(entries + first));
        const __m128d e1 = _mm_loadu_pd(reinterpret_cast<const double*>(entries + second));
        hi->v = _mm_unpacklo_pd(e0, e1);
        lo->v = _mm_unpackhi_pd(e0, e1);
        // 2^n from the exponent field: n + 1023 is the lane shifted down by six, less the shifter's own
        // bits, which the shift by 52 pushes out.
        const __m128i exponent = _mm_add_epi64(_mm_srli_epi64(bits, kTableBits), _mm_set1_epi64x(1023));
        scale->v = _mm_castsi128_pd(_mm_slli_epi64(exponent, 52));
    }

    // PowersOfTwo split over a scratch, for exponentials taken in passes: the byte offsets of the entries j,
    // one per 64-bit lane, and 2^n, written by one pass...
    __attribute__((always_inline)) static void StorePowers(Pack shifted, int64_t* offsets, double* scale) {
        using namespace fastmath;
        const __m128i bits = _mm_castpd_si128(shifted.v);
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets),
                        _mm_and_si128(_mm_slli_epi32(bits, 4), _mm_set1_epi32((kTableSize - 1) * 16)));
        const __m128i exponent = _mm_add_epi64(_mm_srli_epi64(bits, kTableBits), _mm_set1_epi64x(1023));
        _mm_store_pd(scale, _mm_castsi128_pd(_mm_slli_epi64(exponent, 52)));
    }

    // ...and the entries read by a later one, the offsets loaded straight into address registers.
    __attribute__((always_inline)) static void EntriesAt(const int64_t* offsets, Pack* hi, Pack* lo) {
        const char* entries = reinterpret_cast<const char*>(fastmath::kPowersOfTwo);
        const unsigned first = static_cast<unsigned>(offsets[0]);
        const unsigned second = static_cast<unsigned>(offsets[1]);
        const __m128d e0 = _mm_loadu_pd(reinterpret_cast<const double*>(entries + first));
        const __m128d e1 = _mm_loadu_pd(reinterpret_cast<const double*>(entries + second));
        hi->v = _mm_unpacklo_pd(e0, e1);
        lo->v = _mm_unpackhi_pd(e0, e1);
    }
};

}  // namespace

extern constexpr CBlockMath kBlockMathSse2 = lanes::BlockMathOf<Sse2Lanes>();
#endif

#if defined(__SSE2__)
extern constexpr FilterCutoffFunction kFilterCutoffSse2 = lanes::FilterCutoff<Sse2Lanes>;
#endif
