// Exponential-law gain: 2^control - 1.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "voice/Amplifier.h"

namespace {

// Scales four samples of both signs and varied size by a constant control level and compares every
// output with the input times a gain worked out beforehand.
TEST(Amplifier, ControlMapsToTwoToThePowerMinusOne) {
    struct GainCase {
        double control, gain;
        bool exact;
    };
    // A control of -1 gives 2^-1 - 1 = -0.5, so a negative control inverts the signal; only
    // control 0.5, whose gain is irrational, needs a tolerance.
    const GainCase cases[] = {
        {0.0, 0.0, true}, {1.0, 1.0, true}, {2.0, 3.0, true}, {0.5, std::sqrt(2.0) - 1.0, false}, {-1.0, -0.5, true},
    };
    const std::vector<double> input = {0.75, -0.3, 1e-3, -2.0};
    CAmplifier amplifier;
    for (const GainCase& c : cases) {
        std::vector<double> signal = input;
        const std::vector<double> control(signal.size(), c.control);
        amplifier.Apply(static_cast<int>(signal.size()), signal.data(), control.data());
        for (size_t i = 0; i < signal.size(); ++i) {
            if (c.exact) {
                EXPECT_EQ(signal[i], input[i] * c.gain) << "control " << c.control;
            } else {
                EXPECT_NEAR(signal[i], input[i] * c.gain, 1e-15) << "control " << c.control;
            }
        }
    }
}

}  // namespace
