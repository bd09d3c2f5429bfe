// Animator::Sample: one clip at one time onto the hierarchy through the sampling data set, with
// the animator's own evaluation state left as it was.
#include "Runtime/Animation/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/AnimatorTestFixture.h"
#include "Runtime/Animation/KinetraClipBuilder.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace AnimatorSamplingTests
{
// Poses small rigs with single clips and reads the result back from the transforms, from
// GetMuscleValue or from the animator's data set. The generic tests take a rig without an avatar
// from MakeGenericRig and expect Sample to return true and move the hips. The humanoid tests build
// an avatar first and differ in whether the clip holds a muscle constant, which decides the return
// value. Positions are compared through ExpectVectorNear, which allows 1e-4 per component.
void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class AnimatorSample : public AnimatorTest::AnimatorFixture
{
protected:
    // A generic hierarchy Hips/Spine/Chest under an animator without controller.
    Animator* MakeGenericRig(Transform*& hips, RuntimeAnimatorController* controller = nullptr)
    {
        Transform* root = Node("Rig");
        AddGenericBones(*root);
        // AddGenericBones hangs only Hips directly under the root, so child 0 is Hips, with Spine
        // and Chest below it.
        hips = root->GetChild(0);
        // The bones are in place before this call, because AddAnimator wakes the component. No
        // avatar is passed, so the rig depends on the hierarchy alone.
        return AddAnimator(*root, controller);
    }
};

TEST_F(AnimatorSample, AClipThatIsNoAnimatorMotionChangesNothing)
{
    Transform* hips = nullptr;
    Animator* animator = MakeGenericRig(hips);
    AnimationClip* clip = MakeSampleClip();
    // The curves are the ones the generic test samples with success, so the type alone makes
    // Sample refuse this clip.
    clip->SetAnimationType(kAnimationTypeLegacy);
    // The clip gives y = 1 at both of its ends, so a y of 7 can only survive if nothing was
    // written.
    hips->SetLocalPosition(Vector3f(0.0f, 7.0f, 0.0f));
    EXPECT_FALSE(animator->Sample(*clip, 1.0f));
    ExpectVectorNear(hips->GetLocalPosition(), Vector3f(0.0f, 7.0f, 0.0f), "untouched");
    EXPECT_EQ(animator->GetDataSet().m_AvatarMemory != nullptr, true);
}

TEST_F(AnimatorSample, AGenericClipPosesTheHierarchyTheSameWayEveryCall)
{
    Transform* hips = nullptr;
    Animator* animator = MakeGenericRig(hips);
    AnimationClip* clip = MakeSampleClip();
    ASSERT_TRUE(animator->Sample(*clip, 1.0f));
    ExpectVectorNear(hips->GetLocalPosition(), Vector3f(2.0f, 1.0f, 0.0f), "at the last key");
    const Quaternionf turned = hips->GetLocalRotation();
    // A quaternion and its negative are the same rotation, so the sign of y means nothing and only
    // its size is compared.
    EXPECT_NEAR(std::fabs(turned.y), 0.6f, 1e-4f);
    ASSERT_TRUE(animator->Sample(*clip, 0.0f));
    ExpectVectorNear(hips->GetLocalPosition(), Vector3f(0.0f, 1.0f, 0.0f), "at the first key");
    // Nothing carries over from one call to the next.
    hips->SetLocalPosition(Vector3f(5.0f, 5.0f, 5.0f));
    // The pose must replace the (5, 5, 5) set above. If it were added as an offset, the hips would
    // end at (7, 6, 5) instead of (2, 1, 0).
    ASSERT_TRUE(animator->Sample(*clip, 1.0f));
    const Vector3f first = hips->GetLocalPosition();
    ASSERT_TRUE(animator->Sample(*clip, 1.0f));
    ExpectVectorNear(hips->GetLocalPosition(), first, "the same pose twice");
    ExpectVectorNear(first, Vector3f(2.0f, 1.0f, 0.0f), "the clip's pose");
}

TEST_F(AnimatorSample, TheAnimatorsOwnStateIsLeftAsItWas)
{
    Transform* hips = nullptr;
    AnimatorController* controller = MakeController({ MakeClip("Idle"), MakeClip("Run") });
    Animator* animator = MakeGenericRig(hips, controller);
    animator->Update(0.25f);
    ASSERT_TRUE(animator->IsInitialize());
    // A copy by value on purpose: "after" below is a reference to the live set, and with two
    // references the checks would compare the set with itself.
    const KinetraDataSet before = animator->GetDataSet();
    // The copied set still points at the animator's live memory, so this machine shows later
    // changes. State, time and weight are therefore taken out as plain values before Sample runs.
    const kinetra::statemachine::StateMachineMemory& machine = *before.m_ControllerMemory->m_StateMachineMemory[0];
    const uint32_t state = machine.m_CurrentStateIndex;
    const float time = machine.m_StateMemoryArray[state]->m_PreviousTime;
    const float weight = animator->GetLayerWeight(0);

    ASSERT_TRUE(animator->Sample(*MakeSampleClip(), 1.0f));
    const KinetraDataSet& after = animator->GetDataSet();
    // These checks compare addresses, so a set rebuilt with equal contents would fail them too.
    EXPECT_EQ(after.m_AvatarMemory, before.m_AvatarMemory);
    EXPECT_EQ(after.m_ControllerMemory, before.m_ControllerMemory);
    EXPECT_EQ(after.m_GenericBindingConstant, before.m_GenericBindingConstant);
    EXPECT_EQ(after.m_AvatarOutput, before.m_AvatarOutput);
    EXPECT_EQ(machine.m_CurrentStateIndex, state);
    // Compared exactly, without a tolerance: the time must not have been evaluated again at all.
    EXPECT_EQ(machine.m_StateMemoryArray[state]->m_PreviousTime, time);
    EXPECT_EQ(animator->GetLayerWeight(0), weight);
    EXPECT_FALSE(machine.m_ActiveGotoState);
}

TEST_F(AnimatorSample, AHumanoidClipWithoutItsClipConstantLeavesTheDefaultPose)
{
    Avatar* avatar = nullptr;
    Transform* top = MakeHumanoid("Hero", avatar);
    Animator* animator = AddAnimator(*top, nullptr, avatar);
    Transform* bone = animator->GetBoneTransform(kinetra::human::kLeftUpperArm);
    ASSERT_NE(bone, nullptr);
    AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
    clip->SetName("Empty");
    clip->SetAnimationType(kAnimationTypeHumanoid);
    // Whatever the bone held before, it ends in the pose of zero muscles.
    std::vector<Quaternionf> results;
    // The two starting rotations are quarter turns about z and about x, and their dot product is
    // 0.5. Had Sample left the bone alone, the final comparison would see 0.5 instead of 1.
    for (const Quaternionf& before : { Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f), Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f) })
    {
        bone->SetLocalRotation(before);
        // False does not mean that nothing happened here: the checks below show that the bone was
        // posed all the same.
        EXPECT_FALSE(animator->Sample(*clip, 0.5f)) << "the caller samples the clip's own curves too";
        results.push_back(bone->GetLocalRotation());
        const float toBefore = results.back().x * before.x + results.back().y * before.y + results.back().z * before.z + results.back().w * before.w;
        // The dot product of two unit quaternions is the cosine of half the angle between them, so
        // staying below 0.999 means the bone turned by at least about 5 degrees.
        EXPECT_LT(std::fabs(toBefore), 0.999f) << "the bone was posed";
    }
    const float dot = results[0].x * results[1].x + results[0].y * results[1].y + results[0].z * results[1].z + results[0].w * results[1].w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << "the same default pose both times";
}
}

