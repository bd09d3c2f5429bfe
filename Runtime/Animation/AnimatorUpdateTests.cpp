// The Animator's frame passes through the manager's player-loop slots: when a pass runs at all,
// the order of the job groups and the main-thread callbacks, the IK loop over layers, root
// motion, culling, and handlers that change the animator lists in the middle of a pass.
#include "Runtime/Animation/Animator.h"

#include <gtest/gtest.h>

#include <map>

#include "Runtime/Animation/AnimatorTestFixture.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/animation/avatarmemory.h"

namespace AnimatorUpdateTests
{
using AnimatorTest::Log;
using AnimatorTest::OnMessage;
using AnimatorTest::Received;

class AnimatorPasses : public AnimatorTest::AnimatorFixture
{
protected:
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        // Ten frames a second, whatever the clock says.
        GetTimeManager().SetCaptureFramerate(10);
    }

    // One frame: the time step, then the frame list's two passes in the player loop's order.
    void Frame()
    {
        GetTimeManager().Update();
        CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorUpdateFKMove);
        CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite);
    }

    // A humanoid animator on a flattened hierarchy, whose write step sets the pose-ready flag.
    Animator* AddHumanoidAnimator(const char* name, AnimatorController* controller, uint32_t wanted)
    {
        Avatar* avatar = nullptr;
        Transform* top = MakeHumanoid(name, avatar);
        Animator* animator = AddAnimator(*top, controller, avatar);
        animator->SetHasTransformHierarchy(false);
        AddProbe(*top, wanted);
        return animator;
    }

    static bool PoseReady(Animator& animator) { return animator.GetDataSet().m_AvatarMemory->m_SkeletonPoseOutputReady; }

    std::vector<Received> Messages(const char* message) const
    {
        std::vector<Received> found;
        for (const Received& received : Log())
            if (received.message == message)
                found.push_back(received);
        return found;
    }
};

TEST_F(AnimatorPasses, TheSlotsAreFilledByTheClassAndAnEmptyListOrZeroStepRunsNothing)
{
    EXPECT_NE(gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.AnimatorUpdateFKMove, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove, nullptr);
    // Empty lists.
    Frame();
    CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove);
    CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite);
    EXPECT_TRUE(Log().empty());

    Transform* root = Node("Walker");
    Animator* animator = AddAnimator(*root, MakeController({ MakeSampleClip() }));
    AddProbe(*root, Korva::kSupportsOnAnimatorMove);
    // A stopped clock: the frame delta is 0.
    GetTimeManager().SetTimeScale(0.0f);
    GetTimeManager().Update();
    ASSERT_EQ(GetTimeManager().GetDeltaTime(), 0.0f);
    CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorUpdateFKMove);
    CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(ClipTime(*animator), -1.0f);
    // The animator's own update with 0 evaluates and writes but stays in its first evaluation.
    animator->Update(0.0f);
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_EQ(ClipTime(*animator), 0.0f);
    EXPECT_TRUE(animator->GetDataSet().m_AvatarMemory->m_FirstEval);
    EXPECT_FALSE(ControllerWorkspaceOf(*animator).m_WritePass);
    animator->Update(0.25f);
    EXPECT_NEAR(ClipTime(*animator), 0.25f, 1e-6f);
    EXPECT_FALSE(animator->GetDataSet().m_AvatarMemory->m_FirstEval);
}

TEST_F(AnimatorPasses, BothFKJobsFinishBeforeEitherGetsOnAnimatorMove)
{
    AnimatorController* controller = MakeController({ MakeSampleClip() });
    Transform* first = Node("First");
    Transform* second = Node("Second");
    Animator* a = AddAnimator(*first, controller);
    Animator* b = AddAnimator(*second, controller);
    AddProbe(*first, Korva::kSupportsOnAnimatorMove);
    AddProbe(*second, Korva::kSupportsOnAnimatorMove);
    std::vector<std::pair<float, float> > seen;
    OnMessage() = [&](ProbeComponent&, const std::string& message, int) {
        if (message == "OnAnimatorMove")
            seen.push_back({ ClipTime(*a), ClipTime(*b) });
    };
    Frame();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& times : seen)
    {
        EXPECT_NEAR(times.first, 0.1f, 1e-5f);
        EXPECT_NEAR(times.second, 0.1f, 1e-5f);
    }
    const std::vector<Received> expected = { { "OnAnimatorMove", "First", 0 }, { "OnAnimatorMove", "Second", 0 } };
    EXPECT_EQ(Log(), expected);
}

