// Binary min-heap of queued events in pop order: holds the events that arrived out of order.
#pragma once

#include <cstdint>

#include "machine/QueuedEvent.h"

class CEventHeap {
public:
    explicit CEventHeap(int32_t initialCapacity);
    ~CEventHeap();
    CEventHeap(const CEventHeap&) = delete;
    CEventHeap& operator=(const CEventHeap&) = delete;

    bool Empty() const { return count == 0; }
    int32_t Count() const { return count; }
    CQueuedEvent& Top() { return items[0]; }
    // i-th stored event, in no particular order unless SortInPlace ran since the last change.
    CQueuedEvent& At(int32_t i) { return items[i]; }

    // False, with nothing changed, when the heap was full and no larger one could be allocated.
    bool Push(const CQueuedEvent& item);
    void Pop();
    // Sorts the stored events into pop order; a sorted array is still a valid heap.
    void SortInPlace();
    void Clear() { count = 0; }

private:
    bool Grow();

    CQueuedEvent* items;
    int32_t capacity;
    int32_t count = 0;
};
