// RaycastHit: the hit record of physics ray and sweep queries, laid out as the script side's
// RaycastHit (48 bytes, no gaps): the collider is a native pointer while the engine fills it.
#pragma once

#include <cstddef>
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

// Hits are copied into script memory as raw bytes: the layout is the script struct's.
static_assert(sizeof(RaycastHit) == 48, "the script side's RaycastHit is 48 bytes");
static_assert(offsetof(RaycastHit, point) == 0 && offsetof(RaycastHit, normal) == 12 && offsetof(RaycastHit, faceID) == 24
        && offsetof(RaycastHit, distance) == 28 && offsetof(RaycastHit, barycentricCoordinate) == 32 && offsetof(RaycastHit, collider) == 40,
    "RaycastHit's fields lie where the script side's do");

// The texture coordinate at a hit, from channel 0 or 1 (1 falls back to the first set): on a mesh
// collider the coordinates of the hit triangle's corners weighted by the barycentric (u, v), on a
// terrain collider the point's place across the terrain; (0, 0) for anything else.
Vector2f CalculateRaycastTexcoord(Collider* collider, const Vector2f& uv, const Vector3f& point, unsigned int faceIndex, int channel);

// A kit ray hit; the collider is the hit shape's user data.
void NxToRaycastHit(const NxRaycastHit& kitHit, RaycastHit& hit);
// A kit sweep hit of a sweep of that distance: the distance along it is t times the distance,
// and a sweep finds no point inside a triangle.
void NxToRaycastHit(const NxSweepQueryHit& kitHit, float sweepDistance, RaycastHit& hit);
