// Tests of where the ellipsoid and mesh emitters start their particles: the ellipsoid's shell
// and tangents, the mesh's vertices in order, its triangle lists and strips, the emitter's
// scale, the mesh handed on by the mesh filter, and meshes that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Particles/LegacyParticleTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The last test masks a mesh's channels with this, so channels other than positions and normals
// have no say in its comparison.
const uint32_t kVertexAndNormal = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
}

class ParticleEmitterShapesTest : public LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        AdvanceClock(1.0f / 60.0f);
    }

    // A local-space emitter that stands still: particles start at their shape points.
    EllipsoidParticleEmitter* StillEllipsoid(const Vector3f& halfAxes, float minRange)
    {
        EllipsoidParticleEmitter* emitter = MakeEllipsoid();
        // With timed emission off, the list holds just the particles a test asks for through Emit,
        // so counts and positions are exact.
        emitter->SetEmit(false);
        emitter->SetUseWorldSpace(false);
        emitter->SetEllipsoid(halfAxes);
        emitter->SetMinEmitterRange(minRange);
        return emitter;
    }

    // The mesh may be null, as in the mesh filter's test, where the mesh arrives later. The
    // position matters to the test of unusable meshes: it places the emitter at (5, 5, 5) to show
    // that local-space particles do not take that offset up.
    MeshParticleEmitter* StillMeshEmitter(Mesh* mesh, const Vector3f& position = Vector3f::zero)
    {
        MeshParticleEmitter* emitter = MakeEmitter<MeshParticleEmitter>(kMeshParticleEmitterClassID, position);
        emitter->SetEmit(false);
        emitter->SetUseWorldSpace(false);
        emitter->SetMesh(mesh);
        return emitter;
    }

    // Indices stored as they are, unchecked, on sub-mesh 0.
    Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices, GfxPrimitiveType topology)
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        // The name appears in the error texts that the test of unusable meshes counts, so the two
        // must change together.
        mesh->SetName("emitted");
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetIndexData(0, (unsigned int)indices.size(), indices.data(), topology, Mesh::k16BitIndices);
        return mesh;
    }
};

TEST_F(ParticleEmitterShapesTest, TheInnerRangeKeepsParticlesInTheEllipsoidsShell)
{
    // The range is a share of the volume, not of the radius, so the innermost fraction is its cube
    // root: 0.125 = 0.5 * 0.5 * 0.5 holds particles at 0.5 or farther out. A range of 1 leaves
    // just the surface, and 0 the whole body.
    const struct
    {
        float minRange;
        float lowest;
    } rows[] = { { 1.0f, 1.0f }, { 0.125f, 0.5f }, { 0.0f, 0.0f } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.minRange);
        EllipsoidParticleEmitter* emitter = StillEllipsoid(Vector3f(2, 3, 4), row.minRange);
        emitter->Emit(500, 0.0f);
        // Starts above any fraction the checks accept, so the first particle replaces it.
        float nearest = 2.0f;
        for (const Particle& particle : emitter->GetParticles())
        {
            // Dividing by the half axes maps the ellipsoid onto the unit sphere, so one radius
            // test serves all three axes: the surface point (0, 3, 0) becomes (0, 1, 0), with
            // fraction 1.
            const Vector3f unit(particle.position.x / 2.0f, particle.position.y / 3.0f, particle.position.z / 4.0f);
            const float fraction = Magnitude(unit);
            EXPECT_GE(fraction, row.lowest - 1e-4f);
            EXPECT_LE(fraction, 1.0f + 1e-4f);
            nearest = std::min(nearest, fraction);
        }
        // The whole volume is reached when nothing is held back.
        if (row.minRange == 0.0f)
        {
            // With starts spread evenly over the volume, a particle falls inside 0.3 with a chance
            // of 0.3 cubed, or 0.027. That all 500 miss it has odds of about one in a million, so
            // the check does not hang on the seed.
            EXPECT_LT(nearest, 0.3f);
        }
        DestroySingleObject(emitter->GetGameObjectPtr());
    }
}

