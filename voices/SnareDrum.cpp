// Snare drum render: bent tones, clipped; low- and high-passed noise burst and snare noise, glided into the mix.
#include "voices/SnareDrum.h"

#include <cmath>

#include "voice/GainGlide.h"
#include "voice/Pitch.h"
#include "voice/ScaleBlock.h"
#include "voice/SharedTables.h"

namespace {

// Tones: 1 ms attack, 0.17 s decay (the second falls faster), starting 2 ms after the hit with the bend.
const double kToneAttack = 0.001f;
const double kToneDecay = 0.17f;
const double kTone1DecayCurve = -4;
const double kTone2DecayCurve = -8;
const double kBendDecayCurve = -2;
const double kStraight = 0;
const double kStickDelay = 0.002f;
// Noise: the burst is a 2 ms gate; the snare noise rises in 30 ms and falls in 0.09 s until Tone arrives.
const double kNoiseAttack = 0.03f;
const double kNoiseInitialDecay = 0.09f;

// Tone frequencies keep the ratio 330 : 180; the second starts at 140 / 180 * 330 Hz.
const double kTone1Frequency = 140;
const double kTone2Frequency = 256.6666666666667;
const double kToneRatioBelow = 180;
const double kToneRatioAbove = 330;
const double kBendDepth = 0.12f;       // octaves below the tuned pitch at rest
const double kTriangleMorph = 0.3f;    // triangle share at full tone level
const double kToneClip = 0.8f;
const double kTone2Level = 0.4f;

// Noise filters: both at 5 kHz, so the burst is the band around it and the snare noise the part below.
const int kOneSection = 0;
const double kNoiseFilterFrequency = 5000;

// Snappy mix: the snare noise at 1.2f of snappy, the burst at snappy + 0.1f.
const double kSnareNoiseLevel = 1.2f;
const double kBurstFloor = 0.1f;

// Tune: 140 Hz to 220 Hz. Tone: snare noise decay 0.09 s to 0.27 s. Snappy: 64 dB of range.
const double kTuneRange = 80;
const double kTuneMinimum = 140;
const double kTonePerValue = 0.18f;
const double kToneMinimum = 0.09f;
const double kSnappyDecibelRange = 32;

enum Parameter { kTune = 5, kTone = 8, kSnappy = 9 };

}  // namespace

CSnareDrum::CSnareDrum(int sampleRate, int blockSize)
    : CDrumKitVoice(sampleRate, blockSize, kBufferCount),
      oscillator1(sampleRate, GetSharedTables(), kTone1Frequency),
      oscillator2(sampleRate, GetSharedTables(), kTone2Frequency) {
    SetDecidingEnvelopes({&snapEnvelope, &noiseEnvelope});
    snappy = 0;
    toneEnvelope1.Init(sampleRate, kToneAttack, kToneDecay, kStraight, kTone1DecayCurve);
    toneEnvelope2.Init(sampleRate, kToneAttack, kToneDecay, kStraight, kTone2DecayCurve);
    pitchEnvelope.Init(sampleRate, 0, kToneDecay, kStraight, kBendDecayCurve);
    snapEnvelope.Init(sampleRate, 0, 0, kStraight, kStraight);
    noiseEnvelope.Init(sampleRate, kNoiseAttack, kNoiseInitialDecay, kStraight, kStraight);
    snapEnvelope.SetHoldTime(kStickDelay);
    toneEnvelope1.SetDelayTime(kStickDelay);
    toneEnvelope2.SetDelayTime(kStickDelay);
    pitchEnvelope.SetDelayTime(kStickDelay);
    noiseLowPass.Init(sampleRate, CFilter::LowPass, kOneSection, FrequencyToPitch(kNoiseFilterFrequency), 0);
    noiseHighPass.Init(sampleRate, CFilter::HighPass, kOneSection, FrequencyToPitch(kNoiseFilterFrequency), 0);
}

void CSnareDrum::HandleEvent(const CControlEvent& event) {
    if (event.kind == EventNoteOn || event.kind == EventTrigger) {
        toneEnvelope1.Trigger();
        toneEnvelope2.Trigger();
        pitchEnvelope.Trigger();
        snapEnvelope.Trigger();
        noiseEnvelope.Trigger();
        silent = false;
        return;
    }
    if (event.kind != EventParameter) return;
    const double v = event.value;
    switch (event.index) {
        case kTune: {
            const double frequency = kTuneRange * v + kTuneMinimum;
            oscillator1.SetFrequency(frequency);
            oscillator2.SetFrequency(frequency / kToneRatioBelow * kToneRatioAbove);
            break;
        }
        case kTone:
            noiseEnvelope.SetDecayTime(kTonePerValue * v + kToneMinimum);
            break;
        case kSnappy:
            // Exactly 0 at the bottom rather than 64 dB down.
            snappy = v > 0 ? std::pow(10.0, (1 - v) * kSnappyDecibelRange * -0.1) : 0;
            break;
        default:
            break;
    }
}

