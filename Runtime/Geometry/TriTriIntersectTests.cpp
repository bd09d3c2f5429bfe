/*
 * Checks IntersectTriTri against a separate double-precision reference and against positions
 * worked out by hand, and pins what the raw routine does with its coplanar flag. The reference
 * cuts the edges of both triangles with the opposite triangle: for planes that differ, a crossing
 * means the triangles intersect, and the crossings span the expected segment. Before a call to
 * IntersectTriTri the coplanar flag is preset to the opposite of the expected value, so a flag
 * left unwritten fails. The tests share no state and can run in any order.
 */
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/TriTriIntersect.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
    struct TriTriPoint { double x, y, z; };

    TriTriPoint ToDouble(const Vector3f& v) { return { v.x, v.y, v.z }; }
    TriTriPoint SubD(const TriTriPoint& a, const TriTriPoint& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
    TriTriPoint CrossD(const TriTriPoint& a, const TriTriPoint& b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
    double DotD(const TriTriPoint& a, const TriTriPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // Reference: where the segment p→q crosses triangle (a, b, c), in double precision.
    bool SegmentCrossesTriangle(const Vector3f& p, const Vector3f& q, const Vector3f& a, const Vector3f& b, const Vector3f& c, TriTriPoint* hit)
    {
        const TriTriPoint P = ToDouble(p), Q = ToDouble(q), A = ToDouble(a), B = ToDouble(b), C = ToDouble(c);
        // n is left unnormalised, since only the signs of dp and dq and their ratio are used and
        // the length of n cancels in both.
        const TriTriPoint n = CrossD(SubD(B, A), SubD(C, A));
        const double dp = DotD(n, SubD(P, A)), dq = DotD(n, SubD(Q, A));
        // Both ends strictly on one side means no crossing. dp == dq also covers a segment
        // parallel to the plane or lying in it, and keeps the division below away from zero. An
        // end exactly on the plane still counts.
        if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0) || dp == dq)
            return false;
        // With dp = 1 and dq = -3, t is 0.25: the crossing lies a quarter of the way from p to q.
        const double t = dp / (dp - dq);
        const TriTriPoint x = { P.x + (Q.x - P.x) * t, P.y + (Q.y - P.y) * t, P.z + (Q.z - P.z) * t };
        const double e0 = DotD(n, CrossD(SubD(B, A), SubD(x, A)));
        const double e1 = DotD(n, CrossD(SubD(C, B), SubD(x, B)));
        const double e2 = DotD(n, CrossD(SubD(A, C), SubD(x, C)));
        // The point is inside when it is on the same side of the three edges. Zero is accepted, so
        // a hit on an edge or corner counts as a crossing.
        if (!((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)))
            return false;
        *hit = x;
        return true;
    }

    Vector3f RandomCorner(std::mt19937& random)
    {
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        return Vector3f(coordinate(random), coordinate(random), coordinate(random));
    }

    // Projects x on the segment and clamps to its ends. A segment of zero length gives t = 0,
    // hence the distance to start, which matters when two triangles meet in a single point.
    double DistanceToSegment(const TriTriPoint& x, const Vector3f& start, const Vector3f& end)
    {
        const TriTriPoint s = ToDouble(start), e = ToDouble(end);
        const TriTriPoint d = SubD(e, s);
        const double length2 = DotD(d, d);
        double t = length2 > 0 ? DotD(SubD(x, s), d) / length2 : 0.0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const TriTriPoint closest = { s.x + d.x * t, s.y + d.y * t, s.z + d.z * t };
        const TriTriPoint off = SubD(x, closest);
        return std::sqrt(DotD(off, off));
    }
}

TEST(IntersectTriTri, AgreesWithEdgeAgainstTriangleTestsOverRandomPairs)
{
    // The fixed seed repeats the same pairs on each run with a given standard library, so the
    // round number in a failure message is enough to find the pair again.
    std::mt19937 random(162);
    int hits = 0;
    for (int round = 0; round < 20000; ++round)
    {
        const Vector3f a[3] = { RandomCorner(random), RandomCorner(random), RandomCorner(random) };
        const Vector3f b[3] = { RandomCorner(random), RandomCorner(random), RandomCorner(random) };

        std::vector<TriTriPoint> crossings;
        TriTriPoint hit;
        for (int k = 0; k < 3; ++k)
        {
            if (SegmentCrossesTriangle(a[k], a[(k + 1) % 3], b[0], b[1], b[2], &hit))
                crossings.push_back(hit);
            if (SegmentCrossesTriangle(b[k], b[(k + 1) % 3], a[0], a[1], a[2], &hit))
                crossings.push_back(hit);
        }

        // Corners lie within [-1, 1], so ends left at 99 would fail the distance checks below.
        Vector3f start(99, 99, 99), end(99, 99, 99);
        bool coplanar = true;
        const bool intersects = IntersectTriTri(a[0], a[1], a[2], b[0], b[1], b[2], &start, &end, &coplanar);
        EXPECT_FALSE(coplanar) << "round " << round;
        // An assertion rather than an expectation: the checks that follow need at least one
        // crossing to compare with.
        ASSERT_EQ(intersects, !crossings.empty()) << "round " << round;
        if (!intersects)
            continue;
        hits++;
        // The segment is the hull of the edge crossings: every crossing lies on it, and its ends
        // are crossings.
        double startError = 1e9, endError = 1e9;
        for (const TriTriPoint& crossing : crossings)
        {
            // The tolerance allows for the float arithmetic of the tested routine against the
            // double arithmetic of the reference.
            EXPECT_LT(DistanceToSegment(crossing, start, end), 1e-3) << "round " << round;
            const TriTriPoint ds = SubD(crossing, ToDouble(start)), de = SubD(crossing, ToDouble(end));
            startError = std::fmin(startError, std::sqrt(DotD(ds, ds)));
            endError = std::fmin(endError, std::sqrt(DotD(de, de)));
        }
        EXPECT_LT(startError, 1e-3) << "round " << round;
        EXPECT_LT(endError, 1e-3) << "round " << round;
    }
    // Guards against an empty success: if few pairs intersected, the segment checks above would
    // hardly run.
    EXPECT_GT(hits, 1000);
}

