// Root motion, retargeting, IK and the end pose of a character's frame.
#include "Runtime/kinetra/animation/avatarposeevaluation.h"

#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanik.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/human/humanretarget.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

namespace kinetra
{
namespace animation
{
using math::float1;
using math::float4;
using math::xform;

namespace
{
// Below these a foot's speed limit counts as 0, above the second pair it is doubled.
const float kSlowestFootT = 0.1f;
// Both pairs are in units per second for T and radians per second for Q. The comparisons in Limit
// are strict, so a speed equal to a bound takes the lower case: exactly 1.0 is not doubled.
const float kFastFootT = 1.0f;
const float kSlowestFootQ = 0.17453292f;
const float kFastFootQ = 1.7453293f;

float Limit(float limit, float slowest, float fast)
{
    const float counted = limit > slowest ? limit : 0.0f;
    return counted > fast ? 2.0f * counted : counted;
}

// Decides whether EvaluateAvatarIK runs the full body solve at all. One component of the look-at
// weight, or one goal's translation or rotation weight, above 0 is enough.
bool AnyIKWeight(const human::HumanPose& pose)
{
    bool any = math::any(pose.m_LookAtWeight > float4(0.0f, 0.0f, 0.0f, 0.0f));
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        any = any || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f;
    return any;
}
}

void EvaluateAvatarX(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory, AvatarWorkspace*)
{
    const bool humanoid = avatar->IsHumanoid();
    if (!humanoid && !avatar->HasGenericRootMotion())
        return;
    // The motion output is null for an avatar with neither a human nor a root motion bone, so it
    // may be read only after the return above.
    const xform& delta = output->m_MotionOutput->m_DX;
    const float1 scale(humanoid ? avatar->m_Human->m_Scale : 1.0f);
    // Only the delta's translation is scaled: at a scale of 2, (1, 0, 0) moves the character by
    // (2, 0, 0).
    memory->m_AvatarX = math::mul(memory->m_AvatarX, xform(delta.t * scale, delta.q, delta.s));
}

void SetIKOnFeet(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory, AvatarWorkspace& workspace,
    AvatarOutput& output)
{
    human::HumanGoal& goal = output.m_HumanPoseOutput->m_GoalArray[left ? human::kLeftFootGoal : human::kRightFootGoal];
    xform& foot = left ? memory.m_LeftFootX : memory.m_RightFootX;
    const float deltaTime = input.m_DeltaTime;
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;

    // On the first frame the remembered foot is not yet a goal from an earlier IK step, so
    // limiting against it would drag the foot from a meaningless place. Skipping the branch leaves
    // the animated goal as it is.
    if (input.m_StabilizeFeet && !memory.m_FirstEval)
    {
        // No time has passed: the foot stays where it was.
        float4 move;
        float4 turn = math::quatIdentity();
        if (deltaTime > 0.0f)
        {
            // The character's own speed: from the accumulated transform to the predicted one, seen
            // in the accumulated transform's frame. It is added to the foot's clip speed below, so
            // a moving character widens its feet's allowance.
            const float4 inverse = math::quatConj(memory.m_AvatarX.q);
            const float4 avatarTurn = math::quatNormalize(math::quatMul(inverse, workspace.m_AvatarX.q));
            const float speedQ = (float)math::length3(math::quatAngles(avatarTurn)) / deltaTime;
            const float speedT = (float)math::length3(math::quatMulVec(inverse, workspace.m_AvatarX.t - memory.m_AvatarX.t)) / deltaTime;
            const float maxT = (left ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT) + speedT;
            const float maxQ = (left ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ) + speedQ;

            const float4 footInverse = math::quatConj(foot.q);
            // The gap to the goal in the last foot's own frame; it is rotated back by foot.q when
            // it is applied.
            move = math::quatMulVec(footInverse, goal.m_X.t - foot.t);
            move.w = 0.0f;
            turn = math::quatNormalize(math::quatMul(footInverse, goal.m_X.q));
            const float distance = (float)math::length3(move);
            // A foot already at its goal would have a speed of 0 and make the ratio below 0 / 0.
            if (distance > 0.0f)
            {
                const float speed = distance / deltaTime;
                const float allowed = Limit(maxT, kSlowestFootT, kFastFootT);
                // A gap of 0.05 in 0.1 s is a speed of 0.5; with 0.3 allowed the factor is 0.6 and
                // the foot moves 0.03. When the speed is within the limit the factor is 1.
                move = move * float1((speed < allowed ? speed : allowed) / speed);
            }
            const float4 angles = math::quatAngles(turn);
            const float angle = (float)math::length3(angles);
            if (angle > 0.0f)
            {
                const float speed = angle / deltaTime;
                const float allowed = Limit(maxQ, kSlowestFootQ, kFastFootQ);
                // The same ratio on the angles: 0.5 in 0.1 s is 5 radians per second, so with 1.5
                // allowed the foot turns 0.15. Half-angle tangents with w at 1 become a unit
                // quaternion once normalised.
                const float4 tangents = math::halfTan(angles * float1((speed < allowed ? speed : allowed) / speed));
                turn = math::quatNormalize(float4(tangents.x, tangents.y, tangents.z, 1.0f));
            }
        }
        // The translation comes before the rotation, because move is expressed in the frame of the
        // foot's old foot.q.
        foot.t = foot.t + math::quatMulVec(foot.q, foot.s * move);
        foot.q = math::quatNormalize(math::quatMul(foot.q, turn));
        goal.m_X = foot;
    }

    // The feet apart across the body, never up or down.
    const human::Human& human = *avatar.m_Human;
    // The offset lies along the foot's own z axis, negative for the left foot. Clearing y after
    // the rotation keeps a tilted foot at its height, at the price of a slightly shorter offset.
    const float spacing = human.m_Scale * human.m_FeetSpacing;
    float4 across = math::quatMulVec(goal.m_X.q, float4(0.0f, 0.0f, left ? -spacing : spacing, 0.0f));
    across.y = 0.0f;
    goal.m_X.t += memory.m_AvatarX.s * across;
}

void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
    AvatarWorkspace* workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !avatar->IsHumanoid())
        return;
    human::HumanPose* base = output->m_HumanPoseBaseOutput;
    // The one temporary of the frame, on the stack.
    human::HumanPose full;
    const human::HumanPose* fullPose = nullptr;
    // Three cases: with the flag the all-layers pose becomes the base and no full pose is passed;
    // otherwise two or more layers pass the full pose beside the base; a single layer passes the
    // base alone.
    if (input->m_LayersAffectMassCenter)
        human::HumanPoseCopy(*base, *output->m_HumanPoseOutput);
    else if (controller->m_LayerCount >= 2)
    {
        // The copy is needed because RetargetTo receives m_HumanPoseOutput as its destination as
        // well.
        human::HumanPoseCopy(full, *output->m_HumanPoseOutput);
        fullPose = &full;
    }
    human::RetargetTo(avatar->m_Human.Get(), base, fullPose, memory->m_AvatarX, output->m_HumanPoseOutput, workspace->m_BodySkeletonPoseWs,
        workspace->m_BodySkeletonPoseWsA);
    if (workspace->m_IKOnFeet)
    {
        SetIKOnFeet(true, *avatar, *input, *memory, *workspace, *output);
        SetIKOnFeet(false, *avatar, *input, *memory, *workspace, *output);
    }
}

