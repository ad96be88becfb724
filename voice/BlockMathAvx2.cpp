// The block functions four lanes at a time with AVX2. Only these functions are compiled for AVX2, and they
// run only when the processor flags say the processor has it, so every build still runs on SSE2 alone.
//
// FastMath.h and SampleForms.h come first, before the instruction set is widened, so that their
// scalar functions, which other files share, are compiled for the base instruction set here too.
#include <cstdint>

#include "voice/BlockMath.h"
#include "voice/BlockMathConstants.h"
#include "voice/SampleForms.h"
#include "voice/FastMath.h"
#include "voice/ScaleBlock.h"
#include "voice/SharedTables.h"

#if defined(__SSE2__)
#pragma GCC push_options
#pragma GCC target("avx2")
#include <immintrin.h>

#include "voice/BlockMathLanes.h"

namespace {

struct Pack4 {
    __m256d v;
};
inline Pack4 operator+(Pack4 a, Pack4 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline Pack4 operator-(Pack4 a, Pack4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline Pack4 operator*(Pack4 a, Pack4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline Pack4 operator/(Pack4 a, Pack4 b) { return {_mm256_div_pd(a.v, b.v)}; }

struct Avx2Lanes {
    using Pack = Pack4;
    static constexpr int kLanes = 4;

    static Pack Load(const double* at) { return {_mm256_loadu_pd(at)}; }
    static void Store(double* at, Pack x) { _mm256_storeu_pd(at, x.v); }
    static Pack Splat(double x) { return {_mm256_set1_pd(x)}; }
    static Pack Repeat(const CRepeated& c) { return {_mm256_load_pd(c.lanes)}; }
    static Pack Of(const double (&x)[4]) { return {_mm256_set_pd(x[3], x[2], x[1], x[0])}; }

    static Pack Min(Pack a, Pack b) { return {_mm256_min_pd(a.v, b.v)}; }
    static Pack Max(Pack a, Pack b) { return {_mm256_max_pd(a.v, b.v)}; }

    __attribute__((always_inline)) static bool AllEqual(Pack x, Pack value) {
        return _mm256_movemask_pd(_mm256_cmp_pd(x.v, value.v, _CMP_EQ_OQ)) == 0xF;
    }

    // |x| <= limit, false for a lane that is not a number.
    __attribute__((always_inline)) static bool AllWithin(Pack x, Pack limit) {
        const __m256d magnitude = _mm256_andnot_pd(Repeat(kLaneConstants.negativeZero).v, x.v);
        return _mm256_movemask_pd(_mm256_cmp_pd(magnitude, limit.v, _CMP_LE_OQ)) == 0xF;
    }

    struct Tables {
        const double* sine;
        const double* table;
        __m256d size;
        __m256d last;  // the position of the last entry
    };
    static Tables TablesOf(const CWaveTable& sine, const CWaveTable& table) {
        return {sine.data, table.data, _mm256_set1_pd(static_cast<double>(table.size)),
                _mm256_set1_pd(static_cast<double>(table.size - 1))};
    }

    // The four entries k as address offsets. Positions leaves no k below 0, so they are read unsigned and no
    // lane's index needs a widening of its own. On x86-64 the entries leave the vector registers two at a
    // time and are split in the integer ones: each lane taken out alone costs the vector pipes more than
    // the reads and arithmetic around it. The 32-bit build, short of registers, reads them from memory.
    struct Entries {
#if defined(__x86_64__)
        uint64_t k[4];
#else
        alignas(16) uint32_t k[4];
#endif
    };
    __attribute__((always_inline)) static void EntriesOf(__m128i k, Entries* at) {
#if defined(__x86_64__)
        const uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(k));
        const uint64_t high = static_cast<uint64_t>(_mm_extract_epi64(k, 1));
        *at = {{low & 0xFFFFFFFFu, low >> 32, high & 0xFFFFFFFFu, high >> 32}};
#else
        _mm_store_si128(reinterpret_cast<__m128i*>(at->k), k);
#endif
    }

    // Positions size·p of the four lanes and their entries k, unless one is outside [0, size - 1).
    __attribute__((always_inline)) static bool Positions(const Tables& tables, Pack p, __m256d* fraction,
                                                         Entries* at) {
        const __m256d x = _mm256_mul_pd(tables.size, p.v);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(_mm256_setzero_pd(), x, _CMP_LE_OQ),
                                             _mm256_cmp_pd(x, tables.last, _CMP_LT_OQ));
        if (_mm256_movemask_pd(inside) != 0xF) return false;
        const __m128i k = _mm256_cvttpd_epi32(x);
        // x less k, k taken as x rounded toward zero: the same double as k converted back, in one operation.
        *fraction = _mm256_sub_pd(x, _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        EntriesOf(k, at);
        return true;
    }

    // LookupBoth for the exact triangle: the sine read, the triangle TriangleAt(4p), which is its
    // interpolation's value.
    __attribute__((always_inline)) static bool LookupWithTriangle(const Tables& tables, Pack p, Pack* s, Pack* v) {
        __m256d fraction;
        Entries at;
        if (!Positions(tables, p, &fraction, &at)) return false;
        s->v = Interpolate(tables.sine, at, fraction);
        v->v = Triangle(_mm256_mul_pd(p.v, _mm256_set1_pd(4.0)));
        return true;
    }

    // TriangleAt without a branch: max(min(rising, falling), risingAgain), each piece chosen just where it is
    // the triangle (below 2 the other two lie above risingAgain, from 2 on rising lies above falling).
    // falling = -(y - 2) is exact from 1 on and gives -0 at 2, which min and max keep, the other pieces being
    // 2 and -2 there; rising = y + 0 gives +0 at -0.
    __attribute__((always_inline)) static __m256d Triangle(__m256d y) {
        const __m256d rising = _mm256_add_pd(y, _mm256_setzero_pd());
        const __m256d falling = _mm256_xor_pd(_mm256_sub_pd(y, _mm256_set1_pd(2.0)), _mm256_set1_pd(-0.0));
        const __m256d risingAgain = _mm256_sub_pd(y, _mm256_set1_pd(4.0));
        return _mm256_max_pd(_mm256_min_pd(rising, falling), risingAgain);
    }

    // LookupWave of both tables lane by lane: entry k = size·p (truncated) and the one after it, read as one
    // pair. False unless every position size·p is in [0, size - 1), which holds just when p is in [0, 1)
    // and short of the last entry, whose next one is the first: the scalar code takes the others.
    __attribute__((always_inline)) static bool LookupBoth(const Tables& tables, Pack p, Pack* s, Pack* v) {
        __m256d fraction;
        Entries at;
        if (!Positions(tables, p, &fraction, &at)) return false;
        s->v = Interpolate(tables.sine, at, fraction);
        v->v = Interpolate(tables.table, at, fraction);
        return true;
    }

    // d[k] + (d[k + 1] - d[k]) · fraction for the four entries k in at.
    __attribute__((always_inline)) static __m256d Interpolate(const double* d, const Entries& at, __m256d fraction) {
        const double* at0 = d + at.k[0];
        const double* at1 = d + at.k[1];
        const double* at2 = d + at.k[2];
        const double* at3 = d + at.k[3];
        const __m256d evenLanes = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(at0)), _mm_loadu_pd(at2), 1);
        const __m256d oddLanes = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(at1)), _mm_loadu_pd(at3), 1);
        const __m256d here = _mm256_unpacklo_pd(evenLanes, oddLanes);
        const __m256d there = _mm256_unpackhi_pd(evenLanes, oddLanes);
        return Lerp(here, there, fraction);
    }

    // here + (there - here) · fraction, as LookupWave interpolates.
    __attribute__((always_inline)) static __m256d Lerp(__m256d here, __m256d there, __m256d fraction) {
        return _mm256_add_pd(here, _mm256_mul_pd(_mm256_sub_pd(there, here), fraction));
    }

    __attribute__((always_inline)) static void PowersOfTwo(Pack shifted, Pack* hi, Pack* lo, Pack* scale) {
        using namespace fastmath;
        // The low bits of each lane are those of k; its low six are j, taken here as the byte offset of
        // entry j.
        const __m256i bits = _mm256_castpd_si256(shifted.v);
        const __m256i offsets = _mm256_and_si256(_mm256_slli_epi64(bits, 4), _mm256_set1_epi64x((kTableSize - 1) * 16));
        const __m128i low = _mm256_castsi256_si128(offsets);
        const __m128i high = _mm256_extracti128_si256(offsets, 1);
        const char* entries = reinterpret_cast<const char*>(kPowersOfTwo);
        // Four loads of one {hi, lo} entry each, rearranged into a pack of his and a pack of los: quicker
        // than gathering them on the processors we measured.
        const __m128d e0 = Entry(entries, _mm_cvtsi128_si32(low));
        const __m128d e1 = Entry(entries, _mm_extract_epi32(low, 2));
        const __m128d e2 = Entry(entries, _mm_cvtsi128_si32(high));
        const __m128d e3 = Entry(entries, _mm_extract_epi32(high, 2));
        const __m256d evenLanes = _mm256_insertf128_pd(_mm256_castpd128_pd256(e0), e2, 1);
        const __m256d oddLanes = _mm256_insertf128_pd(_mm256_castpd128_pd256(e1), e3, 1);
        hi->v = _mm256_unpacklo_pd(evenLanes, oddLanes);
        lo->v = _mm256_unpackhi_pd(evenLanes, oddLanes);
        // 2^n from the exponent field: n + 1023 is the lane shifted down by six, less the shifter's own
        // bits, which the shift by 52 pushes out.
        const __m256i exponent = _mm256_add_epi64(_mm256_srli_epi64(bits, kTableBits), _mm256_set1_epi64x(1023));
        scale->v = _mm256_castsi256_pd(_mm256_slli_epi64(exponent, 52));
    }

    // PowersOfTwo split over a scratch, for exponentials taken in passes: the byte offsets of the entries j,
    // one per 64-bit lane, and 2^n, written by one pass...
    __attribute__((always_inline)) static void StorePowers(Pack shifted, int64_t* offsets, double* scale) {
        using namespace fastmath;
        const __m256i bits = _mm256_castpd_si256(shifted.v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets),
                           _mm256_and_si256(_mm256_slli_epi64(bits, 4), _mm256_set1_epi64x((kTableSize - 1) * 16)));
        const __m256i exponent = _mm256_add_epi64(_mm256_srli_epi64(bits, kTableBits), _mm256_set1_epi64x(1023));
        _mm256_store_pd(scale, _mm256_castsi256_pd(_mm256_slli_epi64(exponent, 52)));
    }

    // ...and the entries read by a later one, the offsets loaded straight into address registers: long
    // written by then, they need no moves out of the vector registers, which would hold up the loads.
    __attribute__((always_inline)) static void EntriesAt(const int64_t* offsets, Pack* hi, Pack* lo) {
        const char* entries = reinterpret_cast<const char*>(fastmath::kPowersOfTwo);
        const __m128d e0 = Entry(entries, static_cast<int>(offsets[0]));
        const __m128d e1 = Entry(entries, static_cast<int>(offsets[1]));
        const __m128d e2 = Entry(entries, static_cast<int>(offsets[2]));
        const __m128d e3 = Entry(entries, static_cast<int>(offsets[3]));
        const __m256d evenLanes = _mm256_insertf128_pd(_mm256_castpd128_pd256(e0), e2, 1);
        const __m256d oddLanes = _mm256_insertf128_pd(_mm256_castpd128_pd256(e1), e3, 1);
        hi->v = _mm256_unpacklo_pd(evenLanes, oddLanes);
        lo->v = _mm256_unpackhi_pd(evenLanes, oddLanes);
    }

    __attribute__((always_inline)) static __m128d Entry(const char* entries, int offset) {
        return _mm_loadu_pd(reinterpret_cast<const double*>(entries + static_cast<unsigned>(offset)));
    }
};

}  // namespace

extern constexpr CBlockMath kBlockMathAvx2 = lanes::BlockMathOf<Avx2Lanes>();
#pragma GCC pop_options
#endif

#if defined(__SSE2__)
#pragma GCC push_options
#pragma GCC target("avx2")
extern constexpr FilterCutoffFunction kFilterCutoffAvx2 = lanes::FilterCutoff<Avx2Lanes>;
extern constexpr ScaleBlockFunction kScaleBlockAvx2 = lanes::ScaleBlock<Avx2Lanes>;
extern constexpr MixIntoStereoFunction kMixIntoStereoAvx2 = lanes::MixIntoStereo<Avx2Lanes>;
#pragma GCC pop_options
#endif
