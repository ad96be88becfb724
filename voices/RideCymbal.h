// Ride cymbal: a shorter wash, main decay 0.2 to 0.7 s.
#pragma once

#include "voices/Cymbal.h"

class CRideCymbal : public CCymbal {
public:
    CRideCymbal(int sampleRate, int blockSize);
};
