// Tests of the physics manager's scene queries over colliders: infinite distances, layer masks,
// the lists that the next call overwrites, sweep distances along normalised directions, exact
// sphere overlaps, and hits on kit shapes that no collider owns.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Geometry/Ray.h"

namespace
{
// Places unit boxes, a ball and a bare body at simple positions, so that each expected distance
// can be worked out by hand from the shapes' faces. Queries run through the fixture's manager,
// mostly with mask -1 for all layers. The list queries return references to lists that the manager
// reuses, so each result is examined before the same query runs again, except where the
// overwriting itself is tested.
const float kNoEnd = std::numeric_limits<float>::infinity();

class PhysicsQueriesTest : public PhysicsFixture
{
protected:
    // A unit box collider (size 1) at the position, on the layer.
    BoxCollider* MakeBox(const char* name, const Vector3f& position, int layer = 0)
    {
        BoxCollider* box = MakeCollider<BoxCollider>(name, kBoxColliderClassID, position);
        // The layer changes after the collider exists, so the mask tests also rely on that change
        // reaching the kit's shape.
        box->GetGameObjectPtr()->SetLayer(layer);
        return box;
    }
};
}

TEST_F(PhysicsQueriesTest, AnInfiniteRayReachesAsFarAsTheLargestFloatAndAnInfiniteSweepAMillionUnits)
{
    BoxCollider* far = MakeBox("far", Vector3f(0.0f, 0.0f, 500000.0f));
    RaycastHit hit;
    ASSERT_TRUE(m_Physics->Raycast(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), kNoEnd, hit, -1));
    EXPECT_EQ(hit.collider, far);
    // The box's near face is half a unit before its centre. Neighbouring floats of this size are
    // about 0.03 apart, hence the wide tolerance.
    EXPECT_NEAR(hit.distance, 499999.5f, 0.1f);
    EXPECT_TRUE(m_Physics->RaycastTest(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), kNoEnd, -1));
    // Start and end coincide, so the capsule is a ball of radius 0.25. Its front has that much
    // less to travel: 499999.5 - 0.25 = 499999.25.
    ASSERT_TRUE(m_Physics->CapsuleCast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.25f, Vector3f(0.0f, 0.0f, 1.0f), kNoEnd, hit, -1));
    EXPECT_NEAR(hit.distance, 499999.25f, 0.1f);
    // A box beyond a million units is out of an infinite sweep's reach, not of a ray's.
    far->GetGameObjectPtr()->GetComponentT<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, 1500000.0f));
    // The ball's front gets as far as 1000000.25, while the box's face is now at 1499999.5.
    EXPECT_FALSE(m_Physics->CapsuleCast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.25f, Vector3f(0.0f, 0.0f, 1.0f), kNoEnd, hit, -1));
    EXPECT_TRUE(m_Physics->Raycast(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), kNoEnd, hit, -1));
}

TEST_F(PhysicsQueriesTest, LayerMaskZeroHitsNothingAndMinusOneEveryLayer)
{
    // Both boxes lie on the same ray, so the mask alone decides how many are hit.
    MakeBox("layer 8", Vector3f(0.0f, 0.0f, 5.0f), 8);
    MakeBox("layer 31", Vector3f(0.0f, 0.0f, 10.0f), 31);
    const Ray ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    struct Row
    {
        const char* name;
        int mask;
        size_t hits;
    };
    // Layer n is bit n of the mask. Layer 31 is the sign bit, so it is shifted as unsigned and
    // then cast; 0xFF holds bits 0 to 7 and just misses layer 8.
    const Row rows[] = {
        { "no layer", 0, 0 },
        { "every layer", -1, 2 },
        { "layer 31 alone", (int)(1u << 31), 1 },
        { "layers 0 to 7", 0xFF, 0 },
    };
    for (const Row& row : rows)
    {
        RaycastHit hit;
        EXPECT_EQ(m_Physics->RaycastAll(ray, 100.0f, row.mask).size(), row.hits) << row.name;
        EXPECT_EQ(m_Physics->Raycast(ray, 100.0f, hit, row.mask), row.hits != 0) << row.name;
        EXPECT_EQ(m_Physics->CapsuleCastAll(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.2f, 0.0f), 0.1f, Vector3f(0.0f, 0.0f, 1.0f), 100.0f, row.mask).size(), row.hits) << row.name;
        // The sphere spans z from 3 to 7 and so meets the layer 8 box but not the one starting at
        // 9.5. Of these masks only -1 contains layer 8.
        EXPECT_EQ(m_Physics->SphereTest(Vector3f(0.0f, 0.0f, 5.0f), 2.0f, row.mask), row.mask == -1) << row.name;
    }
}