TEST_F(ParticleEmitterShapesTest, AFlatEllipsoidStartsAtTheEmitterWithoutTangents)
{
    EllipsoidParticleEmitter* emitter = StillEllipsoid(Vector3f::zero, 0.0f);
    // In world space the emitter's own place shows up in the particle positions, so (5, 0, 0) can
    // be told from a position left at zero.
    emitter->SetUseWorldSpace(true);
    TransformOf(*emitter).SetPosition(Vector3f(5, 0, 0));
    emitter->SetTangentVelocity(Vector3f(1, 1, 1));
    // Has to follow the move, so that the jump from the origin to x = 5 does not count as motion
    // of the emitter in this burst.
    emitter->ResetEmitterPos();
    emitter->Emit(20, 0.0f);
    for (const Particle& particle : emitter->GetParticles())
    {
        EXPECT_EQ(particle.position, Vector3f(5, 0, 0));
        // The start points have no direction from the centre to build tangents on. A NaN from
        // normalising a zero vector would fail this comparison too, since NaN equals nothing.
        EXPECT_EQ(particle.velocity, Vector3f::zero);
    }
}

TEST_F(ParticleEmitterShapesTest, AParticleOnTheYAxisGetsNothingFromTheFirstTangent)
{
    for (bool onAxis : { true, false })
    {
        // Half axes of (0, 1, 0) squash the shell onto the y axis, while (1, 1, 1) gives a unit
        // sphere. The range of 1 keeps the sphere's particles on its surface.
        EllipsoidParticleEmitter* emitter = StillEllipsoid(onAxis ? Vector3f(0, 1, 0) : Vector3f(1, 1, 1), 1.0f);
        // Just the first component is set, so whatever velocity appears comes from the first
        // tangent, at a speed of 4.
        emitter->SetTangentVelocity(Vector3f(4, 0, 0));
        emitter->Emit(20, 0.0f);
        for (const Particle& particle : emitter->GetParticles())
        {
            if (onAxis)
            {
                EXPECT_EQ(particle.velocity, Vector3f::zero);
            }
            else
            {
                // Around the y axis: horizontal and at right angles to the start point.
                EXPECT_NEAR(Magnitude(particle.velocity), 4.0f, 1e-3f);
                // Compared exactly: a tangent that runs around the y axis has no y part at all,
                // not merely a small one.
                EXPECT_EQ(particle.velocity.y, 0.0f);
                EXPECT_NEAR(Dot(particle.velocity, particle.position), 0.0f, 1e-3f);
            }
        }
        DestroySingleObject(emitter->GetGameObjectPtr());
    }
}

TEST_F(ParticleEmitterShapesTest, SystematicEmissionWalksTheVerticesInOrderAcrossBursts)
{
    // Each vertex has its own x, so a position tells which vertex was used. The indices repeat 1
    // and 2 on purpose: a walk over the indices would give 0, 1, 2, 1, 2, 3 instead of the vertex
    // order.
    Mesh* mesh = MakeMesh({ Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0) }, { 0, 1, 2, 1, 2, 3 }, kPrimitiveTriangles);
    MeshParticleEmitter* emitter = StillMeshEmitter(mesh);
    emitter->SetSystematic(true);
    // Switched on as well to show that the systematic order wins: points picked inside triangles
    // would have fractional x values.
    emitter->SetInterpolateTriangles(true);
    emitter->Emit(3, 0.0f);
    // The second burst carries on at vertex 3 and then wraps to 0 and 1. Restarting for each burst
    // would give 0, 1, 2 twice.
    emitter->Emit(3, 0.0f);
    std::vector<float> xs;
    for (const Particle& particle : emitter->GetParticles())
        xs.push_back(particle.position.x);
    EXPECT_EQ(xs, (std::vector<float> { 0, 1, 2, 3, 0, 1 }));
}

