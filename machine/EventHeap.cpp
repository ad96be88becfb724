// The heap doubles when a push finds it full; that is its only allocation after construction.
#include "machine/EventHeap.h"

#include <algorithm>
#include <new>

// Keeps the event that pops first at items[0], with the children of slot i at 2i + 1 and 2i + 2.
// Push lifts a new event towards the root and Pop sinks the last one from it, both ordered by
// PopsBefore.
CEventHeap::CEventHeap(int32_t initialCapacity)
    : items(new CQueuedEvent[initialCapacity > 1 ? initialCapacity : 1]),
      capacity(initialCapacity > 1 ? initialCapacity : 1) {}

CEventHeap::~CEventHeap() { delete[] items; }

bool CEventHeap::Grow() {
    // Beyond this the doubled capacity would overflow int32_t.
    if (capacity > INT32_MAX / 2) return false;
    CQueuedEvent* larger = new (std::nothrow) CQueuedEvent[capacity * 2];
    if (larger == nullptr) return false;
    std::copy(items, items + count, larger);
    delete[] items;
    items = larger;
    capacity *= 2;
    return true;
}

bool CEventHeap::Push(const CQueuedEvent& item) {
    if (count == capacity && !Grow()) return false;
    // Parents move down into the hole until the item fits: from slot 7 the path is 3, 1, 0.
    int32_t child = count++;
    while (child > 0) {
        const int32_t parent = (child - 1) / 2;
        if (!PopsBefore(item, items[parent])) break;
        items[child] = items[parent];
        child = parent;
    }
    items[child] = item;
    return true;
}

void CEventHeap::Pop() {
    // The heap must not be empty, or count would become -1.
    const CQueuedEvent last = items[--count];
    int32_t parent = 0;
    for (;;) {
        int32_t child = 2 * parent + 1;
        if (child >= count) break;
        if (child + 1 < count && PopsBefore(items[child + 1], items[child])) ++child;
        if (!PopsBefore(items[child], last)) break;
        items[parent] = items[child];
        parent = child;
    }
    if (count > 0) items[parent] = last;
}

void CEventHeap::SortInPlace() { std::sort(items, items + count, PopsBefore); }
