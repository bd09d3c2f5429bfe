// Primitive game objects: components in their order, the built-in mesh and the default diffuse
// material, the capsule height handed to the physics module, shape numbers out of range, and a
// collider class that cannot be added.
#include "Runtime/Misc/Primitives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tests/Framework/TestPhysics.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

namespace
{
// Keeps the capsule heights it is asked to set.
class CapsulePhysics : public TestPhysics
{
public:
    // The collider is left untouched, so a test using this module can check the heights passed in
    // but not the collider's own height.
    void CapsuleColliderSetHeight(CapsuleCollider&, float height) override { heights.push_back(height); }

    std::vector<float> heights;
};

class PrimitivesTest : public GameObjectFixture
{
protected:
    // The order matters: the resource file has to be on disk before the path remaps point at it
    // and the resource manager initializes from it.
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // The process id and the test name keep the folders apart when several test processes run
        // at once.
        m_Contents = testing::TempDir() + "Primitives_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectory(m_Contents));
        ASSERT_TRUE(CreateDirectory(m_Contents + "/Resources"));
        // The cube mesh at its row of the built-in table.
        Mesh* cube = Make<Mesh>(kMeshClassID);
        cube->SetName("Cube.fbx");
        ASSERT_TRUE(BuildBuiltinPrimitiveMesh(*cube, "Cube.fbx"));
        DataFileBuilder builder;
        builder.AddObject(10202, *cube);
        ASSERT_TRUE(builder.WriteToFile(m_Contents + "/Resources/korva default resources"));
        // Once written, the source mesh is no longer needed; the tests look the cube up through
        // the resource manager instead.
        DestroySingleObject(cube);
        BuiltinResourceManager::StaticInitialize();
        AddPathRemapsForBuiltinResources(m_Contents);
        BuiltinResourceManager::InitializeAllResources();
        // Saved because some tests install null or a module of their own; TearDown puts this one
        // back.
        m_SavedPhysics = GetIPhysics();
    }

    // The physics module is restored first: a CapsulePhysics lives on the test's stack and is
    // already gone here, and the colliders destroyed next must not reach it.
    void TearDown() override
    {
        SetIPhysics(m_SavedPhysics);
        for (Korva::GameObject* made : m_Made)
            DestroyObjectHighLevel(made, true);
        // The lookup needs the resource manager, so the cube goes before StaticDestroy, and after
        // the game objects whose filters refer to it.
        if (Object* cube = GetBuiltinResourceManager().GetResource(kMeshClassID, "Cube.fbx"))
            DestroySingleObject(cube);
        BuiltinResourceManager::StaticDestroy();
        GameObjectFixture::TearDown();
        DeleteFileOrDirectory(m_Contents);
    }

    // Tests make shapes through this instead of calling CreatePrimitive, so that TearDown destroys
    // them. A null result is passed on but not kept.
    Korva::GameObject* Create(int type)
    {
        Korva::GameObject* made = CreatePrimitive(type);
        if (made != nullptr)
            m_Made.push_back(made);
        return made;
    }

    // Lists the class IDs by component index, so one comparison checks which components there are
    // and their order as well.
    static std::vector<int> ComponentClasses(Korva::GameObject& gameObject)
    {
        std::vector<int> classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return classes;
    }

    std::string m_Contents;
    std::vector<Korva::GameObject*> m_Made;
    IPhysics* m_SavedPhysics = nullptr;
};

// Without the box collider's class, as a player built without it.
class PrimitivesWithoutBoxColliderTest : public PrimitivesTest
{
protected:
    // Registers the class with null callbacks in place of its real ones, so the name BoxCollider
    // that CreatePrimitive passes on finds no class to add.
    void ChangeQueuedClasses() override { RegisterInitializeClassCallback(kBoxColliderClassID, nullptr, nullptr, nullptr, nullptr); }
};
}

