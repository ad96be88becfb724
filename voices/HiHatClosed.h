// Closed hi-hat: noise through a narrow 8 kHz band-pass, decaying in 0.045 to 1.045 s.
#pragma once

#include "voices/HiHat.h"

class CHiHatClosed : public CHiHat {
public:
    CHiHatClosed(int sampleRate, int blockSize);
};
