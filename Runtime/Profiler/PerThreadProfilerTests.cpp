// Tests of one thread's recorder: the shape and times of its sample tree, collector samples,
// the overhead sample, running out of samples and unbalanced ends.
#include "Runtime/Profiler/PerThreadProfiler.h"

#include "Runtime/Profiler/ProfilerTestClock.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Drives one recorder directly on a fake clock and checks what it stores, so every expected
// duration is exact. The fixture begins a frame and turns recording on, and each test then opens
// samples, advances the clock and closes them. Most tests compare the stored tree as text, while
// others look at the extras copied into a frame or at the console log. Tests of the collector
// callback also fill the thread-local slot by hand, because that static function has no other way
// to reach the fixture's recorder.
ProfilerInformation gSampleA("Test.A", kProfilerOther);
ProfilerInformation gSampleB("Test.B", kProfilerOther);
ProfilerInformation gSampleC("Test.C", kProfilerOther);
ProfilerInformation gCostly("Test.Costly [Expensive]", kProfilerPhysics, true);

const char* NameOf(const ProfilerSample& sample)
{
    // The root sample of a frame has no description, so its null pointer must be handled before
    // the name is read.
    return sample.information != nullptr ? sample.information->name : "<root>";
}

// A recorder driven directly, with a frame begun and recording on.
class PerThreadProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock goes in first so that the frame's start time is already taken from it.
        // Activation comes last because a recorder without a begun frame refuses it.
        ProfilerTestClock::Install(5000000000ull);
        m_Recorder.BeginFrame(kProfilerEnabled | kProfilerGame);
        m_Recorder.SetIsActive(true);
    }
    void TearDown() override { ProfilerTestClock::Uninstall(); }

    void Begin(ProfilerInformation& information) { m_Recorder.BeginSample(&information, nullptr); }
    void End() { m_Recorder.EndSample(GetAbsoluteTime()); }
    void Spend(uint64_t microseconds) { ProfilerTestClock::AdvanceMicroseconds(microseconds); }
    // The index is not checked against the sample count; the capacity test relies on this to read
    // the slot just past it.
    const ProfilerSample& Sample(int index) const { return m_Recorder.GetSamples()[index]; }

    // "name/children/duration" for every sample in pre-order.
    std::string Tree() const
    {
        std::string text;
        for (int i = 0; i < m_Recorder.GetSampleCount(); ++i)
        {
            const ProfilerSample& sample = Sample(i);
            // A space follows every sample, the last included, so the expected strings must end in
            // one.
            text += std::string(NameOf(sample)) + "/" + std::to_string(sample.nbChildren) + "/" + std::to_string(sample.timeUS) + " ";
        }
        return text;
    }

    KorvaProfilerPerThread m_Recorder{"Test Thread", false};
};

TEST_F(PerThreadProfilerTest, RecordsNestedSamplesInPreOrderWithTheirTimes)
{
    // Taken before any time is spent, so it equals the start of both the root and the first
    // sample. The profile time is in nanoseconds, hence the division.
    const uint64_t frameStartUS = GetProfileTime(GetAbsoluteTime()) / 1000;
    Begin(gSampleA);
    Spend(100);
    Begin(gSampleB);
    Spend(50);
    End();
    End();
    Spend(10);
    Begin(gSampleC);
    Spend(30);
    End();

    // Test.A includes its child: 100 + 50 = 150. The root still shows 0 because its duration is
    // filled in later, by AddMiscSamplesAfterFrame.
    EXPECT_EQ("<root>/2/0 Test.A/1/150 Test.B/0/50 Test.C/0/30 ", Tree());
    EXPECT_EQ(frameStartUS, Sample(0).startTimeUS);
    EXPECT_EQ(frameStartUS, Sample(1).startTimeUS);
    EXPECT_EQ(frameStartUS + 100, Sample(2).startTimeUS);
    // Test.C starts after 100 + 50 inside Test.A and 10 between the two samples.
    EXPECT_EQ(frameStartUS + 160, Sample(3).startTimeUS);
    // The result is the index just past a sample's subtree: the root spans all four, and Test.A at
    // 1 with its child at 2 leads to 3.
    EXPECT_EQ(4u, SkipSampleRecurse(m_Recorder.GetSamples(), 4, 0));
    EXPECT_EQ(3u, SkipSampleRecurse(m_Recorder.GetSamples(), 4, 1));
    EXPECT_TRUE(m_Recorder.EndFrame());
}

