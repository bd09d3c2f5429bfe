// Tests of raycast colliders (the capsule's height and pose through the scale, the trigger
// radius, staying on the body on a re-parent, no mass, the live settings and the stored layout)
// and of hit texture coordinates on mesh colliders and other colliders.
#include "Runtime/Dynamics/RaycastCollider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CollisionMeshTestFixture.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/Ray.h"

namespace
{
// Whether two rotations turn the three axes alike.
void ExpectSameRotation(const NxMat33& actual, const Quaternionf& expected)
{
    // Both sides are compared as matrices because a quaternion and its negation are the same
    // rotation, so comparing their components could fail for equal turns.
    NxMat33 wanted;
    QuaternionToMatrix(expected, wanted);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(actual.Get(row, column), wanted.Get(row, column), 1e-5f) << "element " << row << ", " << column;
}

// The same value as the turn in the collider's source, which is local to that file. With w at zero
// but for rounding, it sends Y to -Y and Z to -Z.
const Quaternionf kHalfTurnAboutX(1.0f, 0.0f, 0.0f, -4.371139e-8f);

class RaycastColliderTest : public CollisionMeshFixture
{
protected:
    // The length is set after the collider is on the object, so it goes through the live shape. A
    // length of 1 is already the default, and SetLength then returns without touching the shape.
    RaycastCollider* AddSegment(Transform& transform, float length)
    {
        RaycastCollider* collider = AddCollider<RaycastCollider>(transform, kRaycastColliderClassID);
        collider->SetLength(length);
        return collider;
    }

    MeshCollider* AddMeshCollider(Transform& transform, Mesh* mesh)
    {
        MeshCollider* collider = AddCollider<MeshCollider>(transform, kMeshColliderClassID);
        collider->SetSharedMesh(mesh);
        return collider;
    }
};
}

TEST_F(RaycastColliderTest, ASegmentOfLengthTwoUnderAYScaleOfThreeIsASweptCapsuleSixHighAtItsLowerEndTurnedRoundX)
{
    Transform* transform = MakeTransform("segment", Vector3f(1, 2, 3));
    // An eighth of a turn about Y. It leaves points on the Y axis where they are, but makes the
    // order of the two rotations in the pose matter.
    const Quaternionf turn(0.0f, 0.38268343f, 0.0f, 0.92387953f);
    transform->SetRotation(turn);
    transform->SetLocalScale(Vector3f(1, 3, 1));
    RaycastCollider* collider = AddSegment(*transform, 2.0f);
    NxShape* shape = collider->GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getType(), NX_SHAPE_CAPSULE);
    // The y scale times the length: 3 * 2 = 6.
    EXPECT_FLOAT_EQ(shape->getHeight(), 6.0f);
    EXPECT_FLOAT_EQ(shape->getRadius(), 0.00001f);
    EXPECT_EQ(shape->getCapsuleFlags(), (NxU32)NX_SWEPT_SHAPE);
    const NxMat34 pose = shape->getGlobalPose();
    ExpectNear(pose.t, transform->TransformPoint(Vector3f(0, -1, 0)));
    // The lower end worked out by hand: local y is 0 - 2 * 0.5 = -1, the scale makes it -3, and
    // the position's 2 brings it to -1.
    ExpectNear(pose.t, Vector3f(1, -1, 3));
    // The half turn is on the right, so it acts in the Transform's own space first. The other
    // order would turn the capsule the wrong way about Y.
    ExpectSameRotation(pose.M, turn * kHalfTurnAboutX);

    // On a body the same pose is the shape's place relative to it.
    Rigidbody* body = AddBody(*transform);
    ASSERT_EQ(collider->GetRigidbody(), body);
    // The shape is asked for again, since joining a body may build a new one and leave the earlier
    // pointer stale.
    ExpectNear(collider->GetShape()->getGlobalPose().t, Vector3f(1, -1, 3), 1e-4f);

    // A new scale changes the height only.
    transform->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(collider->GetShape()->getHeight(), 2.0f);
    EXPECT_EQ(collider->GetRigidbody(), body);
}

