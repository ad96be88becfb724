// Mutex-guarded queue of events kept in ascending time order; note-offs pop first on a shared frame.
#pragma once

#include <atomic>

#include "machine/ControlEvent.h"
#include "machine/Mutex.h"

class CControlBuffer : public CMutex {
public:
    CControlBuffer();
    ~CControlBuffer() override;

    virtual bool PopEvent(CControlEvent* out);
    virtual void PushEvent(const CControlEvent* event);
    virtual void Clear();
    virtual void CopyTo(CControlBuffer* sink);
    virtual void FlushDue(CControlBuffer* sink, int frames);
    virtual int32_t GetCount();

private:
    struct Node {
        Node* next;
        CControlEvent event;
    };
    void FreeAll();
    Node* head;
    // Number of queued events, changed only under the mutex. An empty queue answers PopEvent without taking
    // the mutex: a voice with nothing queued costs no operating-system call per block.
    std::atomic<int32_t> count;
};
