// Cymbals: where their energy lies, the long crash wash carried across hits, state frozen while silent.
#include <gtest/gtest.h>

#include <cmath>

#include "VoiceCatalogue.h"
#include "voice/Envelope.h"

namespace voicetest {
namespace {

const VoiceCase kCymbals[] = {{"CrashCymbal", Make<CCrashCymbal>, 34, 0.5}, {"RideCymbal", Make<CRideCymbal>, 37, 0.5}};

// Squares around 1 to 1.5 kHz swung an octave either way, a 1 to 2 kHz strike band and a 2 to 4 kHz wash:
// the sound lives between half a kilohertz and the top of the audio band, with next to nothing in the bass.
TEST(Cymbal, EnergyLiesInTheKilohertzBand) {
    for (const VoiceCase& cymbal : kCymbals) {
        VoiceRig rig = StartHit(cymbal, 512);
        rig.RenderTo(8192);
        for (size_t window : {0, 6000}) {
            EXPECT_GT(BandEnergyShare(rig.left, window, 1024, 500, 16000), 0.9) << cymbal.name << " " << window;
            EXPECT_LT(BandEnergyShare(rig.left, window, 1024, 0, 300), 0.01) << cymbal.name << " " << window;
        }
    }
}

class CrashProbe : public CCrashCymbal {
public:
    using CCrashCymbal::CCrashCymbal;
    const CEnvelope& Wash() const { return washEnvelope; }
};

// The 3.7 s wash outlives the main decay: it waits mid-decay through the silence and the next hit
// resumes its attack from the level it had reached.
TEST(Cymbal, CrashWashContinuesFromItsLevelAtTheNextHit) {
    constexpr int kBlock = 64;
    auto probe = std::make_unique<CrashProbe>(kRate, kBlock);
    const CrashProbe& crash = *probe;
    VoiceRig rig(std::move(probe));
    rig.Parameter(0, 34, 0.0);
    rig.Trigger(0);
    ASSERT_GT(rig.RenderUntilSilent(2 * kRate), 0);
    ASSERT_EQ(crash.Wash().GetState(), CEnvelope::Decay);
    const double phase = crash.Wash().GetPhase();
    EXPECT_GT(phase, 0.05);
    EXPECT_LT(phase, 0.2);

    const int64_t silenceStart = rig.Frame();
    rig.RenderTo(silenceStart + 20 * kBlock);
    EXPECT_EQ(crash.Wash().GetPhase(), phase);
    for (int64_t i = silenceStart; i < rig.Frame(); ++i) ASSERT_EQ(rig.left[i], 0.0);

    // A straight wash: level 1 - phase, and the attack climbs from there by one step per frame.
    rig.Trigger(rig.Frame());
    rig.RenderBlock();
    ASSERT_EQ(crash.Wash().GetState(), CEnvelope::Attack);
    const double attackStep = 1.0 / double{0.026f} / kRate;
    EXPECT_NEAR(crash.Wash().GetPhase(), (1 - phase) + kBlock * attackStep, 1e-9);
}

// Oscillators, filters and envelopes stand still while the voice is silent: a later hit sounds exactly
// like one that comes right as the sound ends.
TEST(Cymbal, StateIsFrozenWhileSilent) {
    for (const VoiceCase& cymbal : kCymbals) {
        VoiceRig soon = StartHit(cymbal, 512);
        VoiceRig late = StartHit(cymbal, 512);
        const int64_t end = soon.RenderUntilSilent(2 * kRate);
        ASSERT_EQ(late.RenderUntilSilent(2 * kRate), end);
        late.RenderTo(end + 40 * 512);
        soon.Trigger(end);
        late.Trigger(late.Frame());
        soon.RenderTo(end + 8192);
        late.RenderTo(late.Frame() + 8192);
        const std::vector<double> soonHit(soon.left.begin() + end, soon.left.begin() + end + 8192);
        const std::vector<double> lateHit(late.left.end() - 8192, late.left.end());
        EXPECT_EQ(lateHit, soonHit) << cymbal.name;
    }
}

}  // namespace
}  // namespace voicetest
