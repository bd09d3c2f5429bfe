// Tests of the collider base and the box, sphere and capsule colliders: sizes through the world
// scale, the stored layouts and the version-1 box, fitting to a mesh, the continuous-collision
// skeletons, where a shape lives as bodies come and go and Transforms move (a body's scale in its
// inertia), triggers, the contact groups of static colliders, resting contact (bodies given their
// colliders in the frame they are made among them), the refusal of values that are not finite,
// and the bounds, closest-point and raycast answers.
#include "Runtime/Dynamics/Collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "External/PhysicsKit/NxCCDSkeleton.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// The tests count this text in the log, so it has to stay word for word what the colliders report.
const char* const kIllegalParameters = "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";

// The box's fields as version 1 stored them: half the size.
struct StoredBoxVersion1
{
    bool isTrigger = false;
    bool enabled = true;
    // Each value is half of a size, so these load as a size of (1, 2, 4). The three differ so that
    // swapped axes would show.
    Vector3f extents = Vector3f(0.5f, 1.0f, 2.0f);
    Vector3f center = Vector3f(0.0f, 0.25f, 0.0f);

    // The order and the names are the layout: two bool bytes, padding to 4, then the two vectors.
    // There is no material here, so loading this data also has to cope with a field that is
    // absent.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree made from this struct; it is what tells the reader
        // that it has old data in front of it.
        transfer.SetVersion(1);
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};

// Copies the four bytes out instead of casting the pointer, since a byte buffer promises no float
// alignment. The offset is not checked: the caller first asserts the size of the buffer.
float Read(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// Adds to the physics fixture the two things these tests need often: loading an object from a
// hand-written old layout, and the place of a shape on its actor.
class ColliderTest : public PhysicsFixture
{
protected:
    // Writes the struct to bytes, describes it as a type tree under the class name given, and has
    // the object read the bytes through that tree. The object thus goes through the reading of
    // foreign layouts, matched by name and version, and not through its own current layout.
    template<class T>
    bool ReadStored(Object& object, T& stored, const char* className)
    {
        dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
        const TypeTree tree = ObjectTransferTest::DescribeStored(stored, className);
        return ObjectTransferTest::ReadWithTree(object, tree, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    // The position is relative to the shape's actor, which for an attached collider means relative
    // to the body. The collider must have a shape, so tests assert that first where it could be
    // missing.
    static Vector3f LocalPosition(const Collider& collider) { return collider.GetShape()->getLocalPose().t; }
};
}

TEST_F(ColliderTest, SizesCarryTheLossyWorldScaleWithTheirMinimums)
{
    Transform* boxTransform = MakeTransform("box", Vector3f(0.0f, 0.0f, 0.0f));
    boxTransform->SetLocalScale(Vector3f(1.0f, -0.5f, 2.0f));
    BoxCollider* box = AddCollider<BoxCollider>(*boxTransform, kBoxColliderClassID);
    // The kit's dimensions are half sizes, and the sign of the scale drops out: 4 × -0.5 = -2
    // along y gives a half size of 1, and 6 × 2 = 12 along z gives 6.
    box->SetSize(Vector3f(2.0f, 4.0f, 6.0f));
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetShape()->getDimensions(), Vector3f(1.0f, 1.0f, 6.0f));
    EXPECT_EQ(box->GetGlobalExtents(), Vector3f(1.0f, 1.0f, 6.0f));

    Transform* sphereTransform = MakeTransform("sphere", Vector3f(10.0f, 0.0f, 0.0f));
    sphereTransform->SetLocalScale(Vector3f(1.0f, 3.0f, 2.0f));
    SphereCollider* sphere = AddCollider<SphereCollider>(*sphereTransform, kSphereColliderClassID);
    ASSERT_NE(sphere->GetShape(), nullptr);
    // A sphere cannot be stretched, so the largest of the three scales counts: the default radius
    // 0.5 × 3 = 1.5.
    EXPECT_FLOAT_EQ(sphere->GetShape()->getRadius(), 1.5f);
    // The new radius goes to the live shape, which has to survive a size of zero: it gets
    // kMinimumSize and is not dropped.
    sphere->SetRadius(0.0f);
    EXPECT_FLOAT_EQ(sphere->GetShape()->getRadius(), 0.00001f);

    // The height takes the y scale whatever the direction: 2 - 2 × 1.5 leaves the minimum.
    Transform* capsuleTransform = MakeTransform("capsule", Vector3f(20.0f, 0.0f, 0.0f));
    capsuleTransform->SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f));
    CapsuleCollider* capsule = AddCollider<CapsuleCollider>(*capsuleTransform, kCapsuleColliderClassID);
    capsule->SetHeight(2.0f);
    capsule->SetDirection(0);
    ASSERT_NE(capsule->GetShape(), nullptr);
    // The default radius 0.5 takes the x scale of 3, although x is also the capsule's axis here.
    EXPECT_FLOAT_EQ(capsule->GetShape()->getRadius(), 1.5f);
    EXPECT_FLOAT_EQ(capsule->GetShape()->getHeight(), 0.00001f);

    // Unscaled, the axis lies along the Transform's x; a new radius on the live shape changes
    // the segment too, the full height staying.
    capsuleTransform->SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    capsule->SetHeight(4.0f);
    // The kit's height is only the segment between the two cap centres: 4 - 2 × 0.5 = 3.
    EXPECT_FLOAT_EQ(capsule->GetShape()->getHeight(), 3.0f);
    const AABB bounds = capsule->GetBounds();
    ExpectNear(bounds.m_Extent, Vector3f(2.0f, 0.5f, 0.5f));
    // The kit is asked as well, so that the axis of the shape itself is tested along with the
    // collider's own answer: a segment of 3 and a cap of 0.5 at both ends make 4 along x.
    const NxBounds3 kitBounds = capsule->GetShape()->getWorldBounds();
    EXPECT_NEAR(kitBounds.max.x - kitBounds.min.x, 4.0f, 1e-3f);
    capsule->SetRadius(1.0f);
    EXPECT_FLOAT_EQ(capsule->GetShape()->getRadius(), 1.0f);
    EXPECT_FLOAT_EQ(capsule->GetShape()->getHeight(), 2.0f);
    // Now the caps use up the full height: 4 - 2 × 2 = 0, so the segment falls back to the
    // minimum.
    capsule->SetRadius(2.0f);
    EXPECT_FLOAT_EQ(capsule->GetShape()->getHeight(), 0.00001f) << "never zero or negative";
}

