// Recursive operating-system mutex with a lock depth: base of machines, event queues and editor containers.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {
// Opaque operating-system mutex; created unnamed and not owned. Implemented per platform.
struct OsMutex;
OsMutex* CreateOsMutex();
void LockOsMutex(OsMutex* mutex);
void UnlockOsMutex(OsMutex* mutex);
void DestroyOsMutex(OsMutex* mutex);
}  // namespace platform

class CMutex {
public:
    CMutex();
    virtual ~CMutex();
    virtual void Lock();
    virtual void Unlock();
    virtual bool IsLocked();

    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

private:
    platform::OsMutex* mutex;
    // Changed only by the holder, but IsLocked may read it from any thread: relaxed atomic, no data race.
    std::atomic<int32_t> lockDepth;
};
