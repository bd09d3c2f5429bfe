// Tests of the shape module: where each shape places new particles and where it heads them
// (directions, uniformity by chi-square over fixed seeds, repeatability), the mesh shape's
// caches and their upkeep through the mesh's messages, and the shape's reach in the bounds.
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// 0.1 % critical values of chi-square for 9 and 1 degrees of freedom.
const double kChiSquare9 = 27.88;
const double kChiSquare1 = 10.83;

// Sums the squared deviation from the expected count, divided by that count. Counts of 60 and 40
// with even shares expect 50 each and give 2 + 2 = 4. The shares must match the counts in number
// and be above 0.
double ChiSquare(const std::vector<int>& counts, const std::vector<double>& shares)
{
    double total = 0.0;
    for (int count : counts)
        total += count;
    double sum = 0.0;
    for (size_t i = 0; i < counts.size(); ++i)
    {
        const double expected = total * shares[i];
        sum += (counts[i] - expected) * (counts[i] - expected) / expected;
    }
    return sum;
}

// For bins that should fill equally: ten bins give 0.1 each.
std::vector<double> EvenShares(size_t bins)
{
    return std::vector<double>(bins, 1.0 / (double)bins);
}

// The bins are equally wide: 0 within -1 to 1 and ten bins falls into bin 5.
int Bin(float value, float low, float high, int bins)
{
    const int bin = (int)((value - low) / (high - low) * (float)bins);
    // A value equal to the upper end would give one bin too many, and rounding can step past
    // either end, so both go into the outermost bins.
    return bin < 0 ? 0 : (bin >= bins ? bins - 1 : bin);
}

// New particles as emission hands them to the shape: at the emitter heading along +z at speed 1.
struct ShapeRun
{
    explicit ShapeRun(size_t count, bool axisOfRotation = false)
    {
        // EmitterStoreData writes the axis only when the particles use it.
        if (axisOfRotation)
            particles.SetUsesAxisOfRotation();
        for (size_t i = 0; i < count; ++i)
        {
            ParticleSystemParticle particle = ParticleSystemParticle();
            // At speed 1 the velocity after emission is the unit direction itself, which is what
            // the tests read from it.
            particle.velocity = Vector3f::zAxis;
            // Three different channels, so that a tint mixing them up would show.
            particle.color = ColorRGBA32(200, 100, 50, 255);
            particle.startLifetime = particle.lifetime = 1.0f;
            particles.AddParticle(particle);
        }
        // Must not be 0, for which ResetSeed would take a fresh global seed and make the
        // statistics differ from run to run.
        readOnly.randomSeed = 1234;
    }

    void Emit(ShapeModule& shape, const Matrix4x4f& matrix = Matrix4x4f::identity)
    {
        // Seeding on each call starts the sequence afresh, so the shapes of a test do not depend
        // on what was emitted before.
        shape.ResetSeed(readOnly);
        // Starts at index 0, so all particles are placed. Offsets are added to the positions, so a
        // second call on the same run would pile them up.
        shape.Start(readOnly, state, particles, matrix, 0, 0.0f);
    }

    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
    ParticleSystemParticles particles;
};
}

