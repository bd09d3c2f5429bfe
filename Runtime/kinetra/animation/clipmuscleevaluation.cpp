// The evaluation of a muscle clip at a normalised time: the pose with its root and goals in the
// character's motion frame, and the root motion of the frame. A motion frame is a position and a
// rotation about the vertical axis; the root motion is the current motion frame seen from the
// previous one, carried across the loop's end when the time wraps.
#include "Runtime/kinetra/animation/clipmuscle.h"

#include <cmath>

#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/math/quaternion.h"

namespace kinetra
{
namespace animation
{
using math::float1;
using math::float4;
using math::xform;

namespace
{
struct MotionFrame
{
    float4 p;
    float4 y;
};

struct ClipTimes
{
    float normalized;
    float cycles;
    float clipTime;
};

ClipTimes MapTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, float normalizedTime)
{
    ClipTimes times;
    times.clipTime = ComputeClipTime(normalizedTime, constant.m_StartTime, constant.m_StopTime, constant.m_CycleOffset + input.m_CycleOffset, constant.m_LoopTime,
        input.m_Reverse, times.normalized, times.cycles);
    return times;
}

// x seen from the motion frame; its scale stays.
xform RelativeTo(const xform& x, const MotionFrame& frame)
{
    const float4 inverse = math::quatConj(frame.y);
    return xform(math::quatMulVec(inverse, x.t - frame.p), math::quatNormalize(math::quatMul(inverse, x.q)), x.s);
}

xform Inverse(const xform& x) { return math::invMul(x, xform()); }

// What the motion frames are measured with: a turn added to their yaw (none when turns is false)
// and a shift added to their positions.
struct MotionOffset
{
    float4 rotation;
    float4 position;
    bool turns;
};

MotionOffset ComputeMotionOffset(const ClipMuscleConstant& constant, const float4& startPosition, const float4& startYaw)
{
    MotionOffset offset { math::quatIdentity(), float4(0.0f, constant.m_Level, 0.0f, 0.0f), false };
    if (constant.m_OrientationOffsetY != 0.0f)
    {
        offset.rotation = OrientationOffsetRotation(constant.m_OrientationOffsetY);
        offset.turns = true;
    }
    if (constant.m_KeepOriginalPositionY)
        offset.position.y = constant.m_Level - startPosition.y;
    if (constant.m_KeepOriginalPositionXZ)
    {
        offset.position.x = -startPosition.x;
        offset.position.z = -startPosition.z;
    }
    if (constant.m_KeepOriginalOrientation)
    {
        offset.rotation = math::quatNormalize(math::quatMul(offset.rotation, math::quatConj(startYaw)));
        offset.turns = true;
    }
    return offset;
}

// A motion frame's rotation from the yaw of its root: the yaw itself without an offset.
float4 TurnedYaw(const MotionOffset& offset, const float4& yaw) { return offset.turns ? math::quatNormalize(math::quatMul(offset.rotation, yaw)) : yaw; }

// The motion frames of the previous, current and stop times, and of the target for the humanoid
// path, once the start frame is known: offset, turned, and baked by the loop blend settings.
void PlaceMotionFrames(const ClipMuscleConstant& constant, const MotionOffset& offset, MotionFrame& start, MotionFrame* const* frames,
    const float4* const* rotations, int32_t count)
{
    start.p += offset.position;
    for (int32_t i = 0; i < count; ++i)
    {
        MotionFrame& frame = *frames[i];
        frame.p += offset.position;
        frame.y = constant.m_LoopBlendOrientation ? start.y : TurnedYaw(offset, math::quatYaw(*rotations[i]));
        // The root's height or horizontal place stays in the pose and makes no motion.
        if (constant.m_LoopBlendPositionY)
            frame.p.y = start.p.y;
        if (constant.m_LoopBlendPositionXZ)
        {
            frame.p.x = start.p.x;
            frame.p.z = start.p.z;
        }
    }
}

// The current motion frame in the previous one, as a pure yaw with unit scale.
xform DeltaMotion(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const ClipTimes& previousTimes, const ClipTimes& currentTimes,
    const MotionFrame& previous, const MotionFrame& current, const MotionFrame& start, const MotionFrame& stop, const float4& startScale,
    const float4& stopScale)
{
    float4 t;
    float4 q = math::quatIdentity();
    const float4 fromPrevious = math::quatConj(previous.y);
    // Past one end of the loop: from the previous frame on to that end, then on from the other
    // end to the current frame.
    const auto across = [&](const MotionFrame& leftEnd, const MotionFrame& reachedEnd, const float4& scale) {
        const float4 beyond = math::quatMulVec(math::quatConj(leftEnd.y), current.p - leftEnd.p) * scale;
        t = math::quatMulVec(fromPrevious, reachedEnd.p + math::quatMulVec(reachedEnd.y, beyond) - previous.p);
        const float4 turned = math::quatNormalize(math::quatMul(math::quatConj(leftEnd.y), current.y));
        q = math::quatNormalize(math::quatMul(fromPrevious, math::quatNormalize(math::quatMul(reachedEnd.y, turned))));
    };
    if (constant.m_LoopTime && std::fabs(currentTimes.normalized - previousTimes.normalized) > 0.5f)
    {
        if (currentTimes.normalized < previousTimes.normalized)
            across(start, stop, stopScale);
        else
            across(stop, start, startScale);
    }
    else if (constant.m_LoopTime ? currentTimes.normalized != previousTimes.normalized : input.m_Time != input.m_PreviousTime)
    {
        t = math::quatMulVec(fromPrevious, current.p - previous.p);
        q = math::quatNormalize(math::quatMul(fromPrevious, current.y));
    }
    float yaw = q.y / (q.w == 0.0f ? 1e-6f : q.w);
    if (constant.m_LoopBlendPositionY)
        t.y = 0.0f;
    if (constant.m_LoopBlendPositionXZ)
        t.x = t.z = 0.0f;
    if (constant.m_LoopBlendOrientation)
        yaw = 0.0f;
    return xform(t, math::quatNormalize(float4(0.0f, yaw, 0.0f, 1.0f)), math::unitScale());
}

// The lowest height of the root and of the two feet it places.
float LowestOf(const xform& root, const xform& leftFoot, const xform& rightFoot)
{
    return std::fmin(root.t.y, std::fmin(math::xformMulVec(root, leftFoot.t).y, math::xformMulVec(root, rightFoot.t).y));
}

// A root relative to its motion frame carried by the weighted loop correction; its own rotation
// turns the correction's translation.
xform LoopCorrected(const xform& x, const xform& loop, float weight)
{
    const float1 w(weight);
    return xform(x.t + math::quatMulVec(x.q, loop.t * w), math::quatNormalize(math::quatMul(x.q, math::quatWeight(loop.q, w))), x.s);
}

// The target frame carried on by whole cycles, each the step in the frame reached so far. The
// step is composed with itself by squaring, so that a target any number of cycles ahead costs
// about the same as one a cycle ahead.
void AdvanceCycles(MotionFrame& target, const xform& step, float cycles)
{
    // 2^63 cycles on, a float position has long lost every digit of one step.
    uint64_t count = cycles >= 9.2233720e18f ? UINT64_C(0x7FFFFFFFFFFFFFFF) : (uint64_t)cycles;
    xform power = step;
    xform total;
    while (count != 0)
    {
        if ((count & 1) != 0)
            total = math::mul(total, power);
        count >>= 1;
        if (count != 0)
            power = math::mul(power, power);
    }
    const xform advanced = math::mul(xform(target.p, target.y, math::unitScale()), total);
    target.p = advanced.t;
    target.y = advanced.q;
}

// The left-right mirror image of a transform of the motion frame: x negated, the rotation
// reflected.
float4 MirrorRotation(const float4& q) { return float4(q.x, -q.y, -q.z, q.w); }
xform MirrorTransform(const xform& x) { return xform(float4(-x.t.x, x.t.y, x.t.z, x.t.w), MirrorRotation(x.q), x.s); }
// A goal mirrored onto the other side's goal frame, turned half about the axis.
xform MirrorGoal(const xform& x, const float4& turn)
{
    return xform(float4(-x.t.x, x.t.y, x.t.z, x.t.w), math::quatNormalize(math::quatMul(MirrorRotation(x.q), turn)), x.s);
}
}

float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse, float& normalizedTimeOut, float& cycleOut)
{
    const float shifted = normalizedTime + cycleOffset;
    float cycles;
    float fraction;
    // The whole part through an integer where one holds it exactly, as modf gives it.
    if (std::fabs(shifted) < 8388608.0f)
    {
        cycles = (float)(int32_t)shifted;
        fraction = shifted - cycles;
    }
    else
        fraction = std::modf(shifted, &cycles);
    cycleOut = cycles;
    float time = loop ? fraction : (normalizedTime < 0.0f ? 0.0f : normalizedTime > 1.0f ? 1.0f : normalizedTime);
    if (reverse)
        time = 1.0f - time;
    normalizedTimeOut = time;
    return startTime + (stopTime - startTime) * time;
}