// Only the extents change their meaning between the versions, (0.5, 1, 2) becoming (1, 2, 4); the
// centre comes through as stored.
TEST_F(ColliderTest, AVersionOneBoxLoadsTwiceItsStoredExtentsAsItsSize)
{
    BoxCollider* box = Make<BoxCollider>(kBoxColliderClassID);
    box->Reset();
    StoredBoxVersion1 stored;
    ASSERT_TRUE(ReadStored(*box, stored, "BoxCollider"));
    EXPECT_EQ(box->GetSize(), Vector3f(1.0f, 2.0f, 4.0f));
    EXPECT_EQ(box->GetCenter(), Vector3f(0.0f, 0.25f, 0.0f));
}

// A change of any offset, total size or version here means that data already stored is read
// differently, so the layout may change only together with a new version and a conversion from the
// old one.
TEST_F(ColliderTest, TheStoredLayoutsArePinned)
{
    // After the component's game object reference (8 bytes): the material reference (two int32),
    // the trigger and enabled bytes and padding to 4, then the class's own fields.
    Korva::GameObject* gameObject = MakeGameObject("stored");
    BoxCollider* box = Make<BoxCollider>(kBoxColliderClassID);
    box->Reset();
    box->SetIsTrigger(true);
    box->SetSize(Vector3f(1.0f, 2.0f, 3.0f));
    box->SetCenter(Vector3f(4.0f, 5.0f, 6.0f));
    std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*box);
    // Reference, material, flags with padding, size and centre come to 44 bytes. The size
    // therefore starts at 20, with its z at 28, and the centre starts at 32.
    ASSERT_EQ(bytes.size(), 8u + 8u + 4u + 12u + 12u);
    // The two flags take one byte each, at 16 and 17; 18 and 19 are the padding.
    EXPECT_EQ(bytes[16], 1) << "m_IsTrigger";
    EXPECT_EQ(bytes[17], 1) << "m_Enabled";
    EXPECT_EQ(Read(bytes, 20), 1.0f);
    EXPECT_EQ(Read(bytes, 28), 3.0f);
    EXPECT_EQ(Read(bytes, 32), 4.0f);
    EXPECT_EQ(ObjectTransferTest::GenerateObjectTree(*box).m_Version, 2);

    SphereCollider* sphere = Make<SphereCollider>(kSphereColliderClassID);
    sphere->Reset();
    sphere->SetRadius(0.75f);
    bytes = ObjectTransferTest::WriteObject<false>(*sphere);
    // The radius takes one float at 20, where the box has its three, which puts the centre at 24
    // and the total at 36.
    ASSERT_EQ(bytes.size(), 8u + 8u + 4u + 4u + 12u);
    EXPECT_EQ(bytes[16], 0);
    EXPECT_EQ(Read(bytes, 20), 0.75f);
    EXPECT_EQ(ObjectTransferTest::GenerateObjectTree(*sphere).m_Version, 2);

    CapsuleCollider* capsule = Make<CapsuleCollider>(kCapsuleColliderClassID);
    capsule->Reset();
    capsule->SetDirection(2);
    capsule->SetCenter(Vector3f(0.0f, 0.0f, 7.0f));
    bytes = ObjectTransferTest::WriteObject<false>(*capsule);
    // Radius, height and direction stand at 20, 24 and 28 and the centre at 32, so its z is read
    // at 40.
    ASSERT_EQ(bytes.size(), 8u + 8u + 4u + 4u + 4u + 4u + 12u);
    EXPECT_EQ(Read(bytes, 20), 0.5f) << "m_Radius";
    EXPECT_EQ(Read(bytes, 24), 1.0f) << "m_Height";
    int32_t direction = 0;
    // The direction is stored as an integer, so its bits are copied to an int32 and not read as a
    // float.
    std::memcpy(&direction, bytes.data() + 28, 4);
    EXPECT_EQ(direction, 2);
    EXPECT_EQ(Read(bytes, 40), 7.0f);
    EXPECT_EQ(ObjectTransferTest::GenerateObjectTree(*capsule).m_Version, 1);

    // A wheel stores no material.
    WheelCollider* wheel = Make<WheelCollider>(kWheelColliderClassID);
    // Collider::Transfer asks this method whether to write m_Material, so the answer decides the
    // layout: a class that changes it adds or removes 8 bytes ahead of the flags.
    EXPECT_FALSE(wheel->SupportsMaterial());
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*wheel).size(), 88u);
    EXPECT_NE(gameObject, nullptr);
}

