// Tests of the collision mesh data of meshes and of mesh colliders through the real physics
// service: cooking on the loading thread, the dirty flag, shared and private kit meshes under
// scale, moves and vertex changes, the "sharedMesh", "convex" and "smoothSphereCollisions"
// settings, meshes without triangles or deleted under the collider, a refused shape's kit mesh,
// and the stored layout.
#include "Runtime/Dynamics/MeshCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "External/PhysicsKit/NxConvexMesh.h"
#include "External/PhysicsKit/NxTriangleMesh.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Dynamics/CollisionMeshTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// TriangleMeshCount and ConvexMeshCount fall again when a kit mesh is released, so these tests
// prove a release by the count and sharing by comparing kit mesh pointers.
class MeshColliderTest : public CollisionMeshFixture
{
protected:
    // The collider is added without a mesh, so its first shape is built inside SetSharedMesh. A
    // scale meant for the first cooking must be on the transform or its parent before this call.
    MeshCollider* AddMeshCollider(Transform& transform, Mesh* mesh)
    {
        MeshCollider* collider = AddCollider<MeshCollider>(transform, kMeshColliderClassID);
        collider->SetSharedMesh(mesh);
        return collider;
    }

    // Null for a collider without a shape, so a non-null result proves the shape as well. It asks
    // for the triangle mesh; the convex test reads getConvexMesh from the shape instead.
    static NxTriangleMesh* KitMeshOf(const MeshCollider& collider)
    {
        return collider.GetShape() != nullptr ? collider.GetShape()->getTriangleMesh() : nullptr;
    }

    // Needs a live shape, so callers assert one first. The width is taken in world space and
    // therefore shows the scale baked into the kit mesh.
    static float WorldWidth(const MeshCollider& collider)
    {
        const NxBounds3 bounds = collider.GetShape()->getWorldBounds();
        return bounds.max.x - bounds.min.x;
    }

    // The same positions moved up a little: the geometry changed.
    static void RaiseVertices(Mesh& mesh)
    {
        // Every vertex rises by the same 0.5, so the size stays and the top of the bounds moves by
        // exactly 0.5, which a later test measures.
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.ExtractVertexArray(positions.data());
        for (Vector3f& position : positions)
            position.y += 0.5f;
        mesh.SetVertices(positions.data(), positions.size());
    }
};
}

TEST_F(MeshColliderTest, LoadingCooksBothSharedMeshesOnTheLoadingThreadAndWakingMakesThemWithoutCooking)
{
    Mesh* mesh = MakeProcedural(kProceduralSphere, 8);
    mesh->SetMeshUsageFlags(6);
    std::thread loader([mesh] { mesh->AwakeFromLoadThreaded(); });
    // Joined before the counts are read, so they describe a finished load and nothing on the other
    // thread still touches the mesh.
    loader.join();
    // Only streams so far: the kit makes meshes on the main thread.
    EXPECT_EQ(TriangleMeshCount(), 0u);
    EXPECT_EQ(ConvexMeshCount(), 0u);

    // Waking alone takes both counts from 0 to 1; no getter has been called yet that could have
    // made the meshes on demand.
    mesh->AwakeFromLoad(kAwakeLoadedThreaded);
    EXPECT_EQ(TriangleMeshCount(), 1u);
    EXPECT_EQ(ConvexMeshCount(), 1u);
    EXPECT_FALSE(mesh->IsCollisionMeshDirty());
    NxTriangleMesh* triangles = mesh->GetSharedNxMesh();
    NxConvexMesh* hull = mesh->GetSharedNxConvexMesh();
    ASSERT_NE(triangles, nullptr);
    ASSERT_NE(hull, nullptr);
    // Asking cooks nothing more.
    EXPECT_EQ(TriangleMeshCount(), 1u);
    EXPECT_EQ(ConvexMeshCount(), 1u);

    // No scale and a clean mesh lead Create into its shared branch, so the collider must get the
    // very pointer that waking produced.
    MeshCollider* collider = AddMeshCollider(*MakeTransform("mesh", Vector3f(0, 0, 0)), mesh);
    EXPECT_EQ(KitMeshOf(*collider), triangles);
    EXPECT_TRUE(collider->UsesSharedKitMesh());
    EXPECT_TRUE(m_Log.GetLines().empty());

    // The mesh's clean-up releases both once its collider has let go.
    DestroySingleObject(collider);
    DestroySingleObject(mesh);
    // The collider's Cleanup leaves a shared kit mesh alone, so these counts can reach 0 only
    // through the mesh's own clean-up.
    EXPECT_EQ(TriangleMeshCount(), 0u);
    EXPECT_EQ(ConvexMeshCount(), 0u);
}

