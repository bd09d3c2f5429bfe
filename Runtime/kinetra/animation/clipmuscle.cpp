// The muscle clip curve table, the clip muscle constant with its creation, precomputed values
// and validation, and the readers of poses and transforms from a clip's curves.
#include "Runtime/kinetra/animation/clipmuscle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/memory/blobarray.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"

namespace kinetra
{
namespace animation
{
using math::float1;
using math::float4;
using math::xform;

namespace
{
// Turns the curves of a clip into humanoid transforms and poses, with the 134-channel table as the
// link: m_IndexArray gives each channel its clip curve or none. Values arrive either as a whole
// array with one entry per curve (ReadChannels) or by evaluating a run of channels at a clip time
// (EvaluateChannels), and both paths end in TransformFromChannels for the transform groups. The
// Init functions evaluate the clip through a ClipScratch and store their results in the constant;
// the delta pose must come before the average speed, which reads m_StartX. The name and ID tables
// are shared and hold zeros until InitializeMuscleClipTables has run.
const size_t kMuscleNameSize = 128;

// One channel and the CRC-32 of its name. The pair carries its channel because sorting by id
// separates its position in the table from the channel number.
struct MuscleIndexId
{
    int32_t index;
    uint32_t id;
};

// Built once at start-up and only read afterwards, from any thread.
char s_ClipMuscleNameArray[kClipMuscleCurveCount][kMuscleNameSize];
MuscleIndexId s_ClipMuscleIndexIDArray[kClipMuscleCurveCount];
std::once_flag gMuscleClipTablesBuilt;

bool MuscleIndexIdSortFunction(const MuscleIndexId& a, const MuscleIndexId& b) { return a.id < b.id; }

// The parts one after another in the channel's slot, cut to the slot, its last byte zero.
void SetMuscleCurveName(int32_t channel, std::initializer_list<const char*> parts)
{
    char* name = s_ClipMuscleNameArray[channel];
    size_t length = 0;
    // Copying stops at 127 characters, which keeps one byte for the terminator; once the slot is
    // full, the remaining parts add nothing.
    for (const char* part : parts)
        for (; *part != 0 && length + 1 < kMuscleNameSize; ++part)
            name[length++] = *part;
    name[length] = 0;
    name[kMuscleNameSize - 1] = 0;
}

// Fills all names group by group and only then hashes them, since an ID taken before its name is
// written would be that of an empty string.
void BuildMuscleClipTables()
{
    static const char* const kMotionAndRootNames[] = {
        "MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w",
        "RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w",
    };
    // The loop below runs to kGoalCurveStart over this array, so a missing name would make it read
    // past the end.
    static_assert(sizeof(kMotionAndRootNames) / sizeof(kMotionAndRootNames[0]) == kGoalCurveStart, "the motion and root groups");
    for (int32_t channel = 0; channel < kGoalCurveStart; ++channel)
        SetMuscleCurveName(channel, { kMotionAndRootNames[channel] });
    static const char* const kTransformLanes[kTransformCurveCount][2] = {
        { "T", ".x" }, { "T", ".y" }, { "T", ".z" }, { "Q", ".x" }, { "Q", ".y" }, { "Q", ".z" }, { "Q", ".w" },
    };
    // Goals follow one another in blocks of seven channels. Goal 2, lane 4 goes to channel 14 +
    // 7·2 + 4 = 32 and is named by the goal's bone followed by "Q.y".
    for (int32_t goal = 0; goal < human::kLastGoal; ++goal)
    {
        const char* bone = human::BoneName((uint32_t)human::s_HumanGoalInfo[goal][0]);
        for (int32_t lane = 0; lane < kTransformCurveCount; ++lane)
            SetMuscleCurveName(kGoalCurveStart + kTransformCurveCount * goal + lane, { bone, kTransformLanes[lane][0], kTransformLanes[lane][1] });
    }
    for (int32_t muscle = 0; muscle < human::kLastDoF; ++muscle)
        SetMuscleCurveName(kMuscleCurveStart + muscle, { human::MuscleName((uint32_t)muscle) });
    // Both hands use the same finger and degree-of-freedom order, so a finger channel has the same
    // offset from the start of its group on either side.
    for (bool left : { true, false })
    {
        const int32_t first = left ? kLeftFingerCurveStart : kRightFingerCurveStart;
        for (int32_t finger = 0; finger < hand::kLastFinger; ++finger)
            for (int32_t dof = 0; dof < hand::kLastFingerDoF; ++dof)
                SetMuscleCurveName(first + hand::kLastFingerDoF * finger + dof,
                    { left ? "LeftHand." : "RightHand.", hand::FingerName((uint32_t)finger), ".", hand::FingerDoFName((uint32_t)dof) });
    }
    for (int32_t channel = 0; channel < kClipMuscleCurveCount; ++channel)
        s_ClipMuscleIndexIDArray[channel] = MuscleIndexId { channel, processCRC32(s_ClipMuscleNameArray[channel]) };
    std::sort(s_ClipMuscleIndexIDArray, s_ClipMuscleIndexIDArray + kClipMuscleCurveCount, MuscleIndexIdSortFunction);
}

// These two overloads let one ReadChannels serve plain values and value deltas. A delta yields its
// start value, so a pose read from deltas is the pose at the start time.
float ReadValue(float value) { return value; }
float ReadValue(const ValueDelta& value) { return value.m_Start; }

// What the channels of the motion, root and goal groups read where the clip lacks them:
// translation 0 and the identity rotation.
const float kTransformChannelDefaults[kMuscleCurveStart] = {
    0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1,
};

// What muscle and finger channels read where the clip lacks them.
const float kMuscleChannelDefaults[human::kLastDoF] = {};

// count channels from first on, each the value of its curve or the default where it has none.
template<class Value>
void ReadChannels(const ClipMuscleConstant& constant, const Value* values, int32_t first, int32_t count, const float* defaults, float* out)
{
    // Curve numbers are used without an upper bound check here; ValidateClipMuscleConstant is what
    // refuses those beyond the clip. The index map is offset by first but defaults and out are
    // not, so the caller passes defaults that already begin at the first channel.
    const int32_t* curves = constant.m_IndexArray + first;
    for (int32_t i = 0; i < count; ++i)
        out[i] = curves[i] < 0 ? defaults[i] : ReadValue(values[curves[i]]);
}

// The same channels of the constant's clip at a clip time, the key cache sought once.
void EvaluateChannels(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int32_t first, int32_t count, float* out)
{
    // The defaults go in first and are the whole result when there is no clip. They cover channels
    // 0 to 41 only, so first + count must not exceed 42 and muscles or fingers can't be read this
    // way.
    memcpy(out, kTransformChannelDefaults + first, sizeof(float) * (size_t)count);
    if (constant.m_Clip.IsNull())
        return;
    ClipInput input;
    input.m_Time = clipTime;
    EvaluateClipAtIndices(*constant.m_Clip, input, memory, constant.m_IndexArray + first, (uint32_t)count, out);
}

// A transform from the seven channels of its group: the rotation normalised, unit scale.
xform TransformFromChannels(const float* lanes)
{
    // The four rotation lanes are separate curves, and values interpolated one by one need not
    // form a unit quaternion, hence the normalisation.
    return xform(float4(lanes[0], lanes[1], lanes[2], 0.0f), math::quatNormalize(float4(lanes[3], lanes[4], lanes[5], lanes[6])), math::unitScale());
}

template<class Value>
void ReadHumanPose(const ClipMuscleConstant& constant, const Value* values, human::HumanPose& pose)
{
    // 42 − 7 = 35 lanes: seven for the root, then seven for each goal. Goal 3 therefore starts at
    // lane 7·(1 + 3) = 28 and ends at lane 34.
    const int32_t transformChannels = kMuscleCurveStart - kRootCurveStart;
    float lanes[transformChannels];
    ReadChannels(constant, values, kRootCurveStart, transformChannels, kTransformChannelDefaults + kRootCurveStart, lanes);
    pose.m_RootX = TransformFromChannels(lanes);
    for (int32_t goal = 0; goal < human::kLastGoal; ++goal)
    {
        const xform goalX = TransformFromChannels(lanes + kTransformCurveCount * (1 + goal));
        // Only translation and rotation are taken over, as a channel group has no scale of its
        // own.
        pose.m_GoalArray[goal].m_X.t = goalX.t;
        pose.m_GoalArray[goal].m_X.q = goalX.q;
    }
    ReadChannels(constant, values, kMuscleCurveStart, human::kLastDoF, kMuscleChannelDefaults, pose.m_DoFArray);
    // The fingers borrow the front of the muscle defaults, so that array must stay at least
    // kHandMuscleCount long.
    ReadChannels(constant, values, kLeftFingerCurveStart, hand::kHandMuscleCount, kMuscleChannelDefaults, pose.m_LeftHandPose.m_DoFArray);
    ReadChannels(constant, values, kRightFingerCurveStart, hand::kHandMuscleCount, kMuscleChannelDefaults, pose.m_RightHandPose.m_DoFArray);
}

xform EvaluateTransformGroup(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int32_t first)
{
    float lanes[kTransformCurveCount];
    EvaluateChannels(constant, memory, clipTime, first, kTransformCurveCount, lanes);
    return TransformFromChannels(lanes);
}

float Lane(const float4& v, int32_t lane)
{
    // Everything but 0 to 2 reads w, so the caller must keep the lane in range; GetXformCurveValue
    // does so before it calls.
    switch (lane)
    {
        case 0: return v.x;
        case 1: return v.y;
        case 2: return v.z;
        default: return v.w;
    }
}

// The clip memory and outputs of one evaluation of the constant's own clip while it is built,
// under the temporary label, given back when it goes.
class ClipScratch
{
public:
    // outputCount must be 0 to 2, the size of m_Outputs. A failure is logged here and leaves
    // Ready() false, so callers just return, and they must ask before using Evaluate or Memory,
    // which dereference the pointers.
    ClipScratch(const Clip& clip, memory::Allocator& allocator, int32_t outputCount) : m_Clip(clip), m_Allocator(allocator)
    {
        m_Memory = CreateClipMemory(clip, allocator);
        for (int32_t i = 0; i < outputCount; ++i)
            m_Outputs[i] = CreateClipOutput(clip, allocator);
        m_Ready = m_Memory != nullptr;
        for (int32_t i = 0; i < outputCount; ++i)
            m_Ready = m_Ready && m_Outputs[i] != nullptr;
        if (!m_Ready)
            ErrorString("A muscle clip could not be prepared: no memory for evaluating its clip");
    }
    ~ClipScratch()
    {
        for (ClipOutput* output : m_Outputs)
            DestroyClipOutput(output, m_Allocator);
        DestroyClipMemory(m_Memory, m_Allocator);
    }
    // A copy would free the same clip memory and outputs a second time.
    ClipScratch(const ClipScratch&) = delete;
    ClipScratch& operator=(const ClipScratch&) = delete;