TEST_F(PerThreadProfilerTest, GetActiveSampleCountsFromTheInnermost)
{
    Begin(gSampleA);
    Begin(gSampleB);
    EXPECT_EQ(&gSampleB, m_Recorder.GetActiveSample(0)->information);
    EXPECT_EQ(&gSampleA, m_Recorder.GetActiveSample(1)->information);
    // Depth 2 is the root, a real sample with a null description; depth 3 is past it, so the
    // sample pointer itself is null.
    EXPECT_EQ(nullptr, m_Recorder.GetActiveSample(2)->information);
    EXPECT_EQ(nullptr, m_Recorder.GetActiveSample(3));
}

TEST_F(PerThreadProfilerTest, PendingCollectorTimeBecomesAGCCollectSampleBeforeTheNextSample)
{
    Begin(gSampleA);
    KorvaProfilerPerThread::ms_InstanceTLS = &m_Recorder;
    KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 1, 0);
    Spend(7);
    KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 4, 0);
    // The slot is emptied again at once, since the recorder is a fixture member and the pointer
    // would outlive it.
    KorvaProfilerPerThread::ms_InstanceTLS = nullptr;
    EXPECT_EQ(7000u, m_Recorder.GetPendingCollectorTime());

    Spend(3);
    Begin(gSampleB);
    End();
    End();

    // Opening Test.B is the boundary that turns the pending 7 into a sample, so GC.Collect
    // precedes it. Test.A lasts 7 + 3 = 10.
    EXPECT_EQ("<root>/1/0 Test.A/2/10 GC.Collect/0/7 Test.B/0/0 ", Tree());
    EXPECT_EQ(0u, m_Recorder.GetPendingCollectorTime());
}

TEST_F(PerThreadProfilerTest, CollectorTimePendingAtAnEndIsTheLastChildOfTheClosingSample)
{
    Begin(gSampleA);
    Begin(gSampleB);
    End();
    KorvaProfilerPerThread::ms_InstanceTLS = &m_Recorder;
    KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 1, 0);
    Spend(4);
    KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 4, 0);
    KorvaProfilerPerThread::ms_InstanceTLS = nullptr;
    End();

    // The pending time is written before Test.A closes, which makes it a second child of Test.A
    // and not a sibling.
    EXPECT_EQ("<root>/1/0 Test.A/2/4 Test.B/0/0 GC.Collect/0/4 ", Tree());
}

TEST_F(PerThreadProfilerTest, DeactivatingFlushesPendingCollectorTime)
{
    Begin(gSampleA);
    End();
    KorvaProfilerPerThread::ms_InstanceTLS = &m_Recorder;
    KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 1, 0);
    Spend(12);
    KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 4, 0);
    KorvaProfilerPerThread::ms_InstanceTLS = nullptr;

    // The return value is the resulting state. Test.A is already closed, so the flushed sample
    // lands directly under the root.
    EXPECT_FALSE(m_Recorder.SetIsActive(false));
    EXPECT_EQ("<root>/2/0 Test.A/0/0 GC.Collect/0/12 ", Tree());
}

TEST_F(PerThreadProfilerTest, OverheadCoversWhatNoTopLevelSampleCovers)
{
    Begin(gSampleA);
    Spend(60);
    End();
    Begin(gSampleB);
    Spend(25);
    End();
    Spend(15);

    // The active time is in nanoseconds. It becomes the root's 100 microseconds, and the overhead
    // is 100 - 60 - 25 = 15.
    m_Recorder.AddMiscSamplesAfterFrame(100 * 1000, true);

    EXPECT_EQ("<root>/3/100 Test.A/0/60 Test.B/0/25 Overhead/0/15 ", Tree());
}

