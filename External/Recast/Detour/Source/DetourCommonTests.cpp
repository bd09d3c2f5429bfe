// Tests of the geometry routines: inside tests with their edge conventions, segment clipping,
// distances, overlap, closest points and heights on triangles, and point classification.
#include "External/Recast/Detour/Source/DetourCommon.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace
{
// The unit square in x and z, wound clockwise seen from above.
const float kUnitSquare[12] = { 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0 };
}

// The table pins the edge convention: border points such as (0, 0.5) and the corner (1, 1) count
// as inside, while x = 1.0001, just past the border, does not.
TEST(DetourCommon, PointInPolygonCountsEdgesAsInside)
{
    struct Case
    {
        const char* name;
        float x, z;
        bool inside;
    };
    const Case cases[] = {
        { "centre", 0.5f, 0.5f, true }, { "on the -x edge", 0.0f, 0.5f, true }, { "on the +z edge", 0.5f, 1.0f, true },
        { "on a corner", 1.0f, 1.0f, true }, { "just outside", 1.0001f, 0.5f, false }, { "below", 0.5f, -0.25f, false },
    };
    for (const Case& c : cases)
    {
        // The polygon lies at y = 0 and the point at y = 7, so a pass also shows that height plays
        // no part.
        const float point[3] = { c.x, 7.0f, c.z };
        EXPECT_EQ(dtPointInPolygon(point, kUnitSquare, 4), c.inside) << c.name;
    }
}

// Edge numbers follow the square's vertex order: 0 is x = 0, 1 is z = 1, 2 is x = 1 and 3 is z =
// 0. A segment from x = -1 to 2 therefore enters through edge 0 after 1 of its 3 units and leaves
// through edge 2 after 2 of them.
TEST(DetourCommon, SegmentClippingByPolygon)
{
    struct Case
    {
        const char* name;
        float from[3];
        float to[3];
        bool hits;
        float tMin, tMax;
        int entry, exit;
    };
    // An end that lies inside keeps its limit, 0 or 1, with edge -1. Going from z = 0.5 to 3, the
    // border at z = 1 comes after 0.5 of 2.5 units, hence tMax = 0.2.
    const Case cases[] = {
        { "straight through along x", { -1, 0, 0.5f }, { 2, 0, 0.5f }, true, 1.0f / 3, 2.0f / 3, 0, 2 },
        { "starting inside", { 0.5f, 0, 0.5f }, { 0.5f, 0, 3 }, true, 0, 0.2f, -1, 1 },
        { "parallel to and outside an edge", { -1, 0, -0.5f }, { 2, 0, -0.5f }, false, 0, 0, 0, 0 },
        { "parallel along an edge's line", { -1, 0, 0 }, { 2, 0, 0 }, true, 1.0f / 3, 2.0f / 3, 0, 2 },
        { "missing past a corner", { 1.5f, 0, -1 }, { 2.5f, 0, 0.5f }, false, 0, 0, 0, 0 },
        { "inside throughout", { 0.2f, 0, 0.2f }, { 0.8f, 0, 0.8f }, true, 0, 1, -1, -1 },
    };
    for (const Case& c : cases)
    {
        float tMin, tMax;
        int entry, exit;
        EXPECT_EQ(dtIntersectSegmentPoly2D(c.from, c.to, kUnitSquare, 4, tMin, tMax, entry, exit), c.hits) << c.name;
        // On a miss the outputs hold whatever the clipping had reached, so the zeros in those rows
        // are fillers and are not compared.
        if (!c.hits)
            continue;
        EXPECT_NEAR(tMin, c.tMin, 1e-6f) << c.name;
        EXPECT_NEAR(tMax, c.tMax, 1e-6f) << c.name;
        EXPECT_EQ(entry, c.entry) << c.name;
        EXPECT_EQ(exit, c.exit) << c.name;
    }
}

