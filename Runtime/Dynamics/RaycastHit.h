// RaycastHit: the hit record of physics ray and sweep queries, laid out as the script side's
// RaycastHit (48 bytes, no gaps): the collider is a native pointer while the engine fills it.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Collider;
struct NxRaycastHit;
struct NxSweepQueryHit;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    // Where the impact lies inside the hit triangle; zero for shapes without triangles.
    Vector2f barycentricCoordinate;
    Collider* collider;
};

static_assert(sizeof(RaycastHit) == 48, "the script side's RaycastHit is 48 bytes");

// A kit ray hit; the collider is the hit shape's user data.
void NxToRaycastHit(const NxRaycastHit& kitHit, RaycastHit& hit);
// A kit sweep hit of a sweep of that distance: the distance along it is t times the distance,
// and a sweep finds no point inside a triangle.
void NxToRaycastHit(const NxSweepQueryHit& kitHit, float sweepDistance, RaycastHit& hit);
