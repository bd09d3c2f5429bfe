// The hand model: the fifteen finger bones of one hand mapped onto skeleton nodes and driven by
// twenty finger muscles, four per finger. Here are the finger vocabulary and numbering, the hand
// and hand pose records, the set-up of the finger axes from the built-in table, measurements,
// the conversions between skeleton poses and hand poses, and finger IK.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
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
enum Finger
{
    kThumb = 0,
    kIndex,
    kMiddle,
    kRing,
    kLittle,
    kLastFinger
};

enum Phalange
{
    kProximal = 0,
    kIntermediate,
    kDistal,
    kLastPhalange
};

// The four muscles of a finger, in table order.
enum FingerDoF
{
    // Proximal phalange, z.
    kProximalDownUp = 0,
    // Proximal phalange, y: the spread.
    kProximalInOut,
    // Intermediate phalange, z.
    kIntermediateCloseOpen,
    // Distal phalange, z.
    kDistalCloseOpen,
    kLastFingerDoF
};

// Hand bone = finger × 3 + phalange; finger muscle = finger × 4 + muscle of the finger.
const int32_t kHandBoneCount = (int32_t)kLastFinger * (int32_t)kLastPhalange;
const int32_t kHandMuscleCount = (int32_t)kLastFinger * (int32_t)kLastFingerDoF;

struct Hand
{
    // The skeleton node of each hand bone, −1 when the bone is absent.
    int32_t m_HandBoneIndex[kHandBoneCount];

    Hand();

    DECLARE_SERIALIZE(Hand)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_STATIC_ARRAY(m_HandBoneIndex);
    }
};

struct alignas(16) HandPose
{
    // Carried along; nothing here reads it.
    math::xform m_GrabX;
    // The finger muscle values by finger muscle number.
    float m_DoFArray[kHandMuscleCount];
    // HandPoseSolve scales the per-finger values by 1 − m_Override.
    float m_Override;
    // Added by HandPoseSolve to every stretch muscle.
    float m_CloseOpen;
    // Added by HandPoseSolve to every spread muscle.
    float m_InOut;
    // Carried along; nothing here reads it.
    float m_Grab;

    HandPose();

    DECLARE_SERIALIZE(HandPose)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GrabX);
        TRANSFER_STATIC_ARRAY(m_DoFArray);
        TRANSFER(m_Override);
        TRANSFER(m_CloseOpen);
        TRANSFER(m_InOut);
        TRANSFER(m_Grab);
    }
};

static_assert(sizeof(Hand) == 60 && alignof(Hand) == 4, "Hand is a stored record of 60 bytes");
static_assert(sizeof(HandPose) == 144 && alignof(HandPose) == 16 && offsetof(HandPose, m_DoFArray) == 48 && offsetof(HandPose, m_Override) == 128,
    "HandPose is a record of 144 bytes");

// The names of the tables, null for an index past them.
const char* FingerName(uint32_t finger);
const char* PhalangeName(uint32_t phalange);
const char* FingerDoFName(uint32_t fingerDoF);

// The finger axes set-up row of a hand bone (below kHandBoneCount), for the left hand.
const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t handBone);
// The finger muscle that drives a hand bone about an axis (0 x, 1 y, 2 z), −1 when none does
// (or the bone or axis is out of range).
int32_t MuscleFromBone(int32_t handBone, int32_t axis);
// The hand bone a finger muscle drives, −1 for a number out of range.
int32_t BoneFromMuscle(int32_t fingerMuscle);

// A hand with every bone absent; null when the allocator fails.
Hand* CreateHand(memory::Allocator& allocator);
void DestroyHand(Hand* hand, memory::Allocator& allocator);

// The twenty finger muscle values only; the grab transform and the hand-wide values stay.
void HandPoseCopy(const HandPose* source, HandPose* destination);

// Sets up the axes of every present bone from its table row on a global pose: a proximal or
// intermediate phalange points to the next phalange when it is present; otherwise, as the distal
// one always, it points away from the previous phalange with three quarters of that bone's
// length, or, with neither, uses its own frame.
void HandSetupAxes(const Hand* hand, const skeleton::SkeletonPose* global, skeleton::Skeleton* skeleton, bool isLeft);
// The axes records of the bones present in both hands whose nodes both have one.
void HandCopyAxes(const Hand* sourceHand, const skeleton::Skeleton* sourceSkeleton, const Hand* destinationHand, skeleton::Skeleton* destinationSkeleton);
// Per finger the bone lengths of its present phalanges summed, 0 when none.
void FingerLengths(const Hand* hand, const skeleton::Skeleton* skeleton, float lengths[kLastFinger]);
// Per finger with a proximal phalange its position in the pose; other entries are left alone.
void FingerBaseFromPose(const Hand* hand, const skeleton::SkeletonPose* pose, math::float4 positions[kLastFinger]);
// Per finger with a distal phalange the end point of that bone; other entries are left alone.
void FingerTipsFromPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose, math::float4 positions[kLastFinger]);

// The muscle values of the present bones from a local pose, each plus offset; values of absent
// bones are left alone.
void Skeleton2HandPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* local, HandPose* handPose, float offset = 0.0f);
// The local rotations of the present bones from the muscle values.
void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* handPose, skeleton::SkeletonPose* local);
// Every muscle value (1 − m_Override) × its source value plus the hand-wide m_InOut (spread) or
// m_CloseOpen (stretch), all read from the source.
void HandPoseSolve(const HandPose* source, HandPose* destination);

// Three-bone IK of every finger whose three phalanges are present, towards its goal by its weight.
void FingersIKSolve(const Hand* hand, const skeleton::Skeleton* skeleton, const math::float4 goals[kLastFinger], const float weights[kLastFinger],
    skeleton::SkeletonPose* local, skeleton::SkeletonPose* global);

// Whether a hand from data names only nodes of its skeleton; a bad one gets an error naming the
// owner and false.
bool ValidateHand(const Hand& hand, const skeleton::Skeleton& skeleton, const char* ownerName);
}
}