TEST_F(PerThreadProfilerTest, OverheadIsZeroWhenTheChildrenAddUpToMoreThanTheRoot)
{
    Begin(gSampleA);
    Spend(80);
    End();
    Begin(gSampleB);
    Spend(70);
    End();

    // Only 100 µs of the frame were active, while its samples measured 150.
    m_Recorder.AddMiscSamplesAfterFrame(100 * 1000, true);

    // The difference would be 100 - 150 = -50, and it is stored as 0.
    EXPECT_EQ("<root>/3/100 Test.A/0/80 Test.B/0/70 Overhead/0/0 ", Tree());
}

TEST_F(PerThreadProfilerTest, OnlyTheFirstThreadGetsAnOverheadSample)
{
    Begin(gSampleA);
    End();
    m_Recorder.AddMiscSamplesAfterFrame(40 * 1000, false);
    // The root still receives its duration; just the extra child is left out.
    EXPECT_EQ("<root>/1/40 Test.A/0/0 ", Tree());
}

TEST_F(PerThreadProfilerTest, WarningSamplesAreListed)
{
    Begin(gSampleA);
    Begin(gCostly);
    End();
    End();
    Begin(gCostly);
    End();

    ProfilerFrameData frame(1, 7);
    m_Recorder.SaveToFrameData(frame);
    const dynamic_array<uint32_t>& warnings = frame.m_ThreadData[0].m_WarningSamples;
    ASSERT_EQ(2u, warnings.size());
    // Entries are sample indices in pre-order: root 0, Test.A 1, then the two costly samples at 2
    // and 3. One description used twice gives two entries.
    EXPECT_EQ(2u, warnings[0]);
    EXPECT_EQ(3u, warnings[1]);
}

int ReadTestInstanceID(const Object* object)
{
    // The pointer is really the address of a test's int, so it may be read back as nothing else.
    return *reinterpret_cast<const int*>(object);
}

TEST_F(PerThreadProfilerTest, SamplesOpenedWithAnObjectRecordItsInstanceID)
{
    const int instanceID = -4242;
    SetProfilerObjectIDFunction(&ReadTestInstanceID);
    Begin(gSampleA);
    m_Recorder.BeginSample(&gSampleB, reinterpret_cast<const Object*>(&instanceID));
    End();
    End();
    // The function is shared by all recorders, so it is removed before another test can meet it.
    SetProfilerObjectIDFunction(nullptr);

    ProfilerFrameData frame(1, 7);
    m_Recorder.SaveToFrameData(frame);
    const dynamic_array<ProfilerData::InstanceID>& objects = frame.m_ThreadData[0].m_InstanceIDSamples;
    // Test.A was opened with a null object and adds no entry.
    ASSERT_EQ(1u, objects.size());
    EXPECT_EQ(2u, objects[0].relatedSampleIndex);
    EXPECT_EQ(instanceID, objects[0].instanceID);
}

TEST_F(PerThreadProfilerTest, EndWithOnlyTheRootOpenIsReportedOnceAndChangesNothing)
{
    Begin(gSampleA);
    End();
    const std::string before = Tree();

    testing::internal::CaptureStdout();
    End();
    End();
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(before, Tree());
    EXPECT_TRUE(m_Recorder.IsUnbalanced());
    const std::string message = "Non matching Profiler.EndSample (BeginSample and EndSample count must match)";
    EXPECT_NE(std::string::npos, log.find(message));
    // Equal first and last positions mean the message was logged once, although two ends were
    // unmatched.
    EXPECT_EQ(log.find(message), log.rfind(message));
    EXPECT_FALSE(m_Recorder.EndFrame());
}

TEST_F(PerThreadProfilerTest, ASampleLeftOpenAtFrameEndMakesTheFrameUnusable)
{
    Begin(gSampleA);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_Recorder.EndFrame());
    // The second call checks that the frame stays unusable without a second message.
    EXPECT_FALSE(m_Recorder.EndFrame());
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string message = "Too many Profiler.BeginSample (BeginSample and EndSample count must match)";
    EXPECT_NE(std::string::npos, log.find(message));
    EXPECT_EQ(log.find(message), log.rfind(message));
}

