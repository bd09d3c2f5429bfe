// The human model's tables, the human record's creation and lookups, and its validation.
#include "Runtime/kinetra/human/human.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"

namespace kinetra
{
namespace human
{
using math::float4;

// Rows follow the Bones order. An unused slot holds 0, which is also the value of kHips, so only
// the count in column 0 tells how many entries are real. The hips are the root and appear as
// nobody's child. For kChest the count is 3 and the children are the neck and both shoulders;
// hands, toes, eyes and jaw have a count of 0.
const int32_t BoneChildren[kLastBone][4] = {
    { 3, kLeftUpperLeg, kRightUpperLeg, kSpine },
    { 1, kLeftLowerLeg, 0, 0 },
    { 1, kRightLowerLeg, 0, 0 },
    { 1, kLeftFoot, 0, 0 },
    { 1, kRightFoot, 0, 0 },
    { 1, kLeftToes, 0, 0 },
    { 1, kRightToes, 0, 0 },
    { 1, kChest, 0, 0 },
    { 3, kNeck, kLeftShoulder, kRightShoulder },
    { 1, kHead, 0, 0 },
    { 3, kLeftEye, kRightEye, kJaw },
    { 1, kLeftUpperArm, 0, 0 },
    { 1, kRightUpperArm, 0, 0 },
    { 1, kLeftLowerArm, 0, 0 },
    { 1, kRightLowerArm, 0, 0 },
    { 1, kLeftHand, 0, 0 },
    { 1, kRightHand, 0, 0 },
    { 0, 0, 0, 0 },
    { 0, 0, 0, 0 },
    { 0, 0, 0, 0 },
    { 0, 0, 0, 0 },
    { 0, 0, 0, 0 },
    { 0, 0, 0, 0 },
    { 0, 0, 0, 0 },
};

// Changing an entry means changing kHumanDefaultMassSum too, or a new human's mass fractions stop
// adding up to 1. The eyes and the jaw weigh 0, so they add nothing to a mass-weighted sum.
const float HumanBoneDefaultMass[kLastBone] = {
    12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 24.0f, 1.0f, 4.0f, 0.5f, 0.5f, 2.0f, 2.0f, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.0f, 0.0f, 0.0f,
};

// This table, DoF2BoneDoFIndex and Bone2DoF hold one mapping in two directions and must be edited
// together: where Bone2DoF[b][c] is a muscle m, DoF2Bone[m] is b and DoF2BoneDoFIndex[m] is 2 - c.
// The five blocks begin at the starts given in MuscleGroups.
const int32_t DoF2Bone[kLastDoF] = {
    kSpine, kSpine, kSpine, kChest, kChest, kChest, kNeck, kNeck, kNeck, kHead, kHead, kHead, kLeftEye, kLeftEye, kRightEye, kRightEye, kJaw, kJaw,
    kLeftUpperLeg, kLeftUpperLeg, kLeftUpperLeg, kLeftLowerLeg, kLeftLowerLeg, kLeftFoot, kLeftFoot, kLeftToes,
    kRightUpperLeg, kRightUpperLeg, kRightUpperLeg, kRightLowerLeg, kRightLowerLeg, kRightFoot, kRightFoot, kRightToes,
    kLeftShoulder, kLeftShoulder, kLeftUpperArm, kLeftUpperArm, kLeftUpperArm, kLeftLowerArm, kLeftLowerArm, kLeftHand, kLeftHand,
    kRightShoulder, kRightShoulder, kRightUpperArm, kRightUpperArm, kRightUpperArm, kRightLowerArm, kRightLowerArm, kRightHand, kRightHand,
};

// The numbers are lanes of the limit vectors, as GetMuscleRange uses them. Muscle 22, the left
// lower leg's twist, has 0 here, so its limits are read from x.
const int32_t DoF2BoneDoFIndex[kLastDoF] = {
    2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 2, 1, 2, 1,
    2, 1, 0, 2, 0, 2, 1, 2,
    2, 1, 0, 2, 0, 2, 1, 2,
    2, 1, 2, 1, 0, 2, 0, 2, 1,
    2, 1, 2, 1, 0, 2, 0, 2, 1,
};

// The columns run z, y, x, so a bone's muscle numbers rise from left to right. The hips have no
// muscle at all. The left lower leg's row { 21, -1, 22 } gives stretch about z, nothing about y
// and twist about x.
const int32_t Bone2DoF[kLastBone][3] = {
    { -1, -1, -1 },
    { 18, 19, 20 },
    { 26, 27, 28 },
    { 21, -1, 22 },
    { 29, -1, 30 },
    { 23, 24, -1 },
    { 31, 32, -1 },
    { 0, 1, 2 },
    { 3, 4, 5 },
    { 6, 7, 8 },
    { 9, 10, 11 },
    { 34, 35, -1 },
    { 43, 44, -1 },
    { 36, 37, 38 },
    { 45, 46, 47 },
    { 39, -1, 40 },
    { 48, -1, 49 },
    { 41, 42, -1 },
    { 50, 51, -1 },
    { 25, -1, -1 },
    { 33, -1, -1 },
    { 12, 13, -1 },
    { 14, 15, -1 },
    { 16, 17, -1 },
};

// The end bone stands in both the first and the last column, so a reader can take the driven bone
// alone or walk the limb from column 1 to 3.
const int32_t s_HumanGoalInfo[kLastGoal][4] = {
    { kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot },
    { kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot },
    { kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand },
    { kRightHand, kRightUpperArm, kRightLowerArm, kRightHand },
};

namespace
{
// Indexed by Bones, so the order must match the enum. ValidateHuman also quotes these names in its
// errors.
const char* const kBoneNames[kLastBone] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine", "Chest", "Neck", "Head",
    "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes",
    "RightToes", "LeftEye", "RightEye", "Jaw",
};

// The chest, neck, shoulders, toes, eyes and jaw are optional; ValidateHuman refuses a human that
// lacks one of the others. Code that reads an optional bone must first check that its node is not
// -1.
const bool kRequiredBones[kLastBone] = {
    true, true, true, true, true, true, true, true, false, false, true, false, false, true, true, true, true, true, true, false, false, false, false, false,
};

// The position in this list is the muscle number, so it must keep the order of DoF2Bone. Entry 39,
// "Left Forearm Stretch", goes with kLeftLowerArm and axis 2.
const char* const kMuscleNames[kLastDoF] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right", "Chest Twist Left-Right",
    "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right",
    "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right",
    "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down",
    "Right Upper Leg Front-Back", "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down",
    "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
    "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out",
    "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out",
    "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out",
};

// The body's axes set-up rows: pre-rotation (x, y, z, w) as stored, unnormalised; main axis;
// limits in degrees (x twist, y and z swings); signs; forced axis. Every row is of type 1.
#define KINETRA_BODY_AXES(preX, preY, preZ, mainX, mainY, mainZ, minX, minY, minZ, maxX, maxY, maxZ, sgnX, sgnY, sgnZ, forceAxis) \
    { { preX, preY, preZ, 1.0f }, { mainX, mainY, mainZ, 0.0f }, { minX, minY, minZ, 0.0f }, { maxX, maxY, maxZ, 0.0f }, { sgnX, sgnY, sgnZ, 1.0f }, \
        math::kAxesTwistSwing, forceAxis }
// Rows follow the Bones order. An axis with limits 0 to 0 is one for which Bone2DoF has -1, such
// as y of the lower legs or x of the feet; the hips differ, with limits of 40 degrees either way
// but no muscle. Left and right rows share their limits and differ in signs or pre-rotation, so a
// change to one side usually needs its mirror on the other.
const skeleton::SetupAxesInfo kBodyAxes[kLastBone] = {
    KINETRA_BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),
    KINETRA_BODY_AXES(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, 1, 1, 1, 0),
    KINETRA_BODY_AXES(-0.268f, 0, 0, 1, 0, 0, -60, -60, -90, 60, 60, 50, -1, -1, 1, 0),
    KINETRA_BODY_AXES(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 0),
    KINETRA_BODY_AXES(0.839f, 0, 0, 1, 0, 0, -90, 0, -80, 90, 0, 80, -1, 1, -1, 0),
    KINETRA_BODY_AXES(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, 1, 1, -2),
    KINETRA_BODY_AXES(0, 0, 0, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, -1, 1, -2),
    KINETRA_BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),
    KINETRA_BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),
    KINETRA_BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 0),
    KINETRA_BODY_AXES(0, 0, 0, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1, 2),
    KINETRA_BODY_AXES(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, -1, 0),
    KINETRA_BODY_AXES(0, 0, 0, 0, 0, 1, 0, -15, -15, 0, 15, 30, 1, 1, 1, 0),
    KINETRA_BODY_AXES(0, 0.268f, 0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, 1, 1, -1, 0),
    KINETRA_BODY_AXES(0, -0.268f, -0.364f, 0, 0, 1, -90, -100, -60, 90, 100, 100, -1, 1, 1, 0),
    KINETRA_BODY_AXES(0, 0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1, 0),
    KINETRA_BODY_AXES(0, -0.839f, 0, 0, 1, 0, -90, 0, -80, 90, 0, 80, -1, 1, 1, 0),
    KINETRA_BODY_AXES(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, -1, 0),
    KINETRA_BODY_AXES(0, 0, 0, 0, 0, 1, 0, -40, -80, 0, 40, 80, 1, 1, 1, 0),
    KINETRA_BODY_AXES(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 3),
    KINETRA_BODY_AXES(0, 0, 0, 1, 0, 0, 0, 0, -50, 0, 0, 50, 1, 1, 1, 3),
    KINETRA_BODY_AXES(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, 1, -1, 3),
    KINETRA_BODY_AXES(0, 0, 0, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, -1, -1, 3),
    KINETRA_BODY_AXES(0.09f, 0, 0, 1, 0, 0, 0, -10, -10, 0, 10, 10, 1, 1, -1, 3),
};
#undef KINETRA_BODY_AXES