TEST(ShapeModule, ConesHeadAlongTheirAxisOpenedByTheAngle)
{
    // Angle 0: every cone particle flies along +z, wherever it starts on the disc.
    ShapeModule shape;
    // The type is left at the constructor's default, the cone. The sine of 0 removes the sideways
    // lean whatever disc point is drawn.
    shape.angle = 0.0f;
    shape.radius = 2.0f;
    ShapeRun run(200);
    run.Emit(shape);
    for (size_t i = 0; i < run.particles.array_size(); ++i)
    {
        EXPECT_NEAR(run.particles.velocity[i].z, 1.0f, 1e-6f);
        // The particles began at the origin, so their position is the offset on the disc of radius
        // 2.
        EXPECT_LE(Magnitude(run.particles.position[i]), 2.0f + 1e-5f);
        EXPECT_EQ(run.particles.position[i].z, 0.0f);
    }

    // Angle 90: a particle on the rim flies outwards within the disc plane.
    shape.type = kShapeConeShell;
    // The cosine vanishes here, and the direction becomes the rim point itself.
    shape.angle = 90.0f;
    ShapeRun rim(50);
    rim.Emit(shape);
    for (size_t i = 0; i < rim.particles.array_size(); ++i)
    {
        const Vector3f direction = rim.particles.velocity[i];
        EXPECT_NEAR(direction.z, 0.0f, 1e-6f);
        // Dividing by the radius makes the position a unit vector, so a dot product of 1 means
        // both point the same way.
        EXPECT_NEAR(Dot(direction, rim.particles.position[i] / 2.0f), 1.0f, 1e-5f) << "outwards";
    }

    // A random direction keeps inside the cone; other shapes take any direction at all.
    shape.type = kShapeCone;
    shape.angle = 30.0f;
    shape.randomDirection = true;
    ShapeRun random(500);
    random.Emit(shape);
    // The steepest lean is at the rim of the lean disc, by the full 30 degrees, so z cannot fall
    // below about 0.866.
    const float cosAngle = std::cos(30.0f * 3.14159265f / 180.0f);
    for (size_t i = 0; i < random.particles.array_size(); ++i)
        EXPECT_GE(random.particles.velocity[i].z, cosAngle - 1e-5f);
    ShapeModule box;
    box.type = kShapeBox;
    box.randomDirection = true;
    ShapeRun boxed(500);
    boxed.Emit(box);
    int backwards = 0;
    for (size_t i = 0; i < boxed.particles.array_size(); ++i)
        backwards += boxed.particles.velocity[i].z < 0.0f ? 1 : 0;
    // Half of 500 even directions, 250, should point backwards. The standard deviation is about
    // 11, so 150 leaves a wide margin, while a box that ignored the flag would give 0.
    EXPECT_GT(backwards, 150);
}

TEST(ShapeModule, AZeroBoxEmitsAtTheEmitterTowardsZAndSpinsAboutY)
{
    ShapeModule shape;
    shape.type = kShapeBox;
    // Each range shrinks to a single point, so the offset is zero despite the draws.
    shape.boxX = shape.boxY = shape.boxZ = 0.0f;
    ShapeRun run(10, true);
    Matrix4x4f placed;
    // A translation that has to cancel out: EmitterStoreData subtracts the matrix's position, and
    // the particle must not move.
    placed.SetTR(Vector3f(3.0f, 4.0f, 5.0f), Quaternionf::identity);
    run.Emit(shape, placed);
    for (size_t i = 0; i < run.particles.array_size(); ++i)
    {
        EXPECT_EQ(run.particles.position[i], Vector3f::zero) << "the shape adds no offset";
        EXPECT_EQ(run.particles.velocity[i], Vector3f::zAxis);
        // Heading along z with no offset: the fallback axis.
        EXPECT_EQ(run.particles.axisOfRotation[i], Vector3f::yAxis);
    }
}

