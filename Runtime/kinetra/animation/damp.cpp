// The parameter dampers.
#include "Runtime/kinetra/animation/damp.h"

#include <cmath>

namespace kinetra
{
namespace dynamics
{
namespace
{
// The share of the way to the target that a step covers.
float DampFactor(float dampTime, float deltaTime)
{
    const float step = std::fabs(deltaTime);
    return step / (dampTime + step);
}
}

void ScalDamp::Evaluate(float value, float deltaTime)
{
    if (m_DampTime > 0.0f)
        m_Value += (value - m_Value) * DampFactor(m_DampTime, deltaTime);
    else
        m_Value = value;
}

void VectorDamp::Evaluate(const math::float4& value, float deltaTime)
{
    if (m_DampTime > 0.0f)
        m_Value += (value - m_Value) * math::float1(DampFactor(m_DampTime, deltaTime));
    else
        m_Value = value;
}
}
}
