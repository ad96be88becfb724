// The drum machine: event routing to the voices, the shared noise block, the level and balance mix.
#include "drumkit/DrumKit.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "drumkit/DrumKitInfo.h"
#include "drumkit/EditorSeam.h"
#include "machine/AlignedMemory.h"
#include "machine/Host.h"
#include "machine/Port.h"
#include "machine/ScopedLock.h"
#include "machine/ThreadWord.h"
#include "voices/BassDrum.h"
#include "voices/Clap.h"
#include "voices/CrashCymbal.h"
#include "voices/HiHatClosed.h"
#include "voices/HiHatOpen.h"
#include "voices/RideCymbal.h"
#include "voices/RimShot.h"
#include "voices/SnareDrum.h"
#include "voices/TomDrum.h"

static_assert(std::atomic<double>::is_always_lock_free, "parameter values must not take a lock");

namespace {

// The audio thread sets a bit and compares its thread with the editor's; neither may hide a lock.
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<std::thread::id>::is_always_lock_free,
              "the knob hand-over must be lock-free");
static_assert(kParameterCount <= 64, "one pending bit per parameter");

const int kControlInKind = PortControl | PortInput;
const int kLineOutKind = PortAudio | PortOutput | PortStereo;

// Text buffers of the parameter queries hold 64 bytes; a display never writes more.
const int kTextCapacity = 64;

// Level: -64 dB of amplitude at the bottom of the range, exactly silent at 0.
const double kLevelDecibelRange = 32;

// White noise from a 15-bit linear congruential generator. Its state belongs to the rendering thread, so all
// kits rendered on one thread draw one sequence; it starts at 1 on every thread and is never reseeded.
CThreadWord noiseState(1);

constexpr uint32_t kNoiseMultiplier = 214013u;
constexpr uint32_t kNoiseIncrement = 2531011u;
// Four steps of the generator as one, modulo 2^32: s -> M^4 s + C (M^3 + M^2 + M + 1).
constexpr uint32_t kNoiseMultiplier4 = kNoiseMultiplier * kNoiseMultiplier * kNoiseMultiplier * kNoiseMultiplier;
constexpr uint32_t kNoiseIncrement4 =
    kNoiseIncrement * (kNoiseMultiplier * kNoiseMultiplier * kNoiseMultiplier + kNoiseMultiplier * kNoiseMultiplier +
                       kNoiseMultiplier + 1u);

inline int NoiseBits(uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFF); }

// The states of four frames in a row step on four at a time, so four independent chains run side by side
// instead of one long one; each frame gets the very state the single steps give it. The samples are then
// made from a stretch of states at a time, a loop the compiler evaluates several samples at once.
void FillWhiteNoise(double* noise, int count) {
    constexpr int kStretch = 64;
    uint32_t state = noiseState.Get();
    int bits[kStretch];
    for (int done = 0; done < count; done += kStretch) {
        const int n = count - done < kStretch ? count - done : kStretch;
        int i = 0;
        if (n >= 4) {
            uint32_t lanes[4];
            for (uint32_t& lane : lanes) lane = state = state * kNoiseMultiplier + kNoiseIncrement;
            for (;;) {
                for (int k = 0; k < 4; ++k) bits[i + k] = NoiseBits(lanes[k]);
                state = lanes[3];
                i += 4;
                if (i + 4 > n) break;
                for (uint32_t& lane : lanes) lane = lane * kNoiseMultiplier4 + kNoiseIncrement4;
            }
        }
        for (; i < n; ++i) {
            state = state * kNoiseMultiplier + kNoiseIncrement;
            bits[i] = NoiseBits(state);
        }
        for (int j = 0; j < n; ++j) noise[done + j] = (bits[j] / 32767.0 - 0.5) * 2.0;
    }
    noiseState.Set(state);
}

// The value a parameter has on the sound. Every value from -1 to 2 reaches the voices and the mix exactly as
// given, so out-of-range settings still sound as their formulas say. Beyond that the formulas stop describing a
// sound (a tom tuned below -1 takes the logarithm of a negative frequency; a level or snappy gain near 100 runs to
// infinity), so the value reaching the sound is limited to that range and nothing that is not finite ever leaves
// the kit. The stored value stays as given.
constexpr double kLowestSoundValue = -1.0;
constexpr double kHighestSoundValue = 2.0;

double SoundValue(double value) {
    if (value < kLowestSoundValue) return kLowestSoundValue;
    if (value > kHighestSoundValue) return kHighestSoundValue;
    return value;
}

double LevelGain(double level) {
    return level <= 0 ? 0 : std::pow(10.0, (1 - level) * kLevelDecibelRange * -0.1);
}

}  // namespace