// x, y, z, w of each goal's offset.
const float goalOrientationOffsetArray[kLastGoal][4] = {
    { 0.5f, -0.5f, 0.5f, 0.5f },
    { 0.5f, -0.5f, 0.5f, 0.5f },
    { 0.707107f, 0.0f, 0.707107f, 0.0f },
    { 0.0f, 0.707107f, 0.0f, 0.707107f },
};

// The axes record of a skeleton node, null when it has none.
const math::Axes* NodeAxes(const Human* human, int32_t node)
{
    // The node is used as an index without a check, so it must be a real node and not -1. The
    // pointer returned leads into the skeleton's own array and lasts no longer than that array.
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    return axesId >= 0 ? &skeleton->m_AxesArray[axesId] : nullptr;
}

// Null covers two cases: the human lacks the bone, or the bone's node has no axes record. Callers
// need only the one test.
const math::Axes* BoneAxes(const Human* human, int32_t bone)
{
    const int32_t node = human->m_HumanBoneIndex[bone];
    return node >= 0 ? NodeAxes(human, node) : nullptr;
}

// The identity lets AddAxis, RemoveAxis and NormalizedHandleX multiply without a special case for
// nodes that have no axes.
float4 NodePostQ(const Human* human, int32_t node)
{
    const math::Axes* axes = NodeAxes(human, node);
    return axes != nullptr ? axes->m_PostQ : math::quatIdentity();
}

