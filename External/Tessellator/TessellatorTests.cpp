// Tests of the tessellator: the triangles cover exactly the area the winding rule selects,
// share their corners through the vertex list, merge into convex polygons of a requested size,
// and unsupported requests give nothing.
#include "External/Tessellator/Tessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Contour
{
    std::vector<float> points; // x, y pairs
};

struct TessResult
{
    int ok = 0;
    std::vector<float> vertices;
    std::vector<int> elements;
};

// Runs the whole sequence of create, add, tessellate, copy and delete. The getters return pointers
// into the tessellator's own arrays, so the output has to be copied before tessDeleteTess.
TessResult Tessellate(const std::vector<Contour>& contours, int winding = TESS_WINDING_NONZERO, int polySize = 3, int vertexSize = 2)
{
    TESStesselator* tess = tessNewTess(nullptr);
    for (const Contour& contour : contours)
        tessAddContour(tess, 2, contour.points.data(), 2 * sizeof(float), (int)contour.points.size() / 2);
    TessResult result;
    result.ok = tessTesselate(tess, winding, TESS_POLYGONS, polySize, vertexSize, nullptr);
    const int vertexCount = tessGetVertexCount(tess);
    result.vertices.assign(tessGetVertices(tess), tessGetVertices(tess) + vertexCount * 2);
    const int elementCount = tessGetElementCount(tess);
    // elementCount is in elements of the polySize just asked for, hence the product. After a
    // refused request the count is 0, so nothing is read even for a polySize of 9.
    result.elements.assign(tessGetElements(tess), tessGetElements(tess) + elementCount * polySize);
    tessDeleteTess(tess);
    return result;
}

// Signed area of each triangle, summed; also checks every index.
double TriangleArea(const TessResult& result, bool& allCounterClockwise)
{
    double total = 0;
    allCounterClockwise = true;
    const int vertexCount = (int)result.vertices.size() / 2;
    // Takes whole triples only; with no elements the sum is 0 and the counter-clockwise flag stays
    // true.
    for (size_t t = 0; t + 2 < result.elements.size(); t += 3)
    {
        int corner[3];
        for (int c = 0; c < 3; ++c)
        {
            corner[c] = result.elements[t + c];
            EXPECT_GE(corner[c], 0);
            EXPECT_LT(corner[c], vertexCount);
            // EXPECT records a failure but carries on, so this return is what keeps a bad index
            // from reading outside the vertices.
            if (corner[c] < 0 || corner[c] >= vertexCount)
                return 0;
        }
        const float* a = &result.vertices[corner[0] * 2];
        const float* b = &result.vertices[corner[1] * 2];
        const float* c = &result.vertices[corner[2] * 2];
        // Half the cross product of two sides, positive when counter-clockwise: (0,0), (4,0),
        // (4,4) gives 0.5 * (4 * 4 - 0 * 4) = 8.
        const double area = 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
        // Strictly greater, so a triangle with no area clears the flag as well as a clockwise one.
        allCounterClockwise = allCounterClockwise && area > 0;
        total += area;
    }
    return total;
}

// The clockwise flag holds only for x0 < x1 and y0 < y1; swapping one pair would reverse the
// winding.
Contour Square(float x0, float y0, float x1, float y1, bool clockwise)
{
    Contour contour;
    if (clockwise)
        contour.points = { x0, y0, x0, y1, x1, y1, x1, y0 };
    else
        contour.points = { x0, y0, x1, y0, x1, y1, x0, y1 };
    return contour;
}
}

