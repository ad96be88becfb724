// 2^x and e^x in plain double arithmetic: cheap enough for per-sample use, identical on every build.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Both functions write the argument as x = (m + j/64)·ln2 + t with integers m and 0 <= j < 64 and
// |t| <= ln2/128 (plus rounding), so that e^x = 2^m · 2^(j/64) · e^t: 2^(j/64) comes from a table
// of hi + lo pairs, e^t - 1 from a short series, 2^m from the exponent bits. Only +, -, * on doubles
// are used (no library calls, no fused multiply-add), so the native, 32-bit and 64-bit Windows
// builds give the same bits.
//
// Accuracy against a long-double reference, 2·10^7 random points each over -1000..1000 (Exp2),
// -700..700 (Exp) and -20..20, 5·10^6 over the subnormal results: max error 0.52 ulp of the exact
// value for normal results, 0.76 ulp for subnormal ones (rounded twice), so never more than 1 ulp
// from the correctly rounded result; 0.17 % of the normal results are that 1 ulp off.
// FastMathTest checks the same bounds on fewer points.
namespace fastmath {

constexpr int kTableBits = 6;
constexpr int kTableSize = 1 << kTableBits;

// 2^(j/64) = hi + lo, both rounded to nearest from the exact value.
struct TableEntry {
    double hi, lo;
};
constexpr TableEntry kPowersOfTwo[kTableSize] = {
    {0x1.0000000000000p+0, 0x0p+0}, {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55}, {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54}, {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54}, {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55}, {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54}, {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54}, {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55}, {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55}, {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54}, {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55}, {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59}, {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56}, {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55}, {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54}, {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54}, {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54}, {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55}, {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55}, {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54}, {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54}, {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57}, {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56}, {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54}, {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54}, {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56}, {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55}, {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56}, {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55}, {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54}, {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54}, {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54}, {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
};

constexpr double kLn2 = 0x1.62e42fefa39efp-1;
// ln2/64 = kStepHi + kStepLo, kStepHi with 32 significant bits so k·kStepHi is exact for |k| < 2^21.
constexpr double kStepHi = 0x1.62e42feep-7;
constexpr double kStepLo = 0x1.a39ef35793c76p-39;
constexpr double kInvStep = 0x1.71547652b82fep+6;  // 64/ln2
// Adding and subtracting 1.5·2^52 rounds a double of magnitude below 2^51 to the nearest integer.
constexpr double kRoundShifter = 0x1.8p52;
// Keeps k + kIndexOffset positive over every k in use, so / and % split it as floor division.
constexpr int kIndexOffset = 1100 * kTableSize;

inline double RoundToInteger(double x) { return (x + kRoundShifter) - kRoundShifter; }

// 2^n for -1022 <= n <= 1023, straight from the exponent field. With SSE2 the bits are built in a register:
// through memory, 32-bit code would write the two halves and read them back as one, a store the processor
// cannot forward to the load.
inline double PowerOfTwo(int n) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_slli_epi64(_mm_cvtsi32_si128(n + 1023), 52)));
#else
    const uint64_t bits = static_cast<uint64_t>(n + 1023) << 52;
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
#endif
}

// y · 2^n for 0.5 < y < 2 and -1075 <= n <= 1024, rounded once even when the result is subnormal
// (the first product is exact) and overflowing to +inf when it is too large.
inline double Scale(double y, int n) {
    if (n > 1023) return (y * 2.0) * PowerOfTwo(n - 1);
    if (n < -1022) return (y * PowerOfTwo(n + 1000)) * PowerOfTwo(-1000);
    return y * PowerOfTwo(n);
}

// 2^(k/64) · e^t for |t| <= about ln2/128. The series of e^t - 1 to degree 6 leaves at most
// 0.0055^7/7! ≈ 3·10^-20 untaken; its terms are split in two halves so they are not one long chain.
// The table's lo and the small product go in first, so only the final addition rounds at full
// weight.
inline double ScaledPowerOfTwo(int k, double t) {
    const unsigned biased = static_cast<unsigned>(k + kIndexOffset);
    const TableEntry& entry = kPowersOfTwo[biased % kTableSize];
    const int n = static_cast<int>(biased / kTableSize) - kIndexOffset / kTableSize;
    const double t2 = t * t;
    const double low = 1.0 / 2.0 + t * (1.0 / 6.0);
    const double high = 1.0 / 24.0 + t * (1.0 / 120.0) + t2 * (1.0 / 720.0);
    const double expm1 = t + t2 * (low + t2 * high);
    return Scale(entry.hi + (entry.lo + entry.hi * expm1), n);
}

}  // namespace fastmath

// 2^x. NaN gives NaN, -inf gives 0, +inf and x >= 1024 give +inf; results below 2^-1022 are
// subnormal, rounded once.
inline double Exp2(double x) {
    using namespace fastmath;
    if (x != x) return x + x;
    if (x > 1024.0) return std::numeric_limits<double>::infinity();
    if (x < -1075.0) return 0.0;
    const double k = RoundToInteger(x * kTableSize);
    const double r = x - k * (1.0 / kTableSize);  // exact, |r| <= 1/128
    return ScaledPowerOfTwo(static_cast<int>(k), r * kLn2);
}

// e^x. NaN gives NaN, -inf gives 0, +inf and x above ln(DBL_MAX) give +inf; results below
// 2^-1022 are subnormal, rounded once.
inline double Exp(double x) {
    using namespace fastmath;
    if (x != x) return x + x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0.0;
    const double k = RoundToInteger(x * kInvStep);
    // x - k·kStepHi is exact (k·kStepHi is exact and close to x); the rest of k·ln2/64 comes off after.
    return ScaledPowerOfTwo(static_cast<int>(k), (x - k * kStepHi) - k * kStepLo);
}
