// math::Collider: a simple body collider of one bone of a human, its transform in the bone's
// axes frame with the extents in the scale, a shape code and per-axis motion codes and limits.
// The runtime stores the codes and limits for its users and reads only the transform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/math/xform.h"

namespace math
{
struct alignas(16) Collider
{
    // s holds the collider's extents.
    xform m_X;
    // Shape code: 0, 1, 2 or 4.
    uint32_t m_Type = 1;
    // Per-axis motion codes: 0, 1 or 2.
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    // Degrees.
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;

    DECLARE_SERIALIZE(Collider)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_Type);
        TRANSFER(m_XMotionType);
        TRANSFER(m_YMotionType);
        TRANSFER(m_ZMotionType);
        TRANSFER(m_MinLimitX);
        TRANSFER(m_MaxLimitX);
        TRANSFER(m_MaxLimitY);
        TRANSFER(m_MaxLimitZ);
    }
};

static_assert(sizeof(Collider) == 80 && alignof(Collider) == 16 && offsetof(Collider, m_Type) == 48 && offsetof(Collider, m_MinLimitX) == 64,
    "Collider is a stored record of 80 bytes");
}