CDrumKit::CDrumKit(CHost* host, CDrumKitInfo* info)
    : CMachine(host),
      sampleRate(host->GetSampleRate()),
      blockSize(host->GetBlockSize()),
      noise(AllocateAlignedDoubles(blockSize)),
      noiseCapacity(blockSize > 0 ? blockSize : 0),
      info(info) {
    ports = new CPort*[2];
    ports[kControlIn] = new CPort(host, this, kControlInKind, "Control In");
    ports[kLineOut] = new CPort(host, this, kLineOutKind, "Line Out");
    portCount = 2;

    voiceCount = kKitVoiceCount;
    for (int i = 0; i < kKitVoiceCount; ++i) {
        levelOfGain[i] = std::numeric_limits<double>::quiet_NaN();
        gainOfLevel[i] = 0;
    }
    voices[0] = new CBassDrum(sampleRate, blockSize);
    voices[1] = new CSnareDrum(sampleRate, blockSize);
    voices[2] = new CTomDrum(sampleRate, blockSize, CTomDrum::LowTom);
    voices[3] = new CTomDrum(sampleRate, blockSize, CTomDrum::MidTom);
    voices[4] = new CTomDrum(sampleRate, blockSize, CTomDrum::HighTom);
    voices[5] = new CRimShot(sampleRate, blockSize);
    voices[6] = new CClap(sampleRate, blockSize);
    voices[7] = new CHiHatClosed(sampleRate, blockSize);
    voices[8] = new CHiHatOpen(sampleRate, blockSize);
    voices[9] = new CCrashCymbal(sampleRate, blockSize);
    voices[10] = new CRideCymbal(sampleRate, blockSize);

    // Every voice hears its defaults on frame 0 of the first block, before it renders anything.
    parameterCount = kParameterCount;
    for (int i = 0; i < kParameterCount; ++i) StoreParameter(i, kParameterDefault[i]);
}

CDrumKit::~CDrumKit() {
    for (CDrumKitVoice* voice : voices) delete voice;
    delete ports[kControlIn];
    delete ports[kLineOut];
    delete[] ports;
    ports = nullptr;
    portCount = 0;
    FreeAlignedDoubles(noise);
    CScopedLock<CMutex> lock(*this);
    if (editor != nullptr) DestroyDrumKitEditor(editor);
    editor = nullptr;
}

void CDrumKit::Work() {
    DrainInput();

    // A block longer than the output buffers can only come from a driver that changed the block size without
    // resizing the ports. Rather than write past them, such a block is silence: the buffers are cleared and
    // nothing is rendered; the events routed above wait in the voices' queues for the next block that fits.
    CAudioBuffer* output = ports[kLineOut]->Audio();
    if (output->Frames() < blockSize) {
        output->Clear();
        return;
    }

    double* left = output->Channel(0);
    double* right = output->Channel(1);
    for (int i = 0; i < blockSize; ++i) {
        left[i] = 0.0;
        right[i] = 0.0;
    }
    FillWhiteNoise(noise, blockSize);
    MixVoices(left, right);
}

// Events are popped a batch at a time and each voice gets its share of a batch under one hold of its queue's
// mutex. A parameter event first hands over every note popped before it, so each voice queue still receives
// its events in the order they were popped.
void CDrumKit::DrainInput() {
    CControlBuffer* input = ports[kControlIn]->Control();
    CControlEvent popped[kRoutingBatch];
    int32_t count;
    while ((count = input->PopEvents(popped, kRoutingBatch)) > 0) {
        int32_t notesFrom = 0;
        for (int32_t i = 0; i <= count; ++i) {
            if (i < count && popped[i].kind != EventParameter) continue;
            RouteToVoices(popped + notesFrom, i - notesFrom);
            if (i < count) SetParameterAutomated(popped[i].index, popped[i].value);
            notesFrom = i + 1;
        }
    }
}

void CDrumKit::RouteToVoices(const CControlEvent* events, int32_t count) {
    if (count == 0) return;
    CControlEvent routed[kRoutingBatch];
    for (int v = 0; v < kKitVoiceCount; ++v) {
        int32_t share = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (VoiceOf(events[i]) != v) continue;
            routed[share] = events[i];
            routed[share].time = FrameInBlock(events[i].time);
            ++share;
        }
        voices[v]->EventQueue()->PushEvents(routed, share);
    }
}

// Notes play voice (note mod 11), triggers the voice they name; note-offs, triggers of no voice and every
// other kind play none (-1).
int CDrumKit::VoiceOf(const CControlEvent& event) const {
    switch (event.kind) {
        case EventNoteOn:
            return (event.index & 0xFF) % kKitVoiceCount;
        case EventTrigger:
            return event.index >= 0 && event.index < voiceCount ? event.index : -1;
        default:
            return -1;
    }
}

// The host may hand over any frame offset; a note is played on the block's nearest frame instead.
int CDrumKit::FrameInBlock(int time) const {
    if (time < 0 || blockSize <= 0) return 0;
    if (time >= blockSize) return blockSize - 1;
    return time;
}

void CDrumKit::MixVoices(double* left, double* right) {
    for (int i = 0; i < kKitVoiceCount; ++i) {
        const int levelIndex = kVoiceLevelIndex[i];
        const double level = SoundValue(parameterValues[levelIndex].load(std::memory_order_relaxed));
        const double balance = SoundValue(parameterValues[levelIndex + 1].load(std::memory_order_relaxed));
        // The gain of a level is a power of ten: worked out again only when the level has changed.
        if (!(level == levelOfGain[i])) {
            levelOfGain[i] = level;
            gainOfLevel[i] = LevelGain(level);
        }
        const double g = gainOfLevel[i];
        const double targetGainLeft = (1 - balance) * (g * 2);
        const double targetGainRight = balance * (g * 2);
        voices[i]->Process(left, right, noise, targetGainLeft, targetGainRight);
    }
}

