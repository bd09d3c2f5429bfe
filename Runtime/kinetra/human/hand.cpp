// The hand model's tables, records, set-up, measurements, pose conversions and finger IK.
#include "Runtime/kinetra/human/hand.h"

#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Runtime/kinetra/skeleton/skeletonik.h"

namespace kinetra
{
namespace hand
{
using math::float4;

namespace
{
// Entries follow finger number, and the trailing nullptr lies one past the last valid index.
// TableName stops at kLastFinger, so it never reads the terminator; code that walks the array
// without a count can stop on it. The two tables below are built the same way.
const char* const kFingerNames[kLastFinger + 1] = { "Thumb", "Index", "Middle", "Ring", "Little", nullptr };
const char* const kPhalangeNames[kLastPhalange + 1] = { "Proximal", "Intermediate", "Distal", nullptr };
const char* const kFingerDoFNames[kLastFingerDoF + 1] = { "1 Stretched", "Spread", "2 Stretched", "3 Stretched", nullptr };

// The muscle of the finger by phalange (row) and 2 − axis (column), −1 where none.
const int32_t kPhalange2DoF[kLastPhalange][3] = { { kProximalDownUp, kProximalInOut, -1 }, { kIntermediateCloseOpen, -1, -1 }, { kDistalCloseOpen, -1, -1 } };

// Runs of four muscles per finger, holding bone numbers. The first two of each run share the
// proximal bone because that joint has two degrees of freedom, while the other phalanges have one
// each. Muscles 4 to 7, for instance, give bones 3, 3, 4, 5. This must stay in step with
// kPhalange2DoF, which maps the other way.
const int32_t kDoF2Bone[kHandMuscleCount] = { 0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14 };

// The left hand's finger axes: twist-then-swing rotations whose bone axis points to the child;
// pre-rotation (x, y, z, w), main axis, limits in degrees (x, y, z) and signs.
#define KINETRA_FINGER_AXES(preX, preY, preZ, mainY, mainZ, minY, minZ, maxY, maxZ, sgnY, sgnZ) \
    { { preX, preY, preZ, 1.0f }, { 0.0f, mainY, mainZ, 0.0f }, { 0.0f, minY, minZ, 0.0f }, { 0.0f, maxY, maxZ, 0.0f }, { -1.0f, sgnY, sgnZ, 0.0f }, 1, 0 }
// Rows are in HandBone order, three per finger from the thumb on. Only the first row of each
// finger has a y range, which matches kPhalange2DoF giving axis 1 a muscle at the proximal
// phalange alone. The x limits are zero throughout, so no row allows twist. The thumb's main axis
// is y where the other fingers use z.
const skeleton::SetupAxesInfo kFingerAxes[kHandBoneCount] = {
    KINETRA_FINGER_AXES(0.0f, 0.125f, 0.125f, 1.0f, 0.0f, -25.0f, -20.0f, 25.0f, 20.0f, -1.0f, 1.0f),
    KINETRA_FINGER_AXES(0.0f, -0.2f, 0.0f, 1.0f, 0.0f, 0.0f, -40.0f, 0.0f, 35.0f, 1.0f, 1.0f),
    KINETRA_FINGER_AXES(0.0f, -0.2f, 0.0f, 1.0f, 0.0f, 0.0f, -40.0f, 0.0f, 35.0f, 1.0f, 1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.08f, 0.3f, 0.0f, 1.0f, -20.0f, -50.0f, 20.0f, 50.0f, -1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.0f, 0.33f, 0.0f, 1.0f, 0.0f, -45.0f, 0.0f, 45.0f, 1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.0f, 0.33f, 0.0f, 1.0f, 0.0f, -45.0f, 0.0f, 45.0f, 1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.04f, 0.3f, 0.0f, 1.0f, -7.5f, -50.0f, 7.5f, 50.0f, -1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.0f, 0.33f, 0.0f, 1.0f, 0.0f, -45.0f, 0.0f, 45.0f, 1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.0f, 0.33f, 0.0f, 1.0f, 0.0f, -45.0f, 0.0f, 45.0f, 1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, -0.04f, 0.3f, 0.0f, 1.0f, -7.5f, -50.0f, 7.5f, 50.0f, 1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.0f, 0.33f, 0.0f, 1.0f, 0.0f, -45.0f, 0.0f, 45.0f, 1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.0f, 0.33f, 0.0f, 1.0f, 0.0f, -45.0f, 0.0f, 45.0f, 1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, -0.08f, 0.3f, 0.0f, 1.0f, -20.0f, -50.0f, 20.0f, 50.0f, 1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.0f, 0.33f, 0.0f, 1.0f, 0.0f, -45.0f, 0.0f, 45.0f, 1.0f, -1.0f),
    KINETRA_FINGER_AXES(0.0f, 0.0f, 0.33f, 0.0f, 1.0f, 0.0f, -45.0f, 0.0f, 45.0f, 1.0f, -1.0f),
};
#undef KINETRA_FINGER_AXES

// Bones are numbered finger by finger, so finger 3, phalange 2 is 3 * 3 + 2 = 11. Dividing by
// kLastPhalange recovers the finger and the remainder the phalange, which MuscleFromBone and
// ValidateHand rely on.
int32_t HandBone(int32_t finger, int32_t phalange) { return finger * kLastPhalange + phalange; }
int32_t FingerMuscle(int32_t finger, int32_t fingerDoF) { return finger * kLastFingerDoF + fingerDoF; }

const char* TableName(const char* const* names, uint32_t count, uint32_t index) { return index < count ? names[index] : nullptr; }
}

// Every bone starts as -1, meaning no skeleton node. Zero would not do, since it is a valid node
// index.
Hand::Hand()
{
    for (int32_t& index : m_HandBoneIndex)
        index = -1;
}

// With a zero override and zero hand-wide values, HandPoseSolve passes the muscles through
// unchanged, so a new pose is neutral.
HandPose::HandPose() : m_Override(0.0f), m_CloseOpen(0.0f), m_InOut(0.0f), m_Grab(0.0f)
{
    for (float& value : m_DoFArray)
        value = 0.0f;
}

const char* FingerName(uint32_t finger) { return TableName(kFingerNames, kLastFinger, finger); }
const char* PhalangeName(uint32_t phalange) { return TableName(kPhalangeNames, kLastPhalange, phalange); }
const char* FingerDoFName(uint32_t fingerDoF) { return TableName(kFingerDoFNames, kLastFingerDoF, fingerDoF); }

// The index is not checked, so handBone must be below kHandBoneCount. The reference points into a
// static table and stays valid for the life of the program.
const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t handBone) { return kFingerAxes[handBone]; }

// Returns the muscle that drives one axis of a bone, or -1 when the bone or axis is out of range
// or that axis has no muscle.
int32_t MuscleFromBone(int32_t handBone, int32_t axis)
{
    if (handBone < 0 || handBone >= kHandBoneCount || axis < 0 || axis > 2)
        return -1;
    // Columns run from z down to x, hence 2 - axis. Bone 4 with axis 2 gives row 4 % 3 = 1, column
    // 0, so kIntermediateCloseOpen, and 4 / 3 = 1 makes it finger 1's. Axis 0 lands in the last
    // column, which is -1 in every row.
    const int32_t muscle = kPhalange2DoF[handBone % kLastPhalange][2 - axis];
    return muscle == -1 ? -1 : FingerMuscle(handBone / kLastPhalange, muscle);
}

// Several muscles can share a bone, so the result does not tell which axis the muscle drives.
// Out-of-range muscles give -1.
int32_t BoneFromMuscle(int32_t fingerMuscle)
{
    return fingerMuscle >= 0 && fingerMuscle < kHandMuscleCount ? kDoF2Bone[fingerMuscle] : -1;
}

Hand* CreateHand(memory::Allocator& allocator) { return allocator.Construct<Hand>(alignof(Hand)); }

void DestroyHand(Hand* hand, memory::Allocator& allocator)
{
    if (hand != nullptr)
        allocator.Deallocate(hand);
}

// Copies the muscle values only; the destination keeps its own m_Override, m_CloseOpen, m_InOut
// and m_Grab.
void HandPoseCopy(const HandPose* source, HandPose* destination)
{
    for (int32_t i = 0; i < kHandMuscleCount; ++i)
        destination->m_DoFArray[i] = source->m_DoFArray[i];
}

void HandSetupAxes(const Hand* hand, const skeleton::SkeletonPose* global, skeleton::Skeleton* skeleton, bool isLeft)
{
    for (int32_t finger = 0; finger < kLastFinger; ++finger)
    {
        for (int32_t phalange = 0; phalange < kLastPhalange; ++phalange)
        {
            const int32_t bone = HandBone(finger, phalange);
            const int32_t node = hand->m_HandBoneIndex[bone];
            if (node == -1)
                continue;
            int32_t child = -1;
            float lengthFactor = 1.0f;
            // The next phalange is preferred as the direction of the bone. The kDistal test keeps
            // bone + 1 inside the same finger, since after bone 5 comes the proximal bone of the
            // next one. A distal bone, or an intermediate one whose distal is unmapped, falls back
            // to the previous phalange. With neither neighbour mapped, child stays -1 and the
            // factor 1.
            if (phalange < kDistal && hand->m_HandBoneIndex[bone + 1] != -1)
                child = hand->m_HandBoneIndex[bone + 1];
            else if (phalange > kProximal && hand->m_HandBoneIndex[bone - 1] != -1)
            {
                // Pointing away from the previous phalange, three quarters of its length.
                child = hand->m_HandBoneIndex[bone - 1];
                lengthFactor = -0.75f;
            }
            skeleton::SetupAxes(skeleton, global, GetAxeInfo((uint32_t)bone), node, child, isLeft, lengthFactor);
        }
    }
}

// Axes ids belong to their own skeleton, so each side is looked up through its own hand and nodes.
// A bone is copied only when both hands map it and both nodes have axes; otherwise the
// destination's axes stay as they were.
void HandCopyAxes(const Hand* sourceHand, const skeleton::Skeleton* sourceSkeleton, const Hand* destinationHand, skeleton::Skeleton* destinationSkeleton)
{
    for (int32_t bone = 0; bone < kHandBoneCount; ++bone)
    {
        const int32_t sourceNode = sourceHand->m_HandBoneIndex[bone];
        const int32_t destinationNode = destinationHand->m_HandBoneIndex[bone];
        if (sourceNode == -1 || destinationNode == -1)
            continue;
        const int32_t sourceAxes = sourceSkeleton->m_Node[sourceNode].m_AxesId;
        const int32_t destinationAxes = destinationSkeleton->m_Node[destinationNode].m_AxesId;
        if (sourceAxes != -1 && destinationAxes != -1)
            destinationSkeleton->m_AxesArray[destinationAxes] = sourceSkeleton->m_AxesArray[sourceAxes];
    }
}

// Unmapped phalanges add nothing, so a finger with no mapped bones has length 0.
void FingerLengths(const Hand* hand, const skeleton::Skeleton* skeleton, float lengths[kLastFinger])
{
    for (int32_t finger = 0; finger < kLastFinger; ++finger)
    {
        lengths[finger] = 0.0f;
        for (int32_t phalange = 0; phalange < kLastPhalange; ++phalange)
        {
            const int32_t node = hand->m_HandBoneIndex[HandBone(finger, phalange)];
            if (node != -1)
                lengths[finger] += skeleton::SkeletonNodeLength(skeleton, node);
        }
    }
}

// Entries of fingers without a proximal bone are not written, so the caller must fill the array
// beforehand if it reads all of it. Positions are in whatever space the pose is in.
// FingerTipsFromPose leaves gaps the same way for a missing distal bone.
void FingerBaseFromPose(const Hand* hand, const skeleton::SkeletonPose* pose, float4 positions[kLastFinger])
{
    for (int32_t finger = 0; finger < kLastFinger; ++finger)
    {
        const int32_t node = hand->m_HandBoneIndex[HandBone(finger, kProximal)];
        if (node != -1)
            positions[finger] = pose->m_X[node].t;
    }
}

void FingerTipsFromPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose, float4 positions[kLastFinger])
{
    for (int32_t finger = 0; finger < kLastFinger; ++finger)
    {
        const int32_t node = hand->m_HandBoneIndex[HandBone(finger, kDistal)];
        if (node != -1)
            positions[finger] = skeleton::SkeletonNodeEndPoint(skeleton, node, pose);
    }
}