TEST_F(AnimatorPasses, TheSpeedScalesTheStep)
{
    Animator* animator = AddAnimator(*Node("Walker"), MakeController({ MakeSampleClip() }));
    animator->SetSpeed(0.5f);
    Frame();
    Frame();
    EXPECT_NEAR(ClipTime(*animator), 0.1f, 1e-5f);
}

TEST_F(AnimatorPasses, OnAnimatorIKIsSentForTheIKLayerOnlyAndThePoseIsWrittenAgainAfterIt)
{
    Animator* animator = AddHumanoidAnimator("Hero", MakeLayeredController(3, 1u << 1), Korva::kSupportsOnAnimatorIK);
    ASSERT_TRUE(animator->IsHuman());
    ASSERT_TRUE(animator->IsInitialize());
    std::vector<bool> readyAtIK;
    OnMessage() = [&](ProbeComponent&, const std::string& message, int) {
        if (message != "OnAnimatorIK")
            return;
        // The first IK step's pose is written before the callback; clear the mark to see the
        // write after this layer's IK step.
        readyAtIK.push_back(PoseReady(*animator));
        animator->GetDataSet().m_AvatarMemory->m_SkeletonPoseOutputReady = false;
    };
    for (int frame = 1; frame <= 2; ++frame)
    {
        Frame();
        const std::vector<Received> ik = Messages("OnAnimatorIK");
        ASSERT_EQ(ik.size(), (size_t)frame);
        EXPECT_EQ(ik.back().value, 1);
        EXPECT_TRUE(PoseReady(*animator)) << frame;
    }
    EXPECT_EQ(readyAtIK, std::vector<bool>({ true, true }));
    EXPECT_NE(animator->GetGlobalSpaceSkeletonPose(), nullptr);
}

TEST_F(AnimatorPasses, TheIKLoopRunsToTheLargestLayerCountOfTheBatch)
{
    AddHumanoidAnimator("One", MakeLayeredController(1, 1u << 0), Korva::kSupportsOnAnimatorIK);
    AddHumanoidAnimator("Three", MakeLayeredController(3, (1u << 0) | (1u << 2)), Korva::kSupportsOnAnimatorIK);
    Frame();
    const std::vector<Received> expected = { { "OnAnimatorIK", "One", 0 }, { "OnAnimatorIK", "Three", 0 }, { "OnAnimatorIK", "Three", 2 } };
    EXPECT_EQ(Messages("OnAnimatorIK"), expected);
}

