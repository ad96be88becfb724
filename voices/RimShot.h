// Rim shot: a 60 ms burst of noise whose band-pass falls from 880 Hz to 220 Hz.
#pragma once

#include "voices/NoiseBurstVoice.h"

class CRimShot : public CNoiseBurstVoice {
public:
    CRimShot(int sampleRate, int blockSize);
};
