// Hands a queue's events to its consumer one at a time while taking them from the queue in batches, so a
// flood costs one hold of the queue's mutex per batch instead of one per event.
#pragma once

#include <cstdint>

#include "machine/ControlBuffer.h"

class CEventReader {
public:
    static constexpr int32_t kBatch = 64;

    // The consumer reads until Next answers false, as it would pop until the queue is empty.
    explicit CEventReader(CControlBuffer& queue) : queue(queue) {}
    CEventReader(const CEventReader&) = delete;
    CEventReader& operator=(const CEventReader&) = delete;

    bool Next(CControlEvent* out) {
        if (position == available) {
            available = queue.PopEvents(batch, kBatch);
            position = 0;
            if (available == 0) return false;
        }
        *out = batch[position++];
        return true;
    }

private:
    CControlBuffer& queue;
    CControlEvent batch[kBatch];
    int32_t available = 0;
    int32_t position = 0;
};