// A count of 0 is a success that leaves the field and its count as the constructor made them. The
// count is written only once the array exists, so a failed allocation never leaves a count without
// elements behind it.
template<class T>
bool AllocateHumanArray(uint32_t count, OffsetPtr<T>& field, uint32_t& countField, memory::Allocator& allocator)
{
    if (count == 0)
        return true;
    T* elements = allocator.ConstructArray<T>(count, alignof(T));
    if (elements == nullptr)
        return false;
    field = elements;
    countField = count;
    return true;
}

// The result is always false, so a check can log its cause and fail in one return statement. The
// owner's name is joined into a std::string and must not be null.
bool RefuseHuman(const char* ownerName, const std::string& cause)
{
    ErrorString(std::string("The human of '") + ownerName + "' is invalid: " + cause);
    return false;
}
}

// A new human has no bones mapped, so ValidateHuman refuses it until the required ones are given
// nodes.
Human::Human()
    : m_HandlesCount(0), m_ColliderCount(0), m_Scale(1.0f), m_ArmTwist(0.5f), m_ForeArmTwist(0.5f), m_UpperLegTwist(0.5f), m_LegTwist(0.5f),
      m_ArmStretch(0.05f), m_LegStretch(0.05f), m_FeetSpacing(0.0f), m_HasLeftHand(false), m_HasRightHand(false)
{
    for (int32_t bone = 0; bone < kLastBone; ++bone)
    {
        m_HumanBoneIndex[bone] = -1;
        // Dividing by the sum turns the relative units into fractions: the hips get 12 / 82.5,
        // about 0.145, and all bones together 1.
        m_HumanBoneMass[bone] = HumanBoneDefaultMass[bone] / kHumanDefaultMassSum;
        m_ColliderIndex[bone] = -1;
    }
}