    bool Ready() const { return m_Ready; }
    // Every curve's value at the clip time, in the output's values.
    const float* Evaluate(float clipTime, int32_t output)
    {
        ClipInput input;
        input.m_Time = clipTime;
        EvaluateClip(m_Clip, input, *m_Memory, *m_Outputs[output]);
        // The result points into the chosen output and is overwritten by the next evaluation into
        // it. Two sets of values needed together therefore need two outputs.
        return m_Outputs[output]->m_Values;
    }
    ClipMemory& Memory() { return *m_Memory; }

private:
    const Clip& m_Clip;
    // Clip and allocator are held by reference and must outlive this object; the functions below
    // declare the allocator first so that it is destroyed last.
    memory::Allocator& m_Allocator;
    ClipMemory* m_Memory = nullptr;
    ClipOutput* m_Outputs[2] = { nullptr, nullptr };
    bool m_Ready = false;
};

void InvalidConstant(const char* ownerName, const std::string& cause)
{
    ErrorString(std::string("The muscle clip of '") + ownerName + "' is invalid: " + cause);
}
}

void InitializeMuscleClipTables()
{
    // Threads that arrive during the first call wait until the tables are complete, so none
    // returns to half-filled ones.
    std::call_once(gMuscleClipTablesBuilt, BuildMuscleClipTables);
}

const char* GetMuscleCurveName(int32_t index)
{
    return s_ClipMuscleNameArray[index];
}

int32_t GetMuscleCurveTQIndex(int32_t index)
{
    // The remainder is the lane because the transform groups start at multiples of seven: channel
    // 31 gives 3, the rotation's x of goal 2.
    return index <= kMuscleCurveStart - 1 ? index % kTransformCurveCount : -1;
}

bool GetMuscleCurveInMask(const HumanPoseMask& mask, int32_t index)
{
    // The tests below go up through the groups in channel order, each relying on the earlier ones
    // for its lower bound, so they can't be reordered.
    if (index < 0 || index >= kClipMuscleCurveCount)
        return false;
    if (index < kRootCurveStart)
        return true;
    if (index < kGoalCurveStart)
        return mask.test(kMaskRootIndex);
    // Seven channels share one goal bit: channel 30 gives (30 − 14) / 7 = 2, the bit of goal 2.
    if (index < kMuscleCurveStart)
        return mask.test((size_t)(kMaskGoalStartIndex + (index - kGoalCurveStart) / kTransformCurveCount));
    if (index < kLeftFingerCurveStart)
        return mask.test((size_t)(kMaskDoFStartIndex + index - kMuscleCurveStart));
    return mask.test(index < kRightFingerCurveStart ? kMaskLeftHand : kMaskRightHand);
}

int32_t FindMuscleIndex(uint32_t id)
{
    for (const MuscleIndexId& pair : s_ClipMuscleIndexIDArray)
        if (pair.id == id)
            return pair.index;
    return -1;
}

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    return constant.m_Clip.IsNull() ? 0 : GetClipCurveCount(*constant.m_Clip);
}

ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, memory::Allocator& allocator)
{
    // The constructor sets every entry of m_IndexArray to −1, so a new constant animates no
    // channel until its builder fills the map.
    ClipMuscleConstant* constant = allocator.Construct<ClipMuscleConstant>(alignof(ClipMuscleConstant));
    if (constant == nullptr)
        return nullptr;
    constant->m_Clip = clip;
    constant->m_Level = 0.0f;
    // A constant without its deltas would have its builder write past a null array.
    if (!memory::AllocateBlobArray(GetClipCurveCount(*clip), alignof(ValueDelta), constant->m_ValueArrayDeltaCount, constant->m_ValueArrayDelta, allocator))
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The deltas go first, because their count and pointer are stored in the constant itself.
    memory::FreeBlobArray(constant->m_ValueArrayDeltaCount, constant->m_ValueArrayDelta, allocator);
    allocator.Deallocate(constant);
}