TEST(ShapeModule, SphereAndBoxPlacementsAreUniform)
{
    // Ten bins then expect 2000 particles each.
    const int count = 20000;
    // The sphere's volume: r³ and z are uniform.
    ShapeModule sphere;
    sphere.type = kShapeSphere;
    sphere.radius = 3.0f;
    ShapeRun run(count);
    run.Emit(sphere);
    std::vector<int> radial(10, 0), height(10, 0);
    for (size_t i = 0; i < run.particles.array_size(); ++i)
    {
        // Taken to the unit sphere, so that the bins do not depend on the radius.
        const Vector3f p = run.particles.position[i] / 3.0f;
        const float r = Magnitude(p);
        ASSERT_LE(r, 1.0f + 1e-5f);
        // The share of the volume within r is its cube, so an even filling puts equal counts into
        // equal steps of it. Binning r itself would crowd the outer bins.
        ++radial[(size_t)Bin(r * r * r, 0.0f, 1.0f, 10)];
        // Near the centre the division by r turns unreliable, so these few particles are passed
        // over.
        if (r > 1e-3f)
        {
            // Bands of equal height on a sphere have equal area, so z of the unit direction is
            // even from -1 to 1.
            ++height[(size_t)Bin(p.z / r, -1.0f, 1.0f, 10)];
            // Heading straight out.
            EXPECT_NEAR(Dot(run.particles.velocity[i], p / r), 1.0f, 1e-4f);
        }
    }
    // The seed is fixed, so the statistic comes out the same on each run and the limit does not
    // fail by chance now and then.
    EXPECT_LT(ChiSquare(radial, EvenShares(10)), kChiSquare9) << "radius";
    EXPECT_LT(ChiSquare(height, EvenShares(10)), kChiSquare9) << "direction";

    ShapeModule box;
    box.type = kShapeBox;
    box.boxX = 2.0f;
    box.boxY = 4.0f;
    box.boxZ = 6.0f;
    ShapeRun boxed(count);
    boxed.Emit(box);
    std::vector<int> bins[3] = { std::vector<int>(10, 0), std::vector<int>(10, 0), std::vector<int>(10, 0) };
    // Half of each box size, since the box is centred on the emitter.
    const float half[3] = { 1.0f, 2.0f, 3.0f };
    for (size_t i = 0; i < boxed.particles.array_size(); ++i)
        for (int axis = 0; axis < 3; ++axis)
            ++bins[axis][(size_t)Bin(boxed.particles.position[i][axis], -half[axis], half[axis], 10)];
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_LT(ChiSquare(bins[axis], EvenShares(10)), kChiSquare9) << "axis " << axis;
}

TEST(ShapeModule, TheSameSeedGivesTheSamePlacements)
{
    ShapeModule shape;
    shape.type = kShapeConeVolume;
    // Two separate runs, because the second emission must start from untouched positions. The
    // comparison is exact: a draw from outside the shape's generator would show up here.
    ShapeRun first(100), second(100);
    first.Emit(shape);
    second.Emit(shape);
    for (size_t i = 0; i < 100; ++i)
    {
        EXPECT_EQ(first.particles.position[i], second.particles.position[i]);
        EXPECT_EQ(first.particles.velocity[i], second.particles.velocity[i]);
    }
}

// ---- the mesh shape ----

class ShapeMeshTest : public ParticleSystemTest
{
protected:
    // A system whose shape emits from the mesh.
    ParticleSystem* MakeMeshSystem(Mesh* mesh, int placementMode)
    {
        ParticleSystem* system = MakePlainSystem("mesh shape");
        ShapeModule& shape = system->GetShapeModule();
        shape.enabled = true;
        shape.type = kShapeMesh;
        shape.placementMode = placementMode;
        shape.m_Mesh = PPtr<Mesh>(mesh);
        // Has to come after the mesh is assigned: it takes the pointer from m_Mesh, joins the
        // mesh's users and builds the caches.
        shape.AwakeFromLoad(*system, system->GetReadOnlyState());
        return system;
    }
};

