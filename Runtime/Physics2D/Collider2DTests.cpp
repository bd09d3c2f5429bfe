// Tests of the 2D collider base: the body a collider builds on and the frame of its shapes, what
// rebuilds it and what leaves its fixtures alone (rigid body and child moves, scale, re-parenting,
// a new rigid body, trigger changes, enabling), the point test, clean-up through every fixture's
// own body, colliders outliving the world, and bodies weighed safely where Box2D's own weighing
// would abort.
#include "Runtime/Physics2D/Collider2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"

namespace
{
const float kDegreesToRadiansForTest2D = 0.017453292f;

Quaternionf RotationAboutZDegrees(float degrees)
{
    // EulerToQuaternion works in radians, so a turn of 90 degrees goes in as about 1.5708.
    return EulerToQuaternion(Vector3f(0.0f, 0.0f, degrees * kDegreesToRadiansForTest2D));
}

// A box fixture's shape as SetAsBox made it: its centre, half-extents and angle.
struct BuiltBox
{
    // Centre and angle are in the frame of the fixture's body, so they read as world values only
    // on the static body at the origin.
    b2Vec2 centre;
    float halfWidth;
    float halfHeight;
    float angle;
};

// Reads the box back from its corners, which SetAsBox lays counter-clockwise from the lower left
// before turning them: corner 0 to 1 is the bottom edge, 1 to 2 the right side. An unturned unit
// box has a bottom edge of (1, 0), so a half-width of 0.5 and an angle of 0. The cast is
// unchecked: the fixture must hold a polygon made by SetAsBox.
BuiltBox BoxOf(const b2Fixture& fixture)
{
    const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(const_cast<b2Fixture&>(fixture).GetShape());
    const b2Vec2 bottom = polygon.m_vertices[1] - polygon.m_vertices[0];
    const b2Vec2 side = polygon.m_vertices[2] - polygon.m_vertices[1];
    return BuiltBox { polygon.m_centroid, bottom.Length() * 0.5f, side.Length() * 0.5f, std::atan2(bottom.y, bottom.x) };
}

class Collider2DTest : public Physics2DFixture
{
};
}

TEST_F(Collider2DTest, AColliderWithoutARigidBodyBuildsOnTheSharedStaticBodyInWorldCoordinates)
{
    // The static body's frame is the world's, so the shape's centre must equal the Transform's x
    // and y; the z of 5 drops out.
    BoxCollider2D* box = MakeBox("scenery", Vector3f(3.0f, -2.0f, 5.0f));
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    b2Fixture* fixture = box->GetFixtures()[0];
    EXPECT_EQ(fixture->GetBody(), GetPhysicsGroundBody());
    EXPECT_TRUE(box->UsesGroundBody());
    EXPECT_EQ(box->GetRigidbody(), nullptr);
    // The user data is cast back to Collider2D, the base type, and box is converted to that type
    // for the comparison.
    EXPECT_EQ(reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer), box);
    const BuiltBox built = BoxOf(*fixture);
    EXPECT_NEAR(built.centre.x, 3.0f, 1e-6f);
    EXPECT_NEAR(built.centre.y, -2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(built.halfWidth, 0.5f);
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 1.0f);
    EXPECT_FALSE(fixture->IsSensor());
}

TEST_F(Collider2DTest, AChildsColliderBuildsOnTheRigidBodyRelativeToItWithTheChildsLossyScale)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(1.0f, 1.0f, 0.0f));
    // Turned before the child exists: turning the body afterwards would swing the child around it,
    // and the child would end at (0, 2) in the body's frame instead of (2, 0).
    TransformOf(*body).SetRotation(RotationAboutZDegrees(90.0f));
    Transform* child = MakeTransform("child", Vector3f(1.0f, 3.0f, 0.0f), &TransformOf(*body));
    child->SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    BoxCollider2D* box = AddReset<BoxCollider2D>(*child, kBoxCollider2DClassID);
    box->SetCenter(Vector2f(0.5f, 0.0f));

    ASSERT_EQ(box->GetFixtures().size(), 1u);
    EXPECT_EQ(box->GetFixtures()[0]->GetBody(), body->GetBody());
    EXPECT_EQ(box->GetRigidbody(), body);
    EXPECT_FALSE(box->UsesGroundBody());
    // The child sits 2 up in the world, (2, 0) in the body's turned frame; its own frame turns
    // with the body, so the centre's scaled (1, 0) adds (1, 0) there.
    const BuiltBox built = BoxOf(*box->GetFixtures()[0]);
    EXPECT_NEAR(built.centre.x, 3.0f, 1e-5f);
    EXPECT_NEAR(built.centre.y, 0.0f, 1e-5f);
    // Half of the default unit size times the lossy scale: 0.5 * 2 = 1 across and 0.5 * 3 = 1.5
    // up.
    EXPECT_NEAR(built.halfWidth, 1.0f, 1e-5f);
    EXPECT_NEAR(built.halfHeight, 1.5f, 1e-5f);
    EXPECT_NEAR(built.angle, 0.0f, 1e-5f);

    // A child turned 90 degrees against the body builds its box at pi/2 in the body's frame.
    child->SetLocalRotation(RotationAboutZDegrees(90.0f));
    // The local rotation alone must have rebuilt the box, since the test asks for no build. The
    // absolute value accepts a quarter turn of either sign.
    EXPECT_NEAR(std::fabs(BoxOf(*box->GetFixtures()[0]).angle), 1.5707964f, 1e-5f);
}