void CSnareDrum::RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                            double targetGainLeft, double targetGainRight) {
    double* tone1 = Scratch(0);
    double* level1 = Scratch(1);  // tone 1's envelope, then the burst gate
    double* tone2 = Scratch(2);
    double* level2 = Scratch(3);  // tone 2's envelope, then the low-passed snare noise
    double* burst = Scratch(4);   // the bend, then the band-limited noise burst
    double* noiseLevel = Scratch(5);
    const CWaveTable& triangle = GetSharedTables().triangleTable;

    // The bend's, the two tones' and the snare noise's envelopes.
    double* bend = burst;
    CEnvelope* const envelopes[] = {&pitchEnvelope, &toneEnvelope1, &toneEnvelope2, &noiseEnvelope};
    double* const levels[] = {bend, level1, level2, noiseLevel};
    CEnvelope::RenderTogether(envelopes, levels, 4, count);

    // Bend in octaves: -0.12f at rest, 0 on the hit.
    for (int i = 0; i < count; ++i) bend[i] = (bend[i] - 1) * kBendDepth;

    // Two tones whose shape and loudness follow their own envelopes, both hard-clipped.
    COscillator* const oscillators[] = {&oscillator1, &oscillator2};
    double* const tones[] = {tone1, tone2};
    const double* const shapes[] = {level1, level2};
    COscillator::RenderMorphTogether(oscillators, tones, shapes, 2, bend, count, triangle, kTriangleMorph);
    amplifier.Apply(count, tone1, level1);
    amplifier.Apply(count, tone2, level2);
    ClipBuffer(kToneClip, 0, count);
    ClipBuffer(kToneClip, 2, count);

    // Noise: low-passed for the snares, then also high-passed for the burst, which the gate lets through.
    double* snare = level2;
    double* gate = level1;
    for (int i = 0; i < count; ++i) burst[i] = noise[start + i];
    CFilter::RenderInSeries(noiseLowPass, nullptr, noiseHighPass, nullptr, count, burst, snare);
    GateBurst(burst, gate, count);
    amplifier.Apply(count, snare, noiseLevel);

    // Snappy mix; the very first span of the voice takes the target as it is.
    if (firstSpan) snappyGain = snappy;
    MixSnappy(burst, snare, count);

    // The tones and the noise, mixed at the glided gains.
    double* voice = tone1;
    for (int i = 0; i < count; ++i) voice[i] = tone2[i] * kTone2Level + tone1[i] + burst[i];
    MixAtGlidedGains(voice, start, count, outLeft, outRight, targetGainLeft, targetGainRight);

    if (snapEnvelope.IsIdle() && noiseEnvelope.IsIdle()) silent = true;
}

// The burst through its gate, whose envelope renders into `gate`; a gate that stays shut through the span
// has a gain of exactly 0 (2^0 - 1) throughout.
void CSnareDrum::GateBurst(double* burst, double* gate, int count) {
    if (snapEnvelope.IsIdle()) {
        ScaleBlock(burst, burst, 0.0, count, true);
        return;
    }
    snapEnvelope.Render(count, gate);
    amplifier.Apply(count, burst, gate);
}

// burst[i] = g · 1.2f · snare[i] + (g + 0.1f) · burst[i], g the snappy gain glided one step per frame; from
// the frame it lands on its target it stays there.
void CSnareDrum::MixSnappy(double* burst, const double* snare, int count) {
    double gain = snappyGain;
    int i = 0;
    for (; i < count && gain != snappy; ++i) {
        gain = GlideGain(gain, snappy);
        burst[i] = gain * kSnareNoiseLevel * snare[i] + (gain + kBurstFloor) * burst[i];
    }
    const double snareGain = gain * kSnareNoiseLevel;
    const double burstGain = gain + kBurstFloor;
    for (; i < count; ++i) burst[i] = snareGain * snare[i] + burstGain * burst[i];
    snappyGain = gain;
}

void CSnareDrum::ResetBuildingBlocks() {
    toneEnvelope1.Reset();
    toneEnvelope2.Reset();
    pitchEnvelope.Reset();
    snapEnvelope.Reset();
    noiseEnvelope.Reset();
    oscillator1.Reset();
    oscillator2.Reset();
    noiseLowPass.Reset();
    noiseHighPass.Reset();
    snappyGain = 0;
}

void CSnareDrum::SetSampleRate(int rate) {
    noiseLowPass.SetSampleRate(rate);
    noiseHighPass.SetSampleRate(rate);
    toneEnvelope1.SetSampleRate(rate);
    toneEnvelope2.SetSampleRate(rate);
    pitchEnvelope.SetSampleRate(rate);
    snapEnvelope.SetSampleRate(rate);
    noiseEnvelope.SetSampleRate(rate);
    oscillator1.SetSampleRate(rate);
    oscillator2.SetSampleRate(rate);
}