void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory, AvatarWorkspace* workspace,
    const ControllerConstant* controller)
{
    if (controller == nullptr || !avatar->IsHumanoid())
        return;
    const human::Human* human = avatar->m_Human.Get();
    human::HumanPose& pose = *output->m_HumanPoseOutput;
    skeleton::SkeletonPose* local = workspace->m_BodySkeletonPoseWs;
    // The root must be in place before the global pose is computed from the local one. The solve
    // works on this same local pose, so a later pass in the frame continues from the result of the
    // earlier one.
    local->m_X[0] = pose.m_RootX;
    if (AnyIKWeight(pose))
    {
        skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), local, workspace->m_BodySkeletonPoseWsA);
        human::FullBodySolve(human, pose, local, workspace->m_BodySkeletonPoseWsA, workspace->m_BodySkeletonPoseWsB);
    }
    memory->m_LeftFootX = pose.m_GoalArray[human::kLeftFootGoal].m_X;
    memory->m_RightFootX = pose.m_GoalArray[human::kRightFootGoal].m_X;
    pose.m_LookAtWeight = float4(0.0f, 0.0f, 0.0f, 0.0f);
    for (human::HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
    }
}

void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory, AvatarWorkspace* workspace,
    const ControllerConstant*)
{
    if (!avatar->IsHumanoid())
        return;
    const human::Human* human = avatar->m_Human.Get();
    const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
    const skeleton::Skeleton* avatarSkeleton = avatar->m_AvatarSkeleton.Get();
    skeleton::SkeletonPose* solved = workspace->m_BodySkeletonPoseWsA;
    skeleton::SkeletonPose* out = output->m_SkeletonPoseOutput;
    const int32_t* humanToAvatar = avatar->m_HumanSkeletonIndexArray.Get();
    const int32_t root = humanToAvatar[0];
    const int32_t hips = human->m_HumanBoneIndex[human::kHips];

    // Twist and hips are changed on a copy, so m_BodySkeletonPoseWs stays as the IK left it for
    // another pass. The overwritten WsA is no loss, since EvaluateAvatarIK recomputes it before
    // solving.
    skeleton::SkeletonPoseCopy(workspace->m_BodySkeletonPoseWs, solved);
    human::TwistSolve(human, solved, workspace->m_BodySkeletonPoseWsB);

    skeleton::SkeletonPoseCopy(avatar->m_AvatarSkeletonPose.Get(), out);
    out->m_X[0] = memory->m_AvatarX;
    // The hips move from under the body frame to under the avatar's node of the human root,
    // keeping their world placement.
    skeleton::SkeletonPoseComputeGlobal(avatarSkeleton, out, out, root, 0);
    skeleton::SkeletonPoseComputeGlobal(humanSkeleton, solved, solved, hips, hips);
    // Here out still holds the root's global transform, so the hips' local transform below is
    // taken relative to it. The assignment must stand before out is turned back to local.
    solved->m_X[0] = out->m_X[root];
    skeleton::SkeletonPoseComputeLocal(avatarSkeleton, out, out, root, 0);
    skeleton::SkeletonPoseComputeLocal(humanSkeleton, solved, solved, hips, hips);
    // By now out->m_X[root] is local again. Without this second assignment the loop, at i = 0,
    // would write the global transform into a local pose.
    solved->m_X[0] = out->m_X[root];
    for (uint32_t i = 0; i < avatar->m_HumanSkeletonIndexCount; ++i)
        if (humanToAvatar[i] != -1)
            out->m_X[humanToAvatar[i]] = solved->m_X[i];
}
}
}
