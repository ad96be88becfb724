// Shared body of the rim shot and the clap: amplified noise, a fixed low-pass, an envelope-swept band-pass.
#pragma once

#include "voice/Amplifier.h"
#include "voice/DrumKitVoice.h"
#include "voice/Envelope.h"
#include "voice/Filter.h"

struct CEnvelopeSettings {
    double attackTime;  // seconds
    double decayTime;   // seconds
    double attackCurve;
    double decayCurve;
};

struct CFilterSettings {
    int type;     // CFilter::Type
    int cascade;  // 1 = four poles
    double pitch;
    double resonance;
};

// Everything in which the rim shot and the clap differ.
struct CNoiseBurstSettings {
    CEnvelopeSettings amp;
    CEnvelopeSettings sweep;
    int sweepRepeats;  // extra attack/decay cycles of the sweep per hit
    CFilterSettings tone;
    CFilterSettings sweepBand;
    double noiseGain;   // drive into the low-pass
    double sweepDepth;  // octaves the band-pass centre rises at full sweep
};

class CNoiseBurstVoice : public CDrumKitVoice {
public:
    void HandleEvent(const CControlEvent& event) override;
    void RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                    double targetGainLeft, double targetGainRight) override;
    void SetSampleRate(int rate) override;

protected:
    void ResetBuildingBlocks() override;
    CNoiseBurstVoice(int sampleRate, int blockSize, const CNoiseBurstSettings& settings);

    // The building blocks in their fixed order; open to subclasses so tests can watch the envelopes.
    CEnvelope ampEnvelope;
    CEnvelope sweepEnvelope;
    CFilter toneFilter;
    CFilter sweepFilter;
    CAmplifier amplifier;

private:
    static constexpr int kBufferCount = 3;
    enum Buffer { kSignal = 0, kAmplitude = 1, kSweep = 2 };

    double noiseGain;
    double sweepDepth;
};