// Vertices on the triangles that may be picked lie at y = 0, the others at y = 100.
TEST_F(ParticleEmitterShapesTest, TrianglesComeOnlyFromWholeTrianglesAndNonDegenerateStripTriangles)
{
    // In the list, 7 / 3 leaves two whole triangles, and index 6 stands alone at y = 100. The
    // strip has the triangles (0, 1, 1), (1, 1, 2) and (1, 2, 3), where k is the place of a
    // triangle's last index. The first two repeat a vertex and are degenerate, so just k = 4
    // remains, which avoids vertex 0 at y = 100.
    const struct
    {
        const char* name;
        std::vector<Vector3f> positions;
        std::vector<uint16_t> indices;
        GfxPrimitiveType topology;
    } rows[] = {
        { "a list of 7 indices uses triangles 0 and 1",
            { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(2, 0, 1), Vector3f(0, 100, 0) },
            { 0, 1, 2, 3, 4, 5, 6 }, kPrimitiveTriangles },
        { "the strip 0 1 1 2 3 uses only k = 4", { Vector3f(0, 100, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 0, 1) }, { 0, 1, 1, 2, 3 },
            kPrimitiveTriangleStrip },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeshParticleEmitter* emitter = StillMeshEmitter(MakeMesh(row.positions, row.indices, row.topology));
        emitter->SetInterpolateTriangles(true);
        emitter->Emit(300, 0.0f);
        // Without the full count the loop below could pass on an empty list.
        ASSERT_EQ(emitter->GetParticleCount(), 300);
        float farthestX = 0.0f;
        for (const Particle& particle : emitter->GetParticles())
        {
            // Any weight on a vertex at y = 100 lifts the point off the plane, so even a small
            // share of a wrong triangle is seen.
            EXPECT_NEAR(particle.position.y, 0.0f, 1e-4f);
            farthestX = std::max(farthestX, particle.position.x);
        }
        if (row.topology == kPrimitiveTriangles)
        {
            // The first triangle spans x from 0 to 1 and the second from 2 to 3, so a value above
            // 2 can come from the second alone. The strip's one usable triangle ends at x = 2,
            // hence the condition on the topology.
            EXPECT_GT(farthestX, 2.0f) << "the second triangle is used";
        }
        DestroySingleObject(emitter->GetGameObjectPtr());
    }
}

// Under a scale of (2, 1, 1) the slope through (1, 1, 0) becomes one through (2, 1, 0), and its
// normal (1, -1, 0) turns to (1, -2, 0).
TEST_F(ParticleEmitterShapesTest, AScaledEmitterCarriesPositionsWithItsScaleAndKeepsNormalsPerpendicular)
{
    Mesh* mesh = MakeMesh({ Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 1) }, { 0, 1, 2 }, kPrimitiveTriangles);
    // Perpendicular to the slope, as (1, -1, 0) · (1, 1, 0) = 0. Scaling it like a position would
    // give (2, -1, 0), whose product with the new slope (2, 1, 0) is 3. Dividing by the scale
    // gives (0.5, -1, 0), and the product is 0.
    const Vector3f normal = Normalize(Vector3f(1, -1, 0));
    const Vector3f normals[] = { normal, normal, normal };
    mesh->SetNormals(normals, 3);
    MeshParticleEmitter* emitter = StillMeshEmitter(mesh);
    emitter->SetUseWorldSpace(true);
    TransformOf(*emitter).SetLocalScale(Vector3f(2, 1, 1));
    emitter->SetSystematic(true);
    // Equal limits leave no random spread, so each velocity is the unit normal itself and can be
    // checked for length and direction.
    emitter->SetMinNormalVelocity(1.0f);
    emitter->SetMaxNormalVelocity(1.0f);
    emitter->ResetEmitterPos();
    emitter->Emit(3, 0.0f);
    ASSERT_EQ(emitter->GetParticleCount(), 3);
    // Systematic order makes entry 1 the second vertex, (1, 1, 0), which the scale carries to (2,
    // 1, 0).
    EXPECT_EQ(emitter->GetParticles()[1].position, Vector3f(2, 1, 0));
    for (const Particle& particle : emitter->GetParticles())
    {
        EXPECT_NEAR(Magnitude(particle.velocity), 1.0f, 1e-5f);
        // The two directions are edges of the scaled triangle. Being at right angles to both fixes
        // the normal up to its sign, and the check on x settles the sign.
        EXPECT_NEAR(Dot(particle.velocity, Vector3f(2, 1, 0)), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(particle.velocity, Vector3f(0, 0, 1)), 0.0f, 1e-5f);
        EXPECT_GT(particle.velocity.x, 0.0f);
    }
}

TEST_F(ParticleEmitterShapesTest, TheMeshFiltersMeshReachesTheEmitter)
{
    MeshParticleEmitter* emitter = StillMeshEmitter(nullptr);
    MeshFilter* filter = Make<MeshFilter>(kMeshFilterClassID);
    filter->Reset();
    // The filter joins the emitter's game object before it gets its mesh, so there is an emitter
    // to hand the mesh on to.
    emitter->GetGameObjectPtr()->AddComponentInternal(filter);
    // The single vertex serves all three indices, so whichever one the emitter picks, the particle
    // starts at (0, 7, 0).
    Mesh* mesh = MakeMesh({ Vector3f(0, 7, 0) }, { 0, 0, 0 }, kPrimitiveTriangles);
    filter->SetSharedMesh(mesh);
    EXPECT_EQ(emitter->GetMesh().GetInstanceID(), mesh->GetInstanceID());
    emitter->Emit(2, 0.0f);
    EXPECT_EQ(emitter->GetParticles()[1].position, Vector3f(0, 7, 0));
}