TEST_F(MeshColliderTest, AMeshWokenOtherThanFromAFileAfterCookingIsDirty)
{
    Mesh* mesh = MakeProcedural(kProceduralCube, 0);
    mesh->AwakeFromLoad(kAwakeDefault);
    EXPECT_FALSE(mesh->IsCollisionMeshDirty()) << "nothing was cooked yet";
    // This getter does the first cooking. Without it the default wake further down would find
    // nothing out of date and leave the mesh clean, as the one above did.
    ASSERT_NE(mesh->GetSharedNxMesh(), nullptr);
    mesh->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_FALSE(mesh->IsCollisionMeshDirty());
    // The same call as at the start, now with a cooked mesh behind it. Create answers the dirty
    // flag by cooking privately even for an unscaled collider.
    mesh->AwakeFromLoad(kAwakeDefault);
    EXPECT_TRUE(mesh->IsCollisionMeshDirty());
}

TEST_F(MeshColliderTest, NewVerticesBeforeAnyCookingLeaveTheMeshCleanAndTheFirstColliderCachesTheSharedMesh)
{
    Mesh* mesh = MakeProcedural(kProceduralGrid, 4);
    RaiseVertices(*mesh);
    EXPECT_FALSE(mesh->IsCollisionMeshDirty());
    MeshCollider* collider = AddMeshCollider(*MakeTransform("ground", Vector3f(0, 0, 0)), mesh);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->UsesSharedKitMesh());
    // The getter must hand back what the collider caused to be cooked. A second cooking would show
    // as another pointer here or as a count of 2 below.
    EXPECT_EQ(KitMeshOf(*collider), mesh->GetSharedNxMesh());
    EXPECT_EQ(TriangleMeshCount(), 1u);
}

TEST_F(MeshColliderTest, TwoUnscaledCollidersShareOneKitMeshAndDestroyingOneReleasesOnlyItsShape)
{
    Mesh* mesh = MakeProcedural(kProceduralGrid, 4);
    MeshCollider* first = AddMeshCollider(*MakeTransform("first", Vector3f(0, 0, 0)), mesh);
    // Create looks at the scale and the dirty flag, not at the position, so a collider 20 units
    // away still shares.
    MeshCollider* second = AddMeshCollider(*MakeTransform("second", Vector3f(20, 0, 0)), mesh);
    ASSERT_NE(KitMeshOf(*first), nullptr);
    EXPECT_EQ(KitMeshOf(*first), KitMeshOf(*second));
    EXPECT_EQ(TriangleMeshCount(), 1u);
    // One reference for each shape: 2 with both colliders, 1 after the first is destroyed.
    EXPECT_EQ(KitMeshOf(*first)->getReferenceCount(), 2u);

    NxTriangleMesh* shared = KitMeshOf(*second);
    // Cleanup drops the shape and skips ReleasePrivateKitMesh because m_UsesSharedMesh is set.
    // Releasing here would take the kit mesh away under the second collider.
    DestroyObjectHighLevel(first->GetGameObjectPtr());
    EXPECT_EQ(TriangleMeshCount(), 1u);
    EXPECT_EQ(KitMeshOf(*second), shared);
    EXPECT_EQ(shared->getReferenceCount(), 1u);
    EXPECT_EQ(mesh->GetSharedNxMesh(), shared);
}

