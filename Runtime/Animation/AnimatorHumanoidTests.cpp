// The Animator's humanoid accessors, IK goals and target matching: index checks, goals round
// trip through their fixed offsets, generic avatars that ignore them, the match window over
// loops, and the steering of the FK step's root delta.
#include "Runtime/Animation/Animator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/AnimatorTestAccess.h"
#include "Runtime/Animation/AnimatorTestFixture.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/statemachine/statemachine.h"
#include "Tests/Framework/TestLogCapture.h"

namespace AnimatorHumanoidTests
{
// Drives an Animator through its humanoid calls and reads the results back both from its getters
// and from the data set behind them. The fixture builds a two-state controller from raw constants,
// so state indices, loop flags and parameter ids are known exactly. Most match tests write the
// state's time straight into the state machine memory, then call MatchTarget, which resolves its
// window against that time. They therefore place the state before matching. Some then set a
// duration and time step by hand and call TargetMatch directly, while others run Update and look
// at the outcome of whole passes.
int Hash(const char* name)
{
    return (int)kinetra::processCRC32(name);
}

// Adds a humanoid avatar and a fixed controller to the shared fixture, plus direct access to the
// state memory and the motion output, so that a test can set up an exact moment without evaluating
// up to it.
class AnimatorHumanoid : public AnimatorTest::AnimatorFixture
{
protected:
    // One layer: "Loop" (looping) and "Once" (not looping), Loop to Once over half of Loop
    // when the bool "Go" holds.
    AnimatorController* MakeMatchController()
    {
        using namespace kinetra;
        // The hash given here must equal the id stored in the value array below and the one passed
        // to SetBool, or setting "Go" would not start the transition.
        statemachine::ConditionConstant* go = statemachine::CreateConditionConstant(statemachine::kConditionModeIf, (uint32_t)Hash("Go"), 0.0f, 0.0f, m_Allocator);
        statemachine::TransitionConstant* toOnce = statemachine::CreateTransitionConstant(&go, 1, 1, 0.5f, 0.0f, true, 7, 8, m_Allocator);
        // The trees' 0 and 1 follow the order in which LoopClip and OnceClip are added to the
        // controller further down, so keep the two in step.
        animation::BlendTreeConstant* trees[2] = { animation::CreateBlendTreeConstant(0, m_Allocator), animation::CreateBlendTreeConstant(1, m_Allocator) };
        // Array order fixes the indices: Loop is 0, Once is 1. PlaceState and the test tables use
        // these numbers, and the transition names Once as 1. The bool before the allocator is the
        // loop flag, which decides whether a missed match window moves on to the next loop or is
        // refused.
        statemachine::StateConstant* states[2] = {
            statemachine::CreateStateConstant(&toOnce, 1, 1.0f, false, false, 0.0f, &trees[0], 1, (uint32_t)Hash("Loop"), (uint32_t)Hash("Base.Loop"), 0, true, m_Allocator),
            statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &trees[1], 1, (uint32_t)Hash("Once"), (uint32_t)Hash("Base.Once"), 0, false, m_Allocator),
        };
        statemachine::StateMachineConstant* machine = statemachine::CreateStateMachineConstant(states, 2, 0, nullptr, 0, 1, m_Allocator);
        animation::LayerConstant* layer = animation::CreateLayerConstant(0, 0, m_Allocator);
        layer->m_DefaultWeight = 1.0f;
        layer->m_BodyMask = human::FullBodyMask();
        const uint32_t types[1] = { kBoolType };
        ValueArrayConstant* values = CreateValueArrayConstant(types, 1, m_Allocator);
        values->m_ValueArray[0].m_ID = (uint32_t)Hash("Go");
        animation::ControllerConstant* constant = animation::CreateControllerConstant(1, &layer, 1, &machine, values, CreateValueArray(values, m_Allocator), m_Allocator);
        AnimatorController* controller = Make<AnimatorController>(kAnimatorControllerClassID);
        controller->SetName("Match");
        AnimatorControllerTestAccess::SetController(*controller, constant, 0);
        AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(MakeSampleClip("LoopClip")));
        AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(MakeSampleClip("OnceClip")));
        // Runs last, when the constant and both clips are in place.
        controller->AwakeFromLoad(kAwakeLoadedFromDisk);
        return controller;
    }

    Animator* MakeHumanoidAnimator(RuntimeAnimatorController* controller)
    {
        // MakeHumanoid fills this in by reference, so it has to run as its own statement before
        // AddAnimator reads the avatar.
        Avatar* avatar = nullptr;
        Transform* top = MakeHumanoid("Hero", avatar);
        return AddAnimator(*top, controller, avatar);
    }

    // Puts layer 0 in the state at the normalized time.
    static void PlaceState(Animator& animator, uint32_t state, float time)
    {
        // Nothing is evaluated here and the index is not checked, so it must be 0 or 1. Whole
        // parts of the time count finished loops: 2.1 is a tenth of the way into the third.
        kinetra::statemachine::StateMachineMemory& machine = *animator.GetDataSet().m_ControllerMemory->m_StateMachineMemory[0];
        machine.m_CurrentStateIndex = state;
        machine.m_StateMemoryArray[state]->m_PreviousTime = time;
    }

    // Returned by reference so that tests can clear the root delta before TargetMatch and read
    // what it leaves there.
    static kinetra::animation::MotionOutput& MotionOf(Animator& animator) { return *animator.GetDataSet().m_AvatarOutput->m_MotionOutput; }
};