// The script layer passes its callers' numbers straight through, so these lookups answer an
// index out of range instead of reading past their tables.
bool RequiredBone(uint32_t bone) { return bone < (uint32_t)kLastBone && kRequiredBones[bone]; }
// The index is unsigned, so a negative number from a caller becomes a huge one and fails the same
// single test.
const char* BoneName(uint32_t bone) { return bone < (uint32_t)kLastBone ? kBoneNames[bone] : nullptr; }
const char* MuscleName(uint32_t muscle) { return muscle < (uint32_t)kLastDoF ? kMuscleNames[muscle] : nullptr; }

// The inverse of DoF2Bone and DoF2BoneDoFIndex taken together. For the left lower leg, axis 0
// reads column 2 and gives muscle 22, while axis 1 gives -1 because the knee has no such muscle.
int32_t MuscleFromBone(int32_t bone, int32_t axis)
{
    if (bone < 0 || bone >= kLastBone || axis < 0 || axis > 2)
        return -1;
    // The columns are stored z first, hence the reversed index.
    return Bone2DoF[bone][2 - axis];
}

// The index is signed here, so both ends need a test.
int32_t BoneFromMuscle(int32_t muscle) { return muscle >= 0 && muscle < kLastDoF ? DoF2Bone[muscle] : -1; }
// A reference has no null to answer with, so the caller must keep the index in range. The row is
// static and may be held for as long as needed.
const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t bone) { return kBodyAxes[bone]; }

// The goal is not checked. Both feet share one offset, while the hands differ: the left has its
// weight in x and z, the right in y and w. The rows are unit quaternions to within rounding and
// are returned without normalising.
float4 HumanGetGoalOrientationOffset(int32_t goal)
{
    const float* offset = goalOrientationOffsetArray[goal];
    return float4(offset[0], offset[1], offset[2], offset[3]);
}

HumanPoseMask FullBodyMask()
{
    HumanPoseMask mask;
    mask.set();
    return mask;
}

math::Axes GetAxes(const Human* human, int32_t bone)
{
    const math::Axes* axes = BoneAxes(human, bone);
    return axes != nullptr ? *axes : math::Axes();
}

// The muscle indexes DoF2Bone before anything is checked, so it must lie in 0 to 51. With no axes
// record the minimum comes out above the maximum, which no real range does, so a caller can
// recognise it by comparing the two.
void GetMuscleRange(const Human* human, int32_t muscle, float* min, float* max)
{
    const math::Axes* axes = BoneAxes(human, DoF2Bone[muscle]);
    if (axes == nullptr)
    {
        *min = 1.0f;
        *max = -1.0f;
        return;
    }
    // The lane is known only at run time, so the limit vectors are copied into plain arrays to be
    // indexed. This relies on their first 16 bytes being x, y, z and w as floats.
    const int32_t lane = DoF2BoneDoFIndex[muscle];
    float minimum[4], maximum[4];
    memcpy(minimum, &axes->m_Limit.m_Min, sizeof(minimum));
    memcpy(maximum, &axes->m_Limit.m_Max, sizeof(maximum));
    *min = minimum[lane];
    *max = maximum[lane];
}

// The frame is multiplied on the right, so it changes the node's own axes and not the space the
// rotation is expressed in. Swapping the operands would give a different rotation.
float4 AddAxis(const Human* human, int32_t node, const float4& rotation)
{
    return math::quatNormalize(math::quatMul(rotation, NodePostQ(human, node)));
}

