// Holds a CMutex (or any object with Lock and Unlock) for the lifetime of a scope.
#pragma once

template <typename Lockable>
class CScopedLock {
public:
    explicit CScopedLock(Lockable& lockable) : lockable(lockable) { lockable.Lock(); }
    ~CScopedLock() { lockable.Unlock(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    Lockable& lockable;
};
