// Small vector helpers and the 2D and 3D geometry routines the navigation mesh and its queries
// stand on. Positions are float triples (x, y, z) with y up; the 2D routines work in x and z.
// Polygons are wound clockwise seen from above (+y), which the inside tests below rely on.
#pragma once

#include <cmath>
#include <cstdint>

inline float dtSqr(float a)
{
    return a * a;
}

template<typename T>
inline T dtMin(T a, T b)
{
    return a < b ? a : b;
}

template<typename T>
inline T dtMax(T a, T b)
{
    return a > b ? a : b;
}

template<typename T>
inline void dtSwap(T& a, T& b)
{
    const T kept = a;
    a = b;
    b = kept;
}

template<typename T>
inline T dtClamp(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

inline void dtCopy3(float* dest, const float* source)
{
    dest[0] = source[0];
    dest[1] = source[1];
    dest[2] = source[2];
}

inline void dtSub3(float* dest, const float* a, const float* b)
{
    dest[0] = a[0] - b[0];
    dest[1] = a[1] - b[1];
    dest[2] = a[2] - b[2];
}

inline void dtAdd3(float* dest, const float* a, const float* b)
{
    dest[0] = a[0] + b[0];
    dest[1] = a[1] + b[1];
    dest[2] = a[2] + b[2];
}

inline void dtLerp3(float* dest, const float* a, const float* b, float t)
{
    dest[0] = a[0] + (b[0] - a[0]) * t;
    dest[1] = a[1] + (b[1] - a[1]) * t;
    dest[2] = a[2] + (b[2] - a[2]) * t;
}

inline void dtMin3(float* bounds, const float* point)
{
    bounds[0] = dtMin(bounds[0], point[0]);
    bounds[1] = dtMin(bounds[1], point[1]);
    bounds[2] = dtMin(bounds[2], point[2]);
}

inline void dtMax3(float* bounds, const float* point)
{
    bounds[0] = dtMax(bounds[0], point[0]);
    bounds[1] = dtMax(bounds[1], point[1]);
    bounds[2] = dtMax(bounds[2], point[2]);
}

inline float dtDistSqr3(const float* a, const float* b)
{
    return dtSqr(b[0] - a[0]) + dtSqr(b[1] - a[1]) + dtSqr(b[2] - a[2]);
}

// Inline: the path search takes two of these for every link it follows.
inline float dtDist3(const float* a, const float* b)
{
    return std::sqrt(dtDistSqr3(a, b));
}

inline float dtDistSqr2D(const float* a, const float* b)
{
    return dtSqr(b[0] - a[0]) + dtSqr(b[2] - a[2]);
}

// Twice the signed area of the triangle in x and z.
inline float dtTriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

// The next power of two at or above v (1 for 0 and 1).
uint32_t dtNextPow2(uint32_t v);
// log2 of v rounded down; 0 for 0.
uint32_t dtIlog2(uint32_t v);

// Tile directions: 0 = +x, 1 = +x +z, 2 = +z, 3 = -x +z, 4 = -x, 5 = -x -z, 6 = -z, 7 = +x -z.
inline int dtOppositeTile(int side)
{
    return (side + 4) & 7;
}

// Converts to int rounding down, NaN to 0 and values beyond int's range to its limits: grid
// coordinates come from positions that bad data or a caller can make arbitrary.
int dtFloorToInt(float value);
// Truncates toward zero into 0..0xFFFF (NaN gives 0): the 16-bit bounding-volume coordinates.
uint16_t dtQuantizeToU16(float value);

inline bool dtOverlapQuantBounds(const uint16_t* aMin, const uint16_t* aMax, const uint16_t* bMin, const uint16_t* bMax)
{
    return aMin[0] <= bMax[0] && aMax[0] >= bMin[0] && aMin[1] <= bMax[1] && aMax[1] >= bMin[1] && aMin[2] <= bMax[2] && aMax[2] >= bMin[2];
}

// Touching boxes overlap.
inline bool dtOverlapBounds(const float* aMin, const float* aMax, const float* bMin, const float* bMax)
{
    return aMin[0] <= bMax[0] && aMax[0] >= bMin[0] && aMin[1] <= bMax[1] && aMax[1] >= bMin[1] && aMin[2] <= bMax[2] && aMax[2] >= bMin[2];
}

// Clips the 2D segment p0-p1 by the convex polygon: tMin and tMax are the segment parameters of
// entry and exit, entryEdge and exitEdge the edges crossed there (-1 for none). False when the
// segment misses the polygon; the outputs then hold the values reached.
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int vertCount, float& tMin, float& tMax, int& entryEdge, int& exitEdge);

// Whether the point lies inside the convex polygon in x and z; points on an edge are inside.
bool dtPointInPolygon(const float* point, const float* verts, int vertCount);

// The 2D squared distance of the point to every edge (edge j runs from vertex j to j + 1, its
// distance and segment parameter stored at index j); returns whether the point lies inside by
// the crossing rule.
bool dtDistancePtPolyEdgesSqr(const float* point, const float* verts, int vertCount, float* edgeDistSqr, float* edgeParam);

// The 2D squared distance of the point to the segment p-q; t is the parameter of the nearest
// point, clamped to 0..1 (0 when p and q coincide in x and z).
float dtDistancePtSegSqr2D(const float* point, const float* p, const float* q, float& t);

// Separating-axis test of two convex polygons in x and z, with a tolerance of 1e-4.
bool dtOverlapPolyPoly2D(const float* polyA, int countA, const float* polyB, int countB);

// The point of the 3D triangle a-b-c nearest to the point.
void dtClosestPtPointTriangle(float* closest, const float* point, const float* a, const float* b, const float* c);

// The height of the triangle a-b-c under the point when the point lies over it in x and z
// (within 1e-4 of its edges).
bool dtClosestHeightPointTriangle(const float* point, const float* a, const float* b, const float* c, float& height);

// The direction (0 to 7) of the point from the box in x and z, 0xFF when the point lies inside.
uint8_t classifyPoint(const float* point, const float* boxMin, const float* boxMax);
