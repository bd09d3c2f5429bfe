// Muscle clips: a clip whose curves animate the 134 humanoid channels of the muscle clip curve
// table (motion, root, the four IK goals, the body and finger muscles), bound to them by the clip
// muscle constant with the clip's time range, loop and root-motion settings and the values
// precomputed when it is built. Here are the table, the constant, its building, the readers of
// poses and transforms from curves, and the evaluation of a clip into a human pose and root
// motion (clipmuscleevaluation.cpp). The motion output it fills is in motionoutput.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/generic/bitset.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/math/xform.h"

namespace kinetra
{
namespace memory
{
class Allocator;
}

namespace animation
{
struct Clip;
struct ClipMemory;
struct MotionOutput;

// The channels of the muscle clip curve table, by group. A transform group holds translation x,
// y, z, then rotation x, y, z, w.
enum ClipMuscleChannels
{
    kMotionCurveStart = 0,
    kRootCurveStart = 7,
    kGoalCurveStart = 14,
    kMuscleCurveStart = 42,
    kLeftFingerCurveStart = 94,
    kRightFingerCurveStart = 114,
    kClipMuscleCurveCount = 134
};
const int32_t kTransformCurveCount = 7;

// Builds the table of channel names and their IDs; the animator's class initialisation calls it
// at start-up, before any clip is evaluated or name looked up. Later calls find it built.
void InitializeMuscleClipTables();
// The channel's name; index 0 to 133, unchecked.
const char* GetMuscleCurveName(int32_t index);
// The position 0 to 6 within a transform group for a channel up to 41, else −1.
int32_t GetMuscleCurveTQIndex(int32_t index);
// Whether the human pose mask selects the channel: motion always, the root by bit 0, a goal by
// its goal bit, a muscle by its muscle bit, fingers by their hand's bit; never outside 0 to 133.
bool GetMuscleCurveInMask(const HumanPoseMask& mask, int32_t index);
// The channel whose name has this CRC-32, −1 when none has.
int32_t FindMuscleIndex(uint32_t id);

// A curve's value at the clip's start and stop time.
struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    DECLARE_SERIALIZE(ValueDelta)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Start);
        TRANSFER(m_Stop);
    }
};

struct alignas(16) ClipMuscleConstant
{
    // The start pose relative to the stop pose: root and goals as the start transforms in the
    // stop transforms' space, muscle and finger values as start minus stop.
    human::HumanPose m_DeltaPose;
    math::xform m_StartX;
    math::xform m_LeftFootStartX;
    math::xform m_RightFootStartX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    // Units per second in the moving root's frame; w is 0.
    math::float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    // Clip seconds of normalised time 0 and 1.
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    // Degrees about the vertical axis added to the root motion.
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    // Radians per second.
    float m_AverageAngularSpeed = 0.0f;
    // Per channel, the clip curve that animates it (streamed, then dense, then constant curves),
    // −1 where none does.
    int32_t m_IndexArray[kClipMuscleCurveCount];
    // One per clip curve.
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    // The pose is corrected over the cycle so that the last frame matches the first.
    bool m_LoopBlend = false;
    // The root's rotation, height or horizontal position stays in the pose and makes no motion.
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    // The motion is measured from the start's yaw, height or horizontal position.
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    // The motion's height is the lowest of the root and both feet.
    bool m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        for (int32_t& index : m_IndexArray)
            index = -1;
    }

    DECLARE_SERIALIZE(ClipMuscleConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_DeltaPose);
        TRANSFER(m_StartX);
        TRANSFER(m_LeftFootStartX);
        TRANSFER(m_RightFootStartX);
        TRANSFER(m_MotionStartX);
        TRANSFER(m_MotionStopX);
        TRANSFER(m_AverageSpeed);
        TRANSFER(m_Clip);
        TRANSFER(m_StartTime);
        TRANSFER(m_StopTime);
        TRANSFER(m_OrientationOffsetY);
        TRANSFER(m_Level);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_AverageAngularSpeed);
        TRANSFER_STATIC_ARRAY(m_IndexArray);
        TRANSFER_BLOB_ARRAY(m_ValueArrayDeltaCount, m_ValueArrayDelta);
        TRANSFER(m_Mirror);
        TRANSFER(m_LoopTime);
        TRANSFER(m_LoopBlend);
        // Version 1 had no loop-time setting of its own: loop blending implied it.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_LoopTime = m_LoopBlend;
        TRANSFER(m_LoopBlendOrientation);
        TRANSFER(m_LoopBlendPositionY);
        TRANSFER(m_LoopBlendPositionXZ);
        TRANSFER(m_KeepOriginalOrientation);
        TRANSFER(m_KeepOriginalPositionY);
        TRANSFER(m_KeepOriginalPositionXZ);
        TRANSFER(m_HeightFromFeet);
        transfer.Align();
    }
};

static_assert(sizeof(ValueDelta) == 8 && alignof(ValueDelta) == 4, "ValueDelta is a stored record of 8 bytes");
static_assert(sizeof(ClipMuscleConstant) == 1712 && alignof(ClipMuscleConstant) == 16, "ClipMuscleConstant is a stored record of 1712 bytes");
static_assert(offsetof(ClipMuscleConstant, m_StartX) == 832 && offsetof(ClipMuscleConstant, m_MotionStopX) == 1024 &&
    offsetof(ClipMuscleConstant, m_AverageSpeed) == 1072 && offsetof(ClipMuscleConstant, m_Clip) == 1088 &&
    offsetof(ClipMuscleConstant, m_StartTime) == 1104 && offsetof(ClipMuscleConstant, m_AverageAngularSpeed) == 1124 &&
    offsetof(ClipMuscleConstant, m_IndexArray) == 1128 && offsetof(ClipMuscleConstant, m_ValueArrayDeltaCount) == 1664 &&
    offsetof(ClipMuscleConstant, m_ValueArrayDelta) == 1672 && offsetof(ClipMuscleConstant, m_Mirror) == 1688 &&
    offsetof(ClipMuscleConstant, m_HeightFromFeet) == 1697, "ClipMuscleConstant fields at their stored offsets");

