// Mutex-guarded queue of events kept in ascending time order; note-offs pop first on a shared frame.
#pragma once

#include <atomic>
#include <cstdint>

#include "machine/ControlEvent.h"
#include "machine/EventHeap.h"
#include "machine/EventRing.h"
#include "machine/Mutex.h"

class CControlBuffer : public CMutex {
public:
    // A queue holds at most this many events (about 12 MB of them); a push beyond is dropped and counted.
    static constexpr int32_t kMaxEvents = 1 << 18;

    CControlBuffer();
    ~CControlBuffer() override;

    virtual bool PopEvent(CControlEvent* out);
    virtual void PushEvent(const CControlEvent* event);
    virtual void Clear();
    virtual void CopyTo(CControlBuffer* sink);
    virtual void FlushDue(CControlBuffer* sink, int frames);
    virtual int32_t GetCount();

    // The same as that many PushEvent calls, under one hold of the mutex.
    void PushEvents(const CControlEvent* events, int32_t eventCount);
    // The same as up to capacity PopEvent calls, under one hold of the mutex; answers how many it popped.
    int32_t PopEvents(CControlEvent* out, int32_t capacity);

    // Pushes refused since construction: the queue was full, or no memory was left to grow it.
    int64_t DroppedCount();

private:
    bool IsEmpty() const { return inOrder.Empty() && outOfOrder.Empty(); }
    // Push and pop with the mutex already held.
    void Store(const CControlEvent& event);
    void Take(CControlEvent* out);
    // The event that pops next and where it is; the queue must not be empty.
    bool NextIsInOrder();
    CQueuedEvent& Next();
    void RemoveNext();

    // Events almost always arrive in pop order: those go to the ring at O(1), the rare others to the heap
    // at O(log n), and each pop takes the earlier of the two fronts.
    CEventRing inOrder;
    CEventHeap outOfOrder;
    uint64_t pushCount = 0;
    int64_t droppedCount = 0;
    // Number of queued events, changed only under the mutex. An empty queue answers PopEvent without taking
    // the mutex: a voice with nothing queued costs no operating-system call per block.
    std::atomic<int32_t> count;
};