TEST_F(ColliderTest, SmartResetFitsTheMeshBoundsOrGivesTheDefaultsWithoutThem)
{
    Mesh* mesh = Make<Mesh>(kMeshClassID);
    // The bounds are a centre and half extents: (1, 1, 0) and (2, 1, 1.5). The filter must have
    // the mesh before a collider is reset, as the fit is made from what the game object holds at
    // that moment.
    mesh->SetBounds(AABB(Vector3f(1.0f, 1.0f, 0.0f), Vector3f(2.0f, 1.0f, 1.5f)));
    Transform* withMesh = MakeTransform("with mesh", Vector3f(0.0f, 0.0f, 0.0f));
    MeshFilter* filter = static_cast<MeshFilter*>(AddNew(*withMesh->GetGameObjectPtr(), kMeshFilterClassID));
    filter->SetSharedMesh(mesh);
    Transform* empty = MakeTransform("empty", Vector3f(0.0f, 0.0f, 0.0f));

    BoxCollider* box = AddCollider<BoxCollider>(*withMesh, kBoxColliderClassID);
    box->SmartReset();
    // The size is twice the extents and the centre is that of the bounds. The live shape follows,
    // which the dimensions below confirm: the kit holds the halves again.
    EXPECT_EQ(box->GetSize(), Vector3f(4.0f, 2.0f, 3.0f));
    EXPECT_EQ(box->GetCenter(), Vector3f(1.0f, 1.0f, 0.0f));
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetShape()->getDimensions(), Vector3f(2.0f, 1.0f, 1.5f));
    SphereCollider* sphere = AddCollider<SphereCollider>(*withMesh, kSphereColliderClassID);
    sphere->SmartReset();
    // The largest extent, 2 along x, is the radius.
    EXPECT_EQ(sphere->GetRadius(), 2.0f);
    EXPECT_EQ(sphere->GetCenter(), Vector3f(1.0f, 1.0f, 0.0f));
    CapsuleCollider* capsule = AddCollider<CapsuleCollider>(*withMesh, kCapsuleColliderClassID);
    // Set ahead of the reset to show that the fit does not turn the capsule. The height comes from
    // y, twice its extent of 1, even with the axis along z, while the radius is the x extent of 2.
    capsule->SetDirection(2);
    capsule->SmartReset();
    EXPECT_EQ(capsule->GetRadius(), 2.0f);
    EXPECT_EQ(capsule->GetHeight(), 2.0f);
    EXPECT_EQ(capsule->GetDirection(), 2) << "the direction stays";

    // This game object has no mesh filter, so there are no bounds to fit. Each collider first gets
    // a value other than its default, or a reset that did nothing would pass.
    BoxCollider* plainBox = AddCollider<BoxCollider>(*empty, kBoxColliderClassID);
    plainBox->SetSize(Vector3f(5.0f, 5.0f, 5.0f));
    plainBox->SmartReset();
    EXPECT_EQ(plainBox->GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(plainBox->GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    SphereCollider* plainSphere = AddCollider<SphereCollider>(*empty, kSphereColliderClassID);
    plainSphere->SetRadius(3.0f);
    plainSphere->SmartReset();
    EXPECT_EQ(plainSphere->GetRadius(), 0.5f);
    CapsuleCollider* plainCapsule = AddCollider<CapsuleCollider>(*empty, kCapsuleColliderClassID);
    plainCapsule->SetHeight(3.0f);
    plainCapsule->SmartReset();
    EXPECT_EQ(plainCapsule->GetRadius(), 0.5f);
    EXPECT_EQ(plainCapsule->GetHeight(), 1.0f);
}

TEST_F(ColliderTest, ContinuousCollisionGivesEachPrimitiveItsSkeletonAtHalfItsSize)
{
    struct Expected
    {
        const char* name;
        std::vector<Vector3f> points;
        // Three point indices for each triangle. They are compared in order, so the winding and
        // the order of the triangles count too.
        std::vector<uint32_t> triangles;
    };
    // Box of half extents (1, 2, 3), sphere of radius 1, capsule of radius 0.5 and segment 3.
    const float x = 0.5f, y = 1.0f, z = 1.5f, r = 0.5f, c = 0.25f, h = 1.5f;
    // In the box an index is a sum: 4 for negative x, 2 for positive y, 1 for positive z. Sphere
    // and capsule run from the bottom point through rings of four to the top point. The capsule's
    // rings lie at y = ±1.5, the ends of its segment of 3, and its tips at ±1.75, within the
    // capsule's own ±2.
    const Expected expected[] = {
        { "box",
            { { x, -y, -z }, { x, -y, z }, { x, y, -z }, { x, y, z }, { -x, -y, -z }, { -x, -y, z }, { -x, y, -z }, { -x, y, z } },
            { 0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3, 4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6 } },
        { "sphere",
            { { 0, -r, 0 }, { -r, 0, 0 }, { 0, 0, -r }, { r, 0, 0 }, { 0, 0, r }, { 0, r, 0 } },
            { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4 } },
        { "capsule",
            { { 0, -(c + h), 0 }, { -c, -h, 0 }, { 0, -h, -c }, { c, -h, 0 }, { 0, -h, c }, { -c, h, 0 }, { 0, h, -c }, { c, h, 0 }, { 0, h, c }, { 0, c + h, 0 } },
            { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8 } },
    };
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 10.0f, 0.0f));
    Transform& transform = TransformOf(*body);
    BoxCollider* box = AddCollider<BoxCollider>(transform, kBoxColliderClassID);
    box->SetSize(Vector3f(2.0f, 4.0f, 6.0f));
    SphereCollider* sphere = AddCollider<SphereCollider>(transform, kSphereColliderClassID);
    sphere->SetRadius(1.0f);
    CapsuleCollider* capsule = AddCollider<CapsuleCollider>(transform, kCapsuleColliderClassID);
    capsule->SetHeight(4.0f);
    // The order must be that of the expected rows, as the loop below pairs the two by index.
    Collider* colliders[] = { box, sphere, capsule };
    for (Collider* collider : colliders)
        EXPECT_EQ(collider->GetShape()->getCCDSkeleton(), nullptr) << "discrete: no skeleton";

    // A new mode re-creates the colliders with their skeletons; mode 2 also sweeps against
    // other bodies.
    body->SetCollisionDetectionMode(2);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        // Fetched after the mode was set: the colliders were built again, so a shape pointer from
        // before would point to a released shape.
        NxShape* shape = colliders[i]->GetShape();
        ASSERT_NE(shape, nullptr);
        EXPECT_NE(shape->getFlags() & NX_SF_DYNAMIC_DYNAMIC_CCD, 0u);
        const NxCCDSkeleton* skeleton = shape->getCCDSkeleton();
        ASSERT_NE(skeleton, nullptr);
        // An assertion and not an expectation, because the loop below would read past the kit's
        // points if there were fewer of them. The triangle count is guarded in the same way.
        ASSERT_EQ(skeleton->getNbPoints(), expected[i].points.size());
        for (size_t p = 0; p < expected[i].points.size(); ++p)
            ExpectNear(skeleton->getPoints()[p], expected[i].points[p]);
        ASSERT_EQ(skeleton->getNbTriangles() * 3, expected[i].triangles.size());
        EXPECT_EQ(std::vector<uint32_t>(skeleton->getTriangles(), skeleton->getTriangles() + expected[i].triangles.size()), expected[i].triangles);
    }
    // This mode still gives the shape a skeleton but does not sweep it against other bodies, so
    // only the flag goes.
    body->SetCollisionDetectionMode(1);
    EXPECT_EQ(box->GetShape()->getFlags() & NX_SF_DYNAMIC_DYNAMIC_CCD, 0u);
    EXPECT_NE(box->GetShape()->getCCDSkeleton(), nullptr);
    // A resize makes a skeleton of the new size and releases the old one.
    const NxU32 skeletons = GetDynamicsSDK()->getNbCCDSkeletons();
    box->SetSize(Vector3f(4.0f, 4.0f, 6.0f));
    // The half size along x is now 2, and the factor 0.5 makes it 1. Point 0 lies on the positive
    // x side.
    EXPECT_FLOAT_EQ(box->GetShape()->getCCDSkeleton()->getPoints()[0].x, 1.0f);
    EXPECT_EQ(GetDynamicsSDK()->getNbCCDSkeletons(), skeletons);
}