void InitClipMuscleDeltaValues(ClipMuscleConstant& constant)
{
    if (constant.m_Clip.IsNull())
        return;
    const Clip& clip = *constant.m_Clip;
    memory::KinetraAllocator allocator(kMemTempAlloc);
    // Start and stop values are read side by side below, so each gets an output of its own.
    ClipScratch scratch(clip, allocator, 2);
    if (!scratch.Ready())
        return;
    const float* start = scratch.Evaluate(constant.m_StartTime, 0);
    const float* stop = scratch.Evaluate(constant.m_StopTime, 1);
    constant.m_MotionStartX = GetMotionX(constant, start);
    constant.m_MotionStopX = GetMotionX(constant, stop);
    // The smaller count bounds the loop, so neither the delta array nor the curve values are
    // overrun when the two differ; deltas beyond it keep their old values.
    const uint32_t count = std::min(constant.m_ValueArrayDeltaCount, GetClipCurveCount(clip));
    ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    for (uint32_t i = 0; i < count; ++i)
        deltas[i] = ValueDelta { start[i], stop[i] };
}

void InitClipMuscleDeltaPose(ClipMuscleConstant& constant)
{
    memory::KinetraAllocator allocator(kMemTempAlloc);
    ComputeClipMuscleDeltaPose(constant, constant.m_StartTime, constant.m_StopTime, constant.m_DeltaPose, constant.m_StartX, constant.m_LeftFootStartX,
        constant.m_RightFootStartX, allocator);
}

