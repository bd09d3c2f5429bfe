// The navigation library's geometry routines.
#include "External/Recast/Detour/Source/DetourCommon.h"

#include <climits>
#include <cmath>

// Smears the highest set bit over all lower ones and adds one. The decrement keeps exact powers
// unchanged: 8 becomes 7 and returns to 8, while 5 becomes 4, then 7, then 8. Values above 2^31
// wrap to 0.
uint32_t dtNextPow2(uint32_t v)
{
    // Without this, 0 would wrap to all ones in the decrement and come out as 0 instead of 1.
    if (v <= 1)
        return 1;
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

// Counts the halvings down to 1, which rounds the logarithm down: 9 gives 3. Both 0 and 1 give 0.
uint32_t dtIlog2(uint32_t v)
{
    uint32_t result = 0;
    while (v > 1)
    {
        v >>= 1;
        ++result;
    }
    return result;
}

int dtFloorToInt(float value)
{
    // Only NaN differs from itself.
    if (!(value == value))
        return 0;
    const float rounded = floorf(value);
    if (rounded <= (float)INT_MIN)
        return INT_MIN;
    // INT_MAX becomes 2^31 as a float, which no int holds, so the equal case must be caught too;
    // converting it would be undefined.
    if (rounded >= (float)INT_MAX)
        return INT_MAX;
    return (int)rounded;
}

uint16_t dtQuantizeToU16(float value)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends up as 0.
    // Fractions are cut off below: 3.9 gives 3.
    if (!(value > 0.0f))
        return 0;
    if (value >= 65535.0f)
        return 0xffff;
    return (uint16_t)value;
}

namespace
{
// perp(u, v) = u.z v.x - u.x v.z, the 2D cross product the segment clipping is written with.
float PerpXZ(const float* u, const float* v)
{
    return u[2] * v[0] - u[0] * v[2];
}

// Starts from the first vertex, so the polygon needs at least one. Height plays no part.
void ProjectPolygonOnAxis(const float* axis, const float* poly, int count, float& low, float& high)
{
    low = high = axis[0] * poly[0] + axis[2] * poly[2];
    for (int i = 1; i < count; ++i)
    {
        const float d = axis[0] * poly[i * 3 + 0] + axis[2] * poly[i * 3 + 2];
        low = dtMin(low, d);
        high = dtMax(high, d);
    }
}

// Whether some edge normal of polygon a separates the two.
bool EdgeNormalSeparates(const float* polyA, int countA, const float* polyB, int countB)
{
    const float tolerance = 1e-4f;
    for (int i = 0, j = countA - 1; i < countA; j = i++)
    {
        const float* va = &polyA[j * 3];
        const float* vb = &polyA[i * 3];
        // The edge turned by a right angle in the xz plane. It is not normalised, so the tolerance
        // is measured in units scaled by the edge length.
        const float normal[3] = { vb[2] - va[2], 0.0f, -(vb[0] - va[0]) };
        float aMin, aMax, bMin, bMax;
        ProjectPolygonOnAxis(normal, polyA, countA, aMin, aMax);
        ProjectPolygonOnAxis(normal, polyB, countB, bMin, bMax);
        // The tolerance counts polygons that merely touch as separated: with a starting at 1 and b
        // ending at 1, 1.0001 > 1 holds.
        if (aMin + tolerance > bMax || aMax - tolerance < bMin)
            return true;
    }
    return false;
}
}

