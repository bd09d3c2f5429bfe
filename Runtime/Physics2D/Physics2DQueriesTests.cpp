// Tests of the 2D physics queries, as one table of cases, each in a world of its own: rays
// starting inside colliders, distances along infinite rays, the trigger switch and the depth range
// over every query, colliders of several fixtures reported once, circles of no radius, rectangles
// given by any two corners and corners that are not finite, 3-D rays met at each collider's depth
// and rays parallel to the plane, degenerate segments and those Box2D cannot cast, the buffer
// forms, and points and circles that are not finite.
#include "Runtime/Physics2D/Physics2DManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Physics2D/Physics2DTestFixture.h"

namespace
{
// As a ray distance this makes the manager cast 100000 units and report distances; as a depth
// bound it becomes the largest float, so -infinity to infinity lets any finite Transform z
// through.
const float kQueryInfinity = std::numeric_limits<float>::infinity();
const float kQueryNaN = std::numeric_limits<float>::quiet_NaN();
// Every bit is set, so the mask test in the filter passes for a game object on any layer and no
// case here depends on layers.
const int kQueryAllLayers = ~0;

// Wraps the manager's list queries so that a case can compare plain vectors. The wrappers fill in
// all layers and, unless a case passes its own, an unbounded depth range.
class Physics2DQueriesTest : public Physics2DFixture
{
protected:
    // The manager returns how many hits it appended, not the list's size. The two agree here
    // because the list starts empty, and the check would fail if the count and the appended hits
    // drifted apart.
    std::vector<RaycastHit2D> RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, float minDepth = -kQueryInfinity, float maxDepth = kQueryInfinity)
    {
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        const int count = Manager().RaycastAll(origin, direction, distance, kQueryAllLayers, minDepth, maxDepth, hits);
        EXPECT_EQ(count, (int)hits.size());
        // The hits are copied out because the temporary list ends with this call.
        return std::vector<RaycastHit2D>(hits.begin(), hits.end());
    }

    std::vector<RaycastHit2D> LinecastAll(const Vector2f& start, const Vector2f& end)
    {
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        Manager().LinecastAll(start, end, kQueryAllLayers, -kQueryInfinity, kQueryInfinity, hits);
        return std::vector<RaycastHit2D>(hits.begin(), hits.end());
    }

    // With the default infinite distance the fractions of the hits are distances along the
    // normalised ray; with a finite one they are parts of that distance.
    std::vector<RaycastHit2D> RayIntersections(const Vector3f& origin, const Vector3f& direction, float distance = kQueryInfinity)
    {
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        Manager().GetRayIntersectionAll(origin, direction, distance, kQueryAllLayers, hits);
        return std::vector<RaycastHit2D>(hits.begin(), hits.end());
    }

    // Keeps just the collider pointers, in hit order, so one vector comparison checks which
    // colliders were met, how often and in what order.
    static std::vector<const Collider2D*> Colliders(const std::vector<RaycastHit2D>& hits)
    {
        std::vector<const Collider2D*> colliders;
        for (const RaycastHit2D& hit : hits)
            colliders.push_back(hit.collider);
        return colliders;
    }

    static std::vector<const Collider2D*> Colliders(const dynamic_array<Collider2D*>& found)
    {
        return std::vector<const Collider2D*>(found.begin(), found.end());
    }

    // What each overlap query finds of the colliders, by name.
    std::vector<const Collider2D*> OverlapPointAll(const Vector2f& point, float minDepth = -kQueryInfinity, float maxDepth = kQueryInfinity)
    {
        dynamic_array<Collider2D*> found(kMemTempAlloc);
        Manager().OverlapPointAll(point, kQueryAllLayers, minDepth, maxDepth, found);
        return Colliders(found);
    }

    std::vector<const Collider2D*> OverlapCircleAll(const Vector2f& centre, float radius)
    {
        dynamic_array<Collider2D*> found(kMemTempAlloc);
        Manager().OverlapCircleAll(centre, radius, kQueryAllLayers, -kQueryInfinity, kQueryInfinity, found);
        return Colliders(found);
    }