TEST_F(ColliderTest, ScalingABodysOwnTransformGivesItTheInertiaOfItsScaledBox)
{
    // With the collider first, its shape starts on a static actor and has to move to the body when
    // that arrives; with the body first, it is built there at once. Both ways must end with the
    // same inertia.
    for (bool colliderFirst : { true, false })
    {
        SCOPED_TRACE(colliderFirst ? "collider added first" : "body added first");
        Transform* transform = MakeTransform("box", Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody* body = nullptr;
        if (colliderFirst)
        {
            AddCollider<BoxCollider>(*transform, kBoxColliderClassID);
            body = AddBody(*transform);
        }
        else
        {
            body = AddBody(*transform);
            AddCollider<BoxCollider>(*transform, kBoxColliderClassID);
        }
        transform->SetLocalScale(Vector3f(1.0f, 0.5f, 1.0f));
        // A box of mass 1 and sides 1, 0.5 and 1: m (b^2 + c^2) / 12 about each axis.
        ExpectNear(body->GetInertiaTensor(), Vector3f(1.25f / 12.0f, 2.0f / 12.0f, 1.25f / 12.0f), 1e-4f);
        // The next round uses the same place, so this one's objects are removed first.
        DestroyObjectHighLevel(transform->GetGameObjectPtr());
    }
}

TEST_F(ColliderTest, AChildColliderJoinsTheNearestBodyAndMovesOnAsBodiesGo)
{
    Rigidbody* far = MakeBody("far", Vector3f(0.0f, 0.0f, 0.0f));
    // A body below another body, so that the child has two candidates above it; the nearer one has
    // to win.
    Transform* middle = MakeTransform("middle", Vector3f(0.0f, 5.0f, 0.0f), &TransformOf(*far));
    middle->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Rigidbody* near = AddBody(*middle);
    BoxCollider* box = MakeCollider<BoxCollider>("child", kBoxColliderClassID, Vector3f(2.0f, 5.0f, 0.0f), middle);

    EXPECT_EQ(box->GetRigidbody(), near);
    EXPECT_EQ(&box->GetShape()->getActor(), near->GetActor());
    // The offset from the middle body, (2, 5, 0) - (0, 5, 0). Had the scale of 2 been taken out of
    // it, it would be (1, 0, 0).
    ExpectNear(LocalPosition(*box), Vector3f(2.0f, 0.0f, 0.0f));
    // The child's size carries the middle's scale; its pose does not.
    EXPECT_EQ(box->GetShape()->getDimensions(), Vector3f(1.0f, 1.0f, 1.0f));

    // Moving the child moves the shape on the body and the body's centre of mass with it.
    TransformOf(*box).SetPosition(Vector3f(4.0f, 5.0f, 0.0f));
    ExpectNear(LocalPosition(*box), Vector3f(4.0f, 0.0f, 0.0f));
    ExpectNear(near->GetCenterOfMass(), Vector3f(4.0f, 0.0f, 0.0f));

    // Only the body component goes. The Transform it was on stays in the hierarchy, so the search
    // from the child passes it and ends at the far body, from which the offset is (4, 5, 0).
    DestroyObjectHighLevel(near);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetRigidbody(), far);
    ExpectNear(LocalPosition(*box), Vector3f(4.0f, 5.0f, 0.0f));
    DestroyObjectHighLevel(far);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetRigidbody(), nullptr);
    // With no body left the shape gets a static actor of its own, placed so that the shape has not
    // moved in the world.
    EXPECT_FALSE(box->GetShape()->getActor().isDynamic());
    ExpectNear(box->GetShape()->getGlobalPose().t, Vector3f(4.0f, 5.0f, 0.0f));
}

