// Light probes: interpolation over a cube of eight probes split into tetrahedra (a linear field
// comes back exactly inside, outer cells take over beyond the hull), the cell walk's rules and
// its ends on damaged data, the sweep polynomials' roots, the asset's stored form, and the
// refusal of stored probes and coefficient sets that do not add up.
#include "Runtime/Camera/LightProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Camera/LightProbesTestFixture.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Filters/Renderer.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

using LightProbesTest::BuildGrid;
using LightProbesTest::LinearField;

namespace
{
// The bound is absolute, so it is strict for the higher coefficients: at corner (1, 1, 1)
// coefficient 26 is 26 + 27 - 13 + 0.25 = 40.25 and must still match to 1e-4.
const float kTolerance = 1e-4f;

// A unit cube with its centre at (0.5, 0.5, 0.5). Cells 0 to 5 are the inner tetrahedra, in the
// order of the fixture's table, and cells 6 to 17 are the outer ones appended after them. Several
// tests rely on these numbers.
LightProbeData MakeCube()
{
    LightProbeData data(kMemTempAlloc);
    // With one cube per axis a probe's index is x + 2y + 4z, the same as its corner number, so the
    // fixture's corner table can be read directly as probe indices.
    BuildGrid(data, 1, 1, 1);
    return data;
}

struct WalkResult
{
    // Where the walk ended. With damaged neighbours this can lie outside the cell array, so check
    // the range before using it as an index.
    int cell;
    Vector4f weights;
    // How far the hull triangle has been swept along its rays: 0 is the hull itself, 1 is each
    // corner moved by its whole ray. It has a meaning for outer cells only.
    float t;
    // Moves from one cell to the next; 0 means the start cell already held the point.
    int steps;
};

WalkResult Walk(const LightProbeData& data, const Vector3f& position, int start = 0)
{
    WalkResult result;
    result.cell = start;
    // The cell is passed in as the start and comes back as the end, which is why it is set before
    // the call.
    GetLightProbeInterpolationWeights(data, position, result.cell, result.weights, result.t, result.steps);
    return result;
}

// Needs a walk that ended on a real cell, since walk.cell indexes the array unchecked; the tests
// assert the range before calling this.
void Interpolate(const LightProbeData& data, const WalkResult& walk, float* coefficients)
{
    // Callers pass uninitialised arrays. Zeroing first keeps their old contents out of the result,
    // should the blend be added to the buffer.
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        coefficients[i] = 0.0f;
    InterpolateLightProbeCoefficients(data.coefficients, data.tetrahedra[(size_t)walk.cell], walk.weights, coefficients);
}

// The asset as it is stored: its name, then the probe data.
struct StoredLightProbes
{
    KorvaStr m_Name;
    LightProbeData data;

    StoredLightProbes() : data(kMemTempAlloc) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        // Called directly rather than through transfer.Transfer with a name, so the four arrays
        // become siblings of m_Name and not children of an extra node. The stored-form test
        // expects exactly that flat list.
        data.Transfer(transfer);
    }
};

// Owns what the asset tests create: renderers through m_Renderers and loaded assets through
// m_Files. Tests therefore use plain pointers and delete nothing themselves.
class LightProbesAsset : public ObjectRegistryFixture
{
protected:
    void TearDown() override
    {
        // Renderers and files are released before the base fixture tears down, so the objects go
        // while whatever the base set up still exists.
        for (Object* object : m_Renderers)
            DestroySingleObject(object);
        m_Files.Clear();
        ObjectRegistryFixture::TearDown();
    }

    // Sends the data through a serialized file instead of filling a LightProbes by hand, so the
    // asset's own reading and load checks run. The result is null if the first object is not a
    // LightProbes, hence the null assertion in the tests that call it.
    LightProbes* Load(StoredLightProbes& stored)
    {
        DataFileBuilder builder;
        builder.AddValue(1, kLightProbesClassID, "LightProbes", stored);
        return dynamic_cast<LightProbes*>(m_Files.LoadFirst(builder));
    }

    LightProbes* LoadCube()
    {
        StoredLightProbes stored;
        stored.m_Name = "Cube";
        BuildGrid(stored.data, 1, 1, 1);
        return Load(stored);
    }