TEST(DetourCommon, DistancesToEdgesAndSegments)
{
    const float outside[3] = { 0.5f, 0, -2 };
    float distances[4], params[4];
    EXPECT_FALSE(dtDistancePtPolyEdgesSqr(outside, kUnitSquare, 4, distances, params));
    // Edge 3 runs from (1, 0) to (0, 0), two below the point.
    EXPECT_FLOAT_EQ(distances[3], 4.0f);
    EXPECT_FLOAT_EQ(params[3], 0.5f);
    EXPECT_FLOAT_EQ(distances[1], 9.0f);
    const float inside[3] = { 0.25f, 5, 0.5f };
    EXPECT_TRUE(dtDistancePtPolyEdgesSqr(inside, kUnitSquare, 4, distances, params));
    EXPECT_FLOAT_EQ(distances[0], 0.0625f);

    // p and q differ in height alone, so in x and z the segment is a single point. The offset (3,
    // 4) gives 25, and t starts at -1 so that a 0 must have been written by the call.
    const float p[3] = { 1, 3, 1 }, q[3] = { 1, -3, 1 }, point[3] = { 4, 0, 5 };
    float t = -1;
    EXPECT_FLOAT_EQ(dtDistancePtSegSqr2D(point, p, q, t), 25.0f);
    EXPECT_EQ(t, 0.0f);
    // Unclamped, the parameter along p to r would be 3 / 2 = 1.5; clamped to 1 it makes r the
    // nearest point, and the offset (1, 4) gives 17.
    const float r[3] = { 3, 0, 1 };
    EXPECT_FLOAT_EQ(dtDistancePtSegSqr2D(point, p, r, t), 17.0f);
    EXPECT_EQ(t, 1.0f);
}

TEST(DetourCommon, PolygonOverlapNeedsMoreThanTouching)
{
    const float shifted[12] = { 0.5f, 0, 0.5f, 0.5f, 0, 1.5f, 1.5f, 0, 1.5f, 1.5f, 0, 0.5f };
    const float touching[12] = { 1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0 };
    const float apart[12] = { 3, 0, 0, 3, 0, 1, 4, 0, 1, 4, 0, 0 };
    // A triangle beside the square's corner, separated only along its own slanted edge.
    const float diagonal[9] = { 1.2f, 0, 0.8f, 0.8f, 0, 1.2f, 1.5f, 0, 1.5f };
    EXPECT_TRUE(dtOverlapPolyPoly2D(kUnitSquare, 4, shifted, 4));
    EXPECT_FALSE(dtOverlapPolyPoly2D(kUnitSquare, 4, touching, 4));
    EXPECT_FALSE(dtOverlapPolyPoly2D(kUnitSquare, 4, apart, 4));
    // The slanted edge lies on x + z = 2, which the square's corner (1, 1) just reaches. The
    // ranges in x and in z both overlap from 0.8 to 1, so testing the square's edge directions
    // alone would report an overlap.
    EXPECT_FALSE(dtOverlapPolyPoly2D(kUnitSquare, 4, diagonal, 3));
}

TEST(DetourCommon, ClosestPointOnTriangleByRegion)
{
    const float a[3] = { 0, 0, 0 }, b[3] = { 0, 0, 2 }, c[3] = { 2, 0, 0 };
    struct Case
    {
        const char* name;
        float point[3];
        float closest[3];
    };
    // One point for each region the nearest point can fall in: the three corners, the three edges
    // and the face.
    const Case cases[] = {
        { "beyond a", { -1, 1, -1 }, { 0, 0, 0 } },
        { "beyond b", { -0.5f, 0, 3 }, { 0, 0, 2 } },
        { "beyond c", { 3, -1, -0.5f }, { 2, 0, 0 } },
        { "beside ab", { -1, 0, 1 }, { 0, 0, 1 } },
        { "beside ac", { 1, 0, -1 }, { 1, 0, 0 } },
        { "beside bc", { 2, 0, 2 }, { 1, 0, 1 } },
        { "above the inside", { 0.5f, 3, 0.5f }, { 0.5f, 0, 0.5f } },
    };
    for (const Case& test : cases)
    {
        float closest[3];
        dtClosestPtPointTriangle(closest, test.point, a, b, c);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(closest[axis], test.closest[axis], 1e-6f) << test.name << " axis " << axis;
    }
}

