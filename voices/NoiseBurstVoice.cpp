// Rim shot and clap render: noise, low-pass, swept band-pass, amplitude envelope, into the mix.
#include "voices/NoiseBurstVoice.h"

#include "voice/ScaleBlock.h"

namespace {

void InitEnvelope(CEnvelope& envelope, int sampleRate, const CEnvelopeSettings& settings) {
    envelope.Init(sampleRate, settings.attackTime, settings.decayTime, settings.attackCurve, settings.decayCurve);
}

void InitFilter(CFilter& filter, int sampleRate, const CFilterSettings& settings) {
    filter.Init(sampleRate, settings.type, settings.cascade, settings.pitch, settings.resonance);
}

}  // namespace

CNoiseBurstVoice::CNoiseBurstVoice(int sampleRate, int blockSize, const CNoiseBurstSettings& settings)
    : CDrumKitVoice(sampleRate, blockSize, kBufferCount),
      noiseGain(settings.noiseGain),
      sweepDepth(settings.sweepDepth) {
    SetDecidingEnvelopes({&ampEnvelope, &sweepEnvelope});
    InitEnvelope(ampEnvelope, sampleRate, settings.amp);
    InitEnvelope(sweepEnvelope, sampleRate, settings.sweep);
    sweepEnvelope.SetRepeatCount(settings.sweepRepeats);
    InitFilter(toneFilter, sampleRate, settings.tone);
    InitFilter(sweepFilter, sampleRate, settings.sweepBand);
}

void CNoiseBurstVoice::HandleEvent(const CControlEvent& event) {
    // No sound parameters: Level and Balance arrive as the span's target gains.
    if (event.kind == EventNoteOn || event.kind == EventTrigger) {
        ampEnvelope.Trigger();
        sweepEnvelope.Trigger();
        silent = false;
    }
}

void CNoiseBurstVoice::RenderSpan(int start, int count, double* outLeft, double* outRight, const double* noise,
                                  double targetGainLeft, double targetGainRight) {
    double* signal = Scratch(kSignal);
    double* amplitude = Scratch(kAmplitude);
    double* sweep = Scratch(kSweep);

    // Envelopes; the sweep becomes octaves of band-pass offset.
    CEnvelope* const envelopes[] = {&ampEnvelope, &sweepEnvelope};
    double* const levels[] = {amplitude, sweep};
    CEnvelope::RenderTogether(envelopes, levels, 2, count);
    ScaleBlock(sweep, sweep, sweepDepth, count, true);

    // The noise, driven into the fixed low-pass and on through the swept band-pass, then loudness.
    ScaleBlock(signal, noise + start, noiseGain, count, true);
    CFilter::RenderInSeries(toneFilter, nullptr, sweepFilter, sweep, count, signal, nullptr);
    amplifier.Apply(count, signal, amplitude);

    // Mix at the kit's gains as they are.
    MixIntoStereo(outLeft + start, outRight + start, signal, targetGainLeft, targetGainRight, count);

    if (ampEnvelope.IsIdle() && sweepEnvelope.IsIdle()) {
        silent = true;
    }
}

void CNoiseBurstVoice::ResetBuildingBlocks() {
    ampEnvelope.Reset();
    sweepEnvelope.Reset();
    toneFilter.Reset();
    sweepFilter.Reset();
}

void CNoiseBurstVoice::SetSampleRate(int rate) {
    ampEnvelope.SetSampleRate(rate);
    sweepEnvelope.SetSampleRate(rate);
    toneFilter.SetSampleRate(rate);
    sweepFilter.SetSampleRate(rate);
}
