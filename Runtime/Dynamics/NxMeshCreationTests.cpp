// Tests of cooking engine meshes and of the kit meshes made from cooked bytes: the one-triangle
// mesh, the scale matrix and its transform type, the winding flip, hulls, streams through the
// physics service, rays against a cooked sphere checked by brute force, cooked bytes that are not
// a mesh, the release that waits for the last shape, and contacts on a mesh inside a body.
#include "Runtime/Dynamics/NxMeshCreation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "External/PhysicsKit/NxConvexMesh.h"
#include "External/PhysicsKit/NxCooking.h"
#include "External/PhysicsKit/NxTriangleMesh.h"
#include "Runtime/Dynamics/CollisionMeshTestFixture.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Interfaces/IPhysics.h"

namespace
{
// Checks cooking from both ends: engine meshes go through the cooking functions and are read back
// from the kit, and bytes written by hand go straight to the kit to see which ones it refuses.
// What comes back is compared with small triangles worked out by hand, with known volumes, or with
// a double-precision ray test over the engine mesh's own triangles. Tests that need shapes put
// them in a scene the fixture makes on first use and releases at teardown. Counts of live meshes
// and of log messages show that refused or released meshes leave nothing behind.
typedef std::vector<NxU32> Triangles;

std::vector<Vector3f> PointsOf(const NxTriangleMeshDesc& desc)
{
    // Read as tightly packed Vector3f values; the description's stride is not looked at.
    const Vector3f* points = static_cast<const Vector3f*>(desc.points);
    return std::vector<Vector3f>(points, points + desc.numVertices);
}

Triangles TrianglesOf(const NxTriangleMeshDesc& desc)
{
    const uint16_t* indices = static_cast<const uint16_t*>(desc.triangles);
    // Widens the 16-bit indices to 32 bits, three to a triangle, in cooked order.
    return Triangles(indices, indices + desc.numTriangles * 3);
}

Matrix4x4f ScaleAndMove(const Vector3f& scale, const Vector3f& move)
{
    Matrix4x4f matrix;
    // The translation is there to be ignored: rows with a non-zero move show that cooking does not
    // apply it.
    matrix.SetTRS(move, Quaternionf::identity, scale);
    return matrix;
}

// Cooked bytes written by hand, in the kit's form.
class CookedBytes
{
public:
    CookedBytes& Word32(NxU32 value) { return Raw(&value, sizeof(value)); }
    CookedBytes& Float(float value) { return Raw(&value, sizeof(value)); }
    CookedBytes& Word16(uint16_t value) { return Raw(&value, sizeof(value)); }
    CookedBytes& Point(float x, float y, float z) { return Float(x).Float(y).Float(z); }

