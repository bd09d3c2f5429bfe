// The client's timer queries over scripted real queries: results in every mode, the in-order
// completion on the render thread, queries never measured or deleted while pending.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestFixture.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"

namespace
{
const uint64_t kNotReady = ~(uint64_t)0;
// Flag bits of GetElapsed: the render thread waits for the GPU; the call waits for the render thread.
const unsigned int kWaitForGPU = 1;
const unsigned int kWaitForRenderThread = 2;

class ThreadedTimerQueryTest : public GfxDeviceClientTest
{
protected:
    uint64_t IfReady(GfxTimerQuery* query) { return static_cast<ThreadedTimerQuery*>(query)->GetElapsedIfReady(); }
    std::vector<GfxTimerQuery*> MakeQueries(int count)
    {
        std::vector<GfxTimerQuery*> queries;
        for (int i = 0; i < count; ++i)
            queries.push_back(device->CreateTimerQuery());
        Drain();
        return queries;
    }
    void DeleteAll(const std::vector<GfxTimerQuery*>& queries)
    {
        for (GfxTimerQuery* query : queries)
            device->DeleteTimerQuery(query);
        Drain();
    }

    const unsigned int kThreadedModes[2] = { kGfxCreateThreaded, kGfxCreateThreaded | kGfxCreateWorkerWithoutThread };
};
}

TEST_F(ThreadedTimerQueryTest, AMeasuredQueryAnswersTheRealQuerysResultInEveryMode)
{
    for (const ClientMode& mode : kAllClientModes)
    {
        ASSERT_NE(Create(mode.flags), nullptr) << mode.name;
        Drain();
        GfxTimerQuery* query = device->CreateTimerQuery();
        query->Measure();
        EXPECT_EQ(query->GetElapsed(kWaitForGPU | kWaitForRenderThread), 100u) << mode.name;
        // A second ask finds the stored result.
        EXPECT_EQ(query->GetElapsed(0), 100u) << mode.name;
        device->DeleteTimerQuery(query);
        const std::vector<std::string> lines = Drain();
        ASSERT_GE(lines.size(), 4u) << mode.name;
        EXPECT_EQ(lines.front(), "CreateTimerQuery Query1") << mode.name;
        EXPECT_EQ(lines[1], "Query1 Measure") << mode.name;
        EXPECT_EQ(lines.back(), "DeleteTimerQuery Query1") << mode.name;
        Destroy();
        Take();
    }
}

TEST_F(ThreadedTimerQueryTest, AQueryNeverMeasuredAnswersNotReadyWithoutAskingTheRenderThread)
{
    for (unsigned int flags : kThreadedModes)
    {
        ASSERT_NE(Create(flags), nullptr);
        std::vector<GfxTimerQuery*> queries = MakeQueries(1);
        // Not 0, which would read as a measured time of nothing.
        EXPECT_EQ(queries[0]->GetElapsed(0), kNotReady) << flags;
        EXPECT_EQ(queries[0]->GetElapsed(kWaitForGPU | kWaitForRenderThread), kNotReady) << flags;
        EXPECT_EQ(IfReady(queries[0]), kNotReady) << flags;
        EXPECT_EQ(Drain(), std::vector<std::string> {}) << flags;
        DeleteAll(queries);
        Destroy();
        Take();
    }
}

TEST_F(ThreadedTimerQueryTest, QueriesMeasuredEarlierAreCompletedFirstAndKeepTheirResults)
{
    for (unsigned int flags : kThreadedModes)
    {
        ASSERT_NE(Create(flags), nullptr);
        std::vector<GfxTimerQuery*> queries = MakeQueries(3);
        for (GfxTimerQuery* query : queries)
            query->Measure();
        EXPECT_EQ(queries[2]->GetElapsed(kWaitForGPU | kWaitForRenderThread), 300u) << flags;
        EXPECT_EQ(Drain(), (std::vector<std::string> { "Query1 Measure", "Query2 Measure", "Query3 Measure", "Query1 GetElapsed 3", "Query2 GetElapsed 3", "Query3 GetElapsed 3" })) << flags;
        // The earlier ones answer from their records.
        EXPECT_EQ(IfReady(queries[0]), 100u) << flags;
        EXPECT_EQ(queries[1]->GetElapsed(0), 200u) << flags;
        EXPECT_EQ(Drain(), std::vector<std::string> {}) << flags;
        DeleteAll(queries);
        Destroy();
        Take();
    }
}

