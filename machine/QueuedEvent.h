// An event as a queue holds it, with its push number, and the order in which a queue hands events out.
#pragma once

#include <cstdint>

#include "machine/ControlEvent.h"

struct CQueuedEvent {
    CControlEvent event;
    uint64_t pushNumber;  // counts the queue's pushes, so equal frames keep their arrival order
};

// Earliest frame first; on a shared frame note-offs before everything else; otherwise arrival order.
inline bool PopsBefore(const CQueuedEvent& a, const CQueuedEvent& b) {
    if (a.event.time != b.event.time) return a.event.time < b.event.time;
    const bool aOff = a.event.kind == EventNoteOff;
    const bool bOff = b.event.kind == EventNoteOff;
    if (aOff != bOff) return aOff;
    return a.pushNumber < b.pushNumber;
}
