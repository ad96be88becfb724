// Lock depth bookkeeping over the platform's recursive mutex.
#include "machine/Mutex.h"

CMutex::CMutex() : mutex(platform::CreateOsMutex()), lockDepth(0) {}

CMutex::~CMutex() {
    // A machine destroyed while still locked releases that one level before the handle goes.
    if (lockDepth > 0) {
        --lockDepth;
        platform::UnlockOsMutex(mutex);
    }
    platform::DestroyOsMutex(mutex);
}

void CMutex::Lock() {
    platform::LockOsMutex(mutex);
    ++lockDepth;
}

void CMutex::Unlock() {
    --lockDepth;
    platform::UnlockOsMutex(mutex);
}

bool CMutex::IsLocked() { return lockDepth > 0; }