    std::vector<const Collider2D*> OverlapAreaAll(const Vector2f& a, const Vector2f& b)
    {
        dynamic_array<Collider2D*> found(kMemTempAlloc);
        // Unlike the ray and line lists, an overlap query clears the list it is given, so its
        // count is the whole list's size.
        const int count = Manager().OverlapAreaAll(a, b, kQueryAllLayers, -kQueryInfinity, kQueryInfinity, found);
        EXPECT_EQ(count, (int)found.size());
        return Colliders(found);
    }

    // A small circle that stands for a position: with radius 0.05 it lies clearly on one side of a
    // rectangle's edge when its centre is 0.1 or more away.
    CircleCollider2D* MakeProbe(const char* name, const Vector3f& position, float radius = 0.05f)
    {
        CircleCollider2D* circle = MakeCircle(name, position);
        circle->SetRadius(radius);
        return circle;
    }
};

// The L of 3 x 3 with a 2 x 2 bite out of its upper right, in two or more convex pieces.
void MakeEll(PolygonCollider2D& polygon)
{
    // The outline turns inwards at (1, 1), so no single convex shape can cover it. Box2D polygons
    // are convex, which is why this collider needs several fixtures.
    const Vector2f ell[] = { Vector2f(0, 0), Vector2f(3, 0), Vector2f(3, 1), Vector2f(1, 1), Vector2f(1, 3), Vector2f(0, 3) };
    polygon.GetPolygon().SetPoints(ell, 6);
    polygon.RefreshPoly();
}
}