TEST_F(Collider2DTest, ARigidBodyWithoutABodyOrTheExcludedOneIsPassedOver)
{
    Rigidbody2D* outer = MakeBody("outer", Vector3f(0.0f, 0.0f, 0.0f));
    Transform* middle = MakeTransform("middle", Vector3f(0.0f, 0.0f, 0.0f), &TransformOf(*outer));
    // Attached without waking, as a loading scene holds it: it has no body yet.
    Rigidbody2D* bodiless = Make<Rigidbody2D>(kRigidbody2DClassID);
    bodiless->Reset();
    // Puts a nearer Rigidbody2D between leaf and outer. The search from leaf meets it first and
    // must go on upwards, because it has no b2Body to carry fixtures.
    Korva::GameObject::AddComponentInternal(*middle->GetGameObjectPtr(), *bodiless);
    ASSERT_EQ(bodiless->GetBody(), nullptr);
    Transform* leaf = MakeTransform("leaf", Vector3f(0.0f, 0.0f, 0.0f), middle);
    CircleCollider2D* circle = AddReset<CircleCollider2D>(*leaf, kCircleCollider2DClassID);
    EXPECT_EQ(circle->GetRigidbody(), outer);

    b2Body* chosen = nullptr;
    Matrix4x4f matrix;
    // With outer excluded and the middle one bodiless, no candidate is left. The ground-body flag
    // already follows this choice, before RecreateCollider builds anything on it.
    circle->CalculateColliderTransformation(outer, &chosen, &matrix);
    EXPECT_EQ(chosen, GetPhysicsGroundBody()) << "the excluded body is passed over";
    EXPECT_TRUE(circle->UsesGroundBody());
    circle->RecreateCollider(outer);
    EXPECT_EQ(circle->GetRigidbody(), nullptr);
    EXPECT_EQ(circle->GetFixtures()[0]->GetBody(), GetPhysicsGroundBody());
}

TEST_F(Collider2DTest, MovingARigidBodyKeepsItsFixturesWhileMovingAChildColliderRebuildsIt)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D* own = AddReset<BoxCollider2D>(TransformOf(*body), kBoxCollider2DClassID);
    CircleCollider2D* child = MakeCircle("child", Vector3f(2.0f, 0.0f, 0.0f), &TransformOf(*body));
    BoxCollider2D* scenery = MakeBox("scenery", Vector3f(0.0f, -5.0f, 0.0f));
    // The marks tell a rebuild from fixtures left alone. Comparing pointers would not do, as
    // Box2D's block allocator can hand a freed fixture's address to the next one.
    MarkFixtures(*own);
    MarkFixtures(*child);
    MarkFixtures(*scenery);

    // Body and child move together, so the child's pose in the body's frame is unchanged and its
    // shape is still right where it is.
    TransformOf(*body).SetPosition(Vector3f(4.0f, 1.0f, 0.0f));
    TransformOf(*body).SetRotation(RotationAboutZDegrees(30.0f));
    EXPECT_TRUE(KeptMarkedFixtures(*own)) << "the body carries its own game object's fixtures";
    EXPECT_TRUE(KeptMarkedFixtures(*child)) << "and a child's that did not move against it";
    EXPECT_NEAR(body->GetBody()->GetPosition().x, 4.0f, 1e-6f);

    // Now the child moves against the body, from 2 to 3 in its frame. A circle's m_p is in that
    // frame, so the new fixture must show 3.
    TransformOf(*child).SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_FALSE(KeptMarkedFixtures(*child));
    EXPECT_NEAR(static_cast<b2CircleShape*>(child->GetFixtures()[0]->GetShape())->m_p.x, 3.0f, 1e-5f);
    EXPECT_TRUE(KeptMarkedFixtures(*own));

    // Scenery has its world position baked into its shape, and the static body does not follow the
    // Transform, so a move needs a new shape.
    TransformOf(*scenery).SetPosition(Vector3f(0.0f, -6.0f, 0.0f));
    EXPECT_FALSE(KeptMarkedFixtures(*scenery)) << "static scenery is rebuilt where it moved";
    EXPECT_NEAR(BoxOf(*scenery->GetFixtures()[0]).centre.y, -6.0f, 1e-6f);
}