TEST(DetourCommon, HeightOverATriangle)
{
    // These corners lie on the plane y = 1 + 2x + z, so the height at (0.5, 0.5) is 2.5.
    const float a[3] = { 0, 1, 0 }, b[3] = { 0, 3, 2 }, c[3] = { 2, 5, 0 };
    float height = -1;
    const float inside[3] = { 0.5f, 0, 0.5f };
    ASSERT_TRUE(dtClosestHeightPointTriangle(inside, a, b, c, height));
    EXPECT_FLOAT_EQ(height, 1 + 4 * 0.25f + 2 * 0.25f);
    const float onEdge[3] = { 1, 0, 1 };
    EXPECT_TRUE(dtClosestHeightPointTriangle(onEdge, a, b, c, height));
    // Edge b-c is x + z = 2; this point sums to 2.02, well past the tolerance, while (1, 1) above
    // lies on the edge.
    const float outside[3] = { 1.01f, 0, 1.01f };
    EXPECT_FALSE(dtClosestHeightPointTriangle(outside, a, b, c, height));
    // Two equal corners leave a triangle without area, which has no height to give and must be
    // refused.
    const float flat[3] = { 1, 0, 1 };
    EXPECT_FALSE(dtClosestHeightPointTriangle(inside, a, flat, flat, height));
}

TEST(DetourCommon, ClassifiesPointsByDirection)
{
    const float low[3] = { 0, 0, 0 }, high[3] = { 4, 9, 4 };
    struct Case
    {
        float x, z;
        uint8_t side;
    };
    // The last row fixes the borders: a point on the low side (0, 0) is inside, but one on the
    // high side, x = 4 or z = 4, already belongs to the next direction.
    const Case cases[] = {
        { 5, 2, 0 }, { 5, 5, 1 }, { 2, 5, 2 }, { -1, 5, 3 }, { -1, 2, 4 }, { -1, -1, 5 }, { 2, -1, 6 }, { 5, -1, 7 },
        { 2, 2, 0xff }, { 0, 0, 0xff }, { 4, 2, 0 }, { 2, 4, 2 },
    };
    for (const Case& c : cases)
    {
        const float point[3] = { c.x, 100, c.z };
        EXPECT_EQ(classifyPoint(point, low, high), c.side) << c.x << " " << c.z;
    }
}

TEST(DetourCommon, IntegerHelpers)
{
    EXPECT_EQ(dtNextPow2(0), 1u);
    EXPECT_EQ(dtNextPow2(1), 1u);
    EXPECT_EQ(dtNextPow2(5), 8u);
    EXPECT_EQ(dtNextPow2(512), 512u);
    EXPECT_EQ(dtIlog2(1), 0u);
    EXPECT_EQ(dtIlog2(512), 9u);
    EXPECT_EQ(dtIlog2(513), 9u);
    // Truncation would give 0 here; rounding down must give -1.
    EXPECT_EQ(dtFloorToInt(-0.5f), -1);
    EXPECT_EQ(dtFloorToInt(3e9f), INT_MAX);
    EXPECT_EQ(dtFloorToInt(-3e9f), INT_MIN);
    EXPECT_EQ(dtFloorToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(dtQuantizeToU16(-3), 0);
    EXPECT_EQ(dtQuantizeToU16(12.9f), 12);
    EXPECT_EQ(dtQuantizeToU16(1e9f), 0xffff);
    EXPECT_EQ(dtOppositeTile(1), 5);
    // 6 + 4 = 10 wraps to 2 under the mask.
    EXPECT_EQ(dtOppositeTile(6), 2);
}
