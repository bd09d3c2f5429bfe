// Tests of the wake-up signal: a signal given between reading the count and waiting is never
// lost, a wait without a signal ends at its bound, and a signal from another thread ends a wait
// long before its bound.
#include "Runtime/Threads/WakeSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(WakeSignal, SignalAfterTheCountWasReadEndsTheWaitAtOnce)
{
    WakeSignal signal;
    const uint64_t seen = signal.GetCount();
    signal.Signal();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(signal.WaitForSignalSince(seen, 60.0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The signal is used up by nobody: a later wait from the new count waits again.
    EXPECT_FALSE(signal.WaitForSignalSince(signal.GetCount(), 0.0));
}

TEST(WakeSignal, WaitWithoutASignalEndsAtItsBound)
{
    WakeSignal signal;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(signal.WaitForSignalSince(signal.GetCount(), 0.02));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(19));
}

TEST(WakeSignal, SignalFromAnotherThreadWakesEveryWaiter)
{
    WakeSignal signal;
    const uint64_t seen = signal.GetCount();
    bool woken[2] = { false, false };
    std::thread waiters[2];
    for (int i = 0; i < 2; ++i)
        waiters[i] = std::thread([&, i] { woken[i] = signal.WaitForSignalSince(seen, 60.0); });
    const auto start = std::chrono::steady_clock::now();
    signal.Signal();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_TRUE(woken[0]);
    EXPECT_TRUE(woken[1]);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}
