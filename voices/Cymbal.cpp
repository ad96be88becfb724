// Cymbal render: FM square pairs summed, a swept strike band-pass and a swept wash high-pass, one main envelope.
#include "voices/Cymbal.h"

#include "voice/Pitch.h"
#include "voice/ScaleBlock.h"
#include "voice/SharedTables.h"

namespace {

const double kStrikeAttackTime = 0.005f;
const double kStrikeDecayTime = 0.075f;
const double kMainAttackTime = 0.005f;
const double kInitialMainDecayTime = 1.4f;  // until the kit's Decay value arrives
const double kMainDecayCurve = -4;          // steep at first, a long soft tail
const double kStraight = 0;
const double kStrikeCentre = 1050;  // Hz, swept up an octave by the strike envelope
const double kWashCutoff = 2049;    // Hz, swept up an octave by the wash envelope
const double kStrikeMix = 0.5;
const double kWashMix = 1.0;

// Modulators 0, 1, 2 and their carriers 3, 4, 5, clustered around 1 to 1.5 kHz.
const double kOscillatorFrequency[] = {1047, 1109, 1175, 1481, 1049, 1480};

}  // namespace

CCymbal::CCymbal(int sampleRate, int blockSize, const CCymbalSettings& settings)
    : CDrumKitVoice(sampleRate, blockSize, kBufferCount),
      oscillators{{sampleRate, GetSharedTables(), kOscillatorFrequency[0], COscillator::BandLimited{}},
                  {sampleRate, GetSharedTables(), kOscillatorFrequency[1], COscillator::BandLimited{}},
                  {sampleRate, GetSharedTables(), kOscillatorFrequency[2], COscillator::BandLimited{}},
                  {sampleRate, GetSharedTables(), kOscillatorFrequency[3], COscillator::BandLimited{}},
                  {sampleRate, GetSharedTables(), kOscillatorFrequency[4], COscillator::BandLimited{}},
                  {sampleRate, GetSharedTables(), kOscillatorFrequency[5], COscillator::BandLimited{}}},
      decay(settings.decay),
      outputScale(settings.outputScale) {
    SetDecidingEnvelopes({&mainEnvelope});
    strikeEnvelope.Init(sampleRate, kStrikeAttackTime, kStrikeDecayTime, kStraight, kStraight);
    washEnvelope.Init(sampleRate, settings.washAttackTime, settings.washDecayTime, kStraight, kStraight);
    mainEnvelope.Init(sampleRate, kMainAttackTime, kInitialMainDecayTime, kStraight, kMainDecayCurve);
    strikeFilter.Init(sampleRate, CFilter::BandPass, 0, FrequencyToPitch(kStrikeCentre), 0);
    washFilter.Init(sampleRate, CFilter::HighPass, 0, FrequencyToPitch(kWashCutoff), 0);
    for (COscillator& oscillator : oscillators) {
        oscillator.SetWaveform(COscillator::kSquare);
    }
}

void CCymbal::HandleEvent(const CControlEvent& event) {
    if (event.kind == EventNoteOn || event.kind == EventTrigger) {
        strikeEnvelope.Trigger();
        washEnvelope.Trigger();
        mainEnvelope.Trigger();
        silent = false;
    } else if (event.kind == EventParameter && event.index == decay.parameterIndex) {
        mainEnvelope.SetDecayTime(decay.DecayTime(event.value));
    }
}

void CCymbal::RenderSpan(int start, int count, double* outLeft, double* outRight, const double*,
                         double targetGainLeft, double targetGainRight) {
    double* pair[kPairCount] = {Scratch(0), Scratch(1), Scratch(2)};
    double* strike = Scratch(0);
    double* wash = Scratch(1);
    double* control = Scratch(2);  // the strike envelope, then the main envelope
    double* mix = Scratch(3);      // the carriers' sum, the wash envelope, then the sum of both paths
    double* washControl = mix;

    // Each modulator's square drives its carrier's pitch an octave up or down; the carrier overwrites it, and
    // reads it only on its update frames, so the modulator renders those alone.
    COscillator* const modulators[kPairCount] = {&oscillators[0], &oscillators[1], &oscillators[2]};
    COscillator* const carriers[kPairCount] = {&oscillators[3], &oscillators[4], &oscillators[5]};
    const double* const modulation[kPairCount] = {pair[0], pair[1], pair[2]};
    COscillator::RenderModulatorsTogether(modulators, carriers, pair, kPairCount, count);
    COscillator::RenderBandLimitedTogether(carriers, modulation, pair, kPairCount, count);

    // The carriers' sum feeds both paths.
    ScaleBlock(mix, pair[0], 1.0, count, true);
    ScaleBlock(mix, pair[1], 1.0, count, false);
    ScaleBlock(mix, pair[2], 1.0, count, false);
    ScaleBlock(strike, mix, 1.0, count, true);
    ScaleBlock(wash, mix, 1.0, count, true);

    // The strike's and the wash's envelopes.
    CEnvelope* const envelopes[] = {&strikeEnvelope, &washEnvelope};
    double* const levels[] = {control, washControl};
    CEnvelope::RenderTogether(envelopes, levels, 2, count);

    // Strike: a short gain that also sweeps the band-pass centre up to an octave. Wash: a slow cutoff
    // sweep, no gain of its own. The two filters run side by side.
    amplifier.Apply(count, strike, control);
    CFilter::RenderSideBySide(strikeFilter, strike, control, washFilter, wash, washControl, count);

    // Half the strike with all of the wash, under the main envelope.
    ScaleBlock(mix, strike, kStrikeMix, count, true);
    ScaleBlock(mix, wash, kWashMix, count, false);
    mainEnvelope.Render(count, control);
    amplifier.Apply(count, mix, control);

    // Mix at the kit's gains as they are.
    ScaleBlock(mix, mix, outputScale, count, true);
    MixIntoStereo(outLeft + start, outRight + start, mix, targetGainLeft, targetGainRight, count);

    if (mainEnvelope.IsIdle()) {
        silent = true;
    }
}

void CCymbal::ResetBuildingBlocks() {
    strikeEnvelope.Reset();
    washEnvelope.Reset();
    mainEnvelope.Reset();
    strikeFilter.Reset();
    washFilter.Reset();
    for (COscillator& oscillator : oscillators) {
        oscillator.Reset();
    }
}

void CCymbal::SetSampleRate(int rate) {
    strikeEnvelope.SetSampleRate(rate);
    washEnvelope.SetSampleRate(rate);
    mainEnvelope.SetSampleRate(rate);
    strikeFilter.SetSampleRate(rate);
    washFilter.SetSampleRate(rate);
    for (COscillator& oscillator : oscillators) {
        oscillator.SetSampleRate(rate);
    }
}
