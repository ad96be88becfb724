// The mutex's calls into the operating system, seen through a recording stand-in for the platform seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/Mutex.h"

// These definitions take the place of the platform back end for this program only.
namespace platform {
struct OsMutex {
    int id;
};
}  // namespace platform

namespace {
std::vector<std::string> calls;
int createdCount = 0;

std::string Call(const char* what, platform::OsMutex* mutex) { return std::string(what) + std::to_string(mutex->id); }
}  // namespace

namespace platform {
OsMutex* CreateOsMutex() {
    OsMutex* mutex = new OsMutex{++createdCount};
    calls.push_back(Call("create", mutex));
    return mutex;
}
void LockOsMutex(OsMutex* mutex) { calls.push_back(Call("lock", mutex)); }
void UnlockOsMutex(OsMutex* mutex) { calls.push_back(Call("unlock", mutex)); }
void DestroyOsMutex(OsMutex* mutex) {
    calls.push_back(Call("destroy", mutex));
    delete mutex;
}
}  // namespace platform

namespace {
class MutexSeam : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        createdCount = 0;
    }
    using Calls = std::vector<std::string>;
};
}  // namespace

TEST_F(MutexSeam, EveryLevelLocksAndUnlocksTheSystemMutexOnce) {
    {
        CMutex mutex;
        mutex.Lock();
        mutex.Lock();
        mutex.Unlock();
        mutex.Unlock();
    }
    EXPECT_EQ(calls, (Calls{"create1", "lock1", "lock1", "unlock1", "unlock1", "destroy1"}));
}

TEST_F(MutexSeam, DestructorReleasesOneHeldLevelBeforeClosing) {
    CMutex* once = new CMutex;
    once->Lock();
    delete once;
    EXPECT_EQ(calls, (Calls{"create1", "lock1", "unlock1", "destroy1"}));

    calls.clear();
    CMutex* twice = new CMutex;
    twice->Lock();
    twice->Lock();
    delete twice;
    // Only one level is given back; the rest goes with the handle.
    EXPECT_EQ(calls, (Calls{"create2", "lock2", "lock2", "unlock2", "destroy2"}));
}

TEST_F(MutexSeam, UnlockedMutexIsClosedWithoutARelease) {
    { CMutex mutex; }
    EXPECT_EQ(calls, (Calls{"create1", "destroy1"}));
}