TEST_F(MeshColliderTest, UnderAScaledParentAColliderCooksItsOwnMeshAgainOnAScaleChangeAndNotOnAMove)
{
    Mesh* mesh = MakeProcedural(kProceduralCube, 0);
    // The extent is half the size. A parent scale of 2 must then give a world width of 2 * width,
    // and a scale of 3 gives 3 * width.
    const float width = mesh->GetBounds().m_Extent.x * 2.0f;
    Transform* parent = MakeTransform("parent", Vector3f(0, 0, 0));
    parent->SetLocalScale(Vector3f(2, 2, 2));
    MeshCollider* collider = AddMeshCollider(*MakeTransform("child", Vector3f(0, 0, 0), parent), mesh);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->UsesSharedKitMesh());
    EXPECT_NE(KitMeshOf(*collider), mesh->GetSharedNxMesh());
    EXPECT_NEAR(WorldWidth(*collider), 2.0f * width, 1e-3f);
    // Counted after the GetSharedNxMesh call above, which cooks the shared mesh on demand. Counted
    // earlier, that mesh would look like a private one left behind by the scale change.
    const NxU32 cooked = TriangleMeshCount();

    NxTriangleMesh* scaled = KitMeshOf(*collider);
    parent->SetPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(KitMeshOf(*collider), scaled);
    EXPECT_NEAR(collider->GetShape()->getGlobalPose().t.x, 5.0f, 1e-5f);

    // ScaleChanged runs Create, which cleans up the old shape before it cooks again: one private
    // mesh goes and one comes, so the count stays the same.
    parent->SetLocalScale(Vector3f(3, 3, 3));
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_NEAR(WorldWidth(*collider), 3.0f * width, 1e-3f);
    // The old private mesh went with its shape.
    EXPECT_EQ(TriangleMeshCount(), cooked);
}

TEST_F(MeshColliderTest, AfterAVertexChangeExistingCollidersKeepTheirShapesAndNewOnesCookPrivately)
{
    Mesh* mesh = MakeProcedural(kProceduralGrid, 4);
    MeshCollider* before = AddMeshCollider(*MakeTransform("before", Vector3f(0, 0, 0)), mesh);
    NxTriangleMesh* shared = KitMeshOf(*before);
    NxShape* shape = before->GetShape();
    ASSERT_NE(shared, nullptr);

    // The shared mesh is already cooked, so new vertices make it out of date. Neither the live
    // shape nor the cached kit mesh is replaced.
    RaiseVertices(*mesh);
    EXPECT_TRUE(mesh->IsCollisionMeshDirty());
    EXPECT_EQ(before->GetShape(), shape);
    EXPECT_EQ(mesh->GetSharedNxMesh(), shared);

    MeshCollider* after = AddMeshCollider(*MakeTransform("after", Vector3f(0, 0, 0)), mesh);
    ASSERT_NE(after->GetShape(), nullptr);
    EXPECT_FALSE(after->UsesSharedKitMesh());
    EXPECT_NE(KitMeshOf(*after), shared);
    // The two are the shared mesh from before the change and the private one of the new collider.
    EXPECT_EQ(TriangleMeshCount(), 2u);
    // Both colliders stand at the origin, so the 0.5 between their tops comes from the vertices
    // alone and shows that the private mesh was cooked from the new ones.
    EXPECT_NEAR(after->GetShape()->getWorldBounds().max.y, before->GetShape()->getWorldBounds().max.y + 0.5f, 1e-4f);
}