TEST_F(ColliderTest, ReparentingUnderAnotherBodyMovesTheShapeAndWithinTheSameBodyOnlyItsPose)
{
    Rigidbody* first = MakeBody("first", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* second = MakeBody("second", Vector3f(10.0f, 0.0f, 0.0f));
    Transform* holder = MakeTransform("holder", Vector3f(0.0f, 1.0f, 0.0f), &TransformOf(*first));
    SphereCollider* sphere = MakeCollider<SphereCollider>("sphere", kSphereColliderClassID, Vector3f(1.0f, 0.0f, 0.0f), &TransformOf(*first));
    // Kept only to compare addresses: it shows whether the shape was built again. It must not be
    // used after the move to the second body.
    NxShape* shape = sphere->GetShape();
    ASSERT_EQ(sphere->GetRigidbody(), first);

    // The new parent sits one unit higher, but the sphere keeps its world position, so the pose on
    // the body stays the same as well.
    TransformOf(*sphere).SetParent(holder);
    EXPECT_EQ(sphere->GetShape(), shape) << "the same body keeps the shape";
    ExpectNear(LocalPosition(*sphere), Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(first->GetActor()->getNbShapes(), 1u);

    TransformOf(*sphere).SetParent(&TransformOf(*second));
    ASSERT_NE(sphere->GetShape(), nullptr);
    EXPECT_EQ(sphere->GetRigidbody(), second);
    EXPECT_EQ(first->GetActor()->getNbShapes(), 0u);
    EXPECT_EQ(second->GetActor()->getNbShapes(), 1u);
    // The sphere is still at x = 1 in the world and its new body is at x = 10: 1 - 10 = -9.
    ExpectNear(LocalPosition(*sphere), Vector3f(-9.0f, 0.0f, 0.0f));
}

TEST_F(ColliderTest, DisablingReleasesTheShapeAndEnablingBuildsANewOne)
{
    BoxCollider* box = MakeCollider<BoxCollider>("static", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_NE(box->GetShape(), nullptr);
    // Nothing else is in the scene yet, so the one actor is the collider's own.
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), 1u);
    box->SetEnabled(false);
    EXPECT_EQ(box->GetShape(), nullptr);
    // A static actor exists for its one shape and goes with it. A body's actor outlives its
    // shapes, so further down the shapes are counted and not the actors.
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), 0u);
    box->SetEnabled(true);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), 1u);

    Rigidbody* body = MakeBody("body", Vector3f(5.0f, 0.0f, 0.0f));
    BoxCollider* attached = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
    attached->SetEnabled(false);
    EXPECT_EQ(body->GetActor()->getNbShapes(), 0u);
    attached->SetEnabled(true);
    EXPECT_EQ(body->GetActor()->getNbShapes(), 1u);
    // The collider itself is still enabled here: a shape needs both an enabled collider and an
    // active game object.
    box->GetGameObjectPtr()->SetSelfActive(false);
    EXPECT_EQ(box->GetShape(), nullptr) << "an inactive game object's collider has no shape";
}