void ComputeClipMuscleDeltaPose(const ClipMuscleConstant& constant, float startTime, float stopTime, human::HumanPose& deltaPose, xform& startX,
    xform& leftFootStartX, xform& rightFootStartX, memory::Allocator& allocator)
{
    // Without a clip, or when the scratch can't be allocated, the out-arguments keep what they
    // held.
    if (constant.m_Clip.IsNull())
        return;
    // One output is enough, since the start pose is extracted before the second evaluation
    // overwrites the values.
    ClipScratch scratch(*constant.m_Clip, allocator, 1);
    if (!scratch.Ready())
        return;
    human::HumanPose startPose;
    GetHumanPose(constant, scratch.Evaluate(startTime, 0), startPose);
    human::HumanPose stopPose;
    GetHumanPose(constant, scratch.Evaluate(stopTime, 0), stopPose);
    // The order of the operands fixes the sign: a muscle going from 0.2 to 0.5 gives a delta of
    // −0.3.
    human::HumanPoseSub(deltaPose, startPose, stopPose);
    startX = startPose.m_RootX;
    leftFootStartX = startPose.m_GoalArray[human::kLeftFootGoal].m_X;
    rightFootStartX = startPose.m_GoalArray[human::kRightFootGoal].m_X;
}

void InitClipMuscleAverageSpeed(ClipMuscleConstant& constant, int32_t sampleCount)
{
    // ClipRootSampler is a plain function pointer and a lambda that captures can't convert to one,
    // so the constant and clip memory travel through the context pointer.
    struct Sampling
    {
        const ClipMuscleConstant* constant;
        ClipMemory* memory;
    };
    const ClipRootSampler evaluateRoot = [](void* context, float clipTime) {
        const Sampling* sampling = static_cast<const Sampling*>(context);
        return EvaluateRoot(*sampling->constant, *sampling->memory, clipTime);
    };
    if (constant.m_Clip.IsNull())
    {
        // Without a clip the sampler returns the same root each time, so old speeds are recomputed
        // from a root that stands still.
        InitClipMuscleAverageSpeed(constant, sampleCount, [](void*, float) { return xform(); }, nullptr);
        return;
    }
    memory::KinetraAllocator allocator(kMemTempAlloc);
    // No outputs are needed: EvaluateRoot works with the clip memory and writes its lanes to a
    // local array.
    ClipScratch scratch(*constant.m_Clip, allocator, 0);
    if (!scratch.Ready())
        return;
    Sampling sampling { &constant, &scratch.Memory() };
    InitClipMuscleAverageSpeed(constant, sampleCount, evaluateRoot, &sampling);
}