TEST_F(Collider2DTest, EveryScaleChangeRebuildsOnTheColliderOrAnAncestor)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D* own = AddReset<BoxCollider2D>(TransformOf(*body), kBoxCollider2DClassID);
    BoxCollider2D* child = MakeBox("child", Vector3f(0.0f, 0.0f, 0.0f), &TransformOf(*body));
    MarkFixtures(*own);
    MarkFixtures(*child);

    // Scale is baked into the vertices, which a moving body cannot correct. The child inherits the
    // factor of 2, so its half-width goes from 0.5 to 1.
    TransformOf(*body).SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    EXPECT_FALSE(KeptMarkedFixtures(*own));
    EXPECT_FALSE(KeptMarkedFixtures(*child));
    EXPECT_NEAR(BoxOf(*child->GetFixtures()[0]).halfWidth, 1.0f, 1e-6f);

    // Both were just rebuilt and lost their marks, so they are marked again before the next
    // change.
    MarkFixtures(*own);
    MarkFixtures(*child);
    // A child's scale does not reach its parent: the child's half-height becomes 0.5 * 4 = 2 while
    // the body's own box stays untouched.
    TransformOf(*child).SetLocalScale(Vector3f(1.0f, 4.0f, 1.0f));
    EXPECT_FALSE(KeptMarkedFixtures(*child));
    EXPECT_TRUE(KeptMarkedFixtures(*own));
    EXPECT_NEAR(BoxOf(*child->GetFixtures()[0]).halfHeight, 2.0f, 1e-6f);
}

TEST_F(Collider2DTest, ReparentingUnderAnotherRigidBodyMovesTheFixturesToIt)
{
    Rigidbody2D* first = MakeBody("first", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* second = MakeBody("second", Vector3f(10.0f, 0.0f, 0.0f));
    BoxCollider2D* box = MakeBox("box", Vector3f(1.0f, 0.0f, 0.0f), &TransformOf(*first));
    ASSERT_EQ(box->GetRigidbody(), first);
    // Read while the box is still attached, to compare with the mass after its last fixture has
    // left.
    const float firstMass = first->GetBody()->GetMass();

    // SetParent keeps the world position here, so the box stays at x = 1, which is 1 - 10 = -9
    // seen from the second body.
    TransformOf(*box).SetParent(&TransformOf(*second));
    EXPECT_EQ(box->GetRigidbody(), second);
    EXPECT_EQ(first->GetBody()->GetFixtureList(), nullptr);
    EXPECT_NEAR(BoxOf(*box->GetFixtures()[0]).centre.x, -9.0f, 1e-5f) << "where it is, in the new body's frame";
    EXPECT_FLOAT_EQ(first->GetBody()->GetMass(), firstMass) << "the stored mass stays";

    // With no ancestor left to supply a rigid body, the box falls back to the shared static body.
    TransformOf(*box).SetParent(nullptr);
    EXPECT_EQ(box->GetRigidbody(), nullptr);
    EXPECT_TRUE(box->UsesGroundBody());
}

TEST_F(Collider2DTest, AddingARigidBodyMovesTheStaticCollidersOfItsHierarchyOntoIt)
{
    BoxCollider2D* box = MakeBox("box", Vector3f(0.0f, 2.0f, 0.0f));
    CircleCollider2D* child = MakeCircle("child", Vector3f(1.0f, 2.0f, 0.0f), &TransformOf(*box));
    ASSERT_TRUE(box->UsesGroundBody());
    ASSERT_TRUE(child->UsesGroundBody());

    // Neither collider is touched directly: the arrival of the rigid body must itself move the
    // fixtures of its own game object and of the child.
    Rigidbody2D* body = AddAsAdded<Rigidbody2D>(*box->GetGameObjectPtr(), kRigidbody2DClassID);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(box->GetRigidbody(), body);
    EXPECT_EQ(child->GetRigidbody(), body);
    int onGround = 0;
    // These two colliders are the only ones in the test, so a count of 0 shows that neither left a
    // fixture behind on the static body.
    for (b2Fixture* fixture = GetPhysicsGroundBody()->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        ++onGround;
    EXPECT_EQ(onGround, 0);
    // This is the rigid body's own mass, not the weight of the shapes: the unit box alone weighs 1
    // at density 1, and the circle would add to that.
    EXPECT_FLOAT_EQ(body->GetBody()->GetMass(), 1.0f);

    // Taking the rigid body away leaves the colliders without fixtures until their next build.
    DestroyObjectHighLevel(body);
    EXPECT_TRUE(box->GetFixtures().empty());
    EXPECT_TRUE(child->GetFixtures().empty());
    // A z scale does not alter a 2D shape, but it still counts as a scale change and so triggers
    // the build that finds no rigid body.
    TransformOf(*box).SetLocalScale(Vector3f(1.0f, 1.0f, 2.0f));
    EXPECT_TRUE(box->UsesGroundBody());
}

TEST_F(Collider2DTest, TheTriggerFlagRebuildsOnlyWhenItChangesOnAnEnabledCollider)
{
    BoxCollider2D* box = MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f));
    MarkFixtures(*box);
    // The flag is already false, so setting it again must not cost a rebuild.
    box->SetIsTrigger(false);
    EXPECT_TRUE(KeptMarkedFixtures(*box));
    box->SetIsTrigger(true);
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    EXPECT_TRUE(box->GetFixtures()[0]->IsSensor());

    box->SetEnabled(false);
    EXPECT_TRUE(box->GetFixtures().empty());
    box->SetIsTrigger(false);
    EXPECT_TRUE(box->GetFixtures().empty()) << "stored, not built";
    // Enabling builds from the stored flag, so a fixture that is no sensor proves that the change
    // made while disabled was kept.
    box->SetEnabled(true);
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    EXPECT_FALSE(box->GetFixtures()[0]->IsSensor());
}

