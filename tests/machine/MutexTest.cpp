// The recursive mutex over the real operating-system mutex: depth, re-entry, exclusion between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "machine/Mutex.h"

// Three locks need three unlocks: after two of them one level is still held, so the mutex must go
// on reporting itself as locked.
TEST(Mutex, IsRecursiveForTheHoldingThreadAndCountsItsDepth) {
    CMutex mutex;
    EXPECT_FALSE(mutex.IsLocked());
    mutex.Lock();
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.IsLocked());
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_TRUE(mutex.IsLocked());
    mutex.Unlock();
    EXPECT_FALSE(mutex.IsLocked());
}

TEST(Mutex, ExcludesOtherThreadsUntilTheLastLevelIsReleased) {
    CMutex mutex;
    std::atomic<bool> otherHasIt{false};
    std::atomic<bool> otherSawLocked{false};
    mutex.Lock();
    mutex.Lock();
    std::thread other([&] {
        // IsLocked answers for whichever thread holds the mutex.
        otherSawLocked = mutex.IsLocked();
        mutex.Lock();
        otherHasIt = true;
        mutex.Unlock();
    });
    // Gives the other thread time to reach its Lock and block there. The same wait follows the
    // first Unlock, when one of the two levels is still held and must keep it out.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherHasIt.load());
    mutex.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherHasIt.load());
    mutex.Unlock();
    // Joining first makes sure the other thread has finished with the mutex before the final
    // checks.
    other.join();
    EXPECT_TRUE(otherHasIt.load());
    EXPECT_TRUE(otherSawLocked.load());
    EXPECT_FALSE(mutex.IsLocked());
}

TEST(Mutex, DestroyingAHeldMutexDoesNotHang) {
    CMutex* mutex = new CMutex;
    mutex->Lock();
    delete mutex;
    SUCCEED();
}
