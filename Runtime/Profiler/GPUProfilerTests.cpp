// GPU samples through the profiler's frames, on a device whose timer queries report what the
// test sets: the pool, the first sample counted as 0, missing results left out of the frame's
// GPU time, and no samples without timer queries or once they are known to be unreliable.
#include "Runtime/Profiler/GPUProfiler.h"

#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Tests/Framework/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class ScriptedTimerQuery : public GfxTimerQuery
{
public:
    void Measure() override { ++measured; }
    uint64_t GetElapsed(unsigned int flags) override
    {
        lastFlags = flags;
        return result;
    }
    uint64_t result = ~0ull;
    unsigned int lastFlags = 0;
    int measured = 0;
};

class TimerQueryDevice : public RecordingGfxDevice
{
public:
    GfxTimerQuery* CreateTimerQuery() override
    {
        queries.push_back(std::make_unique<ScriptedTimerQuery>());
        return queries.back().get();
    }
    void DeleteTimerQuery(GfxTimerQuery*) override { ++deleted; }
    std::vector<std::unique_ptr<ScriptedTimerQuery>> queries;
    int deleted = 0;
};

class GPUProfilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasTimerQuery = true;
        gGraphicsCaps.buggyTimerQuery = false;
        SetGfxDevice(&m_Device);
        KorvaProfiler::Initialize();
        KorvaProfiler::Get()->SetEnabled(true);
    }
    void TearDown() override
    {
        KorvaProfiler::CleanupGfx();
        KorvaProfiler::Cleanup();
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    // One pass of the player loop with `samples` GPU samples taken inside it.
    static void Pass(int samples)
    {
        KorvaProfiler::RecordPreviousFrame(kProfilerGame);
        KorvaProfiler::StartNewFrame(kProfilerGame);
        for (int i = 0; i < samples; ++i)
            gpu_time_sample();
    }
    static const dynamic_array<ProfilerData::GPUTime>& NewestSamples()
    {
        return KorvaProfiler::Get()->GetFrame(0)->m_ThreadData[0].m_GPUTimeSamples;
    }
    TimerQueryDevice m_Device;
    GraphicsCaps m_SavedCaps;
};
}

TEST_F(GPUProfilerTest, FramesGatherTheirResultsAndRecycleTheQueries)
{
    Pass(2);
    Pass(0);
    // The frame has the two samples and the closing one; the device made a query per sample.
    ASSERT_EQ(NewestSamples().size(), 3u);
    ASSERT_EQ(m_Device.queries.size(), 3u);
    EXPECT_EQ(m_Device.queries[0]->measured, 1);
    m_Device.queries[0]->result = 7000;
    m_Device.queries[1]->result = 2000;
    m_Device.queries[2]->result = ~0ull; // not there yet

    // One pass on, the frame's results are read without waiting as far as they are there.
    Pass(0);
    const ProfilerFrameData* previous = KorvaProfiler::Get()->GetFrame(1);
    ASSERT_NE(previous, nullptr);
    const dynamic_array<ProfilerData::GPUTime>& samples = previous->m_ThreadData[0].m_GPUTimeSamples;
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].gpuTimeInMicroSec, 7);
    EXPECT_EQ(samples[1].gpuTimeInMicroSec, 2);
    EXPECT_EQ(samples[2].gpuTimeInMicroSec, -1);
    EXPECT_EQ(samples[0].timerQuery, nullptr);
    EXPECT_EQ(samples[2].timerQuery, m_Device.queries[2].get());
    EXPECT_EQ(m_Device.queries[2]->lastFlags, 1u);
    ASSERT_EQ(m_Device.queries.size(), 4u);

    // Two passes on, the rest is waited for; the closing sample takes a read query again.
    Pass(0);
    EXPECT_EQ(m_Device.queries[2]->lastFlags, 3u);
    EXPECT_EQ(m_Device.queries.size(), 4u);
}

TEST_F(GPUProfilerTest, FrameTimeCountsTheFirstSampleAsZeroAndLeavesMissingResultsOut)
{
    ScriptedTimerQuery queries[4];
    const uint64_t results[4] = {5000, 3000, ~0ull, 1000};
    dynamic_array<ProfilerData::GPUTime> samples{MemLabelId(kMemProfilerId)};
    for (int i = 0; i < 4; ++i)
    {
        queries[i].result = results[i];
        samples.push_back(ProfilerData::GPUTime{0, &queries[i], -1, 0});
    }
    EXPECT_EQ(GPUProfiler::ComputeGPUTime(samples), 4);
    const int32_t expected[4] = {0, 3, -1, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(samples[(size_t)i].gpuTimeInMicroSec, expected[i]) << "sample " << i;
        EXPECT_EQ(samples[(size_t)i].timerQuery, nullptr) << "sample " << i;
    }
    ProfilerFrameData::GetUnusedTimerQueries().clear(); // the pool holds the test's own queries
}

TEST_F(GPUProfilerTest, AResultNotThereWhenPolledKeepsItsQueryForLater)
{
    dynamic_array<ProfilerData::GPUTime> samples{MemLabelId(kMemProfilerId)};
    ScriptedTimerQuery late;
    samples.push_back(ProfilerData::GPUTime{0, &late, -1, 0});
    EXPECT_TRUE(GPUProfiler::CollectGPUTime(samples, false));
    EXPECT_EQ(late.lastFlags, 1u);
    EXPECT_EQ(samples[0].gpuTimeInMicroSec, -1);
    EXPECT_EQ(samples[0].timerQuery, &late);
    late.result = 4500;
    EXPECT_TRUE(GPUProfiler::CollectGPUTime(samples, false));
    EXPECT_EQ(samples[0].gpuTimeInMicroSec, 4);
    EXPECT_EQ(samples[0].timerQuery, nullptr);
    ProfilerFrameData::GetUnusedTimerQueries().clear(); // the pool holds the test's own query
}

TEST_F(GPUProfilerTest, NoSamplesWithoutTimerQueriesOrOnceTheyAreUnreliable)
{
    const struct
    {
        const char* name;
        bool hasTimerQuery;
        bool buggyTimerQuery;
    } cases[] = {
        {"no timer queries", false, false},
        {"unreliable timer queries", true, true},
    };
    for (const auto& row : cases)
    {
        gGraphicsCaps.hasTimerQuery = row.hasTimerQuery;
        gGraphicsCaps.buggyTimerQuery = row.buggyTimerQuery;
        Pass(3);
        Pass(0);
        EXPECT_TRUE(NewestSamples().empty()) << row.name;
        EXPECT_EQ(KorvaProfiler::Get()->GetFrame(0)->m_TotalGPUTimeInMicroSec, 0u) << row.name;
    }
    EXPECT_TRUE(m_Device.queries.empty());
}
