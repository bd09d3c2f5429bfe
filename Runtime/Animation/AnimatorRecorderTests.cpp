// The Animator's recorder modes through whole frames: recording after each write, restoring a
// frame by time with the offset the next pass advances by, the mode refusals and their
// warnings, rewinding at a negative speed, and a restore whose block cannot be had.
#include "Runtime/Animation/Animator.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimatorTestFixture.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Tests/Framework/TestLogCapture.h"

namespace AnimatorRecorderTests
{
// Gives nothing: a block that cannot be had.
class RefusingAllocator : public kinetra::memory::Allocator
{
public:
    // A null result is what makes CopyBlob come back without a block, which drives the recorder's
    // fallback paths.
    void* Allocate(size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
};

// This text is also the beginning of the next one, so a prefix match alone cannot tell the two
// warnings apart.
const char* const kNoDataAtTime = "Animator Recorder does not have recorded data at given time";
const char* const kNoDataAfter = "Animator Recorder does not have recorded data at given time, Animator will update based on current AnimatorParameters";
const char* const kCannotRewind = "Cannot rewind Animator Recorder anymore. No more recorded data";

class AnimatorRecorder : public AnimatorTest::AnimatorFixture
{
protected:
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        // Makes each time update worth 0.1 s whatever the real clock says; the expected times in
        // these tests build on that step.
        GetTimeManager().SetCaptureFramerate(10);
        m_Root = Node("Walker");
        m_Animator = AddAnimator(*m_Root, MakeController({ MakeSampleClip() }));
        ASSERT_TRUE(m_Animator->IsInitialize());
    }

    // Runs only the time update and the two animator passes, in loop order: evaluation and move
    // first, then retargeting, IK and the write, after which a frame is recorded.
    void Frame()
    {
        GetTimeManager().Update();
        CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorUpdateFKMove);
        CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite);
    }

    // Frames at 0, 0.1 and 0.2 s, the object at x = 1, 2 and 3 while each is recorded.
    void RecordThreeFrames()
    {
        m_Animator->StartRecording(0);
        for (int i = 1; i <= 3; ++i)
        {
            // A different x for each frame lets a restored memory be recognised by its position
            // alone.
            m_Root->SetPosition(Vector3f((float)i, 0.0f, 0.0f));
            Frame();
        }
        m_Animator->StopRecording();
    }

    // Reads the live avatar memory directly, so a restore can be checked before any pass has run
    // on it.
    float MemoryX() const { return m_Animator->GetDataSet().m_AvatarMemory->m_AvatarX.t.x; }

    Transform* m_Root = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(AnimatorRecorder, RecordingKeepsOneFramePerWriteWithScaledTimes)
{
    m_Animator->StartRecording(0);
    // With no frames recorded, both ends of the range read -1.
    EXPECT_EQ(m_Animator->GetRecorderStartTime(), -1.0f);
    EXPECT_EQ(m_Animator->GetRecorderStopTime(), -1.0f);
    // The memory is one block from here on.
    EXPECT_NE(m_Animator->GetDataSet().m_AvatarMemorySize, 0u);
    // The set keeps its own pointer to the controller memory, and it has to follow the move into
    // the block or parameter and state queries would read the freed tree.
    EXPECT_EQ(m_Animator->GetDataSet().m_ControllerMemory, m_Animator->GetDataSet().m_AvatarMemory->m_ControllerMemory.Get());
    m_Animator->SetSpeed(2.0f);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(m_Animator->GetRecorderStartTime(), 0.0f);
    // Each step counts 0.1 * 2 = 0.2 s and the first frame sits at 0, so three frames end at 0.4
    // while the clip itself has reached 0.6.
    EXPECT_NEAR(m_Animator->GetRecorderStopTime(), 0.4f, 1e-5f);
    EXPECT_EQ(m_Animator->GetAvatarPlayback().GetFrames().size(), 3u);
    // The evaluation goes on as before on the single block.
    EXPECT_NEAR(ClipTime(*m_Animator), 0.6f, 1e-5f);
    // Stopping keeps the frames; a new recording drops them.
    m_Animator->StopPlayback();
    // StopPlayback ends a recording too, because it sets the mode to off without looking at the
    // current one.
    EXPECT_EQ(m_Animator->GetRecorderMode(), Animator::kRecorderOff);
    Frame();
    EXPECT_EQ(m_Animator->GetAvatarPlayback().GetFrames().size(), 3u);
    m_Animator->StartRecording(0);
    EXPECT_TRUE(m_Animator->GetAvatarPlayback().GetFrames().empty());
}

