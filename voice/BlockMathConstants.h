// The packed paths' constants, each repeated over the widest pack and defined out of the compiler's sight:
// an instruction then takes one straight from memory as its operand, where a constant it could see would be
// rebuilt from a single double in a register on each use (two instructions each where the 32-bit build runs
// short of registers).
#pragma once

#include <cstdint>

struct alignas(32) CRepeated {
    double lanes[4];
};

struct CLaneConstants {
    CRepeated zero, one, half, sixth, twentyFourth, oneHundredTwentieth, sevenHundredTwentieth;
    CRepeated roundShifter, tableSize, tableStep, ln2, invStep, stepHi, stepLo;
    CRepeated five, a440, exp2Limit, expLimit, negativeZero;
};

extern const CLaneConstants kLaneConstants;
