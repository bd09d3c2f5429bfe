/*
 * Compares the frustum, sphere and clipping functions with independent answers: glm for
 * projections, brute-force edge and plane arithmetic for hulls, and hand-worked numbers for small
 * shapes. Most camera tests build a BoundsCamera, whose glm matrices feed the reference while its
 * inverted product feeds the code under test. The helpers convert between the two math libraries
 * and rebuild planes and ray exits by another route than the implementation. Tolerances follow the
 * size of the coordinates, and equality is demanded where values are copied or exact.
 */
#include "Runtime/Geometry/BoundingUtils.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <vector>

namespace
{
    // Lists the near face first, so i + 4 is the far partner of near corner i; the expected values
    // are looked up with the same index as the results.
    const float kBoundsClipCorners[8][3] = {
        { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 },
    };

    // glm stores matrices column by column, and value_ptr passes the sixteen floats on in that
    // order.
    Matrix4x4f FromGlm(const glm::mat4& m) { return Matrix4x4f(glm::value_ptr(m)); }
    Vector3f FromGlm(const glm::vec3& v) { return Vector3f(v.x, v.y, v.z); }
    glm::vec3 ToGlm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }

    // The world position of a clip-space corner by the reference unproject: a 2×2 viewport maps
    // window (x + 1, y + 1, (z + 1) / 2) to clip (x, y, z).
    Vector3f ReferenceCorner(const glm::mat4& view, const glm::mat4& projection, const float* clip)
    {
        const glm::vec3 window(clip[0] + 1.0f, clip[1] + 1.0f, (clip[2] + 1.0f) * 0.5f);
        return FromGlm(glm::unProject(window, view, projection, glm::vec4(0, 0, 2, 2)));
    }

    void ExpectNearVector(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what, int index)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " " << index;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " " << index;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " " << index;
    }

    // One camera in two notations: view and projection for glm, and clipToWorld with its corners
    // for the functions under test.
    struct BoundsCamera
    {
        glm::mat4 view, projection;
        Matrix4x4f clipToWorld;
        Vector3f corners[8];
    };

    // The up vector is fixed to +y, so the viewing direction must not be parallel to it, or lookAt
    // has no defined side axis.
    BoundsCamera MakeBoundsCamera(float fovDegrees, float aspect, float nearPlane, float farPlane, const glm::vec3& eye, const glm::vec3& target)
    {
        BoundsCamera camera;
        camera.view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
        camera.projection = glm::perspective(glm::radians(fovDegrees), aspect, nearPlane, farPlane);
        // Projection times view takes world to clip space, so the inverse of the product takes
        // clip corners back to the world.
        camera.clipToWorld = FromGlm(glm::inverse(camera.projection * camera.view));
        GetFrustumPoints(camera.clipToWorld, camera.corners);
        return camera;
    }

    // The planes of a frustum from its corners, normals pointing inwards.
    void FrustumPlanesFromCorners(const Vector3f* c, Plane* planes)
    {
        // Three corners of each face are enough for its plane. Their winding does not matter,
        // because the normal is turned inwards afterwards.
        const int faces[6][3] = { { 0, 1, 2 }, { 7, 6, 5 }, { 0, 3, 7 }, { 1, 5, 6 }, { 4, 5, 1 }, { 6, 7, 3 } };
        // The average of the corners of a convex solid lies inside it, so a negative distance
        // means that the normal points outwards.
        const Vector3f center = (c[0] + c[1] + c[2] + c[3] + c[4] + c[5] + c[6] + c[7]) / 8.0f;
        for (int i = 0; i < 6; ++i)
        {
            Vector3f normal = Normalize(Cross(c[faces[i][1]] - c[faces[i][0]], c[faces[i][2]] - c[faces[i][0]]));
            planes[i].SetNormalAndPosition(normal, c[faces[i][0]]);
            if (planes[i].GetDistanceToPoint(center) < 0)
                planes[i].SetNormalAndPosition(-normal, c[faces[i][0]]);
        }
    }

    // Where the ray from p along -lightDir leaves the box, in double precision.
    Vector3f ReferenceExit(const Vector3f& p, const Vector3f& lightDir, const MinMaxAABB& box)
    {
        // Takes the nearest of up to three exits, one per axis that the ray moves along. This
        // holds only for p inside the box; a ray that misses is not detected.
        double best = 1e30;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Positive d moves towards the maximum side and negative d towards the minimum: from y
            // = 1 with lightDir.y = -1 and a maximum of 4, the distance is 3.
            const double d = -lightDir[axis];
            if (d > 1e-12)
                best = std::fmin(best, ((double)box.m_Max[axis] - p[axis]) / d);
            else if (d < -1e-12)
                best = std::fmin(best, ((double)box.m_Min[axis] - p[axis]) / d);
        }
        return p - lightDir * (float)best;
    }
}

