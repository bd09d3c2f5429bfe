// Animators driven by whole frames of the player loop on an injected clock: the frame list
// evaluates once per frame with the frame's step, the fixed list once per fixed step with the
// fixed step, and within each both animators' state machines run before either move callback.
#include "Runtime/Animation/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorTestFixture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Framework/RecordingGfxDevice.h"

namespace AnimatorPlayerLoopTests
{
using AnimatorTest::Log;
using AnimatorTest::OnMessage;

// Kept at namespace scope because the clock and sleep hooks are installed as plain functions and
// can carry no state of their own. It outlives a test, so SetUp sets it back to zero.
double gAnimatorLoopClock = 0.0;

double AnimatorLoopClock()
{
    return gAnimatorLoopClock;
}

// Stands in for the frame pacing sleep: a wait moves the injected clock forward by its length
// instead of blocking the thread.
void AdvanceAnimatorLoopClock(double seconds)
{
    gAnimatorLoopClock += seconds;
}

class AnimatorPlayerLoop : public AnimatorTest::AnimatorFixture
{
protected:
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        gAnimatorLoopClock = 0.0;
        SetTimeSinceStartupSource(&AnimatorLoopClock);
        SetFramePacingSleepFunction(&AdvanceAnimatorLoopClock);
        // The slots are filled with managers of the class IDs that the context itself lists for
        // them. TearDown walks the same three slots, so the two lists have to stay equal.
        for (int slot : { (int)ManagerContext::kDelayedCallManager, (int)ManagerContext::kInputManager, (int)ManagerContext::kBuildSettings })
            SetManagerPtrInContext(slot, CreateGameManager(GetManagerContext().m_ManagerClassIDs[slot]));
        ResetPlayerLoopState();
        SetGfxDevice(&m_Device);
        // The installed audio is remembered before it is replaced with null, so that TearDown can
        // put the same pointer back.
        m_InstalledAudio = GetIAudio();
        SetIAudio(nullptr);
        InitScreenManager();
        InitGUIManager();
        RenderBufferManager::InitRenderBufferManager();
    }
    void TearDown() override
    {
        // The handler goes first: a test's lambda captures its locals by reference, and those are
        // gone by now.
        OnMessage() = nullptr;
        DestroyCreatedObjects();
        RenderBufferManager::CleanupRenderBufferManager();
        CleanupGUIManager();
        ReleaseScreenManager();
        SetIAudio(m_InstalledAudio);
        SetGfxDevice(nullptr);
        ResetPlayerLoopState();
        for (int slot : { (int)ManagerContext::kDelayedCallManager, (int)ManagerContext::kInputManager, (int)ManagerContext::kBuildSettings })
        {
            if (Object* manager = GetManagerPtrFromContext(slot))
                DestroySingleObject(manager);
            // The slot is cleared even when it held nothing, so no pointer to a destroyed manager
            // stays in the context.
            SetManagerPtrInContext(slot, nullptr);
        }
        SetTimeSinceStartupSource(nullptr);
        SetFramePacingSleepFunction(nullptr);
        AnimatorFixture::TearDown();
    }

    // The clock moves before the loop runs, so the loop sees the given seconds as time already
    // passed.
    void RunFrame(double seconds)
    {
        AdvanceAnimatorLoopClock(seconds);
        EXPECT_TRUE(PlayerLoop(true));
    }

    // Declared before the device, which holds its address, so the trace is built first and
    // destroyed last.
    std::vector<std::string> m_Trace;
    RecordingGfxDevice m_Device { &m_Trace, "device " };
    IAudio* m_InstalledAudio = nullptr;
};

TEST_F(AnimatorPlayerLoop, FrameAndFixedListsRunWithTheirOwnSteps)
{
    GetTimeManager().SetFixedDeltaTime(0.02f);
    AnimatorController* controller = MakeController({ MakeSampleClip() });
    Transform* walkers[2] = { Node("WalkerA"), Node("WalkerB") };
    Animator* frame[2];
    for (int i = 0; i < 2; ++i)
    {
        frame[i] = AddAnimator(*walkers[i], controller);
        AddProbe(*walkers[i], Korva::kSupportsOnAnimatorMove);
    }
    Transform* body = Node("Body");
    // The last argument puts this animator on the fixed list, which the index check below
    // confirms.
    Animator* fixed = AddAnimator(*body, controller, nullptr, true);
    AddProbe(*body, Korva::kSupportsOnAnimatorMove);
    ASSERT_EQ(fixed->GetFixedAnimatorManagerIndex(), 0);

    // Each move callback sees both frame animators already stepped.
    std::vector<std::pair<float, float> > seen;
    OnMessage() = [&](ProbeComponent& probe, const std::string& message, int) {
        if (message == "OnAnimatorMove" && std::string(probe.GetName()) != "Body")
            seen.push_back({ ClipTime(*frame[0]), ClipTime(*frame[1]) });
    };
    // Sums the deltas the time manager reports, not the seconds fed to the clock, since the
    // animators step by the former.
    float frameSteps = 0.0f;
    for (double seconds : { 0.0, 0.05, 0.05 })
    {
        RunFrame(seconds);
        frameSteps += GetTimeManager().GetDeltaTime();
    }
    for (Animator* animator : frame)
        EXPECT_NEAR(ClipTime(*animator), frameSteps, 1e-4f);
    // One evaluation of 0.02 per fixed step, each with its own move callback.
    int bodyMoves = 0;
    for (const AnimatorTest::Received& received : Log())
        bodyMoves += received.object == "Body" ? 1 : 0;
    // The clock advances 0.1 s, or five steps of 0.02, but the test asks only for three and ties
    // the clip time to the number of moves counted.
    EXPECT_GE(bodyMoves, 3);
    EXPECT_NEAR(ClipTime(*fixed), 0.02f * (float)bodyMoves, 1e-4f);
    // Without this the loop below would pass when no callback arrived at all.
    ASSERT_FALSE(seen.empty());
    // Had WalkerA's callback run before WalkerB stepped, the pair would differ by a whole frame's
    // step.
    for (const auto& times : seen)
        EXPECT_EQ(times.first, times.second);
}
}