TEST_F(AnimatorPasses, WithoutHandlerOrRootMotionTheTransformStaysAndTheMemoryFollowsIt)
{
    Transform* root = Node("Crate", nullptr, Vector3f(1.0f, 2.0f, 3.0f));
    AddGenericBones(*root);
    Animator* animator = AddAnimator(*root, MakeController({ MakeSampleClip() }), MakeGenericAvatar(true));
    animator->SetApplyRootMotion(false);
    ASSERT_TRUE(animator->IsInitialize());
    // Moved away behind the animator's back: the next pass puts it back where the object is.
    animator->GetDataSet().m_AvatarMemory->m_AvatarX.t = math::float4(9.0f, 9.0f, 9.0f, 0.0f);
    Frame();
    EXPECT_EQ(root->GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    const math::float4 t = animator->GetDataSet().m_AvatarMemory->m_AvatarX.t;
    EXPECT_FLOAT_EQ(t.x, 1.0f);
    EXPECT_FLOAT_EQ(t.y, 2.0f);
    EXPECT_FLOAT_EQ(t.z, 3.0f);
    EXPECT_TRUE(Messages("OnAnimatorMoveBuiltin").empty());
}

TEST_F(AnimatorPasses, BuiltinRootMotionGoesToABodyAndOtherwiseMovesTheTransform)
{
    for (const bool bodyApplies : { true, false })
    {
        SCOPED_TRACE(bodyApplies ? "a body applies it" : "nobody applies it");
        Log().clear();
        AnimatorTest::ProbeAppliesRootMotion() = bodyApplies;
        Transform* root = Node("Crate", nullptr, Vector3f(1.0f, 0.0f, 0.0f));
        AddGenericBones(*root);
        Animator* animator = AddAnimator(*root, MakeController({ MakeSampleClip() }), MakeGenericAvatar(true));
        AddProbe(*root, 0);
        animator->GetDataSet().m_AvatarMemory->m_AvatarX.t = math::float4(4.0f, 5.0f, 6.0f, 0.0f);
        Frame();
        EXPECT_EQ(Messages("OnAnimatorMoveBuiltin").size(), 1u);
        const Vector3f expected = bodyApplies ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(4.0f, 5.0f, 6.0f);
        EXPECT_EQ(root->GetPosition(), expected);
        root->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    }
}

TEST_F(AnimatorPasses, ARigidBodyConsumesBuiltinRootMotionAndTheTransformIsNotSet)
{
    PhysicsManager* physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
    physics->AwakeFromLoad(kAwakeDefault);
    Transform* root = Node("Crate", nullptr, Vector3f(1.0f, 0.0f, 0.0f));
    AddGenericBones(*root);
    Rigidbody* body = AddReset<Rigidbody>(*root, kRigidbodyClassID);
    Animator* animator = AddAnimator(*root, MakeController({ MakeSampleClip() }), MakeGenericAvatar(true));
    AddProbe(*root, 0);
    animator->GetDataSet().m_AvatarMemory->m_AvatarX.t = math::float4(4.0f, 5.0f, 6.0f, 0.0f);
    Frame();
    EXPECT_EQ(Messages("OnAnimatorMoveBuiltin").size(), 1u);
    EXPECT_EQ(root->GetPosition(), Vector3f(1.0f, 0.0f, 0.0f));
    // The next evaluation starts from where the body left the object.
    const math::float4 t = animator->GetDataSet().m_AvatarMemory->m_AvatarX.t;
    EXPECT_FLOAT_EQ(t.x, 1.0f);
    DestroySingleObject(body);
    DestroyCreatedObjects();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(physics);
}

TEST_F(AnimatorPasses, ACulledAnimatorMovesButWritesItsPoseOnlyOnceVisible)
{
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    Transform* root = Node("Crate");
    AddGenericBones(*root);
    Animator* animator = AddAnimator(*root, MakeController({ MakeSampleClip() }), MakeGenericAvatar(false));
    animator->SetHasTransformHierarchy(false);
    animator->SetCullingMode(Animator::kCullingModeBasedOnRenderers);
    AddProbe(*root, Korva::kSupportsOnAnimatorMove);
    Frame();
    Frame();
    // The state machines ran and the move callback came; no pose.
    EXPECT_EQ(Messages("OnAnimatorMove").size(), 2u);
    EXPECT_NEAR(ClipTime(*animator), 0.2f, 1e-5f);
    EXPECT_FALSE(PoseReady(*animator));

    // A renderer added to the animator's object joins the watch list; it is not visible yet.
    Renderer* renderer = Make<Renderer>(kMeshRendererClassID);
    renderer->Reset();
    root->GetGameObjectPtr()->AddComponentInternal(renderer);
    ASSERT_EQ(animator->GetContainedRenderers().size(), 1u);
    Frame();
    EXPECT_FALSE(PoseReady(*animator));
    // Becoming visible writes the pose at once; never having finished a frame, it moves too.
    renderer->InvokeEvent(kBecameVisibleEvent);
    EXPECT_TRUE(PoseReady(*animator));
    EXPECT_EQ(Messages("OnAnimatorMove").size(), 4u);
    // Once a visible frame has completed, a later return to view writes the pose only.
    Frame();
    EXPECT_EQ(Messages("OnAnimatorMove").size(), 5u);
    renderer->InvokeEvent(kBecameInvisibleEvent);
    EXPECT_FALSE(animator->GetVisible());
    animator->GetDataSet().m_AvatarMemory->m_SkeletonPoseOutputReady = false;
    renderer->InvokeEvent(kBecameVisibleEvent);
    EXPECT_TRUE(PoseReady(*animator));
    EXPECT_EQ(Messages("OnAnimatorMove").size(), 5u);
    SetIsWorldPlaying(wasPlaying);
}

TEST_F(AnimatorPasses, HandlersThatChangeTheListsLeaveEveryRemainingAnimatorEvaluatedOnce)
{
    AnimatorController* controller = MakeController({ MakeSampleClip() });
    std::map<std::string, Animator*> animators;
    for (const char* name : { "A", "B", "C", "D" })
    {
        Transform* transform = Node(name);
        animators[name] = AddAnimator(*transform, controller);
        AddProbe(*transform, Korva::kSupportsOnAnimatorMove);
    }
    Animator* added = nullptr;
    OnMessage() = [&](ProbeComponent& probe, const std::string& message, int) {
        if (message != "OnAnimatorMove" || std::string(probe.GetName()) != "A")
            return;
        // B is destroyed (D takes its slot), C disabled, and a new animator joins.
        DestroyObjectHighLevel(animators["B"]->GetGameObjectPtr());
        animators["C"]->SetEnabled(false);
        Transform* late = Node("Late");
        added = AddAnimator(*late, controller);
        AddProbe(*late, Korva::kSupportsOnAnimatorMove);
    };
    Frame();
    OnMessage() = nullptr;
    const std::vector<Received> expected = { { "OnAnimatorMove", "A", 0 }, { "OnAnimatorMove", "D", 0 } };
    EXPECT_EQ(Messages("OnAnimatorMove"), expected);
    EXPECT_NEAR(ClipTime(*animators["A"]), 0.1f, 1e-5f);
    EXPECT_NEAR(ClipTime(*animators["D"]), 0.1f, 1e-5f);
    // C ran its state machines before the handler and was left alone after it.
    EXPECT_NEAR(ClipTime(*animators["C"]), 0.1f, 1e-5f);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsInManagerList());
    // Next frame the newcomer runs with the rest.
    Frame();
    EXPECT_NEAR(ClipTime(*animators["A"]), 0.2f, 1e-5f);
    EXPECT_NEAR(ClipTime(*added), 0.1f, 1e-5f);
}