TEST_F(PrimitivesTest, ACubeHasItsComponentsInOrderTheCubeMeshAndTheDefaultMaterial)
{
    Korva::GameObject* cube = Create(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube");
    EXPECT_TRUE(cube->IsActive());
    // The order follows the names CreatePrimitive hands to CreateGameObject: transform, mesh
    // filter, collider, mesh renderer.
    EXPECT_EQ(ComponentClasses(*cube), (std::vector<int>{ kTransformClassID, kMeshFilterClassID, kBoxColliderClassID, kMeshRendererClassID }));
    MeshFilter* filter = cube->GetComponentT<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    Mesh* mesh = filter->GetSharedMesh();
    ASSERT_NE(mesh, nullptr);
    // The same pointer on both sides shows that the filter refers to the shared built-in mesh and
    // not to a copy of it.
    EXPECT_EQ(mesh, GetBuiltinResourceManager().GetResource(kMeshClassID, "Cube.fbx"));
    Renderer* renderer = static_cast<Renderer*>(cube->QueryComponentImplementation(kRendererClassID));
    ASSERT_NE(renderer, nullptr);
    // CreatePrimitive sets the count to 1 only when the renderer has no material slot, so exactly
    // one is expected.
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0), PPtr<Korva::Material>(Korva::Material::GetDefaultDiffuseMaterial()));
}

TEST_F(PrimitivesTest, ShapesWithoutTheirMeshInTheResourcesAreStillMade)
{
    TestLogCapture log;
    Korva::GameObject* sphere = Create(kPrimitiveSphere);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(ComponentClasses(*sphere), (std::vector<int>{ kTransformClassID, kMeshFilterClassID, kSphereColliderClassID, kMeshRendererClassID }));
    // An instance ID of 0 is a reference to no object: the mesh was not found, yet the filter and
    // the rest of the shape are there.
    EXPECT_EQ(sphere->GetComponentT<MeshFilter>()->GetSharedMesh().GetInstanceID(), 0);
}

TEST_F(PrimitivesTest, CapsuleAndCylinderGetACapsuleTwoUnitsTallThroughThePhysicsModule)
{
    // These two meshes are not in the test's resource file.
    TestLogCapture log;
    // Without a module the height is left alone.
    SetIPhysics(nullptr);
    // Made before the recording module is installed, so this capsule adds no entry to the heights
    // compared at the end.
    ASSERT_NE(Create(kPrimitiveCapsule), nullptr);

    CapsulePhysics physics;
    SetIPhysics(&physics);
    Korva::GameObject* capsule = Create(kPrimitiveCapsule);
    Korva::GameObject* cylinder = Create(kPrimitiveCylinder);
    ASSERT_NE(cylinder, nullptr);
    EXPECT_STREQ(cylinder->GetName(), "Cylinder");
    // Index 2 is the collider, after the transform and the mesh filter. The cylinder shares the
    // capsule's collider class.
    EXPECT_EQ(ComponentClasses(*cylinder)[2], kCapsuleColliderClassID);
    EXPECT_NE(capsule, nullptr);
    // One entry for the capsule and one for the cylinder. Exact comparison works because the
    // constant is handed over without any arithmetic.
    EXPECT_EQ(physics.heights, (std::vector<float>{ 2.0f, 2.0f }));
}