// S + D + C of the constant's clip; 0 without a clip.
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);

// A constant bound to the clip (not null) with the default settings and one value delta per clip
// curve (none for a clip without curves); null, having given back what it took, when the
// allocator fails.
ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, memory::Allocator& allocator);
// Frees the value deltas and the constant, not the clip.
void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& allocator);

// The values precomputed by the clip's builder, after the settings and the index map are set;
// each evaluates the clip into scratch records of its own under the temporary label.
// m_MotionStartX, m_MotionStopX and every value delta; run for every clip.
void InitClipMuscleDeltaValues(ClipMuscleConstant& constant);
// m_DeltaPose, m_StartX and both feet's start transforms; run for humanoid clips, before
// InitClipMuscleAverageSpeed.
void InitClipMuscleDeltaPose(ClipMuscleConstant& constant);
// The computation of InitClipMuscleDeltaPose between any two clip times, into the out-arguments.
void ComputeClipMuscleDeltaPose(const ClipMuscleConstant& constant, float startTime, float stopTime, human::HumanPose& deltaPose, math::xform& startX,
    math::xform& leftFootStartX, math::xform& rightFootStartX, memory::Allocator& allocator);
// m_AverageSpeed and m_AverageAngularSpeed from sampleCount + 1 root samples across the clip
// (callers pass 20); a count below 1 or a clip of no length gives speeds of 0.
void InitClipMuscleAverageSpeed(ClipMuscleConstant& constant, int32_t sampleCount);
// The root transform at a clip time, as the average speed samples it.
typedef math::xform (*ClipRootSampler)(void* context, float clipTime);
// InitClipMuscleAverageSpeed with the root read by the sampler, for a caller that watches the
// samples.
void InitClipMuscleAverageSpeed(ClipMuscleConstant& constant, int32_t sampleCount, ClipRootSampler sampler, void* context);

// The pose channels (root, goal transforms, muscles and fingers) from one value per clip curve,
// or from the value deltas' start values. Channels the clip lacks read 0 (1 for a rotation's w);
// goal weights, look-at data and the hands' other values are left as they were.
void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose);
void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* values, human::HumanPose& pose);
// One transform group at a clip time, from its seven curves only.
math::xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime);
math::xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int32_t goal);
math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime);
// EvaluateRoot and EvaluateGoal of both feet in one pass over their 21 curves.
void EvaluateRootAndFeet(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, math::xform& root, math::xform& leftFoot,
    math::xform& rightFoot);
// The motion transform from one value per clip curve.
math::xform GetMotionX(const ClipMuscleConstant& constant, const float* values);
// Lane 0 to 6 of a transform (t.x, t.y, t.z, q.x, q.y, q.z, q.w), else 0.
float GetXformCurveValue(const math::xform& x, int32_t index);
// The value of a channel in a pose and motion transform; 0 outside 0 to 133.
float GetMuscleCurveValue(const human::HumanPose& pose, const math::xform& motionX, int32_t index);

// The rotation about the vertical axis by the degrees, with the half angle quantised in single
// precision (an add and subtract of π/2) before its tangent.
math::float4 OrientationOffsetRotation(float degrees);

// A check of a constant from data, run by the clip loader before it is evaluated: its clip
// present and valid, one value delta per clip curve, and every channel −1 or a curve of the clip.
// A bad one gets an error naming the owner and false.
bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, const char* ownerName);

// What one evaluation of a muscle clip plays.
struct ClipMuscleInput
{
    // Normalised time: 0 at m_StartTime, 1 at m_StopTime.
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    // What m_TargetX describes: 0 the motion, 1 the root, 2 to 5 IK goal m_TargetIndex − 2.
    int32_t m_TargetIndex = 0;
    float m_TargetTime = 1.0f;
    bool m_Reverse = false;
    // Exclusive-or with the constant's m_Mirror.
    bool m_Mirror = false;
    // Added to the constant's m_CycleOffset.
    float m_CycleOffset = 0.0f;
};

static_assert(sizeof(ClipMuscleInput) == 24 && alignof(ClipMuscleInput) == 4, "ClipMuscleInput is a record of 24 bytes");

ClipMuscleInput* CreateClipMuscleInput(const ClipMuscleConstant* constant, memory::Allocator& allocator);
void DestroyClipMuscleInput(ClipMuscleInput* input, memory::Allocator& allocator);

// The clip seconds of a normalised time: the time plus the cycle offset wrapped when looping
// (its whole part the cycle count), else the time clamped to 0 … 1, then turned round when
// reversed. Writes the normalised time used and the cycle count.
float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse, float& normalizedTimeOut,
    float& cycleOut);

// One humanoid clip leaf and frame, in this order: the previous root and feet; the clip evaluated
// at the current clip time by the caller; the pose and the motion output from those values.
void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& output, ClipMemory& memory);
void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values, MotionOutput& output, human::HumanPose& pose,
    ClipMemory& memory);
// The root motion of a clip of a non-humanoid avatar from its motion curves: m_DX, m_MotionX,
// m_MotionStartX and m_MotionStopX; identity m_DX and m_MotionX without motion curves.
void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& output, ClipMemory& memory);
}
}