TEST_F(MeshColliderTest, SharedMeshSetToTheBuiltFromMeshDoesNothingWhileNullAndBackRebuilds)
{
    Mesh* mesh = MakeProcedural(kProceduralGrid, 4);
    MeshCollider* collider = AddMeshCollider(*MakeTransform("ground", Vector3f(0, 0, 0)), mesh);
    NxShape* shape = collider->GetShape();
    ASSERT_NE(shape, nullptr);
    // Makes a needless rebuild visible: on a dirty mesh it would end with a private kit mesh, and
    // UsesSharedKitMesh would turn false.
    RaiseVertices(*mesh);
    collider->SetSharedMesh(mesh);
    EXPECT_EQ(collider->GetShape(), shape);
    EXPECT_TRUE(collider->UsesSharedKitMesh());

    // The null reference has ID 0, which differs from m_BuiltFromMesh, so Create runs, removes the
    // shape and records 0. That is why setting the same mesh again below builds instead of
    // returning early.
    collider->SetSharedMesh(nullptr);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), 0);
    collider->SetSharedMesh(mesh);
    ASSERT_NE(collider->GetShape(), nullptr);
    // The mesh changed since it was cooked: the collider cooks its own.
    EXPECT_FALSE(collider->UsesSharedKitMesh());
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
}

TEST_F(MeshColliderTest, ADisabledColliderStoresANewMeshAndBuildsNothingUntilEnabled)
{
    Mesh* first = MakeProcedural(kProceduralGrid, 2);
    Mesh* second = MakeProcedural(kProceduralCube, 0);
    MeshCollider* collider = AddMeshCollider(*MakeTransform("ground", Vector3f(0, 0, 0)), first);
    ASSERT_NE(collider->GetShape(), nullptr);
    collider->SetEnabled(false);
    // The reference is stored, but Create does not run while disabled, so m_BuiltFromMesh still
    // names the first mesh.
    collider->SetSharedMesh(second);
    EXPECT_EQ(collider->GetShape(), nullptr);
    // Back to the mesh the last shape was built from: the reference still follows.
    collider->SetSharedMesh(first);
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(collider->GetShape(), nullptr);
    collider->SetEnabled(true);
    ASSERT_NE(collider->GetShape(), nullptr);
    // The first mesh's kit mesh proves that enabling built from the reference stored last. Had
    // SetSharedMesh returned before storing it, the cube would be used here.
    EXPECT_EQ(KitMeshOf(*collider), first->GetSharedNxMesh());
}

TEST_F(MeshColliderTest, ConvexAndSmoothSphereCollisionsOnALiveColliderRebuildTheShape)
{
    Mesh* mesh = MakeProcedural(kProceduralSphere, 8);
    MeshCollider* collider = AddMeshCollider(*MakeTransform("ball", Vector3f(0, 0, 0)), mesh);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetShape()->getType(), NX_SHAPE_MESH);

    // m_Convex already holds the new value when Create cleans up, so Cleanup reads the old kind
    // from the shape itself; a private mesh is released by that kind.
    collider->SetConvex(true);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetShape()->getType(), NX_SHAPE_CONVEX);
    EXPECT_EQ(collider->GetShape()->getConvexMesh(), mesh->GetSharedNxConvexMesh());
    EXPECT_EQ(collider->GetShape()->getMeshFlags(), 0u);

    collider->SetSmoothSphereCollisions(true);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetShape()->getMeshFlags(), (NxU32)NX_MESH_SMOOTH_SPHERE_COLLISIONS);
    EXPECT_EQ(collider->GetShape()->getType(), NX_SHAPE_CONVEX);

    // A convex mesh collider gives a body the inertia of its hull's box, not the default of a
    // body without solid shapes.
    Rigidbody* body = AddBody(TransformOf(*collider));
    body->SetMass(2.0f);
    ASSERT_EQ(collider->GetRigidbody(), body);
    const Vector3f size = mesh->GetBounds().m_Extent * 2.0f;
    // The inertia of a solid box about x is m / 12 * (y² + z²). With mass 2, a box of 1 by 1 by 1
    // would give 2 / 12 * 2, about 0.33.
    const float boxInertia = 2.0f / 12.0f * (size.y * size.y + size.z * size.z);
    EXPECT_NEAR(body->GetInertiaTensor().x, boxInertia, 0.05f * boxInertia);
}

