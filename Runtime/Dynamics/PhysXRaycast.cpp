// The raycast service's installation and its answers.
#include "Runtime/Dynamics/PhysXRaycast.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
PhysXRaycast* gPhysXRaycast = nullptr;
}

void PhysXRaycast::InitializeClass()
{
    if (gPhysXRaycast != nullptr)
        return;
    gPhysXRaycast = KORVA_NEW(PhysXRaycast, kMemPhysics)();
    SetRaycastInterface(gPhysXRaycast);
}

void PhysXRaycast::CleanupClass()
{
    if (gPhysXRaycast == nullptr)
        return;
    if (GetRaycastInterface() == gPhysXRaycast)
        SetRaycastInterface(nullptr);
    KORVA_DELETE(gPhysXRaycast, kMemPhysics);
}

size_t PhysXRaycast::BatchIntersect(const dynamic_array<BatchedRaycast>&, BatchedRaycastResult*, uint32_t, bool)
{
    return 0;
}

bool PhysXRaycast::Raycast(const Ray&, float, int, HitInfo&)
{
    return false;
}