    Renderer* MakeRenderer()
    {
        Renderer* renderer = static_cast<Renderer*>(Object::Produce(kMeshRendererClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        // Recorded so that TearDown destroys it; a renderer left out of this list would outlive
        // its test.
        m_Renderers.push_back(renderer);
        return renderer;
    }

    LightingTestFiles m_Files{"LightProbesAsset"};
    std::vector<Object*> m_Renderers;
};
}

// Barycentric weights reproduce the position, and so every function linear in it. At the centre
// only corners 0 and 7 count, with 0.5 each: coefficient 2 is 2 and 4.25 there, and the blend
// 3.125 equals 2 + 1.5 - 0.5 + 0.125.
TEST(LightProbes, ReproduceALinearFieldExactlyInsideTheCube)
{
    const LightProbeData data = MakeCube();
    // Six cube faces of two triangles each give 12 outer cells, plus the 6 inner ones.
    ASSERT_EQ(data.tetrahedra.size(), 18u) << "six inner cells and an outer cell per hull triangle";
    const Vector3f points[] = {
        Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.1f, 0.2f, 0.3f), Vector3f(0.9f, 0.15f, 0.6f),
        Vector3f(0.3f, 0.8f, 0.05f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f),
        Vector3f(0.999f, 0.5f, 0.001f), Vector3f(0.25f, 0.75f, 1.0f),
    };
    for (const Vector3f& point : points)
    {
        // Starting from each cell in turn, outer ones included, shows that the start changes the
        // path but not the interpolated value.
        for (int start = 0; start < (int)data.tetrahedra.size(); ++start)
        {
            const WalkResult walk = Walk(data, point, start);
            ASSERT_GE(walk.cell, 0);
            ASSERT_LT(walk.cell, (int)data.tetrahedra.size());
            const Tetrahedron& tet = data.tetrahedra[(size_t)walk.cell];
            float coefficients[kLightProbeCoefficientCount];
            Interpolate(data, walk, coefficients);
            // On the hull the walk may equally stop in an outer cell, whose weights then give the
            // same hull triangle's blend; either way the field is exact.
            EXPECT_NEAR(walk.weights.x + walk.weights.y + walk.weights.z + walk.weights.w, 1.0f, kTolerance);
            for (int i = 0; i < kLightProbeCoefficientCount; ++i)
                ASSERT_NEAR(coefficients[i], LinearField(i, point), kTolerance) << "point " << point.x << " " << point.y << " " << point.z << " from cell " << start << " (inner " << (tet.indices[3] >= 0) << "), coefficient " << i;
        }
    }
}

// A weight of 0 must count as inside. If it counted as outside, the walk would leave both cells
// sharing the face and could go back and forth between them.
TEST(LightProbes, APointOnASharedFaceIsInsideTheCellTheWalkStartsIn)
{
    const LightProbeData data = MakeCube();
    // Cells 0 {0, 1, 3, 7} and 2 {0, 2, 3, 7} share the triangle (0, 0, 0), (1, 1, 0), (1, 1, 1)
    // in the plane x = y; this point on it has a weight of exactly 0 in both.
    const Vector3f onFace(0.5f, 0.5f, 0.25f);
    // The weights are (0.5, 0, 0.25, 0.25) in both cells: cell 0 has 1 - x, x - y, y - z, z, and
    // cell 2 has 1 - y, y - x, x - z, z.
    for (int start : { 0, 2 })
    {
        const WalkResult walk = Walk(data, onFace, start);
        EXPECT_EQ(walk.cell, start);
        EXPECT_EQ(walk.steps, 0) << "start " << start;
        const float smallest = std::min(std::min(walk.weights.x, walk.weights.y), std::min(walk.weights.z, walk.weights.w));
        // Exact comparison is possible because the coordinates are binary fractions and the matrix
        // entries of a unit cube cell are 0, 1 or -1, so nothing is rounded.
        EXPECT_EQ(smallest, 0.0f) << "start " << start;
    }
}

