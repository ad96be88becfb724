// A machine's connection point: owns an audio buffer, an event queue, or both.
#pragma once

#include <cstdint>

#include "machine/AudioBuffer.h"
#include "machine/ControlBuffer.h"

// Fixes a port's buffers at construction from its kind bits and hands them out as pointers the
// port keeps owning.
class CHost;
class CMachine;

// Bits combine: a stereo audio output is 0x1 + 0x20 + 0x100 = 0x121.
enum PortKind : int32_t {
    PortAudio = 0x1,
    PortControl = 0x2,
    PortInput = 0x10,
    PortOutput = 0x20,
    PortStereo = 0x100,
};

class CPort {
public:
    CPort(CHost* host, CMachine* owner, int kind, const char* name);
    virtual ~CPort();

    int32_t Kind() const { return kind; }
    // Null without PortAudio.
    CAudioBuffer* Audio() { return audioBuffer; }
    CControlBuffer* Control() { return controlBuffer; }
    CMachine* Owner() { return owner; }
    const char* Name() const { return name; }

    // A copied port would free the same buffers twice.
    CPort(const CPort&) = delete;
    CPort& operator=(const CPort&) = delete;

private:
    int32_t kind;
    CAudioBuffer* audioBuffer;
    CControlBuffer* controlBuffer;
    // Not owned: the destructor leaves it alone.
    CMachine* owner;
    char* name;
};