TEST(IntersectTriTri, ChainLinksCrossAlongTheSharedPartOfTheLine)
{
    // a in the plane z = 0, b in the plane y = 0: the line is the x axis; a covers x in [-1, 1]
    // on it, b covers x in [0, 2].
    const Vector3f a0(-1, 0, 0), a1(1, 0, 0), a2(0, 1, 0);
    // b's two slanting edges reach z = 0 halfway up, at x = 0.5 and x = 1.5. The overlap with a's
    // [-1, 1] is therefore [0.5, 1], the values expected below.
    const Vector3f b0(0, 0, -1), b1(2, 0, -1), b2(1, 0, 1);
    Vector3f start, end;
    bool coplanar = true;
    ASSERT_TRUE(IntersectTriTri(a0, a1, a2, b0, b1, b2, &start, &end, &coplanar));
    EXPECT_FALSE(coplanar);
    // Which end comes first is not part of the contract, so the ends are sorted before comparing.
    const float low = std::fmin(start.x, end.x), high = std::fmax(start.x, end.x);
    EXPECT_NEAR(low, 0.5f, 1e-5f);
    EXPECT_NEAR(high, 1.0f, 1e-5f);
    EXPECT_NEAR(start.y, 0.0f, 1e-6f);
    EXPECT_NEAR(start.z, 0.0f, 1e-6f);
}

TEST(IntersectTriTri, SpecialPositions)
{
    struct Case
    {
        const char* name;
        Vector3f a[3];
        Vector3f b[3];
        bool intersects;
        bool coplanar;
        bool segmentWritten;
    };
    // In the first case a's normal is (0, 0, 4), so the corner at z = 1e-7 has the scaled distance
    // 4e-7. In the last case b lies in the plane y = 5 while a stays at y <= 1, so a is wholly on
    // one side of it.
    const Case cases[] = {
        { "corner touching the inside within the tolerance (distance 4e-7 with the unnormalised normal)", { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 2, 0 } },
            { { 0.5f, 0.5f, 1e-7f }, { 0.5f, 1, 1 }, { 1, 0.5f, 1 } }, true, false, true },
        { "coplanar overlapping", { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 2, 0 } }, { { 0.5f, 0.5f, 0 }, { 3, 0.5f, 0 }, { 0.5f, 3, 0 } }, true, true, false },
        { "coplanar, one inside the other", { { 0, 0, 0 }, { 4, 0, 0 }, { 0, 4, 0 } }, { { 0.5f, 0.5f, 0 }, { 1, 0.5f, 0 }, { 0.5f, 1, 0 } }, true, true, false },
        { "coplanar disjoint", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 3, 3, 0 }, { 4, 3, 0 }, { 3, 4, 0 } }, false, true, false },
        { "parallel planes", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 0, 1 }, { 1, 0, 1 }, { 0, 1, 1 } }, false, false, false },
        { "planes cross, triangles apart", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 5, 5, -1 }, { 6, 5, -1 }, { 5, 5, 1 } }, false, false, false },
    };
    for (const Case& c : cases)
    {
        const Vector3f untouched(42, 42, 42);
        Vector3f start = untouched, end = untouched;
        bool coplanar = !c.coplanar;
        EXPECT_EQ(IntersectTriTri(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2], &start, &end, &coplanar), c.intersects) << c.name;
        EXPECT_EQ(coplanar, c.coplanar) << c.name;
        // Only start is compared: a segment counts as written once start differs from (42, 42,
        // 42).
        EXPECT_EQ(!(start == untouched), c.segmentWritten) << c.name;
        // The touching case meets in one point, so both ends must land on the same position. The
        // coplanar names do not begin with "corner" and skip this.
        if (c.segmentWritten && std::string(c.name).find("corner") == 0)
        {
            EXPECT_TRUE(CompareApproximately(start, Vector3f(0.5f, 0.5f, 0), 1e-5f)) << c.name;
            EXPECT_TRUE(CompareApproximately(end, Vector3f(0.5f, 0.5f, 0), 1e-5f)) << c.name;
        }
    }
}

TEST(IntersectTriTri, ParallelTrianglesLeaveTheRawFlagUnwritten)
{
    const float a0[3] = { 0, 0, 0 }, a1[3] = { 1, 0, 0 }, a2[3] = { 0, 1, 0 };
    const float b0[3] = { 0, 0, 1 }, b1[3] = { 1, 0, 1 }, b2[3] = { 0, 1, 1 };
    // 7 is neither 0 nor 1, so finding it afterwards shows the flag was not written. All corners
    // of b are at height 1 above a, which ends the test before the flag is reached.
    int coplanar = 7;
    float start[3], end[3];
    EXPECT_EQ(tri_tri_intersect_with_isectline(a0, a1, a2, b0, b1, b2, &coplanar, start, end), 0);
    EXPECT_EQ(coplanar, 7);
}