// Undoes AddAxis: multiplying by m_PostQ and then by its conjugate leaves only a scale factor,
// which the normalising removes.
float4 RemoveAxis(const Human* human, int32_t node, const float4& rotation)
{
    return math::quatNormalize(math::quatMul(rotation, math::quatConj(NodePostQ(human, node))));
}

// The bone's own position and rotation cancel out: they enter through the product with the parent
// and are taken away again by the subtraction and by the conjugated frame. What remains is the
// handle's offset, scaled by the bone and turned by the conjugate of m_PostQ.
math::xform NormalizedHandleX(const Human* human, int32_t handle)
{
    const Handle& h = human->m_Handles[handle];
    // The handle must hang on a bone the human has, because the node indexes the pose next. A new
    // handle has parent index 0xFFFFFFFF and needs a real bone before it comes here; ValidateHuman
    // enforces this for humans from data.
    const int32_t node = human->m_HumanBoneIndex[h.m_ParentHumanIndex];
    const math::xform& parent = human->m_SkeletonPose->m_X[node];
    const math::xform world = math::mul(parent, h.m_X);
    const float4 relative = world.t - parent.t;
    // The conjugate is the inverse only for a unit quaternion, so the product is normalised first.
    const float4 frame = math::quatConj(math::quatNormalize(math::quatMul(parent.q, NodePostQ(human, node))));
    return math::xform(math::quatMulVec(frame, relative), math::quatNormalize(math::quatMul(frame, world.q)), parent.s * h.m_X.s);
}

Human* CreateHuman(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* pose, uint32_t handleCount, uint32_t colliderCount, memory::Allocator& allocator)
{
    Human* human = allocator.Construct<Human>(alignof(Human));
    if (human == nullptr)
        return nullptr;
    // Both pointers are borrowed: DestroyHuman leaves them alone, so the caller must keep the
    // skeleton and pose alive while the human is used.
    human->m_Skeleton = skeleton;
    human->m_SkeletonPose = pose;
    // A human without the colliders or handles asked for would be set up past its arrays' ends.
    if (!AllocateHumanArray(handleCount, human->m_Handles, human->m_HandlesCount, allocator) ||
        !AllocateHumanArray(colliderCount, human->m_ColliderArray, human->m_ColliderCount, allocator))
    {
        // If the handles succeeded and the colliders failed, the handles are already stored in the
        // human, so the ordinary destroy path frees exactly what was taken.
        DestroyHuman(human, allocator);
        return nullptr;
    }
    return human;
}

// Accepts null and half-built humans. The allocator must be the one the human was created with.
void DestroyHuman(Human* human, memory::Allocator& allocator)
{
    if (human == nullptr)
        return;
    if (!human->m_Handles.IsNull())
        allocator.Deallocate(human->m_Handles.Get());
    if (!human->m_ColliderArray.IsNull())
        allocator.Deallocate(human->m_ColliderArray.Get());
    // Freed last, because the pointers to the two arrays are stored inside this record.
    allocator.Deallocate(human);
}

// Records are matched by body bone and not by index, since the two skeletons may number their
// nodes and axes differently. The write goes into the destination's skeleton, so every human
// sharing that skeleton sees the new axes.
void HumanCopyAxes(const Human* source, Human* destination)
{
    skeleton::Skeleton* destinationSkeleton = destination->m_Skeleton.Get();
    for (int32_t bone = 0; bone < kLastBone; ++bone)
    {
        const math::Axes* from = BoneAxes(source, bone);
        const int32_t node = destination->m_HumanBoneIndex[bone];
        // A bone missing on either side is skipped, and the destination keeps the record it had.
        if (from == nullptr || node < 0)
            continue;
        const int32_t axesId = destinationSkeleton->m_Node[node].m_AxesId;
        if (axesId >= 0)
            destinationSkeleton->m_AxesArray[axesId] = *from;
    }
}

