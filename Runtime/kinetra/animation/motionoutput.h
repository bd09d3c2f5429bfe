// kinetra::animation::MotionOutput: the root motion of a clip leaf for one frame and the
// transforms that target matching and foot handling need, and the operations that combine them
// as poses are combined: clear, copy, the weighted blend of a layer's states and the additive and
// override layers. Which fields an operation touches is chosen per call (see the groups below).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/generic/bitset.h"
#include "Runtime/kinetra/math/xform.h"

namespace kinetra
{
namespace animation
{
// The groups of fields, and when an operation's flags (motion, humanoid) and human pose mask
// select them:
// - delta, m_DX and m_GravityWeight: the motion flag, or humanoid with the root bit;
// - motion, m_MotionX, m_MotionStartX and m_MotionStopX: the motion flag;
// - previous, the three previous-time transforms: humanoid with every leg muscle bit;
// - target, m_TargetX: humanoid with the root bit.
struct alignas(16) MotionOutput
{
    // The current motion frame in the previous one: a pure rotation about the vertical axis, scale 1.
    math::xform m_DX;
    // The motion frame: position and yaw of the character's ground frame in the clip's space.
    math::xform m_MotionX;
    // The motion frame at the clip's start and stop time (non-humanoid clips).
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::xform m_PrevRootX;
    // The feet at the previous time, in the previous motion frame.
    math::xform m_PrevLeftFootX;
    math::xform m_PrevRightFootX;
    // The target of target matching in the current motion frame.
    math::xform m_TargetX;
    float m_GravityWeight = 0.0f;

    DECLARE_SERIALIZE(MotionOutput)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_DX);
        TRANSFER(m_MotionX);
        TRANSFER(m_MotionStartX);
        TRANSFER(m_MotionStopX);
        TRANSFER(m_PrevRootX);
        TRANSFER(m_PrevLeftFootX);
        TRANSFER(m_PrevRightFootX);
        TRANSFER(m_TargetX);
        TRANSFER(m_GravityWeight);
    }
};

static_assert(sizeof(MotionOutput) == 400 && alignof(MotionOutput) == 16 && offsetof(MotionOutput, m_TargetX) == 336 &&
    offsetof(MotionOutput, m_GravityWeight) == 384, "MotionOutput is a record of eight transforms and the gravity weight");

// Every transform to the identity and the gravity weight to 0.
void MotionOutputClear(MotionOutput* output);
// The selected groups from the source.
void MotionOutputCopy(MotionOutput* destination, const MotionOutput* source, bool motion, bool humanoid, const HumanPoseMask& mask);
// The weighted blend of count outputs into the selected groups: translations and the gravity
// weight summed, rotations blended with the weight the inputs miss going to the identity, the
// gravity weight then divided by the weight sum; scales 1. Groups not selected become identity.
void MotionOutputBlend(MotionOutput* destination, MotionOutput** inputs, float* weights, uint32_t count, bool motion, bool humanoid, const HumanPoseMask& mask);
// Each selected transform followed by the layer's weighted towards the identity; the gravity
// weight gains the layer's times the weight.
void MotionAddAdditiveLayer(MotionOutput* destination, const MotionOutput* layer, float weight, bool motion, bool humanoid, const HumanPoseMask& mask);
// Each selected transform moved towards the layer's by the weight, copied from a weight of 1.
void MotionAddOverrideLayer(MotionOutput* destination, const MotionOutput* layer, float weight, bool motion, bool humanoid, const HumanPoseMask& mask);
}
}