TEST_F(RaycastColliderTest, ATriggerSegmentIsThickerAndKeepsItsRadiusWhenTheFlagIsSwitchedOff)
{
    // This one is not made with AddSegment: Create picks the radius from the trigger flag, so the
    // flag has to be set before the collider joins a game object and gets its shape.
    RaycastCollider* collider = Make<RaycastCollider>(kRaycastColliderClassID);
    collider->Reset();
    collider->SetIsTrigger(true);
    MakeTransform("trigger", Vector3f(0, 0, 0))->GetGameObjectPtr()->AddComponentInternal(collider);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(collider->GetShape()->getRadius(), RaycastCollider::kTriggerRadius);
    EXPECT_TRUE(collider->GetShape()->isTrigger());
    collider->SetIsTrigger(false);
    EXPECT_FALSE(collider->GetShape()->isTrigger());
    // Only Create chooses a radius. Had switching the flag built the shape again, the radius would
    // have dropped to the minimum size.
    EXPECT_FLOAT_EQ(collider->GetShape()->getRadius(), RaycastCollider::kTriggerRadius);
}

TEST_F(RaycastColliderTest, ReparentingUnderAnotherBodyLeavesTheShapeOnTheBodyItWasBuiltOn)
{
    Rigidbody* first = MakeBody("first", Vector3f(0, 0, 0));
    Rigidbody* second = MakeBody("second", Vector3f(10, 0, 0));
    Transform* child = MakeTransform("segment", Vector3f(0, 1, 0), &TransformOf(*first));
    RaycastCollider* collider = AddSegment(*child, 1.0f);
    ASSERT_EQ(collider->GetRigidbody(), first);
    child->SetParent(&TransformOf(*second), 0);
    EXPECT_EQ(collider->GetRigidbody(), first);
    // The segment is the first body's only collider, so a count of one shows that the kit shape
    // itself stayed on that actor, not just the collider's record of its body.
    EXPECT_EQ(first->GetActor()->getNbShapes(), 1u);
}

TEST_F(RaycastColliderTest, AddingOneChangesNoneOfABodysMassProperties)
{
    Transform* root = MakeTransform("body", Vector3f(0, 0, 0));
    BoxCollider* box = AddCollider<BoxCollider>(*root, kBoxColliderClassID);
    // Three different sides give three different moments: a solid box of mass 3 has 3.25, 2.5 and
    // 1.25, so a change about any axis would show.
    box->SetSize(Vector3f(1, 2, 3));
    Rigidbody* body = AddBody(*root);
    body->SetMass(3.0f);
    const float mass = body->GetMass();
    const Vector3f centre = body->GetCenterOfMass();
    const Vector3f inertia = body->GetInertiaTensor();

    // Set 5 units to the side, where any mass of its own would pull the centre of mass over and
    // raise the inertia.
    RaycastCollider* collider = AddSegment(*MakeTransform("segment", Vector3f(5, 0, 0), root), 4.0f);
    ASSERT_EQ(collider->GetRigidbody(), body);
    // Length, centre and mass are all set again with the segment attached, as each may make the
    // body work out its mass properties anew.
    collider->SetLength(8.0f);
    collider->SetCenter(Vector3f(0, 3, 0));
    body->SetMass(3.0f);
    EXPECT_EQ(body->GetMass(), mass);
    ExpectNear(body->GetCenterOfMass(), centre);
    ExpectNear(body->GetInertiaTensor(), inertia);
}

TEST_F(RaycastColliderTest, LengthCentreAndTheFitToTheBoundsReachTheLiveShape)
{
    Transform* transform = MakeTransform("segment", Vector3f(0, 0, 0));
    RaycastCollider* collider = AddSegment(*transform, 1.0f);
    collider->SetLength(4.0f);
    EXPECT_FLOAT_EQ(collider->GetShape()->getHeight(), 4.0f);
    collider->SetCenter(Vector3f(1, 2, 0));
    // The pose is the lower end, not the centre: y is 2 - 4 * 0.5 = 0.
    ExpectNear(collider->GetShape()->getGlobalPose().t, Vector3f(1, 0, 0));

    // Half the height of the bounds, and their centre.
    Mesh* cube = MakeProcedural(kProceduralCube, 0);
    // The filter's mesh gives the object its local bounds. Without bounds SmartReset falls back to
    // a length of 1 and a centre at the origin.
    MeshFilter* filter = static_cast<MeshFilter*>(AddNew(*transform->GetGameObjectPtr(), kMeshFilterClassID));
    filter->SetSharedMesh(cube);
    // SmartReset sets the length before the centre, so the pose made by SetLength still uses the
    // old centre; a second TransformChanged puts that right.
    collider->SmartReset();
    EXPECT_FLOAT_EQ(collider->GetLength(), cube->GetBounds().m_Extent.y);
    ExpectNear(collider->GetCenter(), cube->GetBounds().m_Center);
    // The Transform is unscaled, so the shape's height equals the stored length.
    EXPECT_FLOAT_EQ(collider->GetShape()->getHeight(), cube->GetBounds().m_Extent.y);
}