// Reads each mapped joint's degrees of freedom into the finger's muscles, adding offset to every
// value. Muscles of unmapped bones keep their earlier values. Hand2SkeletonPose does not subtract
// the offset, so a round trip restores the joints only when offset is 0.
void Skeleton2HandPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* local, HandPose* handPose, float offset)
{
    for (int32_t finger = 0; finger < kLastFinger; ++finger)
    {
        float* values = &handPose->m_DoFArray[FingerMuscle(finger, 0)];
        const int32_t proximal = hand->m_HandBoneIndex[HandBone(finger, kProximal)];
        if (proximal != -1)
        {
            // The y and z components go to the same muscles that kPhalange2DoF lists for axes 1
            // and 2; the two mappings must agree.
            const float4 dof = skeleton::SkeletonGetDoF(skeleton, local, proximal);
            values[kProximalInOut] = dof.y + offset;
            values[kProximalDownUp] = dof.z + offset;
        }
        const int32_t intermediate = hand->m_HandBoneIndex[HandBone(finger, kIntermediate)];
        if (intermediate != -1)
            values[kIntermediateCloseOpen] = skeleton::SkeletonGetDoF(skeleton, local, intermediate).z + offset;
        const int32_t distal = hand->m_HandBoneIndex[HandBone(finger, kDistal)];
        if (distal != -1)
            values[kDistalCloseOpen] = skeleton::SkeletonGetDoF(skeleton, local, distal).z + offset;
    }
}

