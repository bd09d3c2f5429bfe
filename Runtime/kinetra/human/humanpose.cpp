// The human pose algebra. The root and the four goals are the pose's five transforms, handled
// alike; muscle and finger values are handled alike as plain numbers.
#include "Runtime/kinetra/human/humanpose.h"

#include <cmath>

#include "Runtime/kinetra/human/humansetup.h"
#include "Runtime/kinetra/math/quaternion.h"

namespace kinetra
{
namespace human
{
using math::float1;
using math::float4;
using math::xform;

namespace
{
// Transform 0 is the root, 1 + g goal g.
const int32_t kPoseTransformCount = 1 + kLastGoal;
// The values in each hand's m_DoFArray that are treated like muscles; a hand's other values are
// not touched through this count.
const int32_t kFingerCount = hand::kHandMuscleCount;

// Returns a reference into the pose, so assigning to the result changes the pose itself. There is
// no range check: k must lie in 0 to kPoseTransformCount − 1.
xform& PoseTransform(HumanPose& pose, int32_t k) { return k == 0 ? pose.m_RootX : pose.m_GoalArray[k - 1].m_X; }
const xform& PoseTransform(const HumanPose& pose, int32_t k) { return k == 0 ? pose.m_RootX : pose.m_GoalArray[k - 1].m_X; }
// Uses the same numbering as PoseTransform, so one k picks both a transform and its mask bit: k =
// 3 is goal 2, the left hand, at bit kMaskGoalStartIndex + 2.
size_t TransformBit(int32_t k) { return k == 0 ? (size_t)kMaskRootIndex : (size_t)(kMaskGoalStartIndex + k - 1); }

float* Fingers(HumanPose& pose, bool left) { return left ? pose.m_LeftHandPose.m_DoFArray : pose.m_RightHandPose.m_DoFArray; }
const float* Fingers(const HumanPose& pose, bool left) { return left ? pose.m_LeftHandPose.m_DoFArray : pose.m_RightHandPose.m_DoFArray; }
size_t FingerBit(bool left) { return left ? (size_t)kMaskLeftHand : (size_t)kMaskRightHand; }

const float4 kUnitScale(1.0f, 1.0f, 1.0f, 1.0f);

// Calls apply(result value, a value, b value) for every muscle and finger value of the poses.
template<class Apply>
void ForEachValue(HumanPose& result, const HumanPose& a, const HumanPose& b, Apply apply)
{
    // Each call reads only the elements at the index it writes, which is why result may be the
    // same pose as a or b.
    for (int32_t m = 0; m < kLastDoF; ++m)
        apply(result.m_DoFArray[m], a.m_DoFArray[m], b.m_DoFArray[m]);
    for (bool left : { true, false })
    {
        float* out = Fingers(result, left);
        const float* fromA = Fingers(a, left);
        const float* fromB = Fingers(b, left);
        for (int32_t f = 0; f < kFingerCount; ++f)
            apply(out[f], fromA[f], fromB[f]);
    }
}

// Calls apply(pose value, layer value) for every muscle and finger value the mask selects.
template<class Apply>
void ForEachSelectedValue(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, Apply apply)
{
    // Values whose bit is clear are left as they are, not zeroed, so a layer keeps what lies below
    // it.
    for (int32_t m = 0; m < kLastDoF; ++m)
        if (mask.test((size_t)(kMaskDoFStartIndex + m)))
            apply(pose.m_DoFArray[m], layer.m_DoFArray[m]);
    for (bool left : { true, false })
    {
        // Each muscle has its own bit, but one bit stands for a whole hand: its finger values are
        // applied together or not at all.
        if (!mask.test(FingerBit(left)))
            continue;
        float* out = Fingers(pose, left);
        const float* from = Fingers(layer, left);
        for (int32_t f = 0; f < kFingerCount; ++f)
            apply(out[f], from[f]);
    }
}

// a's transform relative to b's, turned by b's rotation only, at unit scale.
xform TransformDifference(const xform& a, const xform& b)
{
    // The conjugate is the inverse only for a unit quaternion, so b.q must be normalized. With a.t
    // = (3, 0, 0), b.t = (1, 0, 0) and b turned 90° about y, the offset (2, 0, 0) becomes (0, 0,
    // 2) in b's frame; HumanPoseAdd(b, difference) turns it back and adds it to b.t.
    const float4 inverseRotation = math::quatConj(b.q);
    return xform(math::quatMulVec(inverseRotation, a.t - b.t), math::quatNormalize(math::quatMul(inverseRotation, a.q)), kUnitScale);
}

// Mirrors a goal's rotation across the body's left-right plane and turns it by R onto the other
// side's goal frame.
float4 MirrorGoalRotation(const float4& q, const float4& turn)
{
    // A reflection in x keeps a rotation's x and w and negates y and z. The turn is multiplied on
    // the right, so it acts in the goal's own frame. For the two half turns used below, mirroring
    // twice cancels them and gives the first rotation back.
    return math::quatNormalize(math::quatMul(float4(q.x, -q.y, -q.z, q.w), turn));
}

void SwapValues(float* a, float* b, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float value = a[i];
        a[i] = b[i];
        b[i] = value;
    }
}

// Neck nod, tilt, turn; head the same; each eye down-up, in-out; jaw close, left-right.
const float HeadDoFMirror[] = { 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };
// The table's twelve factors cover muscles 6 to 17, so its order must follow the muscle order.
const int32_t kHeadDoFMirrorStart = 6;
}

HumanPose::HumanPose()
{
    // The array has no initializer of its own, so without this loop a new pose would hold
    // indeterminate muscle values.
    for (float& value : m_DoFArray)
        value = 0.0f;
}

void HumanPoseClear(HumanPose& pose)
{
    for (int32_t k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(pose, k) = xform();
    ForEachValue(pose, pose, pose, [](float& out, float, float) { out = 0.0f; });
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    for (int32_t m = 0; m < kLastDoF; ++m)
        destination.m_DoFArray[m] = source.m_DoFArray[m];
    // HandPoseCopy is given the source first, the reverse of this function's order.
    hand::HandPoseCopy(&source.m_LeftHandPose, &destination.m_LeftHandPose);
    hand::HandPoseCopy(&source.m_RightHandPose, &destination.m_RightHandPose);
    if (musclesOnly)
        return;
    for (int32_t k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(destination, k) = PoseTransform(source, k);
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (mask == FullBodyMask())
    {
        HumanPoseCopy(destination, source, false);
        return;
    }
    // Unselected parts are overwritten with 0 or identity here, unlike in the layer functions,
    // which leave them alone.
    for (int32_t m = 0; m < kLastDoF; ++m)
        destination.m_DoFArray[m] = mask.test((size_t)(kMaskDoFStartIndex + m)) ? source.m_DoFArray[m] : 0.0f;
    for (bool left : { true, false })
    {
        const bool selected = mask.test(FingerBit(left));
        float* out = Fingers(destination, left);
        const float* from = Fingers(source, left);
        for (int32_t f = 0; f < kFingerCount; ++f)
            out[f] = selected ? from[f] : 0.0f;
    }
    for (int32_t k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(destination, k) = mask.test(TransformBit(k)) ? PoseTransform(source, k) : xform();
}

void HumanPoseAdd(HumanPose& result, const HumanPose& a, const HumanPose& b)
{
    // The order matters for transforms though not for the plain sums below: b is applied inside
    // a's frame, so swapping a and b moves the result.
    for (int32_t k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(result, k) = math::mul(PoseTransform(a, k), PoseTransform(b, k));
    ForEachValue(result, a, b, [](float& out, float x, float y) { out = x + y; });
}

void HumanPoseSub(HumanPose& result, const HumanPose& a, const HumanPose& b)
{
    for (int32_t k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(result, k) = TransformDifference(PoseTransform(a, k), PoseTransform(b, k));
    ForEachValue(result, a, b, [](float& out, float x, float y) { out = x - y; });
}

void HumanPoseWeight(HumanPose& result, const HumanPose& source, float weight)
{
    const float1 w(weight);
    for (int32_t k = 0; k < kPoseTransformCount; ++k)
        PoseTransform(result, k) = math::xformWeight(PoseTransform(source, k), w);
    // The source stands in for both inputs because the second is ignored. The weight is not
    // clamped: 0.5 turns 0.8 into 0.4, and 2 turns it into 1.6.
    ForEachValue(result, source, source, [weight](float& out, float x, float) { out = weight * x; });
}

void HumanPoseBlend(HumanPose& result, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    // Sums apart from the result, which may be one of the poses.
    float4 translations[kPoseTransformCount];
    float4 rotations[kPoseTransformCount];
    // Scales as one product of powers per transform, its signs as the parity of negative factors.
    math::float4PowerProduct magnitudes[kPoseTransformCount];
    __m128 signs[kPoseTransformCount];
    // A raw __m128 starts out indeterminate, and the XOR below needs a positive start.
    for (__m128& sign : signs)
        sign = _mm_setzero_ps();
    float muscles[kLastDoF] = {};
    float fingers[2][kFingerCount] = {};
    float weightSum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const HumanPose& pose = *poses[i];
        const float weight = weights[i];
        const float1 w(weight);
        float4 scales[kPoseTransformCount];
        for (int32_t k = 0; k < kPoseTransformCount; ++k)
        {
            const xform& x = PoseTransform(pose, k);
            translations[k] += w * x.t;
            rotations[k] = math::quatBlendAdd(rotations[k], x.q, w);
            scales[k] = x.s;
            // Keeps only each lane's sign bit and toggles it into the running sign: two mirrored
            // scales cancel to positive, three leave it negative.
            signs[k] = _mm_xor_ps(signs[k], _mm_and_ps(x.s.v, math::detail::SignBits()));
        }
        // Takes the five scales in one call, so the loop above only gathers them. Scales 4 and 1
        // at weight 0.5 each give 2, where a plain average would give 2.5.
        math::multiplyPowers(magnitudes, scales, w, nullptr, kPoseTransformCount);
        for (int32_t m = 0; m < kLastDoF; ++m)
            muscles[m] += weight * pose.m_DoFArray[m];
        for (int32_t f = 0; f < kFingerCount; ++f)
        {
            fingers[0][f] += weight * pose.m_LeftHandPose.m_DoFArray[f];
            fingers[1][f] += weight * pose.m_RightHandPose.m_DoFArray[f];
        }
        // Tells quatBlendEnd how much weight is missing: 0.25 + 0.5 leaves 0.25 for the identity
        // rotation.
        weightSum += weight;
    }
    const float1 totalWeight(weightSum);
    for (int32_t k = 0; k < kPoseTransformCount; ++k)
    {
        // The OR can put the sign back because the product of magnitudes has its sign bit clear.
        const float4 scale(_mm_or_ps(math::powerProductValue(magnitudes[k]).v, signs[k]));
        PoseTransform(result, k) = xform(translations[k], math::quatBlendEnd(rotations[k], totalWeight), scale);
    }
    for (int32_t m = 0; m < kLastDoF; ++m)
        result.m_DoFArray[m] = muscles[m];
    for (int32_t f = 0; f < kFingerCount; ++f)
    {
        result.m_LeftHandPose.m_DoFArray[f] = fingers[0][f];
        result.m_RightHandPose.m_DoFArray[f] = fingers[1][f];
    }
}

void HumanPoseMirror(HumanPose& result, const HumanPose& source)
{
    if (&result != &source)
        result = source;
    // Spine is muscles 0 to 2 and chest 3 to 5. The first of each three is unaffected by a
    // left-right mirror; the other two change direction.
    for (int32_t m : { 1, 2, 4, 5 })
        result.m_DoFArray[m] = -result.m_DoFArray[m];
    for (int32_t i = 0; i < (int32_t)(sizeof(HeadDoFMirror) / sizeof(HeadDoFMirror[0])); ++i)
        result.m_DoFArray[kHeadDoFMirrorStart + i] *= HeadDoFMirror[i];
    // Limb values change sides without changing sign, since a given value means the mirrored
    // motion on the other side. The same holds for the fingers below.
    SwapValues(result.m_DoFArray + kLeftLegDoFStart, result.m_DoFArray + kRightLegDoFStart, kLegDoFCount);
    SwapValues(result.m_DoFArray + kLeftArmDoFStart, result.m_DoFArray + kRightArmDoFStart, kArmDoFCount);

    const float4 mirrorX(-1.0f, 1.0f, 1.0f, 1.0f);
    for (int32_t first : { (int32_t)kLeftFootGoal, (int32_t)kLeftHandGoal })
    {
        // The feet turn half about y onto the other side, the hands half about z.
        const float4 turn = first == kLeftFootGoal ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 1.0f, 0.0f);
        xform& left = result.m_GoalArray[first].m_X;
        // Relies on each right goal directly following its left one in the goal array.
        xform& right = result.m_GoalArray[first + 1].m_X;
        // Left is overwritten first, so right has to be computed from this copy.
        const xform oldLeft = left;
        left = xform(right.t * mirrorX, MirrorGoalRotation(right.q, turn), right.s);
        right = xform(oldLeft.t * mirrorX, MirrorGoalRotation(oldLeft.q, turn), oldLeft.s);
    }
    xform& root = result.m_RootX;
    root.t *= mirrorX;
    // The root has no other side to move to, so it gets the plain reflection without a half turn:
    // 30° about y becomes −30°, while a rotation about x stays.
    root.q = float4(root.q.x, -root.q.y, -root.q.z, root.q.w);
    SwapValues(result.m_LeftHandPose.m_DoFArray, result.m_RightHandPose.m_DoFArray, kFingerCount);
}

void HumanPoseAddAdditiveLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    // A weight that is not a number would spread through every later layer.
    if (!(weight > 0.0f))
        return;
    ForEachSelectedValue(pose, layer, mask, [weight](float& out, float from) { out += weight * from; });
    // Goals first, then the root.
    const float1 w(weight);
    // The indices are written out, so the list must grow with kLastGoal. Each layer transform is
    // multiplied on the right, which makes its translation act in the pose transform's own frame.
    for (int32_t k : { 1, 2, 3, 4, 0 })
        if (mask.test(TransformBit(k)))
            PoseTransform(pose, k) = math::mul(PoseTransform(pose, k), math::xformWeight(PoseTransform(layer, k), w));
}

void HumanPoseAddOverrideLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    // Written as a negation so that a NaN weight, which fails every comparison, also returns here.
    if (!(weight > 0.0f))
        return;
    // From 1 up the layer is copied exactly, so larger weights never extrapolate. Below 1 the
    // values mix: at 0.25, a pose value of 0.8 and a layer value of 0.4 give 0.6 + 0.1 = 0.7.
    const bool copy = weight >= 1.0f;
    const float keep = 1.0f - weight;
    ForEachSelectedValue(pose, layer, mask, [copy, keep, weight](float& out, float from) { out = copy ? from : out * keep + from * weight; });
    const float1 w(weight);
    for (int32_t k = 0; k < kPoseTransformCount; ++k)
    {
        if (!mask.test(TransformBit(k)))
            continue;
        xform& x = PoseTransform(pose, k);
        x = copy ? PoseTransform(layer, k) : math::xformBlend(x, PoseTransform(layer, k), w);
    }
}

void HumanPoseAdjustForMissingBones(const Human* human, HumanPose& pose)
{
    float* dof = pose.m_DoFArray;
    const int32_t* nodes = human->m_HumanBoneIndex;
    // A negative node index marks a bone the human lacks.
    if (nodes[kNeck] < 0)
    {
        // The neck's rotation moves to the head.
        for (int32_t i = 0; i < 3; ++i)
        {
            // Muscles 6 to 8 are the neck's, 9 to 11 the head's: neck 0.2 and head 0.3 become 0
            // and 0.5. Zeroing the source means a second call adds nothing more. Sums are not
            // clamped and may exceed 1.
            dof[9 + i] += dof[6 + i];
            dof[6 + i] = 0.0f;
        }
    }
    if (nodes[kChest] < 0)
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            // Chest muscles 3 to 5 go onto spine muscles 0 to 2 in the same way.
            dof[0 + i] += dof[3 + i];
            dof[3 + i] = 0.0f;
        }
    }
    // A shoulder's down-up and front-back move to its upper arm's, scaled to the arm's range.
    for (bool left : { true, false })
    {
        if (nodes[left ? kLeftShoulder : kRightShoulder] >= 0)
            continue;
        const int32_t shoulder = left ? 34 : 43;
        const int32_t arm = left ? 36 : 45;
        // With the shoulder at 0.4 and the arm at 0.1, the arm becomes 0.1 + 0.06 = 0.16. The next
        // muscle of each pair uses its own factor, 0.28125.
        dof[arm] += 0.15f * dof[shoulder];
        dof[arm + 1] += 0.28125f * dof[shoulder + 1];
        dof[shoulder] = 0.0f;
        dof[shoulder + 1] = 0.0f;
    }
}