TEST_F(PrimitivesTest, ThroughThePhysicsModuleTheCapsuleIsTwoUnitsTallAndTheCubeAUnitBox)
{
    // The physics classes install their own module when they start.
    ASSERT_NE(GetIPhysics(), nullptr);
    TestLogCapture log;
    Korva::GameObject* capsule = Create(kPrimitiveCapsule);
    ASSERT_NE(capsule, nullptr);
    CapsuleCollider* capsuleCollider = capsule->GetComponentT<CapsuleCollider>();
    ASSERT_NE(capsuleCollider, nullptr);
    EXPECT_EQ(capsuleCollider->GetHeight(), 2.0f);
    // CreatePrimitive sets the height only, so this radius is the one the collider has without its
    // help.
    EXPECT_EQ(capsuleCollider->GetRadius(), 0.5f);
    Korva::GameObject* cube = Create(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    BoxCollider* box = cube->GetComponentT<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // CreatePrimitive assigns the mesh first and resets the collider afterwards, so the reset can
    // see the mesh. The cube reaches 0.5 from its center on each axis, which gives a box of size
    // 1.
    EXPECT_EQ(box->GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(box->GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(GetIPhysics()->GetColliderMaterialInstanceID(*box), 0);
}

TEST_F(PrimitivesTest, NumbersOutsideTheShapesGiveNullAndMakeNothing)
{
    const int before = Object::GetLiveObjectCount();
    // The two values just past the ends of the range: kPrimitiveQuad is 5 and kPrimitiveSphere is
    // 0.
    for (int type : { 6, -1 })
        EXPECT_EQ(Create(type), nullptr) << type;
    // The range check returns before any object is created; an object made and then dropped would
    // show up in this count.
    EXPECT_EQ(Object::GetLiveObjectCount(), before);
}

TEST_F(PrimitivesWithoutBoxColliderTest, ACubeWhoseColliderCannotBeAddedIsStillMade)
{
    TestLogCapture log;
    Korva::GameObject* cube = Create(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    // With no collider the renderer moves up to index 2. The mesh and the material are still set,
    // because CreatePrimitive finds them by class and not by index.
    EXPECT_EQ(ComponentClasses(*cube), (std::vector<int>{ kTransformClassID, kMeshFilterClassID, kMeshRendererClassID }));
    EXPECT_NE(cube->GetComponentT<MeshFilter>()->GetSharedMesh().GetInstanceID(), 0);
    Renderer* renderer = static_cast<Renderer*>(cube->QueryComponentImplementation(kRendererClassID));
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(renderer->GetMaterial(0).GetInstanceID(), 0);
    // Exactly one message: it comes from making the game object, and the later query for a
    // collider just gets null and skips the setup.
    EXPECT_EQ(log.Count("Can't add component because class 'BoxCollider' doesn't exist!"), 1);
}

namespace
{
// Counts the triangles of a mesh that break the stored conventions as seen from outside: front
// faces wind clockwise (the right-handed (b - a) x (c - a) points along the vertex normals), the
// texture reads unmirrored (u to the viewer's right and v up, so the triangle winds clockwise in
// uv too), and the tangent points along u with the bitangent normal x tangent x w along v.
struct MeshConventionFaults
{
    // Triangles whose winding disagrees with their vertex normals; a dot product of exactly zero
    // counts as well.
    int inward = 0;
    // Includes triangles with next to no area in uv, which have no winding to read.
    int mirrored = 0;
    int badTangents = 0;
    // Triangles that have an area. Without this count a mesh of nothing but degenerate triangles
    // would seem to have no faults.
    int checked = 0;
};

MeshConventionFaults CountConventionFaults(Mesh& mesh)
{
    const size_t count = mesh.GetVertexCount();
    // The arrays are sized before extraction because the Extract calls are given a bare pointer
    // and cannot grow them.
    std::vector<Vector3f> positions(count);
    std::vector<Vector3f> normals(count);
    std::vector<Vector2f> uv(count);
    std::vector<Vector4f> tangents(count);
    mesh.ExtractVertexArray(positions.data());
    mesh.ExtractNormalArray(normals.data());
    mesh.ExtractUvArray(0, uv.data());
    mesh.ExtractTangentArray(tangents.data());
    Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    MeshConventionFaults faults;
    // Written as t + 2 < size because size() - 2 would wrap around to a huge unsigned number for
    // an empty list.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint32_t i[3] = { triangles[t], triangles[t + 1], triangles[t + 2] };
        const Vector3f edge1 = positions[i[1]] - positions[i[0]];
        const Vector3f edge2 = positions[i[2]] - positions[i[0]];
        // The length of this product is twice the triangle's area, so its squared length can be
        // tested against a tiny limit without a square root.
        const Vector3f face = Cross(edge1, edge2);
        // The poles of the sphere and capsule meet in triangles without area.
        if (SqrMagnitude(face) < 1e-12f)
            continue;
        ++faults.checked;
        // The sum is not normalized, since only the sign of its dot product with the face
        // direction is used.
        const Vector3f normal = normals[i[0]] + normals[i[1]] + normals[i[2]];
        faults.inward += Dot(face, normal) > 0.0f ? 0 : 1;
        // du is the step in uv along edge1 and dv the step along edge2; each has a u part in x and
        // a v part in y.
        const Vector2f du(uv[i[1]].x - uv[i[0]].x, uv[i[1]].y - uv[i[0]].y);
        const Vector2f dv(uv[i[2]].x - uv[i[0]].x, uv[i[2]].y - uv[i[0]].y);
        // Twice the signed uv area, negative for clockwise. Corners (0,0), (0,1), (1,1) give du =
        // (0,1) and dv = (1,1), so 0 * 1 - 1 * 1 = -1, which is unmirrored.
        const float uvArea = du.x * dv.y - du.y * dv.x;
        if (std::fabs(uvArea) < 1e-12f)
        {
            ++faults.mirrored;
            // Leaving here also avoids dividing by an area near zero below; the tangent of such a
            // triangle is not judged.
            continue;
        }
        faults.mirrored += uvArea < 0.0f ? 0 : 1;
        // The surface's directions of growing u and v over this triangle.
        const Vector3f alongU = (edge1 * dv.y - edge2 * du.y) / uvArea;
        // Both directions solve edge1 = alongU * du.x + alongV * du.y and edge2 = alongU * dv.x +
        // alongV * dv.y. For the corners (0,0), (0,1), (1,1), with an area of -1, alongU is edge2
        // - edge1 and alongV is edge1.
        const Vector3f alongV = (edge2 * du.x - edge1 * dv.x) / uvArea;
        // The first corner stands for the whole triangle; the tangents of the other two corners
        // are not looked at here.
        const Vector4f& tangent = tangents[i[0]];
        const Vector3f tangentDirection(tangent.x, tangent.y, tangent.z);
        const Vector3f bitangent = Cross(normals[i[0]], tangentDirection) * tangent.w;
        // Only the signs count, so a tangent may lean away from u by anything under 90 degrees. A
        // wrong sign in w turns the bitangent round and fails the second half.
        faults.badTangents += Dot(tangentDirection, alongU) > 0.0f && Dot(bitangent, alongV) > 0.0f ? 0 : 1;
    }
    return faults;
}

void ExpectStoredConventions(Mesh& mesh)
{
    const MeshConventionFaults faults = CountConventionFaults(mesh);
    // Guards the three zero checks below, which a mesh without usable triangles would pass.
    EXPECT_GT(faults.checked, 0);
    EXPECT_EQ(faults.inward, 0) << "of " << faults.checked << " triangles wind counter-clockwise seen from outside";
    EXPECT_EQ(faults.mirrored, 0) << "of " << faults.checked << " triangles show their texture mirrored from outside";
    EXPECT_EQ(faults.badTangents, 0) << "of " << faults.checked << " triangles have tangents that do not follow u and v";
}
}

TEST_F(PrimitivesTest, TheBuiltinMeshesHaveTheirSizesAndFaceOutwards)
{
    const struct
    {
        const char* name;
        // Half the size along each axis, as in AABB. The capsule's y of 1 matches the collider
        // height of 2 that CreatePrimitive sets.
        Vector3f extent;
    } cases[] = {
        { "Cube.fbx", Vector3f(0.5f, 0.5f, 0.5f) },
        { "New-Sphere.fbx", Vector3f(0.5f, 0.5f, 0.5f) },
        { "New-Capsule.fbx", Vector3f(0.5f, 1.0f, 0.5f) },
        { "New-Cylinder.fbx", Vector3f(0.5f, 1.0f, 0.5f) },
        { "New-Plane.fbx", Vector3f(5.0f, 0.0f, 5.0f) },
        { "Quad.fbx", Vector3f(0.5f, 0.5f, 0.0f) },
    };
    for (const auto& shape : cases)
    {
        SCOPED_TRACE(shape.name);
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        ASSERT_TRUE(BuildBuiltinPrimitiveMesh(*mesh, shape.name));
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
        const AABB& bounds = mesh->GetBounds();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(bounds.m_Center[axis], 0.0f, 1e-5f);
            EXPECT_NEAR(bounds.m_Extent[axis], shape.extent[axis], 1e-5f);
        }
        ExpectStoredConventions(*mesh);
    }
    // A name the builder does not know has to be refused with false.
    EXPECT_FALSE(BuildBuiltinPrimitiveMesh(*Make<Mesh>(kMeshClassID), "Torus.fbx"));
}

// The shapes tests and samples write into their data files follow the same conventions.
TEST_F(PrimitivesTest, TheProceduralShapesFaceOutwardsWithUnmirroredTextures)
{
    const struct
    {
        const char* name;
        ProceduralMeshShape shape;
        int detail;
    } cases[] = {
        { "cube", kProceduralCube, 1 },
        { "sphere", kProceduralSphere, 6 },
        { "grid", kProceduralGrid, 5 },
        { "cylinder", kProceduralSkinnedCylinder, 5 },
    };
    for (const auto& shape : cases)
    {
        SCOPED_TRACE(shape.name);
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        BuildProceduralMesh(*mesh, shape.shape, shape.detail);
        // Outside means the side the vertex normals point to, which is what gives the flat grid an
        // outside as well.
        ExpectStoredConventions(*mesh);
    }
}

TEST_F(PrimitivesTest, LightVolumeMeshesEncloseTheirLightsAndFaceOutwards)
{
    // Each face plane's distance from the origin and, for the pyramid, from its axis point at
    // z = 1: a sphere drawn at a light's range must cover every lit pixel.
    struct Case
    {
        const char* name;
        // Zero turns the distance check off. The pyramid needs that: its sides meet at the origin,
        // so their planes are at distance zero.
        float minFaceDistance;
        // Limits that every vertex must stay within, give or take 1e-4, not the exact bounds of
        // the mesh.
        Vector3f boundsMin;
        Vector3f boundsMax;
    };
    const Case cases[] = {
        { "icosahedron.fbx", 1.0f, Vector3f(-2, -2, -2), Vector3f(2, 2, 2) },
        { "icosphere.fbx", 1.0f, Vector3f(-1.1f, -1.1f, -1.1f), Vector3f(1.1f, 1.1f, 1.1f) },
        { "pyramid.fbx", 0.0f, Vector3f(-1, -1, 0), Vector3f(1, 1, 1) },
    };
    for (const Case& shape : cases)
    {
        SCOPED_TRACE(shape.name);
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        ASSERT_TRUE(BuildBuiltinPrimitiveMesh(*mesh, shape.name));
        std::vector<Vector3f> positions(mesh->GetVertexCount());
        mesh->ExtractVertexArray(positions.data());
        Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
        mesh->GetTriangles(triangles);
        // Eighteen indices are six triangles: the four sides of the pyramid and two for its square
        // base.
        ASSERT_GE(triangles.size(), 18u);
        Vector3f center = Vector3f::zero;
        for (const Vector3f& p : positions)
        {
            // The average of the vertices lies inside a convex shape. The origin would not do as
            // the inner point, being the pyramid's own apex.
            center += p / (float)positions.size();
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_GE(p[axis], shape.boundsMin[axis] - 1e-4f);
                EXPECT_LE(p[axis], shape.boundsMax[axis] + 1e-4f);
            }
        }
        int inward = 0;
        float nearest = 1e30f;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Vector3f& a = positions[triangles[t]];
            // Normalized so that its dot product with a point of the face is a true distance from
            // the origin.
            const Vector3f face = Normalize(Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a));
            const Vector3f middle = (a + positions[triangles[t + 1]] + positions[triangles[t + 2]]) / 3.0f;
            // On a convex shape an outward face looks away from the inner point, so this product
            // has to be positive. No vertex normals are used here.
            inward += Dot(face, middle - center) > 0.0f ? 0 : 1;
            // Every point of a plane gives the same distance, so one corner is enough: direction
            // (0,0,1) and corner (3,4,1) give 1.
            nearest = std::min(nearest, std::fabs(Dot(face, a)));
        }
        EXPECT_EQ(inward, 0) << "clockwise seen from outside, as the other built-in meshes";
        if (shape.minFaceDistance > 0.0f)
        {
            // No tolerance here: a face plane nearer than 1 would cut into the unit sphere the
            // mesh has to enclose.
            EXPECT_GE(nearest, shape.minFaceDistance);
        }
    }
    Mesh* pyramid = Make<Mesh>(kMeshClassID);
    ASSERT_TRUE(BuildBuiltinPrimitiveMesh(*pyramid, "pyramid.fbx"));
    std::vector<Vector3f> corners(pyramid->GetVertexCount());
    pyramid->ExtractVertexArray(corners.data());
    int apexes = 0;
    int baseCorners = 0;
    for (const Vector3f& p : corners)
    {
        apexes += SqrMagnitude(p) < 1e-8f ? 1 : 0;
        // The absolute values fold the corners at x and y of plus or minus 1 into a single test.
        baseCorners += std::fabs(p.z - 1.0f) < 1e-6f && std::fabs(std::fabs(p.x) - 1.0f) < 1e-6f && std::fabs(std::fabs(p.y) - 1.0f) < 1e-6f ? 1 : 0;
    }
    EXPECT_EQ(apexes, 4) << "the apex of each side at the origin";
    // Together with the four apexes this accounts for every vertex, so a stray one anywhere else
    // fails.
    EXPECT_EQ(baseCorners, (int)corners.size() - 4) << "every other corner on the base square at z = 1";
}
