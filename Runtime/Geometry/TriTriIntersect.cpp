// Interval-overlap triangle test with the distance tolerance switched on.
#include "Runtime/Geometry/TriTriIntersect.h"

#include <cmath>

namespace
{
    // Applied to plane distances that are not divided by the normal's length: with a normal of
    // length 2 it corresponds to 5e-7 in space.
    constexpr double kTriTriEpsilon = 1e-6;

    inline void TriCross(float out[3], const float a[3], const float b[3])
    {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    }
    inline float TriDot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    inline void TriSub(float out[3], const float a[3], const float b[3])
    {
        out[0] = a[0] - b[0];
        out[1] = a[1] - b[1];
        out[2] = a[2] - b[2];
    }
    inline void TriCopy(float out[3], const float a[3])
    {
        out[0] = a[0];
        out[1] = a[1];
        out[2] = a[2];
    }

    // Where the two edges from the lone corner vtx0 cross the other plane.
    void TriIsect2(const float vtx0[3], const float vtx1[3], const float vtx2[3], float vv0, float vv1, float vv2, float d0, float d1,
        float d2, float* isect0, float* isect1, float isectpoint0[3], float isectpoint1[3])
    {
        // Signed distances vary linearly along an edge, so d0 / (d0 - d1) is the fraction at which
        // they reach zero. With d0 = 2 and d1 = -1 the crossing lies 2/3 of the way to vtx1. The
        // two distances must not be equal; the caller ensures this by its choice of lone corner.
        // If d0 is 0, both ends fall on vtx0.
        float tmp = d0 / (d0 - d1);
        *isect0 = vv0 + (vv1 - vv0) * tmp;
        for (int k = 0; k < 3; ++k)
            isectpoint0[k] = vtx0[k] + (vtx1[k] - vtx0[k]) * tmp;
        tmp = d0 / (d0 - d2);
        *isect1 = vv0 + (vv2 - vv0) * tmp;
        for (int k = 0; k < 3; ++k)
            isectpoint1[k] = vtx0[k] + (vtx2[k] - vtx0[k]) * tmp;
    }

    // Touching ends count as a crossing.
    bool TriEdgeEdgeTest(const float v0[3], const float u0[3], const float u1[3], int i0, int i1, float ax, float ay)
    {
        const float bx = u0[i0] - u1[i0], by = u0[i1] - u1[i1];
        const float cx = v0[i0] - u0[i0], cy = v0[i1] - u0[i1];
        // Zero when the edges are parallel, which is reported as no crossing. Otherwise d / f is
        // the fraction along the edge from v0 and e / f the fraction along u0 to u1. Both must lie
        // in 0 to 1, which is tested without dividing, hence the separate branches for the sign of
        // f.
        const float f = ay * bx - ax * by;
        const float d = by * cx - bx * cy;
        if ((f > 0 && d >= 0 && d <= f) || (f < 0 && d <= 0 && d >= f))
        {
            const float e = ax * cy - ay * cx;
            if (f > 0)
                return e >= 0 && e <= f;
            return e <= 0 && e >= f;
        }
        return false;
    }

    // The edge vector is computed once and shared by the tests against the three edges of the
    // other triangle.
    bool TriEdgeAgainstTriEdges(const float v0[3], const float v1[3], const float u0[3], const float u1[3], const float u2[3], int i0, int i1)
    {
        const float ax = v1[i0] - v0[i0], ay = v1[i1] - v0[i1];
        return TriEdgeEdgeTest(v0, u0, u1, i0, i1, ax, ay) || TriEdgeEdgeTest(v0, u1, u2, i0, i1, ax, ay)
            || TriEdgeEdgeTest(v0, u2, u0, i0, i1, ax, ay);
    }

    // Strictly inside: all three edge functions of one sign.
    bool TriPointInTri(const float v0[3], const float u0[3], const float u1[3], const float u2[3], int i0, int i1)
    {
        const float* corners[3] = { u0, u1, u2 };
        float d[3];
        for (int k = 0; k < 3; ++k)
        {
            const float* from = corners[k];
            const float* to = corners[(k + 1) % 3];
            const float a = to[i1] - from[i1];
            const float b = -(to[i0] - from[i0]);
            const float c = -a * from[i0] - b * from[i1];
            d[k] = a * v0[i0] + b * v0[i1] + c;
        }
        // Comparing signs by product accepts either winding. A point on an edge gives a zero
        // product and is not inside; TriCoplanarTest relies on its edge tests for such contacts.
        return d[0] * d[1] > 0.0f && d[0] * d[2] > 0.0f;
    }