TEST_F(AnimatorRecorder, SetPlaybackTimeRestoresTheFrameAtOrBeforeItWithTheRemainderAsOffset)
{
    RecordThreeFrames();
    m_Animator->StartPlayback();
    // With frames at 0, 0.1 and 0.2, a time of 0.15 picks the frame at 0.1 and leaves 0.05. Past
    // the end, 0.5 picks the last frame and leaves 0.3. Before the start, -1 falls back to the
    // first frame, and the offset becomes -1 - 0 = -1.
    const struct
    {
        float time;
        float x;
        float offset;
        const char* warning;
    } rows[] = {
        { 0.15f, 2.0f, 0.05f, nullptr },
        { 0.1f, 2.0f, 0.0f, nullptr },
        { 0.5f, 3.0f, 0.3f, kNoDataAfter },
        { -1.0f, 1.0f, -1.0f, kNoDataAtTime },
    };
    for (const auto& row : rows)
    {
        // A fresh capture for each row keeps one row's warning out of the next row's count.
        TestLogCapture log;
        m_Animator->SetPlaybackTime(row.time);
        EXPECT_EQ(MemoryX(), row.x) << "time " << row.time;
        EXPECT_NEAR(m_Animator->GetPlaybackDeltaTime(), row.offset, 1e-5f) << "time " << row.time;
        // The time reads back as requested, not as the time of the frame that was found.
        EXPECT_EQ(m_Animator->GetPlaybackTime(), row.time);
        const std::vector<std::string> lines = log.GetLines();
        if (row.warning == nullptr)
            EXPECT_TRUE(lines.empty()) << "time " << row.time;
        else
        {
            ASSERT_EQ(lines.size(), 1u) << "time " << row.time;
            EXPECT_EQ(lines[0].rfind(row.warning, 0), 0u) << lines[0];
            // The longer warning also passes the prefix check for the shorter one, so its extra
            // ending must be present exactly when it is expected.
            EXPECT_EQ(lines[0].find("AnimatorParameters") != std::string::npos, std::string(row.warning) == kNoDataAfter) << lines[0];
        }
    }
}

TEST_F(AnimatorRecorder, APlayedBackAnimatorMovesOnlyOnSetPlaybackTimeAndStandsWhereItWasRecorded)
{
    RecordThreeFrames();
    // Recorded after the evaluations of 0.1, 0.2 and 0.3 s of clip time.
    m_Animator->StartPlayback();
    // Moved far away so that only the restored memory can bring the object back to its recorded
    // place.
    m_Root->SetPosition(Vector3f(50.0f, 0.0f, 0.0f));
    m_Animator->SetPlaybackTime(0.15f);
    Frame();
    // The frame at 0.1 holds clip time 0.2, and the offset of 0.05 is added by the next pass.
    EXPECT_NEAR(ClipTime(*m_Animator), 0.25f, 1e-5f);
    EXPECT_EQ(m_Root->GetPosition(), Vector3f(2.0f, 0.0f, 0.0f));
    Frame();
    Frame();
    // Further frames leave the clip at 0.25: the offset is used up once and the frame's own delta
    // does not count during playback.
    EXPECT_NEAR(ClipTime(*m_Animator), 0.25f, 1e-5f);
    m_Animator->SetPlaybackTime(0.0f);
    Frame();
    // The frame at 0 was recorded after the first evaluation, so it holds clip time 0.1, and here
    // the offset is zero.
    EXPECT_NEAR(ClipTime(*m_Animator), 0.1f, 1e-5f);
    EXPECT_EQ(m_Root->GetPosition(), Vector3f(1.0f, 0.0f, 0.0f));
    // Back to normal evaluation from the restored state.
    m_Animator->StopPlayback();
    Frame();
    // One ordinary step of 0.1 on top of the restored 0.1.
    EXPECT_NEAR(ClipTime(*m_Animator), 0.2f, 1e-5f);
}

