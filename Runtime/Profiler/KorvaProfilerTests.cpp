// Tests of profiler frames driven as the player loop drives them: which frames are kept, the
// sample trees saved per thread, when frames are logged, and the frame log itself.
#include "Runtime/Profiler/KorvaProfiler.h"

#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerTestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
// These tests drive the profiler through its fixture. Each Pass closes the frame the last Pass
// opened, opens a new one and runs the work given, so what a frame recorded can be checked only
// after one more Pass. Time moves only when a test advances the installed clock, which makes the
// expected microseconds exact. Sample trees are compared as text built by TreeOf, and log files as
// the whole text ReadFile returns. Tests with a second thread order the two sides with
// StepHandOver.
ProfilerInformation gUpdate("Test.Update", kProfilerScripts);
ProfilerInformation gRender("Test.Render", kProfilerRender);
ProfilerInformation gJob("Test.Job", kProfilerOther);

// Writes the samples in stored order, parents before their children, as name/child
// count/microseconds with a space after each. The nesting follows from the counts: "A/1/150 B/0/50
// C/0/30 " puts B inside A and C beside A. A sample without information is shown as the root.
std::string TreeOf(const ProfilerFrameData::ThreadData& thread)
{
    std::string text;
    for (const ProfilerSample& sample : thread.m_AllSamples)
        text += std::string(sample.information != nullptr ? sample.information->name : "<root>") + "/"
            + std::to_string(sample.nbChildren) + "/" + std::to_string(sample.timeUS) + " ";
    return text;
}

// A file that does not exist gives an empty string, just as an empty file does, so tests can
// compare before anything has been logged.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The test's thread and one it starts take turns by numbered steps; a wait gives up after ten
// seconds, so a broken hand-over fails the test instead of hanging it.
class StepHandOver
{
public:
    bool WaitFor(int wanted)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The test is for a step at or beyond the wanted one, so an advance made before the wait
        // began is not missed. The result is false when ten seconds pass without the step being
        // reached.
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Step >= wanted; });
    }
    void AdvanceTo(int next)
    {
        // Holding the mutex also orders memory: whatever a thread wrote before AdvanceTo can be
        // read by the other thread once its WaitFor for that step returns true.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Step = next;
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Step = 0;
};

int CountLines(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// A started profiler on the test's thread, enabled from the next frame, on a hand-moved clock.
class KorvaProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock goes in before the profiler exists, so its frames are timed by the test clock
        // from the start. 3000000000 ns is the 3000000 us that the first frame reports as its
        // start time.
        ProfilerTestClock::Install(3000000000ull);
        KorvaProfiler::Initialize();
        m_Profiler = KorvaProfiler::Get();
        m_Profiler->SetEnabled(true);
    }
    void TearDown() override
    {
        KorvaProfiler::Cleanup();
        ProfilerTestClock::Uninstall();
        // The files go last, after the profiler that may write them is gone. Both names from
        // TempPath are tried, and unlink failing on one that was not created does no harm.
        for (const std::string& path : m_Files)
            unlink(path.c_str());
    }

    // One pass of the player loop: close the previous profiler frame, open the next, then work.
    void Pass(const std::function<void()>& work = [] {})
    {
        // On the first pass no frame is open yet, so there is nothing to close and the
        // end-of-frame value stays 0.
        KorvaProfiler::RecordPreviousFrame(kProfilerGame);
        KorvaProfiler::StartNewFrame(kProfilerGame);
        work();
    }

    // Being static, this can be called from the captureless lambdas that the tests hand to Pass.
    // It records on the calling thread, so worker threads use it too.
    static void Sample(ProfilerInformation& information, uint64_t microseconds)
    {
        profiler_begin(&information, nullptr);
        ProfilerTestClock::AdvanceMicroseconds(microseconds);
        profiler_end();
    }

    std::string TempPath(const char* name)
    {
        // The process ID keeps test processes running side by side from sharing a file.
        std::string path = testing::TempDir() + "korva_profiler_" + std::to_string(getpid()) + "_" + name;
        m_Files.push_back(path);
        // The binary log is written beside the text log under this suffix, so it has to be removed
        // as well.
        m_Files.push_back(path + ".data");
        return path;
    }

    KorvaProfiler* m_Profiler = nullptr;
    std::vector<std::string> m_Files;
};

