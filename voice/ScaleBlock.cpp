// Block scaling and stereo mixing: scalar loops, and packed two-lane SSE2 loops (here) and four-lane AVX2 ones
// (BlockMathAvx2.cpp) that round exactly like them.
#include "voice/ScaleBlock.h"

#include <cstdint>

#include "voice/CpuFeatures.h"
#include "voice/VectorPath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void ScaleBlock(double* destination, const double* source, double gain, int count, bool overwrite) {
    switch (ChosenVectorPath()) {
#if defined(__SSE2__)
        case VectorPath::Avx2:
            kScaleBlockAvx2(destination, source, gain, count, overwrite);
            return;
#endif
        case VectorPath::Sse2:
            ScaleBlockPacked(destination, source, gain, count, overwrite);
            return;
        default:
            ScaleBlockScalar(destination, source, gain, count, overwrite);
    }
}

void MixIntoStereo(double* left, double* right, const double* source, double gainLeft, double gainRight, int count) {
    switch (ChosenVectorPath()) {
#if defined(__SSE2__)
        case VectorPath::Avx2:
            kMixIntoStereoAvx2(left, right, source, gainLeft, gainRight, count);
            return;
#endif
        case VectorPath::Sse2:
            MixIntoStereoPacked(left, right, source, gainLeft, gainRight, count);
            return;
        default:
            MixIntoStereoScalar(left, right, source, gainLeft, gainRight, count);
    }
}

void MixIntoStereoScalar(double* left, double* right, const double* source, double gainLeft, double gainRight,
                         int count) {
    for (int i = 0; i < count; ++i) {
        left[i] = left[i] + source[i] * gainLeft;
        right[i] = right[i] + source[i] * gainRight;
    }
}

void ScaleBlockScalar(double* destination, const double* source, double gain, int count, bool overwrite) {
    if (overwrite) {
        for (int i = 0; i < count; ++i) destination[i] = source[i] * gain;
    } else {
        for (int i = 0; i < count; ++i) destination[i] = destination[i] + source[i] * gain;
    }
}

#if defined(__SSE2__)
namespace {
constexpr int kDoublesPerPass = 8;

bool IsAligned16(const void* pointer) { return (reinterpret_cast<std::uintptr_t>(pointer) & 15u) == 0; }

// One pass: four pairs, each a separately rounded multiply (and add), so the lanes match the scalar loop.
// Load and Store are the aligned or unaligned forms of the packed moves.
template <__m128d (*Load)(const double*), void (*Store)(double*, __m128d)>
int ScalePasses(double* destination, const double* source, __m128d gain, int count, bool overwrite) {
    const int whole = count - count % kDoublesPerPass;
    if (overwrite) {
        for (int i = 0; i < whole; i += kDoublesPerPass)
            for (int pair = i; pair < i + kDoublesPerPass; pair += 2)
                Store(destination + pair, _mm_mul_pd(Load(source + pair), gain));
    } else {
        for (int i = 0; i < whole; i += kDoublesPerPass)
            for (int pair = i; pair < i + kDoublesPerPass; pair += 2)
                Store(destination + pair, _mm_add_pd(Load(destination + pair), _mm_mul_pd(Load(source + pair), gain)));
    }
    return whole;
}

__m128d LoadAligned(const double* at) { return _mm_load_pd(at); }
void StoreAligned(double* at, __m128d value) { _mm_store_pd(at, value); }
__m128d LoadUnaligned(const double* at) { return _mm_loadu_pd(at); }
void StoreUnaligned(double* at, __m128d value) { _mm_storeu_pd(at, value); }
}  // namespace

void ScaleBlockPacked(double* destination, const double* source, double gain, int count, bool overwrite) {
    if (count <= 0) return;
    const __m128d gains = _mm_set1_pd(gain);
    const int done = IsAligned16(destination) && IsAligned16(source)
                         ? ScalePasses<LoadAligned, StoreAligned>(destination, source, gains, count, overwrite)
                         : ScalePasses<LoadUnaligned, StoreUnaligned>(destination, source, gains, count, overwrite);
    if (done < count) ScaleBlockScalar(destination + done, source + done, gain, count - done, overwrite);
}

// Each pair is stored on the left before the right is loaded, so even one buffer for both channels sums as
// the two ScaleBlock calls do.
void MixIntoStereoPacked(double* left, double* right, const double* source, double gainLeft, double gainRight,
                         int count) {
    const __m128d gainsLeft = _mm_set1_pd(gainLeft);
    const __m128d gainsRight = _mm_set1_pd(gainRight);
    const auto mixPair = [&](int at) {
        const __m128d samples = _mm_loadu_pd(source + at);
        _mm_storeu_pd(left + at, _mm_add_pd(_mm_loadu_pd(left + at), _mm_mul_pd(samples, gainsLeft)));
        _mm_storeu_pd(right + at, _mm_add_pd(_mm_loadu_pd(right + at), _mm_mul_pd(samples, gainsRight)));
    };
    int i = 0;
    // Four pairs to a pass, so the loop's own count and branch are shared by eight samples.
    for (; i + kDoublesPerPass <= count; i += kDoublesPerPass)
        for (int pair = i; pair < i + kDoublesPerPass; pair += 2) mixPair(pair);
    for (; i + 2 <= count; i += 2) mixPair(i);
    if (i < count) MixIntoStereoScalar(left + i, right + i, source + i, gainLeft, gainRight, count - i);
}
#else
// Builds without SSE2 have no packed path; the scalar loops give the same results.
void ScaleBlockPacked(double* destination, const double* source, double gain, int count, bool overwrite) {
    ScaleBlockScalar(destination, source, gain, count, overwrite);
}

void MixIntoStereoPacked(double* left, double* right, const double* source, double gainLeft, double gainRight,
                         int count) {
    MixIntoStereoScalar(left, right, source, gainLeft, gainRight, count);
}
#endif
