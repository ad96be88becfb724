// First-in first-out ring of queued events: holds the events that arrived in pop order.
#pragma once

#include <cstdint>

#include "machine/QueuedEvent.h"

class CEventRing {
public:
    // The capacity is rounded up to a power of two.
    explicit CEventRing(int32_t initialCapacity);
    ~CEventRing();
    CEventRing(const CEventRing&) = delete;
    CEventRing& operator=(const CEventRing&) = delete;

    bool Empty() const { return count == 0; }
    int32_t Count() const { return count; }
    // i-th event from the front, 0 <= i < Count().
    CQueuedEvent& At(int32_t i) { return items[(head + i) & (capacity - 1)]; }
    CQueuedEvent& Front() { return At(0); }
    CQueuedEvent& Back() { return At(count - 1); }

    // False, with nothing changed, when the ring was full and no larger one could be allocated.
    bool PushBack(const CQueuedEvent& item);
    void PopFront();
    void Clear();

private:
    bool Grow();

    CQueuedEvent* items;
    int32_t capacity;
    int32_t head = 0;
    int32_t count = 0;
};
