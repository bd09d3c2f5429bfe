// Timer queries on the headless context: GL names made and deleted 128 at a time, the chain in
// which each query reports the time since the measurement point before it, results that are not
// there yet, and an implausible result marking the support as unreliable.
#include "Runtime/GfxDevice/opengl/TimerQueriesGL.h"

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"

#include <memory>
#include <vector>

namespace
{
class TimerQueryChainGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (!m_Skipped && !gGraphicsCaps.hasTimerQuery)
        {
            m_Skipped = true;
            GTEST_SKIP() << "the context has no timer queries";
        }
    }
    void TearDown() override
    {
        gGraphicsCaps.buggyTimerQuery = false;
        GfxDeviceGLTest::TearDown();
    }
    // Work for the GPU between two measurement points.
    void Draw(int quads)
    {
        for (int i = 0; i < quads; ++i)
            DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    }
};
}

TEST_F(TimerQueryChainGL, NamesAreMadeAndDeletedInBatchesOf128)
{
    // Whatever earlier queries left in the pool is used up first.
    std::vector<std::unique_ptr<TimerQueryGL>> queries;
    while (g_TimerQueriesGL.GetFreeNameCount() > 0)
        queries.push_back(std::make_unique<TimerQueryGL>());
    for (int i = 0; i < 129; ++i)
        queries.push_back(std::make_unique<TimerQueryGL>());
    // 128 names, all taken, then 128 more for the 129th query.
    EXPECT_EQ(g_TimerQueriesGL.GetFreeNameCount(), 127);
    const unsigned int last = queries.back()->GetQueryName();
    EXPECT_NE(last, queries[queries.size() - 2]->GetQueryName());

    queries.pop_back();
    EXPECT_EQ(g_TimerQueriesGL.GetFreeNameCount(), 128);
    // With 128 free, a released name first deletes those 128.
    queries.pop_back();
    EXPECT_EQ(g_TimerQueriesGL.GetFreeNameCount(), 1);
    queries.clear();
}

TEST_F(TimerQueryChainGL, EachQueryReportsTheTimeSinceThePointBeforeIt)
{
    TimerQueryGL first;
    TimerQueryGL second;
    device->BeginTimerQueries();
    EXPECT_TRUE(device->TimerQueriesIsActive());
    first.Measure();
    Draw(400); // between A and B
    second.Measure();
    // Measured in the frame that is still open: no result yet, waiting or not.
    EXPECT_EQ(second.GetElapsed(1), ~0ull);
    EXPECT_EQ(second.GetElapsed(3), ~0ull);
    device->EndTimerQueries();
    EXPECT_FALSE(device->TimerQueriesIsActive());

    const uint64_t startToFirst = first.GetElapsed(1);
    const uint64_t firstToSecond = second.GetElapsed(1);
    EXPECT_NE(startToFirst, ~0ull);
    EXPECT_NE(firstToSecond, ~0ull);
    // All the drawing lies between A and B.
    EXPECT_GT(firstToSecond, startToFirst);
}

TEST_F(TimerQueryChainGL, CollectedResultsShiftOneQueryOnAndAnImplausibleOneIsFlagged)
{
    TimerQueryGL first;
    TimerQueryGL second;
    g_TimerQueriesGL.StoreResult(first, 1000);
    g_TimerQueriesGL.StoreResult(second, 2000);
    EXPECT_EQ(second.GetElapsed(1), 1000u);
    EXPECT_FALSE(gGraphicsCaps.buggyTimerQuery);

    g_TimerQueriesGL.StoreResult(first, 5000000000ull); // five seconds
    EXPECT_TRUE(gGraphicsCaps.buggyTimerQuery);
    EXPECT_EQ(first.GetElapsed(1), 2000u);
}