TEST(LightProbes, OutsideTheHullTheThreeHullProbesOfTheOuterCellAreBlended)
{
    const LightProbeData data = MakeCube();
    // Some points lie on borders between outer cells. (-3, -3, -3) is on the ray of corner 0, at t
    // = 6 since 0 - 6 * 0.5 = -3, and several cells may claim it.
    const Vector3f points[] = {
        Vector3f(0.5f, 0.5f, 3.0f), Vector3f(-2.0f, 0.3f, 0.6f), Vector3f(0.2f, -0.5f, 0.9f),
        Vector3f(4.0f, 4.0f, 0.5f), Vector3f(-3.0f, -3.0f, -3.0f), Vector3f(1.5f, 0.25f, 2.5f),
    };
    for (const Vector3f& point : points)
    {
        // Cells 0 and 5 are inner, 9 and 17 outer, so the walk is tested both when it crosses the
        // hull and when it moves among outer cells.
        for (int start : { 0, 5, 9, 17 })
        {
            const WalkResult walk = Walk(data, point, start);
            ASSERT_GE(walk.cell, 0);
            ASSERT_LT(walk.cell, (int)data.tetrahedra.size());
            const Tetrahedron& tet = data.tetrahedra[(size_t)walk.cell];
            ASSERT_LT(tet.indices[3], 0) << "an inner cell holds a point outside the cube";
            EXPECT_EQ(walk.weights.w, 0.0f);
            // On a border between outer cells a weight is 0 up to rounding, so a slightly negative
            // value is accepted.
            EXPECT_GE(walk.weights.x, -kTolerance);
            EXPECT_GE(walk.weights.y, -kTolerance);
            EXPECT_GE(walk.weights.z, -kTolerance);
            EXPECT_NEAR(walk.weights.x + walk.weights.y + walk.weights.z, 1.0f, kTolerance);
            EXPECT_GT(walk.t, 0.0f);
            float coefficients[kLightProbeCoefficientCount];
            Interpolate(data, walk, coefficients);
            for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            {
                // Outside, the expected value is the blend on the hull triangle and not the field
                // at the point. For (0.5, 0.5, 3) coefficient 0 is that of (0.5, 0.5, 1), 0.5 +
                // 0.25 = 0.75, while the field itself would give 1.25.
                float expected = 0.0f;
                for (int corner = 0; corner < 3; ++corner)
                    expected += walk.weights[corner] * LinearField(i, data.positions[(size_t)tet.indices[corner]]);
                ASSERT_NEAR(coefficients[i], expected, kTolerance);
            }
        }
    }
}

TEST(LightProbes, OuterCellFindsTheSweptTriangleThroughThePoint)
{
    const LightProbeData data = MakeCube();
    const Vector3f centre(0.5f, 0.5f, 0.5f);
    for (size_t cell = 0; cell < data.tetrahedra.size(); ++cell)
    {
        const Tetrahedron& tet = data.tetrahedra[cell];
        if (tet.indices[3] >= 0)
            continue;
        // The rays point away from the centre, so at t = 1 the triangle lies twice as far out.
        Vector3f centroid(0.0f, 0.0f, 0.0f);
        for (int corner = 0; corner < 3; ++corner)
            centroid = centroid + data.positions[(size_t)tet.indices[corner]] / 3.0f;
        // The mean of the three rays is centroid - centre, so this point is the centroid moved by
        // exactly one ray length. For a triangle in z = 1 it lies at z = 0.5 + 2 * 0.5 = 1.5.
        const Vector3f point = centre + 2.0f * (centroid - centre);
        Vector4f weights;
        float t = 0.0f;
        GetBarycentricCoordinates(data.positions, data.hullRays, point, tet, weights, t);
        EXPECT_NEAR(t, 1.0f, kTolerance) << "cell " << cell;
        EXPECT_NEAR(weights.x, 1.0f / 3.0f, kTolerance) << "cell " << cell;
        EXPECT_NEAR(weights.y, 1.0f / 3.0f, kTolerance) << "cell " << cell;
        EXPECT_NEAR(weights.z, 1.0f / 3.0f, kTolerance) << "cell " << cell;
        EXPECT_EQ(weights.w, 0.0f);

        // Behind the hull triangle the walk crosses into the inner cell on the other side.
        Vector3f innerCentroid(0.0f, 0.0f, 0.0f);
        // Slot 3 of an outer cell's neighbours holds the inner cell under its hull triangle; slots
        // 0 to 2 lead to other outer cells.
        const Tetrahedron& innerCell = data.tetrahedra[(size_t)tet.neighbors[3]];
        for (int corner = 0; corner < 4; ++corner)
            innerCentroid = innerCentroid + data.positions[(size_t)innerCell.indices[corner]] / 4.0f;
        GetBarycentricCoordinates(data.positions, data.hullRays, innerCentroid, tet, weights, t);
        // A w of exactly -1 is how an outer cell reports a point behind its hull triangle, and it
        // sends the walk through neighbour 3.
        EXPECT_EQ(weights.w, -1.0f);
        const WalkResult walk = Walk(data, innerCentroid, (int)cell);
        EXPECT_EQ(walk.cell, tet.neighbors[3]);
        // The centroid has a weight of 1/4 at each corner, well away from the faces, so the inner
        // cell holds it and one move is enough.
        EXPECT_EQ(walk.steps, 1);
    }
}

