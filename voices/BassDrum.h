// Bass drum: a sine/triangle tone falling to 50 Hz under a clipped amplitude envelope, plus a filtered click.
#pragma once

#include "voice/Amplifier.h"
#include "voice/DrumKitVoice.h"
#include "voice/Envelope.h"
#include "voice/Filter.h"
#include "voice/Oscillator.h"

class CBassDrum : public CDrumKitVoice {
public:
    CBassDrum(int sampleRate, int blockSize);

    void HandleEvent(const CControlEvent& event) override;
    void RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                    double targetGainLeft, double targetGainRight) override;
    void SetSampleRate(int rate) override;

protected:
    void ResetBuildingBlocks() override;

private:
    static constexpr int kBufferCount = 4;

    CEnvelope pitchEnvelope;
    CEnvelope ampEnvelope;  // decides the voice's length
    CEnvelope clickEnvelope;
    COscillator oscillator;
    CAmplifier toneAmp;
    CAmplifier clickAmp;
    CFilter clickLowPass;
    CFilter clickBandPass;
    CFilter noiseLowPass;
    double basePitch = 0;   // octave pitch at the end of the sweep
    double sweepDepth = 0;  // octaves from the start of the sweep down to basePitch
    bool clickPending = false;
};