// A rate of 0 or below would give the envelopes and filters infinite steps; such a call is ignored. A new rate
// starts every voice clean: filter memories and phases from the old rate would ring under the new coefficients.
void CDrumKit::SetSampleRate(int hertz) {
    if (hertz <= 0) return;
    const bool changed = hertz != sampleRate;
    for (CDrumKitVoice* voice : voices) {
        voice->SetSampleRate(hertz);
        if (changed) voice->ResetRunningState();
    }
    sampleRate = hertz;
}

void CDrumKit::SetBlockSize(int frames) {
    if (frames < 0) frames = 0;
    for (CDrumKitVoice* voice : voices) voice->ReallocateScratch(frames);
    if (frames > noiseCapacity) {
        FreeAlignedDoubles(noise);
        noise = AllocateAlignedDoubles(frames);
        noiseCapacity = frames;
    }
    blockSize = frames;
}

bool CDrumKit::GetGUIRect(short* top, short* left, short* right, short* bottom) {
    int width = 0;
    int height = 0;
    if (!info->GetBackgroundSize(&width, &height)) return false;
    *top = 0;
    *left = 0;
    *right = static_cast<short>(width);
    *bottom = static_cast<short>(height);
    return true;
}

WindowHandle CDrumKit::CreateGUI(WindowHandle parent) {
    // The thread that opens the editor is the editor's thread: its changes move knobs at once, under the
    // machine's lock; every other thread leaves its knob to the editor's thread (ShowPendingKnobs).
    CScopedLock<CMutex> lock(*this);
    editorThread.store(std::this_thread::get_id(), std::memory_order_release);
    if (editor != nullptr) DestroyDrumKitEditor(editor);
    editor = nullptr;
    editor = CreateDrumKitEditor(parent, this, info);
    return DrumKitEditorWindow(editor);
}

double CDrumKit::GetParameter(int index) {
    if (static_cast<unsigned>(index) >= kParameterCount) return 0.0;
    return parameterValues[index].load(std::memory_order_relaxed);
}

// A value that is not a number or infinite is no position of any control; it is ignored and the parameter
// keeps its value, so nothing that is not finite ever reaches a voice or the mix.
void CDrumKit::SetParameter(int index, double value) {
    if (static_cast<unsigned>(index) >= kParameterCount || !std::isfinite(value)) return;
    // A value below the smallest normal single-precision number is stored as 0: as a gain it would only
    // put subnormal samples into the host's single-precision output.
    if (std::fabs(value) < FLT_MIN) value = 0.0;
    StoreParameter(index, value);
    if (std::this_thread::get_id() != editorThread.load(std::memory_order_acquire)) {
        knobsPending.fetch_or(uint64_t(1) << index, std::memory_order_release);
        return;
    }
    // Machine before editor container: the lock order of a knob turned with the mouse.
    CScopedLock<CMutex> lock(*this);
    if (editor != nullptr) MoveDrumKitEditorKnob(editor, index, value);
}

void CDrumKit::ShowPendingKnobs() {
    const uint64_t pending = knobsPending.exchange(0, std::memory_order_acquire);
    if (pending == 0) return;
    CScopedLock<CMutex> lock(*this);
    if (editor == nullptr) return;
    for (int i = 0; i < kParameterCount; ++i)
        if ((pending >> i) & 1) MoveDrumKitEditorKnob(editor, i, GetParameter(i));
}

void CDrumKit::IdleGUI() {
    CScopedLock<CMutex> lock(*this);
    if (editor != nullptr) IdleDrumKitEditor(editor);
}

void CDrumKit::StoreParameter(int index, double value) {
    parameterValues[index].store(value, std::memory_order_relaxed);
    const int voice = kParameterVoice[index];
    if (voice == -1) return;
    CControlEvent event;
    std::memset(&event, 0, sizeof event);
    event.kind = EventParameter;
    event.index = index;
    event.value = SoundValue(value);
    event.time = 0;
    voices[voice]->EventQueue()->PushEvent(&event);
}

void CDrumKit::GetParameterName(int index, char* text) {
    std::snprintf(text, kTextCapacity, "%s", static_cast<unsigned>(index) < kParameterCount ? kParameterName[index] : "");
}

void CDrumKit::ParameterValueToText(int index, double value, char* text) {
    if (static_cast<unsigned>(index) < kParameterCount)
        std::snprintf(text, kTextCapacity, "%.0f%%", value * 100);
    else
        text[0] = '\0';
}

void CDrumKit::GetVoiceName(int index, char* text) {
    std::snprintf(text, kTextCapacity, "%s", static_cast<unsigned>(index) < kKitVoiceCount ? kVoiceName[index] : "");
}