void InitClipMuscleAverageSpeed(ClipMuscleConstant& constant, int32_t sampleCount, ClipRootSampler sampler, void* context)
{
    // Cleared before the checks below, so an early return leaves speeds of 0 and not those of an
    // earlier build.
    constant.m_AverageSpeed = float4(0.0f, 0.0f, 0.0f, 0.0f);
    constant.m_AverageAngularSpeed = 0.0f;
    const float dt = (constant.m_StopTime - constant.m_StartTime) / (float)sampleCount;
    // The sums are divided by the count and by the step: no samples or no length, no speed.
    if (sampleCount < 1 || dt == 0.0f || !std::isfinite(dt))
        return;
    float4 offset = OrientationOffsetRotation(constant.m_OrientationOffsetY);
    // The whole start rotation, not only its yaw.
    if (constant.m_KeepOriginalOrientation)
        offset = math::quatNormalize(math::quatMul(offset, math::quatConj(constant.m_StartX.q)));

    const float1 step(dt);
    float time = constant.m_StartTime;
    float4 previousInverse = math::quatIdentity();
    float4 previousScale = math::unitScale();
    float4 previousPosition;
    float4 speedSum;
    float angularSum = 0.0f;
    // sampleCount steps need one sample more: with 20, the first sample only sets the previous
    // values and the other 20 add to the sums. The 64-bit counter can pass the largest sampleCount
    // without overflowing.
    for (int64_t i = 0; i <= (int64_t)sampleCount; ++i)
    {
        const xform root = sampler(context, time);
        // The frame of the motion is the offset combined with the root's yaw, without pitch or
        // roll. When the orientation stays in the pose, the start's yaw serves for every sample,
        // so the facing never turns and the angular speed comes out as 0.
        const float4 facing = math::quatNormalize(math::quatMul(offset, math::quatYaw(constant.m_LoopBlendOrientation ? constant.m_StartX.q : root.q)));
        if (i > 0)
        {
            // The displacement and turn since the previous sample, in that sample's frame.
            float4 displacement = math::quatMulVec(previousInverse, root.t - previousPosition) / previousScale;
            float4 turn = math::quatNormalize(math::quatMul(previousInverse, facing));
            // Mirroring across the plane x = 0 flips the sideways movement and the y and z parts
            // of the quaternion. A turn to one side thus becomes an equal turn to the other, and
            // the angular speed changes sign.
            if (constant.m_Mirror)
            {
                displacement.x = -displacement.x;
                turn.y = -turn.y;
                turn.z = -turn.z;
            }
            speedSum += displacement / step;
            // For a turn about the vertical axis, y / w is the tangent of half the angle. A turn
            // of 10° in 0.1 s gives 2·5° = 0.1745 rad, so 1.745 rad/s. At a half turn w can be 0,
            // and the tiny substitute avoids the division by zero while still giving nearly π.
            angularSum += 2.0f * std::atan(turn.y / (turn.w == 0.0f ? 1e-6f : turn.w)) / dt;
        }
        time += dt;
        // The facing is kept, not the root's full rotation, so the next displacement is measured
        // along the direction of travel even when the body leans.
        previousInverse = math::quatConj(facing);
        previousPosition = root.t;
        previousScale = root.s;
    }
    constant.m_AverageAngularSpeed = angularSum / (float)sampleCount;
    float4 speed = speedSum / float1((float)sampleCount);
    speed.w = 0.0f;
    // These axes are cleared only after averaging, in the facing's frame. The angular speed needs
    // no such step, because the fixed facing in the loop has already removed the turn.
    if (constant.m_LoopBlendPositionXZ)
        speed.x = speed.z = 0.0f;
    if (constant.m_LoopBlendPositionY)
        speed.y = 0.0f;
    constant.m_AverageSpeed = speed;
}