TEST(LightProbes, QuadraticOuterCellTakesTheOutwardRoot)
{
    // Rays whose sweep has no cubic term: a hull triangle in z = 0 facing +z inwards, swept
    // downwards with spreading rays.
    LightProbeData data(kMemTempAlloc);
    const Vector3f p[3] = { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) };
    // These rays make the t³ term vanish: (r1 - r0) x (r2 - r0) = (0, 1, 0) is at right angles to
    // r0. What remains is (y + 1)t² + (y + z + 1)t + z for a point (x, y, z).
    const Vector3f r[3] = { Vector3f(0.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, -2.0f) };
    for (int i = 0; i < 3; ++i)
    {
        data.positions.push_back(p[i]);
        data.hullRays.push_back(r[i]);
    }
    // Only the corners and the matrix are filled in. The outer-cell function is called directly,
    // with no walk that would need neighbours.
    Tetrahedron tet;
    for (int i = 0; i < 3; ++i)
        tet.indices[i] = i;
    LightProbesTest::SetOuterCellRows(tet, p[0], p[1], p[2], r[0], r[1], r[2]);
    ASSERT_EQ(tet.indices[3], -2) << "the fixture should have made a quadratic";
    // This is (1, 1/3, -4/3), where the polynomial becomes 4/3 t² - 4/3 with roots 1 and -1. Only
    // t = 1 sweeps outwards, so taking the other root fails the test.
    const Vector3f point = (p[0] + r[0] + p[1] + r[1] + p[2] + r[2]) / 3.0f;
    Vector4f weights;
    float t = 0.0f;
    GetBarycentricCoordinatesForOuterCell(data.positions, data.hullRays, point, tet, weights, t);
    EXPECT_NEAR(t, 1.0f, kTolerance);
    EXPECT_NEAR(weights.x, 1.0f / 3.0f, kTolerance);
    EXPECT_NEAR(weights.y, 1.0f / 3.0f, kTolerance);
    EXPECT_NEAR(weights.z, 1.0f / 3.0f, kTolerance);
}

// Pins the choice between equal smallest weights, which decides the path of a walk. A change of
// comparison from "not greater" to "less" would alter paths without changing any other case here.
TEST(LightProbes, SmallestWeightPicksTheNeighbourTiesGoingToTheLaterFace)
{
    // One cell whose weights are the coordinates: w0 = x, w1 = y, w2 = z, w3 = 1 - x - y - z.
    // Its neighbours lie outside the cells, so the walk stops on the one it picked.
    LightProbeData data(kMemTempAlloc);
    data.positions.push_back(Vector3f(1.0f, 0.0f, 0.0f));
    data.positions.push_back(Vector3f(0.0f, 1.0f, 0.0f));
    data.positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    data.positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    Tetrahedron tet;
    for (int i = 0; i < 4; ++i)
    {
        tet.indices[i] = i;
        // Each face gets its own number past the single cell, so the returned index tells which
        // face the walk crossed.
        tet.neighbors[i] = 10 + i;
    }
    // Corner 3 is the origin and the other corners are the unit vectors, so the edge matrix and
    // its inverse are both the identity.
    tet.matrix = Matrix3x4f(Matrix3x3f::identity);
    data.tetrahedra.push_back(tet);

    // w3 follows from the other three: in the last case it is 1 - (-1 + 1.5 + 1.5) = -1 and ties
    // with w0.
    const struct { const char* name; Vector3f point; int neighbour; } cases[] = {
        { "w0 smallest", Vector3f(-1.0f, 0.25f, 0.25f), 10 },
        { "w3 smallest", Vector3f(0.5f, 0.5f, 0.5f), 13 },
        { "w0 and w1 tie", Vector3f(-1.0f, -1.0f, 0.5f), 11 },
        { "w0 and w2 tie", Vector3f(-1.0f, 0.5f, -1.0f), 12 },
        { "w1 and w2 tie", Vector3f(0.5f, -1.0f, -1.0f), 12 },
        { "w0 and w3 tie", Vector3f(-1.0f, 1.5f, 1.5f), 13 },
    };
    for (const auto& row : cases)
    {
        const WalkResult walk = Walk(data, row.point);
        EXPECT_EQ(walk.cell, row.neighbour) << row.name;
        EXPECT_EQ(walk.steps, 1) << row.name;
    }
}