TEST_F(MeshColliderTest, VerticesWithoutTrianglesGiveNoShapeAndNoMessage)
{
    // Three vertices and an empty triangle list: Create passes its vertex check and stops at the
    // primitive count, before any cooking.
    Mesh* points = MakeMesh({ Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) }, { { {} } });
    MeshCollider* collider = AddMeshCollider(*MakeTransform("points", Vector3f(0, 0, 0)), points);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_EQ(TriangleMeshCount(), 0u);
    // The collider tries again at transform changes, as quietly.
    TransformOf(*collider).SetPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_TRUE(m_Log.GetLines().empty());
}

TEST_F(MeshColliderTest, ADeletedMeshLeavesTheColliderWithoutAShapeAndWithItsReference)
{
    Mesh* mesh = MakeProcedural(kProceduralGrid, 4);
    // Read while the mesh lives, since the pointer must not be used after the mesh is destroyed
    // below.
    const int meshID = mesh->GetInstanceID();
    Transform* scaled = MakeTransform("scaled", Vector3f(0, 0, 0));
    // One axis left at 1 does not make the scale an identity, so this collider cooks its own mesh
    // and the count below is 2.
    scaled->SetLocalScale(Vector3f(2, 1, 2));
    MeshCollider* shared = AddMeshCollider(*MakeTransform("shared", Vector3f(0, 0, 0)), mesh);
    MeshCollider* own = AddMeshCollider(*scaled, mesh);
    ASSERT_NE(shared->GetShape(), nullptr);
    ASSERT_NE(own->GetShape(), nullptr);
    EXPECT_EQ(TriangleMeshCount(), 2u);

    // Each collider's DidDeleteMesh runs Cleanup, which releases the private kit mesh and leaves
    // m_Mesh as it was. The shared kit mesh goes with the mesh itself.
    DestroySingleObject(mesh);
    EXPECT_EQ(shared->GetShape(), nullptr);
    EXPECT_EQ(own->GetShape(), nullptr);
    EXPECT_EQ(shared->GetSharedMesh().GetInstanceID(), meshID);
    EXPECT_EQ(TriangleMeshCount(), 0u);
    // Nothing to build from now: a move makes nothing.
    TransformOf(*shared).SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(shared->GetShape(), nullptr);
}

TEST_F(MeshColliderTest, AKitMeshCookedForAShapeThatIsRefusedIsReleased)
{
    Mesh* mesh = MakeProcedural(kProceduralCube, 0);
    Transform* parent = MakeTransform("parent", Vector3f(0, 0, 0));
    // The scale forces a private cooking. An unscaled collider would take the shared kit mesh,
    // which outlives a refused shape, and the count would not return to 0.
    parent->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = MakeTransform("child", Vector3f(0, 0, 0), parent);
    // The NaN is in the position alone, so the mesh itself can still be cooked and it is the shape
    // that gets refused.
    child->SetLocalPosition(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    MeshCollider* collider = AddMeshCollider(*child, mesh);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_EQ(m_Log.Count("This collider has some illegal parameters."), 1);
    EXPECT_EQ(TriangleMeshCount(), 0u);
}

TEST_F(MeshColliderTest, TheStoredLayoutIsVersionTwoWithTheFlagsBeforeTheMesh)
{
    MeshCollider* collider = Make<MeshCollider>(kMeshColliderClassID);
    collider->Reset();
    // Without a shape this stores the flag and builds nothing. Setting one flag of the two lets
    // the byte checks below tell their order.
    collider->SetConvex(true);
    std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*collider);
    // The game object and material references, trigger and enabled padded to 4, the smooth and
    // convex bytes padded to 4, the mesh reference.
    ASSERT_EQ(bytes.size(), 8u + 8u + 4u + 4u + 8u);
    // The references take bytes 0 to 15 and the padded flags 16 to 19, so the smooth byte is at
    // 20, the convex byte at 21, padding follows, and the mesh reference fills 24 to 31.
    EXPECT_EQ(bytes[20], 0) << "m_SmoothSphereCollisions";
    EXPECT_EQ(bytes[21], 1) << "m_Convex";
    EXPECT_EQ(ObjectTransferTest::GenerateObjectTree(*collider).m_Version, 2);
}
