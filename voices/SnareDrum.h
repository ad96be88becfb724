// Snare drum: two detuned bending tones, a 2 ms burst of bright noise and a band of snare noise set by Snappy.
#pragma once

#include "voice/Amplifier.h"
#include "voice/DrumKitVoice.h"
#include "voice/Envelope.h"
#include "voice/Filter.h"
#include "voice/Oscillator.h"

class CSnareDrum : public CDrumKitVoice {
public:
    CSnareDrum(int sampleRate, int blockSize);

    void HandleEvent(const CControlEvent& event) override;
    void RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                    double targetGainLeft, double targetGainRight) override;
    void SetSampleRate(int rate) override;

protected:
    void ResetBuildingBlocks() override;

private:
    static constexpr int kBufferCount = 6;

    void GateBurst(double* burst, double* gate, int count);
    void MixSnappy(double* burst, const double* snare, int count);

    CEnvelope toneEnvelope1;
    CEnvelope toneEnvelope2;
    CEnvelope pitchEnvelope;  // the bend shared by both tones
    CEnvelope snapEnvelope;   // with noiseEnvelope decides the voice's length
    CEnvelope noiseEnvelope;
    COscillator oscillator1;
    COscillator oscillator2;
    CAmplifier amplifier;
    CFilter noiseLowPass;
    CFilter noiseHighPass;
    double snappy = 0;      // target gain of the snare noise
    double snappyGain = 0;  // the glided snappy gain actually applied
};