TEST_F(ShapeMeshTest, TrianglesArePickedByAreaAndFilledUniformly)
{
    // Two right triangles in z = 0: one of area 0.5 near the origin, one of area 1.5 at x = 10.
    const float s = std::sqrt(3.0f);
    // Legs of the square root of 3 give the second triangle an area of 3 / 2 = 1.5, so the shares
    // are a quarter and three quarters.
    Mesh* mesh = MakeMesh("two", { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(10, 0, 0), Vector3f(10 + s, 0, 0), Vector3f(10, s, 0) }, { 0, 1, 2, 3, 4, 5 });
    ParticleSystem* system = MakeMeshSystem(mesh, 2);
    ShapeModule& shape = system->GetShapeModule();
    ASSERT_EQ(shape.GetCachedTriangleCount(), 2u);
    EXPECT_NEAR(shape.GetCachedTotalTriangleArea(), 2.0f, 1e-5f);
    ShapeRun run(8000);
    // Emit is not used here, so the seed is the one AwakeFromLoad took from the system, not the
    // one in the run.
    shape.Start(run.readOnly, run.state, run.particles, Matrix4x4f::identity, 0, 0.0f);
    std::vector<int> picked(2, 0);
    // The midpoints cut the small triangle into four of equal area.
    std::vector<int> quarters(4, 0);
    for (size_t i = 0; i < run.particles.array_size(); ++i)
    {
        const Vector3f p = run.particles.position[i];
        // The triangles lie on either side of x = 5, so x alone tells which one was picked.
        const bool small = p.x < 5.0f;
        ++picked[small ? 0 : 1];
        if (!small)
            continue;
        ASSERT_LE(p.x + p.y, 1.0f + 1e-5f);
        // The three corner quarters are told apart by one half-way test each, and the rest is the
        // middle one: (0.3, 0.3) has a sum of 0.6 and falls into quarter 3.
        const int quarter = p.x > 0.5f ? 1 : (p.y > 0.5f ? 2 : (p.x + p.y < 0.5f ? 0 : 3));
        ++quarters[(size_t)quarter];
    }
    // Of 8000 particles, 2000 are expected on the small triangle and 6000 on the large one.
    EXPECT_LT(ChiSquare(picked, { 0.25, 0.75 }), kChiSquare1);
    EXPECT_LT(ChiSquare(quarters, EvenShares(4)), 16.27) << "0.1 % for 3 degrees";
    // No normals: no direction, so no velocity.
    EXPECT_EQ(run.particles.velocity[0], Vector3f::zero);
}

TEST_F(ShapeMeshTest, VerticesTintByTheirColoursAndMeshesWithoutColoursLeaveTheColour)
{
    // A tint of 127 is 127 / 255, about 0.498, which takes 200, 100 and 50 to 100, 50 and 25 after
    // rounding.
    Mesh* tinted = MakeMesh("tinted", { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) }, { 0, 1, 2 }, kPrimitiveTriangles,
        { ColorRGBA32(127, 127, 127, 255), ColorRGBA32(127, 127, 127, 255), ColorRGBA32(127, 127, 127, 255) });
    ShapeRun run(20);
    MakeMeshSystem(tinted, 0)->GetShapeModule().Start(run.readOnly, run.state, run.particles, Matrix4x4f::identity, 0, 0.0f);
    for (size_t i = 0; i < run.particles.array_size(); ++i)
        EXPECT_EQ(run.particles.color[i], ColorRGBA32(100, 50, 25, 255));

    Mesh* plain = MakeMesh("plain", { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) }, { 0, 1, 2 });
    // Mode 0 copies the vertex's white, while modes 1 and 2 blend it from three corners, where
    // rounding must still end at 255.
    for (int mode = 0; mode < 3; ++mode)
    {
        ShapeRun uncoloured(20);
        MakeMeshSystem(plain, mode)->GetShapeModule().Start(uncoloured.readOnly, uncoloured.state, uncoloured.particles, Matrix4x4f::identity, 0, 0.0f);
        for (size_t i = 0; i < uncoloured.particles.array_size(); ++i)
            EXPECT_EQ(uncoloured.particles.color[i], ColorRGBA32(200, 100, 50, 255)) << "mode " << mode;
    }
}