TEST_F(KorvaProfilerTest, KeptFrameHoldsTheMainThreadTreeWithOverheadClosingIt)
{
    // Update holds 100 us of its own and the nested 50 us of Render, 150 in all. With the second
    // Render's 30 and the 20 spent outside any sample, the root comes to 200, and the uncovered
    // 200 - 150 - 30 = 20 becomes the closing Overhead sample.
    Pass([] {
        profiler_begin(&gUpdate, nullptr);
        ProfilerTestClock::AdvanceMicroseconds(100);
        Sample(gRender, 50);
        profiler_end();
        Sample(gRender, 30);
        ProfilerTestClock::AdvanceMicroseconds(20);
    });
    // Closes the frame sampled above, which makes it GetFrame(0).
    Pass();

    ASSERT_NE(0u, m_Profiler->GetEndFrameValue() & (uint32_t)kProfilerFrameKeptBit);
    const ProfilerFrameData* frame = m_Profiler->GetFrame(0);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(m_Profiler->GetEndFrameValue() & ~(uint32_t)kProfilerFrameKeptBit, frame->m_FrameID);
    ASSERT_EQ(1, frame->m_ThreadCount);
    EXPECT_EQ("Main Thread", std::string(frame->m_ThreadData[0].m_ThreadName.c_str()));
    EXPECT_EQ("<root>/3/200 Test.Update/1/150 Test.Render/0/50 Test.Render/0/30 Overhead/0/20 ", TreeOf(frame->m_ThreadData[0]));
    EXPECT_EQ(200u, frame->m_TotalCPUTimeInMicroSec);
    EXPECT_EQ(3000000u, frame->m_StartTimeUS);

    dynamic_array<int> children{MemLabelId(kMemProfilerId)};
    // Only direct children are wanted. The samples are root 0, Update 1, its Render 2, the second
    // Render 3 and Overhead 4, so index 2 has to be passed over as part of Update.
    frame->m_ThreadData[0].ExtractAllChildSamples(0, children);
    ASSERT_EQ(3u, children.size());
    EXPECT_EQ(1, children[0]);
    EXPECT_EQ(3, children[1]);
    EXPECT_EQ(4, children[2]);
}

TEST_F(KorvaProfilerTest, EnablingAndDisablingBeforeAFrameBeginsRecordsNothing)
{
    // SetUp has already enabled the profiler, but no frame has begun since, so this later call is
    // the one the first frame begin sees.
    m_Profiler->SetEnabled(false);
    Pass([] { Sample(gUpdate, 10); });
    Pass([] { Sample(gUpdate, 10); });
    Pass();
    EXPECT_EQ(nullptr, m_Profiler->GetFrame(0));
    EXPECT_EQ(0u, m_Profiler->GetEndFrameValue());
    EXPECT_EQ(0, KorvaProfilerPerThread::Get()->GetSampleCount());
}

TEST_F(KorvaProfilerTest, CollectorTimeAtFrameEndIsAChildOfTheRootBeforeOverhead)
{
    Pass([] {
        Sample(gUpdate, 40);
        // The time between the two callback calls must show up as a sample although no
        // profiler_begin ran for it. Update's 40 and these 25 us make up the whole root of 65,
        // which leaves Overhead at 0.
        KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 1, 0);
        ProfilerTestClock::AdvanceMicroseconds(25);
        KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 4, 0);
    });
    Pass();
    const ProfilerFrameData* frame = m_Profiler->GetFrame(0);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("<root>/3/65 Test.Update/0/40 GC.Collect/0/25 Overhead/0/0 ", TreeOf(frame->m_ThreadData[0]));
}

