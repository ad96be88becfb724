// Shared body of the two hi-hats: band-passed noise under a straight decay through an exponential amplifier.
#pragma once

#include "voice/Amplifier.h"
#include "voice/DrumKitVoice.h"
#include "voice/Envelope.h"
#include "voice/Filter.h"
#include "voices/DecayMapping.h"

// Everything in which the closed and the open hat's common parts differ.
struct CHiHatSettings {
    double bandResonance;  // 3 narrows the 8 kHz band to about half its centre, 0 leaves it an octave wide
    CDecayMapping decay;
};

class CHiHat : public CDrumKitVoice {
public:
    void HandleEvent(const CControlEvent& event) override;
    void RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                    double targetGainLeft, double targetGainRight) override;
    void SetSampleRate(int rate) override;

protected:
    void ResetBuildingBlocks() override;
    CHiHat(int sampleRate, int blockSize, const CHiHatSettings& settings);
    // The noise through the band-pass; the open hat adds its high-pass.
    virtual void FilterNoise(int count, double* signal);

    // The building blocks in their fixed order; open to subclasses so tests can watch the envelope.
    CEnvelope envelope;
    CFilter bandFilter;
    CAmplifier amplifier;

private:
    static constexpr int kBufferCount = 2;
    enum Buffer { kSignal = 0, kEnvelope = 1 };

    CDecayMapping decay;
};
