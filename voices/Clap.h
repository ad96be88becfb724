// Hand clap: four quick band-pass sweeps of loud noise under one swelling amplitude envelope.
#pragma once

#include "voices/NoiseBurstVoice.h"

class CClap : public CNoiseBurstVoice {
public:
    CClap(int sampleRate, int blockSize);
};
