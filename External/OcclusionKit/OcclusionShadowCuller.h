// Shadow-caster culling of a directional light against one camera's portal query. A shadow can
// only be seen where it falls on something the camera sees, so the receivers are the static
// objects of the camera's query and the camera-visible boxes the caller lists; a caster is kept
// when its box, swept away from the light without end, touches a receiver. Without a usable
// camera query, or without a light direction, every caster is kept.
#pragma once

#include "External/OcclusionKit/OcclusionTypes.h"
#include "Runtime/Containers/dynamic_array.h"

namespace Umbra
{
class Tome;
class Visibility;

class ShadowCullerExt
{
public:
    // lightDirection points from the scene toward the light. boxCorners holds boxCount boxes,
    // minimum then maximum; visibleBoxes indexes those the camera sees (others are ignored).
    ShadowCullerExt(const Tome* tome, const Visibility* cameraVisibility, const Vector3& lightDirection, const Vector3* boxCorners, int boxCount,
        const IndexList* visibleBoxes, float* distanceOutput = nullptr);
    ShadowCullerExt(const ShadowCullerExt&) = delete;
    ShadowCullerExt& operator=(const ShadowCullerExt&) = delete;

    const Tome* getTome() const { return m_Tome; }
    // Whether a caster with this box can shadow a receiver.
    bool canCastVisibleShadow(const detail::Box& caster) const;

private:
    const Tome* m_Tome;
    Vector3 m_SweepDirection;
    bool m_KeepAll;
    dynamic_array<detail::Box> m_Receivers;
};
} // namespace Umbra