TEST_F(AnimatorRecorder, ModeRefusalsWarnOnlyWhileLoggingAndChangeNothing)
{
    RecordThreeFrames();
    for (bool logWarnings : { true, false })
    {
        m_Animator->SetLogWarnings(logWarnings);
        // Sets the mode to off, so that the two playback time calls below are refused.
        m_Animator->StopPlayback();
        TestLogCapture log;
        EXPECT_EQ(m_Animator->GetPlaybackTime(), -1.0f);
        m_Animator->SetPlaybackTime(0.1f);
        EXPECT_EQ(m_Animator->GetPlaybackDeltaTime(), 0.0f);
        m_Animator->StartPlayback();
        // The refusal returns before the recording is initialised with the new frame count, which
        // is why the frames are still there.
        m_Animator->StartRecording(5);
        EXPECT_EQ(m_Animator->GetRecorderMode(), Animator::kRecorderPlayback);
        // The earlier recording survives the refused start.
        EXPECT_EQ(m_Animator->GetAvatarPlayback().GetFrames().size(), 3u);
        m_Animator->StopPlayback();
        std::vector<std::string> expected = {
            "Can't call GetPlaybackTime while not in playback mode. You must call StartPlayback before.",
            "Can't call SetPlaybackTime while not in playback mode. You must call StartPlayback before.",
            "Can't call StartRecording while in playback mode. You must call StopPlayback.",
        };
        // Accepted now that the mode is off, and it drops the three frames; the StartPlayback
        // after it is the call that gets refused.
        m_Animator->StartRecording(5);
        m_Animator->StartPlayback();
        EXPECT_EQ(m_Animator->GetRecorderMode(), Animator::kRecorderRecord);
        expected.push_back("Can't call StartPlayback while in record mode. You must call StopRecording.");
        const std::vector<std::string> lines = log.GetLines();
        if (!logWarnings)
        {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
        m_Animator->StopRecording();
        // The accepted start above emptied the recording, so it is made again for the pass with
        // logging off, which also expects three frames.
        RecordThreeFrames();
    }
}

TEST_F(AnimatorRecorder, ANegativeSpeedRewindsThroughTheRecordingAndWarnsPastTheFirstFrame)
{
    m_Animator->StartRecording(0);
    for (int i = 1; i <= 3; ++i)
    {
        m_Root->SetPosition(Vector3f((float)i, 0.0f, 0.0f));
        Frame();
    }
    // The mode is still recording, so the negative speed alone turns the animator to rewinding.
    m_Animator->SetSpeed(-1.0f);
    EXPECT_TRUE(m_Animator->IsAutoPlayingBack());
    TestLogCapture log;
    // From the stop time of 0.2 the steps go back to 0.1 and 0, then past the start, where the
    // first frame is restored again. Those last two steps give the two warnings counted below.
    const float expectedX[] = { 2.0f, 1.0f, 1.0f, 1.0f };
    for (size_t step = 0; step < 4; ++step)
    {
        Frame();
        EXPECT_EQ(m_Root->GetPosition().x, expectedX[step]) << "step " << step;
    }
    EXPECT_EQ(log.Count(kCannotRewind), 2);
    // Nothing was recorded while rewinding.
    EXPECT_EQ(m_Animator->GetAvatarPlayback().GetFrames().size(), 3u);
    EXPECT_NEAR(m_Animator->GetRecorderStopTime(), 0.2f, 1e-5f);
    // Forward again: the recording continues after the frame rewound to.
    m_Animator->SetSpeed(1.0f);
    Frame();
    // The rewind ended on the frame at 0, so the next one lands at 0.1 and the old end at 0.2 is
    // gone.
    EXPECT_NEAR(m_Animator->GetRecorderStopTime(), 0.1f, 1e-5f);
}

TEST_F(AnimatorRecorder, ARestoreWithoutABlockKeepsTheCurrentMemoryAndTheAnimatorEvaluates)
{
    RecordThreeFrames();
    m_Animator->StartPlayback();
    m_Animator->SetPlaybackTime(0.2f);
    const kinetra::animation::AvatarMemory* current = m_Animator->GetDataSet().m_AvatarMemory;
    // Kept because the set's size is about to be falsified; the last check expects this true value
    // again.
    const uint64_t size = m_Animator->GetDataSet().m_AvatarMemorySize;
    // The frame no longer fits the block, and no new block can be had.
    m_Animator->GetDataSet().m_AvatarMemorySize = size - 16;
    RefusingAllocator refusing;
    m_Animator->SetPlaybackBlockAllocator(&refusing);
    {
        TestLogCapture log;
        // The copy in place fails for want of 16 bytes and the new block is refused, so the
        // restore gives up with the set still on its old block.
        m_Animator->SetPlaybackTime(0.05f);
        EXPECT_TRUE(log.Contains("Can't playback from recorder, cannot allocate memory for recorded data."));
    }
    EXPECT_EQ(m_Animator->GetDataSet().m_AvatarMemory, current);
    EXPECT_EQ(m_Animator->GetPlaybackDeltaTime(), 0.0f);
    EXPECT_EQ(m_Animator->GetPlaybackTime(), 0.0f);
    EXPECT_EQ(MemoryX(), 3.0f);
    Frame();
    // The state restored at 0.2 s holds clip time 0.3, and the failed restore left an offset of
    // zero, so the pass evaluates without advancing.
    EXPECT_NEAR(ClipTime(*m_Animator), 0.3f, 1e-5f);
    // Once blocks can be had again, the restore works.
    m_Animator->SetPlaybackBlockAllocator(nullptr);
    m_Animator->SetPlaybackTime(0.05f);
    EXPECT_EQ(MemoryX(), 1.0f);
    // The recorded size is still 16 short, so a new block is needed. It is allocated before the
    // old one is freed, so the addresses must differ.
    EXPECT_NE(m_Animator->GetDataSet().m_AvatarMemory, current);
    EXPECT_EQ(m_Animator->GetDataSet().m_AvatarMemorySize, size);
}

TEST_F(AnimatorRecorder, WithoutABlockForTheFirstCopyTheTreeMemoryStaysAndRecordingWorks)
{
    RefusingAllocator refusing;
    m_Animator->SetPlaybackBlockAllocator(&refusing);
    m_Animator->StartRecording(2);
    // A size of zero marks the memory as the original tree, which the refused copy left in use.
    EXPECT_EQ(m_Animator->GetDataSet().m_AvatarMemorySize, 0u);
    Frame();
    Frame();
    Frame();
    // Room for two frames: the third pushes out the one at 0, leaving 0.1 and 0.2.
    EXPECT_NEAR(m_Animator->GetRecorderStartTime(), 0.1f, 1e-5f);
    EXPECT_NEAR(ClipTime(*m_Animator), 0.3f, 1e-5f);
    m_Animator->SetPlaybackBlockAllocator(nullptr);
    // Clearing the set frees the block or the tree, whichever it holds.
    m_Animator->ClearObject();
    EXPECT_FALSE(m_Animator->IsInitialize());
    // The recording is held apart from the data set, so clearing the set leaves its frames.
    EXPECT_EQ(m_Animator->GetAvatarPlayback().GetFrames().size(), 2u);
}
}