TEST(BoundingUtils, FrustumPointsMatchTheReferenceUnproject)
{
    const BoundsCamera camera = MakeBoundsCamera(60.0f, 1.5f, 0.3f, 100.0f, glm::vec3(1, 2, 3), glm::vec3(-4, 0, -10));
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f expected = ReferenceCorner(camera.view, camera.projection, kBoundsClipCorners[i]);
        // The allowance grows with the distance from the origin, because float error in the far
        // corners is much larger than in the near ones.
        ExpectNearVector(camera.corners[i], expected, 1e-3f * (1.0f + Magnitude(expected)), "corner", i);
    }
    // The near face comes first.
    EXPECT_LT(Magnitude(camera.corners[0] - Vector3f(1, 2, 3)), 1.0f);
    // Near and far planes at 0.3 and 100 leave a wide gap between these two limits, so swapped
    // faces cannot pass.
    EXPECT_GT(Magnitude(camera.corners[4] - Vector3f(1, 2, 3)), 50.0f);

    // A matrix with a zero bottom row gives w = 0 everywhere.
    Matrix4x4f flat = Matrix4x4f::identity;
    // The identity has only this nonzero entry in its bottom row, so clearing it makes w = 0 for
    // any point, and the divide is replaced by the zero vector.
    flat.Get(3, 3) = 0.0f;
    Vector3f corners[8];
    GetFrustumPoints(flat, corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], Vector3f::zero) << "corner " << i;
}

TEST(BoundingUtils, FrustumPortionSlicesAlongTheEdges)
{
    const BoundsCamera camera = MakeBoundsCamera(45.0f, 1.0f, 1.0f, 50.0f, glm::vec3(0, 0, 0), glm::vec3(0, 0, -1));
    Vector3f whole[8];
    GetFrustumPortion(camera.corners, 0.0f, 1.0f, whole);
    // Weights of exactly 1 and 0 return the input corners without rounding, so equality is fair.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(whole[i], camera.corners[i]) << "corner " << i;

    Vector3f slice[8];
    // The fractions run linearly in world space, not in depth-buffer space: with planes at 1 and
    // 50, the slice goes from 1 + 0.25 * 49 = 13.25 to 1 + 0.5 * 49 = 25.5 in front of the camera.
    GetFrustumPortion(camera.corners, 0.25f, 0.5f, slice);
    for (int i = 0; i < 4; ++i)
    {
        const glm::vec3 nearCorner = ToGlm(ReferenceCorner(camera.view, camera.projection, kBoundsClipCorners[i]));
        const glm::vec3 farCorner = ToGlm(ReferenceCorner(camera.view, camera.projection, kBoundsClipCorners[i + 4]));
        ExpectNearVector(slice[i], FromGlm(glm::mix(nearCorner, farCorner, 0.25f)), 1e-3f, "slice near", i);
        ExpectNearVector(slice[i + 4], FromGlm(glm::mix(nearCorner, farCorner, 0.5f)), 1e-3f, "slice far", i);
    }
}

