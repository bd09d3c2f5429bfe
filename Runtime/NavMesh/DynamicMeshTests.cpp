// Tests of the carving mesh: welding on the 0.01 grid, the outlines insertion refuses, carving a
// shape out of polygons (what disappears, what stays untouched, what the pieces cover), merging,
// adjacency, the plane split, and the refusal past 16-bit indices.
#include "Runtime/NavMesh/DynamicMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace
{
DynamicMesh::Polygon Outline(std::initializer_list<Vector3f> points)
{
    DynamicMesh::Polygon outline(kMemNavigation);
    outline.assign(points.begin(), points.end());
    return outline;
}

// Flat outline from x-z pairs, wound the way the mesh takes it.
DynamicMesh::Polygon Flat(std::initializer_list<std::pair<float, float> > points)
{
    DynamicMesh::Polygon outline(kMemNavigation);
    for (const auto& p : points)
        outline.push_back(Vector3f(p.first, 0.0f, p.second));
    return outline;
}

// An upright box of the given x-z half extents around (cx, cz), from y -1 to 1.
DynamicMesh::Hull Box(float cx, float cz, float hx, float hz)
{
    DynamicMesh::Hull hull(kMemNavigation);
    hull.push_back(Plane(Vector3f(1, 0, 0), -(cx + hx)));
    hull.push_back(Plane(Vector3f(-1, 0, 0), cx - hx));
    hull.push_back(Plane(Vector3f(0, 0, 1), -(cz + hz)));
    hull.push_back(Plane(Vector3f(0, 0, -1), cz - hz));
    hull.push_back(Plane(Vector3f(0, 1, 0), -1.0f));
    hull.push_back(Plane(Vector3f(0, -1, 0), -1.0f));
    return hull;
}

DynamicMesh::HullContainer Shapes(std::initializer_list<DynamicMesh::Hull> hulls)
{
    return DynamicMesh::HullContainer(hulls.begin(), hulls.end());
}

// Strictly inside the polygon, in x-z.
bool Covers(const DynamicMesh& mesh, size_t polyIndex, float x, float z)
{
    const DynamicMesh::Poly& poly = mesh.GetPoly(polyIndex);
    for (uint32_t k = 0; k < poly.m_VertexCount; ++k)
    {
        const Vector3f& a = mesh.GetVertex(poly.m_VertexIDs[k]);
        const Vector3f& b = mesh.GetVertex(poly.m_VertexIDs[(k + 1) % poly.m_VertexCount]);
        // Positive for points inside a polygon of the mesh's winding.
        if ((x - a.x) * (b.z - a.z) - (b.x - a.x) * (z - a.z) <= 0.0f)
            return false;
    }
    return true;
}
}

TEST(DynamicMesh, VerticesSnapToTheGridAndWeldToEqualSnappedPositions)
{
    DynamicMesh mesh;
    const int first = mesh.AddVertexChecked(Vector3f(1.004f, 0.0f, -1.996f));
    EXPECT_EQ(mesh.GetVertex((size_t)first), Vector3f(1.0f, 0.0f, -2.0f));
    EXPECT_EQ(mesh.AddVertexChecked(Vector3f(0.996f, 0.001f, -2.004f)), first);
    EXPECT_EQ(mesh.GetVertexCount(), 1u);
    // -2.005 is stored just below -2.005 and rounds away from it in single precision.
    const int below = mesh.AddVertexChecked(Vector3f(0.0f, 0.0f, -2.005f));
    EXPECT_FLOAT_EQ(mesh.GetVertex((size_t)below).z, -2.01f);
    EXPECT_FLOAT_EQ(DynamicMesh::Snap(-0.004f), 0.0f);
}