// The order matters, since each check makes the reads of the next one valid: pointers before the
// skeleton, the skeleton's count before the bone indices, and the bone indices before the handles
// that refer to them. The first problem found ends the check. The scale test is written as "not
// above 0" so that NaN, which fails every comparison, is refused too.
bool ValidateHuman(const Human& human, const char* ownerName)
{
    if (human.m_Skeleton.IsNull() || human.m_SkeletonPose.IsNull())
        return RefuseHuman(ownerName, human.m_Skeleton.IsNull() ? "it has no skeleton" : "it has no rest pose");
    const skeleton::Skeleton& skeleton = *human.m_Skeleton;
    if (!skeleton::ValidateSkeleton(skeleton, ownerName) || !skeleton::ValidateSkeletonPose(*human.m_SkeletonPose, skeleton, ownerName))
        return false;
    // A null array is fine when its count is 0. If both arrays are missing, the message names the
    // handles.
    if ((human.m_HandlesCount > 0 && human.m_Handles.IsNull()) || (human.m_ColliderCount > 0 && human.m_ColliderArray.IsNull()))
        return RefuseHuman(ownerName, human.m_Handles.IsNull() && human.m_HandlesCount > 0 ? std::to_string(human.m_HandlesCount) + " handles without their array"
                                                                                     : std::to_string(human.m_ColliderCount) + " colliders without their array");
    for (int32_t bone = 0; bone < kLastBone; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        // -1 is the only negative value allowed, so an absent bone has just one form. The cast
        // comes after the sign test; with 30 nodes, -1 to 29 pass and 30 is refused.
        if (node < -1 || (node >= 0 && (uint32_t)node >= skeleton.m_Count))
            return RefuseHuman(ownerName, std::string(kBoneNames[bone]) + " names node " + std::to_string(node) + " of a skeleton of " +
                std::to_string(skeleton.m_Count) + " nodes");
        if (node == -1 && kRequiredBones[bone])
            return RefuseHuman(ownerName, std::string("the required bone ") + kBoneNames[bone] + " is missing");
        const int32_t collider = human.m_ColliderIndex[bone];
        if (collider < -1 || (collider >= 0 && (uint32_t)collider >= human.m_ColliderCount))
            return RefuseHuman(ownerName, std::string(kBoneNames[bone]) + " names collider " + std::to_string(collider) + " of " +
                std::to_string(human.m_ColliderCount));
    }
    for (uint32_t i = 0; i < human.m_HandlesCount; ++i)
    {
        const uint32_t bone = human.m_Handles[i].m_ParentHumanIndex;
        // The range test has to come first, as it guards the read of m_HumanBoneIndex. A handle
        // still at its default parent 0xFFFFFFFF is refused here, and the signed cast prints it as
        // bone -1.
        if (bone >= (uint32_t)kLastBone || human.m_HumanBoneIndex[bone] < 0)
            return RefuseHuman(ownerName, "handle " + std::to_string(i) + " hangs on bone " + std::to_string((int32_t)bone) + ", which the human lacks");
    }
    // Pairs each flag with its hand pointer so that both sides go through the same checks. The
    // pointer is held by reference, so the table must not outlive the human.
    const struct
    {
        const char* name;
        bool flag;
        const OffsetPtr<hand::Hand>& hand;
    } hands[] = { { "left", human.m_HasLeftHand, human.m_LeftHand }, { "right", human.m_HasRightHand, human.m_RightHand } };
    for (const auto& side : hands)
    {
        // Refuses a mismatch both ways: a flag without a hand and a hand without a flag, for
        // example "it has no left hand flag but a left hand".
        if (side.flag != !side.hand.IsNull())
            return RefuseHuman(ownerName, std::string(side.flag ? "it has a " : "it has no ") + side.name + " hand flag but " +
                (side.flag ? "no " : "a ") + side.name + " hand");
        // The hand can be dereferenced because the check above has shown that a set flag means a
        // hand that is not null.
        if (side.flag && !hand::ValidateHand(*side.hand, skeleton, ownerName))
            return false;
    }
    // Retargeting divides every body position by the scale.
    if (!(human.m_Scale > 0.0f) || !std::isfinite(human.m_Scale))
        return RefuseHuman(ownerName, "its body scale is " + std::to_string(human.m_Scale) + "; it must be above 0");
    return true;
}
}
}
