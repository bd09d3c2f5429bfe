// The receivers of a directional light's shadows as one camera sees them, and the sweep of a
// caster's box along the light against each of them; plus the two caster queries over it.
#include "External/OcclusionKit/OcclusionShadowCuller.h"

#include <algorithm>
#include <cmath>

#include "External/OcclusionKit/OcclusionQuery.h"
#include "External/OcclusionKit/OcclusionTome.h"

namespace Umbra
{
namespace
{
// Whether the ray origin + t * direction, t >= 0, meets the closed box.
bool RayHitsBox(const Vector3& origin, const Vector3& direction, const detail::Box& box)
{
    float enter = 0.0f;
    float leave = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origin[axis], d = direction[axis], low = box.min[axis], high = box.max[axis];
        if (d == 0.0f)
        {
            if (o < low || o > high)
                return false;
            continue;
        }
        float t0 = (low - o) / d, t1 = (high - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}
} // namespace

ShadowCullerExt::ShadowCullerExt(const Tome* tome, const Visibility* cameraVisibility, const Vector3& lightDirection, const Vector3* boxCorners,
    int boxCount, const IndexList* visibleBoxes, float*)
    : m_Tome(tome != nullptr && tome->getStatus() == 0 ? tome : nullptr)
    , m_SweepDirection(-lightDirection.x, -lightDirection.y, -lightDirection.z)
    , m_KeepAll(false)
    , m_Receivers(kMemTempAlloc)
{
    const OcclusionBuffer* buffer = cameraVisibility != nullptr ? cameraVisibility->getOutputBuffer() : nullptr;
    const IndexList* objects = cameraVisibility != nullptr ? cameraVisibility->getOutputObjects() : nullptr;
    const bool hasDirection = std::isfinite(lightDirection.x) && std::isfinite(lightDirection.y) && std::isfinite(lightDirection.z) &&
        (lightDirection.x != 0.0f || lightDirection.y != 0.0f || lightDirection.z != 0.0f);
    if (m_Tome == nullptr || buffer == nullptr || !buffer->isValid() || objects == nullptr || !hasDirection)
    {
        m_KeepAll = true;
        return;
    }
    for (int i = 0; i < objects->getSize(); ++i)
    {
        const int32_t object = objects->getPtr()[i];
        if (object >= 0 && object < m_Tome->getObjectCount())
            m_Receivers.push_back(m_Tome->getObjectBox(object));
    }
    if (visibleBoxes != nullptr && boxCorners != nullptr)
    {
        for (int i = 0; i < visibleBoxes->getSize(); ++i)
        {
            const int32_t box = visibleBoxes->getPtr()[i];
            if (box >= 0 && box < boxCount)
                m_Receivers.push_back(detail::Box { boxCorners[2 * box], boxCorners[2 * box + 1] });
        }
    }
}

bool ShadowCullerExt::canCastVisibleShadow(const detail::Box& caster) const
{
    if (m_KeepAll)
        return true;
    // The swept box meets a receiver exactly when the sweep of the caster's centre meets the
    // receiver grown by the caster's half size.
    const Vector3 half((caster.max.x - caster.min.x) * 0.5f, (caster.max.y - caster.min.y) * 0.5f, (caster.max.z - caster.min.z) * 0.5f);
    const Vector3 centre(caster.min.x + half.x, caster.min.y + half.y, caster.min.z + half.z);
    for (const detail::Box& receiver : m_Receivers)
    {
        const detail::Box grown { Vector3(receiver.min.x - half.x, receiver.min.y - half.y, receiver.min.z - half.z),
            Vector3(receiver.max.x + half.x, receiver.max.y + half.y, receiver.max.z + half.z) };
        if (RayHitsBox(centre, m_SweepDirection, grown))
            return true;
    }
    return false;
}

Query::ErrorCode QueryExt::queryStaticShadowCasters(const ShadowCullerExt& culler, IndexList& casters, int, int) const
{
    casters.setSize(0);
    if (m_Tome == nullptr || culler.getTome() != m_Tome)
        return ERROR_USE_FRUSTUM;
    const int objectCount = m_Tome->getObjectCount();
    if (casters.getCapacity() < objectCount)
        return ERROR_USE_FRUSTUM;
    for (int object = 0; object < objectCount; ++object)
        if (culler.canCastVisibleShadow(m_Tome->getObjectBox(object)))
            casters.pushBack(object);
    return ERROR_OK;
}

Query::ErrorCode QueryExt::queryDynamicShadowCasters(const ShadowCullerExt& culler, IndexList& casters, const Vector3* boxCorners, int boxCount) const
{
    casters.setSize(0);
    if (boxCount <= 0)
        return ERROR_OK;
    if (boxCorners == nullptr || casters.getCapacity() < boxCount)
        return ERROR_USE_FRUSTUM;
    for (int box = 0; box < boxCount; ++box)
        if (culler.canCastVisibleShadow(detail::Box { boxCorners[2 * box], boxCorners[2 * box + 1] }))
            casters.pushBack(box);
    return ERROR_OK;
}
} // namespace Umbra
