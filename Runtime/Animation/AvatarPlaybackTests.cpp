// The recorder's frame list on its own: ring wrap-around and the memory it gives back, the
// clamp of large rings, times before and after recording, and lookup by time.
#include "Runtime/Animation/AvatarPlayback.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Runtime/kinetra/animation/avatarmemory.h"

namespace AvatarPlaybackTests
{
// A memory whose avatar x position names the frame it was recorded from.
kinetra::animation::AvatarMemory Marked(float mark)
{
    kinetra::animation::AvatarMemory memory;
    memory.m_AvatarX.t = math::float4(mark, 0.0f, 0.0f, 0.0f);
    return memory;
}

float MarkOf(const kinetra::animation::AvatarMemory* memory)
{
    // -100 is not a mark used by any test here, so a missing frame shows up as a failed comparison
    // instead of a null dereference.
    return memory != nullptr ? memory->m_AvatarX.t.x : -100.0f;
}

void RecordMarked(AvatarPlayback& playback, int count, float deltaTime)
{
    for (int i = 0; i < count; ++i)
    {
        // The source dies at the end of each pass, so the marks read back later also prove that
        // RecordFrame took a copy. Frame i ends up at i * deltaTime, because the first delta is
        // ignored.
        const kinetra::animation::AvatarMemory memory = Marked((float)i);
        playback.RecordFrame(deltaTime, &memory);
    }
}

TEST(AvatarPlayback, AThreeFrameRingKeepsTheNewestFramesAndFreesTheOldest)
{
    const MemLabelId label(kMemAnimationId);
    AvatarPlayback playback(label);
    playback.Init(3);
    // Taken after Init, so it already includes the block that holds the ring's slots.
    const int before = GetMemoryManager().GetAllocCount(label);
    RecordMarked(playback, 5, 0.1f);
    // Three frame blocks live: the two oldest were given back.
    EXPECT_EQ(GetMemoryManager().GetAllocCount(label), before + 3);
    // Five frames were recorded at 0 to 0.4. Frames 3 and 4 took over slots 0 and 1, so the ring
    // now starts at slot 2 with frame 2, at 0.2.
    EXPECT_NEAR(playback.StartTime(), 0.2f, 1e-6f);
    EXPECT_NEAR(playback.StopTime(), 0.4f, 1e-6f);
    EXPECT_EQ(playback.GetFrames().size(), 3u);
    float frameTime = 0.0f;
    // Pairs of a time and the mark expected for it. The last asks for 0, which is older than
    // anything kept, and gets the oldest frame left.
    const float expected[][2] = { { 0.25f, 2.0f }, { 0.31f, 3.0f }, { 0.4f, 4.0f }, { 0.0f, 2.0f } };
    for (const auto& row : expected)
    {
        EXPECT_EQ(MarkOf(playback.PlayFrame(row[0], frameTime)), row[1]) << "time " << row[0];
    }
    playback.Clear();
    // One below the earlier count: Clear gives back the three frame blocks and the slot array as
    // well.
    EXPECT_EQ(GetMemoryManager().GetAllocCount(label), before - 1);
}

TEST(AvatarPlayback, TimesAreMinusOneUntilAFrameAndTheFirstFrameIsAtZero)
{
    AvatarPlayback playback { MemLabelId(kMemAnimationId) };
    EXPECT_EQ(playback.GetFrameCapacity(), -1);
    playback.Init(4);
    // The four slots exist by now, but the times stay at -1 until a frame is recorded.
    EXPECT_EQ(playback.StartTime(), -1.0f);
    EXPECT_EQ(playback.StopTime(), -1.0f);
    EXPECT_EQ(playback.CursorTime(), -1.0f);
    float frameTime = 0.0f;
    EXPECT_EQ(playback.PlayFrame(1.0f, frameTime), nullptr);
    const kinetra::animation::AvatarMemory memory = Marked(7.0f);
    playback.RecordFrame(0.7f, &memory);
    // The 0.7 passed with the first frame does not count towards its time.
    EXPECT_EQ(playback.StartTime(), 0.0f);
    EXPECT_EQ(playback.StopTime(), 0.0f);
}

TEST(AvatarPlayback, RingSizesAreClampedOnceAndZeroOrLessIsUnbounded)
{
    AvatarPlayback playback { MemLabelId(kMemAnimationId) };
    {
        TestLogCapture log;
        playback.Init(20000);
        EXPECT_EQ(log.Count("Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated."), 1);
    }
    EXPECT_EQ(playback.GetFrameCapacity(), 10000);
    // A ring gets all its slots at Init, before any recording.
    EXPECT_EQ(playback.GetFrames().size(), 10000u);
    // The same recorder is used again each time, so a size of 12 rather than 24 also shows that
    // Init dropped the earlier frames. The last of 12 frames is at 11 * 0.5 = 5.5.
    for (int count : { 0, -5 })
    {
        playback.Init(count);
        EXPECT_EQ(playback.GetFrameCapacity(), 0);
        RecordMarked(playback, 12, 0.5f);
        EXPECT_EQ(playback.GetFrames().size(), 12u) << count;
        EXPECT_NEAR(playback.StopTime(), 5.5f, 1e-5f);
    }
}

TEST(AvatarPlayback, RecordingBeforeInitIsRefused)
{
    AvatarPlayback playback { MemLabelId(kMemAnimationId) };
    TestLogCapture log;
    const kinetra::animation::AvatarMemory memory = Marked(1.0f);
    playback.RecordFrame(0.1f, &memory);
    EXPECT_TRUE(log.Contains("Could not record Animator. Frame allocation has failed."));
    // The refusal comes before any copy is made or index moved, so the list stays empty.
    EXPECT_TRUE(playback.GetFrames().empty());
}

TEST(AvatarPlayback, PlayFrameTakesTheLatestFrameAtOrBeforeTheTimeClampedToTheEnds)
{
    AvatarPlayback playback { MemLabelId(kMemAnimationId) };
    playback.Init(0);
    RecordMarked(playback, 3, 0.1f);
    // The frames are at 0, 0.1 and 0.2. A time equal to a frame's own selects that frame, and the
    // rows at 0.5 and -1 fall outside the recording.
    const struct
    {
        float time;
        float mark;
        float frameTime;
    } rows[] = {
        { 0.15f, 1.0f, 0.1f },
        { 0.1f, 1.0f, 0.1f },
        { 0.5f, 2.0f, 0.2f },
        { -1.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        // No recorded frame has this time, so a call that failed to write frameTime would be
        // noticed.
        float frameTime = -7.0f;
        EXPECT_EQ(MarkOf(playback.PlayFrame(row.time, frameTime)), row.mark) << "time " << row.time;
        EXPECT_NEAR(frameTime, row.frameTime, 1e-6f) << "time " << row.time;
        EXPECT_NEAR(playback.CursorTime(), row.frameTime, 1e-6f) << "time " << row.time;
    }
}

TEST(AvatarPlayback, RecordingAfterTheCursorMovedBackReplacesTheFramesAfterIt)
{
    AvatarPlayback playback { MemLabelId(kMemAnimationId) };
    playback.Init(0);
    RecordMarked(playback, 4, 0.1f);
    float frameTime = 0.0f;
    // Puts the cursor on index 1, so the next frame goes to index 2 with time 0.1 + 0.05 = 0.15.
    playback.PlayFrame(0.1f, frameTime);
    const kinetra::animation::AvatarMemory memory = Marked(9.0f);
    playback.RecordFrame(0.05f, &memory);
    // Still four entries: index 2 was replaced and index 3 remains in the list, but it now lies
    // past the stop index and lookups no longer reach it.
    EXPECT_EQ(playback.GetFrames().size(), 4u);
    EXPECT_NEAR(playback.StopTime(), 0.15f, 1e-6f);
    EXPECT_EQ(MarkOf(playback.PlayFrame(0.15f, frameTime)), 9.0f);
}
}
