// The Animator's humanoid accessors: the avatar transform and root motion values, the body, the
// four IK goals and the look-at that scripts set in OnAnimatorIK, the human bones' transforms and
// muscles, and target matching, which steers the root motion of the FK step so that a body part
// reaches a world position and rotation at a chosen time of the current state.
#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorLayerRefs.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace
{
// The w lane is dropped: the engine's vectors have three components, while the kinetra transforms
// keep four lanes.
Vector3f HumanoidVector3(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf HumanoidQuaternion(const math::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// The caller chooses the spare lane. Positions pass 0 and the avatar scale passes 1, a neutral
// factor when scales are multiplied or divided lane by lane, as TargetMatch does.
math::float4 HumanoidFloat4(const Vector3f& v, float w)
{
    return math::float4(v.x, v.y, v.z, w);
}

math::float4 HumanoidFloat4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

// Logs an error for a bad index, so a caller only has to return its default. The goal accessors
// ask this before they look for a pose, which means a wrong index is reported even when no
// humanoid pose exists.
bool IsValidGoalIndex(int goal)
{
    if (goal >= 0 && goal < kinetra::human::kLastGoal)
        return true;
    ErrorString("Invalid Goal Index");
    return false;
}

// Match targets are numbered 0 for the avatar root, 1 for the body and 2 to 5 for the goals.
// Subtracting this constant turns a target into a goal index: target 2 is goal 0 and target 5 is
// goal 3.
const int kFirstGoalTarget = 2;
const int kLastMatchTarget = 5;
} // namespace

// Null unless the avatar is humanoid and has an output; the body, goal and look-at accessors rely
// on that one test. Although the method is const, the pose it returns is the live output and can
// be written, so the setters below change it in place. A setter that gets null drops its value
// without an error.
kinetra::human::HumanPose* Animator::GetHumanPoseOutput() const
{
    const KinetraDataSet& set = m_AvatarDataSet;
    if (set.m_AvatarConstant == nullptr || !set.m_AvatarConstant->IsHumanoid() || set.m_AvatarOutput == nullptr)
        return nullptr;
    return set.m_AvatarOutput->m_HumanPoseOutput;
}

// Root and motion --------------------------------------------------------------------------------

Vector3f Animator::GetAvatarPosition() const
{
    const kinetra::animation::AvatarMemory* memory = m_AvatarDataSet.m_AvatarMemory;
    return memory != nullptr ? HumanoidVector3(memory->m_AvatarX.t) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Writes straight into the avatar memory, the same transform that TargetMatch starts from when it
// predicts where the step ends. Without memory the call does nothing.
void Animator::SetAvatarPosition(const Vector3f& position)
{
    if (kinetra::animation::AvatarMemory* memory = m_AvatarDataSet.m_AvatarMemory)
        memory->m_AvatarX.t = HumanoidFloat4(position, 0.0f);
}

Quaternionf Animator::GetAvatarRotation() const
{
    const kinetra::animation::AvatarMemory* memory = m_AvatarDataSet.m_AvatarMemory;
    // Normalized on reading because the setter stores the caller's quaternion as it comes.
    return memory != nullptr ? HumanoidQuaternion(math::quatNormalize(memory->m_AvatarX.q)) : Quaternionf::identity;
}

void Animator::SetAvatarRotation(const Quaternionf& rotation)
{
    if (kinetra::animation::AvatarMemory* memory = m_AvatarDataSet.m_AvatarMemory)
        memory->m_AvatarX.q = HumanoidFloat4(rotation);
}

Vector3f Animator::GetAvatarScale() const
{
    const kinetra::animation::AvatarMemory* memory = m_AvatarDataSet.m_AvatarMemory;
    return memory != nullptr ? HumanoidVector3(memory->m_AvatarX.s) : Vector3f(1.0f, 1.0f, 1.0f);
}

void Animator::SetAvatarScale(const Vector3f& scale)
{
    if (kinetra::animation::AvatarMemory* memory = m_AvatarDataSet.m_AvatarMemory)
        memory->m_AvatarX.s = HumanoidFloat4(scale, 1.0f);
}

// For a goal target, the goal's fixed orientation offset is multiplied on the right, so the result
// follows the same convention as GetGoalRotation. With m_TargetIndex 3, for example, the offset of
// goal 1 is used. Root and body targets, 0 and 1, have no offset and return the stored rotation
// unchanged.
Quaternionf Animator::GetTargetRotation() const
{
    const kinetra::animation::AvatarInput* input = m_AvatarDataSet.m_AvatarInput;
    if (input == nullptr || input->m_TargetIndex < kFirstGoalTarget || input->m_TargetIndex > kLastMatchTarget)
        return m_TargetRotation;
    const math::float4 offset = math::quatNormalize(kinetra::human::HumanGetGoalOrientationOffset(input->m_TargetIndex - kFirstGoalTarget));
    return HumanoidQuaternion(math::quatMul(HumanoidFloat4(m_TargetRotation), offset));
}

// Read from the motion output, so it is 0 until such an output exists.
float Animator::GetGravityWeight() const
{
    const kinetra::animation::AvatarOutput* output = m_AvatarDataSet.m_AvatarOutput;
    return output != nullptr && output->m_MotionOutput != nullptr ? output->m_MotionOutput->m_GravityWeight : 0.0f;
}

float Animator::GetPivotWeight() const
{
    const kinetra::animation::AvatarMemory* memory = m_AvatarDataSet.m_AvatarMemory;
    return memory != nullptr ? memory->m_PivotWeight : 0.0f;
}

float Animator::GetFeetPivotActive() const
{
    return IsAvatarInitialize() && m_AvatarDataSet.m_AvatarInput != nullptr ? m_AvatarDataSet.m_AvatarInput->m_FeetPivotActive : 0.0f;
}

// The value lives in the avatar input and is not kept anywhere else here: set before the avatar is
// initialized, it is lost, and the getter goes on returning 0. The stabilize-feet and mass-center
// setters below behave the same way.
void Animator::SetFeetPivotActive(float value)
{
    if (IsAvatarInitialize() && m_AvatarDataSet.m_AvatarInput != nullptr)
        m_AvatarDataSet.m_AvatarInput->m_FeetPivotActive = value;
}

bool Animator::GetStabilizeFeet() const
{
    return IsAvatarInitialize() && m_AvatarDataSet.m_AvatarInput != nullptr && m_AvatarDataSet.m_AvatarInput->m_StabilizeFeet;
}

void Animator::SetStabilizeFeet(bool value)
{
    if (IsAvatarInitialize() && m_AvatarDataSet.m_AvatarInput != nullptr)
        m_AvatarDataSet.m_AvatarInput->m_StabilizeFeet = value;
}

bool Animator::GetLayersAffectMassCenter() const
{
    return IsAvatarInitialize() && m_AvatarDataSet.m_AvatarInput != nullptr && m_AvatarDataSet.m_AvatarInput->m_LayersAffectMassCenter;
}

void Animator::SetLayersAffectMassCenter(bool value)
{
    if (IsAvatarInitialize() && m_AvatarDataSet.m_AvatarInput != nullptr)
        m_AvatarDataSet.m_AvatarInput->m_LayersAffectMassCenter = value;
}

// Without an avatar the scale is 1, which leaves a length multiplied by it unchanged; the foot
// heights below fall back to 0.
float Animator::GetHumanScale() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetHumanScale() : 1.0f;
}

float Animator::GetLeftFeetBottomHeight() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetLeftFeetBottomHeight() : 0.0f;
}

float Animator::GetRightFeetBottomHeight() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetRightFeetBottomHeight() : 0.0f;
}