TEST(Tessellator, TrianglesCoverTheNonZeroAreaWithSharedCorners)
{
    // The areas follow from the windings. The opposite-wound hole brings the count to 1 - 1 = 0
    // and leaves 100 - 16 = 84, while the same-wound one makes 2 and stays filled. The bow tie's
    // two lobes wind opposite ways, yet both are non-zero: 4 + 4 = 8, with its four corners plus
    // the crossing at (2, 2) making 5 vertices.
    const struct
    {
        const char* name;
        std::vector<Contour> contours;
        double area;
        size_t vertexCount; // 0: not checked
    } cases[] = {
        { "square", { Square(0, 0, 4, 4, false) }, 16, 4 },
        { "square with a hole", { Square(0, 0, 10, 10, false), Square(3, 3, 7, 7, true) }, 84, 8 },
        // Non-zero: a hole wound the same way as the outline is not a hole.
        { "same-wound inner square", { Square(0, 0, 10, 10, false), Square(3, 3, 7, 7, false) }, 100, 0 },
        { "two apart", { Square(0, 0, 2, 2, false), Square(5, 0, 6, 3, false) }, 7, 8 },
        // Edges that cross get a vertex made where they cross.
        { "bow tie", { Contour { { 0, 0, 4, 4, 4, 0, 0, 4 } } }, 8, 5 },
    };
    for (const auto& row : cases)
    {
        const TessResult result = Tessellate(row.contours);
        ASSERT_EQ(result.ok, 1) << row.name;
        bool counterClockwise = false;
        EXPECT_NEAR(TriangleArea(result, counterClockwise), row.area, 1e-4) << row.name;
        EXPECT_TRUE(counterClockwise) << row.name;
        if (row.vertexCount != 0)
        {
            // Equality shows that corners are shared: a square sent as two triangles has six
            // indices but only four vertices.
            EXPECT_EQ(result.vertices.size() / 2, row.vertexCount) << row.name;
        }
    }
}

TEST(Tessellator, WindingRulesSelectTheirArea)
{
    // Two squares overlapping in a 2 x 2 region, both counter-clockwise.
    const std::vector<Contour> contours = { Square(0, 0, 4, 4, false), Square(2, 2, 6, 6, false) };
    // The overlap has winding 2 and the rest of each square 1. Odd drops the overlap, 16 + 16 - 2
    // * 4 = 24; non-zero counts it once, 32 - 4 = 28; two or more keeps only its 4.
    const struct { const char* name; int rule; double area; } cases[] = {
        { "odd", TESS_WINDING_ODD, 24 },
        { "non-zero", TESS_WINDING_NONZERO, 28 },
        { "two or more", TESS_WINDING_ABS_GEQ_TWO, 4 },
    };
    for (const auto& row : cases)
    {
        const TessResult result = Tessellate(contours, row.rule);
        ASSERT_EQ(result.ok, 1) << row.name;
        bool counterClockwise = false;
        EXPECT_NEAR(TriangleArea(result, counterClockwise), row.area, 1e-4) << row.name;
    }
}

// Each element's corners up to the first TESS_UNDEF, after which every slot is TESS_UNDEF.
std::vector<std::vector<int> > Polygons(const TessResult& result, int polySize)
{
    std::vector<std::vector<int> > polygons;
    for (size_t e = 0; e + (size_t)polySize <= result.elements.size(); e += (size_t)polySize)
    {
        std::vector<int> corners;
        size_t c = 0;
        for (; c < (size_t)polySize && result.elements[e + c] != TESS_UNDEF; ++c)
            corners.push_back(result.elements[e + c]);
        // Carries on from where the corners stopped, so a real index after the first TESS_UNDEF
        // fails here.
        for (; c < (size_t)polySize; ++c)
            EXPECT_EQ(result.elements[e + c], TESS_UNDEF);
        polygons.push_back(corners);
    }
    return polygons;
}

