// The ring doubles when a push finds it full; that is its only allocation after construction.
#include "machine/EventRing.h"

#include <new>

namespace {
// Keeps events in arrival order in a circular array whose capacity is a power of two, so that
// masking with capacity - 1 wraps an index. A request for 100 gives 128, and one below 1 gives 1.
int32_t PowerOfTwoAtLeast(int32_t n) {
    int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}
}  // namespace

CEventRing::CEventRing(int32_t initialCapacity)
    : items(new CQueuedEvent[PowerOfTwoAtLeast(initialCapacity)]), capacity(PowerOfTwoAtLeast(initialCapacity)) {}

CEventRing::~CEventRing() { delete[] items; }

bool CEventRing::Grow() {
    if (capacity > INT32_MAX / 2) return false;
    CQueuedEvent* larger = new (std::nothrow) CQueuedEvent[capacity * 2];
    if (larger == nullptr) return false;
    // At unwraps the events to start at slot 0, hence the head reset below.
    for (int32_t i = 0; i < count; ++i) larger[i] = At(i);
    delete[] items;
    items = larger;
    capacity *= 2;
    head = 0;
    return true;
}

bool CEventRing::PushBack(const CQueuedEvent& item) {
    if (count == capacity && !Grow()) return false;
    // With capacity 128, head 126 and count 3, the slot is 129 & 127 = 1.
    items[(head + count) & (capacity - 1)] = item;
    ++count;
    return true;
}

void CEventRing::PopFront() {
    head = (head + 1) & (capacity - 1);
    --count;
}

void CEventRing::Clear() {
    head = 0;
    count = 0;
}