TEST_F(ShapeMeshTest, AMeshWithoutAreaUsesItsFirstTriangleAndEdgesStayOnTheEdges)
{
    // Both triangles collapsed to points.
    Mesh* flat = MakeMesh("flat", { Vector3f(1, 0, 0), Vector3f(5, 0, 0) }, { 0, 0, 0, 1, 1, 1 });
    // With a total area of 0, every pick ends at the first triangle in the cache.
    ShapeRun run(50);
    ShapeModule& shape = MakeMeshSystem(flat, 2)->GetShapeModule();
    EXPECT_EQ(shape.GetCachedTotalTriangleArea(), 0.0f);
    shape.Start(run.readOnly, run.state, run.particles, Matrix4x4f::identity, 0, 0.0f);
    const Vector3f first = run.particles.position[0];
    // Which one comes first is left open, because std::sort does not keep the order of equal
    // areas.
    EXPECT_TRUE(first == Vector3f(1, 0, 0) || first == Vector3f(5, 0, 0));
    for (size_t i = 0; i < run.particles.array_size(); ++i)
        EXPECT_EQ(run.particles.position[i], first);

    // Edge placement lands on one of the triangle's sides.
    Mesh* triangle = MakeMesh("triangle", { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) }, { 0, 1, 2 });
    ShapeRun edges(300);
    MakeMeshSystem(triangle, 1)->GetShapeModule().Start(edges.readOnly, edges.state, edges.particles, Matrix4x4f::identity, 0, 0.0f);
    for (size_t i = 0; i < edges.particles.array_size(); ++i)
    {
        const Vector3f p = edges.particles.position[i];
        // The sides lie on x = 0, y = 0 and x + y = 1. The last term is not divided by the square
        // root of 2, so it overstates the distance and makes the test slightly stricter.
        const float distance = std::min({ std::fabs(p.x), std::fabs(p.y), std::fabs(p.x + p.y - 1.0f) });
        EXPECT_LT(distance, 1e-5f) << p.x << ", " << p.y;
    }
}

TEST_F(ShapeMeshTest, TheCacheFollowsTheMeshsChangesAndItsDeletion)
{
    // A strip of three triangles, one of them degenerate.
    Mesh* mesh = MakeMesh("strip", { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0) }, { 0, 1, 2, 3, 3 }, kPrimitiveTriangleStrip);
    ParticleSystem* system = MakeMeshSystem(mesh, 2);
    ShapeModule& shape = system->GetShapeModule();
    ASSERT_EQ(shape.GetCachedMesh(), mesh);
    // Of the triangles 0 1 2, 1 2 3 and 2 3 3, the last repeats a vertex and does not reach the
    // cache.
    EXPECT_EQ(shape.GetCachedTriangleCount(), 2u);
    EXPECT_NEAR(shape.GetCachedTotalTriangleArea(), 1.0f, 1e-5f);

    // Moving the vertices tells the users: the caches are built again.
    const Vector3f bigger[] = { Vector3f(0, 0, 0), Vector3f(0, 2, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0) };
    // Twice the side length means four times the area, so the total goes from 1 to 4 without
    // another AwakeFromLoad.
    mesh->SetVertices(bigger, 4);
    EXPECT_NEAR(shape.GetCachedTotalTriangleArea(), 4.0f, 1e-5f);

    // Destroyed, the mesh takes the shape with it: particles keep what emission gave them.
    DestroySingleObject(mesh);
    // The shape holds a plain pointer, which would dangle if the deletion message did not clear
    // it.
    EXPECT_EQ(shape.GetCachedMesh(), nullptr);
    ShapeRun run(5);
    // StartMesh returns before touching a particle, so the origin and the +z velocity from
    // ShapeRun remain.
    shape.Start(run.readOnly, run.state, run.particles, Matrix4x4f::identity, 0, 0.0f);
    for (size_t i = 0; i < run.particles.array_size(); ++i)
    {
        EXPECT_EQ(run.particles.position[i], Vector3f::zero);
        EXPECT_EQ(run.particles.velocity[i], Vector3f::zAxis);
    }
}