TEST_F(Collider2DTest, FixturesExistOnlyWhileTheGameObjectIsActiveAndTheColliderEnabled)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D* box = AddReset<BoxCollider2D>(TransformOf(*body), kBoxCollider2DClassID);
    ASSERT_EQ(box->GetFixtures().size(), 1u);

    body->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_TRUE(box->GetFixtures().empty());
    // The point is the box's centre, but without fixtures there is nothing to test it against.
    EXPECT_FALSE(box->OverlapPoint(Vector2f(0.0f, 0.0f)));
    body->GetGameObjectPtr()->Activate();
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    EXPECT_EQ(box->GetRigidbody(), body) << "back on the new body";

    // A collider woken on an inactive game object builds nothing.
    Transform* inactive = MakeTransform("inactive", Vector3f(0.0f, 0.0f, 0.0f));
    inactive->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    BoxCollider2D* unbuilt = AddReset<BoxCollider2D>(*inactive, kBoxCollider2DClassID);
    unbuilt->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(unbuilt->GetFixtures().empty());
    // Even a direct request to build must respect the inactive game object, as adding and waking
    // did above.
    unbuilt->RecreateCollider(nullptr);
    EXPECT_TRUE(unbuilt->GetFixtures().empty());
}

TEST_F(Collider2DTest, OverlapPointTestsEveryFixtureOnItsBodysPose)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(5.0f, 0.0f, 0.0f));
    body->SetGravityScale(0.0f);
    CircleCollider2D* circle = AddReset<CircleCollider2D>(TransformOf(*body), kCircleCollider2DClassID);
    // The circle's centre is at x = 5 with a radius of 0.5: 5.4 is 0.4 away and inside, 5.6 is 0.6
    // away and outside.
    EXPECT_TRUE(circle->OverlapPoint(Vector2f(5.4f, 0.0f)));
    EXPECT_FALSE(circle->OverlapPoint(Vector2f(5.6f, 0.0f)));
    // Moves the Box2D body alone, leaving the Transform at x = 5, so that the two poses disagree
    // and the next test shows which one is used.
    body->GetBody()->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(circle->OverlapPoint(Vector2f(0.4f, 0.0f))) << "the body's pose, not the Transform's";
}