void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& output, ClipMemory& memory)
{
    const float previousTime = MapTime(constant, input, input.m_PreviousTime).clipTime;
    EvaluateRootAndFeet(constant, memory, previousTime, output.m_PrevRootX, output.m_PrevLeftFootX, output.m_PrevRightFootX);
}

void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values, MotionOutput& output, human::HumanPose& pose,
    ClipMemory& memory)
{
    const human::HumanPose& delta = constant.m_DeltaPose;
    const ClipTimes previousTimes = MapTime(constant, input, input.m_PreviousTime);
    const ClipTimes currentTimes = MapTime(constant, input, input.m_Time);
    const bool mirror = constant.m_Mirror != input.m_Mirror;
    // Outside 0 to 5 a goal would be read past the four.
    const int32_t targetIndex = input.m_TargetIndex < 0 ? 0 : input.m_TargetIndex > 5 ? 5 : input.m_TargetIndex;

    GetHumanPose(constant, values, pose);
    const xform currentRoot = pose.m_RootX;
    const xform previousRoot = output.m_PrevRootX;
    xform previousLeftFoot = output.m_PrevLeftFootX;
    xform previousRightFoot = output.m_PrevRightFootX;

    // The stop root rebuilt from the start root and the pose difference.
    const xform startRoot = constant.m_StartX;
    const xform stopRoot = math::mul(startRoot, Inverse(delta.m_RootX));

    ClipTimes targetTimes { 1.0f, 0.0f, constant.m_StopTime };
    xform targetRoot = stopRoot;
    xform targetFeet[2];
    if (input.m_TargetTime != 1.0f)
    {
        targetTimes = MapTime(constant, input, input.m_TargetTime);
        if (constant.m_HeightFromFeet)
            EvaluateRootAndFeet(constant, memory, targetTimes.clipTime, targetRoot, targetFeet[0], targetFeet[1]);
        else
            targetRoot = EvaluateRoot(constant, memory, targetTimes.clipTime);
    }
    else if (constant.m_HeightFromFeet)
    {
        // The feet at the stop time from their curves; the root is the one rebuilt.
        targetFeet[0] = EvaluateGoal(constant, memory, targetTimes.clipTime, human::kLeftFootGoal);
        targetFeet[1] = EvaluateGoal(constant, memory, targetTimes.clipTime, human::kRightFootGoal);
    }
    int32_t targetGoal = -1;
    xform targetGoalX;
    if (targetIndex >= 2)
    {
        // Mirrored, the goal of the other side: left and right foot, left and right hand.
        targetGoal = mirror ? (targetIndex - 2) ^ 1 : targetIndex - 2;
        targetGoalX = EvaluateGoal(constant, memory, targetTimes.clipTime, targetGoal);
    }

    MotionFrame current { currentRoot.t, float4() };
    MotionFrame previous { previousRoot.t, float4() };
    MotionFrame start { startRoot.t, float4() };
    MotionFrame stop { stopRoot.t, float4() };
    MotionFrame target { targetRoot.t, float4() };
    if (constant.m_HeightFromFeet)
    {
        current.p.y = LowestOf(currentRoot, pose.m_GoalArray[human::kLeftFootGoal].m_X, pose.m_GoalArray[human::kRightFootGoal].m_X);
        previous.p.y = LowestOf(previousRoot, previousLeftFoot, previousRightFoot);
        start.p.y = LowestOf(startRoot, constant.m_LeftFootStartX, constant.m_RightFootStartX);
        stop.p.y = LowestOf(stopRoot, math::mul(constant.m_LeftFootStartX, Inverse(delta.m_GoalArray[human::kLeftFootGoal].m_X)),
            math::mul(constant.m_RightFootStartX, Inverse(delta.m_GoalArray[human::kRightFootGoal].m_X)));
        target.p.y = LowestOf(targetRoot, targetFeet[0], targetFeet[1]);
    }

    const float4 startYaw = math::quatYaw(startRoot.q);
    const MotionOffset offset = ComputeMotionOffset(constant, start.p, startYaw);
    start.y = TurnedYaw(offset, startYaw);
    // The target at the stop time is the stop frame, unless the feet place them apart.
    const bool targetIsStop = input.m_TargetTime == 1.0f && !constant.m_HeightFromFeet;
    MotionFrame* const frames[] = { &current, &previous, &stop, &target };
    const float4* const rotations[] = { &currentRoot.q, &previousRoot.q, &stopRoot.q, &targetRoot.q };
    PlaceMotionFrames(constant, offset, start, frames, rotations, targetIsStop ? 3 : 4);
    if (targetIsStop)
        target = stop;

    // The target root in its motion frame matters only to a target that is not the motion frame.
    xform targetInFrame;
    if (targetIndex > 0)
        targetInFrame = RelativeTo(targetRoot, target);
    xform currentInFrame = RelativeTo(currentRoot, current);
    xform previousInFrame = RelativeTo(previousRoot, previous);

    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        // The pose drifts over the cycle towards the start pose, so that the last frame meets the first.
        human::HumanPose weighted;
        human::HumanPoseWeight(weighted, delta, currentTimes.normalized);
        human::HumanPoseAdd(pose, pose, weighted);
        const xform startInFrame = RelativeTo(startRoot, start);
        const xform stopInFrame = RelativeTo(stopRoot, stop);
        const float4 fromStop = math::quatConj(stopInFrame.q);
        const xform loop(math::quatMulVec(fromStop, startInFrame.t - stopInFrame.t), math::quatNormalize(math::quatMul(fromStop, startInFrame.q)), math::unitScale());
        if (targetIndex > 0)
            targetInFrame = LoopCorrected(targetInFrame, loop, targetTimes.normalized);
        currentInFrame = LoopCorrected(currentInFrame, loop, currentTimes.normalized);
        previousInFrame = LoopCorrected(previousInFrame, loop, previousTimes.normalized);
        previousLeftFoot = math::mul(previousLeftFoot, math::xformWeight(delta.m_GoalArray[human::kLeftFootGoal].m_X, float1(previousTimes.normalized)));
        previousRightFoot = math::mul(previousRightFoot, math::xformWeight(delta.m_GoalArray[human::kRightFootGoal].m_X, float1(previousTimes.normalized)));
        const float cyclesAhead = targetTimes.cycles - currentTimes.cycles;
        if (cyclesAhead > 0.0f)
        {
            const float4 fromStart = math::quatConj(start.y);
            const xform cycle(math::quatMulVec(fromStart, stop.p - start.p) * targetRoot.s, math::quatNormalize(math::quatMul(fromStart, stop.y)), math::unitScale());
            AdvanceCycles(target, cycle, cyclesAhead);
        }
        if (targetGoal >= 0)
            targetGoalX = math::mul(targetGoalX, math::xformWeight(delta.m_GoalArray[targetGoal].m_X, float1(targetTimes.normalized)));
    }

    // The root and the goals leave the root's space for the motion frame.
    pose.m_RootX = xform(currentInFrame.t, currentInFrame.q, math::unitScale());
    for (human::HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = math::mul(pose.m_RootX, goal.m_X);
    const xform previousRootInFrame(previousInFrame.t, previousInFrame.q, math::unitScale());
    output.m_PrevLeftFootX = math::mul(previousRootInFrame, previousLeftFoot);
    output.m_PrevRightFootX = math::mul(previousRootInFrame, previousRightFoot);

    output.m_DX = DeltaMotion(constant, input, previousTimes, currentTimes, previous, current, start, stop, startRoot.s, stopRoot.s);
    output.m_TargetX = RelativeTo(xform(target.p, target.y, math::unitScale()), current);

    if (mirror)
    {
        human::HumanPoseMirror(pose, pose);
        output.m_DX = MirrorTransform(output.m_DX);
        // The feet turn half about y onto the other side.
        const float4 footTurn(0.0f, 1.0f, 0.0f, 0.0f);
        const xform oldLeftFoot = output.m_PrevLeftFootX;
        output.m_PrevLeftFootX = MirrorGoal(output.m_PrevRightFootX, footTurn);
        output.m_PrevRightFootX = MirrorGoal(oldLeftFoot, footTurn);
        output.m_TargetX = MirrorTransform(output.m_TargetX);
        if (targetIndex > 0)
            targetInFrame = MirrorTransform(targetInFrame);
        if (targetIndex > 1)
            targetGoalX = MirrorGoal(targetGoalX, targetIndex <= 3 ? footTurn : float4(0.0f, 0.0f, 1.0f, 0.0f));
    }

    if (targetIndex > 0)
    {
        const xform& x = output.m_TargetX;
        output.m_TargetX = xform(math::xformMulVec(x, targetInFrame.t), math::quatNormalize(math::quatMul(x.q, targetInFrame.q)), x.s);
    }
    if (targetIndex > 1)
        output.m_TargetX = math::mul(output.m_TargetX, targetGoalX);
    output.m_MotionX = xform(current.p, current.y, currentRoot.s);
}

