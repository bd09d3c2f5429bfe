// Areas of triangles and boxes projected onto a view plane, with ordinary or distance-based
// (radial) perspective, and a polygon clipper with a tolerance.
#pragma once

class Plane;
class Vector2f;
class Vector3f;

// Negative for counter-clockwise order in a y-up frame.
float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c);
float SignedTriangleArea2D(const Vector3f* corners);
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Corners in AABB::GetVertices order, x and y used: twice the area of the box's outline.
float CalculateProjectedBoxArea2D(const Vector3f* corners);

// Keeps the inner side with a tolerance of 0.001; out must hold vertexCount + 1 points and
// flags one byte per vertex. Returns the output vertex count.
int ClipPolygonAgainstPlane(int vertexCount, const Vector3f* points, const Plane& plane, signed char* flags, Vector3f* outPoints);

// Points in the viewer's frame (viewer at the origin looking along z); fov in degrees.
float CalculateTriangleAreaRadialFrustum(const Vector3f* points, float fov, float nearPlane, float farPlane, float size);
float CalculateTriangleAreaRadialFrustum2(const Vector3f* points, float scale, float offset, float factor);
float CalculateBoxAreaRadialFrustum(const Vector3f* corners, float fov, float nearPlane, float farPlane, float size);
float CalculateBoxAreaRadialFrustum2(const Vector3f* corners, float scale, float offset, float factor);
float CalculateTriangleAreaRotationless(const Vector3f* points, float fov, float factor1, float factor2, const Vector3f& viewerPosition);