    std::vector<NxU8> bytes;

private:
    CookedBytes& Raw(const void* value, size_t size)
    {
        // Appends the value's bytes as they lie in memory, with no padding between fields, and
        // returns the object so that calls can be chained.
        const NxU8* start = static_cast<const NxU8*>(value);
        bytes.insert(bytes.end(), start, start + size);
        return *this;
    }
};

const NxU32 kTriangleTag = 'K' | ('T' << 8) | ('R' << 16) | ((NxU32)'I' << 24);
const NxU32 kConvexTag = 'K' | ('C' << 8) | ('V' << 16) | ((NxU32)'X' << 24);

// A triangle mesh header, its three points of a unit right triangle and then what the row adds.
CookedBytes TriangleHeader(NxU32 flags, NxU32 vertices, NxU32 triangles)
{
    CookedBytes cooked;
    // Five words, 20 bytes: tag at 0, version at 4, flags at 8, vertex count at 12 and triangle
    // count at 16. Rows below patch bytes at these offsets.
    cooked.Word32(kTriangleTag).Word32(1).Word32(flags).Word32(vertices).Word32(triangles);
    return cooked;
}

// The two counts go into the header alone. The body is the same size whatever they say, three
// points and six indices, so a row can promise more than the bytes hold: five triangles need 15
// indices and find 6. With counts of 3 and 2 the whole is 20 + 36 + 12 = 68 bytes.
CookedBytes UnitTriangles(NxU32 vertices, NxU32 triangles, uint16_t lastIndex = 2, float firstX = 0.0f)
{
    CookedBytes cooked = TriangleHeader(0, vertices, triangles);
    cooked.Point(firstX, 0, 0).Point(0, 1, 0).Point(1, 0, 0);
    cooked.Word16(0).Word16(1).Word16(2).Word16(0).Word16(1).Word16(lastIndex);
    return cooked;
}

// The hull of the corner of the unit cube: four faces wound outwards.
CookedBytes Tetrahedron(NxU32 faces, NxU32 corners, uint16_t firstSize = 3, uint16_t lastCorner = 3)
{
    CookedBytes cooked;
    // As with the triangles, the face and corner counts are mere claims. The body stays at four
    // points, four face sizes and twelve corners, so the points start at byte 20 and the second
    // point's x is at byte 32.
    cooked.Word32(kConvexTag).Word32(1).Word32(4).Word32(faces).Word32(corners);
    cooked.Point(0, 0, 0).Point(1, 0, 0).Point(0, 1, 0).Point(0, 0, 1);
    cooked.Word16(firstSize).Word16(3).Word16(3).Word16(3);
    // Face 0, 2, 1 has edges (0,1,0) and (1,0,0), whose cross product (0,0,-1) points out of the
    // solid; the slanted face 1, 2, 3 gives (1,1,1).
    const uint16_t loops[12] = { 0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, lastCorner };
    for (uint16_t corner : loops)
        cooked.Word16(corner);
    return cooked;
}

// Adds typed cooking helpers and a private scene to the shared fixture. The scene is made when a
// test first asks for it, so tests that look at meshes alone run without one.
class NxMeshCreationTest : public CollisionMeshFixture
{
protected:
    void TearDown() override
    {
        // Released before the base fixture's teardown, because the shapes still in the scene hold
        // on to kit meshes.
        if (m_Scene != nullptr)
            GetDynamicsSDK()->releaseScene(*m_Scene);
        CollisionMeshFixture::TearDown();
    }

    NxTriangleMesh* CookTriangles(Mesh& mesh, const Matrix4x4f& matrix, TransformType type)
    {
        // The cast from void* is right because false is passed here; the hull helper passes true
        // and casts to the other type.
        return static_cast<NxTriangleMesh*>(CreateNxMeshFromKorvaMesh(&mesh, false, matrix, type));
    }

    NxConvexMesh* CookHull(Mesh& mesh, const Matrix4x4f& matrix, TransformType type)
    {
        return static_cast<NxConvexMesh*>(CreateNxMeshFromKorvaMesh(&mesh, true, matrix, type));
    }

    // A scene of the test's own, so that the engine's reports stay out of it.
    NxScene& OwnScene()
    {
        // Made on the first call and shared by later ones in the same test.
        if (m_Scene == nullptr)
        {
            NxSceneDesc desc;
            desc.gravity = NxVec3(0.0f, -9.81f, 0.0f);
            m_Scene = GetDynamicsSDK()->createScene(desc);
            m_Scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
        }
        return *m_Scene;
    }

    NxActor* StaticShape(NxShapeDesc& shape, const NxMat34& pose = NxMat34())
    {
        // No body is given, which makes the actor static.
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        desc.globalPose = pose;
        return OwnScene().createActor(desc);
    }

