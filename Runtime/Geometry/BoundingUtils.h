// Frustum corners and slices, bounding spheres of slices, spot light pyramids, and the light
// hulls of shadow rendering: a hull clipped at the near plane and bounded on screen, and a
// directional light's hull focused on what is both visible and inside the scene bounds.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Matrix4x4f;
class MinMaxAABB;
class Plane;

// Corner order: the near face (-1, -1), (1, -1), (1, 1), (-1, 1), then the far face in the
// same order; the order of MinMaxAABB::GetVertices.
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* outCorners);
// The slice between fractions a and b of the way from the near face to the far one.
void GetFrustumPortion(const Vector3f* corners, float a, float b, Vector3f* outCorners);

// The apex, then the base square's corners around +z of the light's frame.
struct SpotLightBounds
{
    Vector3f points[5];
};
void CalculateSpotLightBounds(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld, SpotLightBounds& outBounds);

// Four coplanar points give non-finite results.
void CalculateSphereFrom4Points(const Vector3f* points, Vector3f& outCenter, float& outRadius);
void CalculateBoundingSphereFromFrustumPoints(const Vector3f* corners, Vector3f& outCenter, float& outRadius);

// Keeps the part of one polygon on the plane's inner side; crossing points are also appended
// to the cut points. Writing stops at outCapacity points and cutCapacity cut points.
bool ClipPolysByPlane(uint8_t vertexCount, const Vector3f* points, const Plane& plane, uint8_t& outCount, Vector3f* outPoints,
    uint8_t& cutCount, Vector3f* cutPoints, int outCapacity, int cutCapacity);

// Grows bounds (not reset first) by the clip-space positions of the hull's polygons clipped at
// the near plane; x and y are clamped to [-1, 1], z is not.
void CalcHullBounds(const Vector3f* points, const uint8_t* vertexCounts, uint8_t polygonCount, const Plane& nearPlane,
    const Matrix4x4f& worldToClip, MinMaxAABB& bounds);

// Appends every vertex of the frustum clipped to the scene box, each followed by where the ray
// from it towards the light leaves the box.
void CalculateFocusedLightHull(const Vector3f* corners, const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
    dynamic_array<Vector3f>& outPoints);