TEST_F(ThreadedTimerQueryTest, WithoutTheGPUWaitBitTheRenderThreadStillCompletesTheQuery)
{
    for (unsigned int flags : kThreadedModes)
    {
        ASSERT_NE(Create(flags), nullptr);
        std::vector<GfxTimerQuery*> queries = MakeQueries(2);
        Real().Query(1).notReadyPolls = 3;
        queries[0]->Measure();
        queries[1]->Measure();
        EXPECT_EQ(queries[1]->GetElapsed(kWaitForRenderThread), 200u) << flags;
        EXPECT_EQ(IfReady(queries[0]), 100u) << flags;
        const std::vector<std::string> lines = Drain();
        ASSERT_GE(lines.size(), 3u) << flags;
        // The polls that found nothing, then the results, earlier query first.
        EXPECT_EQ(lines[2], "Query1 GetElapsed 0") << flags;
        EXPECT_EQ(lines.back(), "Query2 GetElapsed 0") << flags;
        DeleteAll(queries);
        Destroy();
        Take();
    }
}

TEST_F(ThreadedTimerQueryTest, WithoutTheRenderThreadWaitBitTheCallReturnsAtOnceAndALaterCallFindsTheResult)
{
    ASSERT_NE(Create(kGfxCreateThreaded | kGfxCreateWorkerWithoutThread), nullptr);
    std::vector<GfxTimerQuery*> queries = MakeQueries(1);
    queries[0]->Measure();
    // The host has not pumped the worker: nothing has run yet.
    EXPECT_EQ(queries[0]->GetElapsed(kWaitForGPU), kNotReady);
    Drain();
    EXPECT_EQ(queries[0]->GetElapsed(0), 100u);
    DeleteAll(queries);
}

TEST_F(ThreadedTimerQueryTest, BeginTimerQueriesCompletesReadyQueriesUpToTheFirstOneThatIsNot)
{
    for (unsigned int flags : kThreadedModes)
    {
        ASSERT_NE(Create(flags), nullptr);
        std::vector<GfxTimerQuery*> queries = MakeQueries(3);
        Real().Query(2).notReadyPolls = 1000;
        for (GfxTimerQuery* query : queries)
            query->Measure();
        device->BeginTimerQueries();
        EXPECT_EQ(Drain(), (std::vector<std::string> { "Query1 Measure", "Query2 Measure", "Query3 Measure", "BeginTimerQueries", "Query1 GetElapsed 0", "Query2 GetElapsed 0" })) << flags;
        EXPECT_EQ(IfReady(queries[0]), 100u) << flags;
        EXPECT_EQ(IfReady(queries[1]), kNotReady) << flags;
        // Ready on the GPU, but queued behind the second.
        EXPECT_EQ(IfReady(queries[2]), kNotReady) << flags;
        EXPECT_EQ(Client().GetGfxDeviceWorker()->GetPendingTimerQueryCount(), 2) << flags;
        DeleteAll(queries);
        Destroy();
        Take();
    }
}

TEST_F(ThreadedTimerQueryTest, DeletingAPendingQueryTakesItOutOfTheQueueAndFreesItsRecord)
{
    for (unsigned int flags : kThreadedModes)
    {
        ASSERT_NE(Create(flags), nullptr);
        // A first query measured and deleted gives the render thread's queue its memory.
        GfxTimerQuery* first = device->CreateTimerQuery();
        first->Measure();
        first->GetElapsed(kWaitForGPU | kWaitForRenderThread);
        DeleteAll({ first });
        const int allocationsBefore = GetMemoryManager().GetAllocCount(kMemGfxThread);
        std::vector<GfxTimerQuery*> queries = MakeQueries(2);
        Real().Query(2).notReadyPolls = 1000;
        queries[0]->Measure();
        device->BeginTimerQueries();
        Drain();
        ASSERT_EQ(Client().GetGfxDeviceWorker()->GetPendingTimerQueryCount(), 1) << flags;

        device->DeleteTimerQuery(queries[0]);
        EXPECT_EQ(Drain(), std::vector<std::string> { "DeleteTimerQuery Query2" }) << flags;
        EXPECT_EQ(Client().GetGfxDeviceWorker()->GetPendingTimerQueryCount(), 0) << flags;
        // The deleted query is never polled again.
        queries[1]->Measure();
        device->BeginTimerQueries();
        EXPECT_EQ(Drain(), (std::vector<std::string> { "Query3 Measure", "BeginTimerQueries", "Query3 GetElapsed 0" })) << flags;
        device->DeleteTimerQuery(queries[1]);
        Drain();
        EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemGfxThread), allocationsBefore) << flags;
        Destroy();
        Take();
    }
}

TEST_F(ThreadedTimerQueryTest, AQueryWhoseFrameNeverEndsStaysPendingInsteadOfHanging)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    std::vector<GfxTimerQuery*> queries = MakeQueries(1);
    Real().Query(1).neverReady = true;
    queries[0]->Measure();
    EXPECT_EQ(queries[0]->GetElapsed(kWaitForGPU | kWaitForRenderThread), kNotReady);
    EXPECT_EQ(IfReady(queries[0]), kNotReady);
    Real().Query(1).neverReady = false;
    EXPECT_EQ(queries[0]->GetElapsed(kWaitForGPU | kWaitForRenderThread), 100u);
    DeleteAll(queries);
}
