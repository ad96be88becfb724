// Exp2 and Exp: error in ulps against a long-double reference, special values, exact powers, order.
#include "voice/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// |value - reference| in units of the last place of the double nearest the reference
// (subnormal spacing below 2^-1022).
double UlpError(double value, long double reference) {
    if (reference == 0.0L) return value == 0.0 ? 0.0 : kInf;
    const int exponent = std::max(std::ilogb(static_cast<double>(reference)) - 52, -1074);
    return static_cast<double>(std::fabs(static_cast<long double>(value) - reference) /
                               std::ldexp(1.0L, exponent));
}

struct ErrorRange {
    const char* name;
    double (*function)(double);
    long double (*reference)(long double);
    double low, high;
    double bound;  // ulps; subnormal results are rounded a second time, to fewer bits
};

long double ReferenceExp2(long double x) { return std::exp2(x); }
long double ReferenceExp(long double x) { return std::exp(x); }

// Stays under an ulp of the exact value (hence at most 1 ulp from the correctly rounded one)
// over the ranges the voices can reach and beyond: uniform points over each range, plus points
// of every magnitude near 0 where the reduction is trivial but the leading terms dominate.
TEST(FastMath, ErrorBelowOneUlpOverTheRanges) {
    const ErrorRange ranges[] = {
        {"Exp2", Exp2, ReferenceExp2, -1000.0, 1000.0, 0.55},
        {"Exp2 audio", Exp2, ReferenceExp2, -12.0, 12.0, 0.55},
        {"Exp2 subnormal", Exp2, ReferenceExp2, -1074.9, -1022.0, 0.8},
        {"Exp", Exp, ReferenceExp, -700.0, 700.0, 0.55},
        {"Exp curve", Exp, ReferenceExp, -20.0, 20.0, 0.55},
        {"Exp subnormal", Exp, ReferenceExp, -745.0, -708.4, 0.8},
    };
    std::mt19937_64 random(20240611);
    for (const ErrorRange& range : ranges) {
        std::uniform_real_distribution<double> uniform(range.low, range.high);
        double worst = 0.0, worstAt = 0.0;
        for (int i = 0; i < 1000000; ++i) {
            const double x = uniform(random);
            const double error = UlpError(range.function(x), range.reference(x));
            if (error > worst) worst = error, worstAt = x;
        }
        EXPECT_LT(worst, range.bound) << range.name << " at x = " << worstAt;
    }
    std::uniform_real_distribution<double> exponent(-60.0, 0.0);
    for (const ErrorRange& range : {ranges[0], ranges[3]}) {
        double worst = 0.0;
        for (int i = 0; i < 200000; ++i) {
            const double magnitude = std::ldexp(1.0, static_cast<int>(exponent(random))) * (1.0 + i % 7 / 7.0);
            const double x = i % 2 == 0 ? magnitude : -magnitude;
            worst = std::max(worst, UlpError(range.function(x), range.reference(x)));
        }
        EXPECT_LT(worst, range.bound) << range.name << " near 0";
    }
}

TEST(FastMath, SpecialValuesAndLimits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(Exp2(nan)));
    EXPECT_TRUE(std::isnan(Exp(nan)));
    struct Case {
        double (*function)(double);
        double x, expected;
    };
    const Case cases[] = {
        {Exp2, 0.0, 1.0},
        {Exp2, -0.0, 1.0},
        {Exp2, kInf, kInf},
        {Exp2, -kInf, 0.0},
        {Exp2, 1024.0, kInf},
        {Exp2, 1e300, kInf},
        {Exp2, -1074.0, std::ldexp(1.0, -1074)},
        {Exp2, -1075.0, 0.0},           // exactly half the smallest subnormal: ties to even
        {Exp2, -1074.9, std::ldexp(1.0, -1074)},
        {Exp2, -1e300, 0.0},
        {Exp, 0.0, 1.0},
        {Exp, -0.0, 1.0},
        {Exp, kInf, kInf},
        {Exp, -kInf, 0.0},
        {Exp, 709.79, kInf},
        {Exp, 1e300, kInf},
        {Exp, -745.2, 0.0},
        {Exp, -1e300, 0.0},
        {Exp, 1e-300, 1.0},
        {Exp2, 1e-300, 1.0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.function(c.x), c.expected) << "x = " << c.x;
    // The largest finite and the smallest subnormal results are reached, not cut off.
    EXPECT_EQ(Exp2(1023.0), std::ldexp(1.0, 1023));
    EXPECT_TRUE(std::isfinite(Exp(709.78)));
    EXPECT_LT(UlpError(Exp(709.78), std::exp(static_cast<long double>(709.78))), 0.55);
    EXPECT_GT(Exp(-745.1), 0.0);
}

TEST(FastMath, IntegerPowersOfTwoAreExact) {
    for (int n = -1074; n <= 1023; ++n) ASSERT_EQ(Exp2(n), std::ldexp(1.0, n)) << "n = " << n;
}

// Non-decreasing along a grid fine enough that neighbours are a few ulps apart in the result.
TEST(FastMath, Monotonic) {
    for (double (*function)(double) : {Exp2, Exp}) {
        double previous = function(-30.0);
        for (int i = 1; i <= 3000000; ++i) {
            const double x = -30.0 + i * 2e-5;
            const double value = function(x);
            ASSERT_GE(value, previous) << "x = " << x;
            previous = value;
        }
    }
    // Across the reduction's switch points, where the table entry changes, step by single ulps.
    for (double edge : {1.0 / 128, -1.0 / 128, 10.0 + 63.0 / 128, -10.0 - 63.0 / 128}) {
        double x = std::nextafter(edge, -kInf);
        for (int k = 0; k < 4; ++k, x = std::nextafter(x, kInf))
            EXPECT_LE(Exp2(x), Exp2(std::nextafter(x, kInf))) << "x = " << x;
    }
    for (double edge : {0.6931471805599453 / 128, -0.6931471805599453 / 128, 0.6931471805599453 * 1407 / 128}) {
        double x = std::nextafter(edge, -kInf);
        for (int k = 0; k < 64; ++k, x = std::nextafter(x, kInf))
            EXPECT_LE(Exp(x), Exp(std::nextafter(x, kInf))) << "x = " << x;
    }
}

// The same bits on every build: a hash of the results over both ranges, recorded once natively,
// must come out the same from the 32-bit and 64-bit Windows programs.
TEST(FastMath, SameBitsOnEveryBuild) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    };
    for (int i = 0; i <= 200000; ++i) {
        mix(Exp2(-1075.0 + i * (2100.0 / 200000)));
        mix(Exp(-746.0 + i * (1456.0 / 200000)));
    }
    EXPECT_EQ(hash, 0x8180c0027f759ab2ull);
}

}  // namespace
