// Parameter dampers: a value that moves towards a target by the share of the step that the step
// takes of the damp time plus the step, so that a float parameter set with a damp time follows
// its target smoothly. The caller builds one from the parameter's current value for each set.
#pragma once

#include "Runtime/kinetra/math/float4.h"

namespace kinetra
{
namespace dynamics
{
struct ScalDamp
{
    float m_DampTime = 0.0f;
    float m_Value = 0.0f;

    // Only the size of the step counts; a damp time of 0 or less jumps to the target.
    void Evaluate(float value, float deltaTime);
};

struct VectorDamp
{
    float m_DampTime = 0.0f;
    math::float4 m_Value;

    // Lane by lane, with ScalDamp's factor.
    void Evaluate(const math::float4& value, float deltaTime);
};
}
}
