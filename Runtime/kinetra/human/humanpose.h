// The human pose: a character-independent humanoid body at one instant (body frame, IK goals,
// look-at data, both hands' finger values and the 52 muscle values), stored inside clip
// constants, and its algebra: clearing, copies, sums, differences, weights, blends, mirroring,
// layers under a human pose mask, the correction for missing bones and the quality of a delta
// pose. Every operation is a plain function of caller-owned poses; nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/generic/bitset.h"
#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/math/xform.h"

namespace kinetra
{
namespace human
{
struct alignas(16) HumanGoal
{
    math::xform m_X;
    // Position and rotation weights.
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;

    DECLARE_SERIALIZE(HumanGoal)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_WeightT);
        TRANSFER(m_WeightR);
    }
};

struct alignas(16) HumanPose
{
    // The body frame: the centre of mass in body units (the human's m_Scale), body orientation, scale.
    math::xform m_RootX;
    math::float4 m_LookAtPosition;
    // The four look-at weights.
    math::float4 m_LookAtWeight;
    // Left foot, right foot, left hand, right hand.
    HumanGoal m_GoalArray[kLastGoal];
    hand::HandPose m_LeftHandPose;
    hand::HandPose m_RightHandPose;
    // By muscle index.
    float m_DoFArray[kLastDoF];

    HumanPose();

    DECLARE_SERIALIZE(HumanPose)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TRANSFER(m_LookAtPosition);
        TRANSFER(m_LookAtWeight);
        TRANSFER_STATIC_ARRAY(m_GoalArray);
        TRANSFER(m_LeftHandPose);
        TRANSFER(m_RightHandPose);
        TRANSFER_STATIC_ARRAY(m_DoFArray);
    }
};

static_assert(sizeof(HumanGoal) == 64 && alignof(HumanGoal) == 16 && offsetof(HumanGoal, m_WeightT) == 48, "HumanGoal is a stored record of 64 bytes");
static_assert(sizeof(HumanPose) == 832 && alignof(HumanPose) == 16 && offsetof(HumanPose, m_GoalArray) == 80 && offsetof(HumanPose, m_LeftHandPose) == 336 &&
    offsetof(HumanPose, m_RightHandPose) == 480 && offsetof(HumanPose, m_DoFArray) == 624, "HumanPose is a stored record of 832 bytes");

// Root and goal transforms to identity, muscle and finger values to 0; look-at data, goal
// weights and the hands' other values stay.
void HumanPoseClear(HumanPose& pose);
// Muscle and finger values, and unless musclesOnly the root and goal transforms (not the goal
// weights, nor the look-at data).
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
// The parts the mask selects from the source; the others cleared (0 or identity).
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
// Each transform mul(a, b), each value a + b; result may be a or b.
void HumanPoseAdd(HumanPose& result, const HumanPose& a, const HumanPose& b);
// Each transform a relative to b, rotated by b only, scale 1; each value a − b; result may be
// a or b. Adding the difference back to b restores a where b's scale is 1.
void HumanPoseSub(HumanPose& result, const HumanPose& a, const HumanPose& b);
// Each transform scaled towards the identity by weight (xformWeight), each value times weight.
void HumanPoseWeight(HumanPose& result, const HumanPose& source, float weight);
// The weighted blend of count poses: values and translations summed, rotations blended with the
// weight they miss going to the identity, scales as a weighted geometric product.
void HumanPoseBlend(HumanPose& result, const HumanPose* const* poses, const float* weights, uint32_t count);
// The left-right mirror image; result may be the source.
void HumanPoseMirror(HumanPose& result, const HumanPose& source);
// Adds the layer, weighted, to the selected parts; nothing for a weight that is not above 0.
void HumanPoseAddAdditiveLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask);
// Blends the layer over the selected parts, copying them from a weight of 1; nothing for a weight
// that is not above 0.
void HumanPoseAddOverrideLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask);
// Moves the muscle values of the bones the human lacks onto its neighbours: neck onto head,
// chest onto spine, shoulders onto upper arms.
void HumanPoseAdjustForMissingBones(const Human* human, HumanPose& pose);
// 1 for a pose whose muscles are all 0, falling to 0 as they reach the tolerance, each muscle
// counted by the mass its bone carries. With a tolerance of 0 or less, 1 for an all-zero pose
// and 0 for any other.
float DeltaPoseQuality(const HumanPose& pose, float tolerance);
// Whether every leg muscle (bits 19 to 34) is selected.
bool MaskHasLegs(const HumanPoseMask& mask);
}
}
