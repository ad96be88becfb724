// The six voices under test, with their Decay parameter, and small analysis helpers shared by the tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "VoiceRig.h"
#include "voices/Clap.h"
#include "voices/CrashCymbal.h"
#include "voices/HiHatClosed.h"
#include "voices/HiHatOpen.h"
#include "voices/RideCymbal.h"
#include "voices/RimShot.h"

namespace voicetest {

struct VoiceCase {
    const char* name;
    std::unique_ptr<CDrumKitVoice> (*make)(int rate, int blockSize);
    int decayIndex;       // -1: the voice has no sound parameter
    double defaultDecay;  // the kit's initial value of that parameter
};

template <class Voice>
std::unique_ptr<CDrumKitVoice> Make(int rate, int blockSize) {
    return std::make_unique<Voice>(rate, blockSize);
}

inline const std::vector<VoiceCase>& AllVoices() {
    static const std::vector<VoiceCase> cases = {
        {"RimShot", Make<CRimShot>, -1, 0},
        {"Clap", Make<CClap>, -1, 0},
        {"HiHatClosed", Make<CHiHatClosed>, 28, 0.3f},
        {"HiHatOpen", Make<CHiHatOpen>, 31, 0.3f},
        {"CrashCymbal", Make<CCrashCymbal>, 34, 0.5},
        {"RideCymbal", Make<CRideCymbal>, 37, 0.5},
    };
    return cases;
}

inline std::string CaseName(const VoiceCase& c) { return c.name; }
inline void PrintTo(const VoiceCase& c, std::ostream* os) { *os << c.name; }

// A rig whose voice got the kit's initial Decay value and one hit on frame 0.
inline VoiceRig StartHit(const VoiceCase& c, int blockSize, int rate = kRate) {
    VoiceRig rig(c.make(rate, blockSize));
    if (c.decayIndex >= 0) rig.Parameter(0, c.decayIndex, c.defaultDecay);
    rig.Trigger(0);
    return rig;
}

// Samples a straight envelope segment of `seconds` lasts: the steps of 1 / t / rate first reaching 1.
inline int64_t SegmentFrames(double seconds, int rate = kRate) {
    const double step = 1.0 / seconds / rate;
    double phase = 0;
    int64_t frames = 0;
    while (phase < 1) {
        phase += step;
        ++frames;
    }
    return frames;
}

// Share of the energy of samples[offset .. offset+n) between lo and hi Hz (Hann window, plain DFT).
inline double BandEnergyShare(const std::vector<double>& samples, size_t offset, int n, double lo, double hi,
                              int rate = kRate) {
    const double pi = 3.14159265358979323846;
    std::vector<double> windowed(n);
    for (int i = 0; i < n; ++i) windowed[i] = samples[offset + i] * (0.5 - 0.5 * std::cos(2 * pi * i / n));
    double inBand = 0, total = 0;
    for (int k = 1; k < n / 2; ++k) {
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i) {
            const double angle = 2 * pi * static_cast<double>(k) * i / n;
            re += windowed[i] * std::cos(angle);
            im -= windowed[i] * std::sin(angle);
        }
        const double energy = re * re + im * im;
        const double frequency = static_cast<double>(k) * rate / n;
        total += energy;
        if (frequency >= lo && frequency <= hi) inBand += energy;
    }
    return total > 0 ? inBand / total : 0;
}

// Three figures that pin a render: its energy, its sum and its sum weighted by position (0 to 1).
struct Fingerprint {
    double energy;
    double sum;
    double weightedSum;
};

inline Fingerprint FingerprintOf(const std::vector<double>& samples, size_t count) {
    Fingerprint print{0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        print.energy += samples[i] * samples[i];
        print.sum += samples[i];
        print.weightedSum += samples[i] * (static_cast<double>(i) / count);
    }
    return print;
}

}  // namespace voicetest
