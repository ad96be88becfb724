// The Decay parameter of a hi-hat or cymbal: which kit index drives it and how its value becomes seconds.
#pragma once

struct CDecayMapping {
    int parameterIndex;  // the kit's global parameter index of this voice's Decay
    double scale;        // seconds per unit of the parameter value
    double offset;       // seconds at a value of 0

    double DecayTime(double value) const { return value * scale + offset; }
};
