// Time-ordered event queue. Every operation holds the queue's mutex from start to end; CopyTo and
// FlushDue take the sink's mutex inside their own, never the other way round.
//
// Storage is preallocated for a busy block and doubles when a push finds it full, so the audio path
// allocates only when a flood sets a new high-water mark, and never per event. At kMaxEvents, or when
// memory runs out, a push is dropped whole and counted; the queued events stay as they are.
#include "machine/ControlBuffer.h"

#include "machine/ScopedLock.h"

using ScopedLock = CScopedLock<CMutex>;

namespace {
constexpr int32_t kInOrderCapacity = 128;
constexpr int32_t kOutOfOrderCapacity = 32;
}  // namespace

CControlBuffer::CControlBuffer() : inOrder(kInOrderCapacity), outOfOrder(kOutOfOrderCapacity), count(0) {}

CControlBuffer::~CControlBuffer() { Clear(); }

bool CControlBuffer::NextIsInOrder() {
    if (outOfOrder.Empty()) return true;
    if (inOrder.Empty()) return false;
    return !PopsBefore(outOfOrder.Top(), inOrder.Front());
}

CQueuedEvent& CControlBuffer::Next() { return NextIsInOrder() ? inOrder.Front() : outOfOrder.Top(); }

void CControlBuffer::RemoveNext() {
    if (NextIsInOrder())
        inOrder.PopFront();
    else
        outOfOrder.Pop();
    count.fetch_sub(1, std::memory_order_release);
}

void CControlBuffer::PushEvent(const CControlEvent* event) {
    ScopedLock lock(*this);
    Store(*event);
}

void CControlBuffer::PushEvents(const CControlEvent* events, int32_t eventCount) {
    if (eventCount <= 0) return;
    ScopedLock lock(*this);
    for (int32_t i = 0; i < eventCount; ++i) Store(events[i]);
}

void CControlBuffer::Store(const CControlEvent& event) {
    const CQueuedEvent item{event, pushCount};
    bool stored = false;
    if (count.load(std::memory_order_relaxed) < kMaxEvents) {
        stored = inOrder.Empty() || !PopsBefore(item, inOrder.Back()) ? inOrder.PushBack(item)
                                                                       : outOfOrder.Push(item);
    }
    if (!stored) {
        ++droppedCount;
        return;
    }
    ++pushCount;
    count.fetch_add(1, std::memory_order_release);
}

// Seen empty before the mutex is taken, the queue was empty at that moment: a push still under way counts
// as coming after.
bool CControlBuffer::PopEvent(CControlEvent* out) {
    if (count.load(std::memory_order_acquire) == 0) return false;
    ScopedLock lock(*this);
    if (IsEmpty()) return false;
    Take(out);
    return true;
}

int32_t CControlBuffer::PopEvents(CControlEvent* out, int32_t capacity) {
    if (capacity <= 0 || count.load(std::memory_order_acquire) == 0) return 0;
    ScopedLock lock(*this);
    int32_t popped = 0;
    while (popped < capacity && !IsEmpty()) Take(&out[popped++]);
    return popped;
}

void CControlBuffer::Take(CControlEvent* out) {
    *out = Next().event;
    RemoveNext();
}

void CControlBuffer::Clear() {
    ScopedLock lock(*this);
    inOrder.Clear();
    outOfOrder.Clear();
    count.store(0, std::memory_order_release);
}

// The copies reach the sink in pop order, so on a shared frame they follow the sink's own events.
void CControlBuffer::CopyTo(CControlBuffer* sink) {
    if (sink == this) return;
    ScopedLock lock(*this);
    outOfOrder.SortInPlace();
    int32_t i = 0;
    int32_t j = 0;
    while (i < inOrder.Count() || j < outOfOrder.Count()) {
        const bool fromRing = j == outOfOrder.Count() ||
                              (i < inOrder.Count() && !PopsBefore(outOfOrder.At(j), inOrder.At(i)));
        sink->PushEvent(fromRing ? &inOrder.At(i++).event : &outOfOrder.At(j++).event);
    }
}

void CControlBuffer::FlushDue(CControlBuffer* sink, int frames) {
    ScopedLock lock(*this);
    while (!IsEmpty() && Next().event.time < frames) {
        sink->PushEvent(&Next().event);
        RemoveNext();
    }
    // Every event left is at or after frames, so the shift keeps the order and cannot overflow.
    for (int32_t i = 0; i < inOrder.Count(); ++i) inOrder.At(i).event.time -= frames;
    for (int32_t i = 0; i < outOfOrder.Count(); ++i) outOfOrder.At(i).event.time -= frames;
}

int32_t CControlBuffer::GetCount() { return count.load(std::memory_order_acquire); }

int64_t CControlBuffer::DroppedCount() {
    ScopedLock lock(*this);
    return droppedCount;
}
