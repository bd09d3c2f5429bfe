// The hit records of queries made from the physics kit's ray and sweep hits.
#include "Runtime/Dynamics/RaycastHit.h"

#include "External/PhysicsKit/NxShape.h"

void NxToRaycastHit(const NxRaycastHit& kitHit, RaycastHit& hit)
{
    hit.point = kitHit.worldImpact;
    hit.normal = kitHit.worldNormal;
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.barycentricCoordinate = Vector2f(kitHit.u, kitHit.v);
    hit.collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
}

void NxToRaycastHit(const NxSweepQueryHit& kitHit, float sweepDistance, RaycastHit& hit)
{
    hit.point = kitHit.point;
    hit.normal = kitHit.normal;
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.t * sweepDistance;
    hit.barycentricCoordinate = Vector2f(0.0f, 0.0f);
    hit.collider = kitHit.hitShape != nullptr ? static_cast<Collider*>(kitHit.hitShape->userData) : nullptr;
}