TEST(Tessellator, PolygonsAreConvexMergesOfTheTrianglesCoveringTheSameArea)
{
    // Area 3 * 1 + 1 * 2 = 5. The reflex corner at (1, 1) rules out a single convex piece, so the
    // least is two.
    const Contour ell { { 0, 0, 3, 0, 3, 1, 1, 1, 1, 3, 0, 3 } };
    // The piece limits show that merging happened. The ring triangulates into 8, so at most 7
    // needs a merge. The octagon, 36 - 4 * 2 = 28 in area, gives 6 triangles: with 8 corners
    // allowed they must all join, and with 4 allowed a quad holds just two of them, so a limit of
    // 3 needs every triangle paired.
    const struct
    {
        const char* name;
        std::vector<Contour> contours;
        int polySize;
        double area;
        size_t fewest, most;
    } cases[] = {
        { "square as one quad", { Square(0, 0, 4, 4, false) }, 4, 16, 1, 1 },
        { "square kept as triangles", { Square(0, 0, 4, 4, false) }, 3, 16, 2, 2 },
        { "L in two or three", { ell }, 8, 5, 2, 3 },
        { "ring, odd rule", { Square(0, 0, 10, 10, false), Square(3, 3, 7, 7, false) }, 8, 84, 4, 7 },
        { "octagon whole", { Contour { { 2, 0, 4, 0, 6, 2, 6, 4, 4, 6, 2, 6, 0, 4, 0, 2 } } }, 8, 28, 1, 1 },
        { "octagon in pieces of four", { Contour { { 2, 0, 4, 0, 6, 2, 6, 4, 4, 6, 2, 6, 0, 4, 0, 2 } } }, 4, 28, 2, 3 },
    };
    for (const auto& row : cases)
    {
        // The odd rule serves the whole table; it is what makes the ring's inner square, wound
        // like the outer one, a hole.
        const TessResult result = Tessellate(row.contours, TESS_WINDING_ODD, row.polySize);
        ASSERT_EQ(result.ok, 1) << row.name;
        const std::vector<std::vector<int> > polygons = Polygons(result, row.polySize);
        EXPECT_GE(polygons.size(), row.fewest) << row.name;
        EXPECT_LE(polygons.size(), row.most) << row.name;
        double area = 0;
        for (const std::vector<int>& corners : polygons)
        {
            ASSERT_GE(corners.size(), 3u) << row.name;
            double polygonArea = 0;
            for (size_t i = 0; i < corners.size(); ++i)
            {
                const float* a = &result.vertices[(size_t)corners[i] * 2];
                const float* b = &result.vertices[(size_t)corners[(i + 1) % corners.size()] * 2];
                const float* c = &result.vertices[(size_t)corners[(i + 2) % corners.size()] * 2];
                // Shoelace sum over the edges: the square (0,0), (4,0), (4,4), (0,4) adds 0 + 8 +
                // 8 + 0 = 16.
                polygonArea += 0.5 * ((double)a[0] * b[1] - (double)a[1] * b[0]);
                // Every corner turns left or runs straight on: convex, counter-clockwise.
                EXPECT_GE((b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]), 0.0f) << row.name;
            }
            EXPECT_GT(polygonArea, 0) << row.name;
            area += polygonArea;
        }
        EXPECT_NEAR(area, row.area, 1e-4) << row.name;
    }
}

TEST(Tessellator, UnsupportedRequestsGiveNoElements)
{
    const std::vector<Contour> contours = { Square(0, 0, 4, 4, false) };
    // Each row changes one argument of a request that would otherwise succeed. Sizes 2 and 9 lie
    // just outside the accepted 3 to 8. The refusal comes after the old output is cleared, so
    // vertices and elements are both empty.
    const struct { const char* name; int rule; int polySize; int vertexSize; } cases[] = {
        { "polygons of 2", TESS_WINDING_NONZERO, 2, 2 },
        { "polygons of 9", TESS_WINDING_NONZERO, 9, 2 },
        { "3-D vertices", TESS_WINDING_NONZERO, 3, 3 },
        { "unknown winding rule", 17, 3, 2 },
    };
    for (const auto& row : cases)
    {
        const TessResult result = Tessellate(contours, row.rule, row.polySize, row.vertexSize);
        EXPECT_EQ(result.ok, 0) << row.name;
        EXPECT_TRUE(result.elements.empty()) << row.name;
        EXPECT_TRUE(result.vertices.empty()) << row.name;
    }
    // Nothing added: success with nothing to show.
    const TessResult empty = Tessellate({});
    // With no contours GLU sends no vertices, and zero elements still pass the multiple-of-three
    // check.
    EXPECT_EQ(empty.ok, 1);
    EXPECT_TRUE(empty.elements.empty());
}

TEST(Tessellator, ContoursAreReadWithTheirStride)
{
    // Positions 32 bytes apart with other fields between them, as the sprite outline keeps them.
    struct Record
    {
        float x, y;
        float other[6];
    };
    // The filler 9 is not a coordinate of this triangle, so a reader that ignored the stride would
    // bring 9s into the output, where the last loop catches them.
    const Record records[3] = { { 0, 0, { 9, 9, 9, 9, 9, 9 } }, { 6, 0, { 9, 9, 9, 9, 9, 9 } }, { 0, 6, { 9, 9, 9, 9, 9, 9 } } };
    TESStesselator* tess = tessNewTess(nullptr);
    tessAddContour(tess, 2, &records[0].x, (int)sizeof(Record), 3);
    ASSERT_EQ(tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr), 1);
    ASSERT_EQ(tessGetElementCount(tess), 1);
    // Must hold before the copy below, which reads 3 * 2 = 6 floats.
    ASSERT_EQ(tessGetVertexCount(tess), 3);
    std::vector<float> seen(tessGetVertices(tess), tessGetVertices(tess) + 6);
    for (float value : seen)
        EXPECT_TRUE(value == 0 || value == 6) << value;
    tessDeleteTess(tess);
}