float DeltaPoseQuality(const HumanPose& pose, float tolerance)
{
    // A NaN tolerance takes this branch too, and it keeps the division below from dividing by
    // zero.
    if (!(tolerance > 0.0f))
    {
        // No tolerance to measure against: only a pose without any change is perfect.
        for (float value : pose.m_DoFArray)
            if (value != 0.0f)
                return 0.0f;
        return 1.0f;
    }
    float masses[kLastBone];
    ComputeHierarchicMass(kHips, masses);
    float weighted = 0.0f;
    float massSum = 0.0f;
    for (int32_t m = 0; m < kLastDoF; ++m)
    {
        const float mass = masses[DoF2Bone[m]];
        // Only the size of the change counts. With a tolerance of 0.5, a value of 0.1 or −0.1
        // scores 0.8, and 0.6 gives −0.2, which is clamped to 0 so that it cannot cancel the
        // scores of other muscles.
        float quality = (tolerance - std::fabs(pose.m_DoFArray[m])) / tolerance;
        quality = quality < 0.0f ? 0.0f : quality > 1.0f ? 1.0f : quality;
        weighted += mass * quality;
        massSum += mass;
    }
    // A mass-weighted mean over the muscles, so a bone's mass counts once for each muscle it has.
    // Root, goals and fingers do not enter.
    return weighted / massSum;
}

bool MaskHasLegs(const HumanPoseMask& mask)
{
    // The right leg's muscles lie between the left leg's and the left arm's, so this one range
    // covers both legs. The foot goals' bits are not considered.
    for (int32_t m = kLeftLegDoFStart; m < kLeftArmDoFStart; ++m)
        if (!mask.test((size_t)(kMaskDoFStartIndex + m)))
            return false;
    return true;
}
}
}