// Clips the segment against each edge of a convex polygon and narrows tMin and tMax. For the
// square (0,0), (0,1), (1,1), (1,0) in x and z, a segment from (-1,0.5) to (3,0.5) enters through
// edge 0 at 0.25 and leaves through edge 2 at 0.5.
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int vertCount, float& tMin, float& tMax, int& entryEdge, int& exitEdge)
{
    const float parallelLimit = 1e-8f;
    tMin = 0.0f;
    tMax = 1.0f;
    // Edges are named by their start vertex. -1 remains when the segment already starts inside, or
    // ends inside.
    entryEdge = -1;
    exitEdge = -1;
    float direction[3];
    dtSub3(direction, p1, p0);
    for (int i = 0, j = vertCount - 1; i < vertCount; j = i++)
    {
        float edge[3], fromEdge[3];
        dtSub3(edge, &verts[i * 3], &verts[j * 3]);
        dtSub3(fromEdge, p0, &verts[j * 3]);
        const float n = PerpXZ(edge, fromEdge);
        const float d = PerpXZ(direction, edge);
        if (fabsf(d) < parallelLimit)
        {
            // Parallel: entirely outside this edge, or never crossing it.
            if (n < 0)
                return false;
            continue;
        }
        const float t = n / d;
        // The sign of d tells the direction: negative crosses the edge inwards and can only raise
        // tMin, positive crosses outwards and can only lower tMax. Once the two pass each other
        // nothing is left inside.
        if (d < 0)
        {
            if (t > tMin)
            {
                tMin = t;
                entryEdge = j;
                if (tMin > tMax)
                    return false;
            }
        }
        else
        {
            if (t < tMax)
            {
                tMax = t;
                exitEdge = j;
                if (tMax < tMin)
                    return false;
            }
        }
    }
    return true;
}

// For convex polygons with the winding dtIntersectSegmentPoly2D expects. A point exactly on an
// edge counts as inside.
bool dtPointInPolygon(const float* point, const float* verts, int vertCount)
{
    for (int i = 0, j = vertCount - 1; i < vertCount; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        if ((vi[0] - vj[0]) * (point[2] - vj[2]) > (vi[2] - vj[2]) * (point[0] - vj[0]))
            return false;
    }
    return true;
}

