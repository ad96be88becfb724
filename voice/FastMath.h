// 2^x and e^x in plain double arithmetic: cheap enough for per-sample use, identical on every build.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

// Both functions reduce the argument to x = n·ln2 + t with n an integer and |t| <= ln2/2 (plus
// rounding), carry t as a hi + lo pair, take e^t from its Taylor series and scale by 2^n through
// the exponent bits. Only +, -, * on doubles are used (no library calls, no fused multiply-add),
// so the native, 32-bit and 64-bit Windows builds give the same bits.
//
// Accuracy against a long-double reference, 2·10^7 random points each over -1000..1000 (Exp2),
// -700..700 (Exp) and -20..20, 5·10^6 over the subnormal results: max error 0.67 ulp of the exact
// value for normal results, 0.80 ulp for subnormal ones (rounded twice), so never more than 1 ulp
// from the correctly rounded result; 1.3 % of the results are that 1 ulp off. FastMathTest checks
// the same bounds on fewer points.
namespace fastmath {

// 1/k!, rounded once from exact integers.
constexpr double kInv2 = 1.0 / 2.0;
constexpr double kInv3 = 1.0 / 6.0;
constexpr double kInv4 = 1.0 / 24.0;
constexpr double kInv5 = 1.0 / 120.0;
constexpr double kInv6 = 1.0 / 720.0;
constexpr double kInv7 = 1.0 / 5040.0;
constexpr double kInv8 = 1.0 / 40320.0;
constexpr double kInv9 = 1.0 / 362880.0;
constexpr double kInv10 = 1.0 / 3628800.0;
constexpr double kInv11 = 1.0 / 39916800.0;
constexpr double kInv12 = 1.0 / 479001600.0;
constexpr double kInv13 = 1.0 / 6227020800.0;

// ln 2 = kLn2 + kLn2Lo to about 107 bits.
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kLn2Lo = 0x1.abc9e3b39803fp-56;
// ln 2 = kLn2Hi + kLn2HiLo, kLn2Hi with 32 significant bits so n·kLn2Hi is exact for |n| < 2^21.
constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
constexpr double kLn2HiLo = 0x1.a39ef35793c76p-33;
constexpr double kLog2E = 0x1.71547652b82fep+0;
// Adding and subtracting 1.5·2^52 rounds a double of magnitude below 2^51 to the nearest integer.
constexpr double kRoundShifter = 0x1.8p52;
// Veltkamp's constant 2^27 + 1: splits a double into two halves of 26 bits whose products are exact.
constexpr double kSplitter = 134217729.0;

// kLn2 split the same way, for the exact product r·kLn2 in Exp2.
constexpr double kLn2Split = kSplitter * kLn2;
constexpr double kLn2High = kLn2Split - (kLn2Split - kLn2);
constexpr double kLn2Low = kLn2 - kLn2High;

inline double RoundToInteger(double x) { return (x + kRoundShifter) - kRoundShifter; }

// 2^n for -1022 <= n <= 1023, straight from the exponent field.
inline double PowerOfTwo(int n) {
    const uint64_t bits = static_cast<uint64_t>(n + 1023) << 52;
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// y · 2^n for 0.5 < y < 2 and -1075 <= n <= 1024, rounded once even when the result is subnormal
// (the first product is exact) and overflowing to +inf when it is too large.
inline double Scale(double y, int n) {
    if (n > 1023) return (y * 2.0) * PowerOfTwo(n - 1);
    if (n < -1022) return (y * PowerOfTwo(n + 1000)) * PowerOfTwo(-1000);
    return y * PowerOfTwo(n);
}

// e^(hi + lo) for |hi| <= about 0.35 and |lo| below an ulp of hi. The Taylor series to degree 13
// leaves at most 0.3466^14/14! ≈ 4·10^-18 (0.04 ulp of the smallest result) untaken; a minimax
// polynomial would save two terms, the Taylor one has coefficients anyone can check. 1 + hi is
// split into its rounded sum and the exact remainder, so only the final addition rounds at full
// weight; the roundings inside the tail (at most 0.09) add up to under 0.17 ulp.
inline double ExpReduced(double hi, double lo) {
    const double q =
        kInv2 +
        hi * (kInv3 +
              hi * (kInv4 +
                    hi * (kInv5 +
                          hi * (kInv6 +
                                hi * (kInv7 +
                                      hi * (kInv8 +
                                            hi * (kInv9 +
                                                  hi * (kInv10 + hi * (kInv11 + hi * (kInv12 + hi * kInv13))))))))));
    const double lead = 1.0 + hi;
    const double leadError = (1.0 - lead) + hi;
    const double tail = leadError + (lo + (lo * hi + (hi * hi) * q));
    return lead + tail;
}

}  // namespace fastmath

// 2^x. NaN gives NaN, -inf gives 0, +inf and x >= 1024 give +inf; results below 2^-1022 are
// subnormal, rounded once.
inline double Exp2(double x) {
    using namespace fastmath;
    if (x != x) return x + x;
    if (x > 1024.0) return std::numeric_limits<double>::infinity();
    if (x < -1075.0) return 0.0;
    const double n = RoundToInteger(x);
    const double r = x - n;  // exact, |r| <= 0.5
    // t = r·ln2 as hi + lo: Dekker's exact product of r and kLn2, then the low part of ln 2.
    const double hi = r * kLn2;
    const double rSplit = kSplitter * r;
    const double rHigh = rSplit - (rSplit - r);
    const double rLow = r - rHigh;
    const double productError = ((rHigh * kLn2High - hi) + rHigh * kLn2Low + rLow * kLn2High) + rLow * kLn2Low;
    const double lo = productError + r * kLn2Lo;
    return Scale(ExpReduced(hi, lo), static_cast<int>(n));
}

// e^x. NaN gives NaN, -inf gives 0, +inf and x above ln(DBL_MAX) give +inf; results below
// 2^-1022 are subnormal, rounded once.
inline double Exp(double x) {
    using namespace fastmath;
    if (x != x) return x + x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0.0;
    const double n = RoundToInteger(x * kLog2E);
    // x - n·kLn2Hi is exact (n·kLn2Hi is exact and close to x); the rest of n·ln2 comes off after.
    const double reduced = x - n * kLn2Hi;
    const double correction = n * kLn2HiLo;
    const double hi = reduced - correction;
    const double lo = (reduced - hi) - correction;
    return Scale(ExpReduced(hi, lo), static_cast<int>(n));
}