TEST(LightProbes, WalkAtItsStepLimitReturnsTheWeightsOfTheCellItReturns)
{
    // Three cells of different shapes around a loop (0 to 1 to 2 to 0) that never holds the point:
    // the walk runs out of moves, and what it returns must describe one and the same cell.
    LightProbeData data(kMemTempAlloc);
    for (int cell = 0; cell < 3; ++cell)
    {
        // Sizes 1, 2 and 3 make the weights differ between cells: w1 of the far point is -20, -10
        // and about -6.67. Weights left over from a previous cell would therefore show.
        const float size = 1.0f + (float)cell;
        const Vector3f offset((float)cell * 3.0f, 0.0f, 0.0f);
        const Vector3f corners[4] = { Vector3f(size, 0, 0), Vector3f(0, size, 0), Vector3f(0, 0, size), Vector3f(0, 0, 0) };
        Tetrahedron tet;
        for (int i = 0; i < 4; ++i)
        {
            data.positions.push_back(offset + corners[i]);
            tet.indices[i] = cell * 4 + i;
            // All four faces lead to the same next cell, so the loop does not depend on which
            // weight is smallest.
            tet.neighbors[i] = (cell + 1) % 3;
        }
        Matrix3x3f inverse = Matrix3x3f::identity;
        inverse *= 1.0f / size;
        tet.matrix = Matrix3x4f(inverse);
        data.tetrahedra.push_back(tet);
    }
    const Vector3f far(50.0f, -20.0f, 7.0f);
    const WalkResult walk = Walk(data, far, 0);
    // Three moves for three cells end the walk. Which of them it returns is left open; only the
    // match of cell and weights is required.
    EXPECT_EQ(walk.steps, 3);
    ASSERT_GE(walk.cell, 0);
    ASSERT_LT(walk.cell, 3);
    Vector4f own;
    float t;
    GetBarycentricCoordinates(data.positions, data.hullRays, far, data.tetrahedra[(size_t)walk.cell], own, t);
    // The same function on the same inputs must give identical bits, so no tolerance is used.
    EXPECT_EQ(walk.weights, own) << "weights of cell " << walk.cell;
}

TEST(LightProbes, OuterCellCubicRootMatchesBisection)
{
    // f(t) = t³ + at² + bt + c; bisection finds its largest real root, the one the sweep takes.
    auto bisect = [](double a, double b, double c) {
        auto f = [&](double t) { return ((t + a) * t + b) * t + c; };
        // All real roots lie within 1 plus the largest coefficient in size, so f is negative at
        // -bound and positive at bound.
        const double bound = 1.0 + std::max(std::fabs(a), std::max(std::fabs(b), std::fabs(c)));
        double low = -bound;
        const double discriminant = 4.0 * a * a - 12.0 * b;
        if (discriminant >= 0.0)
        {
            // The larger zero of f'(t) = 3t² + 2at + b, which is the local minimum. If f is not
            // positive there, the largest root lies at or above it and f only rises beyond. For
            // roots 1, 2, 3 the minimum is near 2.58, which leaves just 3 in the bracket.
            const double critical = (-2.0 * a + std::sqrt(discriminant)) / 6.0;
            if (f(critical) <= 0.0)
                low = critical;
        }
        double high = bound;
        // Far more halvings than a double can resolve, so the bracket shrinks to rounding level
        // even for a bound of 1001.
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (low + high);
            (f(mid) > 0.0 ? high : low) = mid;
        }
        return 0.5 * (low + high);
    };
    // Some roots can be checked by factoring: t³ - 5t² + t - 5 = (t - 5)(t² + 1) has only the root
    // 5, and the large cases factor the same way to -1000 and 1000.
    const struct { const char* name; float a, b, c; } cases[] = {
        { "triple root at 0 (q = 0)", 0.0f, 0.0f, 0.0f },
        { "triple root at 1 (q = 0)", -3.0f, 3.0f, -1.0f },
        { "triple root at -2 (q = 0)", 6.0f, 12.0f, 8.0f },
        { "double root below a single root", 0.0f, -3.0f, -2.0f },
        { "three distinct roots", -6.0f, 11.0f, -6.0f },
        { "one real root", -5.0f, 1.0f, -5.0f },
        { "large negative root (cancellation)", 1000.0f, 1.0f, 1000.0f },
        { "large positive root", -1000.0f, 1.0f, -1000.0f },
        { "small coefficients", 1e-3f, -2e-4f, 1e-6f },
        { "homothetic sweep (double root at -1)", 0.0f, -3.0f, -2.0f + 1e-7f },
    };
    for (const auto& row : cases)
    {
        const float root = SolveOuterCellCubic(row.a, row.b, row.c);
        ASSERT_TRUE(std::isfinite(root)) << row.name;
        const double expected = bisect(row.a, row.b, row.c);
        // Absolute for roots up to 1 in size and relative beyond, so a root of 1000 may be off by
        // 1.
        EXPECT_NEAR(root, expected, 1e-3 * std::max(1.0, std::fabs(expected))) << row.name;
    }
}