// Flips the answer at each edge crossed by a ray towards +x, so neither winding nor convexity
// matters. Both output arrays need one element for each edge, indexed by the edge's start vertex.
bool dtDistancePtPolyEdgesSqr(const float* point, const float* verts, int vertCount, float* edgeDistSqr, float* edgeParam)
{
    bool inside = false;
    for (int i = 0, j = vertCount - 1; i < vertCount; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Strict on both ends alike, so a vertex shared by two edges is not counted twice and a
        // level edge never reaches the division.
        if (((vi[2] > point[2]) != (vj[2] > point[2])) && (point[0] < (vj[0] - vi[0]) * (point[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        edgeDistSqr[j] = dtDistancePtSegSqr2D(point, vj, vi, edgeParam[j]);
    }
    return inside;
}

float dtDistancePtSegSqr2D(const float* point, const float* p, const float* q, float& t)
{
    const float segmentX = q[0] - p[0];
    const float segmentZ = q[2] - p[2];
    float dx = point[0] - p[0];
    float dz = point[2] - p[2];
    const float lengthSqr = segmentX * segmentX + segmentZ * segmentZ;
    t = segmentX * dx + segmentZ * dz;
    // A segment of no length leaves t at 0, and the distance is then measured to p.
    if (lengthSqr > 0)
        t /= lengthSqr;
    // Keeps the nearest point on the segment: from (0,0) to (4,0), the point (6,3) gives 24 / 16 =
    // 1.5, clamped to 1, and a squared distance of 4 + 9 = 13.
    t = dtClamp(t, 0.0f, 1.0f);
    dx = p[0] + t * segmentX - point[0];
    dz = p[2] + t * segmentZ - point[2];
    return dx * dx + dz * dz;
}

bool dtOverlapPolyPoly2D(const float* polyA, int countA, const float* polyB, int countB)
{
    // Both polygons must offer their edge normals, as the separating one may belong to either.
    // This holds for convex polygons only.
    return !EdgeNormalSeparates(polyA, countA, polyB, countB) && !EdgeNormalSeparates(polyB, countB, polyA, countA);
}

// Finds which part of the triangle lies nearest, in all three dimensions: corners and edges are
// tested first, each with an early return, and the face is what remains. The order matters,
// because later tests reuse the earlier products.
void dtClosestPtPointTriangle(float* closest, const float* point, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    dtSub3(ab, b, a);
    dtSub3(ac, c, a);
    dtSub3(ap, point, a);
    const float d1 = ab[0] * ap[0] + ab[1] * ap[1] + ab[2] * ap[2];
    const float d2 = ac[0] * ap[0] + ac[1] * ap[1] + ac[2] * ap[2];
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        dtCopy3(closest, a);
        return;
    }

    float bp[3];
    dtSub3(bp, point, b);
    const float d3 = ab[0] * bp[0] + ab[1] * bp[1] + ab[2] * bp[2];
    const float d4 = ac[0] * bp[0] + ac[1] * bp[1] + ac[2] * bp[2];
    if (d3 >= 0.0f && d4 <= d3)
    {
        dtCopy3(closest, b);
        return;
    }

    // Edge region of ab.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        dtLerp3(closest, a, b, d1 / (d1 - d3));
        return;
    }

    float cp[3];
    dtSub3(cp, point, c);
    const float d5 = ab[0] * cp[0] + ab[1] * cp[1] + ab[2] * cp[2];
    const float d6 = ac[0] * cp[0] + ac[1] * cp[1] + ac[2] * cp[2];
    if (d6 >= 0.0f && d5 <= d6)
    {
        dtCopy3(closest, c);
        return;
    }

    // Edge region of ac.
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        dtLerp3(closest, a, c, d2 / (d2 - d6));
        return;
    }

    // Edge region of bc.
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        dtLerp3(closest, b, c, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return;
    }

    // Inside: barycentric weights of b and c.
    const float denominator = 1.0f / (va + vb + vc);
    const float v = vb * denominator;
    const float w = vc * denominator;
    closest[0] = a[0] + ab[0] * v + ac[0] * w;
    closest[1] = a[1] + ab[1] * v + ac[1] * w;
    closest[2] = a[2] + ab[2] * v + ac[2] * w;
}

// Looks straight down at the triangle, so only x and z decide whether it covers the point. The
// height is written only when the result is true.
bool dtClosestHeightPointTriangle(const float* point, const float* a, const float* b, const float* c, float& height)
{
    const float tolerance = 1e-4f;
    float ac[3], ab[3], ap[3];
    dtSub3(ac, c, a);
    dtSub3(ab, b, a);
    dtSub3(ap, point, a);
    const float dotAcAc = ac[0] * ac[0] + ac[2] * ac[2];
    const float dotAcAb = ac[0] * ab[0] + ac[2] * ab[2];
    const float dotAcAp = ac[0] * ap[0] + ac[2] * ap[2];
    const float dotAbAb = ab[0] * ab[0] + ab[2] * ab[2];
    const float dotAbAp = ab[0] * ap[0] + ab[2] * ap[2];
    const float denominator = dotAcAc * dotAbAb - dotAcAb * dotAcAb;
    // A triangle without area in x and z covers no point.
    if (denominator == 0.0f)
        return false;
    const float inverse = 1.0f / denominator;
    const float u = (dotAbAb * dotAcAp - dotAcAb * dotAbAp) * inverse;
    const float v = (dotAcAc * dotAbAp - dotAcAb * dotAcAp) * inverse;
    // The slack keeps a point on the edge between two triangles from being missed by both through
    // rounding.
    if (u >= -tolerance && v >= -tolerance && (u + v) <= 1.0f + tolerance)
    {
        // With heights 0, 2 and 4 at a, b and c and both weights 0.25, the result is 0 + 4 * 0.25
        // + 2 * 0.25 = 1.5.
        height = a[1] + ac[1] * u + ab[1] * v;
        return true;
    }
    return false;
}

// Numbers the eight regions around the box from 0 at +x, through +z at 2 and -x at 4, to -z at 6,
// with the corners between them. A point on the maximum side is already outside, one on the
// minimum side still inside.
uint8_t classifyPoint(const float* point, const float* boxMin, const float* boxMax)
{
    unsigned outcode = 0;
    outcode |= point[0] >= boxMax[0] ? 1u : 0u;
    outcode |= point[2] >= boxMax[2] ? 2u : 0u;
    outcode |= point[0] < boxMin[0] ? 4u : 0u;
    outcode |= point[2] < boxMin[2] ? 8u : 0u;
    switch (outcode)
    {
        case 1: return 0;
        case 3: return 1;
        case 2: return 2;
        case 6: return 3;
        case 4: return 4;
        case 12: return 5;
        case 8: return 6;
        case 9: return 7;
        // No bit set means the point is inside the box.
        default: return 0xff;
    }
}
