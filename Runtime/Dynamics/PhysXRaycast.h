// PhysXRaycast: the raycast service (IRaycast) that particle collision and lens flares use,
// installed by the physics manager's class initialisation. Until the scene queries come, no ray
// hits anything.
#pragma once

#include "Runtime/Interfaces/IRaycast.h"

class PhysXRaycast : public IRaycast
{
public:
    size_t BatchIntersect(const dynamic_array<BatchedRaycast>& raycasts, BatchedRaycastResult* results, uint32_t mask, bool useSphere) override;
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) override;

    // Installs the service once; clean-up removes and frees the one it installed.
    static void InitializeClass();
    static void CleanupClass();
};