// Writes the muscles back as joint degrees of freedom, with x, and y beyond the proximal phalange,
// set to zero. Joints of unmapped bones are not touched.
void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* handPose, skeleton::SkeletonPose* local)
{
    for (int32_t finger = 0; finger < kLastFinger; ++finger)
    {
        const float* values = &handPose->m_DoFArray[FingerMuscle(finger, 0)];
        const int32_t proximal = hand->m_HandBoneIndex[HandBone(finger, kProximal)];
        if (proximal != -1)
            skeleton::SkeletonSetDoF(skeleton, local, float4(0.0f, values[kProximalInOut], values[kProximalDownUp], 0.0f), proximal);
        const int32_t intermediate = hand->m_HandBoneIndex[HandBone(finger, kIntermediate)];
        if (intermediate != -1)
            skeleton::SkeletonSetDoF(skeleton, local, float4(0.0f, 0.0f, values[kIntermediateCloseOpen], 0.0f), intermediate);
        const int32_t distal = hand->m_HandBoneIndex[HandBone(finger, kDistal)];
        if (distal != -1)
            skeleton::SkeletonSetDoF(skeleton, local, float4(0.0f, 0.0f, values[kDistalCloseOpen], 0.0f), distal);
    }
}

// Fades each muscle by the override, then adds a hand-wide value at full strength. With m_Override
// 0.25, m_CloseOpen 0.1 and a muscle of 0.8, the result is 0.75 * 0.8 + 0.1 = 0.7. Nothing is
// clamped. Source and destination may be the same pose, because each muscle reads only its own old
// value and the hand-wide fields are not written.
void HandPoseSolve(const HandPose* source, HandPose* destination)
{
    const float keep = 1.0f - source->m_Override;
    for (int32_t finger = 0; finger < kLastFinger; ++finger)
    {
        for (int32_t fingerDoF = 0; fingerDoF < kLastFingerDoF; ++fingerDoF)
        {
            const int32_t muscle = FingerMuscle(finger, fingerDoF);
            // Spread follows m_InOut; the three stretch muscles of the finger all follow
            // m_CloseOpen.
            const float handWide = fingerDoF == kProximalInOut ? source->m_InOut : source->m_CloseOpen;
            destination->m_DoFArray[muscle] = keep * source->m_DoFArray[muscle] + handWide;
        }
    }
}

