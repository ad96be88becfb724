// Open hi-hat: noise through a wide 8 kHz band-pass and a 4 kHz high-pass, decaying in 0.25 to 0.75 s.
#pragma once

#include "voice/Filter.h"
#include "voices/HiHat.h"

class CHiHatOpen : public CHiHat {
public:
    CHiHatOpen(int sampleRate, int blockSize);
    void SetSampleRate(int rate) override;

protected:
    void FilterNoise(int count, double* signal) override;
    void ResetBuildingBlocks() override;

private:
    CFilter highFilter;
};
