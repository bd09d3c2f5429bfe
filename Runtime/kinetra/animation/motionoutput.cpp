// The motion output operations: each walks the eight transforms, touching those of the groups
// its flags and mask select, and treats the gravity weight with the delta group.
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
// The values index SelectedGroups::selected, so the count has to stay last: it sizes that array.
enum MotionGroup
{
    kDeltaGroup = 0,
    kMotionGroup,
    kPreviousGroup,
    kTargetGroup,
    kMotionGroupCount
};

struct MotionTransform
{
    xform MotionOutput::*field;
    MotionGroup group;
};

// Every operation reaches the transforms through this table, so a transform without a row here
// would be neither cleared, copied nor blended. The gravity weight is a float and has no row; each
// operation handles it after its loop.
const MotionTransform kMotionTransforms[] = {
    { &MotionOutput::m_DX, kDeltaGroup },
    { &MotionOutput::m_MotionX, kMotionGroup },
    { &MotionOutput::m_MotionStartX, kMotionGroup },
    { &MotionOutput::m_MotionStopX, kMotionGroup },
    { &MotionOutput::m_PrevRootX, kPreviousGroup },
    { &MotionOutput::m_PrevLeftFootX, kPreviousGroup },
    { &MotionOutput::m_PrevRightFootX, kPreviousGroup },
    { &MotionOutput::m_TargetX, kTargetGroup },
};
const int32_t kMotionTransformCount = (int32_t)(sizeof(kMotionTransforms) / sizeof(kMotionTransforms[0]));

// Resolves the flags and mask once per call, so that the loops only look up a bool per transform.
struct SelectedGroups
{
    bool selected[kMotionGroupCount];

    // With motion off, humanoid on and a mask holding the root bit but not all leg bits, the delta
    // and target groups are selected and the motion and previous groups are not.
    SelectedGroups(bool motion, bool humanoid, const HumanPoseMask& mask)
    {
        const bool root = humanoid && mask.test(kMaskRootIndex);
        selected[kDeltaGroup] = motion || root;
        selected[kMotionGroup] = motion;
        selected[kPreviousGroup] = humanoid && human::MaskHasLegs(mask);
        selected[kTargetGroup] = root;
    }
    // Takes a row of kMotionTransforms, not a MotionGroup.
    bool Has(int32_t transform) const { return selected[kMotionTransforms[transform].group]; }
    bool HasGravity() const { return selected[kDeltaGroup]; }
};

xform& Transform(MotionOutput& output, int32_t transform) { return output.*kMotionTransforms[transform].field; }
const xform& Transform(const MotionOutput& output, int32_t transform) { return output.*kMotionTransforms[transform].field; }

}

void MotionOutputClear(MotionOutput* output)
{
    for (int32_t k = 0; k < kMotionTransformCount; ++k)
        Transform(*output, k) = xform();
    output->m_GravityWeight = 0.0f;
}

// Fields of groups not selected keep the destination's values, unlike in MotionOutputBlend, which
// resets them.
void MotionOutputCopy(MotionOutput* destination, const MotionOutput* source, bool motion, bool humanoid, const HumanPoseMask& mask)
{
    const SelectedGroups groups(motion, humanoid, mask);
    for (int32_t k = 0; k < kMotionTransformCount; ++k)
        if (groups.Has(k))
            Transform(*destination, k) = Transform(*source, k);
    if (groups.HasGravity())
        destination->m_GravityWeight = source->m_GravityWeight;
}

// Translations are not normalized but the gravity weight is. Two inputs weighted 0.25 each, with x
// of 4 and 8 and gravity weights of 1 and 0, give x = 3 and a gravity weight of 0.25 / 0.5 = 0.5.
void MotionOutputBlend(MotionOutput* destination, MotionOutput** inputs, float* weights, uint32_t count, bool motion, bool humanoid, const HumanPoseMask& mask)
{
    const SelectedGroups groups(motion, humanoid, mask);
    // Sums apart from the destination, which may be one of the inputs.
    float4 translations[kMotionTransformCount];
    float4 rotations[kMotionTransformCount];
    float weightSum = 0.0f;
    float gravity = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const MotionOutput& input = *inputs[i];
        const float weight = weights[i];
        const float1 w(weight);
        // Counted once per input, whatever groups are selected, since all transforms and the
        // gravity weight share this sum.
        weightSum += weight;
        for (int32_t k = 0; k < kMotionTransformCount; ++k)
        {
            if (!groups.Has(k))
                continue;
            translations[k] += w * Transform(input, k).t;
            rotations[k] = math::quatBlendAdd(rotations[k], Transform(input, k).q, w);
        }
        if (groups.HasGravity())
            gravity += weight * input.m_GravityWeight;
    }
    const float1 totalWeight(weightSum);
    // The destination is first written here, after the last input has been read.
    for (int32_t k = 0; k < kMotionTransformCount; ++k)
    {
        // A group not blended is left at the identity rather than at the zero accumulator, which
        // is no rotation at all.
        Transform(*destination, k) = groups.Has(k) ? xform(translations[k], math::quatBlendEnd(rotations[k], totalWeight), math::unitScale()) : xform();
    }
    // The test on the sum avoids dividing by zero. With no inputs, or with the delta group not
    // selected, gravity is still 0 and the destination gets 0.
    destination->m_GravityWeight = groups.HasGravity() && weightSum > 0.0f ? gravity / weightSum : gravity;
}

void MotionAddAdditiveLayer(MotionOutput* destination, const MotionOutput* layer, float weight, bool motion, bool humanoid, const HumanPoseMask& mask)
{
    const SelectedGroups groups(motion, humanoid, mask);
    const float1 w(weight);
    // The destination is the left operand, and the order matters because transforms do not
    // commute: swapping them would apply the layer's motion in the wrong frame.
    for (int32_t k = 0; k < kMotionTransformCount; ++k)
        if (groups.Has(k))
            Transform(*destination, k) = math::mul(Transform(*destination, k), math::xformWeight(Transform(*layer, k), w));
    if (groups.HasGravity())
        destination->m_GravityWeight += layer->m_GravityWeight * weight;
}

void MotionAddOverrideLayer(MotionOutput* destination, const MotionOutput* layer, float weight, bool motion, bool humanoid, const HumanPoseMask& mask)
{
    // Written as a negation so that a NaN weight also takes the copy instead of spreading through
    // the blend. A weight above 1 copies too and never overshoots the layer.
    if (!(weight < 1.0f))
    {
        MotionOutputCopy(destination, layer, motion, humanoid, mask);
        return;
    }
    const SelectedGroups groups(motion, humanoid, mask);
    const float1 w(weight);
    for (int32_t k = 0; k < kMotionTransformCount; ++k)
        if (groups.Has(k))
            Transform(*destination, k) = math::xformBlend(Transform(*destination, k), Transform(*layer, k), w);
    // Linear step towards the layer: from 0.2 towards 0.6 with weight 0.25 gives 0.3.
    if (groups.HasGravity())
        destination->m_GravityWeight += (layer->m_GravityWeight - destination->m_GravityWeight) * weight;
}
}
}
