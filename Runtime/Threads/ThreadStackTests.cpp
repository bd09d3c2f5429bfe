// The stack left on the calling thread: measured against a thread of a known stack size, and
// the low-stack test that stops a recursion before the stack runs out.
#include "Runtime/Threads/ThreadStack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "Runtime/Threads/Thread.h"

namespace
{
// Large enough that the thread sanitizer's thread state, which the C library places in the
// static thread-local block at the top of a thread's stack, leaves most of it free.
const size_t kStackSize = 4 * 1024 * 1024;

struct StackReport
{
    size_t stackSize = 0;
    size_t leftAtStart = 0;
    size_t leftWhenStopped = 0;
    int depthWhenStopped = 0;
};

// Recurses with a frame of about a kilobyte until the stack is nearly exhausted.
int Descend(int depth, StackReport& report)
{
    volatile char frame[1024];
    frame[0] = (char)depth;
    if (IsThreadStackNearlyExhausted())
    {
        report.leftWhenStopped = GetThreadStackLeft();
        report.depthWhenStopped = depth;
        return frame[0];
    }
    return Descend(depth + 1, report) + frame[0];
}

void* MeasureStack(void* userData)
{
    StackReport& report = *static_cast<StackReport*>(userData);
    // The C library may hand a new thread a larger stack kept from one that ended.
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0)
    {
        pthread_attr_getstacksize(&attributes, &report.stackSize);
        pthread_attr_destroy(&attributes);
    }
    report.leftAtStart = GetThreadStackLeft();
    Descend(0, report);
    return nullptr;
}
}

TEST(ThreadStack, ALowStackIsSeenBeforeTheStackRunsOut)
{
    Thread thread;
    StackReport report;
    ASSERT_TRUE(thread.Run(MeasureStack, &report, kStackSize));
    thread.WaitForExit(true);
    // The thread's body starts in the upper part of the stack it was given.
    EXPECT_GE(report.stackSize, kStackSize);
    EXPECT_GT(report.leftAtStart, report.stackSize / 2);
    EXPECT_LE(report.leftAtStart, report.stackSize);
    // The recursion stopped below the reserve but with most of it still there.
    EXPECT_LT(report.leftWhenStopped, kScriptStackReserve);
    EXPECT_GT(report.leftWhenStopped, kScriptStackReserve - 16 * 1024);
    EXPECT_GT(report.depthWhenStopped, 500);
}

TEST(ThreadStack, TheMainThreadKnowsItsBounds)
{
    EXPECT_GT(GetThreadStackLeft(), kScriptStackReserve);
    EXPECT_FALSE(IsThreadStackNearlyExhausted());
}