    void StepOwnScene(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Uses the member directly, so the scene must already exist; a test gets there by
            // creating an actor first.
            m_Scene->simulate(kFixedStep);
            m_Scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    NxScene* m_Scene = nullptr;
};

class RecordingContactShapes : public NxUserContactReport
{
public:
    // Keeps both shapes of every contact point, repeats included, so the test can check that no
    // unexpected shape was ever named.
    void onContactNotify(NxContactPair& pair, NxU32) override
    {
        for (const NxContactPoint& point : pair.points)
        {
            shapes.push_back(point.shapes[0]);
            shapes.push_back(point.shapes[1]);
        }
    }
    std::vector<NxShape*> shapes;
};
}

TEST_F(NxMeshCreationTest, AOneTriangleMeshCooksAsTwoIdenticalTriangles)
{
    NxTriangleMesh* kitMesh = CookTriangles(*MakeTriangle(), Matrix4x4f::identity, kScaleIdentity);
    ASSERT_NE(kitMesh, nullptr);
    NxTriangleMeshDesc desc;
    ASSERT_TRUE(kitMesh->saveToDesc(desc));
    // The mesh's single triangle 0, 1, 2 appears twice, the second copy having been added before
    // cooking.
    EXPECT_EQ(TrianglesOf(desc), (Triangles { 0, 1, 2, 0, 1, 2 }));
    EXPECT_EQ(TriangleMeshCount(), 1u);
}

TEST_F(NxMeshCreationTest, OnlyATransformTypeTurnsThePointsAndItsMirrorBitFlipsTheWinding)
{
    // The rows start from the triangle (0,0,0), (0,1,0), (1,0,0). In the first the matrix would
    // move every point, but type 0 leaves them alone. In the last the x scale of -2 takes (1,0,0)
    // to (-2,0,0), and the mirror bit turns 0, 1, 2 into 0, 2, 1.
    const struct
    {
        const char* name;
        Matrix4x4f matrix;
        TransformType type;
        std::vector<Vector3f> points;
        Triangles triangles;
    } rows[] = {
        { "type 0 under a scaling, moving matrix", ScaleAndMove(Vector3f(2, 3, 4), Vector3f(5, 6, 7)), kScaleIdentity,
            { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0) }, { 0, 1, 2, 0, 1, 2 } },
        { "uniform scale, the translation left out", ScaleAndMove(Vector3f(2, 2, 2), Vector3f(5, 6, 7)), kScaleUniform,
            { Vector3f(0, 0, 0), Vector3f(0, 2, 0), Vector3f(2, 0, 0) }, { 0, 1, 2, 0, 1, 2 } },
        { "a mirror flips the winding", ScaleAndMove(Vector3f(-2, 2, 2), Vector3f(0, 0, 0)), (TransformType)(kScaleNonUniform | kScaleOddNegative),
            { Vector3f(0, 0, 0), Vector3f(0, 2, 0), Vector3f(-2, 0, 0) }, { 0, 2, 1, 0, 2, 1 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        NxTriangleMesh* kitMesh = CookTriangles(*MakeTriangle(), row.matrix, row.type);
        ASSERT_NE(kitMesh, nullptr);
        NxTriangleMeshDesc desc;
        kitMesh->saveToDesc(desc);
        // Compared exactly, which is sound because small whole numbers and their products are
        // exact in float.
        EXPECT_EQ(PointsOf(desc), row.points);
        EXPECT_EQ(TrianglesOf(desc), row.triangles);
    }

    // A hull is found from the points alone: the mirror bit changes nothing of its cooking.
    Mesh* cube = MakeProcedural(kProceduralCube, 0);
    const Matrix4x4f mirror = ScaleAndMove(Vector3f(-1, 2, 1), Vector3f(0, 0, 0));
    MemoryStream plain;
    MemoryStream mirrored;
    // Both streams use the same mirroring matrix, so the points agree and the type's mirror bit is
    // the one difference.
    ASSERT_TRUE(CreateNxStreamFromKorvaMesh(cube, true, mirror, kScaleNonUniform, plain));
    ASSERT_TRUE(CreateNxStreamFromKorvaMesh(cube, true, mirror, (TransformType)(kScaleNonUniform | kScaleOddNegative), mirrored));
    // The lengths are asserted first, so that memcmp does not read past the shorter stream.
    ASSERT_EQ(plain.GetLength(), mirrored.GetLength());
    EXPECT_EQ(std::memcmp(plain.GetData(), mirrored.GetData(), plain.GetLength()), 0);
}

TEST_F(NxMeshCreationTest, ACubesHullHasEightCornersAndSixOutwardFaces)
{
    Mesh* cube = MakeProcedural(kProceduralCube, 0);
    NxConvexMesh* hull = CookHull(*cube, Matrix4x4f::identity, kScaleIdentity);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getNbHullPoints(), 8u);
    EXPECT_EQ(hull->getNbPolygons(), 6u);
    // The extent is half the box's size, hence the doubling.
    const Vector3f size = cube->GetBounds().m_Extent * 2.0f;
    EXPECT_NEAR(hull->getVolume(), size.x * size.y * size.z, 1e-5f);
    NxConvexMeshDesc desc;
    hull->saveToDesc(desc);
    // Six square faces saved as two triangles each.
    EXPECT_EQ(desc.numTriangles, 12u);

    // From outside a ray enters through the face; from the centre it meets no face.
    const Vector3f centre = cube->GetBounds().m_Center;
    NxMeshRaycastHit hit;
    ASSERT_TRUE(hull->raycast(centre + Vector3f(5, 0, 0), Vector3f(-1, 0, 0), 100.0f, hit));
    // The ray starts 5 from the centre and meets the face half a side out from it.
    EXPECT_NEAR(hit.distance, 5.0f - size.x * 0.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-5f);
    EXPECT_FALSE(hull->raycast(centre, Vector3f(-1, 0, 0), 100.0f, hit));
    // The same ray as the first, but its limit of 4 ends it before the face.
    EXPECT_FALSE(hull->raycast(centre + Vector3f(5, 0, 0), Vector3f(-1, 0, 0), 4.0f, hit));
}

TEST_F(NxMeshCreationTest, AStreamCookedForTheLoadingThreadMakesAKitMeshThroughThePhysicsService)
{
    Mesh* sphere = MakeProcedural(kProceduralSphere, 6);
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    for (bool convex : { false, true })
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        MemoryStream* stream = physics->CreateNxStreamFromKorvaMesh(*sphere, convex);
        ASSERT_NE(stream, nullptr);
        // More than the five header words, so some mesh data follows them.
        EXPECT_GT(stream->GetLength(), 20u);
        void* kitMesh = physics->CreateNxMeshFromNxStream(convex, *stream);
        // Deleted before the kit mesh is used: the mesh must not depend on the stream it was made
        // from.
        physics->DeleteMemoryStream(stream);
        ASSERT_NE(kitMesh, nullptr);
        if (convex)
        {
            EXPECT_EQ(ConvexMeshCount(), 1u);
            // No shape holds the mesh, so its release takes effect at once and the count falls to
            // zero.
            physics->ReleaseNxConvexMesh(*static_cast<NxConvexMesh*>(kitMesh));
            EXPECT_EQ(ConvexMeshCount(), 0u);
        }
        else
        {
            EXPECT_EQ(static_cast<NxTriangleMesh*>(kitMesh)->getNbTriangles(), sphere->CalculateTriangleCount());
            EXPECT_EQ(TriangleMeshCount(), 1u);
            physics->ReleaseNxTriangleMesh(*static_cast<NxTriangleMesh*>(kitMesh));
            EXPECT_EQ(TriangleMeshCount(), 0u);
        }
    }
    // A mesh that cannot be cooked still gives a stream, from which the kit makes nothing.
    MemoryStream* empty = physics->CreateNxStreamFromKorvaMesh(*Make<Mesh>(kMeshClassID), false);
    // The new mesh has no geometry, so extraction fails and the stream stays empty.
    EXPECT_EQ(physics->CreateNxMeshFromNxStream(false, *empty), nullptr);
    physics->DeleteMemoryStream(empty);
    // Deleting a null stream is allowed and does nothing.
    physics->DeleteMemoryStream(nullptr);
}