TEST_F(AnimatorHumanoid, GoalAndTargetIndicesOutsideTheirRangesAreErrors)
{
    Animator* animator = MakeHumanoidAnimator(MakeMatchController());
    TestLogCapture log;
    // Goals run from 0 to 3, so 4 and -1 are the nearest indices outside on either side. One goes
    // through a setter and one through a getter, which also has to answer 0.
    animator->SetGoalPosition(4, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(animator->GetGoalWeightPosition(-1), 0.0f);
    EXPECT_EQ(log.Count("Invalid Goal Index"), 2) << log.Text();
    // Targets run from 0 to 5. Both entry points refuse 6, and the refused MatchTarget leaves no
    // match active.
    animator->MatchTarget(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, 6, MatchTargetWeightMask(), 0.0f, 1.0f);
    animator->SetTarget(6, 0.5f);
    EXPECT_EQ(log.Count("Invalid Target Index"), 2) << log.Text();
    EXPECT_FALSE(animator->IsMatchingTarget());
}

TEST_F(AnimatorHumanoid, GoalsRoundTripThroughTheirOffsetsNormalised)
{
    Animator* animator = MakeHumanoidAnimator(MakeMatchController());
    ASSERT_TRUE(animator->IsHuman());
    // Length 2.
    const Quaternionf doubled(0.4f, -0.8f, 1.2f, 1.32664992f);
    for (int goal = 0; goal < 4; ++goal)
    {
        // The getter undoes the goal's offset and answers a unit quaternion, so each component
        // comes back halved: 0.4 as 0.2, -0.8 as -0.4, 1.2 as 0.6.
        animator->SetGoalRotation(goal, doubled);
        const Quaternionf back = animator->GetGoalRotation(goal);
        EXPECT_NEAR(back.x, doubled.x * 0.5f, 1e-5f) << goal;
        EXPECT_NEAR(back.y, doubled.y * 0.5f, 1e-5f) << goal;
        EXPECT_NEAR(back.z, doubled.z * 0.5f, 1e-5f) << goal;
        EXPECT_NEAR(back.w, doubled.w * 0.5f, 1e-5f) << goal;
        // The goal index doubles as y, so a position written to another goal's slot would show up
        // as a wrong value.
        animator->SetGoalPosition(goal, Vector3f(1.0f, (float)goal, 0.0f));
        animator->SetGoalWeightPosition(goal, 1.5f);
        animator->SetGoalWeightRotation(goal, -0.5f);
        EXPECT_EQ(animator->GetGoalPosition(goal).y, (float)goal);
        EXPECT_EQ(animator->GetGoalWeightPosition(goal), 1.5f) << "stored unclamped";
        EXPECT_EQ(animator->GetGoalWeightRotation(goal), -0.5f);
    }
    // The left foot's stored rotation is not the one scripts see.
    const math::float4 stored = animator->GetDataSet().m_AvatarOutput->m_HumanPoseOutput->m_GoalArray[0].m_X.q;
    const math::float4 offset = kinetra::human::HumanGetGoalOrientationOffset(0);
    // With an offset close to identity the stored and visible rotations coincide, and there is
    // nothing to tell apart. The absolute value is needed because q and -q are the same rotation.
    if (std::fabs(offset.w) < 0.9999f)
    {
        EXPECT_GT(std::fabs(stored.x - doubled.x * 0.5f) + std::fabs(stored.w - doubled.w * 0.5f), 1e-4f);
    }
    animator->SetLookAtPosition(Vector3f(0.0f, 1.0f, 5.0f));
    animator->SetLookAtHeadWeight(0.75f);
    const kinetra::human::HumanPose& pose = *animator->GetDataSet().m_AvatarOutput->m_HumanPoseOutput;
    // The position fills x, y and z with w left at 0, and the head's weight sits in the z
    // component of the look-at weights.
    EXPECT_EQ(pose.m_LookAtPosition.z, 5.0f);
    EXPECT_EQ(pose.m_LookAtPosition.w, 0.0f);
    EXPECT_EQ(pose.m_LookAtWeight.z, 0.75f);
}

TEST_F(AnimatorHumanoid, AGenericAvatarIgnoresGoalsAndAnswersZeros)
{
    Transform* root = Node("Crate");
    AddGenericBones(*root);
    Animator* animator = AddAnimator(*root, MakeMatchController(), MakeGenericAvatar());
    // Shows that the zeros below come from the avatar being generic and not from an animator that
    // failed to start.
    ASSERT_TRUE(animator->IsInitialize());
    animator->SetGoalPosition(1, Vector3f(1.0f, 2.0f, 3.0f));
    animator->SetBodyPosition(Vector3f(4.0f, 5.0f, 6.0f));
    const Vector3f goal = animator->GetGoalPosition(1);
    // Had the goal been stored, this sum would be 1 + 2 + 3 = 6.
    EXPECT_EQ(goal.x + goal.y + goal.z, 0.0f);
    const Vector3f body = animator->GetBodyPosition();
    EXPECT_EQ(body.x + body.y + body.z, 0.0f);
    const Quaternionf rotation = animator->GetBodyRotation();
    EXPECT_EQ(rotation.x, 0.0f);
    EXPECT_EQ(rotation.y, 0.0f);
    EXPECT_EQ(rotation.z, 0.0f);
    EXPECT_EQ(rotation.w, 0.0f) << "the all-zero quaternion";
    const Quaternionf goalRotation = animator->GetGoalRotation(2);
    // Unlike the body rotation, an ignored goal rotation answers a w of 1, so callers cannot test
    // both getters for the same empty value.
    EXPECT_EQ(goalRotation.w, 1.0f);
    EXPECT_EQ(animator->GetBoneTransform(kinetra::human::kHips), nullptr);
}

TEST_F(AnimatorHumanoid, TheMatchWindowFollowsTheLoopsOfTheCurrentState)
{
    Animator* animator = MakeHumanoidAnimator(MakeMatchController());
    const kinetra::animation::AvatarInput& input = *animator->GetDataSet().m_AvatarInput;
    // Every row asks for the window 0.2 to 0.5. At 2.1 the whole part 2 is added, giving 2.2 to
    // 2.5. At 0.6 that loop's window is over, so Loop gets 1.2 to 1.5, while Once has no later
    // loop and keeps a start of -1. At 0.3 the window is already open, so the start becomes 0.3.
    const struct
    {
        const char* name;
        uint32_t state;
        float time;
        bool stored;
        float start;
        float target;
    } rows[] = {
        { "inside the window: starts now", 0, 0.3f, true, 0.3f, 0.5f },
        { "before the window", 0, 2.1f, true, 2.2f, 2.5f },
        { "past the window, looping: the next loop", 0, 0.6f, true, 1.2f, 1.5f },
        { "past the window, not looping: refused", 1, 0.6f, false, -1.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        // Drops the match of the row before, so that each row begins with none active.
        animator->InterruptMatchTarget(false);
        PlaceState(*animator, row.state, row.time);
        animator->MatchTarget(Vector3f(1.0f, 0.0f, 0.0f), Quaternionf::identity, 1, MatchTargetWeightMask(), 0.2f, 0.5f);
        EXPECT_EQ(animator->IsMatchingTarget(), row.stored) << row.name;
        EXPECT_NEAR(AnimatorTestAccess::GetMatchStartTime(*animator), row.start, 1e-5f) << row.name;
        // A refused match has no target to compare, so the last row's 0.0 is a filler.
        if (row.stored)
        {
            EXPECT_NEAR(input.m_TargetTime, row.target, 1e-5f) << row.name;
            EXPECT_EQ(input.m_TargetIndex, 1) << row.name;
        }
    }
}

TEST_F(AnimatorHumanoid, NoMatchDuringATransitionAndNoTargetWhileMatching)
{
    Animator* animator = MakeHumanoidAnimator(MakeMatchController());
    animator->SetBool(Hash("Go"), true);
    // The bool takes effect when the state machine is evaluated, so a step is needed before the
    // transition is under way.
    animator->Update(0.1f);
    ASSERT_TRUE(animator->IsInTransition(0));
    {
        TestLogCapture log;
        animator->MatchTarget(Vector3f(1.0f, 0.0f, 0.0f), Quaternionf::identity, 1, MatchTargetWeightMask(), 0.0f, 1.0f);
        EXPECT_EQ(log.Count("Calling Animator.MatchTarget while in transition does not have any effect"), 1) << log.Text();
        EXPECT_FALSE(animator->IsMatchingTarget());
        EXPECT_EQ(AnimatorTestAccess::GetMatchStartTime(*animator), -1.0f) << "nothing stored";
        animator->SetLogWarnings(false);
        animator->MatchTarget(Vector3f(1.0f, 0.0f, 0.0f), Quaternionf::identity, 1, MatchTargetWeightMask(), 0.0f, 1.0f);
        // The count covers both calls: it stays at 1 because the second one, made with warnings
        // off, added nothing.
        EXPECT_EQ(log.Count("while in transition"), 1) << "a warning follows m_LogWarnings";
    }

    // A fresh animator is needed, since the first one is still in its transition and would refuse
    // the match.
    Animator* other = MakeHumanoidAnimator(MakeMatchController());
    PlaceState(*other, 0, 0.1f);
    MatchTargetWeightMask mask;
    mask.m_RotationWeight = 0.5f;
    // An all-zero rotation does not stop the match from starting, and the mask is kept with it.
    // The state is at 0.1, ahead of the window, so the target time is 0.9.
    other->MatchTarget(Vector3f(1.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 0.0f), 3, mask, 0.2f, 0.9f);
    ASSERT_TRUE(other->IsMatchingTarget());
    EXPECT_EQ(AnimatorTestAccess::GetMatchTargetMask(*other).m_RotationWeight, 0.5f);
    TestLogCapture log;
    // Matching owns the target index and time, so this call must leave 3 and 0.9 alone. Once the
    // match is interrupted, the same call goes through.
    other->SetTarget(4, 0.25f);
    EXPECT_EQ(log.Count("Calling Animator::SetTarget while already Matching Target does not have any effect"), 1) << log.Text();
    const kinetra::animation::AvatarInput& input = *other->GetDataSet().m_AvatarInput;
    EXPECT_EQ(input.m_TargetIndex, 3);
    EXPECT_NEAR(input.m_TargetTime, 0.9f, 1e-6f);
    other->InterruptMatchTarget(false);
    other->SetTarget(4, 0.25f);
    EXPECT_EQ(input.m_TargetIndex, 4);
    EXPECT_EQ(input.m_TargetTime, 0.25f);
}

TEST_F(AnimatorHumanoid, AtOrPastTheTargetTimeTheWholeCorrectionLandsAndTheMatchEnds)
{
    Animator* animator = MakeHumanoidAnimator(MakeMatchController());
    const float humanScale = animator->GetDataSet().m_AvatarConstant->m_Human->m_Scale;
    // The root delta is held in units of the human scale and multiplied back in the checks. A
    // scale of 0 would turn all of those products into 0.
    ASSERT_GT(humanScale, 0.0f);
    const struct
    {
        const char* name;
        float time;
        float duration;
    } rows[] = {
        { "at the target time", 0.5f, 1.0f },
        { "past it", 0.7f, 1.0f },
        { "a state of no length before it", 0.3f, 0.0f },
    };
    for (const auto& row : rows)
    {
        animator->InterruptMatchTarget(false);
        animator->SetAvatarPosition(Vector3f(0.0f, 0.0f, 0.0f));
        animator->SetAvatarRotation(Quaternionf::identity);
        // The match has to start inside its window, at 0.25. The state is then moved to the row's
        // time by hand, as if playback had carried it there.
        PlaceState(*animator, 0, 0.25f);
        animator->MatchTarget(Vector3f(2.0f, 0.0f, -1.0f), Quaternionf::identity, 0, MatchTargetWeightMask(), 0.2f, 0.5f);
        ASSERT_TRUE(animator->IsMatchingTarget()) << row.name;
        PlaceState(*animator, 0, row.time);
        // The time step is divided by this length to get the share of the state it covers. With a
        // length of 0 no part of the way can be measured, so the whole correction lands even at
        // 0.3, before the target time of 0.5.
        animator->GetDataSet().m_ControllerMemory->m_StateMachineMemory[0]->m_StateMemoryArray[0]->m_Duration = row.duration;
        animator->GetDataSet().m_AvatarInput->m_DeltaTime = 0.1f;
        kinetra::animation::MotionOutput& motion = MotionOf(*animator);
        // TargetMatch steers what is already in the delta, so it starts from identity in each row.
        // With the target's pose at identity too, the correction equals the requested position,
        // (2, 0, -1).
        motion.m_DX = math::xform();
        motion.m_TargetX = math::xform();
        animator->TargetMatch(false);
        EXPECT_NEAR(motion.m_DX.t.x * humanScale, 2.0f, 1e-4f) << row.name;
        EXPECT_NEAR(motion.m_DX.t.y * humanScale, 0.0f, 1e-4f) << row.name;
        EXPECT_NEAR(motion.m_DX.t.z * humanScale, -1.0f, 1e-4f) << row.name;
        EXPECT_FALSE(animator->IsMatchingTarget()) << row.name << ": the match is done";
    }
}

TEST_F(AnimatorHumanoid, BeforeTheTargetTimeAShareOfTheCorrectionLands)
{
    Animator* animator = MakeHumanoidAnimator(MakeMatchController());
    const float humanScale = animator->GetDataSet().m_AvatarConstant->m_Human->m_Scale;
    animator->SetAvatarPosition(Vector3f(0.0f, 0.0f, 0.0f));
    animator->SetAvatarRotation(Quaternionf::identity);
    PlaceState(*animator, 0, 0.25f);
    animator->MatchTarget(Vector3f(2.0f, 0.0f, 0.0f), Quaternionf::identity, 0, MatchTargetWeightMask(), 0.2f, 0.5f);
    animator->GetDataSet().m_ControllerMemory->m_StateMachineMemory[0]->m_StateMemoryArray[0]->m_Duration = 2.0f;
    animator->GetDataSet().m_AvatarInput->m_DeltaTime = 0.1f;
    kinetra::animation::MotionOutput& motion = MotionOf(*animator);
    motion.m_DX = math::xform();
    motion.m_TargetX = math::xform();
    animator->TargetMatch(false);
    // 0.1 s of a 2 s state is 0.05 of its time; 0.25 of it remains: a fifth.
    EXPECT_NEAR(motion.m_DX.t.x * humanScale, 0.4f, 1e-4f);
    // The state is still at 0.25, short of 0.5, so the match stays active to correct the rest in
    // later steps.
    EXPECT_TRUE(animator->IsMatchingTarget());
}

TEST_F(AnimatorHumanoid, CompletingTheMatchSnapsTheRootOntoTheTargetInTheNextPass)
{
    Animator* animator = MakeHumanoidAnimator(MakeMatchController());
    Transform* transform = animator->GetGameObjectPtr()->GetComponentT<Transform>();
    animator->Update(0.05f);
    animator->MatchTarget(Vector3f(3.0f, 0.0f, 1.0f), Quaternionf::identity, 0, MatchTargetWeightMask(), 0.0f, 0.9f);
    ASSERT_TRUE(animator->IsMatchingTarget());
    // Passing true asks for the match to be completed, not dropped: it raises a flag that the next
    // update consumes while moving the root.
    animator->InterruptMatchTarget(true);
    EXPECT_TRUE(animator->ShouldInterruptMatchTarget());
    animator->Update(0.05f);
    EXPECT_FALSE(animator->ShouldInterruptMatchTarget()) << "lives for one FK pass";
    EXPECT_FALSE(animator->IsMatchingTarget());
    // Read from the Transform and not the motion output, so this covers the whole way from the
    // match to the scene.
    const Vector3f position = transform->GetPosition();
    EXPECT_NEAR(position.x, 3.0f, 1e-3f);
    EXPECT_NEAR(position.z, 1.0f, 1e-3f);
}
}

namespace AnimatorHumanoidTests
{
TEST_F(AnimatorHumanoid, HumanBonesAreFoundThroughTheAvatarBindingInBothModes)
{
    Animator* animator = MakeHumanoidAnimator(MakeMatchController());
    Transform* top = animator->GetGameObjectPtr()->GetComponentT<Transform>();
    Transform* hips = animator->GetBoneTransform(kinetra::human::kHips);
    ASSERT_NE(hips, nullptr);
    EXPECT_EQ(hips->GetParent(), top) << "the hips hang under the avatar root";
    EXPECT_TRUE(animator->IsBoneTransform(hips));
    // Hanging under a human bone does not make a transform one.
    EXPECT_FALSE(animator->IsBoneTransform(Node("Prop", hips)));
    EXPECT_FALSE(animator->IsBoneTransform(nullptr));
    EXPECT_EQ(animator->GetBoneTransform(-1), nullptr);
    EXPECT_EQ(animator->GetBoneTransform(99), nullptr);

    // Optimised: only the exposed transforms, hanging under the root by their bare names.
    const humantest::Humanoid reference;
    Transform* flat = Node("Flat");
    Transform* exposed = Node(reference.m_Names[(size_t)reference.Node(kinetra::human::kHips)].c_str(), flat);
    Transform* prop = Node("Prop", flat);
    // Shares the first animator's avatar, so the two differ in their hierarchy and mode and not in
    // the bones they describe.
    Animator* optimised = AddAnimator(*flat, MakeMatchController(), animator->GetAvatar());
    optimised->SetHasTransformHierarchy(false);
    EXPECT_EQ(optimised->GetBoneTransform(kinetra::human::kHips), exposed);
    EXPECT_EQ(optimised->GetBoneTransform(kinetra::human::kHead), nullptr) << "not exposed";
    EXPECT_TRUE(optimised->IsBoneTransform(exposed));
    // Prop hangs under the root just as the hips do, so it is the name that decides and not the
    // place.
    EXPECT_FALSE(optimised->IsBoneTransform(prop));
}
}