namespace AnimatorSamplingTests
{
TEST_F(AnimatorSample, AHumanoidClipLeavesItsMusclesForGetMuscleValue)
{
    Avatar* avatar = nullptr;
    Transform* top = MakeHumanoid("Hero", avatar);
    Animator* animator = AddAnimator(*top, nullptr, avatar);
    // One constant curve on a body muscle channel.
    const int32_t channel = 42 + 5;
    KinetraClipBuilder builder;
    AnimationCurve constant;
    // Both keys hold the same value, so the time passed to Sample has no influence on the expected
    // 0.5.
    constant.AddKey(KeyframeTpl<float>(0.0f, 0.5f));
    constant.AddKey(KeyframeTpl<float>(1.0f, 0.5f));
    KorvaEngine::Animation::GenericBinding binding;
    // The binding addresses the curve by channel number, here 47. The same number gives the muscle
    // name that is hashed below, which ties the curve to the value read back.
    binding.attribute = (uint32_t)channel;
    binding.classID = kAnimatorClassID;
    binding.customType = 8;
    AddGenericCurveToClipBuilder(constant, binding, builder, false);
    // Preparation comes after the last curve is added and before BuildMuscleClip reads the
    // builder.
    ASSERT_TRUE(PrepareClipBuilder(builder));
    AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
    clip->SetName("Reach");
    clip->SetAnimationType(kAnimationTypeHumanoid);
    AnimationClipSettings settings;
    kinetra::animation::ClipMuscleConstant* muscleClip =
        BuildMuscleClip(builder, settings, true, AnimationClipTestAccess::GetBindings(*clip), AnimationClipTestAccess::GetAllocator(*clip));
    ASSERT_NE(muscleClip, nullptr);
    AnimationClipTestAccess::SetMuscleClip(*clip, muscleClip, 8192);

    const uint32_t muscleID = kinetra::processCRC32(kinetra::animation::GetMuscleCurveName(channel));
    // A start value of -1 shows that GetMuscleValue really writes the 0 expected before the first
    // sample.
    float value = -1.0f;
    EXPECT_TRUE(animator->GetMuscleValue(muscleID, &value)) << "a humanoid knows the muscle";
    EXPECT_EQ(value, 0.0f) << "nothing sampled yet";
    ASSERT_TRUE(animator->Sample(*clip, 0.5f));
    EXPECT_TRUE(animator->GetMuscleValue(muscleID, &value));
    EXPECT_NEAR(value, 0.5f, 1e-5f);
    // The variable still holds about 0.5 from the call before, so the 0 below proves that a failed
    // lookup clears the output as well as returning false.
    EXPECT_FALSE(animator->GetMuscleValue(kinetra::processCRC32("No Such Muscle"), &value));
    EXPECT_EQ(value, 0.0f);
}
}