void FingersIKSolve(const Hand* hand, const skeleton::Skeleton* skeleton, const float4 goals[kLastFinger], const float weights[kLastFinger],
    skeleton::SkeletonPose* local, skeleton::SkeletonPose* global)
{
    for (int32_t finger = 0; finger < kLastFinger; ++finger)
    {
        const int32_t proximal = hand->m_HandBoneIndex[HandBone(finger, kProximal)];
        const int32_t intermediate = hand->m_HandBoneIndex[HandBone(finger, kIntermediate)];
        const int32_t distal = hand->m_HandBoneIndex[HandBone(finger, kDistal)];
        // The solver needs the full chain of three bones. A finger missing one is skipped, and its
        // goal and weight are not read.
        if (proximal != -1 && intermediate != -1 && distal != -1)
            skeleton::Skeleton3BoneIK(skeleton, proximal, intermediate, distal, goals[finger], weights[finger], local, global);
    }
}

// Checks that each bone is either -1 or a node of the skeleton, as the other functions index with
// these values unchecked. For a skeleton of 50 nodes, -1 to 49 pass. Duplicate nodes are accepted.
// The first bad bone is reported and ends the check. ownerName must not be null, since it is
// appended to a std::string.
bool ValidateHand(const Hand& hand, const skeleton::Skeleton& skeleton, const char* ownerName)
{
    for (int32_t bone = 0; bone < kHandBoneCount; ++bone)
    {
        const int32_t node = hand.m_HandBoneIndex[bone];
        // The sign is tested before the cast, because -1 as unsigned would be larger than any node
        // count and an unmapped bone would be rejected.
        if (node < -1 || (node >= 0 && (uint32_t)node >= skeleton.m_Count))
        {
            ErrorString(std::string("The hand of '") + ownerName + "' is invalid: " + FingerName((uint32_t)(bone / kLastPhalange)) + " " +
                PhalangeName((uint32_t)(bone % kLastPhalange)) + " names node " + std::to_string(node) + " of a skeleton of " +
                std::to_string(skeleton.m_Count) + " nodes");
            return false;
        }
    }
    return true;
}
}
}