TEST_F(NxMeshCreationTest, RandomRaysAgainstACookedSphereAgreeWithABruteForceTriangleTest)
{
    Mesh* sphere = MakeProcedural(kProceduralSphere, 12);
    NxTriangleMesh* kitMesh = CookTriangles(*sphere, Matrix4x4f::identity, kScaleIdentity);
    ASSERT_NE(kitMesh, nullptr);
    NxTriangleMeshShapeDesc shapeDesc;
    shapeDesc.meshData = kitMesh;
    // A turn of 0.5 radians about Y, since the quaternion holds the sine and cosine of half the
    // angle, followed by a move. It makes the shape's frame differ from the world's, so a raycast
    // that skipped the transform would fail.
    const NxMat34 pose(Quaternionf(0.0f, std::sin(0.25f), 0.0f, std::cos(0.25f)), NxVec3(1, 2, 3));
    NxActor* actor = StaticShape(shapeDesc, pose);
    ASSERT_NE(actor, nullptr);
    NxShape& shape = *actor->getShapes()[0];

    // Taken from the engine mesh and not from the kit, so face numbers below are checked against
    // the order of the mesh's own triangles.
    Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
    sphere->GetTriangles(triangles);
    std::vector<Vector3f> corners(sphere->GetVertexCount());
    sphere->ExtractVertexArray(corners.data());
    const Vector3f centre = sphere->GetBounds().m_Center;
    const float radius = sphere->GetBounds().m_Extent.x;

    // A fixed seed, so a failing ray number can be run again.
    std::mt19937 random(108);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int hits = 0;
    for (int r = 0; r < 1000; ++r)
    {
        SCOPED_TRACE(r);
        // From outside towards a point near the sphere, in the mesh's frame; some miss it.
        const Vector3f from = centre + Normalize(Vector3f(unit(random), unit(random), unit(random))) * (radius * 3.0f);
        // The aim point lies in a cube reaching 1.2 radii along each axis. Its corners are about
        // 2.08 radii from the centre, so some rays pass the sphere by.
        const Vector3f towards = centre + Vector3f(unit(random), unit(random), unit(random)) * (radius * 1.2f);
        const Vector3f direction = Normalize(towards - from);

        // Every front face the ray crosses, in double precision.
        struct Crossing
        {
            double distance;
            double u;
            double v;
        };
        // One entry for each triangle, so the kit's face number can index it. A distance of -1
        // marks a triangle the ray does not cross.
        std::vector<Crossing> crossings(triangles.size() / 3, Crossing { -1.0, 0.0, 0.0 });
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t t = 0; t < crossings.size(); ++t)
        {
            const Vector3f a = corners[triangles[t * 3]], b = corners[triangles[t * 3 + 1]], c = corners[triangles[t * 3 + 2]];
            const double e1[3] = { (double)b.x - a.x, (double)b.y - a.y, (double)b.z - a.z };
            const double e2[3] = { (double)c.x - a.x, (double)c.y - a.y, (double)c.z - a.z };
            // The cross product of the edges, left unnormalized: its length appears above and
            // below the division for the distance and cancels out.
            const double n[3] = { e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] };
            const double facing = n[0] * direction.x + n[1] * direction.y + n[2] * direction.z;
            // Skips triangles seen from behind or edge-on, as the kit's raycast does, and keeps
            // zero out of the division below.
            if (facing >= 0.0)
                continue;
            // Where the ray meets the triangle's plane: n.(a - from) / n.direction. The direction
            // has unit length, so this is a true distance.
            const double distance = (n[0] * ((double)a.x - from.x) + n[1] * ((double)a.y - from.y) + n[2] * ((double)a.z - from.z)) / facing;
            const double w[3] = { from.x + direction.x * distance - a.x, from.y + direction.y * distance - a.y, from.z + direction.z * distance - a.z };
            const double d00 = e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2];
            const double d01 = e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2];
            const double d11 = e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2];
            const double d20 = w[0] * e1[0] + w[1] * e1[1] + w[2] * e1[2];
            const double d21 = w[0] * e2[0] + w[1] * e2[1] + w[2] * e2[2];
            // Solves w = u * e1 + v * e2 from dot products. The denominator equals the squared
            // length of n, which cannot be zero once the facing test has passed.
            const double denominator = d00 * d11 - d01 * d01;
            const double u = (d11 * d20 - d01 * d21) / denominator;
            const double v = (d00 * d21 - d01 * d20) / denominator;
            // The small tolerance counts a crossing on a shared edge for both neighbours, so
            // rounding cannot lose it from both.
            if (distance < 0.0 || u < -1e-7 || v < -1e-7 || u + v > 1.0 + 1e-7)
                continue;
            crossings[t] = Crossing { distance, u, v };
            nearest = std::min(nearest, distance);
        }

        NxRay ray;
        // The point is rotated and moved, the direction just rotated. The pose has no scale, so
        // distances in the mesh's frame and in the world can be compared directly.
        ray.orig = pose.M.MultiplyVector3(from) + pose.t;
        ray.dir = pose.M.MultiplyVector3(direction);
        NxRaycastHit hit;
        const bool found = shape.raycast(ray, NX_MAX_F32, 0xFFFFFFFFu, hit, false);
        // The nearest distance stays infinite when no triangle was crossed, so this asks that both
        // tests agree on hit or miss.
        ASSERT_EQ(found, std::isfinite(nearest));
        if (!found)
            continue;
        ++hits;
        EXPECT_EQ(hit.shape, &shape);
        EXPECT_NEAR(hit.distance, nearest, 1e-4);
        // A ray through an edge may name either triangle there, at the same distance.
        ASSERT_LT(hit.faceID, crossings.size());
        const Crossing& named = crossings[hit.faceID];
        // Fails when the kit names a triangle that the brute-force test found uncrossed, whose
        // entry still holds -1.
        ASSERT_GE(named.distance, 0.0);
        EXPECT_NEAR(named.distance, nearest, 1e-4);
        EXPECT_NEAR(hit.u, named.u, 1e-4);
        EXPECT_NEAR(hit.v, named.v, 1e-4);
        const Vector3f impact = ray.orig + ray.dir * hit.distance;
        EXPECT_NEAR(Magnitude(impact - hit.worldImpact), 0.0f, 1e-4f);
    }
    // Enough of both kinds to mean something.
    EXPECT_GT(hits, 300);
    // At least one ray must miss, or the agreement on misses would go untested.
    EXPECT_LT(hits, 1000);
}