// Body, goals and look-at ------------------------------------------------------------------------

Vector3f Animator::GetBodyPosition() const
{
    const kinetra::human::HumanPose* pose = GetHumanPoseOutput();
    return pose != nullptr ? HumanoidVector3(pose->m_RootX.t) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (kinetra::human::HumanPose* pose = GetHumanPoseOutput())
        pose->m_RootX.t = HumanoidFloat4(position, 0.0f);
}

Quaternionf Animator::GetBodyRotation() const
{
    const kinetra::human::HumanPose* pose = GetHumanPoseOutput();
    // With no pose the result is four zeros, which is not a rotation; GetGoalRotation returns
    // identity in that case.
    return pose != nullptr ? HumanoidQuaternion(math::quatNormalize(pose->m_RootX.q)) : Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (kinetra::human::HumanPose* pose = GetHumanPoseOutput())
        pose->m_RootX.q = HumanoidFloat4(rotation);
}

// The position is returned as the pose holds it, with no conversion by human scale or avatar
// transform.
Vector3f Animator::GetGoalPosition(int goal) const
{
    if (!IsValidGoalIndex(goal))
        return Vector3f(0.0f, 0.0f, 0.0f);
    const kinetra::human::HumanPose* pose = GetHumanPoseOutput();
    return pose != nullptr ? HumanoidVector3(pose->m_GoalArray[goal].m_X.t) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Animator::SetGoalPosition(int goal, const Vector3f& position)
{
    if (!IsValidGoalIndex(goal))
        return;
    if (kinetra::human::HumanPose* pose = GetHumanPoseOutput())
        pose->m_GoalArray[goal].m_X.t = HumanoidFloat4(position, 0.0f);
}

Quaternionf Animator::GetGoalRotation(int goal) const
{
    if (!IsValidGoalIndex(goal))
        return Quaternionf::identity;
    const kinetra::human::HumanPose* pose = GetHumanPoseOutput();
    if (pose == nullptr)
        return Quaternionf::identity;
    const math::float4 offset = kinetra::human::HumanGetGoalOrientationOffset(goal);
    // The order matters: the offset is applied in the goal's own frame, so it goes on the right.
    // SetGoalRotation undoes exactly this product.
    return HumanoidQuaternion(math::quatNormalize(math::quatMul(pose->m_GoalArray[goal].m_X.q, offset)));
}

void Animator::SetGoalRotation(int goal, const Quaternionf& rotation)
{
    if (!IsValidGoalIndex(goal))
        return;
    kinetra::human::HumanPose* pose = GetHumanPoseOutput();
    if (pose == nullptr)
        return;
    // Stored without the goal's fixed offset, which the getter puts back.
    const math::float4 offset = kinetra::human::HumanGetGoalOrientationOffset(goal);
    // Reading back gives (rotation * conj(offset)) * offset, which is the rotation that was set. A
    // conjugate is an inverse only up to length, and the final normalize removes any length left
    // over from the offset or from the caller's quaternion.
    pose->m_GoalArray[goal].m_X.q = math::quatNormalize(math::quatMul(HumanoidFloat4(rotation), math::quatConj(offset)));
}

float Animator::GetGoalWeightPosition(int goal) const
{
    if (!IsValidGoalIndex(goal))
        return 0.0f;
    const kinetra::human::HumanPose* pose = GetHumanPoseOutput();
    return pose != nullptr ? pose->m_GoalArray[goal].m_WeightT : 0.0f;
}

// The weight is stored as given, without clamping to the range 0 to 1.
void Animator::SetGoalWeightPosition(int goal, float weight)
{
    if (!IsValidGoalIndex(goal))
        return;
    if (kinetra::human::HumanPose* pose = GetHumanPoseOutput())
        pose->m_GoalArray[goal].m_WeightT = weight;
}

float Animator::GetGoalWeightRotation(int goal) const
{
    if (!IsValidGoalIndex(goal))
        return 0.0f;
    const kinetra::human::HumanPose* pose = GetHumanPoseOutput();
    return pose != nullptr ? pose->m_GoalArray[goal].m_WeightR : 0.0f;
}

void Animator::SetGoalWeightRotation(int goal, float weight)
{
    if (!IsValidGoalIndex(goal))
        return;
    if (kinetra::human::HumanPose* pose = GetHumanPoseOutput())
        pose->m_GoalArray[goal].m_WeightR = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (kinetra::human::HumanPose* pose = GetHumanPoseOutput())
        pose->m_LookAtPosition = HumanoidFloat4(position, 0.0f);
}

// The four look-at weights share one vector, so changing one means reading all lanes, replacing
// one and writing them back; the other three keep their values. The lane must be 0 to 3, as it
// indexes a local array unchecked. The setters below pass 0 for clamp, 1 for body, 2 for head and
// 3 for eyes.
void Animator::SetLookAtWeightLane(int lane, float weight)
{
    kinetra::human::HumanPose* pose = GetHumanPoseOutput();
    if (pose == nullptr)
        return;
    float lanes[4] = { pose->m_LookAtWeight.x, pose->m_LookAtWeight.y, pose->m_LookAtWeight.z, pose->m_LookAtWeight.w };
    lanes[lane] = weight;
    pose->m_LookAtWeight = math::float4(lanes[0], lanes[1], lanes[2], lanes[3]);
}

void Animator::SetLookAtClampWeight(float weight)
{
    SetLookAtWeightLane(0, weight);
}

void Animator::SetLookAtBodyWeight(float weight)
{
    SetLookAtWeightLane(1, weight);
}

void Animator::SetLookAtHeadWeight(float weight)
{
    SetLookAtWeightLane(2, weight);
}

void Animator::SetLookAtEyesWeight(float weight)
{
    SetLookAtWeightLane(3, weight);
}

// Bones and muscles ------------------------------------------------------------------------------

Transform* Animator::GetBoneTransform(int humanBoneID)
{
    const KinetraDataSet& set = m_AvatarDataSet;
    const Avatar* avatar = GetAvatar();
    if (set.m_AvatarMemory == nullptr || avatar == nullptr || !avatar->IsHuman() || set.m_AvatarConstant == nullptr)
        return nullptr;
    const int humanNode = HumanTrait::GetBoneId(*avatar, humanBoneID);
    const kinetra::animation::AvatarConstant& constant = *set.m_AvatarConstant;
    if (humanNode < 0 || (uint32_t)humanNode >= constant.m_HumanSkeletonIndexCount)
        return nullptr;
    const int32_t node = constant.m_HumanSkeletonIndexArray[humanNode];
    const KorvaEngine::Animation::AvatarBindingConstant* binding = set.m_AvatarBindingConstant;
    if (node < 0 || binding == nullptr)
        return nullptr;
    // With a transform hierarchy the bindings are indexed by skeleton node, so one lookup is
    // enough. Without it the flattened list has its own order and each entry names its node, hence
    // the search below.
    if (m_HasTransformHierarchy)
        return (uint64_t)node < binding->skeletonBindingCount ? binding->skeletonBindings[node] : nullptr;
    for (uint64_t i = 0; i < binding->flattenedTransformCount; ++i)
        if (binding->flattenedTransforms[i].skeletonIndex == node)
            return binding->flattenedTransforms[i].transform;
    return nullptr;
}

bool Animator::IsBoneTransform(const Transform* transform) const
{
    const KinetraDataSet& set = m_AvatarDataSet;
    const KorvaEngine::Animation::AvatarBindingConstant* binding = set.m_AvatarBindingConstant;
    // A null transform is refused first, because it would otherwise compare equal to an empty
    // binding entry.
    if (set.m_AvatarMemory == nullptr || binding == nullptr || transform == nullptr)
        return false;
    if (m_HasTransformHierarchy)
    {
        for (uint64_t i = 0; i < binding->skeletonBindingCount; ++i)
            if (binding->skeletonBindings[i] == transform)
                return true;
        return false;
    }
    for (uint64_t i = 0; i < binding->flattenedTransformCount; ++i)
        if (binding->flattenedTransforms[i].transform == transform && binding->flattenedTransforms[i].skeletonIndex != -1)
            return true;
    return false;
}

// The return value tells whether the ID names a muscle of a human avatar, not whether a value was
// sampled: with nothing sampled yet the result is true and the value 0. The pointer may be null
// when the caller only wants to know if the curve exists.
bool Animator::GetMuscleValue(uint32_t muscleCurveID, float* value) const
{
    if (value != nullptr)
        *value = 0.0f;
    if (!IsHuman())
        return false;
    const int32_t index = kinetra::animation::FindMuscleIndex(muscleCurveID);
    if (index == -1)
        return false;
    // What the last Sample left in its own data set.
    const KinetraDataSet& sampled = m_SamplingDataSet.m_DataSet;
    // Muscle curves are read from the pose and from the motion transform together, so both outputs
    // must be present before the lookup.
    if (value != nullptr && sampled.m_GenericBindingConstant != nullptr && sampled.m_AvatarOutput != nullptr &&
        sampled.m_AvatarOutput->m_HumanPoseOutput != nullptr && sampled.m_AvatarOutput->m_MotionOutput != nullptr)
        *value = kinetra::animation::GetMuscleCurveValue(*sampled.m_AvatarOutput->m_HumanPoseOutput, sampled.m_AvatarOutput->m_MotionOutput->m_MotionX, index);
    return true;
}

// Target matching --------------------------------------------------------------------------------

bool Animator::IsMatchingTarget() const
{
    if (!IsInitialize() || m_MatchStartTime < 0.0f)
        return false;
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(m_AvatarDataSet, 0);
    uint32_t index = 0;
    if (refs.memory == nullptr || !SelectAnimatorStateIndex(refs, true, index))
        return false;
    const kinetra::statemachine::StateConstant& state = *refs.machine->m_StateConstantArray[index];
    // The ID is compared with both the path and the name hash, so it does not matter which of the
    // two MatchTarget got from the state info.
    return (uint32_t)m_MatchStateID == state.m_PathID || (uint32_t)m_MatchStateID == state.m_NameID;
}

void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetIndex, const MatchTargetWeightMask& mask, float startNormalizedTime,
    float targetNormalizedTime)
{
    if (targetIndex < 0 || targetIndex > kLastMatchTarget)
    {
        ErrorString("Invalid Target Index");
        return;
    }
    // A running match is not replaced: the new request is dropped silently until the first one
    // completes or is interrupted.
    if (IsMatchingTarget() || !IsInitialize())
        return;
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(m_AvatarDataSet, 0);
    uint32_t index = 0;
    if (refs.memory == nullptr || !SelectAnimatorStateIndex(refs, true, index))
        return;
    if (IsInTransitionInternal(0))
    {
        WarningStringIfLoggingActive("Calling Animator.MatchTarget while in transition does not have any effect");
        return;
    }
    // State time counts loops in its whole part and progress in its fraction, and the window is
    // given as fractions of one loop. At time 2.3, a window of 0.5 to 0.8 lies ahead and becomes
    // 2.5 to 2.8; 0.1 to 0.6 is already open and becomes 2.3 to 2.6; 0.1 to 0.2 has gone by and
    // becomes 3.1 to 3.2.
    const float stateTime = refs.memory->m_StateMemoryArray[index]->m_PreviousTime;
    const float loops = std::floor(stateTime);
    const float fraction = stateTime - loops;
    float startTime, targetTime;
    if (startNormalizedTime >= fraction)
    {
        startTime = loops + startNormalizedTime;
        targetTime = loops + targetNormalizedTime;
    }
    else if (fraction < targetNormalizedTime)
    {
        // Inside the window already: the match starts now.
        startTime = loops + fraction;
        targetTime = loops + targetNormalizedTime;
    }
    else
    {
        // This loop's window has passed: the next loop's.
        startTime = loops + startNormalizedTime + 1.0f;
        targetTime = loops + targetNormalizedTime + 1.0f;
    }
    AnimatorStateInfo info;
    if (!GetAnimatorStateInfo(0, true, info))
        return;
    // A state that does not loop has no next window. At time 0.7 with a window of 0.1 to 0.5, the
    // start was moved to 1.1, past 0.5, so the request is dropped.
    if (info.m_Loop == 0 && startTime > targetNormalizedTime)
        return;

    m_MatchTargetMask = mask;
    // A start time of 0 or more is what makes IsMatchingTarget see the match, so these fields are
    // written only after every early return has been passed.
    m_MatchStartTime = startTime;
    m_MatchStateID = (int32_t)info.m_Name;
    m_MatchPosition = position;
    const float lengthSquared = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    // An all-zero quaternion cannot be normalized, so it is taken as no rotation. Other lengths
    // are accepted, as TargetMatch normalizes the product it builds from this value.
    m_MatchRotation = lengthSquared > 0.0f ? rotation : Quaternionf::identity;
    kinetra::animation::AvatarInput& input = *m_AvatarDataSet.m_AvatarInput;
    input.m_TargetIndex = targetIndex;
    // A window whose end is smaller than its start runs over the loop boundary. For 0.8 to 0.2 at
    // time 2.3, the times are 2.8 and 2.2, and the end moves to 3.2.
    if (startTime > targetTime)
        targetTime += 1.0f;
    input.m_TargetTime = targetTime;
}