void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose)
{
    ReadHumanPose(constant, values, pose);
}

void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* values, human::HumanPose& pose)
{
    ReadHumanPose(constant, values, pose);
}

xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime)
{
    return EvaluateTransformGroup(constant, memory, clipTime, kRootCurveStart);
}

xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int32_t goal)
{
    return EvaluateTransformGroup(constant, memory, clipTime, kGoalCurveStart + kTransformCurveCount * goal);
}

xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime)
{
    return EvaluateTransformGroup(constant, memory, clipTime, kMotionCurveStart);
}

void EvaluateRootAndFeet(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, xform& root, xform& leftFoot, xform& rightFoot)
{
    float lanes[3 * kTransformCurveCount];
    // One read covers channels 7 to 27, which works only because the root group is directly
    // followed by goals 0 and 1, the left and right foot.
    EvaluateChannels(constant, memory, clipTime, kRootCurveStart, 3 * kTransformCurveCount, lanes);
    root = TransformFromChannels(lanes);
    leftFoot = TransformFromChannels(lanes + kTransformCurveCount);
    rightFoot = TransformFromChannels(lanes + 2 * kTransformCurveCount);
}

xform GetMotionX(const ClipMuscleConstant& constant, const float* values)
{
    float lanes[kTransformCurveCount];
    // The defaults need no offset here, since the motion group starts at channel 0.
    ReadChannels(constant, values, kMotionCurveStart, kTransformCurveCount, kTransformChannelDefaults, lanes);
    return TransformFromChannels(lanes);
}

float GetXformCurveValue(const xform& x, int32_t index)
{
    if (index < 0 || index >= kTransformCurveCount)
        return 0.0f;
    // Rotation lanes follow the three of translation: index 5 reads lane 2 of q, its z.
    return index < 3 ? Lane(x.t, index) : Lane(x.q, index - 3);
}

