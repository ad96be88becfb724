// POSIX back end of the mutex seam: a recursive pthread mutex, matching the Win32 mutex's re-entry.
#include <pthread.h>

#include "machine/Mutex.h"

namespace platform {

struct OsMutex {
    pthread_mutex_t handle;
};

OsMutex* CreateOsMutex() {
    OsMutex* mutex = new OsMutex;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex->handle, &attributes);
    pthread_mutexattr_destroy(&attributes);
    return mutex;
}

void LockOsMutex(OsMutex* mutex) { pthread_mutex_lock(&mutex->handle); }

void UnlockOsMutex(OsMutex* mutex) { pthread_mutex_unlock(&mutex->handle); }

void DestroyOsMutex(OsMutex* mutex) {
    pthread_mutex_destroy(&mutex->handle);
    delete mutex;
}

}  // namespace platform