TEST_F(PhysicsQueriesTest, ASecondRaycastAllOverwritesTheFirstList)
{
    BoxCollider* left = MakeBox("left", Vector3f(-3.0f, 0.0f, 5.0f));
    BoxCollider* right = MakeBox("right", Vector3f(3.0f, 0.0f, 5.0f));
    // Held as a reference on purpose, so that the effect of the next call can be seen through it.
    const PhysicsManager::RaycastHits& first = m_Physics->RaycastAll(Ray(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), 100.0f, -1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].collider, left);
    const PhysicsManager::RaycastHits& second = m_Physics->RaycastAll(Ray(Vector3f(3.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), 100.0f, -1);
    // Both names refer to the manager's one list, so the first now shows the right-hand box.
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].collider, right);
    // The boxes cover x from -3.5 to -2.5 and from 2.5 to 3.5, so a ray at x = 0 passes between
    // them and the old hit must be gone.
    EXPECT_TRUE(m_Physics->RaycastAll(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), 100.0f, -1).empty());
}

TEST_F(PhysicsQueriesTest, ASweepReportsTimesItsDistanceAlongTheNormalisedDirection)
{
    // The capsule's front, at z = -0.5, reaches the box's face at z = 4.5 after 5 of a 10-unit sweep.
    BoxCollider* box = MakeBox("box", Vector3f(0.0f, 0.0f, 5.0f));
    struct Row
    {
        const char* name;
        Vector3f direction;
    };
    // The direction of length 7 must give the same distance as the unit one, which shows that its
    // length does not stretch the sweep.
    const Row rows[] = { { "unit direction", Vector3f(0.0f, 0.0f, 1.0f) }, { "long direction", Vector3f(0.0f, 0.0f, 7.0f) } };
    for (const Row& row : rows)
    {
        RaycastHit hit;
        ASSERT_TRUE(m_Physics->CapsuleCast(Vector3f(0.0f, -0.25f, -1.0f), Vector3f(0.0f, 0.25f, -1.0f), 0.5f, row.direction, 10.0f, hit, -1)) << row.name;
        EXPECT_NEAR(hit.distance, 5.0f, 1e-3f) << row.name;
        EXPECT_EQ(hit.collider, box) << row.name;
        EXPECT_EQ(hit.barycentricCoordinate, Vector2f(0.0f, 0.0f)) << row.name;
        // The normal points back against the sweep, out of the box's near face.
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f) << row.name;
    }
    // A distance that no hit would report, so a failed sweep that wrote to the record would be
    // noticed.
    RaycastHit untouched;
    untouched.distance = -7.0f;
    EXPECT_FALSE(m_Physics->CapsuleCast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.5f, Vector3f(0.0f, 0.0f, 0.0f), 10.0f, untouched, -1)) << "no direction";
    // The front starts at z = 0.5 and gets to 3.5, one unit short of the face at 4.5.
    EXPECT_FALSE(m_Physics->CapsuleCast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.5f, Vector3f(0.0f, 0.0f, 1.0f), 3.0f, untouched, -1)) << "too short";
    EXPECT_EQ(untouched.distance, -7.0f);
    EXPECT_TRUE(m_Physics->CapsuleTest(Vector3f(0.0f, 0.0f, 4.0f), Vector3f(0.0f, 0.0f, 6.0f), 0.1f, -1));
    // Raised by 2, the capsule reaches down to y = 1.9, well above the box's top at 0.5.
    EXPECT_FALSE(m_Physics->CapsuleTest(Vector3f(0.0f, 2.0f, 4.0f), Vector3f(0.0f, 2.0f, 6.0f), 0.1f, -1));
}