TEST_F(RaycastColliderTest, TheStoredLayoutIsTheCentreThenTheLength)
{
    RaycastCollider* collider = Make<RaycastCollider>(kRaycastColliderClassID);
    collider->Reset();
    collider->SetCenter(Vector3f(4, 5, 6));
    collider->SetLength(7.0f);
    std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*collider);
    // The last 16 bytes are the segment's own, 12 for the centre and 4 for the length. The 20
    // before them come from the base classes, hence the offset below, which the reload test at the
    // end also relies on.
    ASSERT_EQ(bytes.size(), 8u + 8u + 4u + 12u + 4u);
    float stored[4];
    std::memcpy(stored, bytes.data() + 20, sizeof(stored));
    EXPECT_EQ(stored[0], 4.0f);
    EXPECT_EQ(stored[2], 6.0f);
    EXPECT_EQ(stored[3], 7.0f);
    EXPECT_EQ(ObjectTransferTest::GenerateObjectTree(*collider).m_Version, 1);
}

TEST_F(RaycastColliderTest, HitCoordinatesWeighTheCornersOfTheHitTriangle)
{
    MeshCollider* collider = AddMeshCollider(*MakeTransform("triangle", Vector3f(0, 0, 0)), MakeTriangle());
    // The pair weighs the second and third corners, and the first gets the rest. The first three
    // rows each pick one corner; the last gives 0.25 * (0, 1) + 0.5 * (1, 0) = (0.5, 0.25).
    const struct
    {
        Vector2f barycentric;
        Vector2f expected;
    } rows[] = {
        { Vector2f(0, 0), Vector2f(0, 0) },
        { Vector2f(1, 0), Vector2f(0, 1) },
        { Vector2f(0, 1), Vector2f(1, 0) },
        { Vector2f(0.25f, 0.5f), Vector2f(0.5f, 0.25f) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.barycentric.x << ", " << row.barycentric.y);
        // The hit point stays at the origin in every row, so the differing results can only come
        // from the barycentric pair.
        ExpectNear(CalculateRaycastTexcoord(collider, row.barycentric, Vector3f(0, 0, 0), 0, 0), row.expected);
    }
}

TEST_F(RaycastColliderTest, TheSecondChannelFallsBackToTheFirstAndMissingCoordinatesGiveZero)
{
    MeshCollider* triangle = AddMeshCollider(*MakeTransform("triangle", Vector3f(0, 0, 0)), MakeTriangle());
    // Channel 1 is asked of a mesh with one set, so the answer is the third corner's coordinate
    // from channel 0.
    ExpectNear(CalculateRaycastTexcoord(triangle, Vector2f(0, 1), Vector3f(0, 0, 0), 0, 1), Vector2f(1, 0));

    Mesh* grid = MakeProcedural(kProceduralGrid, 2);
    MeshCollider* twoSets = AddMeshCollider(*MakeTransform("grid", Vector3f(0, 0, 0)), grid);
    uint32_t corners[3];
    ASSERT_TRUE(grid->ExtractTriangle(1, corners));
    // Sized before the call, because ExtractUvArray writes through the bare pointer.
    std::vector<Vector2f> second(grid->GetVertexCount());
    grid->ExtractUvArray(1, second.data());
    // The second triangle is used so that an ignored face index would show, and the expected value
    // is read from the mesh's own second set.
    ExpectNear(CalculateRaycastTexcoord(twoSets, Vector2f(1, 0), Vector3f(0, 0, 0), 1, 1), second[corners[1]]);

    Mesh* bare = MakeMesh({ Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0) }, { { { 0, 1, 2 } } });
    MeshCollider* uncoloured = AddMeshCollider(*MakeTransform("bare", Vector3f(0, 0, 0)), bare);
    // The same weights give (1, 0) on the textured triangle, so zero here comes from the missing
    // coordinates.
    ExpectNear(CalculateRaycastTexcoord(uncoloured, Vector2f(0, 1), Vector3f(0, 0, 0), 0, 0), Vector2f(0, 0));
}

