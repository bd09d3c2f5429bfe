/*
 * Checks the intersection tests in two ways. Table-driven tests pin the exact answer for touching,
 * parallel, degenerate and overflowing input, where a rule rather than rounding decides. The
 * fixture tests draw random shapes and compare the result with a slower reference: samples along
 * the ray, double-precision algebra, box corners, a dense grid over the triangle, or the one-box
 * form of a batch call. Where a reference is inconclusive near a boundary, the iteration asserts
 * little or nothing. The counters checked at the end of such a test therefore keep it from passing
 * without having compared enough real hits and misses.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Serves as the start value for running minima and maxima, and as a coordinate of unbounded boxes
// in the batch test.
const float kInf = Vector3f::infinity;

// A box from -1 to 1 on every axis.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

// GoogleTest builds a new fixture object for each test, so every test starts from the same
// generator state whatever ran before it. The iteration number in a failure message therefore
// names the same shapes on a rerun with the same toolchain. Adding, removing or reordering a draw
// inside a loop changes all the later iterations of that test.
class IntersectionReference : public ::testing::Test
{
protected:
    // The only state the helpers share; each random value advances it.
    std::mt19937 m_Random{ 1161 };

    // The distribution object lives for one call only, so no value cached in it can carry over to
    // a call with another range.
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }
    // Fills a cube rather than a ball: each component lies within the range, so the length can
    // reach about 1.73 times the range.
    Vector3f RandomVector(float range) { return Vector3f(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)); }
    // Every other ray is aimed near the target so that hits and misses both come up often.
    Ray RandomRay(int iteration, const Vector3f& target, float spread)
    {
        // Drawn before the branch, so both kinds of ray start anywhere in the same cube.
        const Vector3f origin = RandomVector(10);
        if (iteration % 2 == 0)
            return Ray(origin, RandomDirection());
        // The aim point is off the target by up to spread on each axis, so an aimed ray can still
        // pass beside a small shape.
        const Vector3f aim = target + RandomVector(spread) - origin;
        const float length = Magnitude(aim);
        // An aim point almost on top of the origin gives no usable direction, and dividing by its
        // length could yield infinities or NaN, so a random direction replaces it. Both paths give
        // unit length, which the ray-sphere test requires and which makes t a plain distance in
        // the sampling tests.
        return Ray(origin, length > 0.01f ? aim / length : RandomDirection());
    }
    // Rejection sampling: points of the cube outside the unit ball are thrown away, since keeping
    // them would favour directions towards the cube's corners. Normalizing the rest gives
    // directions spread evenly over the sphere.
    Vector3f RandomDirection()
    {
        // Roughly half of the draws are accepted (the ball fills about 52% of the cube), so the
        // loop ends after a few rounds. The lower limit of 0.1 keeps the division away from tiny
        // lengths.
        for (;;)
        {
            const Vector3f v = RandomVector(1);
            const float length = Magnitude(v);
            if (length > 0.1f && length <= 1.0f)
                return v / length;
        }
    }
};

// Walks the ray in small steps and reports whether any sample lies inside: the answer that
// the exact tests must agree with wherever the samples are conclusive.
template<class Inside>
bool SampledHit(const Ray& ray, float length, float step, Inside inside)
{
    // Samples start at the origin and only go forward, so a shape behind the ray is never found. A
    // crossing shorter than step can fall between two samples, which is why callers test a shrunk
    // and a grown shape instead of the exact one.
    for (float t = 0; t <= length; t += step)
        if (inside(ray.GetPoint(t)))
            return true;
    // Means only that no sample was inside, not that the ray misses the shape.
    return false;
}
} // namespace

TEST(Intersection, RayAABBCases)
{
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        // Compared only when hit is true; the zeros in the rows that miss are fillers.
        float nearDistance, farDistance;
    };
    // Distances count in multiples of the direction: from x = -5 with direction 2 the faces at -1
    // and 1 are reached at 4 / 2 = 2 and 6 / 2 = 3. The ray passing beside spans 2 to 4 on x and 0
    // to 2 on y; the spans share just t = 2, and that touch of an edge is a hit. In the diagonal
    // miss y ends at 1.9 / 1.2, about 1.58, before x begins at 2. The inverse of 1e-40 exceeds the
    // float range and becomes infinite.
    const Case cases[] = {
        { "straight through", Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), true, 4, 6 },
        { "distances in multiples of the direction", Ray(Vector3f(-5, 0, 0), Vector3f(2, 0, 0)), true, 2, 3 },
        { "origin inside gives a negative near", Ray(Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0)), true, -1.5f, 0.5f },
        { "pointing away misses", Ray(Vector3f(-5, 0, 0), Vector3f(-1, 0, 0)), false, 0, 0 },
        { "parallel in the face plane crossing the face", Ray(Vector3f(-5, 1, 0), Vector3f(1, 0, 0)), true, 4, 6 },
        { "parallel outside the slab", Ray(Vector3f(-5, 1.5f, 0), Vector3f(1, 0, 0)), false, 0, 0 },
        { "parallel with origin on a face of the slab", Ray(Vector3f(-1, -5, 0), Vector3f(0, 1, 0)), true, 4, 6 },
        { "diagonal through the corner region", Ray(Vector3f(-3, -3, -3), Vector3f(1, 1, 1)), true, 2, 4 },
        { "diagonal passing beside", Ray(Vector3f(-3, -1, 0), Vector3f(1, 1, 0)), true, 2, 2 },
        { "diagonal missing", Ray(Vector3f(-3, -0.9f, 0), Vector3f(1, 1.2f, 0)), false, 0, 0 },
        // A zero direction is not a ray: no hit, whether the origin is outside or inside.
        { "zero direction outside", Ray(Vector3f(5, 5, 5), Vector3f(0, 0, 0)), false, 0, 0 },
        { "zero direction inside", Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), false, 0, 0 },
        { "negative zero direction outside", Ray(Vector3f(5, 5, 5), Vector3f(-0.0f, -0.0f, -0.0f)), false, 0, 0 },
        { "direction whose inverses overflow", Ray(Vector3f(5, 5, 5), Vector3f(1e-40f, 1e-40f, 1e-40f)), false, 0, 0 },
        { "overflowing direction towards the box", Ray(Vector3f(5, 5, 5), Vector3f(-1e-40f, -1e-40f, -1e-40f)), false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        // Start values that no row expects, so a write on a miss shows up below.
        float nearDistance = 123, farDistance = 456;
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitBox, &nearDistance, &farDistance), c.hit) << c.name;
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitBox), c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_NEAR(nearDistance, c.nearDistance, 1e-5f) << c.name;
            EXPECT_NEAR(farDistance, c.farDistance, 1e-5f) << c.name;
            // The overload with one output must return exactly the same near distance, hence an
            // equality check without a tolerance.
            float onlyNear = 0;
            EXPECT_TRUE(IntersectRayAABB(c.ray, kUnitBox, &onlyNear)) << c.name;
            EXPECT_EQ(onlyNear, nearDistance) << c.name;
        }
        else
        {
            EXPECT_EQ(nearDistance, 123) << c.name << ": distances are written only on a hit";
            EXPECT_EQ(farDistance, 456) << c.name;
        }
    }
}

TEST_F(IntersectionReference, RayAABBAgreesWithSampling)
{
    // The length covers every possible hit: origin and box centre differ by at most 15 per axis
    // and the grown extent adds 3.02, so the farthest point is about 31.2 away, less than 40. The
    // margin is four steps wide, so a ray that touches the real box stays inside the grown one
    // long enough to be sampled.
    const float kStep = 0.005f, kMargin = 0.02f, kLength = 40;
    int hits = 0, misses = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const AABB box(RandomVector(5), Vector3f(Uniform(0.2f, 3), Uniform(0.2f, 3), Uniform(0.2f, 3)));
        const Ray ray = RandomRay(i, box.m_Center, 3);
        // A sample inside the shrunk box proves a hit, and no sample inside the grown box proves a
        // miss. Rays that only pass through the shell between the two are left undecided. The
        // smallest extent, 0.2, still leaves 0.18 after shrinking, so the shrunk box never turns
        // inside out.
        const AABB shrunk(box.m_Center, box.m_Extent - Vector3f(kMargin, kMargin, kMargin));
        const AABB grown(box.m_Center, box.m_Extent + Vector3f(kMargin, kMargin, kMargin));
        float nearDistance = 0, farDistance = 0;
        const bool hit = IntersectRayAABB(ray, box, &nearDistance, &farDistance);
        if (SampledHit(ray, kLength, kStep, [&](const Vector3f& p) { return shrunk.IsInside(p); }))
        {
            ++hits;
            ASSERT_TRUE(hit) << "iteration " << i;
            // Both distances lie on the surface; the entry is behind the origin only from inside.
            ASSERT_LT(CalculateSqrDistance(ray.GetPoint(nearDistance), grown), 1e-6f) << "iteration " << i;
            // Together with the check above, this confines the entry point to the thin shell
            // around the surface: at most 0.001 outside the grown box, and not within the shrunk
            // one.
            ASSERT_FALSE(shrunk.IsInside(ray.GetPoint(nearDistance))) << "iteration " << i;
            ASSERT_FALSE(shrunk.IsInside(ray.GetPoint(farDistance))) << "iteration " << i;
            ASSERT_EQ(nearDistance < 0, box.IsInside(ray.GetOrigin())) << "iteration " << i;
        }
        else if (!SampledHit(ray, kLength, kStep, [&](const Vector3f& p) { return grown.IsInside(p); }))
        {
            ++misses;
            ASSERT_FALSE(hit) << "iteration " << i;
        }
    }
    // Without these counts the test would still pass if the random setup drifted so far that
    // almost every iteration was undecided or of one kind.
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
}

TEST(Intersection, RayTriangleCases)
{
    // A right triangle in the plane z = 0 whose hypotenuse is the line x + y = 1, so a ray along z
    // can be judged by its x and y alone.
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        float t;
    };
    // On the hypotenuse 0.5 + 0.5 = 1 still hits, while 0.6 + 0.6 = 1.2 is outside. From z = 2
    // with direction -4 the distance is 2 / 4 = 0.5. The ray lying in the plane does run across
    // the triangle, yet counts as a miss because it is parallel to it.
    const Case cases[] = {
        { "through the middle", Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -1)), true, 2 },
        { "from behind", Ray(Vector3f(0.25f, 0.25f, -2), Vector3f(0, 0, 1)), true, 2 },
        { "distance in multiples of the direction", Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -4)), true, 0.5f },
        { "through an edge", Ray(Vector3f(0.5f, 0, 1), Vector3f(0, 0, -1)), true, 1 },
        { "through the hypotenuse", Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), true, 1 },
        { "through a corner", Ray(Vector3f(1, 0, 1), Vector3f(0, 0, -1)), true, 1 },
        { "beside the triangle", Ray(Vector3f(0.6f, 0.6f, 1), Vector3f(0, 0, -1)), false, 0 },
        { "in the triangle's plane", Ray(Vector3f(-1, 0.25f, 0), Vector3f(1, 0, 0)), false, 0 },
        { "starting on the triangle", Ray(Vector3f(0.25f, 0.25f, 0), Vector3f(0, 0.3f, 1)), true, 0 },
        { "triangle behind the origin", Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, 1)), false, 0 },
        { "zero direction", Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, 0)), false, 0 },
    };
    for (const Case& c2 : cases)
    {
        // A hit never has a negative distance, so -7 can only survive if nothing was written.
        float t = -7;
        EXPECT_EQ(IntersectRayTriangle(c2.ray, a, b, c, &t), c2.hit) << c2.name;
        EXPECT_EQ(IntersectRayTriangle(c2.ray, a, b, c), c2.hit) << c2.name;
        if (c2.hit)
            EXPECT_NEAR(t, c2.t, 1e-6f) << c2.name;
        else
            EXPECT_EQ(t, -7) << c2.name;
    }
    // Three equal corners span no area and have no normal, so even a ray straight through the
    // point must miss.
    const Vector3f same(2, 2, 2);
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(2, 2, 5), Vector3f(0, 0, -1)), same, same, same)) << "degenerate triangle";
}

TEST_F(IntersectionReference, RayTriangleAgreesWithDoublePrecision)
{
    int hits = 0, misses = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const Vector3f a = RandomVector(3), b = RandomVector(3), c = RandomVector(3);
        // Odd iterations aim near the centroid, since a random ray seldom meets a triangle this
        // small.
        const Ray ray = RandomRay(i, (a + b + c) / 3.0f, 1.5f);

        // The plane crossing and barycentric coordinates in double precision.
        const double e1[3] = { (double)b.x - a.x, (double)b.y - a.y, (double)b.z - a.z };
        const double e2[3] = { (double)c.x - a.x, (double)c.y - a.y, (double)c.z - a.z };
        // The cross product of two edges; its length is twice the area of the triangle.
        const double n[3] = { e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] };
        const double nLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double den = n[0] * ray.m_Direction.x + n[1] * ray.m_Direction.y + n[2] * ray.m_Direction.z;
        // Skips slivers with an area below 0.005 and rays within about 0.6 degrees of the plane.
        // The direction has unit length, so den / nLength is the sine of the angle between ray and
        // plane. Beyond these limits rounding in single precision could decide the answer.
        if (nLength < 1e-2 || std::fabs(den) < 1e-2 * nLength)
            continue;
        const double toA[3] = { (double)a.x - ray.m_Origin.x, (double)a.y - ray.m_Origin.y, (double)a.z - ray.m_Origin.z };
        // Reversing the normal changes the sign of both numerator and denominator, so the winding
        // of the triangle does not matter.
        const double t = (n[0] * toA[0] + n[1] * toA[1] + n[2] * toA[2]) / den;
        const double p[3] = { ray.m_Origin.x + t * ray.m_Direction.x - a.x, ray.m_Origin.y + t * ray.m_Direction.y - a.y, ray.m_Origin.z + t * ray.m_Direction.z - a.z };
        // The dot products set up two equations for p = u * e1 + v * e2, solved below by Cramer's
        // rule. With e1 = (1, 0, 0), e2 = (0, 1, 0) and p = (0.25, 0.25, 0), d00 and d11 are 1,
        // d01 is 0, and u and v both come out as 0.25.
        const double d00 = e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2];
        const double d01 = e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2];
        const double d11 = e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2];
        const double d20 = p[0] * e1[0] + p[1] * e1[1] + p[2] * e1[2];
        const double d21 = p[0] * e2[0] + p[1] * e2[1] + p[2] * e2[2];
        // Equals the squared length of n, so the skip above has already ruled out a division by
        // zero.
        const double denom = d00 * d11 - d01 * d01;
        const double u = (d11 * d20 - d01 * d21) / denom;
        const double v = (d00 * d21 - d01 * d20) / denom;
        const double kMargin = 1e-3;
        // Inside needs all four conditions, outside just one. A point within the margin of an
        // edge, or a t close to 0, satisfies neither and is not judged.
        const bool clearlyInside = u > kMargin && v > kMargin && u + v < 1 - kMargin && t > kMargin;
        const bool clearlyOutside = u < -kMargin || v < -kMargin || u + v > 1 + kMargin || t < -kMargin;

        float ourT = 0;
        const bool hit = IntersectRayTriangle(ray, a, b, c, &ourT);
        if (clearlyInside)
        {
            ++hits;
            ASSERT_TRUE(hit) << "iteration " << i;
            // The tolerance grows with distance: 0.001 near the origin, 0.011 at t = 10.
            ASSERT_NEAR(ourT, t, 1e-3 * (1 + std::fabs(t))) << "iteration " << i;
        }
        else if (clearlyOutside)
        {
            ++misses;
            ASSERT_FALSE(hit) << "iteration " << i;
        }
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
}

TEST(Intersection, RayAndSegmentAgainstPlane)
{
    // The plane stores normal and d with normal * p + d = 0, so d = -1 puts it at y = 1.
    const Plane ground(Vector3f(0, 1, 0), -1); // y = 1, inner side above
    struct RayCase
    {
        const char* name;
        Ray ray;
        bool hit;
        // Kept apart from hit because a distance is also written when the plane lies behind the
        // origin or passes through it.
        bool written;
        float t;
    };
    // From y = 5 the signed distance is 4, so direction -2 arrives at t = 2 and direction +1 gives
    // t = -4. An origin on the plane writes 0 but is no hit. A slope of 5e-7 already counts as
    // parallel and leaves the output alone.
    const RayCase rayCases[] = {
        { "hit in front", Ray(Vector3f(0, 5, 0), Vector3f(0, -2, 0)), true, true, 2 },
        { "origin on the plane", Ray(Vector3f(3, 1, 0), Vector3f(0, -1, 0)), false, true, 0 },
        { "pointing away writes a negative distance", Ray(Vector3f(0, 5, 0), Vector3f(0, 1, 0)), false, true, -4 },
        { "parallel", Ray(Vector3f(0, 5, 0), Vector3f(1, 0, 0)), false, false, 0 },
        { "almost parallel", Ray(Vector3f(0, 5, 0), Vector3f(1, 5e-7f, 0)), false, false, 0 },
    };
    for (const RayCase& c : rayCases)
    {
        float t = 99;
        EXPECT_EQ(IntersectRayPlane(c.ray, ground, &t), c.hit) << c.name;
        if (c.written)
            EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
        else
            EXPECT_EQ(t, 99) << c.name;
    }

    struct SegmentCase
    {
        const char* name;
        Vector3f start, end;
        bool hit;
        Vector3f point;
    };
    // In the crossing row the ends are at distances 2 and -2, so the plane is met at 2 / 4 = half
    // the way, (1, 1, 0). A segment lying in the plane has no single crossing point and counts as
    // a miss, although both of its ends are on the plane.
    const SegmentCase segmentCases[] = {
        { "crossing", Vector3f(0, 3, 0), Vector3f(2, -1, 0), true, Vector3f(1, 1, 0) },
        { "start on the plane", Vector3f(4, 1, 4), Vector3f(0, 3, 0), true, Vector3f(4, 1, 4) },
        { "end on the plane", Vector3f(0, 3, 0), Vector3f(0, 1, 0), true, Vector3f(0, 1, 0) },
        { "stopping short", Vector3f(0, 3, 0), Vector3f(0, 2, 0), false, Vector3f::zero },
        { "in the plane", Vector3f(0, 1, 0), Vector3f(5, 1, 0), false, Vector3f::zero },
    };
    for (const SegmentCase& c : segmentCases)
    {
        Vector3f point(99, 99, 99);
        EXPECT_EQ(IntersectSegmentPlane(c.start, c.end, ground, &point), c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_NEAR(point.x, c.point.x, 1e-6f) << c.name;
            EXPECT_NEAR(point.y, c.point.y, 1e-6f) << c.name;
            EXPECT_NEAR(point.z, c.point.z, 1e-6f) << c.name;
        }
        else
        {
            EXPECT_EQ(point, Vector3f(99, 99, 99)) << c.name;
        }
    }
}

TEST_F(IntersectionReference, RayAndSegmentAgainstPlaneAgreeWithSignedDistances)
{
    int hits = 0, misses = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Normals between 0.5 and 2 long scale the signed distances, but neither their signs nor
        // the ratio that gives t, so the tests must not rely on unit normals.
        const Plane plane(RandomDirection() * Uniform(0.5f, 2), Uniform(-5, 5));
        const Vector3f start = RandomVector(10), end = RandomVector(10);
        const double startDistance = (double)plane.normal.x * start.x + (double)plane.normal.y * start.y + (double)plane.normal.z * start.z + plane.d;
        const double endDistance = (double)plane.normal.x * end.x + (double)plane.normal.y * end.y + (double)plane.normal.z * end.z + plane.d;
        // So close to the plane, single-precision rounding could put an end on the other side, so
        // such pairs are not compared.
        if (std::fabs(startDistance) < 1e-3 || std::fabs(endDistance) < 1e-3)
            continue;

        // The segment meets the plane exactly when its ends lie on different sides.
        const bool crosses = (startDistance < 0) != (endDistance < 0);
        Vector3f point;
        ASSERT_EQ(IntersectSegmentPlane(start, end, plane, &point), crosses) << "iteration " << i;
        if (crosses)
        {
            ASSERT_NEAR(plane.GetDistanceToPoint(point), 0.0f, 1e-3f) << "iteration " << i;
        }

        // The ray from start through end hits in front exactly when it heads towards the plane.
        const Ray ray(start, end - start);
        float t = 0;
        // Here t = 1 is the segment's end. Distances 4 and 1 approach the plane and meet it at 4 /
        // 3; 4 and -6 cross it at 0.4; 1 and 4 lead away and give -1 / 3.
        const bool towards = std::fabs(endDistance) < std::fabs(startDistance) || crosses;
        ASSERT_EQ(IntersectRayPlane(ray, plane, &t), towards) << "iteration " << i;
        // Checked for misses as well, since the distance is written for every ray that is not
        // parallel.
        ASSERT_NEAR(t, startDistance / (startDistance - endDistance), 1e-3 * (1 + std::fabs(t))) << "iteration " << i;
        (towards ? hits : misses)++;
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST(Intersection, RaySphereCases)
{
    const Sphere sphere(Vector3f(0, 0, 5), 2);
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        float entry, exit;
    };
    // The sphere spans z = 3 to 7. From its centre the entry lies 2 behind the origin and the exit
    // 2 ahead. At x = 2 the ray meets the surface in a single point, so entry and exit are both 5
    // and touching is a hit; x = 2.1 is beyond the radius.
    const Case cases[] = {
        { "through the centre", Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), true, 3, 7 },
        { "from inside", Ray(Vector3f(0, 0, 5), Vector3f(1, 0, 0)), true, -2, 2 },
        { "grazing", Ray(Vector3f(2, 0, 0), Vector3f(0, 0, 1)), true, 5, 5 },
        { "passing beside", Ray(Vector3f(2.1f, 0, 0), Vector3f(0, 0, 1)), false, 0, 0 },
        { "sphere behind", Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        float entry = 11, exit = 12;
        EXPECT_EQ(IntersectRaySphere(c.ray, sphere), c.hit) << c.name;
        EXPECT_EQ(IntersectRaySphere(c.ray, sphere, &entry, &exit), c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_NEAR(entry, c.entry, 1e-5f) << c.name;
            EXPECT_NEAR(exit, c.exit, 1e-5f) << c.name;
        }
        else
        {
            EXPECT_EQ(entry, 11) << c.name;
        }
    }
}

TEST_F(IntersectionReference, RaySphereAgreesWithSampling)
{
    const float kStep = 0.005f, kMargin = 0.02f, kLength = 40;
    int hits = 0, misses = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const Sphere sphere(RandomVector(5), Uniform(0.3f, 3));
        const Ray ray = RandomRay(i, sphere.GetCenter(), 3);
        const float inner = sphere.GetRadius() - kMargin, outer = sphere.GetRadius() + kMargin;
        // Builds the predicate for one radius. The inner lambda copies radius, because that
        // parameter is gone once the outer call returns; the sphere can be held by reference
        // because it lives until the end of the iteration.
        auto within = [&](float radius) { return [&sphere, radius](const Vector3f& p) { return SqrMagnitude(p - sphere.GetCenter()) <= radius * radius; }; };
        float entry = 0, exit = 0;
        const bool hit = IntersectRaySphere(ray, sphere, &entry, &exit);
        // Compared before the sampling, so the two overloads must also agree on the grazing rays
        // that sampling leaves undecided.
        ASSERT_EQ(IntersectRaySphere(ray, sphere), hit) << "iteration " << i;
        if (SampledHit(ray, kLength, kStep, within(inner)))
        {
            ++hits;
            ASSERT_TRUE(hit) << "iteration " << i;
            // The near and far points are checked by their distance from the centre, without
            // solving for the distances a second time.
            ASSERT_NEAR(Magnitude(ray.GetPoint(entry) - sphere.GetCenter()), sphere.GetRadius(), 1e-3f) << "iteration " << i;
            ASSERT_NEAR(Magnitude(ray.GetPoint(exit) - sphere.GetCenter()), sphere.GetRadius(), 1e-3f) << "iteration " << i;
        }
        else if (!SampledHit(ray, kLength, kStep, within(outer)))
        {
            ++misses;
            ASSERT_FALSE(hit) << "iteration " << i;
        }
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
}

TEST(Intersection, TouchingIsStrictOrInclusive)
{
    struct Case
    {
        const char* name;
        bool strict, inclusive;
    };
    const AABB left(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The touching setups are chosen so that float holds the deciding numbers exactly: on x the
    // centres are 2 apart and the extents add up to 1 + 1 = 2. Only such equality separates the
    // strict from the inclusive form.
    const AABB sharingFace(Vector3f(2, 0.5f, 0), Vector3f(1, 1, 1));
    const AABB overlapping(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1));
    const AABB apart(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1));
    // Overlaps on x and y, so a test that left out the last axis would report a hit.
    const AABB separatedOnZOnly(Vector3f(0, 0, 3), Vector3f(1, 1, 1));
    const Sphere unit(Vector3f(0, 0, 0), 1);
    // The centres are 3 apart and the radii add up to 1 + 2 = 3; the overlapping sphere below is
    // 2.9 away.
    const Sphere touchingSphere(Vector3f(0, 3, 0), 2);
    const Sphere overlappingSphere(Vector3f(0, 2.9f, 0), 2);
    // The nearest point of the box is (1, 0, 0), at a distance of 2, which equals the radius.
    const Sphere onBoxFace(Vector3f(3, 0, 0), 2);
    const Sphere intoBoxFace(Vector3f(2.9f, 0, 0), 2);
    const Case cases[] = {
        { "boxes sharing a face", IntersectAABBAABB(left, sharingFace), IntersectAABBAABBInclusive(left, sharingFace) },
        { "overlapping boxes", IntersectAABBAABB(left, overlapping), IntersectAABBAABBInclusive(left, overlapping) },
        { "boxes apart", IntersectAABBAABB(left, apart), IntersectAABBAABBInclusive(left, apart) },
        { "boxes apart on z only", IntersectAABBAABB(left, separatedOnZOnly), IntersectAABBAABBInclusive(left, separatedOnZOnly) },
        { "spheres touching at a point", IntersectSphereSphere(unit, touchingSphere), IntersectSphereSphereInclusive(unit, touchingSphere) },
        { "overlapping spheres", IntersectSphereSphere(unit, overlappingSphere), IntersectSphereSphereInclusive(unit, overlappingSphere) },
        { "sphere touching a box face", IntersectAABBSphere(left, onBoxFace), IntersectAABBSphereInclusive(left, onBoxFace) },
        { "sphere into a box face", IntersectAABBSphere(left, intoBoxFace), IntersectAABBSphereInclusive(left, intoBoxFace) },
    };
    // Paired with the cases by index, strict first. A new case needs its row at the same position,
    // because the loop takes its length from cases alone.
    const bool expected[][2] = { { false, true }, { true, true }, { false, false }, { false, false }, { false, true }, { true, true }, { false, true }, { true, true } };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        EXPECT_EQ(cases[i].strict, expected[i][0]) << cases[i].name << " (strict)";
        EXPECT_EQ(cases[i].inclusive, expected[i][1]) << cases[i].name << " (inclusive)";
    }
}

TEST(Intersection, BoxAgainstPlanesAndMasks)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Inner side x >= 1: the box touches it from outside (distance + radius = 0) and stays.
    const Plane touching(Vector3f(1, 0, 0), -1);
    // The box centre is at -1.5 and the box reaches 1 towards the plane, so its nearest point is
    // still at -0.5 and the box is culled. Scaled by 4 the sum is -6 + 4 = -2, with the same sign.
    const Plane culling(Vector3f(1, 0, 0), -1.5f);
    const Plane keeping(Vector3f(0, 1, 0), 10);
    EXPECT_TRUE(IntersectAABBFrustum(box, &touching, 1)) << "touching from outside is not culled";
    EXPECT_FALSE(IntersectAABBFrustum(box, &culling, 1));
    // A plane with a non-unit normal decides the same.
    const Plane scaledCulling(Vector3f(4, 0, 0), -6);
    EXPECT_FALSE(IntersectAABBFrustum(box, &scaledCulling, 1));

    // More planes than a 32-bit mask has bits. Each block below puts one culling plane among
    // planes that keep the box, so the result tells whether that index was looked at.
    Plane planes[40];
    for (Plane& plane : planes)
        plane = keeping;
    EXPECT_TRUE(IntersectAABBFrustum(box, planes, 0)) << "empty mask";

    planes[5] = culling;
    EXPECT_FALSE(TestPlanesAABB(planes, 6, box)) << "six planes test all six";
    EXPECT_FALSE(IntersectAABBFrustumFull(box, planes));
    EXPECT_FALSE(IntersectAABBPlaneBounds(box, planes, 6));
    // The count stops just before index 5, so the culling plane must not be read.
    EXPECT_TRUE(IntersectAABBPlaneBounds(box, planes, 5));
    EXPECT_TRUE(IntersectAABBFrustum(box, planes, 0x1F)) << "plane 5 not selected";
    EXPECT_FALSE(IntersectAABBFrustum(box, planes, 0x20));
    // With nothing to reject it, a box is kept; a negative count behaves like zero.
    EXPECT_TRUE(TestPlanesAABB(planes, 0, box)) << "no planes";
    EXPECT_TRUE(TestPlanesAABB(planes, -3, box)) << "negative count";
    EXPECT_TRUE(IntersectAABBPlaneBounds(box, planes, 0));
    // Put back before the next block, as otherwise plane 5 would cull the box there and hide
    // whether index 31 takes part.
    planes[5] = keeping;

    planes[31] = culling;
    EXPECT_FALSE(IntersectAABBFrustum(box, planes, 0x80000000u)) << "bit 31 names plane 31";
    EXPECT_FALSE(IntersectAABBFrustum(box, planes, 0xFFFFFFFFu));
    // A count of 32 must select all the bits. Shifting a 32-bit value by 32 is undefined in C++,
    // so this count is an edge case for anything that builds a mask from a count.
    EXPECT_FALSE(TestPlanesAABB(planes, 32, box));
    planes[31] = keeping;

    // Planes past index 31 cannot be named, so only the first 32 take part.
    planes[33] = culling;
    EXPECT_TRUE(TestPlanesAABB(planes, 40, box));
    // This form takes a count instead of a mask and does see plane 33.
    EXPECT_FALSE(IntersectAABBPlaneBounds(box, planes, 40));
}

TEST_F(IntersectionReference, BoxAgainstPlanesAgreesWithCorners)
{
    int culled = 0, kept = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const AABB box(RandomVector(5), Vector3f(Uniform(0.1f, 2), Uniform(0.1f, 2), Uniform(0.1f, 2)));
        Plane planes[6];
        for (Plane& plane : planes)
            plane = Plane(RandomDirection(), Uniform(-3, 6));
        Vector3f corners[8];
        box.GetVertices(corners);
        bool ambiguous = false;
        bool anyPlaneHasAllCornersOutside = false;
        for (const Plane& plane : planes)
        {
            // The corner farthest along the normal decides: if even that one has a negative
            // distance, the whole box is outside this plane.
            float largest = -kInf;
            for (const Vector3f& corner : corners)
                largest = std::max(largest, plane.GetDistanceToPoint(corner));
            // The farthest corner almost touches the plane, so rounding could tip the answer
            // either way; the whole box is skipped.
            if (std::fabs(largest) < 1e-4f)
                ambiguous = true;
            if (largest < 0)
                anyPlaneHasAllCornersOutside = true;
        }
        if (ambiguous)
            continue;
        (anyPlaneHasAllCornersOutside ? culled : kept)++;
        ASSERT_EQ(TestPlanesAABB(planes, 6, box), !anyPlaneHasAllCornersOutside) << "iteration " << i;
        // A box can miss the region common to all six planes and still be kept, because no single
        // plane has it wholly outside. The reference applies the same rule, one plane at a time.
        ASSERT_EQ(IntersectAABBFrustumFull(box, planes), !anyPlaneHasAllCornersOutside) << "iteration " << i;
    }
    EXPECT_GT(culled, 100);
    EXPECT_GT(kept, 100);
}

// The batch form must give exactly the boxes the one-box test accepts, for every plane count it
// groups differently (none, part of a group of four, whole groups, past its groups) and for boxes
// on plane boundaries, with zero, infinite and NaN coordinates.
TEST_F(IntersectionReference, BoxesInsidePlanesMatchTheOneBoxTest)
{
    const float kNaN = std::nanf("");
    std::vector<AABB> boxes;
    for (int i = 0; i < 3000; ++i)
    {
        Vector3f center = RandomVector(5);
        Vector3f extent(Uniform(0, 2), Uniform(0, 2), Uniform(0, 2));
        // Four boxes in ten are special: flat on x with a whole-number centre, so they can lie
        // exactly on the planes x = 0 and x = 1 used below; infinite in y, with either sign; NaN
        // or infinite extent; and a centre of mixed signed zeros. The other six stay random.
        switch (i % 10)
        {
            case 0: center.x = std::round(center.x); extent.x = 0.0f; break;
            case 1: center.y = i % 20 == 1 ? kInf : -kInf; break;
            case 2: extent.z = i % 20 == 2 ? kNaN : kInf; break;
            case 3: center = Vector3f(-0.0f, 0.0f, -0.0f); break;
            default: break;
        }
        boxes.push_back(AABB(center, extent));
    }
    for (int planeCount : { 0, 1, 3, 4, 6, 8, 10, 33 })
    {
        std::vector<Plane> planes;
        for (int p = 0; p < planeCount; ++p)
        {
            Plane plane(RandomDirection(), Uniform(-3, 6));
            // Every fifth plane is special. Index 9 is x = 0, and 19 and 29 are x = 1. Even
            // indices get a zero normal: 4 and 14 with d = -1, which puts any finite box at
            // distance -1, and 24 with d = 0.
            if (p % 5 == 4)
                plane = Plane(Vector3f(p % 2 ? 1.0f : -0.0f, 0.0f, 0.0f), p % 3 == 0 ? 0.0f : -1.0f);
            planes.push_back(plane);
        }
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < (int32_t)boxes.size(); ++i)
            if (IntersectAABBPlaneBounds(boxes[i], planes.data(), planeCount))
                expected.push_back(i);
        // Sized for every box before the call, since the function needs room for count indices,
        // then cut down to the number returned. Comparing whole vectors checks the order as well
        // as the set. With no planes, planes.data() may be null, so the count alone has to prevent
        // a read.
        std::vector<int32_t> collected(boxes.size());
        collected.resize((size_t)CollectAABBsInsidePlanes(boxes.data(), (int32_t)boxes.size(), planes.data(), planeCount, collected.data()));
        EXPECT_EQ(collected, expected) << planeCount << " planes";
        // From six planes on, the zero-normal plane at index 4 is included and rejects the finite
        // boxes. At most the 600 boxes with infinite or NaN coordinates can remain, well below
        // half of 3000, so a batch that accepted everything would stand out.
        if (planeCount >= 6)
        {
            EXPECT_LT(expected.size(), boxes.size() / 2) << planeCount << " planes";
        }
    }
}

TEST(Intersection, PointDistanceToFrustum)
{
    // The three planes bound the region where x, y and z are all at least 0, so a negative
    // coordinate is itself the depth behind its plane.
    const Plane planes[3] = { Plane(Vector3f(1, 0, 0), 0), Plane(Vector3f(0, 1, 0), 0), Plane(Vector3f(0, 0, 1), 0) };
    struct Case
    {
        const char* name;
        Vector4f point;
        int count;
        float expected;
    };
    // For (-3, -1, 2) the depths are 3 and 1, and the smaller one is the result. The plane that
    // the point is inside of contributes nothing.
    const Case cases[] = {
        { "inside all planes", Vector4f(1, 2, 3, 1), 3, 0 },
        { "behind two planes by 3 and by 1", Vector4f(-3, -1, 2, 1), 3, 1 },
        { "behind one plane", Vector4f(5, -2, 2, 1), 3, 2 },
        { "w is ignored", Vector4f(-3, -1, 2, 100), 3, 1 },
        { "no planes", Vector4f(-3, -1, -2, 1), 0, 0 },
        { "on a plane counts as inside", Vector4f(0, 1, 1, 1), 3, 0 },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PointDistanceToFrustum(c.point, planes, c.count), c.expected) << c.name;
}

TEST(Intersection, SphereTriangleCases)
{
    const Vector3f a(0, 0, 0), b(10, 0, 0), c(0, 10, 0);
    struct Case
    {
        const char* name;
        Sphere sphere;
        bool hit;
    };
    // From (-3, -4, 0) the corner at the origin is exactly 5 away, so touching counts. From (6, 6,
    // 0) the nearest point is (5, 5, 0), at about 1.414: radius 1 misses, and the row that touches
    // adds 1e-5 because the root is not exact in float. (12, 0, 0) lies on the line through a and
    // b but 2 past b, so the edge must be treated as ending there.
    const Case cases[] = {
        { "only a corner touches", Sphere(Vector3f(-3, -4, 0), 5), true },
        { "centred on the face, far from every corner", Sphere(Vector3f(3, 3, 0.5f), 1), true },
        { "above the face", Sphere(Vector3f(3, 3, 2), 1), false },
        { "near an edge from outside", Sphere(Vector3f(5, -0.9f, 0), 1), true },
        { "near the hypotenuse from outside", Sphere(Vector3f(6, 6, 0), 1), false },
        { "touching the hypotenuse", Sphere(Vector3f(6, 6, 0), std::sqrt(2.0f) + 1e-5f), true },
        { "beyond a corner along an edge", Sphere(Vector3f(12, 0, 0), 1), false },
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(IntersectSphereTriangle(testCase.sphere, a, b, c), testCase.hit) << testCase.name;

    // All three corners coincide, so the triangle acts as a point: 0.5 away with radius 0.5 hits,
    // 0.6 away misses.
    const Vector3f point(1, 1, 1);
    EXPECT_TRUE(IntersectSphereTriangle(Sphere(Vector3f(1, 1, 1.5f), 0.5f), point, point, point)) << "point triangle inside";
    EXPECT_FALSE(IntersectSphereTriangle(Sphere(Vector3f(1, 1, 1.6f), 0.5f), point, point, point)) << "point triangle outside";
}

TEST_F(IntersectionReference, SphereTriangleAgreesWithSampling)
{
    const int kSamples = 150;
    int hits = 0, misses = 0;
    for (int i = 0; i < 400; ++i)
    {
        const Vector3f a = RandomVector(3), b = RandomVector(3), c = RandomVector(3);
        const Sphere sphere(RandomVector(4), Uniform(0.2f, 2.5f));
        // The nearest point of a dense barycentric grid over the triangle.
        float nearest = kInf;
        for (int s = 0; s <= kSamples; ++s)
        {
            // Keeping s + t within kSamples restricts the weights to the triangle, edges and
            // corners included; going further would fill the whole parallelogram.
            for (int t = 0; s + t <= kSamples; ++t)
            {
                const Vector3f p = a + (b - a) * ((float)s / kSamples) + (c - a) * ((float)t / kSamples);
                nearest = std::min(nearest, Magnitude(p - sphere.GetCenter()));
            }
        }
        // The grid misses the true nearest point by at most its spacing.
        const float spacing = (Magnitude(b - a) + Magnitude(c - a)) / kSamples;
        const bool hit = IntersectSphereTriangle(sphere, a, b, c);
        // Grid points belong to the triangle, so one inside the sphere proves a hit. The nearest
        // grid point can only overstate the true distance, so a miss needs the spacing as an extra
        // margin: edges of 3 and 6 give 9 / 150 = 0.06.
        if (nearest < sphere.GetRadius() - 1e-4f)
        {
            ++hits;
            ASSERT_TRUE(hit) << "iteration " << i;
        }
        else if (nearest > sphere.GetRadius() + spacing + 1e-4f)
        {
            ++misses;
            ASSERT_FALSE(hit) << "iteration " << i;
        }
    }
    EXPECT_GT(hits, 30);
    EXPECT_GT(misses, 30);
}

TEST(Ray, SqrDistToPointMeasuresToTheWholeLine)
{
    // The direction has length 2, so the result must not depend on a unit direction. The line is
    // the x axis: (5, 3, 4) is off it by 3 and 4, giving 9 + 16 = 25. The point at x = -10 gives 4
    // because the line also extends behind the origin.
    const Ray ray(Vector3f(1, 0, 0), Vector3f(2, 0, 0));
    EXPECT_FLOAT_EQ(ray.SqrDistToPoint(Vector3f(5, 3, 4)), 25.0f);
    EXPECT_FLOAT_EQ(ray.SqrDistToPoint(Vector3f(-10, 0, 2)), 4.0f) << "behind the origin";
    EXPECT_FLOAT_EQ(ray.SqrDistToPoint(Vector3f(7, 0, 0)), 0.0f);
}