// Meshes whose triangles cannot be picked or whose data cannot be read: particles start at the
// emitter's origin, and every set-up ends.
TEST_F(ParticleEmitterShapesTest, UnusableMeshesStartParticlesAtTheEmitter)
{
    // Each vertex has coordinates that sum to 1, as has any point of a triangle between them. The
    // origin is therefore not on the mesh, and a particle there proves the fallback.
    const std::vector<Vector3f> positions = { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) };
    // A null error means that the log must stay empty: short or degenerate index lists are passed
    // over silently, while unreadable data is reported.
    const struct
    {
        const char* name;
        std::vector<uint16_t> indices;
        GfxPrimitiveType topology;
        bool interpolate;
        bool withPositions;
        const char* error;
    } rows[] = {
        { "a list of one index", { 0 }, kPrimitiveTriangles, true, true, nullptr },
        { "a list of two indices", { 0, 1 }, kPrimitiveTriangles, true, true, nullptr },
        { "a strip of two indices", { 0, 1 }, kPrimitiveTriangleStrip, true, true, nullptr },
        { "a strip of one index", { 0 }, kPrimitiveTriangleStrip, true, true, nullptr },
        { "a strip of degenerate triangles only", { 0, 0, 1, 1, 2, 2 }, kPrimitiveTriangleStrip, true, true, nullptr },
        { "an index past the vertices, triangles", { 0, 1, 9 }, kPrimitiveTriangles, true, true, "The mesh 'emitted' has an index past its vertices" },
        { "an index past the vertices, vertices", { 0, 1, 9 }, kPrimitiveTriangles, false, true, "The mesh 'emitted' has an index past its vertices" },
        { "no position channel", { 0, 1, 2 }, kPrimitiveTriangles, false, false, "The mesh 'emitted' has no positions" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Mesh* mesh = MakeMesh(positions, row.indices, row.topology);
        if (!row.withPositions)
        {
            // The vertices keep a normal channel but lose their positions. The assertion after it
            // makes sure there still is vertex data, so the case tests a missing channel and not
            // an empty mesh.
            mesh->ResizeVertices(3, 1u << kShaderChannelNormal);
            ASSERT_NE(mesh->GetVertexData().GetDataPtr(), nullptr);
        }
        MeshParticleEmitter* emitter = StillMeshEmitter(mesh, Vector3f(5, 5, 5));
        emitter->SetInterpolateTriangles(row.interpolate);
        // Capture begins once the mesh and the emitter are built, so just what emission reports is
        // counted.
        TestLogCapture log;
        emitter->Emit(20, 0.0f);
        ASSERT_EQ(emitter->GetParticleCount(), 20);
        for (const Particle& particle : emitter->GetParticles())
        {
            // Local space: the emitter's origin.
            EXPECT_EQ(particle.position, Vector3f::zero);
            // The fallback replaces the place alone; the particles still get a life.
            EXPECT_GT(particle.energy, 0.0f);
        }
        if (row.error != nullptr)
        {
            EXPECT_EQ(log.Count(row.error), 1) << "once, not per particle";
        }
        else
        {
            EXPECT_EQ(log.Text(), "");
        }
        // Not repeated at the next burst.
        emitter->Emit(5, 0.0f);
        // The prefix matches both error texts. Rows without an error give 0, the others the 1 from
        // the first burst.
        EXPECT_LE(log.Count("The mesh 'emitted'"), 1);
        DestroySingleObject(emitter->GetGameObjectPtr());
    }
}

TEST_F(ParticleEmitterShapesTest, AMeshWithoutNormalsGivesNoNormalVelocity)
{
    Mesh* mesh = MakeMesh({ Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) }, { 0, 1, 2 }, kPrimitiveTriangles);
    // Guards the premise: the mesh has positions but no normals, so the speeds set below have no
    // direction to act along.
    ASSERT_EQ(mesh->GetAvailableChannels() & kVertexAndNormal, 1u << kShaderChannelVertex);
    MeshParticleEmitter* emitter = StillMeshEmitter(mesh);
    // A range well away from 0 makes any normal velocity that slipped in visible.
    emitter->SetMinNormalVelocity(3.0f);
    emitter->SetMaxNormalVelocity(5.0f);
    emitter->Emit(10, 0.0f);
    for (const Particle& particle : emitter->GetParticles())
        EXPECT_EQ(particle.velocity, Vector3f::zero);
}