void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& output, ClipMemory& memory)
{
    output.m_DX = xform();
    output.m_MotionX = xform();
    if (constant.m_IndexArray[kMotionCurveStart] < 0)
        return;
    const ClipTimes previousTimes = MapTime(constant, input, input.m_PreviousTime);
    const ClipTimes currentTimes = MapTime(constant, input, input.m_Time);
    const xform previousMotion = EvaluateMotion(constant, memory, previousTimes.clipTime);
    const xform currentMotion = EvaluateMotion(constant, memory, currentTimes.clipTime);
    const xform& startMotion = constant.m_MotionStartX;
    const xform& stopMotion = constant.m_MotionStopX;

    const float4 startYaw = math::quatYaw(startMotion.q);
    const MotionOffset offset = ComputeMotionOffset(constant, startMotion.t, startYaw);
    MotionFrame start { startMotion.t, TurnedYaw(offset, startYaw) };
    MotionFrame previous { previousMotion.t, float4() };
    MotionFrame current { currentMotion.t, float4() };
    MotionFrame stop { stopMotion.t, float4() };
    MotionFrame* const frames[] = { &previous, &current, &stop };
    const float4* const rotations[] = { &previousMotion.q, &currentMotion.q, &stopMotion.q };
    PlaceMotionFrames(constant, offset, start, frames, rotations, 3);

    output.m_MotionX = xform(current.p, current.y, currentMotion.s);
    output.m_MotionStartX = xform(start.p, start.y, startMotion.s);
    output.m_MotionStopX = xform(stop.p, stop.y, stopMotion.s);
    output.m_DX = DeltaMotion(constant, input, previousTimes, currentTimes, previous, current, start, stop, startMotion.s, stopMotion.s);
}
}
}
