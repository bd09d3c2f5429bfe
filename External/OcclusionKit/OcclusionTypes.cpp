// The shared box tests and the gate-state vector's set-up.
#include "External/OcclusionKit/OcclusionTypes.h"

#include <cmath>
#include <cstring>

namespace Umbra
{
GateStateVector::GateStateVector(void* buffer, size_t byteOffset, bool clear, size_t clearBytes)
    : m_Words(buffer != nullptr ? (uint32_t*)((uint8_t*)buffer + byteOffset) : nullptr)
{
    // The offset is in bytes and is applied before the clear, so clearBytes counts from the
    // shifted start. A null buffer leaves the vector invalid and nothing is written.
    if (clear && m_Words != nullptr)
        memset(m_Words, 0, clearBytes);
}

namespace detail
{
bool IsBoxInsidePlanes(const Box& box, const Vector4* planes, int planeCount)
{
    const float cx = (box.min.x + box.max.x) * 0.5f, cy = (box.min.y + box.max.y) * 0.5f, cz = (box.min.z + box.max.z) * 0.5f;
    const float ex = (box.max.x - box.min.x) * 0.5f, ey = (box.max.y - box.min.y) * 0.5f, ez = (box.max.z - box.min.z) * 0.5f;
    for (int i = 0; i < planeCount; ++i)
    {
        const Vector4& p = planes[i];
        const float distance = p.x * cx + p.y * cy + p.z * cz + p.w;
        // The half extents projected on the plane's normal: for normal (1, 0, 0), w = -5 and a box
        // from x = 0 to 4, distance is -3 and radius 2, so the sum of -1 puts it outside.
        const float radius = std::fabs(p.x) * ex + std::fabs(p.y) * ey + std::fabs(p.z) * ez;
        if (distance + radius < 0.0f)
            return false;
    }
    // A box beyond a corner, which no single plane rejects, also ends here, as does a call with no
    // planes.
    return true;
}

bool BoxesOverlap(const Box& a, const Box& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool BoxContainsPoint(const Box& box, const Vector3& point)
{
    return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y && point.y <= box.max.y && point.z >= box.min.z && point.z <= box.max.z;
}
} // namespace detail
} // namespace Umbra
