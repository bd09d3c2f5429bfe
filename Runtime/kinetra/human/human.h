// The human model: 24 body bones and 52 body muscles that any humanlike skeleton maps onto, so
// that animation made on one character plays on another. Here are the bone and muscle tables,
// the human record with its handles and colliders, its creation, the lookups over the tables
// and the human's axes, and the validation that loaders run on a human from data. Set-up and
// body measures are in humansetup.h, the human pose and its algebra in humanpose.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/generic/bitset.h"
#include "Runtime/kinetra/math/axes.h"
#include "Runtime/kinetra/math/collider.h"
#include "Runtime/kinetra/math/xform.h"

namespace kinetra
{
namespace memory
{
class Allocator;
}
namespace skeleton
{
struct Skeleton;
struct SkeletonPose;
struct SetupAxesInfo;
}
namespace hand
{
struct Hand;
}

namespace human
{
enum Bones
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kLastBone
};

// The IK goals, in the order of human poses, goal tables, masks and goal offsets.
enum Goals
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
    kLastGoal
};

// Muscles by group: spine to jaw, left leg, right leg (the same eight axes), left arm, right arm
// (the same nine axes).
enum MuscleGroups
{
    kBodyDoFStart = 0,
    kLeftLegDoFStart = 18,
    kRightLegDoFStart = 26,
    kLeftArmDoFStart = 34,
    kRightArmDoFStart = 43,
    kLastDoF = 52
};

const int32_t kLegDoFCount = kRightLegDoFStart - kLeftLegDoFStart;
const int32_t kArmDoFCount = kRightArmDoFStart - kLeftArmDoFStart;
// The sum of the default masses, which a new human's masses are divided by.
const float kHumanDefaultMassSum = 82.5f;

// Per bone: the number of children in the body hierarchy, then up to three child bones (0 unused).
extern const int32_t BoneChildren[kLastBone][4];
// Per bone, in relative units summing to kHumanDefaultMassSum.
extern const float HumanBoneDefaultMass[kLastBone];
// Per muscle: the bone it turns and the axis (0 x, 1 y, 2 z).
extern const int32_t DoF2Bone[kLastDoF];
extern const int32_t DoF2BoneDoFIndex[kLastDoF];
// Per bone, the muscle of axis 2 − column (z, y, x), −1 where none.
extern const int32_t Bone2DoF[kLastBone][3];
// Per goal: its end bone, then the top, middle and end bones of the limb it drives.
extern const int32_t s_HumanGoalInfo[kLastGoal][4];

// An attachment point on a body bone.
struct alignas(16) Handle
{
    // Relative to the bone.
    math::xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;

    DECLARE_SERIALIZE(Handle)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_ParentHumanIndex);
        TRANSFER(m_ID);
    }
};

struct alignas(16) Human
{
    // The body frame of the rest pose: centre of mass, body orientation, unit scale.
    math::xform m_RootX;
    OffsetPtr<skeleton::Skeleton> m_Skeleton;
    // The rest pose in local space.
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
    OffsetPtr<hand::Hand> m_LeftHand;
    OffsetPtr<hand::Hand> m_RightHand;
    uint32_t m_HandlesCount;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount;
    OffsetPtr<math::Collider> m_ColliderArray;
    // The skeleton node of each bone, −1 when the character lacks it.
    int32_t m_HumanBoneIndex[kLastBone];
    // Fractions of 1.
    float m_HumanBoneMass[kLastBone];
    // The collider of each bone, −1 when none.
    int32_t m_ColliderIndex[kLastBone];
    // The height of the rest pose's centre of mass: the unit of body positions in human poses.
    float m_Scale;
    float m_ArmTwist;
    float m_ForeArmTwist;
    float m_UpperLegTwist;
    float m_LegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_FeetSpacing;
    bool m_HasLeftHand;
    bool m_HasRightHand;

    Human();