TEST_F(ShapeMeshTest, TrianglesPastTheVerticesAreLeftOutWithAnErrorAndOtherTopologiesEmitNothing)
{
    Mesh* broken = MakeMesh("Broken Rock", { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) }, { 0, 1, 2 });
    // As a file could store it: no check on the way in.
    const uint16_t indices[] = { 0, 1, 2, 0, 1, 9 };
    // Replaces the indices before the system exists, so the first build of the caches already
    // meets index 9 with only three vertices.
    broken->SetIndexData(0, 6, indices, kPrimitiveTriangles, Mesh::k16BitIndices);
    // Capturing starts before the system is made, since the error is raised while its caches are
    // built.
    TestLogCapture log;
    ShapeModule& shape = MakeMeshSystem(broken, 2)->GetShapeModule();
    EXPECT_TRUE(log.Contains("Broken Rock")) << "the error names the mesh";
    EXPECT_EQ(shape.GetCachedTriangleCount(), 1u);
    ShapeRun run(100);
    shape.Start(run.readOnly, run.state, run.particles, Matrix4x4f::identity, 0, 0.0f);
    // The kept triangle ends at x + y = 1, so a particle beyond that line would have come from the
    // dropped one.
    for (size_t i = 0; i < run.particles.array_size(); ++i)
        EXPECT_LE(run.particles.position[i].x + run.particles.position[i].y, 1.0f + 1e-5f);

    Mesh* lines = MakeMesh("lines", { Vector3f(0, 0, 0), Vector3f(1, 0, 0) }, { 0, 1 }, kPrimitiveLines);
    // Vertex mode picks no triangle, yet the mesh is let go all the same, because the cache build
    // gives up on other topologies first.
    EXPECT_EQ(MakeMeshSystem(lines, 0)->GetShapeModule().GetCachedMesh(), nullptr);
}

// ---- bounds ----

TEST(ShapeModule, TheBoundsReachTheShapeAndTheDistanceTravelledFromIt)
{
    struct Row
    {
        const char* name;
        int type;
        bool randomDirection;
        Vector3f min, max;
    };
    // Radius 1, box (2, 4, 6), scale (1, 1, 2), distances 0.5 to 3.
    const Row rows[] = {
        { "sphere", kShapeSphere, false, Vector3f(-4, -4, -5), Vector3f(4, 4, 5) },
        { "hemisphere", kShapeHemisphere, false, Vector3f(-4, -4, 0), Vector3f(4, 4, 5) },
        { "box", kShapeBox, false, Vector3f(-1, -2, -6), Vector3f(1, 2, 9) },
        { "random box", kShapeBox, true, Vector3f(-4, -5, -9), Vector3f(4, 5, 9) },
        { "cone of 90 degrees", kShapeCone, false, Vector3f(-4, -4, 0), Vector3f(4, 4, 3) },
    };
    for (const Row& row : rows)
    {
        // A new shape for each row; the radius of 1 is the constructor's default.
        ShapeModule shape;
        shape.type = row.type;
        shape.randomDirection = row.randomDirection;
        // Set for all rows, but it matters only to the cone, whose sideways reach is then 1 + 3 =
        // 4.
        shape.angle = 90.0f;
        shape.boxX = 2.0f;
        shape.boxY = 4.0f;
        shape.boxZ = 6.0f;
        MinMaxAABB bounds;
        // Along z the sphere reaches 1 scaled by 2, plus 3 travelled, which is 5; along x it is 1
        // + 3 = 4. The bounds need no starting value because each axis is overwritten.
        shape.CalculateProceduralBounds(bounds, Vector3f(1, 1, 2), Vector2f(0.5f, 3.0f));
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(bounds.m_Min[axis], row.min[axis], 1e-5f) << row.name << " axis " << axis;
            EXPECT_NEAR(bounds.m_Max[axis], row.max[axis], 1e-5f) << row.name << " axis " << axis;
        }
    }
}