// Reads a pose by the same channel layout that ReadHumanPose writes, so a change to the groups has
// to be made in both.
float GetMuscleCurveValue(const human::HumanPose& pose, const xform& motionX, int32_t index)
{
    if (index < 0 || index >= kClipMuscleCurveCount)
        return 0.0f;
    if (index < kRootCurveStart)
        return GetXformCurveValue(motionX, index - kMotionCurveStart);
    if (index < kGoalCurveStart)
        return GetXformCurveValue(pose.m_RootX, index - kRootCurveStart);
    if (index < kMuscleCurveStart)
    {
        // Quotient and remainder split the offset into goal and lane: channel 37 gives 23, so goal
        // 3, lane 2, its translation z.
        const int32_t goalChannel = index - kGoalCurveStart;
        return GetXformCurveValue(pose.m_GoalArray[goalChannel / kTransformCurveCount].m_X, goalChannel % kTransformCurveCount);
    }
    if (index < kLeftFingerCurveStart)
        return pose.m_DoFArray[index - kMuscleCurveStart];
    if (index < kRightFingerCurveStart)
        return pose.m_LeftHandPose.m_DoFArray[index - kLeftFingerCurveStart];
    return pose.m_RightHandPose.m_DoFArray[index - kRightFingerCurveStart];
}

float4 OrientationOffsetRotation(float degrees)
{
    const float angle = degrees * 0.017453292f;
    const float sign = angle > 0.0f ? 1.0f : angle < 0.0f ? -1.0f : 0.0f;
    // The half angle goes through an add and a subtract of π/2, each rounded to single precision,
    // which quantises small angles as the clips were made with.
    const float lifted = std::fabs(angle) * 0.5f + 1.5707964f;
    // Floats between 1 and 2 lie about 1.2e-7 apart, so a small half angle snaps to multiples of
    // that and a much smaller one becomes 0. Simplifying this to angle · 0.5, by hand or through
    // relaxed floating-point settings, would change the results.
    float half = sign * (lifted - 1.5707964f);
    // The tangent grows without limit at ±π/2, so the half angle stops just short of it. Offsets
    // of 180° or more in size, such as 270°, all end at just under a half turn.
    half = half < -1.5707954f ? -1.5707954f : half > 1.5707954f ? 1.5707954f : half;
    // Normalising (0, tan h, 0, 1) gives (0, sin h, 0, cos h). For 90°, h is 45° and the tangent
    // 1, so the result is about (0, 0.707, 0, 0.707).
    return math::quatNormalize(float4(0.0f, std::tan(half), 0.0f, 1.0f));
}

bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, const char* ownerName)
{
    if (constant.m_Clip.IsNull())
    {
        InvalidConstant(ownerName, "it has no clip");
        return false;
    }
    // The clip has to pass its own check before its curves are counted and the rest of the
    // constant is measured against that count.
    if (!ValidateClip(*constant.m_Clip, ownerName))
        return false;
    const uint32_t curveCount = GetClipCurveCount(*constant.m_Clip);
    if (constant.m_ValueArrayDeltaCount != curveCount)
    {
        InvalidConstant(ownerName, std::to_string(constant.m_ValueArrayDeltaCount) + " value deltas for the clip's " + std::to_string(curveCount) + " curves");
        return false;
    }
    // A clip without curves may have a null delta array, because nothing is then read from it.
    if (curveCount > 0 && constant.m_ValueArrayDelta.IsNull())
    {
        InvalidConstant(ownerName, std::to_string(curveCount) + " value deltas without their array");
        return false;
    }
    for (int32_t channel = 0; channel < kClipMuscleCurveCount; ++channel)
    {
        const int32_t curve = constant.m_IndexArray[channel];
        // The sign is tested before the cast, as −1 is a valid "no curve" but would turn into a
        // huge unsigned number and be refused.
        if (curve < -1 || (curve >= 0 && (uint32_t)curve >= curveCount))
        {
            InvalidConstant(ownerName, "channel " + std::to_string(channel) + " (" + GetMuscleCurveName(channel) + ") reads curve " + std::to_string(curve) +
                " of the clip's " + std::to_string(curveCount));
            return false;
        }
    }
    return true;
}

ClipMuscleInput* CreateClipMuscleInput(const ClipMuscleConstant*, memory::Allocator& allocator)
{
    return allocator.Construct<ClipMuscleInput>(alignof(ClipMuscleInput));
}

void DestroyClipMuscleInput(ClipMuscleInput* input, memory::Allocator& allocator)
{
    if (input != nullptr)
        allocator.Deallocate(input);
}
}
}
