// Tests of Mutex: recursion, exclusion between threads, and the queries that answer from the
// asking thread's point of view.
#include "Runtime/Threads/Mutex.h"

#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sched.h>
#include <thread>

TEST(Mutex, HolderMayLockAgainAndMustUnlockAsOften)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // This succeeds because the calling thread is already the holder, and it counts as a third
    // hold. The two unlocks below bring the count from 3 to 1, so the mutex is still taken.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    mutex.Unlock();

    // Starts as true so that the check below passes only if the other thread ran and was refused.
    bool takenElsewhere = true;
    // The question has to come from another thread, since a try-lock by the holder succeeds. The
    // join orders the write of the flag before the read below.
    std::thread([&] { takenElsewhere = mutex.TryLock(); }).join();
    EXPECT_FALSE(takenElsewhere) << "still held once";

    mutex.Unlock();
    std::thread([&] {
        takenElsewhere = mutex.TryLock();
        // A recursive mutex belongs to the thread that took it, so the release has to happen here,
        // before that thread ends.
        if (takenElsewhere)
            mutex.Unlock();
    }).join();
    EXPECT_TRUE(takenElsewhere);
}

TEST(Mutex, IsLockedAnswersForOtherThreadsOnly)
{
    Mutex mutex;
    EXPECT_FALSE(mutex.IsLocked());
    mutex.Lock();
    EXPECT_FALSE(mutex.IsLocked()) << "the holder sees its own lock as free";
    bool lockedForOther = false;
    std::thread([&] { lockedForOther = mutex.IsLocked(); }).join();
    EXPECT_TRUE(lockedForOther);
    // The holder's check must not have left an extra lock behind.
    mutex.Unlock();
    std::thread([&] { lockedForOther = mutex.IsLocked(); }).join();
    EXPECT_FALSE(lockedForOther);
}

TEST(Mutex, BlockUntilUnlockedWaitsForTheHolder)
{
    Mutex mutex;
    mutex.Lock();
    std::atomic<bool> started { false };
    std::atomic<bool> returned { false };
    std::thread waiter([&] {
        started = true;
        mutex.BlockUntilUnlocked();
        returned = true;
    });
    // The flag is set just before the blocking call, so the check below runs once the waiter is
    // running, though perhaps not yet inside the call. While this thread holds the mutex, the
    // waiter cannot get past it.
    while (!started)
        sched_yield();
    EXPECT_FALSE(returned.load());
    mutex.Unlock();
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(mutex.TryLock()) << "BlockUntilUnlocked does not keep the lock";
    mutex.Unlock();
}

TEST(Mutex, ExcludesOtherThreads)
{
    Mutex mutex;
    // A plain long, guarded by the mutex alone. If two threads were inside at once, increments
    // could be lost and the total would fall short of 4 * 50000 = 200000.
    long counter = 0;
    const int kThreads = 4;
    const int kIncrements = 50000;
    std::thread threads[kThreads];
    for (std::thread& thread : threads)
        thread = std::thread([&] {
            for (int i = 0; i < kIncrements; ++i)
            {
                Mutex::AutoLock lock(mutex);
                // The second hold is released first, taking the count from 2 to 1, so the
                // increment is covered until the outer lock goes.
                Mutex::AutoLock nested(mutex);
                ++counter;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ((long)kThreads * kIncrements, counter);
}