TEST(BoundingUtils, SpotLightBoundsAreTheFarFaceOfTheSpotFrustum)
{
    struct Case { const char* name; float spotAngle; float range; glm::mat4 lightToWorld; };
    const Case cases[] = {
        { "90 degrees at the origin", 90.0f, 10.0f, glm::mat4(1.0f) },
        { "30 degrees turned and moved", 30.0f, 7.0f, glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(3, -2, 5)), 0.7f, glm::normalize(glm::vec3(1, 2, 0.5f))) },
    };
    for (const Case& c : cases)
    {
        // The function wants the cotangent of half the full angle: 1 for 90°, about 3.73 for 30°,
        // where range 7 gives a half side of about 1.88.
        const float cotangent = 1.0f / std::tan(glm::radians(c.spotAngle) * 0.5f);
        SpotLightBounds bounds;
        CalculateSpotLightBounds(c.range, cotangent, FromGlm(c.lightToWorld), bounds);

        // The reference camera looks down -z; flipping z makes it look along the light's +z.
        const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(c.lightToWorld);
        // The far plane sits at the light's range. The near value of 0.1 does not influence the
        // comparison, as only far corners are used.
        const glm::mat4 projection = glm::perspective(glm::radians(c.spotAngle), 1.0f, 0.1f, c.range);
        // The fourth column of a glm matrix is the translation, here the light's position and so
        // the apex.
        ExpectNearVector(bounds.points[0], FromGlm(glm::vec3(c.lightToWorld[3])), 1e-5f, c.name, 0);
        // The apex occupies slot 0, so far corner i is compared with point i + 1.
        for (int i = 0; i < 4; ++i)
            ExpectNearVector(bounds.points[i + 1], ReferenceCorner(view, projection, kBoundsClipCorners[i + 4]), 2e-3f, c.name, i + 1);
    }

    SpotLightBounds square;
    CalculateSpotLightBounds(10.0f, 1.0f, Matrix4x4f::identity, square);
    // 10 / 1 is exact and the identity adds no rounding, so the corners can be compared for
    // equality.
    EXPECT_EQ(square.points[1], Vector3f(-10, -10, 10));
    EXPECT_EQ(square.points[3], Vector3f(10, 10, 10));
}

TEST(BoundingUtils, SpheresThroughAndAroundFrustumCorners)
{
    const Vector3f center(1, -2, 3);
    const float radius = 2.5f;
    // Three axis directions and one diagonal, chosen so that the points do not share a plane;
    // otherwise no single sphere would be determined.
    const Vector3f onSphere[4] = { center + Vector3f(radius, 0, 0), center + Vector3f(0, radius, 0), center + Vector3f(0, 0, -radius),
        center + Normalize(Vector3f(-1, -1, 1)) * radius };
    Vector3f foundCenter;
    float foundRadius;
    CalculateSphereFrom4Points(onSphere, foundCenter, foundRadius);
    ExpectNearVector(foundCenter, center, 1e-4f, "centre", 0);
    EXPECT_NEAR(foundRadius, radius, 1e-4f);

    // A wide far face: the sphere on the far diagonal holds the near corners.
    Vector3f wide[8];
    // A box without depth gives the same square twice; the loop below then spreads corners 4 to 7
    // into the far face. GetVertices already uses the frustum's corner order.
    MinMaxAABB(Vector3f(-1, -1, 0), Vector3f(1, 1, 0)).GetVertices(wide);
    for (int i = 4; i < 8; ++i)
        wide[i] = Vector3f(wide[i].x * 20, wide[i].y * 20, 10);
    CalculateBoundingSphereFromFrustumPoints(wide, foundCenter, foundRadius);
    ExpectNearVector(foundCenter, Vector3f(0, 0, 10), 1e-5f, "far-diagonal centre", 0);
    // The far half diagonal is sqrt(20² + 20²) = sqrt(800), about 28.3, while the near corners are
    // only sqrt(1 + 1 + 100), about 10.1, from the centre.
    EXPECT_NEAR(foundRadius, std::sqrt(800.0f), 1e-4f);

    // A long thin frustum: neither diagonal sphere holds the other face; all four lie on the result.
    Vector3f thin[8];
    // Half widths of 1 and 2 over a length of 30: the far sphere has a squared radius of 8, but
    // the near corners are at a squared distance of 2 + 900 = 902, so it is rejected.
    for (int i = 0; i < 8; ++i)
        thin[i] = Vector3f(kBoundsClipCorners[i][0] * (i < 4 ? 1.0f : 2.0f), kBoundsClipCorners[i][1] * (i < 4 ? 1.0f : 2.0f), i < 4 ? 0.0f : 30.0f);
    CalculateBoundingSphereFromFrustumPoints(thin, foundCenter, foundRadius);
    // These are the corners handed to CalculateSphereFrom4Points, so each must be one radius away
    // from the centre.
    for (int i : { 0, 3, 5, 7 })
        EXPECT_NEAR(Magnitude(thin[i] - foundCenter), foundRadius, 1e-3f) << "corner " << i;
}

