// Lock depth bookkeeping over the platform's recursive mutex.
#include "machine/Mutex.h"

CMutex::CMutex() : mutex(platform::CreateOsMutex()), lockDepth(0) {}

CMutex::~CMutex() {
    // A machine destroyed while still locked releases that one level before the handle goes.
    if (lockDepth.load(std::memory_order_relaxed) > 0) {
        lockDepth.fetch_sub(1, std::memory_order_relaxed);
        platform::UnlockOsMutex(mutex);
    }
    platform::DestroyOsMutex(mutex);
}

void CMutex::Lock() {
    platform::LockOsMutex(mutex);
    lockDepth.fetch_add(1, std::memory_order_relaxed);
}

void CMutex::Unlock() {
    lockDepth.fetch_sub(1, std::memory_order_relaxed);
    platform::UnlockOsMutex(mutex);
}

bool CMutex::IsLocked() { return lockDepth.load(std::memory_order_relaxed) > 0; }
