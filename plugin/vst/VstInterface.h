// The VST 2.4 binary interface as this plug-in and its host use it: effect record, opcodes, events, rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

// Every function crossing the interface uses the C calling convention; 64-bit Windows and Linux have only one.
#if defined(_WIN32) && !defined(_WIN64)
#define VST_CALL __cdecl
#else
#define VST_CALL
#endif

// Defines the data shapes and numbers that a plug-in and a separately built host must agree on
// byte for byte. The host calls the plug-in through the function pointers in the effect record,
// and the plug-in calls back through audioMasterCallback; both directions select an operation by
// opcode and share one set of loosely typed arguments. Events and the editor rectangle cross as
// plain structures. The static assertions stop the build when a compiler or an edit moves a field,
// with expected offsets for both pointer sizes.
struct AEffect;

using audioMasterCallback = intptr_t(VST_CALL*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                                void* ptr, float opt);
using AEffectDispatcherProc = intptr_t(VST_CALL*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                                  void* ptr, float opt);
using AEffectProcessProc = void(VST_CALL*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using AEffectProcessDoubleProc = void(VST_CALL*)(AEffect* effect, double** inputs, double** outputs,
                                                 int32_t sampleFrames);
using AEffectSetParameterProc = void(VST_CALL*)(AEffect* effect, int32_t index, float value);
using AEffectGetParameterProc = float(VST_CALL*)(AEffect* effect, int32_t index);

// Four-character codes, first character in the most significant byte.
constexpr int32_t FourCharCode(char a, char b, char c, char d) {
    // Going through unsigned char keeps a character above 0x7F from sign-extending over the higher
    // bytes, and the shifts are done unsigned so that the top byte cannot overflow a signed int.
    // 'V', 's', 't', 'P' gives 0x56737450.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24 |
                                static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16 |
                                static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8 |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32_t kEffectMagic = FourCharCode('V', 's', 't', 'P');
// Version 2.4 written as a plain decimal number.
constexpr int32_t kVstVersion = 2400;

// The record a host reads; its layout is fixed by the interface for each word size.
struct AEffect {
    // Has to stay the first field and hold kEffectMagic, by which a host recognises a valid
    // record.
    int32_t magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // the old accumulating entry
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    // The dispatcher bounds program changes by this count, so it must match the programs the
    // effect really has.
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    // A combination of VstEffectFlags bits.
    int32_t flags;
    // Pointer-sized, so it takes 4 or 8 bytes. With 64-bit words, flags ends at 60 and four bytes
    // of padding bring this field to 64.
    intptr_t reserved1;
    intptr_t reserved2;
    int32_t initialDelay;
    int32_t unusedRealQualities;
    int32_t unusedOffQualities;
    float unusedIoRatio;
    void* object;  // the plug-in's own object behind the record
    void* user;    // free for the host
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

namespace vst_layout {
constexpr bool kWide = sizeof(void*) == 8;
// Picks the expected offset for the current word size. The dispatcher pointer has At(4, 8): it
// directly follows the 4-byte magic with 32-bit words, but 8-byte alignment pushes it to 8 with
// 64-bit words.
constexpr std::size_t At(std::size_t narrow, std::size_t wide) { return kWide ? wide : narrow; }
}  // namespace vst_layout

static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "the interface exists for 32- and 64-bit words only");
static_assert(offsetof(AEffect, magic) == 0, "AEffect layout");
static_assert(offsetof(AEffect, dispatcher) == vst_layout::At(4, 8), "AEffect layout");
static_assert(offsetof(AEffect, process) == vst_layout::At(8, 16), "AEffect layout");
static_assert(offsetof(AEffect, setParameter) == vst_layout::At(12, 24), "AEffect layout");
static_assert(offsetof(AEffect, getParameter) == vst_layout::At(16, 32), "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == vst_layout::At(20, 40), "AEffect layout");
static_assert(offsetof(AEffect, numParams) == vst_layout::At(24, 44), "AEffect layout");
static_assert(offsetof(AEffect, numInputs) == vst_layout::At(28, 48), "AEffect layout");
static_assert(offsetof(AEffect, numOutputs) == vst_layout::At(32, 52), "AEffect layout");
static_assert(offsetof(AEffect, flags) == vst_layout::At(36, 56), "AEffect layout");
static_assert(offsetof(AEffect, reserved1) == vst_layout::At(40, 64), "AEffect layout");
static_assert(offsetof(AEffect, reserved2) == vst_layout::At(44, 72), "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == vst_layout::At(48, 80), "AEffect layout");
static_assert(offsetof(AEffect, unusedRealQualities) == vst_layout::At(52, 84), "AEffect layout");
static_assert(offsetof(AEffect, unusedOffQualities) == vst_layout::At(56, 88), "AEffect layout");
static_assert(offsetof(AEffect, unusedIoRatio) == vst_layout::At(60, 92), "AEffect layout");
static_assert(offsetof(AEffect, object) == vst_layout::At(64, 96), "AEffect layout");
static_assert(offsetof(AEffect, user) == vst_layout::At(68, 104), "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == vst_layout::At(72, 112), "AEffect layout");
static_assert(offsetof(AEffect, version) == vst_layout::At(76, 116), "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == vst_layout::At(80, 120), "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == vst_layout::At(84, 128), "AEffect layout");
static_assert(offsetof(AEffect, future) == vst_layout::At(88, 136), "AEffect layout");
// Covers the tail of the record, which the offsets alone do not: 88 + 56 = 144 bytes, or 136 + 56
// = 192.
static_assert(sizeof(AEffect) == vst_layout::At(144, 192), "AEffect layout");

// Each flag is a single bit, so flags are joined with | and tested with &. The unnamed positions
// between them must not shift the others.
enum VstEffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host to plug-in).
enum VstEffectOpcode : int32_t {
    // These numbers are part of the binary interface, so the gaps stay and no entry may be
    // renumbered. An opcode without a case in the base dispatchers, such as effGetTailSize, is
    // answered with 0 there.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effStartProcess = 71,
    effStopProcess = 72,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
};

// Host callback opcodes (plug-in to host).
enum VstHostOpcode : int32_t {
    // Numbered independently of the effect opcodes: 6 asks for MIDI here, but requests a parameter
    // label in the other direction.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

enum VstPlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Text limits including the terminating zero: the host's buffers are at least this long.
constexpr int kVstMaxParamStrLen = 8;
// Leaves 23 characters for the name, since the terminating zero takes one.
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

// Check an event's type against this before reading it as a VstMidiEvent.
constexpr int32_t kVstMidiType = 1;

// One event of any type; the type says how to read the rest.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;  // frame of the next processed block at which the event happens
    int32_t flags;
    char data[16];
};

// Starts with the same four fields as VstEvent at the same offsets, so a VstEvent pointer can be
// cast to this type once its type field has been checked. The remaining 16 bytes lie where
// VstEvent has data.
struct VstMidiEvent {
    int32_t type;  // kVstMidiType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    // Where char is signed, a status byte of 0x90 reads as -112, so convert to unsigned char
    // before comparing or masking.
    char midiData[4];  // status, two data bytes, zero
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// The host's list of events for the next block; `events` really has numEvents entries.
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    // The declared length 2 is only nominal: loop up to numEvents, and do not copy a list by
    // sizeof. Five events with 64-bit words occupy 16 + 5 * 8 = 56 bytes, while sizeof(VstEvents)
    // is 32.
    VstEvent* events[2];
};

// Both event structures must come to 32 bytes: 16 of common header and 16 of content.
static_assert(sizeof(VstEvent) == 32, "VstEvent layout");
static_assert(offsetof(VstEvent, deltaFrames) == 8, "VstEvent layout");
static_assert(offsetof(VstEvent, data) == 16, "VstEvent layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, noteLength) == 16, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, noteOffset) == 20, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, detune) == 28, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, reserved2) == 31, "VstMidiEvent layout");
static_assert(offsetof(VstEvents, reserved) == vst_layout::At(4, 8), "VstEvents layout");
static_assert(offsetof(VstEvents, events) == vst_layout::At(8, 16), "VstEvents layout");
static_assert(sizeof(VstEvents) == vst_layout::At(16, 32), "VstEvents layout");

// The editor's rectangle in pixels.
struct ERect {
    // The vertical edge comes first in each pair, so a 400 by 300 editor at the origin is {0, 0,
    // 300, 400}. The 16-bit fields limit a coordinate to 32767.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(ERect) == 8 && offsetof(ERect, bottom) == 4 && offsetof(ERect, right) == 6, "ERect layout");