TEST_F(ColliderTest, TriggersAddNoMassAndAreHiddenFromRaysWhenTriggersAreNotHit)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetMass(3.0f);
    BoxCollider* trigger = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
    // Off the body's origin, so that a shape wrongly counted into the mass would show in the
    // centre of mass.
    trigger->SetCenter(Vector3f(2.0f, 0.0f, 0.0f));
    trigger->SetIsTrigger(true);
    EXPECT_EQ(trigger->GetShape()->getFlags() & NX_TRIGGER_ENABLE, (NxU32)NX_TRIGGER_ENABLE);
    EXPECT_EQ(trigger->GetShape()->getFlags() & NX_SF_DISABLE_RAYCASTING, 0u);
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    EXPECT_EQ(body->GetCenterOfMass(), Vector3f(0.0f, 0.0f, 0.0f));
    // With no solid shape to derive an inertia from, the body has (1, 1, 1).
    EXPECT_EQ(body->GetInertiaTensor(), Vector3f(1.0f, 1.0f, 1.0f));

    // A solid shape: the centre of mass is its centre; a trigger again: back to the stored mass.
    trigger->SetIsTrigger(false);
    ExpectNear(body->GetCenterOfMass(), Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    // Set while the shape is solid, so that the next line turns it into a trigger under the new
    // setting.
    m_Physics->SetRaycastsHitTriggers(false);
    trigger->SetIsTrigger(true);
    EXPECT_EQ(body->GetCenterOfMass(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NE(trigger->GetShape()->getFlags() & NX_SF_DISABLE_RAYCASTING, 0u);
    SphereCollider* built = MakeCollider<SphereCollider>("built", kSphereColliderClassID, Vector3f(0.0f, 5.0f, 0.0f));
    built->SetIsTrigger(false);
    // Without a shape the trigger flag is only stored. Enabling then has to apply it while
    // building, which is another way to the same flags than changing a live shape.
    built->SetEnabled(false);
    built->SetIsTrigger(true);
    built->SetEnabled(true);
    EXPECT_NE(built->GetShape()->getFlags() & NX_SF_DISABLE_RAYCASTING, 0u) << "also when the shape is built as a trigger";
    EXPECT_EQ(built->GetShape()->getFlags() & NX_TRIGGER_ENABLE, (NxU32)NX_TRIGGER_ENABLE);
}

TEST_F(ColliderTest, AStaticColliderTakesTheContactGroupItsGameObjectsScriptsAskFor)
{
    // The groups are 2 for stay messages, 1 for enter and exit alone and 0 for neither. Stay wins
    // when both are asked for.
    const struct
    {
        const char* name;
        uint32_t messages;
        NxActorGroup group;
    } rows[] = {
        { "OnCollisionStay", Korva::kSupportsCollisionStay, 2 },
        { "OnCollisionEnter only", Korva::kSupportsCollisionEnterExit, 1 },
        { "both", Korva::kSupportsCollisionStay | Korva::kSupportsCollisionEnterExit, 2 },
        { "neither", 0, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        BoxCollider* box = MakeCollider<BoxCollider>(row.name, kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
        ProbeComponent* probe = static_cast<ProbeComponent*>(AddNew(*box->GetGameObjectPtr(), ProbeComponent::kTestClassID));
        // The collider already has its shape, so the group of a live actor must change with the
        // messages its game object supports.
        WantMessages(*box->GetGameObjectPtr(), *probe, row.messages);
        EXPECT_EQ(box->GetShape()->getActor().getGroup(), row.group);
        // A shape built later takes the group at once.
        box->SetEnabled(false);
        box->SetEnabled(true);
        EXPECT_EQ(box->GetShape()->getActor().getGroup(), row.group);
    }
}

TEST_F(ColliderTest, ABoxSettlesOnAStaticBoxWithTheirFacesTogether)
{
    // One unit high and centred at -0.5, so its top face is at y = 0; the heights expected in this
    // and the following tests are measured from there.
    BoxCollider* floor = MakeCollider<BoxCollider>("floor", kBoxColliderClassID, Vector3f(0.0f, -0.5f, 0.0f));
    floor->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    Rigidbody* body = MakeBody("falling", Vector3f(0.0f, 3.0f, 0.0f));
    BoxCollider* box = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
    box->SetSize(Vector3f(1.0f, 0.5f, 1.0f));
    Step(150);
    // Half the height of 0.5 above the floor. The tolerance allows for a little penetration at
    // rest.
    EXPECT_NEAR(TransformOf(*body).GetPosition().y, 0.25f, 0.02f);
    EXPECT_NEAR(TransformOf(*body).GetPosition().x, 0.0f, 1e-3f);
    EXPECT_TRUE(body->IsSleeping());
}

TEST_F(ColliderTest, ABodyGivenSeveralCollidersInTheFrameItWasMadeRestsOnThemAll)
{
    // Built in one frame, the body stays in the broad phase while its shapes are added: its
    // pairs must still be those of all its shapes.
    MakeCollider<BoxCollider>("floor", kBoxColliderClassID, Vector3f(0.0f, -0.5f, 0.0f))->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    Rigidbody* body = MakeBody("spawned", Vector3f(0.0f, 2.0f, 0.0f));
    // The first shape on the body. If only its pairs counted, the body would sink until the box
    // lay on the floor, at 0.25 and not at the 0.5 expected below.
    BoxCollider* box = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
    box->SetSize(Vector3f(1.0f, 0.5f, 1.0f));
    MakeCollider<SphereCollider>("left", kSphereColliderClassID, Vector3f(-2.0f, 2.0f, 0.0f), &TransformOf(*body));
    MakeCollider<SphereCollider>("right", kSphereColliderClassID, Vector3f(2.0f, 2.0f, 0.0f), &TransformOf(*body));
    body->SetMass(2.0f);
    Step(150);
    // On the two spheres (radius 0.5), the box between them in the air.
    EXPECT_NEAR(TransformOf(*body).GetPosition().y, 0.5f, 0.02f);
    // The spheres sit evenly at both sides, so the body has no reason to tip or to slide.
    EXPECT_NEAR(TransformOf(*body).GetPosition().x, 0.0f, 0.02f);
}

TEST_F(ColliderTest, AColliderAddedWithinItsBodysBoundsTouchesWhatTheOtherCollidersIgnoreFromTheFirstStep)
{
    const int ignoredLayer = 9;
    // Layer 0, which the floor is on, and layer 9 ignore each other; the layers of the shapes
    // alone decide which of them may touch.
    m_Physics->IgnoreCollision(0, ignoredLayer, true);
    Step();
    MakeCollider<BoxCollider>("floor", kBoxColliderClassID, Vector3f(0.0f, -0.5f, 0.0f))->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    // The big box reaches through the floor, which ignores it; the small one inside it, added in
    // the same frame, rests on the floor, though the body's bounds stay those of the big box and
    // the body has not moved.
    Transform* bodyTransform = MakeTransform("body", Vector3f(0.0f, 0.5f, 0.0f));
    bodyTransform->GetGameObjectPtr()->SetLayer(ignoredLayer);
    Rigidbody* body = AddBody(*bodyTransform);
    // Four units high around y = 0.5, it reaches from -1.5 to 2.5, right through the floor between
    // -1 and 0.
    AddCollider<BoxCollider>(*bodyTransform, kBoxColliderClassID)->SetSize(Vector3f(4.0f, 4.0f, 4.0f));
    Transform* inner = MakeTransform("inner", Vector3f(0.0f, 0.5f, 0.0f), bodyTransform);
    // Its lower face is exactly at y = 0, touching the floor from the start. The child's game
    // object was given no layer, so it does not ignore the floor as its parent does.
    AddCollider<BoxCollider>(*inner, kBoxColliderClassID)->SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    Step();
    PhysicsStats stats;
    m_Physics->GetPerformanceStats(stats);
    // The contact of the small box with the floor; the big box must add none.
    EXPECT_EQ(stats.numberOfContacts, 1);
    Step(150);
    // The body has not sunk: without the contact of the small box it would fall through the floor.
    EXPECT_NEAR(TransformOf(*body).GetPosition().y, 0.5f, 0.02f);
}

TEST_F(ColliderTest, AColliderReplacedInTheFrameItWasBuiltLeavesNoContactWithWhatItsSuccessorIgnores)
{
    const int ignoredLayer = 9;
    m_Physics->IgnoreCollision(0, ignoredLayer, true);
    Step();
    MakeCollider<BoxCollider>("floor", kBoxColliderClassID, Vector3f(0.0f, -0.5f, 0.0f))->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    // The first box rests on the floor when it is made, so the broad phase pairs it with the
    // floor; the sphere that takes its place in the same frame is on a layer the floor ignores.
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.5f, 0.0f));
    // At the default size of 1 its lower face lies at y = 0, on the floor.
    BoxCollider* first = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
    // The shape goes before any step has run, so the pair just found has to go with it.
    first->SetEnabled(false);
    Transform* successor = MakeTransform("successor", Vector3f(0.0f, 0.5f, 0.0f), &TransformOf(*body));
    successor->GetGameObjectPtr()->SetLayer(ignoredLayer);
    AddCollider<SphereCollider>(*successor, kSphereColliderClassID);
    Step(50);
    // The floor's underside is at -1, so the centre of the body is out below it. A contact left
    // over from the first box would hold the body near 0.5.
    EXPECT_LT(TransformOf(*body).GetPosition().y, -1.0f) << "the body falls through the floor";
}

TEST_F(ColliderTest, ValuesThatAreNotFiniteOrSizesOfZeroLeaveTheColliderWithoutAShape)
{
    // Static colliders and those on a body place their shapes in different ways, so bad values are
    // tried on both. The minimum size does not help the box: it is for radii and segments, and a
    // side of zero is refused.
    const struct
    {
        const char* name;
        Vector3f size;
        Vector3f center;
        bool onBody;
    } rows[] = {
        { "zero size, static", Vector3f(0.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f), false },
        { "NaN size, on a body", Vector3f(kNaN, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f), true },
        { "infinite centre, static", Vector3f(1.0f, 1.0f, 1.0f), Vector3f(kInfinity, 0.0f, 0.0f), false },
        { "NaN centre, on a body", Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.0f, kNaN, 0.0f), true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Transform* transform = MakeTransform(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        if (row.onBody)
            AddBody(*transform);
        // As stored data would give it: the fields are in place before the shape is built.
        BoxCollider* box = Make<BoxCollider>(kBoxColliderClassID);
        box->Reset();
        box->SetSize(row.size);
        box->SetCenter(row.center);
        TestLogCapture log;
        // Adding the box to the game object is what builds its shape. The log is captured only
        // from just before this, so the single report is that of the build and not of the setters.
        transform->GetGameObjectPtr()->AddComponentInternal(box);
        EXPECT_EQ(box->GetShape(), nullptr);
        EXPECT_EQ(log.Count(kIllegalParameters), 1);
    }

    // A static Transform far out of range.
    Transform* far = MakeTransform("far", Vector3f(kInfinity, 0.0f, 0.0f));
    // Attached and woken once: a script's add wakes twice and so reports twice.
    TestLogCapture log;
    SphereCollider* sphere = AddReset<SphereCollider>(*far, kSphereColliderClassID);
    EXPECT_EQ(sphere->GetShape(), nullptr);
    EXPECT_EQ(log.Count(kIllegalParameters), 1);

    // A pose relative to the body that overflows: the shape is not made.
    log.Clear();
    // 3e38 is still a finite float, the limit being about 3.4e38. The child's local position adds
    // another 3e38, and the sum of 6e38 overflows to infinity though each stored value is finite.
    Rigidbody* body = MakeBody("body", Vector3f(3e38f, 0.0f, 0.0f));
    Transform* child = MakeTransform("child", Vector3f(0.0f, 0.0f, 0.0f), &TransformOf(*body));
    child->SetLocalPosition(Vector3f(3e38f, 0.0f, 0.0f));
    SphereCollider* overflowing = AddReset<SphereCollider>(*child, kSphereColliderClassID);
    EXPECT_EQ(overflowing->GetShape(), nullptr);
    // The message is a different one because the stored size and centre are fine; it is the
    // computed pose that is refused.
    EXPECT_EQ(log.Count("Invalid parameter because it was infinity or nan."), 1);
    EXPECT_EQ(body->GetActor()->getNbShapes(), 0u);
}

TEST_F(ColliderTest, ClosestPointOnBoundsAndRaycastAnswerFromTheShapeOrTheTransform)
{
    BoxCollider* box = MakeCollider<BoxCollider>("box", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 0.0f));
    box->SetSize(Vector3f(2.0f, 2.0f, 2.0f));
    Vector3f point;
    float distance = 0.0f;
    // A point inside the bounds is its own closest point, at distance zero.
    box->ClosestPointOnBounds(Vector3f(0.5f, 0.0f, 0.0f), point, distance);
    EXPECT_EQ(point, Vector3f(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(distance, 0.0f);
    box->ClosestPointOnBounds(Vector3f(4.0f, 0.0f, 0.0f), point, distance);
    ExpectNear(point, Vector3f(1.0f, 0.0f, 0.0f), 1e-3f);
    // The distance is squared: from x = 4 to the face at x = 1 is 3, which gives 9. The tolerance
    // is wider than that of the point because squaring magnifies its error: 2 × 3 × 0.001 = 0.006.
    EXPECT_NEAR(distance, 9.0f, 1e-2f);

    box->SetEnabled(false);
    TransformOf(*box).SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    // Without a shape the bounds shrink to the position of the Transform, (0, 1, 0), so the
    // distance is 3 squared and can be compared exactly.
    box->ClosestPointOnBounds(Vector3f(0.0f, 4.0f, 0.0f), point, distance);
    EXPECT_EQ(point, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(distance, 9.0f);
    RaycastHit hit;
    // The ray runs straight through the position of the Transform, but a collider without a shape
    // cannot be hit.
    EXPECT_FALSE(box->Raycast(Ray(Vector3f(0.0f, 1.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)), kInfinity, hit));

    SphereCollider* far = MakeCollider<SphereCollider>("far", kSphereColliderClassID, Vector3f(0.0f, 0.0f, 100000.0f));
    ASSERT_TRUE(far->Raycast(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), kInfinity, hit));
    EXPECT_EQ(hit.collider, far);
    // The near side of the sphere, 100000 - 0.5. Floats of this magnitude are about 0.008 apart,
    // hence the wide tolerance.
    EXPECT_NEAR(hit.distance, 99999.5f, 0.05f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The same ray, now ending long before the sphere.
    EXPECT_FALSE(far->Raycast(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)), 1000.0f, hit));
}

TEST_F(ColliderTest, AStaticColliderBuiltWithACentreHasItsShapeAtTheCentreOnce)
{
    // The centre could go into the pose of the actor or into that of the shape on it. Taken into
    // both, it would count twice and put the box at (1, 4, 2) and not at (1, 2, 1).
    const Vector3f center(0.0f, 2.0f, 1.0f);
    Transform* boxTransform = MakeTransform("box", Vector3f(1.0f, 0.0f, 0.0f));
    BoxCollider* box = AddCollider<BoxCollider>(*boxTransform, kBoxColliderClassID);
    box->SetCenter(center);
    Transform* sphereTransform = MakeTransform("sphere", Vector3f(10.0f, 0.0f, 0.0f));
    SphereCollider* sphere = AddCollider<SphereCollider>(*sphereTransform, kSphereColliderClassID);
    sphere->SetCenter(center);
    Transform* capsuleTransform = MakeTransform("capsule", Vector3f(20.0f, 0.0f, 0.0f));
    CapsuleCollider* capsule = AddCollider<CapsuleCollider>(*capsuleTransform, kCapsuleColliderClassID);
    capsule->SetCenter(center);
    Collider* colliders[] = { box, sphere, capsule };
    for (Collider* collider : colliders)
    {
        SCOPED_TRACE(collider->GetClassName());
        // Built anew, as loading builds a collider whose centre was stored.
        collider->SetEnabled(false);
        collider->SetEnabled(true);
        ASSERT_NE(collider->GetShape(), nullptr);
        // The global pose joins the actor's pose and the shape's own, so it shows where the shape
        // really is, whichever of them holds the centre.
        ExpectNear(collider->GetShape()->getGlobalPose().t, TransformOf(*collider).TransformPoint(center));
    }
}
