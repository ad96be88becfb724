// Tom render: swept oscillator mix plus an envelope-filtered noise click, all under the body envelope.
#include "voices/TomDrum.h"

#include "voice/Pitch.h"
#include "voice/ScaleBlock.h"
#include "voice/SharedTables.h"

namespace {

// Body: 10 ms straight rise, 40 ms hold, then a fast-then-slow fall; click: 0.1 ms up, 1 ms down.
const double kBodyAttack = 0.01f;
const double kBodyInitialDecay = 0.31f;  // until the kit's Decay value arrives
const double kBodyDecayCurve = -2;
const double kBodyHold = 0.04f;
const double kClickAttack = 0.0001f;
const double kClickDecay = 0.001f;
const double kStraight = 0;

// Oscillators: built at 1 Hz, then tuned; each 0.2 triangle and 0.8 sine.
const double kOscillatorBuildFrequency = 1;
const double kTriangleMorph = 0.2f;
const double kWeightA = 0.2;
const double kWeightB = 1.0;
const double kWeightC = 0.2;

// Base frequencies in Hz of oscillators A, B and C, by tom type.
const double kTomBaseFrequency[3][3] = {
    {45.45, 30.3, 83.33},   // low tom
    {55.56, 37.03, 100},    // mid tom
    {66.67, 45.45, 121.95}, // high tom
};

// Pitch sweep: the body envelope moves the oscillators from -0.1 to +0.1 octave.
const double kSweepCentre = 0.5;
const double kSweepOctaves = 0.2;

// Click: noise low-passed at 1100 Hz, the cutoff rising an octave with the click envelope.
const int kOneSection = 0;
const double kClickCutoff = 1100;
const double kClickResonance = 4;
const double kClickWeight = 2.0;

// Decay: 0.23 s to 0.40 s.
const double kDecayPerValue = 0.17f;
const double kDecayMinimum = 0.23f;

enum Parameter { kLowTune = 10, kLowDecay = 13, kMidTune = 14, kMidDecay = 17, kHighTune = 18, kHighDecay = 21 };

// Keeps the frequency table lookup inside the table whatever type a caller passes.
int ValidTomType(int tomType) {
    if (tomType < CTomDrum::LowTom) return CTomDrum::LowTom;
    if (tomType > CTomDrum::HighTom) return CTomDrum::HighTom;
    return tomType;
}

}  // namespace

CTomDrum::CTomDrum(int sampleRate, int blockSize, int type)
    : CDrumKitVoice(sampleRate, blockSize, kBufferCount),
      oscillatorA(sampleRate, GetSharedTables(), kOscillatorBuildFrequency),
      oscillatorB(sampleRate, GetSharedTables(), kOscillatorBuildFrequency),
      oscillatorC(sampleRate, GetSharedTables(), kOscillatorBuildFrequency),
      tomType(ValidTomType(type)) {
    SetDecidingEnvelopes({&bodyEnvelope});
    bodyEnvelope.Init(sampleRate, kBodyAttack, kBodyInitialDecay, kStraight, kBodyDecayCurve);
    bodyEnvelope.SetHoldTime(kBodyHold);
    clickEnvelope.Init(sampleRate, kClickAttack, kClickDecay, kStraight, kStraight);
    SetTune(0);
    clickFilter.Init(sampleRate, CFilter::LowPass, kOneSection, FrequencyToPitch(kClickCutoff), kClickResonance);
}

void CTomDrum::SetTune(double tune) {
    const double k = 1 + tune;
    const double* base = kTomBaseFrequency[tomType];
    oscillatorA.SetFrequency(k * base[0]);
    oscillatorB.SetFrequency(k * base[1]);
    oscillatorC.SetFrequency(k * base[2]);
}

void CTomDrum::HandleEvent(const CControlEvent& event) {
    if (event.kind == EventNoteOn || event.kind == EventTrigger) {
        bodyEnvelope.Trigger();
        clickEnvelope.Trigger();
        silent = false;
        return;
    }
    if (event.kind != EventParameter) return;
    // Any tom's indices act alike; the kit sends each tom only its own.
    switch (event.index) {
        case kLowTune:
        case kMidTune:
        case kHighTune:
            SetTune(event.value);
            break;
        case kLowDecay:
        case kMidDecay:
        case kHighDecay:
            bodyEnvelope.SetDecayTime(event.value * kDecayPerValue + kDecayMinimum);
            break;
        default:
            break;
    }
}

void CTomDrum::RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                          double targetGainLeft, double targetGainRight) {
    double* clickLevel = Scratch(0);
    double* mix = Scratch(1);
    double* control = Scratch(2);   // the pitch sweep, then the click
    double* body = Scratch(3);
    const CWaveTable& triangle = GetSharedTables().triangleTable;

    // The body's and the click's envelopes; the body drives the pitch sweep.
    CEnvelope* const envelopes[] = {&bodyEnvelope, &clickEnvelope};
    double* const levels[] = {body, clickLevel};
    CEnvelope::RenderTogether(envelopes, levels, 2, count);
    for (int i = 0; i < count; ++i) control[i] = (body[i] - kSweepCentre) * kSweepOctaves;

    // Three oscillators on one sweep, so their ratios stay fixed, mixed at their weights.
    COscillator* const oscillators[] = {&oscillatorA, &oscillatorB, &oscillatorC};
    const double weights[] = {kWeightA, kWeightB, kWeightC};
    COscillator::RenderMorphMixed(oscillators, weights, 3, control, count, triangle, kTriangleMorph, mix);

    // Click: noise through a low-pass that opens with the click envelope, shaped by it.
    double* click = control;
    for (int i = 0; i < count; ++i) click[i] = noise[start + i];
    clickFilter.Render(count, click, clickLevel);
    amplifier.Apply(count, click, clickLevel);
    ScaleBlock(mix, click, kClickWeight, count, false);

    // The whole sound follows the body envelope; mix at the kit's gains as they are.
    amplifier.Apply(count, mix, body);
    MixIntoStereo(outLeft + start, outRight + start, mix, targetGainLeft, targetGainRight, count);

    if (bodyEnvelope.IsIdle()) silent = true;
}

void CTomDrum::ResetBuildingBlocks() {
    bodyEnvelope.Reset();
    clickEnvelope.Reset();
    oscillatorA.Reset();
    oscillatorB.Reset();
    oscillatorC.Reset();
    clickFilter.Reset();
}

void CTomDrum::SetSampleRate(int rate) {
    bodyEnvelope.SetSampleRate(rate);
    clickEnvelope.SetSampleRate(rate);
    oscillatorA.SetSampleRate(rate);
    oscillatorB.SetSampleRate(rate);
    oscillatorC.SetSampleRate(rate);
    clickFilter.SetSampleRate(rate);
}
