// The system's one event record: notes, triggers and parameter changes with their frame in the block.
#pragma once

#include <cstdint>

enum EventKind : int32_t {
    EventNoteOn = 1,
    EventNoteOff = 2,
    EventTrigger = 3,
    EventParameter = 5,
};

// Plain record copied by value. Producers zero it whole before filling the fields their kind uses.
struct CControlEvent {
    int32_t time;         // frame offset within the block about to be rendered
    int32_t kind;         // EventKind
    int32_t index;        // note number, voice index or parameter index
    double value;         // velocity or parameter value
    uint8_t noteData[8];  // host note data for note-ons, zero otherwise
};

// Velocity byte to event value: single-precision velocity times single-precision 1/127, widened.
inline double VelocityToValue(int velocity) {
    return static_cast<double>(static_cast<float>(velocity) * (1.0f / 127.0f));
}