TEST_F(PerThreadProfilerTest, AFrameWithoutSamplesIsUnusable)
{
    EXPECT_FALSE(m_Recorder.EndFrame());
}

TEST_F(PerThreadProfilerTest, TheSampleTakingTheLastSlotRunsOutAndLaterSamplesShareIt)
{
    const int capacity = kProfilerSampleCapacity;
    // Indices 1 .. capacity - 2 fit.
    for (int i = 1; i <= capacity - 2; ++i)
    {
        Begin(gSampleA);
        End();
    }
    EXPECT_FALSE(m_Recorder.IsOutOfSamples());
    // Index 0 is the root, so capacity - 2 samples bring the count to capacity - 1 and leave one
    // slot free.
    EXPECT_EQ(capacity - 1, m_Recorder.GetSampleCount());

    testing::internal::CaptureStdout();
    // This sample takes the last slot and sets the out-of-samples state. The count no longer
    // advances, so the next sample overwrites the same slot.
    Begin(gSampleB);
    End();
    Begin(gSampleC);
    Spend(9);
    End();
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(m_Recorder.IsOutOfSamples());
    EXPECT_EQ(capacity - 1, m_Recorder.GetSampleCount());
    EXPECT_EQ(&gSampleC, Sample(capacity - 1).information);
    EXPECT_EQ(9u, Sample(capacity - 1).timeUS);
    const std::string message = "The profiler has run out of samples for this frame. This frame will be skipped.";
    EXPECT_NE(std::string::npos, log.find(message));
    EXPECT_EQ(log.find(message), log.rfind(message));
    EXPECT_FALSE(m_Recorder.EndFrame());

    // The next frame starts clean.
    m_Recorder.ClearFrame();
    m_Recorder.BeginFrame(kProfilerEnabled | kProfilerGame);
    m_Recorder.SetIsActive(true);
    Begin(gSampleA);
    End();
    EXPECT_FALSE(m_Recorder.IsOutOfSamples());
    EXPECT_TRUE(m_Recorder.EndFrame());
}

TEST_F(PerThreadProfilerTest, DeepModeReservesTheLargerCapacity)
{
    KorvaProfilerPerThread deep("Deep", false);
    deep.BeginFrame(kProfilerEnabled | kProfilerDeepScripts);
    deep.SetIsActive(true);
    for (int i = 0; i < kProfilerSampleCapacity + 10; ++i)
    {
        deep.BeginSample(&gSampleA, nullptr);
        deep.EndSample(GetAbsoluteTime());
    }
    EXPECT_FALSE(deep.IsOutOfSamples());
    // The loop's kProfilerSampleCapacity + 10 samples plus the root.
    EXPECT_EQ(kProfilerSampleCapacity + 11, deep.GetSampleCount());
}

TEST_F(PerThreadProfilerTest, ClearedRecorderIsInactiveUntilANewFrameBegins)
{
    m_Recorder.ClearFrame();
    EXPECT_FALSE(m_Recorder.GetIsActive());
    EXPECT_FALSE(m_Recorder.SetIsActive(true));
    m_Recorder.BeginFrame(kProfilerEnabled | kProfilerGame);
    EXPECT_TRUE(m_Recorder.SetIsActive(true));
}

TEST_F(PerThreadProfilerTest, DescriptionsByNameAreMadeOnceAndNameTheirKey)
{
    ProfilerInformation* first = m_Recorder.GetProfilerInformation("Script.Sample", 1, 0, false);
    // The name alone is the key: the differing group, flags and warning are ignored, and the first
    // description comes back unchanged.
    ProfilerInformation* again = m_Recorder.GetProfilerInformation("Script.Sample", 5, 2, true);
    ProfilerInformation* other = m_Recorder.GetProfilerInformation("Script.Other", 3, 1, true);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_STREQ("Script.Sample", first->name);
    EXPECT_EQ(1u, first->group);
    // Group 3 gives 0x30000, flags 1 give 0x100 and the warning adds 1.
    EXPECT_EQ(0x00030101u, other->GetPackedFlags());
}
}