TEST_F(Collider2DTest, CleanupDestroysEveryFixtureThroughItsOwnBodyWhenTheRigidBodyCannotBeFound)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D* box = AddReset<BoxCollider2D>(TransformOf(*body), kBoxCollider2DClassID);
    b2Body* b2body = body->GetBody();
    ASSERT_NE(b2body->GetFixtureList(), nullptr);
    // As if the rigid body could not be found from its body.
    b2body->GetUserData().pointer = 0;
    // Has to reach the b2Body through the fixtures themselves. A fixture left behind would keep
    // the collider's address in its user data after the collider is gone.
    box->Cleanup();
    EXPECT_TRUE(box->GetFixtures().empty());
    EXPECT_EQ(b2body->GetFixtureList(), nullptr) << "no fixture is left naming the collider";
    // Restored so that whatever later looks up the rigid body from its body, teardown included,
    // finds it again.
    b2body->GetUserData().pointer = reinterpret_cast<uintptr_t>(body);
}

TEST_F(Collider2DTest, CollidersThatOutliveTheWorldForgetTheirFixtures)
{
    BoxCollider2D* scenery = MakeBox("scenery", Vector3f(0.0f, 0.0f, 0.0f));
    // The unit boxes span -0.5 to 0.5 and 0 to 1 in y, so they overlap and the first step records
    // a pair.
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 0.5f, 0.0f));
    BoxCollider2D* box = AddReset<BoxCollider2D>(TransformOf(*body), kBoxCollider2DClassID);
    Step();
    // Without a live pair here, the empty pair list expected after the clean-up would prove
    // nothing.
    ASSERT_NE(GetCollisionListener2D().FindPair(scenery, box), nullptr);

    Object::CleanupAllClasses();
    EXPECT_TRUE(scenery->GetFixtures().empty());
    EXPECT_TRUE(box->GetFixtures().empty());
    EXPECT_TRUE(GetCollisionListener2D().GetPairs().empty());
    // Their clean-up and destruction now touch nothing of the freed world.
    box->Cleanup();
    // A changed flag on an enabled collider normally rebuilds it; with the world gone it must
    // build nothing.
    box->SetIsTrigger(true);
    EXPECT_TRUE(box->GetFixtures().empty());
}

TEST_F(Collider2DTest, BodiesWhoseShapesBox2DCannotWeighInFloatsAreWeighedWithoutAborting)
{
    // Box2D's own weighing aborts on both: a box of almost no area on a dynamic body, and a small
    // box a hundred units from its body's origin (its inertia about the centre rounds away).
    const struct
    {
        const char* name;
        Vector3f childPosition;
        Vector3f childScale;
        Vector2f size;
    } rows[] = {
        { "a box under a scale of 0", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), Vector2f(1.0f, 1.0f) },
        { "a small box far from the body", Vector3f(100.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), Vector2f(0.02f, 0.02f) },
    };
    for (const auto& row : rows)
    {
        Rigidbody2D* body = MakeBody(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        body->SetMass(2.0f);
        Transform* child = MakeTransform(row.name, row.childPosition, &TransformOf(*body));
        child->SetLocalScale(row.childScale);
        BoxCollider2D* box = AddReset<BoxCollider2D>(*child, kBoxCollider2DClassID);
        box->SetSize(row.size);
        ASSERT_EQ(box->GetRigidbody(), body) << row.name;
        b2Body& b2body = *body->GetBody();
        EXPECT_FLOAT_EQ(b2body.GetMass(), 2.0f) << row.name;
        EXPECT_NEAR(b2body.GetLocalCenter().x, row.childPosition.x, 1e-4f) << row.name;
        // GetInertia is about the body's origin; taking off mass times squared distance leaves the
        // inertia about the centre of mass, which must stay positive. In the second row that means
        // taking off 2 * 100 * 100 = 20000, where neighbouring floats lie about 0.002 apart.
        EXPECT_GT(b2body.GetInertia() - b2body.GetMass() * b2body.GetLocalCenter().LengthSquared(), 0.0f) << row.name;
        // Box2D weighs again on these; none may abort.
        body->SetIsKinematic(true);
        body->SetIsKinematic(false);
        body->SetFixedAngle(true);
        body->SetFixedAngle(false);
        // Replaces the fixture, so the body loses its shape and gains a new one; the set mass of 2
        // must survive both.
        box->SetCenter(Vector2f(0.01f, 0.0f));
        EXPECT_FLOAT_EQ(b2body.GetMass(), 2.0f) << row.name;
        // Unusable mass or inertia would spread into the pose once the solver runs, so a finite
        // position after a few steps shows that the values hold in use.
        Step(3);
        EXPECT_TRUE(std::isfinite(b2body.GetPosition().y)) << row.name;
    }
}