TEST(DynamicMesh, InsertionIgnoresOutlinesThatAreNoUsablePolygon)
{
    struct Case
    {
        const char* name;
        DynamicMesh::Polygon outline;
        bool added;
    };
    const Case cases[] = {
        { "wound the mesh's way", Flat({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }), true },
        { "wound the other way", Flat({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }), false },
        { "collinear", Flat({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), false },
        { "two points", Flat({ { 0, 0 }, { 0, 1 } }), false },
        // Area 1e-6 over a length of 100: a sliver.
        { "sliver", Flat({ { 0, 0 }, { 50, 0.00002f }, { 100, 0 } }), false },
        { "welded to a line", Flat({ { 0, 0 }, { 0, 1 }, { 0.003f, 0.5f } }), false },
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh;
        mesh.AddPolygon(c.outline, 7);
        EXPECT_EQ(mesh.GetPolyCount(), c.added ? 1u : 0u) << c.name;
        if (c.added)
        {
            EXPECT_EQ(mesh.GetData(0), 7) << c.name;
            EXPECT_EQ(mesh.GetPoly(0).m_Status, 0u) << c.name;
        }
    }
}

TEST(DynamicMesh, CarvingRemovesWhatTheShapeCoversAndLeavesTheRestAlone)
{
    DynamicMesh mesh;
    mesh.AddPolygon(Flat({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }), 10);
    mesh.AddPolygon(Flat({ { 5, 0 }, { 5, 1 }, { 6, 1 }, { 6, 0 } }), 11);
    mesh.AddPolygon(Flat({ { 8, 0 }, { 8, 1 }, { 9, 1 } }), 12);
    const DynamicMesh::Poly before = mesh.GetPoly(2);

    EXPECT_TRUE(mesh.ClipPolys(Shapes({ Box(5.5f, 0.5f, 1.0f, 1.0f) })));
    ASSERT_EQ(mesh.GetPolyCount(), 2u) << "the covered square is gone without pieces";
    EXPECT_EQ(mesh.GetData(0), 10);
    EXPECT_EQ(mesh.GetData(1), 12);
    EXPECT_EQ(mesh.GetPoly(1).m_Status, 0u);
    EXPECT_EQ(std::memcmp(mesh.GetPoly(1).m_VertexIDs, before.m_VertexIDs, sizeof(before.m_VertexIDs)), 0);

    EXPECT_FALSE(mesh.ClipPolys(Shapes({ Box(20.0f, 20.0f, 1.0f, 1.0f) })));
    EXPECT_FALSE(mesh.ClipPolys(DynamicMesh::HullContainer()));
    EXPECT_EQ(mesh.GetPolyCount(), 2u);
}

TEST(DynamicMesh, ASquareCutInItsMiddleBecomesConvexPiecesAroundTheHole)
{
    DynamicMesh mesh;
    mesh.AddPolygon(Flat({ { 0, 0 }, { 0, 4 }, { 4, 4 }, { 4, 0 } }), 3);
    ASSERT_TRUE(mesh.ClipPolys(Shapes({ Box(2.0f, 2.0f, 0.5f, 0.5f) })));
    ASSERT_GT(mesh.GetPolyCount(), 1u);
    for (size_t i = 0; i < mesh.GetPolyCount(); ++i)
    {
        const DynamicMesh::Poly& piece = mesh.GetPoly(i);
        EXPECT_GE(piece.m_VertexCount, 3u);
        EXPECT_LE(piece.m_VertexCount, 6u);
        EXPECT_EQ(piece.m_Status, 1u);
        EXPECT_EQ(mesh.GetData(i), 3);
    }
    // Every sample point outside the hole is covered exactly once, none inside it.
    // Offsets that keep the samples off the pieces' diagonals.
    for (float x = 0.05f; x < 4.0f; x += 0.1f)
    {
        for (float z = 0.07f; z < 4.0f; z += 0.1f)
        {
            int covering = 0;
            for (size_t i = 0; i < mesh.GetPolyCount(); ++i)
                covering += Covers(mesh, i, x, z) ? 1 : 0;
            const bool inHole = x > 1.5f && x < 2.5f && z > 1.5f && z < 2.5f;
            const bool onBorder = std::fabs(x - 1.5f) < 0.02f || std::fabs(x - 2.5f) < 0.02f || std::fabs(z - 1.5f) < 0.02f || std::fabs(z - 2.5f) < 0.02f;
            if (inHole)
            {
                EXPECT_EQ(covering, 0) << x << ", " << z;
            }
            else if (!onBorder)
            {
                EXPECT_EQ(covering, 1) << x << ", " << z;
            }
        }
    }
}

TEST(DynamicMesh, APolygonTouchingAShapeAtOneVertexCountsAsCarved)
{
    DynamicMesh mesh;
    mesh.AddPolygon(Flat({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }), 4);
    // The box's corner region reaches exactly the square's corner (1, 1).
    EXPECT_TRUE(mesh.ClipPolys(Shapes({ Box(2.0f, 2.0f, 1.0f, 1.0f) })));
    ASSERT_GE(mesh.GetPolyCount(), 1u);
    for (size_t i = 0; i < mesh.GetPolyCount(); ++i)
    {
        EXPECT_EQ(mesh.GetPoly(i).m_Status, 1u);
        EXPECT_EQ(mesh.GetData(i), 4);
    }
    EXPECT_TRUE(Covers(mesh, 0, 0.5f, 0.5f) || (mesh.GetPolyCount() > 1 && Covers(mesh, 1, 0.5f, 0.5f)));
}

TEST(DynamicMesh, OutlinesMergeAcrossASharedEdgeOnlyWhenTheResultIsStrictlyConvex)
{
    struct Case
    {
        const char* name;
        DynamicMesh::Polygon a, b;
        bool merges;
    };
    const Case cases[] = {
        { "two halves of a square", Flat({ { 0, 0 }, { 0, 1 }, { 1, 1 } }), Flat({ { 0, 0 }, { 1, 1 }, { 1, 0 } }), true },
        // The far corner of the second triangle lines up with the first's edge: a straight turn.
        { "a straight turn", Flat({ { 0, 0 }, { 0, 1 }, { 1, 0 } }), Flat({ { 1, 0 }, { 0, 1 }, { 2, 0 } }), false },
        { "a reflex turn", Flat({ { 0, 0 }, { 0, 1 }, { 1, 0 } }), Flat({ { 1, 0 }, { 0, 1 }, { 3, -1 } }), false },
        { "no shared edge", Flat({ { 0, 0 }, { 0, 1 }, { 1, 1 } }), Flat({ { 5, 0 }, { 5, 1 }, { 6, 1 } }), false },
        { "a quad and a pentagon", Flat({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }), Flat({ { 1, 0 }, { 1, 1 }, { 2, 1.5f }, { 3, 0.5f }, { 2, -0.5f } }), false },
    };
    for (const Case& c : cases)
    {
        DynamicMesh::Polygon merged(kMemNavigation);
        EXPECT_EQ(DynamicMesh::MergePolygons(merged, c.a, c.b), c.merges) << c.name;
        if (c.merges)
        {
            EXPECT_EQ(merged.size(), c.a.size() + c.b.size() - 2) << c.name;
            EXPECT_TRUE(DynamicMesh::IsValidPolygon(merged.data(), merged.size())) << c.name;
        }
    }
}

TEST(DynamicMesh, NeighboursPointAtEachOtherAndAThirdUserOfAnEdgeGetsNone)
{
    DynamicMesh mesh;
    mesh.AddPolygon(Flat({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }), 0);
    mesh.AddPolygon(Flat({ { 1, 0 }, { 1, 1 }, { 2, 1 }, { 2, 0 } }), 1);
    // A third polygon over the same edge (1,0)-(1,1), as overlapping pieces can be.
    mesh.AddPolygon(Flat({ { 1, 0 }, { 1, 1 }, { 1.5f, 0.5f } }), 2);
    mesh.FindNeighbors();
    ASSERT_EQ(mesh.GetPolyCount(), 3u);
    // Edge 2 of the first square runs (1,1)-(1,0); edge 0 of the second (1,0)-(1,1).
    EXPECT_EQ(mesh.GetPoly(0).m_Neighbours[2], 2);
    EXPECT_EQ(mesh.GetPoly(1).m_Neighbours[0], 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(mesh.GetPoly(2).m_Neighbours[k], 0) << "edge " << k;
}

TEST(DynamicMesh, SplittingKeepsAVertexOnThePlaneAndAddsNoCrossing)
{
    const DynamicMesh::Polygon triangle = Outline({ Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(1, 0, -1) });
    DynamicMesh::Polygon result(kMemNavigation);
    // Inside is x <= 0: the first vertex lies on the plane, the others outside.
    DynamicMesh::SplitPoly(result, triangle, Plane(Vector3f(1, 0, 0), 0.0f));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], Vector3f(0, 0, 0));

    DynamicMesh::SplitPoly(result, triangle, Plane(Vector3f(1, 0, 0), -0.5f));
    ASSERT_EQ(result.size(), 3u) << "one kept point and two crossings";
    for (const Vector3f& p : result)
        EXPECT_LE(p.x, 0.5f + 1e-6f);
}

TEST(DynamicMesh, MoreThanSixteenBitIndicesAreRefusedAndReported)
{
    DynamicMesh mesh;
    for (int i = 0; i < DynamicMesh::kMaxIndexCount; ++i)
        mesh.AddVertex(Vector3f((float)(i % 256), 0.0f, (float)(i / 256)));
    EXPECT_FALSE(mesh.HasIndexOverflow());
    EXPECT_EQ(mesh.GetVertexCount(), (size_t)DynamicMesh::kMaxIndexCount);
    mesh.AddPolygon(Flat({ { -5, -5 }, { -5, -4 }, { -4, -4 } }), 1);
    EXPECT_TRUE(mesh.HasIndexOverflow());
    EXPECT_EQ(mesh.GetPolyCount(), 0u) << "no polygon with a wrapped index";
    EXPECT_EQ(mesh.GetVertexCount(), (size_t)DynamicMesh::kMaxIndexCount);
}