TEST_F(PhysicsQueriesTest, OverlapSphereListsOnlyShapesThatReallyOverlapNotThoseWhoseBoundsTouch)
{
    // A unit box turned 45 degrees about y reaches 0.707 along x; its bounds reach x = 0.707 all
    // along z, where its corner does not.
    BoxCollider* turned = MakeBox("turned", Vector3f(0.0f, 0.0f, 0.0f));
    // The sine and cosine of 22.5 degrees, half the angle of the turn.
    TransformOf(*turned).SetRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    SphereCollider* ball = MakeCollider<SphereCollider>("ball", kSphereColliderClassID, Vector3f(5.0f, 0.0f, 0.0f));
    // The turned box ends where x + z = 0.707, which is about 0.49 from this centre and beyond the
    // radius of 0.2. The sphere still reaches x = 0.6, inside the box's bounds, so a test of
    // bounds alone would list it.
    const PhysicsManager::OverlapColliders& besideTheCorner = m_Physics->OverlapSphere(Vector3f(0.8f, 0.0f, 0.6f), 0.2f, -1);
    EXPECT_TRUE(besideTheCorner.empty());
    // This sphere starts at x = 0.4, inside the corner that reaches 0.707, and ends at 4.6 on the
    // ball's side.
    const PhysicsManager::OverlapColliders& both = m_Physics->OverlapSphere(Vector3f(2.5f, 0.0f, 0.0f), 2.1f, -1);
    ASSERT_EQ(both.size(), 2u);
    // Searched for and not indexed, as the query promises no order.
    EXPECT_NE(std::find(both.begin(), both.end(), turned), both.end());
    EXPECT_NE(std::find(both.begin(), both.end(), ball), both.end());
    EXPECT_EQ(m_Physics->OverlapSphere(Vector3f(2.5f, 0.0f, 0.0f), 2.1f, 0).size(), 0u);
}

TEST_F(PhysicsQueriesTest, AHitOnAShapeThatNoColliderOwnsHasNoCollider)
{
    Rigidbody* body = MakeBody("bare", Vector3f(0.0f, 0.0f, 5.0f));
    // The shape goes straight onto the body's kit actor with half sizes of 0.5, so no collider
    // component stands behind it.
    AddBox(*body->GetActor(), Vector3f(0.5f, 0.5f, 0.5f));
    RaycastHit hit;
    // A false non-null pointer that is never followed: finding null afterwards proves that the
    // query wrote the field.
    hit.collider = reinterpret_cast<Collider*>(this);
    ASSERT_TRUE(m_Physics->Raycast(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), 100.0f, hit, -1));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(hit.point, Vector3f(0.0f, 0.0f, 4.5f));
}

TEST_F(PhysicsQueriesTest, TriggersAreHitUnlessTheManagerKeepsRaysOffThem)
{
    BoxCollider* trigger = MakeBox("trigger", Vector3f(0.0f, 0.0f, 3.0f));
    trigger->SetIsTrigger(true);
    BoxCollider* wall = MakeBox("wall", Vector3f(0.0f, 0.0f, 6.0f));
    const Ray ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    RaycastHit hit;
    // The trigger's face at 2.5 is nearer than the wall's at 5.5, so the closest hit is the
    // trigger as long as rays may hit it.
    ASSERT_TRUE(m_Physics->Raycast(ray, 100.0f, hit, -1));
    EXPECT_EQ(hit.collider, trigger);
    m_Physics->SetRaycastsHitTriggers(false);
    // The flag is set again after the manager's setting has changed, so this test does not show
    // that the setting alone alters triggers that already exist.
    trigger->SetIsTrigger(true);
    ASSERT_TRUE(m_Physics->Raycast(ray, 100.0f, hit, -1));
    EXPECT_EQ(hit.collider, wall);
}