TEST(LightProbes, OuterCellQuadraticGivesARootOrAFiniteStandIn)
{
    // In the second case b² swamps 4ac in float, so sqrt(D) - b would come out as 0 instead of
    // 1e-3; the root needs a form without that subtraction. A negative a yields the smaller root,
    // which the fixture relies on when it flips the sign. With D = 4 - 20 the result is -b / 2a =
    // -1, as if D were 0.
    const struct { const char* name; float a, b, c; bool hasRoot; float expected; } cases[] = {
        { "two roots: (sqrt(D) - b) / 2a", 1.0f, -3.0f, 2.0f, true, 2.0f },
        { "positive b, no cancellation", 1e-3f, 1e3f, -1.0f, true, 1e-3f },
        { "negative a", -1.0f, 0.0f, 4.0f, true, -2.0f },
        { "linear", 0.0f, 2.0f, -3.0f, true, 1.5f },
        { "constant, no root", 0.0f, 0.0f, 5.0f, false, 0.0f },
        { "constant zero", 1e-6f, 1e-6f, 0.0f, false, 0.0f },
        { "negative discriminant", 1.0f, 2.0f, 5.0f, false, -1.0f },
    };
    for (const auto& row : cases)
    {
        const float t = SolveOuterCellQuadratic(row.a, row.b, row.c);
        ASSERT_TRUE(std::isfinite(t)) << row.name;
        EXPECT_NEAR(t, row.expected, 1e-4f * std::max(1.0f, std::fabs(row.expected))) << row.name;
        if (row.hasRoot)
        {
            EXPECT_NEAR((row.a * t + row.b) * t + row.c, 0.0f, 1e-3f) << row.name;
        }
    }
}

TEST_F(LightProbesAsset, StoredFormHoldsTheFourArraysInOrder)
{
    StoredLightProbes stored;
    stored.m_Name = "Cube";
    BuildGrid(stored.data, 1, 1, 1);
    LightProbes* probes = Load(stored);
    ASSERT_NE(probes, nullptr);
    EXPECT_EQ(probes->GetProbeCount(), 8);
    EXPECT_EQ(probes->GetTetrahedraCount(), 18);

    // The element type of the coefficients is named "LightmapData" in stored type trees.
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, probes, 0);
    probes->VirtualRedirectTransfer(proxy);
    std::vector<std::string> fields;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
        fields.push_back(std::string(child->m_Name.c_str()) + ":" + child->m_Type.c_str() + ":" + std::to_string(child->m_MetaFlag));
    EXPECT_EQ(fields, (std::vector<std::string> { "m_Name:string:32769", "bakedPositions:vector:1", "bakedCoefficients:vector:0", "tetrahedra:vector:1", "hullRays:vector:1" }));
    // The third child is bakedCoefficients; its single array node holds the count first and the
    // element second, and the element's type name is compared below.
    const TypeTree& coefficients = *std::next(tree.m_Children.begin(), 2);
    ASSERT_FALSE(coefficients.m_Children.empty());
    const TypeTree& array = coefficients.m_Children.front();
    ASSERT_EQ(array.m_Children.size(), 2u);
    EXPECT_STREQ(std::next(array.m_Children.begin())->m_Type.c_str(), "LightmapData");

    // Each array a count and then its elements: 12, 108, 80 and 12 bytes; a cell's matrix row by row.
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*probes);
    // A length of 4 bytes and the four letters of "Cube", which need no padding. The offsets that
    // follow are 108, 976 and 2420, and the whole object is 2520 bytes; another name length would
    // shift them all.
    const size_t nameBytes = 4 + 4;
    const size_t positionsEnd = nameBytes + 4 + 8 * 12;
    const size_t coefficientsEnd = positionsEnd + 4 + 8 * 108;
    const size_t tetrahedraEnd = coefficientsEnd + 4 + 18 * 80;
    ASSERT_EQ(bytes.size(), tetrahedraEnd + 4 + 8 * 12);
    int32_t count;
    memcpy(&count, &bytes[coefficientsEnd], 4);
    EXPECT_EQ(count, 18);
    const Tetrahedron& first = probes->GetData().tetrahedra[0];
    int32_t storedIndex;
    // Past the count, a cell starts with four corner indices, so neighbour 1 is the sixth integer.
    memcpy(&storedIndex, &bytes[coefficientsEnd + 4 + 4 * 5], 4);
    EXPECT_EQ(storedIndex, first.neighbors[1]);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float value;
            // Four indices and four neighbours take 32 bytes before the matrix. Element (1, 2) is
            // then float 6, another 24 bytes on.
            memcpy(&value, &bytes[coefficientsEnd + 4 + 32 + 4 * (size_t)(row * 4 + column)], 4);
            EXPECT_EQ(value, first.matrix.Get(row, column)) << "e" << row << column;
        }
}