TEST(BoundingUtils, ClipPolysByPlaneCases)
{
    // The distance to this plane is simply x, so the sign of x decides which side a point is on.
    const Plane keepPositiveX(1, 0, 0, 0);
    const Vector3f inside[3] = { { 1, 0, 0 }, { 2, 0, 0 }, { 1, 1, 0 } };
    Vector3f out[8];
    Vector3f cuts[8];
    // 99 is not a possible result here, so it shows that the count is overwritten rather than
    // added to.
    uint8_t count = 99, cutCount = 0;

    ASSERT_TRUE(ClipPolysByPlane(3, inside, keepPositiveX, count, out, cutCount, cuts, 8, 8));
    ASSERT_EQ(count, 3);
    // The walk emits the end of each edge, so an untouched triangle comes back rotated by one,
    // starting at its second vertex.
    EXPECT_EQ(out[0], inside[1]);
    EXPECT_EQ(out[1], inside[2]);
    EXPECT_EQ(out[2], inside[0]);
    EXPECT_EQ(cutCount, 0);

    const Vector3f outside[3] = { { -1, 0, 0 }, { -2, 0, 0 }, { -1, 1, 0 } };
    EXPECT_FALSE(ClipPolysByPlane(3, outside, keepPositiveX, count, out, cutCount, cuts, 8, 8));
    EXPECT_EQ(count, 0);

    // Too few vertices end the call early; the count must still be cleared, while the cut points
    // gathered so far stay as they are.
    cutCount = 5;
    count = 99;
    EXPECT_FALSE(ClipPolysByPlane(2, inside, keepPositiveX, count, out, cutCount, cuts, 8, 8));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cutCount, 5);

    // A square across the plane: two crossings, both also cut points, appended after earlier ones.
    const Vector3f square[4] = { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 } };
    // Pretends that one cut point was stored before, so the new ones have to land in slots 1 and
    // 2.
    cutCount = 1;
    ASSERT_TRUE(ClipPolysByPlane(4, square, keepPositiveX, count, out, cutCount, cuts, 8, 8));
    ASSERT_EQ(count, 4);
    // The first edge enters at (0, -1) and ends at (1, -1), the second ends at (1, 1), the third
    // leaves at (0, 1), and the fourth lies wholly outside and adds nothing.
    EXPECT_EQ(out[0], Vector3f(0, -1, 0));
    EXPECT_EQ(out[1], Vector3f(1, -1, 0));
    EXPECT_EQ(out[2], Vector3f(1, 1, 0));
    EXPECT_EQ(out[3], Vector3f(0, 1, 0));
    ASSERT_EQ(cutCount, 3);
    EXPECT_EQ(cuts[1], Vector3f(0, -1, 0));
    EXPECT_EQ(cuts[2], Vector3f(0, 1, 0));

    // Full buffers stop the writing rather than running past them.
    Vector3f small[2] = {};
    Vector3f smallCuts[1] = {};
    cutCount = 0;
    // The same square needs four output slots and two cut slots. With 2 and 1 the surplus is
    // dropped, and the call still reports success because something was kept.
    ASSERT_TRUE(ClipPolysByPlane(4, square, keepPositiveX, count, small, cutCount, smallCuts, 2, 1));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cutCount, 1);
}