void Animator::SetTarget(int targetIndex, float targetNormalizedTime)
{
    if (targetIndex < 0 || targetIndex > kLastMatchTarget)
    {
        ErrorString("Invalid Target Index");
        return;
    }
    if (!IsInitialize())
        return;
    // SetTarget and MatchTarget share the target index and time in the avatar input, so changing
    // them here would redirect a match in progress. The time is stored as given, without the loop
    // count that MatchTarget adds.
    if (IsMatchingTarget())
    {
        ErrorString("Calling Animator::SetTarget while already Matching Target does not have any effect");
        return;
    }
    m_AvatarDataSet.m_AvatarInput->m_TargetIndex = targetIndex;
    m_AvatarDataSet.m_AvatarInput->m_TargetTime = targetNormalizedTime;
}

void Animator::InterruptMatchTarget(bool completeMatch)
{
    // Completing only raises a flag. The match fields stay set, because TargetMatch needs them for
    // the final correction and clears them itself.
    if (completeMatch)
    {
        m_MustCompleteMatch = true;
        return;
    }
    m_MatchStartTime = -1.0f;
    m_MatchStateID = -1;
}

// Changes the step's delta motion, m_DX, in place, so that the target body part moves towards the
// match position and rotation. Each call removes a share of the remaining error; complete removes
// it all at once, within the limits of the mask.
void Animator::TargetMatch(bool complete)
{
    using namespace math;
    if (!IsInitialize() || !IsMatchingTarget())
        return;
    const KinetraDataSet& set = m_AvatarDataSet;
    kinetra::animation::MotionOutput* motion = set.m_AvatarOutput->m_MotionOutput;
    const kinetra::human::HumanPose* pose = set.m_AvatarOutput->m_HumanPoseOutput;
    if (motion == nullptr || pose == nullptr || set.m_AvatarConstant->m_Human.IsNull())
        return;
    const float humanScale = set.m_AvatarConstant->m_Human->m_Scale;
    const xform& avatarX = set.m_AvatarMemory->m_AvatarX;
    const kinetra::animation::AvatarInput& input = *set.m_AvatarInput;

    // Where this pass's motion takes the avatar.
    const float4 predictedQ = quatNormalize(quatMul(avatarX.q, motion->m_DX.q));
    // The delta translation is expressed for a human scale of 1, so it is multiplied by the human
    // scale and the avatar scale before it is turned into world space. The correction further down
    // has to be converted back the same way.
    const float4 predictedP = avatarX.t + quatMulVec(avatarX.q, motion->m_DX.t * float1(humanScale) * avatarX.s);
    const float4 predictedS = avatarX.s * motion->m_DX.s;

    float stateTime = 0.0f;
    float duration = 1.0f;
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(set, 0);
    uint32_t index = 0;
    if (refs.memory != nullptr && refs.memory->m_StateMemoryCount > 0 && SelectAnimatorStateIndex(refs, true, index))
    {
        stateTime = refs.memory->m_StateMemoryArray[index]->m_PreviousTime;
        duration = refs.memory->m_StateMemoryArray[index]->m_Duration;
    }
    // The match is set but its window has not opened, so the motion is left alone and the match
    // stays pending.
    if (stateTime < m_MatchStartTime)
        return;
    // In normalized time, like the state time, and never negative: once the target time has passed
    // it is 0, and the fraction below stays 1.
    const float remaining = std::max(input.m_TargetTime - stateTime, 0.0f);
    // A state of no length gives no fraction per step: the match completes at once.
    float fraction = 1.0f;
    if (remaining != 0.0f && duration > 0.0f)
        fraction = input.m_DeltaTime / duration / remaining;
    // The share is this step's length over the time left. With a step of 0.05 s, a duration of 2 s
    // and 0.1 left, it is 0.025 / 0.1 = 0.25. If the error is otherwise steady, the following
    // steps take 1/3, 1/2 and 1 of what is left, which makes four equal moves ending on target.
    float weight = std::min(std::max(fraction, 0.0f), 1.0f);
    // The test is on the unclamped fraction, since clamping does not remove a NaN and would hide
    // an infinity.
    if (!std::isfinite(fraction))
        weight = 1.0f;

    // Keeps the goal index derived from it within 0 to 3 for the array access and the offset
    // lookup.
    const int target = std::min(std::max(input.m_TargetIndex, 0), kLastMatchTarget);
    xform targetX = motion->m_TargetX;
    // An immediate finish cannot use the motion's target transform, so the part's place is taken
    // from the current pose. The root is the avatar's own origin, hence the default transform.
    if (complete)
    {
        weight = 1.0f;
        if (target == 0)
            targetX = xform();
        else if (target == 1)
            targetX = pose->m_RootX;
        else
            targetX = pose->m_GoalArray[target - kFirstGoalTarget].m_X;
    }
    // Goal rotations are held without their fixed offset, while the match rotation comes from the
    // caller in the convention of GetGoalRotation, so the offset is put back before the two are
    // compared.
    if (target >= kFirstGoalTarget)
        targetX.q = quatNormalize(quatMul(targetX.q, kinetra::human::HumanGetGoalOrientationOffset(target - kFirstGoalTarget)));

    // The delta rotation before correction. Both the position and the rotation correction are
    // worked out in the frame of the predicted avatar, and this rotation carries them back into
    // the step's motion.
    const float4 entryRotation = motion->m_DX.q;
    // A human scale of 0 would divide by zero below; the position is then left alone, but the
    // rotation is still matched.
    if (humanScale != 0.0f)
    {
        const float4 positionWeights(m_MatchTargetMask.m_PositionXYZWeight.x, m_MatchTargetMask.m_PositionXYZWeight.y, m_MatchTargetMask.m_PositionXYZWeight.z, 0.0f);
        // The match position as seen from the predicted avatar: offset, unrotated, then unscaled,
        // which makes it comparable with the target part's position.
        const float4 inAvatar = quatMulVec(quatConj(predictedQ), HumanoidFloat4(m_MatchPosition, 0.0f) - predictedP) / predictedS;
        // The mask is applied after the change of frame, so its X, Y and Z weights act along the
        // avatar's axes, not the world's. With human scale 2, an error of 0.4 on x, a weight of
        // 0.25 and other factors 1, the correction is 0.25 * 0.5 * 0.4 = 0.05; scaled by 2 again
        // when applied, it moves the avatar 0.1, a quarter of the error.
        float4 correction = positionWeights * float1(weight) * float1(1.0f / humanScale) * (inAvatar - targetX.t) * motion->m_DX.s;
        // Keeps the translation's w lane at 0, whatever the lane-wise division left there.
        correction = float4(correction.x, correction.y, correction.z, 0.0f);
        motion->m_DX.t = motion->m_DX.t + quatMulVec(entryRotation, correction);
    }

    // The turn the avatar still needs: applied before the part's own rotation, it gives the match
    // rotation in the predicted avatar's frame.
    float4 rotationError = quatMul(quatNormalize(quatMul(quatConj(predictedQ), HumanoidFloat4(m_MatchRotation))), quatConj(targetX.q));
    // A quaternion and its negative are the same rotation, but the blend from identity must start
    // on the near side. Otherwise it would turn the long way round, and (0, 0, 0, -1) at half
    // weight would blend to zero, which has no direction to normalize.
    if (rotationError.w < 0.0f)
        rotationError = float4(-rotationError.x, -rotationError.y, -rotationError.z, -rotationError.w);
    // A rotation weight of 0 leaves the identity here, so the step's own rotation passes through
    // unchanged.
    const float4 steer = quatNormalize(lerp(quatIdentity(), rotationError, float1(m_MatchTargetMask.m_RotationWeight * weight)));
    motion->m_DX.q = quatNormalize(quatMul(entryRotation, steer));

    // The full share has been applied, so the match is over, even if the mask held back part of
    // the correction. Clearing the same two fields as InterruptMatchTarget lets a new MatchTarget
    // be accepted.
    if (weight >= 1.0f)
    {
        m_MatchStartTime = -1.0f;
        m_MatchStateID = -1;
    }
}
