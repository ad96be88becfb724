// Time-ordered event queue. Every operation holds the queue's mutex from start to end; CopyTo and
// FlushDue take the sink's mutex inside their own, never the other way round.
#include "machine/ControlBuffer.h"

#include "machine/ScopedLock.h"

using ScopedLock = CScopedLock<CMutex>;

CControlBuffer::CControlBuffer() : head(nullptr), count(0) {}

CControlBuffer::~CControlBuffer() {
    Lock();
    FreeAll();
    Unlock();
}

void CControlBuffer::FreeAll() {
    while (head != nullptr) {
        Node* next = head->next;
        delete head;
        head = next;
    }
    count.store(0, std::memory_order_release);
}

void CControlBuffer::PushEvent(const CControlEvent* event) {
    ScopedLock lock(*this);
    Node* node = new Node{nullptr, *event};
    // Insert before the first event that is later, so equal times keep their push order.
    Node** link = &head;
    while (*link != nullptr && (*link)->event.time <= event->time) link = &(*link)->next;
    node->next = *link;
    *link = node;
    count.fetch_add(1, std::memory_order_release);
}

bool CControlBuffer::PopEvent(CControlEvent* out) {
    // Seen empty here, the queue was empty at that moment: a push still under way counts as coming after.
    if (count.load(std::memory_order_acquire) == 0) return false;
    ScopedLock lock(*this);
    if (head == nullptr) return false;
    // Among the events sharing the earliest time, a note-off goes first.
    const int32_t earliest = head->event.time;
    Node** chosen = &head;
    for (Node** link = &head; *link != nullptr && (*link)->event.time == earliest; link = &(*link)->next) {
        if ((*link)->event.kind == EventNoteOff) {
            chosen = link;
            break;
        }
    }
    Node* node = *chosen;
    *out = node->event;
    *chosen = node->next;
    delete node;
    count.fetch_sub(1, std::memory_order_release);
    return true;
}

void CControlBuffer::Clear() {
    ScopedLock lock(*this);
    FreeAll();
}

void CControlBuffer::CopyTo(CControlBuffer* sink) {
    ScopedLock lock(*this);
    for (Node* node = head; node != nullptr; node = node->next) sink->PushEvent(&node->event);
}

void CControlBuffer::FlushDue(CControlBuffer* sink, int frames) {
    ScopedLock lock(*this);
    Node** link = &head;
    while (*link != nullptr) {
        Node* node = *link;
        if (node->event.time < frames) {
            sink->PushEvent(&node->event);
            *link = node->next;
            delete node;
            count.fetch_sub(1, std::memory_order_release);
        } else {
            node->event.time -= frames;
            link = &node->next;
        }
    }
}

int32_t CControlBuffer::GetCount() { return count.load(std::memory_order_acquire); }