    DECLARE_SERIALIZE(Human)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TRANSFER(m_Skeleton);
        TRANSFER(m_SkeletonPose);
        TRANSFER(m_LeftHand);
        TRANSFER(m_RightHand);
        TRANSFER_BLOB_ARRAY(m_HandlesCount, m_Handles);
        TRANSFER_BLOB_ARRAY(m_ColliderCount, m_ColliderArray);
        TRANSFER_STATIC_ARRAY(m_HumanBoneIndex);
        TRANSFER_STATIC_ARRAY(m_HumanBoneMass);
        TRANSFER_STATIC_ARRAY(m_ColliderIndex);
        TRANSFER(m_Scale);
        TRANSFER(m_ArmTwist);
        TRANSFER(m_ForeArmTwist);
        TRANSFER(m_UpperLegTwist);
        TRANSFER(m_LegTwist);
        TRANSFER(m_ArmStretch);
        TRANSFER(m_LegStretch);
        TRANSFER(m_FeetSpacing);
        TRANSFER(m_HasLeftHand);
        TRANSFER(m_HasRightHand);
        transfer.Align();
    }
};

static_assert(sizeof(Handle) == 64 && alignof(Handle) == 16 && offsetof(Handle, m_ParentHumanIndex) == 48, "Handle is a stored record of 64 bytes");
static_assert(sizeof(Human) == 496 && alignof(Human) == 16, "Human is a stored record of 496 bytes");
static_assert(offsetof(Human, m_Skeleton) == 48 && offsetof(Human, m_HandlesCount) == 112 && offsetof(Human, m_Handles) == 120 &&
    offsetof(Human, m_ColliderArray) == 144 && offsetof(Human, m_HumanBoneIndex) == 160 && offsetof(Human, m_HumanBoneMass) == 256 &&
    offsetof(Human, m_ColliderIndex) == 352 && offsetof(Human, m_Scale) == 448 && offsetof(Human, m_FeetSpacing) == 476 &&
    offsetof(Human, m_HasLeftHand) == 480, "Human fields at their stored offsets");

// Table lookups: false, null or −1 for an index past the tables.
bool RequiredBone(uint32_t bone);
const char* BoneName(uint32_t bone);
const char* MuscleName(uint32_t muscle);
// The muscle that turns the bone about the axis (0 x, 1 y, 2 z), −1 when none does.
int32_t MuscleFromBone(int32_t bone, int32_t axis);
int32_t BoneFromMuscle(int32_t muscle);
// The row the bone's axes are set up from on a character's rest pose (bone below kLastBone).
const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t bone);
// The rotation between a goal's stored orientation and that of the bone it drives (goal below
// kLastGoal).
math::float4 HumanGetGoalOrientationOffset(int32_t goal);
// All 59 bits.
HumanPoseMask FullBodyMask();

// The skeleton node of a body bone, −1 when the character lacks it.
inline int32_t BoneNode(const Human* human, int32_t bone) { return human->m_HumanBoneIndex[bone]; }
// A copy of the axes record of the bone's node; the default record when the bone is absent or
// its node has none.
math::Axes GetAxes(const Human* human, int32_t bone);
// The limits of the muscle's axis in radians; 1 and −1 (no limits) when its bone is absent or
// has no axes record.
void GetMuscleRange(const Human* human, int32_t muscle, float* min, float* max);
// A rotation of a skeleton node into its DoF frame and back: normalise(rotation ⊗ m_PostQ) and
// normalise(rotation ⊗ conjugate(m_PostQ)). A node without axes record has an identity frame.
math::float4 AddAxis(const Human* human, int32_t node, const math::float4& rotation);
math::float4 RemoveAxis(const Human* human, int32_t node, const math::float4& rotation);
// The handle's transform in its bone's axes frame on the rest pose.
math::xform NormalizedHandleX(const Human* human, int32_t handle);

// Creates a human on the skeleton and rest pose (null for none), with handles at identity and
// colliders of shape 1, both numbered −1; no array for a count of 0. Null, having given back
// whatever it took, when the allocator fails.
Human* CreateHuman(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* pose, uint32_t handleCount, uint32_t colliderCount, memory::Allocator& allocator);
// Frees the handle and collider arrays and the human, not the skeleton, pose or hands it names.
void DestroyHuman(Human* human, memory::Allocator& allocator);

// The whole axes record of each bone that both humans have and whose nodes both have one, from
// the source's skeleton into the destination's.
void HumanCopyAxes(const Human* source, Human* destination);

// Whether a human from data keeps what every measure and pose conversion relies on: its skeleton,
// rest pose and hands valid, every bone and collider index in range, the required bones present,
// the hand flags matching the hands, handles on present bones, and a body scale above 0. A bad
// one gets an error naming the owner and false.
bool ValidateHuman(const Human& human, const char* ownerName);
}
}