TEST(BoundingUtils, HullBoundsMatchClippedCornersAndStayOnScreen)
{
    // A box hull straddling the near plane z = -1 of a camera at the origin looking down -z.
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 100.0f);
    const Matrix4x4f worldToClip = FromGlm(projection);
    // The distance is -z - 1, so the box's far side at z = -6 is 5 inside and its near side at z =
    // 2 is 3 outside.
    const Plane nearPlane(0, 0, -1, -1.0f);
    Vector3f box[8];
    MinMaxAABB(Vector3f(-3, -0.5f, -6), Vector3f(0.5f, 0.25f, 2)).GetVertices(box);
    // Corner indices of the six quads, four per polygon, laid end to end as CalcHullBounds
    // expects.
    const int faces[6][4] = { { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 } };
    std::vector<Vector3f> points;
    std::vector<uint8_t> counts;
    for (const int* face : faces)
    {
        for (int k = 0; k < 4; ++k)
            points.push_back(box[face[k]]);
        counts.push_back(4);
    }

    MinMaxAABB bounds;
    CalcHullBounds(points.data(), counts.data(), 6, nearPlane, worldToClip, bounds);

    // Reference: the box's corners on the inner side and where its edges cross the plane.
    MinMaxAABB expected;
    for (int i = 0; i < 8; ++i)
    {
        // The viewport (-1, -1, 2, 2) makes glm return x and y directly in the clip range of -1 to
        // 1.
        if (nearPlane.GetDistanceToPoint(box[i]) >= 0)
            expected.Encapsulate(FromGlm(glm::project(ToGlm(box[i]), glm::mat4(1.0f), projection, glm::vec4(-1, -1, 2, 2))));
        for (int j = i + 1; j < 8; ++j)
        {
            // Corners that differ in one coordinate only share an edge, which picks the 12 edges
            // out of all 28 pairs.
            const int differing = (box[i].x != box[j].x) + (box[i].y != box[j].y) + (box[i].z != box[j].z);
            const float di = nearPlane.GetDistanceToPoint(box[i]), dj = nearPlane.GetDistanceToPoint(box[j]);
            if (differing == 1 && (di < 0) != (dj < 0))
            {
                // With distances 5 and -3 the fraction is 5 / 8, and z = -6 + 8 * 0.625 = -1,
                // exactly on the plane.
                const Vector3f crossing = box[i] + (box[j] - box[i]) * (di / (di - dj));
                expected.Encapsulate(FromGlm(glm::project(ToGlm(crossing), glm::mat4(1.0f), projection, glm::vec4(-1, -1, 2, 2))));
            }
        }
    }
    // glm::project gives depth in [0, 1]; ours keeps clip z in [-1, 1].
    expected.m_Min.z = expected.m_Min.z * 2 - 1;
    expected.m_Max.z = expected.m_Max.z * 2 - 1;
    // Mirrors the clamping of the tested function, which leaves z alone.
    expected.m_Min.x = std::fmax(expected.m_Min.x, -1.0f);
    expected.m_Min.y = std::fmax(expected.m_Min.y, -1.0f);
    expected.m_Max.x = std::fmin(expected.m_Max.x, 1.0f);
    expected.m_Max.y = std::fmin(expected.m_Max.y, 1.0f);
    ExpectNearVector(bounds.m_Min, expected.m_Min, 1e-4f, "minimum", 0);
    ExpectNearVector(bounds.m_Max, expected.m_Max, 1e-4f, "maximum", 0);
    // At the near plane x = -3 projects to about -5.2, so the clamp must have taken effect; a box
    // inside the screen would not show that.
    EXPECT_EQ(bounds.m_Min.x, -1.0f);
    // Points cut at the near plane have clip depth -1, so the minimum reaches it only if crossings
    // are included.
    EXPECT_LT(bounds.m_Min.z, -1.0f + 1e-4f);
}