TEST_F(Physics2DQueriesTest, EachQueryCaseFindsWhatItShould)
{
    // One row of the table: the name appears in failure messages, and run builds its own
    // colliders, queries them and checks the results.
    struct QueryCase
    {
        const char* name;
        std::function<void()> run;
    };
    // The lambdas capture by reference and use the fixture through this, so they have to run
    // within this test body, as the loop at the end does.
    const QueryCase cases[] = {
        { "a ray starting inside a box reports it first with fraction 0 and the normal back along the ray", [&] {
             // Both boxes are one unit wide: this one spans x from -0.5 to 0.5 and contains the
             // start, the other begins at 4.5.
             BoxCollider2D* inside = MakeBox("inside", Vector3f(0.0f, 0.0f, 0.0f));
             BoxCollider2D* ahead = MakeBox("ahead", Vector3f(5.0f, 0.0f, 0.0f));
             // A long direction counts as unit length.
             const std::vector<RaycastHit2D> hits = RaycastAll(Vector2f(0, 0), Vector2f(3, 0), 10);
             ASSERT_EQ(Colliders(hits), std::vector<const Collider2D*>({ inside, ahead }));
             // Box2D's ray cast does not report a polygon that contains the start. This hit comes
             // from the point query run first, which gives it fraction 0, the start as its point
             // and the reversed direction as its normal.
             EXPECT_EQ(hits[0].fraction, 0.0f);
             EXPECT_EQ(hits[0].point, Vector2f(0, 0));
             EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-6f);
             EXPECT_NEAR(hits[0].normal.y, 0.0f, 1e-6f);
             // The direction (3, 0) is normalised, so the segment ends at x = 10 and the face at
             // 4.5 gives 4.5 / 10 = 0.45. Without normalising, the end would be x = 30 and the
             // fraction 0.15.
             EXPECT_NEAR(hits[1].fraction, 0.45f, 1e-5f);
             // Missing everything else, the box around the start is still met.
             const std::vector<RaycastHit2D> down = RaycastAll(Vector2f(0, 0), Vector2f(0, -1), 0.2f);
             ASSERT_EQ(Colliders(down), std::vector<const Collider2D*>({ inside }));
             EXPECT_NEAR(down[0].normal.y, 1.0f, 1e-6f);
         } },
        { "an infinite ray reports distances, a finite one fractions of its distance", [&] {
             BoxCollider2D* inside = MakeBox("inside", Vector3f(0.0f, 0.0f, 0.0f));
             // Its lower face lies 7 above (0, 1).
             BoxCollider2D* seven = MakeBox("seven away", Vector3f(0.0f, 8.5f, 0.0f));
             const struct
             {
                 const char* name;
                 Vector2f origin;
                 float distance;
                 std::vector<const Collider2D*> colliders;
                 std::vector<float> fractions;
             } rows[] = {
                 { "infinite, 7 away", Vector2f(0, 1), kQueryInfinity, { seven }, { 7.0f } },
                 { "distance 20, 7 away", Vector2f(0, 1), 20, { seven }, { 0.35f } },
                 { "infinite from inside", Vector2f(0, 0), kQueryInfinity, { inside, seven }, { 0.0f, 8.0f } },
             };
             for (const auto& row : rows)
             {
                 // For the first row the cast of 100000 units meets the face at fraction 0.00007,
                 // which is multiplied back to 7. With distance 20 the fraction stays 7 / 20 =
                 // 0.35. From (0, 0) the same face is 8 away.
                 const std::vector<RaycastHit2D> hits = RaycastAll(row.origin, Vector2f(0, 1), row.distance);
                 ASSERT_EQ(Colliders(hits), row.colliders) << row.name;
                 for (size_t i = 0; i < hits.size(); ++i)
                     EXPECT_NEAR(hits[i].fraction, row.fractions[i], 1e-4f) << row.name << " hit " << i;
             }
             const std::vector<RaycastHit2D> hit = RaycastAll(Vector2f(0, 1), Vector2f(0, 1), kQueryInfinity);
             // Only the fraction is rescaled for an infinite ray; the point stays in world units,
             // on the face at y = 8, whose normal points down towards the start.
             EXPECT_NEAR(hit[0].point.y, 8.0f, 1e-4f);
             EXPECT_NEAR(hit[0].normal.y, -1.0f, 1e-6f);
         } },
        { "while queries do not hit triggers, a trigger is invisible to every query", [&] {
             BoxCollider2D* trigger = MakeBox("trigger", Vector3f(0.0f, 0.0f, 0.0f));
             trigger->SetIsTrigger(true);
             // Each entry returns a number of hits, so a single trigger gives 1 or 0 whichever
             // query is asked. The 3-D ray runs straight along z, so its path in the plane is one
             // point and it finds the box through the start test.
             const std::vector<std::pair<const char*, std::function<int()> > > queries = {
                 { "raycast", [&] { return (int)RaycastAll(Vector2f(-3, 0), Vector2f(1, 0), 10).size(); } },
                 { "linecast", [&] { return (int)LinecastAll(Vector2f(-3, 0), Vector2f(3, 0)).size(); } },
                 { "3-D ray", [&] { return (int)RayIntersections(Vector3f(0, 0, -10), Vector3f(0, 0, 1)).size(); } },
                 { "point", [&] { return (int)OverlapPointAll(Vector2f(0, 0)).size(); } },
                 { "circle", [&] { return (int)OverlapCircleAll(Vector2f(0, 0), 1).size(); } },
                 { "area", [&] { return (int)OverlapAreaAll(Vector2f(-1, -1), Vector2f(1, 1)).size(); } },
             };
             for (bool hitTriggers : { true, false })
             {
                 // The filter reads this setting when it is constructed, once for each query, so
                 // the change applies to the next query without rebuilding the collider.
                 m_Settings->SetRaycastsHitTriggers(hitTriggers);
                 for (const auto& query : queries)
                     EXPECT_EQ(query.second(), hitTriggers ? 1 : 0) << query.first << (hitTriggers ? " seeing triggers" : " not seeing triggers");
             }
             // The settings object is shared by the cases that follow, and destroying the
             // colliders does not restore it.
             m_Settings->SetRaycastsHitTriggers(true);
         } },
        { "the depth range filters by Transform z, given in either order", [&] {
             BoxCollider2D* flat = MakeBox("at 0", Vector3f(0.0f, 0.0f, 0.0f));
             BoxCollider2D* two = MakeBox("at 2", Vector3f(0.0f, 0.0f, 2.0f));
             BoxCollider2D* five = MakeBox("at 5", Vector3f(0.0f, 0.0f, 5.0f));
             // The filter puts the bounds in ascending order and includes both ends: 3 and -3
             // become -3 to 3, which takes the boxes at 0 and 2, and 5 to 5 still takes the box at
             // exactly 5.
             const struct
             {
                 const char* name;
                 float minDepth, maxDepth;
                 std::vector<const Collider2D*> colliders;
             } rows[] = {
                 { "-1 to 1", -1, 1, { flat } },
                 { "3 to -3, swapped", 3, -3, { flat, two } },
                 { "unbounded, by ascending depth", -kQueryInfinity, kQueryInfinity, { flat, two, five } },
                 { "exactly 5", 5, 5, { five } },
                 { "above everything", 6, kQueryInfinity, {} },
             };
             for (const auto& row : rows)
             {
                 EXPECT_EQ(OverlapPointAll(Vector2f(0, 0), row.minDepth, row.maxDepth), row.colliders) << row.name;
                 // The ray is compared by count alone. The boxes overlap in the plane, so each is
                 // hit at the same fraction, 2.5 / 10 = 0.25, and std::sort promises no order
                 // among equal fractions.
                 EXPECT_EQ(Colliders(RaycastAll(Vector2f(-3, 0), Vector2f(1, 0), 10, row.minDepth, row.maxDepth)).size(), row.colliders.size()) << row.name;
             }
         } },
        { "a collider of several fixtures is reported once, by its nearest hit", [&] {
             PolygonCollider2D* ell = MakePolygon("L", Vector3f(0.0f, 0.0f, 0.0f));
             MakeEll(*ell);
             EdgeCollider2D* zigzag = MakeEdge("zigzag", Vector3f(0.0f, 10.0f, 0.0f));
             const Vector2f points[] = { Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 0), Vector2f(3, 1), Vector2f(4, 0) };
             ASSERT_TRUE(zigzag->SetPoints(points, 5));
             // These checks keep the case meaningful: with a single fixture a collider takes the
             // shorter duplicate search, which looks only at the hits found at the start. Five
             // points make four edge fixtures.
             ASSERT_GE(ell->GetFixtures().size(), 2u);
             ASSERT_EQ(zigzag->GetFixtures().size(), 4u);

             // Along y = 0.5 the ray passes every piece of the L and crosses every segment of the line.
             const std::vector<RaycastHit2D> throughEll = RaycastAll(Vector2f(-1, 0.5f), Vector2f(1, 0), 10);
             ASSERT_EQ(Colliders(throughEll), std::vector<const Collider2D*>({ ell }));
             // The ray enters the L at x = 0, one unit from its start, giving 1 / 10. Box2D may
             // report the pieces in any order, so a later report replaces the stored hit only when
             // its fraction is smaller.
             EXPECT_NEAR(throughEll[0].fraction, 0.1f, 1e-5f);
             const std::vector<RaycastHit2D> throughLine = RaycastAll(Vector2f(-1, 10.5f), Vector2f(1, 0), 10);
             ASSERT_EQ(Colliders(throughLine), std::vector<const Collider2D*>({ zigzag }));
             // The first segment rises from (0, 10) to (1, 11) and crosses y = 10.5 at x = 0.5.
             // The other three are crossed at 1.5, 2.5 and 3.5, and those hits must not win.
             EXPECT_NEAR(throughLine[0].point.x, 0.5f, 1e-5f);
             // Starting inside one piece: the hit at the start stays.
             const std::vector<RaycastHit2D> fromInside = RaycastAll(Vector2f(0.5f, 2.5f), Vector2f(0, -1), 10);
             ASSERT_EQ(Colliders(fromInside), std::vector<const Collider2D*>({ ell }));
             // A piece entered further down has a fraction above 0, so it cannot replace the hit
             // stored for the start.
             EXPECT_EQ(fromInside[0].fraction, 0.0f);

             EXPECT_EQ(OverlapAreaAll(Vector2f(-1, -1), Vector2f(4, 4)), std::vector<const Collider2D*>({ ell }));
             // Every segment of the line overlaps, not only its first.
             EXPECT_EQ(OverlapCircleAll(Vector2f(3.5f, 10.5f), 0.2f), std::vector<const Collider2D*>({ zigzag }));
             // This rectangle surrounds (3, 11), where the third and fourth segments meet. Both
             // overlap it, and the second one reported is skipped because its collider is already
             // in the list.
             EXPECT_EQ(OverlapAreaAll(Vector2f(2.9f, 10.9f), Vector2f(3.1f, 11.2f)), std::vector<const Collider2D*>({ zigzag }));
             // A line contains no point.
             EXPECT_TRUE(OverlapPointAll(Vector2f(1, 11)).empty());
         } },
        { "a circle of radius 0 is the point at its centre", [&] {
             BoxCollider2D* box = MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f));
             // A point exactly on the box's edge is not inside, though a circle of radius 0.005 would touch it.
             EXPECT_EQ(OverlapCircleAll(Vector2f(0.5f, 0.0f), 0.0f), OverlapPointAll(Vector2f(0.5f, 0.0f)));
             EXPECT_TRUE(OverlapCircleAll(Vector2f(0.51f, 0.0f), 0.0f).empty());
             // The circle reaches only to x = 0.505, short of the face at 0.5. It still touches
             // because b2TestOverlap counts Box2D's polygon skin, which TestPoint leaves out.
             EXPECT_EQ(OverlapCircleAll(Vector2f(0.51f, 0.0f), 0.005f), std::vector<const Collider2D*>({ box }));
             EXPECT_EQ(OverlapCircleAll(Vector2f(0.2f, 0.0f), 0.0f), std::vector<const Collider2D*>({ box }));
         } },
        { "an area spans its two corners in either order, and a corner that is not finite asks nothing", [&] {
             // The rectangle is x from -1 to 2 and y from 0 to 3. The outside probes end 0.15
             // short of it, for example -1.2 + 0.05 = -1.15, which is more than the skin adds.
             const struct
             {
                 const char* name;
                 Vector3f position;
                 bool inside;
             } probes[] = {
                 { "lower left", Vector3f(-0.9f, 0.1f, 0.0f), true },
                 { "upper right", Vector3f(1.9f, 2.9f, 0.0f), true },
                 { "left of it", Vector3f(-1.2f, 1.5f, 0.0f), false },
                 { "right of it", Vector3f(2.2f, 1.5f, 0.0f), false },
                 { "below it", Vector3f(0.5f, -0.2f, 0.0f), false },
                 { "above it", Vector3f(0.5f, 3.2f, 0.0f), false },
             };
             std::vector<CircleCollider2D*> made;
             for (const auto& probe : probes)
                 made.push_back(MakeProbe(probe.name, probe.position));
             const std::vector<const Collider2D*> found = OverlapAreaAll(Vector2f(2, 3), Vector2f(-1, 0));
             // Lists can be compared in order although all depths are equal: both calls order
             // their corners to the same box, so they ask the world the same question.
             EXPECT_EQ(found, OverlapAreaAll(Vector2f(-1, 0), Vector2f(2, 3)));
             for (size_t i = 0; i < made.size(); ++i)
                 EXPECT_EQ(std::find(found.begin(), found.end(), made[i]) != found.end(), probes[i].inside) << probes[i].name;

             // Everything lies within infinite corners, yet nothing is found: the world is not asked.
             EXPECT_TRUE(OverlapAreaAll(Vector2f(-kQueryInfinity, -kQueryInfinity), Vector2f(kQueryInfinity, kQueryInfinity)).empty());
             EXPECT_TRUE(OverlapAreaAll(Vector2f(kQueryNaN, 0), Vector2f(2, 3)).empty());
             // A large finite rectangle finds all six probes, which shows that the empty results
             // above come from the corners and not from missing colliders.
             EXPECT_EQ(OverlapAreaAll(Vector2f(-1000, -1000), Vector2f(1000, 1000)).size(), made.size());
         } },
        { "a camera ray meets each collider at its own depth, in the order it passes them", [&] {
             // At (0, 0) this box and the next one, which spans x from -0.3 to 0.7, both contain
             // the camera ray's path in the plane.
             BoxCollider2D* front = MakeBox("front", Vector3f(0.0f, 0.0f, 0.0f));
             BoxCollider2D* back = MakeBox("back", Vector3f(0.2f, 0.0f, 1.0f));
             // Beside the ray's path in the plane, yet where the slanted ray passes at its depth.
             BoxCollider2D* slanted = MakeBox("slanted", Vector3f(1.5f, 0.0f, 5.0f));

             const std::vector<RaycastHit2D> fromCamera = RayIntersections(Vector3f(0, 0, -10), Vector3f(0, 0, 1));
             ASSERT_EQ(Colliders(fromCamera), std::vector<const Collider2D*>({ front, back }));
             // The planes at depths 0 and 1 are 10 and 11 from z = -10. The result carries this
             // distance and not the planar fraction, which is 0 for both.
             EXPECT_NEAR(fromCamera[0].fraction, 10.0f, 1e-4f);
             EXPECT_NEAR(fromCamera[1].fraction, 11.0f, 1e-4f);
             // Travelling towards lower z, the hits are sorted by descending depth, so the box at
             // 1 comes before the one at 0.
             EXPECT_EQ(Colliders(RayIntersections(Vector3f(0, 0, 10), Vector3f(0, 0, -1))), std::vector<const Collider2D*>({ back, front }));
             // A finite distance gives fractions of it.
             const std::vector<RaycastHit2D> finite = RayIntersections(Vector3f(0, 0, -10), Vector3f(0, 0, 2), 20);
             // The direction (0, 0, 2) is normalised, so the ray ends at z = 10 and the plane at 0
             // is reached after 10 of 20 units.
             ASSERT_EQ(finite.size(), 2u);
             EXPECT_NEAR(finite[0].fraction, 0.5f, 1e-5f);
             // The ray ends at z = -5, so the depth range -10 to -5 already filters out all three
             // boxes before any plane is met.
             EXPECT_TRUE(RayIntersections(Vector3f(0, 0, -10), Vector3f(0, 0, 1), 5).empty()) << "short of every depth";

             // Along x = 0.3 z: at depth 5 it is at x 1.5, within "slanted"; at depths 0 and 1 near 0.
             const std::vector<RaycastHit2D> slanting = RayIntersections(Vector3f(0, 0, 0), Vector3f(0.3f, 0, 1));
             // All three boxes lie along the path in the plane, so the second step decides. At
             // depth 1 the ray is at x = 0.3, inside the second box; the plane at depth 0 holds
             // the origin itself and is not counted as met.
             EXPECT_EQ(Colliders(slanting), std::vector<const Collider2D*>({ back, slanted })) << "front lies at the origin, t = 0";
             ASSERT_EQ(slanting.size(), 2u);
             EXPECT_NEAR(slanting[1].point.x, 1.5f, 1e-4f);

             RaycastHit2D hit = {};
             EXPECT_EQ(Manager().GetRayIntersection(Vector3f(0, 0, -10), Vector3f(0, 0, 1), kQueryInfinity, kQueryAllLayers, &hit, 1), 1);
             EXPECT_EQ(hit.collider, front);
         } },
        { "a 3-D ray parallel to the plane returns nothing", [&] {
             MakeBox("front", Vector3f(0.0f, 0.0f, 0.0f));
             // The box lies directly on this ray at the same depth, yet a change in z below
             // 0.000001 returns before the planar cast.
             EXPECT_TRUE(RayIntersections(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)).empty());
             EXPECT_TRUE(RayIntersections(Vector3f(-5, 0, 0), Vector3f(1, 0, 0), 10).empty());
         } },
        { "a degenerate segment still reports the colliders that contain its start", [&] {
             BoxCollider2D* inside = MakeBox("inside", Vector3f(0.0f, 0.0f, 0.0f));
             BoxCollider2D* ahead = MakeBox("ahead", Vector3f(5.0f, 0.0f, 0.0f));
             const std::vector<RaycastHit2D> degenerate = LinecastAll(Vector2f(5.2f, 0.1f), Vector2f(5.2f, 0.1f));
             ASSERT_EQ(Colliders(degenerate), std::vector<const Collider2D*>({ ahead }));
             // With equal ends there is no length to divide by, so the normal keeps its initial
             // zero and the cast is skipped; the hit comes from the point query.
             EXPECT_EQ(degenerate[0].normal, Vector2f(0, 0));
             EXPECT_EQ(degenerate[0].fraction, 0.0f);
             // No direction: only what contains the start, with no normal.
             const std::vector<RaycastHit2D> still = RaycastAll(Vector2f(0.25f, 0), Vector2f(0, 0), 10);
             ASSERT_EQ(Colliders(still), std::vector<const Collider2D*>({ inside }));
             EXPECT_EQ(still[0].normal, Vector2f(0, 0));
             EXPECT_EQ(still[0].point, Vector2f(0.25f, 0));
         } },
        { "segments Box2D cannot cast still report their start and nothing else", [&] {
             BoxCollider2D* box = MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f));
             // It lies on the way of these segments, so a second hit would show that a cast had
             // taken place.
             MakeBox("far", Vector3f(50.0f, 0.0f, 0.0f));
             // The last row has finite ends, but 3e19 squared is 9e38, beyond the largest float of
             // about 3.4e38, so the squared length overflows to infinity and the segment is not
             // cast. A start that is not finite returns before even the point query.
             const struct
             {
                 const char* name;
                 Vector2f start, end;
                 size_t hits;
             } rows[] = {
                 { "an infinite end", Vector2f(0, 0), Vector2f(kQueryInfinity, 0), 1 },
                 { "a NaN end", Vector2f(0, 0), Vector2f(kQueryNaN, 0), 1 },
                 { "a NaN start", Vector2f(kQueryNaN, 0), Vector2f(60, 0), 0 },
                 { "longer than a float's square holds", Vector2f(0, 0), Vector2f(3e19f, 0), 1 },
             };
             for (const auto& row : rows)
             {
                 const std::vector<RaycastHit2D> hits = LinecastAll(row.start, row.end);
                 EXPECT_EQ(hits.size(), row.hits) << row.name;
                 // The NaN start leaves the list empty, and indexing it would be undefined.
                 if (!hits.empty())
                 {
                     EXPECT_EQ(hits[0].collider, box) << row.name;
                 }
             }
             // The length of a NaN direction is NaN, which fails the test for being above 0, so
             // the direction passes through unchanged and gives an end that is not finite. The
             // start is still tested.
             EXPECT_EQ(RaycastAll(Vector2f(0, 0), Vector2f(kQueryNaN, 1), 10).size(), 1u);
         } },
        { "points and circles that are not finite find nothing without tripping Box2D", [&] {
             BoxCollider2D* box = MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f));
             // A radius of 0.55 around (0, 1) reaches down to y = 0.45, past the top face at 0.5.
             // A radius of -1 is below the point limit, so the centre alone is tested.
             const struct
             {
                 const char* name;
                 Vector2f centre;
                 float radius;
                 std::vector<const Collider2D*> colliders;
             } rows[] = {
                 { "a NaN centre", Vector2f(kQueryNaN, 0), 1.0f, {} },
                 { "an infinite centre", Vector2f(kQueryInfinity, 0), 1.0f, {} },
                 { "a NaN radius", Vector2f(0, 0), kQueryNaN, {} },
                 { "an infinite radius", Vector2f(0, 0), kQueryInfinity, {} },
                 { "a radius of 0.55 from above, reaching the box", Vector2f(0, 1), 0.55f, { box } },
                 { "a negative radius, as a point", Vector2f(0, 0), -1.0f, { box } },
             };
             for (const auto& row : rows)
             {
                 EXPECT_EQ(OverlapCircleAll(row.centre, row.radius), row.colliders) << row.name;
                 // The point query ignores the row's radius, so the rows centred on the origin
                 // find the box even where the circle query finds nothing. A NaN centre compares
                 // unequal to the origin and expects 0.
                 EXPECT_EQ(OverlapPointAll(row.centre).size(), row.centre == Vector2f(0, 0) ? 1u : 0u) << row.name;
                 EXPECT_EQ(box->OverlapPoint(row.centre), row.centre == Vector2f(0, 0)) << row.name;
             }
         } },
        { "the buffer forms keep the nearest, a zero buffer queries nothing, the ray and line lists add", [&] {
             BoxCollider2D* near = MakeBox("near", Vector3f(2.0f, 0.0f, 0.0f));
             BoxCollider2D* middle = MakeBox("middle", Vector3f(4.0f, 0.0f, 0.0f));
             MakeBox("far", Vector3f(6.0f, 0.0f, 0.0f));
             RaycastHit2D hits[3] = {};
             // The faces are met at fractions 0.15, 0.35 and 0.55. All hits are collected and
             // sorted before two are copied, so the buffer gets the nearest and its third entry
             // stays null.
             EXPECT_EQ(Manager().Raycast(Vector2f(0, 0), Vector2f(1, 0), 10, kQueryAllLayers, -kQueryInfinity, kQueryInfinity, hits, 2), 2);
             EXPECT_EQ(hits[0].collider, near);
             EXPECT_EQ(hits[1].collider, middle);
             EXPECT_EQ(hits[2].collider, nullptr);
             EXPECT_EQ(Manager().Linecast(Vector2f(0, 0), Vector2f(10, 0), kQueryAllLayers, -kQueryInfinity, kQueryInfinity, hits, 1), 1);
             EXPECT_EQ(hits[0].collider, near);
             EXPECT_EQ(Manager().Raycast(Vector2f(0, 0), Vector2f(1, 0), 10, kQueryAllLayers, -kQueryInfinity, kQueryInfinity, hits, 0), 0);
             Collider2D* found[2] = { nullptr, nullptr };
             EXPECT_EQ(Manager().OverlapArea(Vector2f(0, -1), Vector2f(10, 1), kQueryAllLayers, -kQueryInfinity, kQueryInfinity, found, 2), 2);
             // The rectangle holds three boxes at the same depth, so which two are copied is not
             // fixed; the check is just that both entries were filled.
             EXPECT_NE(found[1], nullptr);
             EXPECT_EQ(Manager().OverlapPoint(Vector2f(4, 0), kQueryAllLayers, -kQueryInfinity, kQueryInfinity, found, 0), 0);

             dynamic_array<RaycastHit2D> list(kMemTempAlloc);
             // An entry from an earlier query, with a fraction larger than the new hit's 1.5 / 3 =
             // 0.5. It must stay first, because the query sorts only from the position where it
             // began to append, and the returned count leaves it out.
             list.push_back(RaycastHit2D { Vector2f(9, 9), Vector2f(0, 0), 5.0f, nullptr });
             EXPECT_EQ(Manager().LinecastAll(Vector2f(0, 0), Vector2f(3, 0), kQueryAllLayers, -kQueryInfinity, kQueryInfinity, list), 1);
             ASSERT_EQ(list.size(), 2u);
             EXPECT_EQ(list[0].fraction, 5.0f);
             EXPECT_EQ(list[1].collider, near);
         } },
    };
    for (const QueryCase& queryCase : cases)
    {
        SCOPED_TRACE(queryCase.name);
        // A failed ASSERT returns from the lambda alone, so the cleanup below still runs and the
        // remaining cases are still tried.
        queryCase.run();
        // Many cases place a box at the origin, so colliders left from one case would appear in
        // the results of the next.
        DestroyCreatedObjectsCollidersFirst();
    }
}