TEST_F(NxMeshCreationTest, ARayMeetsATriangleMeshFromTheFrontAndAMirroredMeshNamesItsCornersInTheMeshsOrder)
{
    const Vector3f target(0.2f, 0.3f, 0.0f);
    // The unmirrored triangle faces -Z: from -Z it is hit, from +Z it is not.
    NxTriangleMesh* plain = CookTriangles(*MakeTriangle(), Matrix4x4f::identity, kScaleIdentity);
    NxMeshRaycastHit hit;
    ASSERT_TRUE(plain->raycast(target - Vector3f(0, 0, 2), Vector3f(0, 0, 1), 10.0f, hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);
    // The target (0.2, 0.3) is 0.3 of the second corner (0,1,0) plus 0.2 of the third corner
    // (1,0,0), so u is 0.3 and v is 0.2.
    EXPECT_NEAR(hit.u, 0.3f, 1e-5f);
    EXPECT_NEAR(hit.v, 0.2f, 1e-5f);
    // The same triangle from behind: a mesh is met from its front side alone.
    EXPECT_FALSE(plain->raycast(target + Vector3f(0, 0, 2), Vector3f(0, 0, -1), 10.0f, hit));

    // Mirrored in x it still faces -Z; (u, v) weigh the mesh's own second and third corners.
    NxTriangleMesh* mirrored = CookTriangles(*MakeTriangle(), ScaleAndMove(Vector3f(-1, 1, 1), Vector3f(0, 0, 0)), (TransformType)(kScaleNonUniform | kScaleOddNegative));
    const Vector3f mirroredTarget(-0.2f, 0.3f, 0.0f);
    ASSERT_TRUE(mirrored->raycast(mirroredTarget - Vector3f(0, 0, 2), Vector3f(0, 0, 1), 10.0f, hit));
    // The cooked order is 0, 2, 1, which would swap the two weights if it were reported as it
    // stands. The expected values are those of the unmirrored triangle, so the flip must be undone
    // in the answer.
    EXPECT_NEAR(hit.u, 0.3f, 1e-5f);
    EXPECT_NEAR(hit.v, 0.2f, 1e-5f);
    EXPECT_FALSE(mirrored->raycast(mirroredTarget + Vector3f(0, 0, 2), Vector3f(0, 0, -1), 10.0f, hit));
}

TEST_F(NxMeshCreationTest, BytesThatAreNotACookedMeshMakeNoMeshAndAreReported)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each bad row departs from a good mesh in the one way its name gives. 65537 points is one
    // more than 16-bit indices 0 to 65535 can reach. The two-corner face comes with a corner count
    // of 11, since 2 + 3 + 3 + 3 = 11, so the sum is not what fails there; in the next row 4 + 3 +
    // 3 + 3 = 13 disagrees with 12. A coordinate of 3e37 is finite in float, but its square is
    // not.
    const struct
    {
        const char* name;
        bool convex;
        CookedBytes cooked;
        bool valid;
    } rows[] = {
        { "two unit triangles", false, UnitTriangles(3, 2), true },
        { "nothing", false, CookedBytes(), false },
        { "a header cut short", false, CookedBytes().Word32(kTriangleTag).Word32(1), false },
        { "a hull's tag", false, []() { CookedBytes c = UnitTriangles(3, 2); c.bytes[1] = 'C'; return c; }(), false },
        { "another version", false, []() { CookedBytes c = UnitTriangles(3, 2); c.bytes[4] = 2; return c; }(), false },
        { "unknown flags", false, []() { CookedBytes c = UnitTriangles(3, 2); c.bytes[8] = 2; return c; }(), false },
        { "no points", false, UnitTriangles(0, 2), false },
        { "more points than 16-bit indices reach", false, UnitTriangles(65537, 2), false },
        { "more points than the bytes hold", false, UnitTriangles(1000, 2), false },
        { "more triangles than the bytes hold", false, UnitTriangles(3, 5), false },
        { "more triangles than the tree numbers", false, UnitTriangles(3, 1u << 21), false },
        { "an index past the points", false, UnitTriangles(3, 2, 3), false },
        { "a point that is not finite", false, UnitTriangles(3, 2, 2, nan), false },
        { "a point too far out for its products to be finite", false, UnitTriangles(3, 2, 2, 3e37f), false },
        { "a tetrahedron", true, Tetrahedron(4, 12), true },
        { "a triangle mesh's tag", true, []() { CookedBytes c = Tetrahedron(4, 12); c.bytes[1] = 'T'; return c; }(), false },
        { "one face", true, Tetrahedron(1, 3), false },
        { "more faces than the bytes hold", true, Tetrahedron(400, 1200), false },
        { "a face of two corners", true, Tetrahedron(4, 11, 2), false },
        { "face sizes that do not add up to the corners", true, Tetrahedron(4, 12, 4), false },
        { "a corner past the points", true, Tetrahedron(4, 12, 3, 4), false },
        { "a corner too far out for the volume to be finite", true, []() { CookedBytes c = Tetrahedron(4, 12); const float far = 3e37f; std::memcpy(&c.bytes[20 + 12], &far, 4); return c; }(), false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Messages from earlier rows must not count towards this one.
        m_Log.Clear();
        std::vector<NxU8> bytes = row.cooked.bytes;
        // The empty row passes an explicit null with a length of zero.
        MemoryStream stream(bytes.empty() ? nullptr : bytes.data(), (NxU32)bytes.size());
        if (row.convex)
        {
            NxConvexMesh* mesh = GetDynamicsSDK()->createConvexMesh(stream);
            EXPECT_EQ(mesh != nullptr, row.valid);
            // A refused mesh must not stay registered either, so the count is checked as well as
            // the pointer.
            EXPECT_EQ(ConvexMeshCount(), row.valid ? 1u : 0u);
            if (mesh != nullptr)
            {
                // The corner tetrahedron of a unit cube has a sixth of the cube's volume, which
                // also shows that its faces were read as wound outwards.
                EXPECT_NEAR(mesh->getVolume(), 1.0f / 6.0f, 1e-6f);
                // Released within the row, so the next row's count starts from zero again.
                GetDynamicsSDK()->releaseConvexMesh(*mesh);
            }
        }
        else
        {
            NxTriangleMesh* mesh = GetDynamicsSDK()->createTriangleMesh(stream);
            EXPECT_EQ(mesh != nullptr, row.valid);
            EXPECT_EQ(TriangleMeshCount(), row.valid ? 1u : 0u);
            if (mesh != nullptr)
                GetDynamicsSDK()->releaseTriangleMesh(*mesh);
        }
        // A refusal is reported exactly once under the name of the call that refused it, and a
        // good mesh reports nothing.
        EXPECT_EQ(m_Log.Count(row.convex ? "createConvexMesh: " : "createTriangleMesh: "), row.valid ? 0 : 1);
    }
}

TEST_F(NxMeshCreationTest, AReleasedMeshStaysUntilItsLastShapeGoes)
{
    NxTriangleMesh* kitMesh = CookTriangles(*MakeProcedural(kProceduralGrid, 2), Matrix4x4f::identity, kScaleIdentity);
    ASSERT_NE(kitMesh, nullptr);
    NxTriangleMeshShapeDesc desc;
    desc.meshData = kitMesh;
    NxActor* first = StaticShape(desc);
    NxActor* second = StaticShape(desc);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Counts the two shapes; the test's own pointer adds nothing.
    EXPECT_EQ(kitMesh->getReferenceCount(), 2u);
    EXPECT_EQ(first->getShapes()[0]->getTriangleMesh(), kitMesh);

    // With two shapes still using it the mesh outlives this call, which is why it can be asked for
    // its reference count further down.
    GetDynamicsSDK()->releaseTriangleMesh(*kitMesh);
    EXPECT_EQ(TriangleMeshCount(), 1u);
    OwnScene().releaseActor(*first);
    EXPECT_EQ(TriangleMeshCount(), 1u);
    EXPECT_EQ(kitMesh->getReferenceCount(), 1u);
    // The last shape goes with this actor and takes the mesh with it, so kitMesh must not be used
    // afterwards.
    OwnScene().releaseActor(*second);
    EXPECT_EQ(TriangleMeshCount(), 0u);
}

TEST_F(NxMeshCreationTest, ContactsOnAMeshInsideABodyNameTheMeshShapeNotTheBodysOtherShape)
{
    // A flat square of two triangles, with a box beside it on the same body, lands on a box.
    const std::vector<Vector3f> square = { Vector3f(-0.5f, 0, -0.5f), Vector3f(-0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, -0.5f) };
    NxTriangleMesh* kitMesh = CookTriangles(*MakeMesh(square, { { { 0, 1, 2, 0, 2, 3 } } }), Matrix4x4f::identity, kScaleIdentity);
    ASSERT_NE(kitMesh, nullptr);
    NxBoxShapeDesc ground;
    // Box dimensions are half sizes, so this box spans -1 to 1 and its top face is at y = 1.
    ground.dimensions = NxVec3(1, 1, 1);
    NxActor* floor = StaticShape(ground);
    ASSERT_NE(floor, nullptr);

    NxBoxShapeDesc aside;
    aside.dimensions = NxVec3(0.25f, 0.25f, 0.25f);
    // Ten units to the side, far past the floor's edge at x = 1, so this box has nothing to touch.
    aside.localPose.t = NxVec3(10, 0, 0);
    NxTriangleMeshShapeDesc surface;
    surface.meshData = kitMesh;
    NxBodyDesc body;
    body.mass = 1.0f;
    // Mass and inertia are both stated, so they need not be worked out from the shapes, one of
    // which is an open surface without volume.
    body.massSpaceInertia = NxVec3(1, 1, 1);
    NxActorDesc desc;
    // The order matters: the box is shape 0 and the mesh shape 1. A report that named the body's
    // first shape for every contact would name the box and fail the check below.
    desc.shapes.push_back(&aside);
    desc.shapes.push_back(&surface);
    desc.body = &body;
    // Starts 0.3 above the floor's top face, a fall of about a quarter of a second.
    desc.globalPose.t = NxVec3(0, 1.3f, 0);
    NxActor* falling = OwnScene().createActor(desc);
    ASSERT_NE(falling, nullptr);
    ASSERT_EQ(falling->getNbShapes(), 2u);

    RecordingContactShapes contacts;
    OwnScene().setUserContactReport(&contacts);
    // Neither actor was given a group, so both are in group 0, and contacts between that group and
    // itself have to be asked for.
    OwnScene().setActorGroupPairFlags(0, 0, NX_NOTIFY_ALL);
    StepOwnScene(50);
    // The report object is local while the scene lives until TearDown, so it is detached here,
    // ahead of the assertion that could leave the test early.
    OwnScene().setUserContactReport(nullptr);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(contacts.shapes.empty());
    for (NxShape* shape : contacts.shapes)
        EXPECT_TRUE(shape == falling->getShapes()[1] || shape == floor->getShapes()[0]);
    // It rests on the floor's top face.
    EXPECT_NEAR(falling->getGlobalPosition().y, 1.0f, 0.05f);
}