TEST_F(KorvaProfilerTest, OverheadIsClampedWhenSamplesOutlastTheActiveTime)
{
    // The root counts active time, 10 + 10 = 20 us, while the open sample runs through the pause
    // and reaches 1020. Active time minus samples would be -1000, so Overhead has to stop at 0
    // instead of wrapping round.
    Pass([] {
        profiler_begin(&gUpdate, nullptr);
        ProfilerTestClock::AdvanceMicroseconds(10);
        // Time spent while profiling is switched off still counts in the open sample.
        profiler_end_mode(kProfilerGame);
        ProfilerTestClock::AdvanceMicroseconds(1000);
        profiler_start_mode(kProfilerGame);
        ProfilerTestClock::AdvanceMicroseconds(10);
        profiler_end();
    });
    Pass();
    const ProfilerFrameData* frame = m_Profiler->GetFrame(0);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("<root>/2/20 Test.Update/0/1020 Overhead/0/0 ", TreeOf(frame->m_ThreadData[0]));
}

// One way to make a frame unusable. The message is the text expected in the log, or null where the
// log is not checked.
struct SkippedFrameCase
{
    const char* name;
    std::function<void()> work;
    const char* message;
};

TEST_F(KorvaProfilerTest, UnusableFramesAreSkippedAndLeaveTheKeptFramesAlone)
{
    // Each row spoils a frame in a different way: no samples, a begin without an end, an end
    // without a begin, and more samples than the recorder can hold. The last uses zero-length
    // samples, so only their number matters.
    const SkippedFrameCase cases[] = {
        {"nothing sampled", [] {}, nullptr},
        {"sample left open", [] { profiler_begin(&gUpdate, nullptr); },
            "Too many Profiler.BeginSample (BeginSample and EndSample count must match)"},
        {"end without begin", [] { Sample(gUpdate, 5); profiler_end(); },
            "Non matching Profiler.EndSample (BeginSample and EndSample count must match)"},
        {"out of samples", [] { for (int i = 0; i < kProfilerSampleCapacity; ++i) Sample(gJob, 0); },
            "The profiler has run out of samples for this frame. This frame will be skipped."},
    };

    Pass([] { Sample(gUpdate, 10); });
    Pass();
    const ProfilerFrameData* kept = m_Profiler->GetFrame(0);
    ASSERT_NE(nullptr, kept);
    // The text is copied because the frame object behind the pointer is filled again later in the
    // test.
    const std::string keptTree = TreeOf(kept->m_ThreadData[0]);

    for (const SkippedFrameCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Capture covers just the spoiled frame and its closing pass, so the search below cannot
        // find a message left by an earlier row.
        testing::internal::CaptureStdout();
        Pass(row.work);
        Pass();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0u, m_Profiler->GetEndFrameValue());
        // A skipped frame must not take over a frame object: both the pointer and the tree it
        // holds stay as they were.
        EXPECT_EQ(kept, m_Profiler->GetFrame(0));
        EXPECT_EQ(keptTree, TreeOf(m_Profiler->GetFrame(0)->m_ThreadData[0]));
        if (row.message != nullptr)
        {
            EXPECT_NE(std::string::npos, log.find(row.message));
            // The first and last match being the same position means that the message was logged
            // once, even where several samples could have raised it.
            EXPECT_EQ(log.find(row.message), log.rfind(row.message));
        }

        // The frame after a skipped one starts clean and is kept.
        Pass([] { Sample(gRender, 3); });
        Pass();
        EXPECT_NE(0u, m_Profiler->GetEndFrameValue());
        ASSERT_NE(nullptr, m_Profiler->GetFrame(0));
        EXPECT_EQ("<root>/2/3 Test.Render/0/3 Overhead/0/0 ", TreeOf(m_Profiler->GetFrame(0)->m_ThreadData[0]));
        kept = m_Profiler->GetFrame(0);
        // Recording the 10 us Update frame again brings back the tree in keptTree, so the next row
        // starts from the same state as the first.
        Pass([] { Sample(gUpdate, 10); });
        Pass();
        // The pointer has to be fetched again, because each kept frame moves to the other of the
        // two frame objects.
        kept = m_Profiler->GetFrame(0);
        EXPECT_EQ(keptTree, TreeOf(kept->m_ThreadData[0]));
    }
}