TEST_F(LightProbesAsset, InterpolationStartsFromTheRenderersCachedCell)
{
    StoredLightProbes stored;
    stored.m_Name = "Cube with a dead end";
    // The cube's neighbour links are replaced after building, so cell 0 still holds its own points
    // but leads nowhere else.
    BuildGrid(stored.data, 1, 1, 1);
    // A walk from cell 0 leaves the cells at once; only a walk that starts elsewhere gets far.
    for (int& neighbour : stored.data.tetrahedra[0].neighbors)
        neighbour = 9999;
    LightProbes* probes = Load(stored);
    ASSERT_NE(probes, nullptr);
    ASSERT_EQ(probes->GetTetrahedraCount(), 18) << "neighbours are the walk's to check, not the load's";
    const Vector3f point(0.2f, 0.7f, 0.8f);
    int holding = -1;
    // For this point z > y > x, which puts it in cell 5 {0, 4, 6, 7} with weights 0.2, 0.1, 0.5,
    // 0.2. Searching for the cell avoids tying the test to that number.
    for (int cell = 1; cell < 6 && holding < 0; ++cell)
        if (Walk(probes->GetData(), point, cell).cell == cell)
            holding = cell;
    ASSERT_GT(holding, 0) << "the point should lie in an inner cell other than 0";

    float coefficients[kLightProbeCoefficientCount];
    Vector4f weights;
    float t;

    Renderer* cached = MakeRenderer();
    cached->SetLastLightProbeTetIndex(holding);
    // -1 is not a valid index, so the start comes from the renderer's cache.
    int tetIndex = -1;
    probes->GetInterpolatedLightProbe(point, cached, coefficients, tetIndex, weights, t);
    EXPECT_EQ(tetIndex, holding);
    EXPECT_EQ(cached->GetLastLightProbeTetIndex(), holding);
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        ASSERT_NEAR(coefficients[i], LinearField(i, point), kTolerance) << i;

    // A valid index given by the caller wins over the cache; the walk ends off the cells and
    // leaves the coefficients zero and the cache alone.
    tetIndex = 0;
    probes->GetInterpolatedLightProbe(point, cached, coefficients, tetIndex, weights, t);
    // The end of the walk is handed back even when it is no cell, so callers must check the range
    // before using it.
    EXPECT_EQ(tetIndex, 9999);
    EXPECT_EQ(cached->GetLastLightProbeTetIndex(), holding);
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        ASSERT_EQ(coefficients[i], 0.0f) << i;

    // Neither a valid index nor a valid cache: the walk starts at cell 0.
    const struct { const char* name; int start; int cache; } fromZero[] = {
        { "negative index, no cache", -1, -1 },
        { "index past the end, cache past the end", 18, 40 },
    };
    for (const auto& row : fromZero)
    {
        // A new renderer for each row keeps one case's cache from reaching the next.
        Renderer* renderer = MakeRenderer();
        renderer->SetLastLightProbeTetIndex(row.cache);
        // With 18 cells, 18 is the first index past the end, so this also checks the boundary of
        // the range test.
        tetIndex = row.start;
        probes->GetInterpolatedLightProbe(point, renderer, coefficients, tetIndex, weights, t);
        EXPECT_EQ(tetIndex, 9999) << row.name;
        EXPECT_EQ(coefficients[0], 0.0f) << row.name;
    }
}