TEST(BoundingUtils, HullBoundsStopAtTheirWorkingStorage)
{
    // 40 quads of 4 points exceed the 128 kept points: the quads past the 32nd are not reached.
    std::vector<Vector3f> points;
    std::vector<uint8_t> counts;
    for (int i = 0; i < 40; ++i)
    {
        // The last 8 quads are closer to the camera and look about three times as large on screen,
        // so reading even one of them would widen the bounds.
        const float z = i < 32 ? -5.0f : -1.5f;
        for (const Vector3f& p : { Vector3f(-0.1f, -0.1f, z), Vector3f(0.1f, -0.1f, z), Vector3f(0.1f, 0.1f, z), Vector3f(-0.1f, 0.1f, z) })
            points.push_back(p);
        counts.push_back(4);
    }
    const Matrix4x4f worldToClip = FromGlm(glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 100.0f));
    MinMaxAABB bounds;
    CalcHullBounds(points.data(), counts.data(), 40, Plane(0, 0, -1, -1.0f), worldToClip, bounds);
    MinMaxAABB firstOnly;
    // 32 quads of 4 points fill the 128 slots exactly, so both calls must see the same points.
    CalcHullBounds(points.data(), counts.data(), 32, Plane(0, 0, -1, -1.0f), worldToClip, firstOnly);
    EXPECT_EQ(bounds.m_Min, firstOnly.m_Min);
    EXPECT_EQ(bounds.m_Max, firstOnly.m_Max);
}

TEST(BoundingUtils, FocusedLightHullAgainstHalfSpaceTests)
{
    const BoundsCamera camera = MakeBoundsCamera(50.0f, 1.3f, 0.5f, 20.0f, glm::vec3(0, 1, 0), glm::vec3(0.3f, 0.8f, -1));
    const Vector3f lightDir = Normalize(Vector3f(0.3f, -1.0f, 0.2f));

    {
        // The scene box encloses the frustum: its 24 face corners, each with its extrusion.
        const MinMaxAABB scene(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
        dynamic_array<Vector3f> hull(kMemTempAlloc);
        CalculateFocusedLightHull(camera.corners, lightDir, scene, hull);
        // Nothing is cut, so 6 faces of 4 corners remain, and each of the 24 points brings one
        // exit point.
        ASSERT_EQ(hull.size(), 48u);
        int uses[8] = {};
        // Vertices sit at even positions and their exit points at the odd ones after them.
        for (size_t i = 0; i < 48; i += 2)
        {
            for (int c = 0; c < 8; ++c)
                if (hull[i] == camera.corners[c])
                    uses[c]++;
            ExpectNearVector(hull[i + 1], ReferenceExit(hull[i], lightDir, scene), 1e-2f, "extrusion", (int)i);
        }
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(uses[c], 3) << "corner " << c;
    }
    {
        // The box lies far away from the frustum, so clipping removes all polygons and nothing is
        // appended, not even exit points.
        const MinMaxAABB scene(Vector3f(500, 500, 500), Vector3f(600, 600, 600));
        dynamic_array<Vector3f> hull(kMemTempAlloc);
        CalculateFocusedLightHull(camera.corners, lightDir, scene, hull);
        EXPECT_TRUE(hull.empty());
    }
    {
        // A box cutting the frustum: every hull vertex is inside both, every extrusion on the
        // box's boundary along the ray towards the light.
        const MinMaxAABB scene(Vector3f(-3, -1, -12), Vector3f(2, 4, -2));
        Plane frustumPlanes[6];
        // Independent planes built from the corners: the implementation clips against the box only
        // and must not move a vertex out of the frustum.
        FrustumPlanesFromCorners(camera.corners, frustumPlanes);
        dynamic_array<Vector3f> hull(kMemTempAlloc);
        CalculateFocusedLightHull(camera.corners, lightDir, scene, hull);
        ASSERT_FALSE(hull.empty());
        // An even size means that each ray found its exit; a miss would append a vertex alone and
        // shift all later pairs.
        ASSERT_EQ(hull.size() % 2, 0u);
        for (size_t i = 0; i < hull.size(); i += 2)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                // The small allowance covers rounding in crossing points, which may land just
                // beyond the face they were cut at.
                EXPECT_GE(hull[i][axis], scene.m_Min[axis] - 1e-3f) << "vertex " << i;
                EXPECT_LE(hull[i][axis], scene.m_Max[axis] + 1e-3f) << "vertex " << i;
            }
            for (const Plane& plane : frustumPlanes)
                EXPECT_GE(plane.GetDistanceToPoint(hull[i]), -1e-3f) << "vertex " << i;
            ExpectNearVector(hull[i + 1], ReferenceExit(hull[i], lightDir, scene), 1e-3f, "extrusion", (int)i);
        }
    }
}