TEST_F(KorvaProfilerTest, TwoFrameObjectsAlternateAndKeepTheirIDs)
{
    uint32_t ids[4];
    for (uint32_t& id : ids)
    {
        // The value read after a pass belongs to the frame of the pass before it, so ids[1]
        // describes the work of the first iteration.
        Pass([] { Sample(gUpdate, 1); });
        id = m_Profiler->GetEndFrameValue();
    }
    // ids[0] belongs to the pass before any frame ended.
    Pass();
    const uint32_t last = m_Profiler->GetEndFrameValue();
    EXPECT_EQ(0u, ids[0]);
    // With bit 31 removed the IDs run 2, 3, 2, 3: a frame object gets its ID once and keeps it
    // when it is filled again.
    EXPECT_EQ(0x80000002u, ids[1]);
    EXPECT_EQ(0x80000003u, ids[2]);
    EXPECT_EQ(0x80000002u, ids[3]);
    EXPECT_EQ(0x80000003u, last);
}

TEST_F(KorvaProfilerTest, AFrameIsLoggedAtTheEndOfTheSecondPassAfterIt)
{
    const std::string path = TempPath("timing.txt");
    m_Profiler->SetLogPath(KorvaStr(path.c_str()));
    // Only pass 0 takes 100 us, and 1000000 / 100 gives the 10000.0 in the line. The later 50 us
    // frames would give 20000.0, so the figure shows which frame was logged as well as when.
    const char* expected[] = {"", "", "", " -- Frame 1 Framerate: 10000.0 [Very Good Framerate]\n"};
    for (int pass = 0; pass < 4; ++pass)
    {
        SCOPED_TRACE(pass);
        Pass([pass] { Sample(gUpdate, pass == 0 ? 100 : 50); });
        EXPECT_EQ(std::string(expected[pass]), ReadFile(path));
    }
}

TEST_F(KorvaProfilerTest, RecorderOfAnotherThreadSavesItsOwnTree)
{
    // Step 1 means the worker's recorder exists, 2 that a frame is open, 3 that the worker has
    // sampled, and 4 that the frame has been closed and the recorder may go.
    StepHandOver steps;

    std::thread worker([&] {
        KorvaProfilerPerThread::Initialize("Worker", false);
        steps.AdvanceTo(1);
        if (steps.WaitFor(2))
        {
            profiler_begin(&gJob, nullptr);
            Sample(gRender, 0);
            profiler_end();
        }
        // The step advances even if the wait above gave up, so the main thread can go on to its
        // own checks.
        steps.AdvanceTo(3);
        steps.WaitFor(4);
        KorvaProfilerPerThread::Cleanup();
    });

    ASSERT_TRUE(steps.WaitFor(1));
    EXPECT_EQ(2, m_Profiler->GetThreadCount());
    Pass([] { Sample(gUpdate, 10); });
    steps.AdvanceTo(2);
    ASSERT_TRUE(steps.WaitFor(3));
    // The worker is still waiting for step 4, so its recorder is in the list while this pass
    // closes the frame and saves its tree.
    Pass();
    steps.AdvanceTo(4);
    worker.join();
    EXPECT_EQ(1, m_Profiler->GetThreadCount());

    // Read after the worker has removed its recorder: the frame holds its own copy of the tree and
    // the thread name.
    const ProfilerFrameData* frame = m_Profiler->GetFrame(0);
    ASSERT_NE(nullptr, frame);
    ASSERT_EQ(2, frame->m_ThreadCount);
    EXPECT_EQ("<root>/2/10 Test.Update/0/10 Overhead/0/0 ", TreeOf(frame->m_ThreadData[0]));
    EXPECT_EQ("Worker", std::string(frame->m_ThreadData[1].m_ThreadName.c_str()));
    // Not the first thread: no overhead sample.
    EXPECT_EQ("<root>/1/10 Test.Job/1/0 Test.Render/0/0 ", TreeOf(frame->m_ThreadData[1]));
}

