// Shared body of the two cymbals: three FM pairs of band-limited squares into a strike and a wash path.
#pragma once

#include "voice/Amplifier.h"
#include "voice/DrumKitVoice.h"
#include "voice/Envelope.h"
#include "voice/Filter.h"
#include "voice/Oscillator.h"
#include "voices/DecayMapping.h"

// Everything in which the crash and the ride differ.
struct CCymbalSettings {
    double washAttackTime;  // seconds
    double washDecayTime;   // seconds
    CDecayMapping decay;
    double outputScale;
};

class CCymbal : public CDrumKitVoice {
public:
    void HandleEvent(const CControlEvent& event) override;
    void RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                    double targetGainLeft, double targetGainRight) override;
    void SetSampleRate(int rate) override;

protected:
    void ResetBuildingBlocks() override;
    static constexpr int kOscillatorCount = 6;

    CCymbal(int sampleRate, int blockSize, const CCymbalSettings& settings);

    // The building blocks in their fixed order; open to subclasses so tests can watch the envelopes.
    CEnvelope strikeEnvelope;
    CEnvelope washEnvelope;
    CEnvelope mainEnvelope;
    CFilter strikeFilter;
    CFilter washFilter;
    CAmplifier amplifier;
    COscillator oscillators[kOscillatorCount];

private:
    static constexpr int kBufferCount = 4;
    static constexpr int kPairCount = 3;  // oscillator k modulates oscillator k + 3

    CDecayMapping decay;
    double outputScale;
};
