// Windows back end of the mutex seam: an unnamed Win32 mutex object, recursive by nature.
#include <windows.h>

#include "machine/Mutex.h"

namespace platform {

OsMutex* CreateOsMutex() { return reinterpret_cast<OsMutex*>(CreateMutexA(nullptr, FALSE, nullptr)); }

void LockOsMutex(OsMutex* mutex) { WaitForSingleObject(reinterpret_cast<HANDLE>(mutex), INFINITE); }

void UnlockOsMutex(OsMutex* mutex) { ReleaseMutex(reinterpret_cast<HANDLE>(mutex)); }

void DestroyOsMutex(OsMutex* mutex) { CloseHandle(reinterpret_cast<HANDLE>(mutex)); }

}  // namespace platform