TEST_F(KorvaProfilerTest, SeparateThreadSavesIntoTheFrameItIsTold)
{
    StepHandOver steps;
    // Shared without a lock of its own. The main thread sets it before AdvanceTo(4) and the render
    // thread reads it after WaitFor(4), which orders the two.
    uint32_t frameValue = 0;

    std::thread renderThread([&] {
        KorvaProfilerPerThread::Initialize("Render Thread", true);
        steps.AdvanceTo(1);
        if (steps.WaitFor(2))
        {
            // A separate thread opens its own frame and switches sampling on and off itself; the
            // main thread's Pass does neither for it.
            profiler_begin_frame_seperate_thread(kProfilerEnabled | kProfilerGame);
            profiler_set_active_seperate_thread(true);
            Sample(gRender, 0);
            Sample(gRender, 0);
            profiler_set_active_seperate_thread(false);
        }
        steps.AdvanceTo(3);
        // The main thread must close its frame first, since the value passed here names the kept
        // frame that this thread's samples go into.
        if (steps.WaitFor(4))
            profiler_end_frame_seperate_thread((int)frameValue);
        steps.AdvanceTo(5);
        steps.WaitFor(6);
        KorvaProfilerPerThread::Cleanup();
    });

    ASSERT_TRUE(steps.WaitFor(1));
    Pass([] { Sample(gUpdate, 10); });
    steps.AdvanceTo(2);
    ASSERT_TRUE(steps.WaitFor(3));
    Pass();
    frameValue = m_Profiler->GetEndFrameValue();
    ASSERT_NE(0u, frameValue & (uint32_t)kProfilerFrameKeptBit);
    // The main thread's frame end does not touch the separate thread's entry.
    EXPECT_EQ("<no data this frame>", std::string(m_Profiler->GetFrame(0)->m_ThreadData[1].m_ThreadName.c_str()));
    steps.AdvanceTo(4);
    ASSERT_TRUE(steps.WaitFor(5));
    steps.AdvanceTo(6);
    renderThread.join();

    // The thread has been joined, so its save is complete. It went into the same frame that was
    // checked before step 4, filling the entry that had held the placeholder name.
    const ProfilerFrameData::ThreadData& saved = m_Profiler->GetFrame(0)->m_ThreadData[1];
    EXPECT_EQ("Render Thread", std::string(saved.m_ThreadName.c_str()));
    EXPECT_EQ("<root>/2/0 Test.Render/0/0 Test.Render/0/0 ", TreeOf(saved));
}

// A root time and the log line it must produce. The rate is 1000000 divided by the microseconds,
// so 45000 gives 22.2.
struct RatingCase
{
    uint32_t rootMicroseconds;
    const char* line;
};

TEST_F(KorvaProfilerTest, LogFrameRatesTheFramerate)
{
    // 10.0 is already Low and 25.0 already Good. A zero root time gives an infinite rate, which
    // still gets a line. The frame numbers rise with each row, as all rows go to one log.
    const RatingCase cases[] = {
        {200000, " -- Frame 1 Framerate: 5.0 [Very Low Framerate]\n"},
        {100000, " -- Frame 2 Framerate: 10.0 [Low Framerate]\n"},
        {45000, " -- Frame 3 Framerate: 22.2 [Okay Framerate]\n"},
        {40000, " -- Frame 4 Framerate: 25.0 [Good Framerate]\n"},
        {25000, " -- Frame 5 Framerate: 40.0 [Very Good Framerate]\n"},
        {0, " -- Frame 6 Framerate: inf [Very Good Framerate]\n"},
    };
    const std::string path = TempPath("rating.txt");
    m_Profiler->SetLogPath(KorvaStr(path.c_str()));
    std::string expected;
    for (const RatingCase& row : cases)
    {
        SCOPED_TRACE(row.rootMicroseconds);
        // The line counts logged frames, so the 9 given here does not appear in it.
        ProfilerFrameData frame(1, 9);
        frame.m_ThreadData[0].m_AllSamples.push_back(ProfilerSample{0, row.rootMicroseconds, nullptr, 0});
        m_Profiler->LogFrame(frame);
        expected += row.line;
        // Comparing the whole file after each call also checks that a line has reached the disk by
        // the time LogFrame returns.
        EXPECT_EQ(expected, ReadFile(path));
    }

    // A frame whose first thread has no samples is not rated.
    ProfilerFrameData empty(1, 10);
    m_Profiler->LogFrame(empty);
    EXPECT_EQ(expected, ReadFile(path));
}