TEST_F(AnimatorPasses, AnIKHandlerThatDestroysAnotherHumanoidLetsThePassFinish)
{
    Animator* first = AddHumanoidAnimator("First", MakeLayeredController(2, 3u), Korva::kSupportsOnAnimatorIK);
    Animator* second = AddHumanoidAnimator("Second", MakeLayeredController(2, 3u), Korva::kSupportsOnAnimatorIK);
    OnMessage() = [&](ProbeComponent& probe, const std::string& message, int layer) {
        if (message == "OnAnimatorIK" && std::string(probe.GetName()) == "First" && layer == 0)
            DestroyObjectHighLevel(second->GetGameObjectPtr());
    };
    Frame();
    OnMessage() = nullptr;
    const std::vector<Received> expected = { { "OnAnimatorIK", "First", 0 }, { "OnAnimatorIK", "First", 1 } };
    EXPECT_EQ(Messages("OnAnimatorIK"), expected);
    EXPECT_TRUE(PoseReady(*first));
    EXPECT_EQ(GetAnimatorManager().GetAnimators().size(), 1u);
}
}

namespace AnimatorUpdateTests
{
// Humanoids and generic animators evaluated on worker threads give what the same passes give on
// the calling thread alone.
TEST_F(AnimatorPasses, JobsOnWorkersMatchTheSamePassesOnOneThread)
{
    AnimatorController* controller = MakeLayeredController(2, 3u);
    std::vector<Animator*> onOneThread, onWorkers;
    for (std::vector<Animator*>* batch : { &onOneThread, &onWorkers })
        for (int i = 0; i < 6; ++i)
        {
            batch->push_back(AddHumanoidAnimator("Hero", controller, 0));
            (*batch)[(size_t)i]->SetSpeed(0.5f + 0.25f * (float)i);
        }
    JobScheduler workers(3, JobScheduler::kPlayerGroupCount, -1);
    for (int frame = 0; frame < 4; ++frame)
    {
        Animator::UpdateAvatars(onOneThread.data(), (int)onOneThread.size(), 0.1f, true, true, nullptr);
        Animator::UpdateAvatars(onWorkers.data(), (int)onWorkers.size(), 0.1f, true, true, &workers);
    }
    for (size_t i = 0; i < onOneThread.size(); ++i)
    {
        const kinetra::skeleton::SkeletonPose* expected = onOneThread[i]->GetGlobalSpaceSkeletonPose();
        const kinetra::skeleton::SkeletonPose* actual = onWorkers[i]->GetGlobalSpaceSkeletonPose();
        ASSERT_NE(expected, nullptr) << i;
        ASSERT_NE(actual, nullptr) << i;
        ASSERT_EQ(expected->m_Count, actual->m_Count);
        for (uint32_t node = 0; node < expected->m_Count; ++node)
        {
            EXPECT_EQ(expected->m_X[node].t.x, actual->m_X[node].t.x) << i << " " << node;
            EXPECT_EQ(expected->m_X[node].q.w, actual->m_X[node].q.w) << i << " " << node;
        }
        EXPECT_EQ(ClipTime(*onOneThread[i]), ClipTime(*onWorkers[i]));
    }
}

// Without an "OnAnimatorIK" handler nothing runs between a humanoid's IK layers, so each humanoid
// runs them in its own job; a batch with a handler runs them layer by layer with the messages
// between. Both must leave the same pose and flags, in a batch that mixes the two as well.
TEST_F(AnimatorPasses, HumanoidsWithAndWithoutAnIKHandlerEndWithTheSamePoseAndFlags)
{
    // The last layer has no IK pass: the loop ends with the IK flag off.
    AnimatorController* controller = MakeLayeredController(3, (1u << 0) | (1u << 1));
    const uint32_t kHandler = Korva::kSupportsOnAnimatorIK;
    struct Case
    {
        const char* name;
        std::vector<uint32_t> messages;
    };
    const Case cases[] = {
        { "no handler", { 0, 0 } },
        { "every humanoid a handler", { kHandler, kHandler } },
        { "a handler beside one without", { kHandler, 0 } },
    };
    std::vector<std::vector<Animator*> > batches;
    for (const Case& row : cases)
    {
        std::vector<Animator*> batch;
        for (size_t i = 0; i < row.messages.size(); ++i)
        {
            Animator* animator = AddHumanoidAnimator("Hero", controller, row.messages[i]);
            animator->SetSpeed(0.5f + 0.5f * (float)i);
            // A goal that the IK steps pull the hand to, so that every IK step moves the pose.
            animator->SetGoalPosition(2, Vector3f(0.3f, 1.2f, 0.4f + 0.1f * (float)i));
            animator->SetGoalWeightPosition(2, 1.0f);
            batch.push_back(animator);
        }
        batches.push_back(batch);
    }
    JobScheduler workers(3, JobScheduler::kPlayerGroupCount, -1);
    for (int frame = 0; frame < 3; ++frame)
        for (std::vector<Animator*>& batch : batches)
            Animator::UpdateAvatars(batch.data(), (int)batch.size(), 0.1f, true, true, &workers);
    // Two IK layers a frame for each humanoid with a handler.
    EXPECT_EQ(Messages("OnAnimatorIK").size(), 3u * 2u * 3u);
    for (size_t row = 1; row < batches.size(); ++row)
        for (size_t i = 0; i < batches[0].size(); ++i)
        {
            Animator& expected = *batches[0][i];
            Animator& actual = *batches[row][i];
            const kinetra::skeleton::SkeletonPose* expectedPose = expected.GetGlobalSpaceSkeletonPose();
            const kinetra::skeleton::SkeletonPose* actualPose = actual.GetGlobalSpaceSkeletonPose();
            ASSERT_NE(expectedPose, nullptr) << cases[row].name;
            ASSERT_NE(actualPose, nullptr) << cases[row].name;
            ASSERT_EQ(expectedPose->m_Count, actualPose->m_Count) << cases[row].name;
            for (uint32_t node = 0; node < expectedPose->m_Count; ++node)
            {
                EXPECT_EQ(expectedPose->m_X[node].t.x, actualPose->m_X[node].t.x) << cases[row].name << " " << i << " " << node;
                EXPECT_EQ(expectedPose->m_X[node].t.z, actualPose->m_X[node].t.z) << cases[row].name << " " << i << " " << node;
                EXPECT_EQ(expectedPose->m_X[node].q.w, actualPose->m_X[node].q.w) << cases[row].name << " " << i << " " << node;
            }
            EXPECT_EQ(ControllerWorkspaceOf(expected).m_IKAndEndPass, ControllerWorkspaceOf(actual).m_IKAndEndPass) << cases[row].name << " " << i;
            EXPECT_FALSE(ControllerWorkspaceOf(actual).m_WritePass) << cases[row].name << " " << i;
        }
}

// The passes reach the hierarchy through the binding layer: the clip's curves move the bound
// transforms.
TEST_F(AnimatorPasses, ThePassesWriteTheEvaluatedValuesToTheHierarchy)
{
    Transform* root = Node("Crate");
    AddGenericBones(*root);
    Animator* animator = AddAnimator(*root, MakeController({ MakeSampleClip() }));
    ASSERT_TRUE(animator->IsInitialize());
    Transform* hips = root->GetChild(0);
    Frame();
    Frame();
    // Position from (0, 1, 0) to (2, 1, 0) over the clip's second, flat at both keys.
    const float t = 0.2f;
    const float expectedX = 2.0f * (3.0f * t * t - 2.0f * t * t * t);
    const Vector3f position = hips->GetLocalPosition();
    EXPECT_NEAR(position.x, expectedX, 1e-4f);
    EXPECT_NEAR(position.y, 1.0f, 1e-4f);

    // A culled animator writes nothing.
    animator->SetCullingMode(Animator::kCullingModeBasedOnRenderers);
    Frame();
    EXPECT_NEAR(hips->GetLocalPosition().x, expectedX, 1e-4f);
}
}
