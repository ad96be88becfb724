// Bass drum render: pitch sweep, morphing tone, clip, impulse click and low-passed noise, glided into the mix.
#include "voices/BassDrum.h"

#include "voice/Pitch.h"
#include "voice/SharedTables.h"

namespace {

// Envelope shapes: the sweep has no attack and falls fast along curve -6; the tone's decay is curve -4.
const double kSweepAttack = 0;
const double kInitialDecay = 0.5;  // until the kit's Decay value arrives
const double kSweepDecayCurve = -6;
const double kToneInitialAttack = 0.05f;
const double kToneDecayCurve = -4;
const double kClickAttack = 0.005f;
const double kClickInitialDecay = 0.1f;
const double kClickCurve = 1;
const double kStraight = 0;

// Tone: built at 1 Hz, then moved to pitch 0 (13.75 Hz) so the whole sweep arrives as pitch modulation.
const double kOscillatorBuildFrequency = 1;
const double kOscillatorPitch = 0;
const double kOscillatorFrequency = 13.75;
const double kTriangleMorphPerOctave = 0.15f;  // the tone grows more triangular as its pitch rises
const double kToneClip = 0.9f;

// Click: an impulse through a low-pass and a band-pass, plus low-passed noise; two-pole filters each.
const int kOneSection = 0;
const double kClickLowPassFrequency = 1200;
const double kClickBandPassFrequency = 800;
const double kClickBandPassResonance = 3;
const double kNoiseLowPassFrequency = 300;
const double kNoiseLevel = 0.4f;
const double kImpulseLevel = 500;

// Tune: sweep start from 142 Hz to 250 Hz down to 50 Hz, and up to 50 ms of full-level hold.
const double kSweepEndFrequency = 50;
const double kSweepStartFrequency = 142;
const double kSweepStartRange = 108;
const double kHoldPerTune = 0.05f;
// Attack: 1 ms to 20 ms. Decay: tone and sweep 0.1 s to 0.5 s, click 0 to 0.1 s.
const double kAttackPerValue = 0.019f;
const double kAttackMinimum = 0.001f;
const double kDecayPerValue = 0.4f;
const double kDecayMinimum = 0.1f;
const double kClickDecayPerValue = 0.1f;

enum Parameter { kTune = 0, kAttack = 3, kDecay = 4 };

}  // namespace

CBassDrum::CBassDrum(int sampleRate, int blockSize)
    : CDrumKitVoice(sampleRate, blockSize, kBufferCount),
      oscillator(sampleRate, GetSharedTables(), kOscillatorBuildFrequency) {
    SetDecidingEnvelopes({&ampEnvelope});
    oscillator.SetPitchAndFrequency(kOscillatorPitch, kOscillatorFrequency);
    pitchEnvelope.Init(sampleRate, kSweepAttack, kInitialDecay, kStraight, kSweepDecayCurve);
    ampEnvelope.Init(sampleRate, kToneInitialAttack, kInitialDecay, kStraight, kToneDecayCurve);
    clickLowPass.Init(sampleRate, CFilter::LowPass, kOneSection, FrequencyToPitch(kClickLowPassFrequency), 0);
    clickBandPass.Init(sampleRate, CFilter::BandPass, kOneSection, FrequencyToPitch(kClickBandPassFrequency),
                       kClickBandPassResonance);
    noiseLowPass.Init(sampleRate, CFilter::LowPass, kOneSection, FrequencyToPitch(kNoiseLowPassFrequency), 0);
    clickEnvelope.Init(sampleRate, kClickAttack, kClickInitialDecay, kClickCurve, kClickCurve);
    clickPending = false;
}

void CBassDrum::HandleEvent(const CControlEvent& event) {
    if (event.kind == EventNoteOn || event.kind == EventTrigger) {
        ampEnvelope.Trigger();
        clickEnvelope.Trigger();
        pitchEnvelope.Trigger();
        clickPending = true;
        silent = false;
        return;
    }
    if (event.kind != EventParameter) return;
    const double v = event.value;
    switch (event.index) {
        case kTune:
            basePitch = FrequencyToPitch(kSweepEndFrequency);
            sweepDepth = FrequencyToPitch(kSweepStartFrequency + kSweepStartRange * v) - basePitch;
            ampEnvelope.SetHoldTime(kHoldPerTune * v);
            break;
        case kAttack:
            ampEnvelope.SetAttackTime(kAttackPerValue * v + kAttackMinimum);
            break;
        case kDecay: {
            const double decay = kDecayPerValue * v + kDecayMinimum;
            ampEnvelope.SetDecayTime(decay);
            pitchEnvelope.SetDecayTime(decay);
            clickEnvelope.SetDecayTime(kClickDecayPerValue * v);
            break;
        }
        default:
            break;
    }
}

void CBassDrum::RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                           double targetGainLeft, double targetGainRight) {
    double* control = Scratch(0);  // pitch, then the click's loudness
    double* tone = Scratch(1);
    double* click = Scratch(2);
    double* clickNoise = Scratch(3);  // the tone's loudness, then low-passed noise
    double* toneLevel = clickNoise;

    // The envelopes of the pitch and the tone.
    CEnvelope* const envelopes[] = {&pitchEnvelope, &ampEnvelope};
    double* const levels[] = {control, toneLevel};
    CEnvelope::RenderTogether(envelopes, levels, 2, count);

    // Pitch sweep as absolute octave pitch.
    for (int i = 0; i < count; ++i) control[i] = control[i] * sweepDepth + basePitch;

    // Tone: follows the pitch, more triangular the higher it is; shaped and hard-clipped.
    oscillator.RenderMorph(control, tone, count, GetSharedTables().triangleTable, control, kTriangleMorphPerOctave);
    toneAmp.Apply(count, tone, toneLevel);
    ClipBuffer(kToneClip, 1, count);

    // Click impulse on the first frame rendered after a trigger, filtered.
    for (int i = 0; i < count; ++i) click[i] = 0;
    if (clickPending && count > 0) {
        click[0] = 1;
        clickPending = false;
    }
    // The impulse through its two filters and the noise through its low-pass, side by side.
    for (int i = 0; i < count; ++i) clickNoise[i] = noise[start + i];
    CFilter::RenderInSeriesBeside(clickLowPass, clickBandPass, click, noiseLowPass, clickNoise, count);

    // Low-passed noise joins the impulse; the click envelope shapes both.
    for (int i = 0; i < count; ++i) click[i] = clickNoise[i] * kNoiseLevel + click[i] * kImpulseLevel;
    clickEnvelope.Render(count, control);
    clickAmp.Apply(count, click, control);

    // Mix at the glided gains.
    for (int i = 0; i < count; ++i) click[i] = click[i] + tone[i];
    MixAtGlidedGains(click, start, count, outLeft, outRight, targetGainLeft, targetGainRight);

    if (ampEnvelope.IsIdle()) silent = true;
}

void CBassDrum::ResetBuildingBlocks() {
    pitchEnvelope.Reset();
    ampEnvelope.Reset();
    clickEnvelope.Reset();
    oscillator.Reset();
    clickLowPass.Reset();
    clickBandPass.Reset();
    noiseLowPass.Reset();
    clickPending = false;
}

void CBassDrum::SetSampleRate(int rate) {
    oscillator.SetSampleRate(rate);
    ampEnvelope.SetSampleRate(rate);
    pitchEnvelope.SetSampleRate(rate);
    clickLowPass.SetSampleRate(rate);
    clickBandPass.SetSampleRate(rate);
    noiseLowPass.SetSampleRate(rate);
    clickEnvelope.SetSampleRate(rate);
    sampleRate = rate;
}