TEST_F(KorvaProfilerTest, SameLogPathKeepsTheFileAndAnotherRestartsNumbering)
{
    const std::string first = TempPath("first.txt");
    const std::string second = TempPath("second.txt");
    ProfilerFrameData frame(1, 9);
    frame.m_ThreadData[0].m_AllSamples.push_back(ProfilerSample{0, 1000, nullptr, 0});

    m_Profiler->SetLogPath(KorvaStr(first.c_str()));
    m_Profiler->LogFrame(frame);
    // Setting the path already in use must neither empty the file nor restart the count, so the
    // next line is Frame 2.
    m_Profiler->SetLogPath(KorvaStr(first.c_str()));
    m_Profiler->LogFrame(frame);
    EXPECT_EQ(" -- Frame 1 Framerate: 1000.0 [Very Good Framerate]\n -- Frame 2 Framerate: 1000.0 [Very Good Framerate]\n", ReadFile(first));

    m_Profiler->SetLogPath(KorvaStr(second.c_str()));
    m_Profiler->LogFrame(frame);
    EXPECT_EQ(" -- Frame 1 Framerate: 1000.0 [Very Good Framerate]\n", ReadFile(second));

    // A default-constructed path turns logging off, and the last LogFrame must leave both files at
    // their earlier line counts.
    m_Profiler->SetLogPath(KorvaStr());
    m_Profiler->LogFrame(frame);
    EXPECT_EQ(2, CountLines(ReadFile(first)));
    EXPECT_EQ(1, CountLines(ReadFile(second)));
}

TEST_F(KorvaProfilerTest, BinaryLogHoldsSizeThreadCountAndTheFrameRecord)
{
    const std::string path = TempPath("binary.txt");
    m_Profiler->SetLogPath(KorvaStr(path.c_str()));
    ProfilerFrameData frame(1, 9);
    frame.m_ThreadData[0].m_AllSamples.push_back(ProfilerSample{0, 1000, nullptr, 0});

    m_Profiler->LogFrame(frame);
    // With the binary log at its default of off, the frame goes to the text log alone.
    EXPECT_EQ("", ReadFile(path + ".data"));

    m_Profiler->SetBinaryLogEnabled(true);
    m_Profiler->LogFrame(frame);
    const std::string binary = ReadFile(path + ".data");

    dynamic_array<int> record{MemLabelId(kMemProfilerId)};
    KorvaProfiler::SerializeFrameData(frame, record);
    // Two 4-byte fields come first, the record's size in bytes and the thread count. The record
    // follows as 4-byte ints, which is why its element count is multiplied by 4.
    ASSERT_EQ(8 + record.size() * 4, binary.size());
    uint32_t size;
    int32_t threads;
    memcpy(&size, binary.data(), 4);
    memcpy(&threads, binary.data() + 4, 4);
    EXPECT_EQ(record.size() * 4, size);
    EXPECT_EQ(1, threads);
    EXPECT_EQ(0, memcmp(binary.data() + 8, record.data(), size));
}

TEST_F(KorvaProfilerTest, AThreadKeepsItsOneRecorder)
{
    KorvaProfilerPerThread* first = KorvaProfilerPerThread::Get();
    // A second Initialize on a thread that already has a recorder must neither replace it nor add
    // another to the list.
    KorvaProfilerPerThread::Initialize("Main Thread again", false);
    EXPECT_EQ(first, KorvaProfilerPerThread::Get());
    EXPECT_EQ(1, m_Profiler->GetThreadCount());
}

// A plain TEST without the fixture, so no profiler is created. It also relies on the fixture's
// TearDown having removed the singleton after earlier tests.
TEST(KorvaProfilerWithoutInstance, EntryPointsDoNothing)
{
    ASSERT_EQ(nullptr, KorvaProfiler::Get());
    EXPECT_FALSE(KorvaProfiler::StartNewFrame(kProfilerGame));
    KorvaProfiler::RecordPreviousFrame(kProfilerGame);
    profiler_begin(&gUpdate, nullptr);
    profiler_end();
    profiler_begin_frame_seperate_thread(kProfilerEnabled);
    profiler_end_frame_seperate_thread(0);
    profiler_set_active_seperate_thread(true);
    profiler_initialize_thread("Loader", false);
    // Without a profiler to join, initializing a thread leaves it with no recorder, and the
    // cleanup below must cope with that.
    EXPECT_EQ(nullptr, KorvaProfilerPerThread::Get());
    profiler_cleanup_thread();
}
}