TEST_F(LightProbesAsset, ProbesWithoutCellsGiveNoLight)
{
    StoredLightProbes stored;
    stored.data.positions.push_back(Vector3f(1.0f, 2.0f, 3.0f));
    // One coefficient set for one probe keeps the counts equal, so the load accepts the data and
    // only the cells are absent.
    stored.data.coefficients.push_back(LightProbesTest::LinearFieldAt(Vector3f(1.0f, 2.0f, 3.0f)));
    LightProbes* probes = Load(stored);
    ASSERT_NE(probes, nullptr);
    float coefficients[kLightProbeCoefficientCount];
    // This value, the index 3 and the weights of 1 are there to be overwritten; outputs left
    // untouched would fail the checks below.
    coefficients[4] = 7.0f;
    int tetIndex = 3;
    Vector4f weights(1.0f, 1.0f, 1.0f, 1.0f);
    float t = 0.0f;
    probes->GetInterpolatedLightProbe(Vector3f(0.0f, 0.0f, 0.0f), nullptr, coefficients, tetIndex, weights, t);
    EXPECT_EQ(tetIndex, -1);
    EXPECT_EQ(weights, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(coefficients[4], 0.0f);
}

TEST_F(LightProbesAsset, SetCoefficientsNeedsTwentySevenFloatsPerProbe)
{
    StoredLightProbes stored;
    stored.data.positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    stored.data.coefficients.push_back(LightProbesTest::LinearFieldAt(Vector3f(1.0f, 1.0f, 1.0f)));
    LightProbes* probes = Load(stored);
    ASSERT_NE(probes, nullptr);
    // At (1, 1, 1) this is 5 + 6 - 2.5 + 0.25 = 8.75, clearly different from the 0.5 offered, so a
    // refused call that still wrote would be noticed.
    const float original = probes->GetData().coefficients[0].sh[5];
    std::vector<float> values(27, 0.5f);

    // The message gives the float count divided by 27 and rounded down: 26 gives 0 and 54 gives 2.
    // A null pointer is refused with the same text, even though both numbers are then 1.
    const struct { const char* name; const float* data; int count; const char* message; } refused[] = {
        { "26 floats for one probe", values.data(), 26, "Number of coefficient sets (0) has to be equal to current light probe count (1)." },
        { "54 floats for one probe", values.data(), 54, "Number of coefficient sets (2) has to be equal to current light probe count (1)." },
        { "no data", nullptr, 27, "Number of coefficient sets (1) has to be equal to current light probe count (1)." },
    };
    for (const auto& row : refused)
    {
        TestLogCapture log;
        probes->SetCoefficients(row.data, row.count);
        EXPECT_EQ(log.Count(row.message), 1) << row.name << ": " << log.Text();
        EXPECT_EQ(probes->GetData().coefficients[0].sh[5], original) << row.name;
    }

    TestLogCapture log;
    probes->SetCoefficients(values.data(), 27);
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    EXPECT_EQ(probes->GetData().coefficients[0].sh[5], 0.5f);
}

TEST_F(LightProbesAsset, StoredProbesThatDoNotAddUpAreRefusedOnLoad)
{
    // Each function damages one thing in an otherwise valid cube. Index 8 is the first past the 8
    // probes, and cell 6 is the first outer cell. With two rays left, any outer cell naming probe
    // 2 or higher lacks one.
    const struct { const char* name; void (*damage)(LightProbeData&); const char* cause; } cases[] = {
        { "a coefficient set missing", [](LightProbeData& data) { data.coefficients.pop_back(); }, "7 coefficient sets for 8 probes" },
        { "a coefficient set too many", [](LightProbeData& data) { data.coefficients.push_back(data.coefficients[0]); }, "9 coefficient sets for 8 probes" },
        { "an inner cell past the probes", [](LightProbeData& data) { data.tetrahedra[2].indices[3] = 8; }, "cell 2 names probe 8 of 8" },
        { "a negative corner", [](LightProbeData& data) { data.tetrahedra[1].indices[0] = -5; }, "cell 1 names probe -5 of 8" },
        { "an outer cell past the probes", [](LightProbeData& data) { data.tetrahedra[6].indices[1] = 100; }, "cell 6 names probe 100 of 8" },
        { "hull rays missing", [](LightProbeData& data) { data.hullRays.resize_uninitialized(2); }, "which has no hull ray (2 rays)" },
    };
    for (const auto& row : cases)
    {
        StoredLightProbes stored;
        stored.m_Name = "Damaged";
        // Built anew for each row, so damage does not add up.
        BuildGrid(stored.data, 1, 1, 1);
        row.damage(stored.data);
        TestLogCapture log;
        LightProbes* probes = Load(stored);
        ASSERT_NE(probes, nullptr) << row.name;
        // The text stops at the opening quote of the file name, which the test leaves open.
        EXPECT_EQ(log.Count("Light probes 'Damaged' in '"), 1) << row.name << ": " << log.Text();
        EXPECT_EQ(log.Count(row.cause), 1) << row.name << ": " << log.Text();
        // One bad entry drops the whole set, but the object itself still loads.
        EXPECT_EQ(probes->GetProbeCount(), 0) << row.name;
        EXPECT_EQ(probes->GetTetrahedraCount(), 0) << row.name;
        float coefficients[kLightProbeCoefficientCount];
        int tetIndex = 0;
        Vector4f weights;
        float t;
        probes->GetInterpolatedLightProbe(Vector3f(0.5f, 0.5f, 0.5f), nullptr, coefficients, tetIndex, weights, t);
        // -1 is the answer for an asset without cells, so refused data behaves like an empty one,
        // even with a start index of 0.
        EXPECT_EQ(tetIndex, -1) << row.name;
    }
}