    // Decides the overlap in two dimensions, for triangles already found to lie in one plane.
    int TriCoplanarTest(const float n[3], const float v0[3], const float v1[3], const float v2[3], const float u0[3], const float u1[3],
        const float u2[3])
    {
        // Drops the axis in which the normal is largest, so that the projection keeps the most
        // area and does not collapse to a line. For n = (0, 0, 5) the test runs in x and y.
        const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        int i0, i1;
        if (ax > ay)
        {
            if (ax > az) { i0 = 1; i1 = 2; }
            else { i0 = 0; i1 = 1; }
        }
        else
        {
            if (az > ay) { i0 = 0; i1 = 1; }
            else { i0 = 0; i1 = 2; }
        }
        if (TriEdgeAgainstTriEdges(v0, v1, u0, u1, u2, i0, i1) || TriEdgeAgainstTriEdges(v1, v2, u0, u1, u2, i0, i1)
            || TriEdgeAgainstTriEdges(v2, v0, u0, u1, u2, i0, i1))
            return 1;
        // With no edges crossing, the triangles are apart or one lies inside the other, so one
        // corner of each is enough to tell.
        if (TriPointInTri(v0, u0, u1, u2, i0, i1) || TriPointInTri(u0, v0, v1, v2, i0, i1))
            return 1;
        return 0;
    }

    // An exact zero makes the side products zero too, so a corner lying almost on the plane does
    // not count as being on either side.
    inline float TriSnapToPlane(float distance) { return std::fabs((double)distance) < kTriTriEpsilon ? 0.0f : distance; }
}

// Finds the interval in which a triangle meets the other plane, both as coordinates along the
// chosen axis and as points. Returns 1, with the outputs unwritten, when all three distances are
// zero, meaning that the triangle lies in that plane.
int compute_intervals_isectline(const float vert0[3], const float vert1[3], const float vert2[3], float vv0, float vv1, float vv2,
    float d0, float d1, float d2, float d0d1, float d0d2, float* isect0, float* isect1, float isectpoint0[3], float isectpoint1[3])
{
    // Each branch puts first the corner that is alone on its side, because both crossing edges
    // start there. Here vert0 and vert1 share a side, so vert2 is the lone one. The later branches
    // handle zero distances and choose a corner off the plane, which keeps the divisors in
    // TriIsect2 from being zero.
    if (d0d1 > 0.0f)
        TriIsect2(vert2, vert0, vert1, vv2, vv0, vv1, d2, d0, d1, isect0, isect1, isectpoint0, isectpoint1);
    else if (d0d2 > 0.0f)
        TriIsect2(vert1, vert0, vert2, vv1, vv0, vv2, d1, d0, d2, isect0, isect1, isectpoint0, isectpoint1);
    else if (d1 * d2 > 0.0f || d0 != 0.0f)
        TriIsect2(vert0, vert1, vert2, vv0, vv1, vv2, d0, d1, d2, isect0, isect1, isectpoint0, isectpoint1);
    else if (d1 != 0.0f)
        TriIsect2(vert1, vert0, vert2, vv1, vv0, vv2, d1, d0, d2, isect0, isect1, isectpoint0, isectpoint1);
    else if (d2 != 0.0f)
        TriIsect2(vert2, vert0, vert1, vv2, vv0, vv1, d2, d0, d1, isect0, isect1, isectpoint0, isectpoint1);
    else
        return 1;
    return 0;
}

