// The runtime stand-in: threads, their handles, the lock and its guard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "vxpr.h"

namespace {

VXPR_VOIDPTR Count(VXPR_VOIDPTR p) {
    std::atomic<int>* n = static_cast<std::atomic<int>*>(p);
    // The delay comes before the increment, so a wait that returned too early would leave the
    // caller reading 0.
    VXPR_Sleep(20);
    ++*n;
    return nullptr;
}

TEST(Vxpr, ThreadRunsAndWaitReturnsAfterItEnds) {
    std::atomic<int> n{0};
    VXPR_HANDLE h = VXPR_Thread_Create(Count, &n, 0, 0, 0, 0);
    ASSERT_NE(h, VXPR_INVALID_HANDLE);
    EXPECT_EQ(VXPR_Thread_Wait(h), 0);
    EXPECT_EQ(n.load(), 1);
}

TEST(Vxpr, InvalidInputs) {
    EXPECT_EQ(VXPR_Thread_Create(nullptr, nullptr, 0, 0, 0, 0), VXPR_INVALID_HANDLE);
    EXPECT_EQ(VXPR_Thread_Wait(VXPR_INVALID_HANDLE), -1);
}

TEST(Vxpr, SleepLastsAtLeastItsTime) {
    auto start = std::chrono::steady_clock::now();
    VXPR_Sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(Vxpr, GuardReleasesOnceAndTheLockExcludes) {
    VXPR_Mutex m;
    long counter = 0;
    // Captures nothing, so it converts to a thread function; the lock and the counter travel
    // together through the one pointer.
    auto body = [](VXPR_VOIDPTR p) -> VXPR_VOIDPTR {
        auto* args = static_cast<std::pair<VXPR_Mutex*, long*>*>(p);
        for (int i = 0; i < 100000; ++i) {
            VXPR_Guard g(args->first);
            ++*args->second;
            g.Release();
            // The other thread may hold the lock by now. Unlocking again, here or in the guard's
            // destructor, would break its exclusion and could lose increments.
            g.Release();  // a second release does nothing
        }
        return nullptr;
    };
    // Shared by both threads, so it has to outlive the two waits below.
    std::pair<VXPR_Mutex*, long*> args(&m, &counter);
    VXPR_HANDLE a = VXPR_Thread_Create(body, &args, 0, 0, 0, 0);
    VXPR_HANDLE b = VXPR_Thread_Create(body, &args, 0, 0, 0, 0);
    VXPR_Thread_Wait(a);
    VXPR_Thread_Wait(b);
    EXPECT_EQ(counter, 200000);
}

}  // namespace