TEST_F(RaycastColliderTest, AFaceIndexPastTheMeshABoxOrNoColliderGiveZero)
{
    MeshCollider* triangle = AddMeshCollider(*MakeTransform("triangle", Vector3f(0, 0, 0)), MakeTriangle());
    BoxCollider* box = MakeCollider<BoxCollider>("box", kBoxColliderClassID, Vector3f(5, 0, 0));
    MeshCollider* meshless = MakeCollider<MeshCollider>("meshless", kMeshColliderClassID, Vector3f(9, 0, 0));
    const struct
    {
        const char* name;
        Collider* collider;
        // The triangle mesh has only face 0, so face 1 is the first index past its end.
        unsigned int face;
    } rows[] = {
        { "a face past the mesh", triangle, 1 },
        { "a box", box, 0 },
        { "no collider", nullptr, 0 },
        { "a mesh collider without a mesh", meshless, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Weights that would give (1, 0) on a valid face, so that zero cannot be an ordinary
        // result.
        ExpectNear(CalculateRaycastTexcoord(row.collider, Vector2f(0, 1), Vector3f(1, 2, 3), row.face, 0), Vector2f(0, 0));
    }
}

TEST_F(RaycastColliderTest, ARayThroughAMeshColliderGivesTheCoordinatesAtItsImpactMirroredOrNot)
{
    const struct
    {
        const char* name;
        Vector3f scale;
        // An offset in world space: under the mirrored parent the triangle's local x of 0.2 lies
        // at -0.2, so both rows strike the same local point.
        Vector3f aim;
    } rows[] = {
        { "unmirrored", Vector3f(1, 1, 1), Vector3f(0.2f, 0.3f, 0) },
        { "mirrored in x", Vector3f(-1, 1, 1), Vector3f(-0.2f, 0.3f, 0) },
    };
    float x = 0.0f;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Transform* parent = MakeTransform(row.name, Vector3f(x, 0, 0));
        parent->SetLocalScale(row.scale);
        MeshCollider* collider = AddMeshCollider(*MakeTransform("triangle", Vector3f(x, 0, 0), parent), MakeTriangle());
        ASSERT_NE(collider->GetShape(), nullptr);
        RaycastHit hit;
        // Two units in front of the triangle's plane along Z, which makes the hit distance 2.
        const Vector3f from = Vector3f(x, 0, 0) + row.aim - Vector3f(0, 0, 2);
        ASSERT_TRUE(collider->Raycast(Ray(from, Vector3f(0, 0, 1)), 10.0f, hit));
        EXPECT_NEAR(hit.distance, 2.0f, 1e-5f);
        EXPECT_EQ(hit.collider, collider);
        // The coordinates are the triangle's own x and y at the point hit.
        ExpectNear(CalculateRaycastTexcoord(hit.collider, hit.barycentricCoordinate, hit.point, hit.faceID, 0), Vector2f(0.2f, 0.3f));
        // From behind the triangle faces away.
        EXPECT_FALSE(collider->Raycast(Ray(from + Vector3f(0, 0, 4), Vector3f(0, 0, -1)), 10.0f, hit));
        x += 10.0f;
    }
}

TEST_F(RaycastColliderTest, ALoadUnderALiveShapeGivesItTheStoredLengthAndCentre)
{
    Transform* transform = MakeTransform("segment", Vector3f(0, 0, 0));
    RaycastCollider* live = AddSegment(*transform, 1.0f);
    ASSERT_NE(live->GetShape(), nullptr);
    // Its own stored form with another centre and length, read back over it as a reload would.
    std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*live);
    // Centre (0, 1, 0), then length 5, in the stored order.
    const float stored[4] = { 0.0f, 1.0f, 0.0f, 5.0f };
    std::memcpy(bytes.data() + 20, stored, sizeof(stored));
    ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*live, ObjectTransferTest::GenerateObjectTree(*live), bytes));
    // Reading fills the fields without the setters, so the live shape keeps its old height and
    // pose until AwakeFromLoad passes the new values on.
    EXPECT_EQ(live->GetLength(), 5.0f);
    live->AwakeFromLoad(kAwakeLoadedFromDisk);
    ASSERT_NE(live->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(live->GetShape()->getHeight(), 5.0f);
    // The lower end again: 1 - 5 * 0.5 = -1.5.
    ExpectNear(live->GetShape()->getGlobalPose().t, Vector3f(0, -1.5f, 0));
}