// Returns 1 when the triangles meet, touching included, and 0 otherwise. *coplanar is written only
// if neither plane test rejects the pair, and the two points only if the result is 1 and *coplanar
// is 0, so callers must check in that order.
int tri_tri_intersect_with_isectline(const float v0[3], const float v1[3], const float v2[3], const float u0[3], const float u1[3],
    const float u2[3], int* coplanar, float isectpt1[3], float isectpt2[3])
{
    float e1[3], e2[3], n1[3], n2[3];
    TriSub(e1, v1, v0);
    TriSub(e2, v2, v0);
    TriCross(n1, e1, e2);
    const float d1 = -TriDot(n1, v0);
    const float du0 = TriSnapToPlane(TriDot(n1, u0) + d1);
    const float du1 = TriSnapToPlane(TriDot(n1, u1) + d1);
    const float du2 = TriSnapToPlane(TriDot(n1, u2) + d1);
    const float du0du1 = du0 * du1, du0du2 = du0 * du2;
    // Two positive products mean that all three corners lie strictly on one side of the first
    // triangle's plane.
    if (du0du1 > 0.0f && du0du2 > 0.0f)
        return 0;

    TriSub(e1, u1, u0);
    TriSub(e2, u2, u0);
    TriCross(n2, e1, e2);
    const float d2 = -TriDot(n2, u0);
    const float dv0 = TriSnapToPlane(TriDot(n2, v0) + d2);
    const float dv1 = TriSnapToPlane(TriDot(n2, v1) + d2);
    const float dv2 = TriSnapToPlane(TriDot(n2, v2) + d2);
    const float dv0dv1 = dv0 * dv1, dv0dv2 = dv0 * dv2;
    if (dv0dv1 > 0.0f && dv0dv2 > 0.0f)
        return 0;

    float lineDirection[3];
    // Both triangles meet the line shared by the two planes, and this is its direction. The
    // intervals are measured by the coordinate in which the line advances most, which preserves
    // order along the line and saves a projection. Both triangles must use the same index for
    // their intervals to be comparable.
    TriCross(lineDirection, n1, n2);
    int index = 0;
    float largest = std::fabs(lineDirection[0]);
    if (std::fabs(lineDirection[1]) > largest)
    {
        largest = std::fabs(lineDirection[1]);
        index = 1;
    }
    if (std::fabs(lineDirection[2]) > largest)
        index = 2;

    float isectA[2], isectB[2];
    float pointA1[3], pointA2[3], pointB1[3], pointB2[3];
    const int isCoplanar = compute_intervals_isectline(v0, v1, v2, v0[index], v1[index], v2[index], dv0, dv1, dv2, dv0dv1, dv0dv2,
        &isectA[0], &isectA[1], pointA1, pointA2);
    *coplanar = isCoplanar;
    // Triangles in one plane have no single line of intersection, so only the yes or no answer is
    // produced.
    if (isCoplanar)
        return TriCoplanarTest(n1, v0, v1, v2, u0, u1, u2);

    compute_intervals_isectline(u0, u1, u2, u0[index], u1[index], u2[index], du0, du1, du2, du0du1, du0du2, &isectB[0], &isectB[1],
        pointB1, pointB2);

    // Order each interval ascending; the segment points follow their ends.
    const float* lowA = pointA1;
    const float* highA = pointA2;
    if (isectA[0] > isectA[1])
    {
        const float swapped = isectA[0];
        isectA[0] = isectA[1];
        isectA[1] = swapped;
        lowA = pointA2;
        highA = pointA1;
    }
    const float* lowB = pointB1;
    const float* highB = pointB2;
    if (isectB[0] > isectB[1])
    {
        const float swapped = isectB[0];
        isectB[0] = isectB[1];
        isectB[1] = swapped;
        lowB = pointB2;
        highB = pointB1;
    }
    // Strict comparisons let touching intervals through: [0, 2] and [2, 5] meet, and both output
    // points then lie at 2.
    if (isectA[1] < isectB[0] || isectB[1] < isectA[0])
        return 0;

    // The overlap runs from the greater low end to the smaller high end. For A = [0, 4] and B =
    // [1, 3] both points come from B. The points were computed with the interval ends, so they are
    // copied and not derived again from the coordinate.
    if (isectB[0] < isectA[0])
    {
        TriCopy(isectpt1, lowA);
        TriCopy(isectpt2, isectB[1] < isectA[1] ? highB : highA);
    }
    else
    {
        TriCopy(isectpt1, lowB);
        TriCopy(isectpt2, isectB[1] > isectA[1] ? highA : highB);
    }
    return 1;
}
