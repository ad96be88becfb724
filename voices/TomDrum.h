// Tom: three sine-like oscillators at fixed ratios, swept and shaped by one body envelope, with a noise click.
#pragma once

#include "voice/Amplifier.h"
#include "voice/DrumKitVoice.h"
#include "voice/Envelope.h"
#include "voice/Filter.h"
#include "voice/Oscillator.h"

class CTomDrum : public CDrumKitVoice {
public:
    enum TomType { LowTom = 0, MidTom = 1, HighTom = 2 };

    CTomDrum(int sampleRate, int blockSize, int tomType);

    // Scales all three oscillator frequencies by 1 + tune; the phases run on.
    void SetTune(double tune);

    void HandleEvent(const CControlEvent& event) override;
    void RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                    double targetGainLeft, double targetGainRight) override;
    void SetSampleRate(int rate) override;

protected:
    void ResetBuildingBlocks() override;

private:
    static constexpr int kBufferCount = 4;

    CEnvelope bodyEnvelope;  // decides the voice's length
    CEnvelope clickEnvelope;
    COscillator oscillatorA;
    COscillator oscillatorB;  // the lowest and loudest
    COscillator oscillatorC;
    CAmplifier amplifier;
    CFilter clickFilter;
    int tomType;
};
