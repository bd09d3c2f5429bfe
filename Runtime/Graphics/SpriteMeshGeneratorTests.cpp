// Tests of the sprite outline generator: tracing of generated alpha masks (which boundaries are
// found, their signs and areas), the outlines' guarantees after simplification (opaque pixels
// inside, orientation, no self-crossing), the triangles covering exactly the outlines, and the
// simplifier's rules (how many vertices go, which one, refused and convex removals, clipping).
#include "Runtime/Graphics/SpriteMeshGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Graphics/SpriteTestMasks.h"
#include "Runtime/Math/Rect.h"

using SpriteTest::AlphaMask;

namespace
{
typedef SpriteMeshGenerator::path OutlinePath;

std::vector<Vector2f> Positions(const SpriteMeshGenerator::vertices& points)
{
    std::vector<Vector2f> positions;
    for (const SpriteMeshGenerator::vertex& point : points)
        positions.push_back(point.position);
    return positions;
}

struct TracedBoundary
{
    int sign;
    float area;
    double signedArea;
    size_t pointCount;
};

// Every boundary the tracer finds in the mask, in order.
std::vector<TracedBoundary> TraceAll(const AlphaMask& mask, unsigned int dilation, SpriteMeshGenerator& generator)
{
    generator.BuildMasks(mask.pixels.data(), mask.width, mask.height, 0, dilation);
    std::vector<TracedBoundary> found;
    dynamic_array<Vector2f> points(kMemTempAlloc);
    int sign = 0;
    float area = 0;
    while (generator.contour(points, sign, area))
        found.push_back({ sign, area, SpriteTest::SignedArea(points), points.size() });
    return found;
}

OutlinePath MakePath(const std::vector<Vector2f>& points, int sign = '+')
{
    OutlinePath p;
    for (const Vector2f& point : points)
        p.points.push_back(SpriteMeshGenerator::vertex(point));
    p.sign = sign;
    return p;
}

// The generated masks the outline guarantees are checked on.
struct MaskCase
{
    const char* name;
    AlphaMask mask;
};

std::vector<MaskCase> GeneratedMasks()
{
    std::vector<MaskCase> cases;
    cases.push_back({ "ring", AlphaMask(40, 36).Fill(5, 4, 31, 30).Clear(13, 12, 23, 22) });
    cases.push_back({ "island in a hole", AlphaMask(48, 48).Fill(4, 4, 44, 44).Clear(12, 12, 36, 36).Fill(20, 20, 28, 28) });
    cases.push_back({ "2 x 2 hole", AlphaMask(20, 20).Fill(2, 2, 18, 18).Clear(9, 9, 11, 11) });
    cases.push_back({ "3 x 4 hole", AlphaMask(24, 24).Fill(2, 2, 22, 22).Clear(10, 10, 13, 14) });
    cases.push_back({ "single pixels", AlphaMask(33, 17).Fill(3, 3, 4, 4).Fill(12, 8, 13, 9).Fill(25, 12, 26, 13) });
    cases.push_back({ "disc of odd size", AlphaMask(37, 23).Disc(18.5f, 11.5f, 9.5f) });
    cases.push_back({ "opaque to the edges", AlphaMask(19, 13).Fill(0, 0, 19, 13) });
    cases.push_back({ "two discs", AlphaMask(70, 50).Disc(15, 15, 10).Disc(50, 30, 14) });
    return cases;
}

// Samples the block at half pixels (set off unevenly in x and y, so that no sample lies on an
// edge between whole pixels): each sample inside the outlines (non-zero winding) lies in exactly
// one triangle, each other sample in none. Triangles along collinear outline points may be
// empty, never turned.
void ExpectTrianglesCoverOutlines(const dynamic_array<Vector2f>& points, const dynamic_array<int>& indices, const std::vector<std::vector<Vector2f> >& outlines, int width, int height, const std::string& what)
{
    const double step = 0.5, startX = -3 + 0.25 + 0.00123, startY = -3 + 0.25 + 0.00371;
    const int columns = (int)((width + 6) / step), rows = (int)((height + 6) / step);
    std::vector<int> covered((size_t)columns * rows, 0);
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        const Vector2f& a = points[indices[t]];
        const Vector2f& b = points[indices[t + 1]];
        const Vector2f& c = points[indices[t + 2]];
        const double area = ((double)b.x - a.x) * ((double)c.y - a.y) - ((double)b.y - a.y) * ((double)c.x - a.x);
        EXPECT_GE(area, 0) << what << ": triangle " << t / 3 << " is clockwise";
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                const double x = startX + column * step, y = startY + row * step;
                const double e0 = ((double)b.x - a.x) * (y - a.y) - ((double)b.y - a.y) * (x - a.x);
                const double e1 = ((double)c.x - b.x) * (y - b.y) - ((double)c.y - b.y) * (x - b.x);
                const double e2 = ((double)a.x - c.x) * (y - c.y) - ((double)a.y - c.y) * (x - c.x);
                if (e0 > 0 && e1 > 0 && e2 > 0)
                    ++covered[(size_t)row * columns + column];
            }
    }
    int mismatches = 0;
    for (int row = 0; row < rows && mismatches < 3; ++row)
        for (int column = 0; column < columns && mismatches < 3; ++column)
        {
            const Vector2f sample((float)(startX + column * step), (float)(startY + row * step));
            int winding = 0;
            for (const std::vector<Vector2f>& outline : outlines)
                winding += SpriteTest::WindingNumber(outline, sample);
            const int expected = winding != 0 ? 1 : 0;
            const int count = covered[(size_t)row * columns + column];
            if (count != expected)
            {
                ++mismatches;
                ADD_FAILURE() << what << ": sample (" << sample.x << ", " << sample.y << ") lies in " << count << " triangles, winding " << winding;
            }
        }
}
}

TEST(SpriteOutlineTracing, BoundariesOfGeneratedMasks)
{
    const struct
    {
        const char* name;
        AlphaMask mask;
        unsigned int dilation;
        std::vector<int> signs;
        std::vector<float> areas; // doubled
    } cases[] = {
        { "transparent", AlphaMask(8, 8), 0, {}, {} },
        { "below the tolerance counts as transparent", AlphaMask(8, 8).Fill(2, 2, 6, 6, 0), 0, {}, {} },
        // Four corners, doubled area 2: less than two square pixels.
        { "lone pixel", AlphaMask(8, 8).Fill(3, 3, 4, 4), 0, {}, {} },
        // Dilated to a five-pixel cross, traced as an octagon of doubled area 14.
        { "lone pixel dilated", AlphaMask(8, 8).Fill(3, 3, 4, 4), 1, { '+' }, { 14 } },
        { "square", AlphaMask(8, 8).Fill(1, 2, 5, 5), 0, { '+' }, { 24 } },
        { "ring", AlphaMask(16, 16).Fill(2, 2, 14, 14).Clear(5, 5, 11, 11), 0, { '+', '-' }, { 288, 32 } },
        { "island in a hole", AlphaMask(20, 20).Fill(1, 1, 19, 19).Clear(4, 4, 16, 16).Fill(8, 8, 12, 12), 0, { '+', '-', '+' }, { 648, 200, 32 } },
        // A 2 x 2 hole leaves one clear lattice point: nothing to trace.
        { "2 x 2 hole", AlphaMask(12, 12).Fill(1, 1, 11, 11).Clear(5, 5, 7, 7), 0, { '+' }, { 200 } },
        // A 3 x 4 hole leaves 2 x 3 clear points, doubled area 4.
        { "3 x 4 hole", AlphaMask(12, 12).Fill(1, 1, 11, 11).Clear(4, 4, 7, 8), 0, { '+', '-' }, { 200, 4 } },
        // Dilation shrinks the hole by a pixel each side: 1 x 2, gone; the grown square has
        // lost its corner pixels.
        { "3 x 4 hole dilated", AlphaMask(12, 12).Fill(1, 1, 11, 11).Clear(4, 4, 7, 8), 1, { '+' }, { 284 } },
    };
    for (const auto& row : cases)
    {
        SpriteMeshGenerator generator;
        const std::vector<TracedBoundary> found = TraceAll(row.mask, row.dilation, generator);
        ASSERT_EQ(found.size(), row.signs.size()) << row.name;
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_EQ(found[i].sign, row.signs[i]) << row.name << " boundary " << i;
            EXPECT_EQ(found[i].area, row.areas[i]) << row.name << " boundary " << i;
            // Outer boundaries counter-clockwise, holes clockwise (y up).
            EXPECT_EQ(found[i].signedArea, (row.signs[i] == '+' ? 0.5 : -0.5) * row.areas[i]) << row.name << " boundary " << i;
        }
        // Every boundary has been taken out of the working mask.
        EXPECT_FALSE(generator.GetWorkingMask().bits.any()) << row.name;
    }
}

TEST(SpriteOutlineTracing, FitKeepsTheCornersAndPushesThemOut)
{
    // The traced chain of a 4 x 3 lattice rectangle, counter-clockwise from its lowest corner.
    std::vector<Vector2f> chain;
    for (int x = 0; x < 4; ++x)
        chain.push_back(Vector2f((float)x, 0));
    for (int y = 0; y < 3; ++y)
        chain.push_back(Vector2f(4, (float)y));
    for (int x = 4; x > 0; --x)
        chain.push_back(Vector2f((float)x, 3));
    for (int y = 3; y > 0; --y)
        chain.push_back(Vector2f(0, (float)y));
    OutlinePath p = MakePath(chain);
    p.width = 4;
    p.height = 3;
    ASSERT_TRUE(p.opt());
    const float d = std::sqrt(0.5f);
    // The fit lists each corner where its chord ends: the first corner comes last.
    const std::vector<Vector2f> expected = { Vector2f(4 + d, -d), Vector2f(4 + d, 3 + d), Vector2f(-d, 3 + d), Vector2f(-d, -d) };
    ASSERT_EQ(p.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(p.points[i].position.x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(p.points[i].position.y, expected[i].y, 1e-5f) << i;
    }
    p.bbox();
    EXPECT_EQ(p.minX, 0.0f);
    EXPECT_EQ(p.maxX, 4.0f);
    EXPECT_EQ(p.maxY, 3.0f);

    OutlinePath tooShort = MakePath({ Vector2f(0, 0), Vector2f(1, 0) });
    EXPECT_FALSE(tooShort.opt());
    EXPECT_EQ(tooShort.size(), 2);
}

TEST(SpriteOutlineShapes, OutlinesHoldTheOpaquePixelsAndTrianglesCoverThem)
{
    const float details[] = { -1.0f, 0.0f, 0.5f, 1.0f };
    for (const MaskCase& row : GeneratedMasks())
    {
        for (float detail : details)
        {
            const std::string what = std::string(row.name) + ", detail " + std::to_string(detail);
            SpriteMeshGenerator generator;
            generator.MakeShape(row.mask.pixels.data(), row.mask.width, row.mask.height, detail, 0, true, 1);
            const SpriteMeshGenerator::path_list& paths = generator.GetPaths();
            ASSERT_FALSE(paths.empty()) << what;

            std::vector<std::vector<Vector2f> > outlines;
            for (const OutlinePath& p : paths)
            {
                outlines.push_back(Positions(p.points));
                const double area = SpriteTest::SignedArea(outlines.back());
                EXPECT_EQ(area > 0, p.sign == '+') << what << ": a '" << (char)p.sign << "' outline of area " << area;
                EXPECT_EQ(SpriteTest::FindSelfCrossing(outlines.back()), "") << what;
                for (const Vector2f& point : outlines.back())
                    EXPECT_EQ(point.x, std::floor(point.x)) << what;
            }
            // Outlines of separate areas that cross each other (heavy simplification can make
            // them) would meet at points the triangulation rounds to whole pixels; these masks
            // keep their areas apart.
            for (size_t i = 0; i < outlines.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    for (size_t a = 0; a < outlines[i].size(); ++a)
                        for (size_t b = 0; b < outlines[j].size(); ++b)
                            ASSERT_FALSE(SpriteTest::SegmentsCross(outlines[i][a], outlines[i][(a + 1) % outlines[i].size()], outlines[j][b], outlines[j][(b + 1) % outlines[j].size()])) << what << ": outlines " << i << " and " << j << " cross";
            for (int y = 0; y < row.mask.height; ++y)
                for (int x = 0; x < row.mask.width; ++x)
                {
                    if (!row.mask.Opaque(x, y))
                        continue;
                    int winding = 0;
                    for (const std::vector<Vector2f>& outline : outlines)
                        winding += SpriteTest::WindingNumber(outline, Vector2f(x + 0.5f, y + 0.5f));
                    ASSERT_NE(winding, 0) << what << ": opaque pixel (" << x << ", " << y << ") is outside";
                }

            dynamic_array<Vector2f> points(kMemTempAlloc);
            dynamic_array<int> indices(kMemTempAlloc);
            generator.Decompose(points, indices);
            ASSERT_EQ(indices.size() % 3, 0u) << what;
            for (int index : indices)
                ASSERT_LT((size_t)index, points.size()) << what;
            ExpectTrianglesCoverOutlines(points, indices, outlines, row.mask.width, row.mask.height, what);
            // Triangles that meet share their corner: every point is listed once.
            for (size_t i = 0; i < points.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(points[j] == points[i]) << what;
        }
    }
}

TEST(SpriteOutlineShapes, HolesAreKeptAsAskedFor)
{
    // A hole of 16 x 16 in a 40 x 40 block: a quarter of the block is 400 pixels, so the
    // automatic detail drops it (dilated, it leaves 12 x 12 lattice units: doubled area 288).
    const AlphaMask mask = AlphaMask(40, 40).Fill(2, 2, 38, 38).Clear(12, 12, 28, 28);
    const struct { const char* name; float detail; bool holes; size_t paths; } cases[] = {
        { "holes off", 0.5f, false, 1 },
        { "holes with a given detail", 0.5f, true, 2 },
        { "small holes with automatic detail", -1.0f, true, 1 },
    };
    for (const auto& row : cases)
    {
        SpriteMeshGenerator generator;
        generator.MakeShape(mask.pixels.data(), mask.width, mask.height, row.detail, 0, row.holes, 1);
        EXPECT_EQ(generator.GetPaths().size(), row.paths) << row.name;
    }
}

TEST(SpriteOutlineSimplification, DetailSetsHowManyVerticesGo)
{
    // A fitted disc outline, simplified as a hole so that no clipping adds points.
    const AlphaMask mask = AlphaMask(64, 64).Disc(32, 32, 26);
    SpriteMeshGenerator generator;
    generator.MakeShape(mask.pixels.data(), mask.width, mask.height, 0.0f, 0, true, 1);
    ASSERT_EQ(generator.GetPaths().size(), 1u);
    OutlinePath p = generator.GetPaths()[0];
    p.sign = '-';
    const int fitted = (int)p.fitted.size();
    ASSERT_GE(fitted, 20);
    const struct { const char* name; float detail; int expected; } cases[] = {
        { "detail 0 removes one", 0.0f, fitted - 1 },
        { "below 0 counts as 0", -3.0f, fitted - 1 },
        { "half", 0.5f, std::max((int)(fitted * 0.5f), 5) - 1 },
    };
    for (const auto& row : cases)
    {
        p.simplify(row.detail);
        EXPECT_EQ(p.size(), row.expected) << row.name;
        EXPECT_TRUE(p.dirty.empty()) << row.name;
        EXPECT_EQ(SpriteTest::FindSelfCrossing(Positions(p.points)), "") << row.name;
    }

    // A four-pointed star: its inner corners are concave and go first; its tips cannot go
    // (their neighbours' normals are 90 degrees apart), so detail 1 leaves the four tips.
    std::vector<Vector2f> star;
    for (int i = 0; i < 8; ++i)
    {
        const double angle = i * 3.14159265358979 / 4, radius = i % 2 == 0 ? 10 : 3;
        star.push_back(Vector2f((float)(radius * std::cos(angle)), (float)(radius * std::sin(angle))));
    }
    OutlinePath starPath = MakePath(star, '-');
    starPath.fitted = starPath.points;
    for (float detail : { 1.0f, 7.0f })
    {
        starPath.simplify(detail);
        EXPECT_EQ(Positions(starPath.points), (std::vector<Vector2f> { star[0], star[2], star[4], star[6] })) << detail;
    }
    starPath.simplify(0.0f);
    EXPECT_EQ(starPath.size(), 7);

    // Fewer than five points are kept as they are; an outer outline is still clipped.
    OutlinePath small = MakePath({ Vector2f(-1, -1), Vector2f(5, -1), Vector2f(5, 5), Vector2f(-1, 5) });
    small.minX = 0;
    small.minY = 0;
    small.maxX = 4;
    small.maxY = 4;
    small.fitted = small.points;
    small.simplify(1.0f);
    EXPECT_DOUBLE_EQ(SpriteTest::SignedArea(Positions(small.points)), 16.0);
    for (const SpriteMeshGenerator::vertex& point : small.points)
    {
        EXPECT_TRUE(point.position.x >= 0 && point.position.x <= 4) << point.position.x;
        EXPECT_TRUE(point.position.y >= 0 && point.position.y <= 4) << point.position.y;
    }
    small.sign = '-';
    small.simplify(1.0f);
    EXPECT_EQ(Positions(small.points), Positions(small.fitted));
}

TEST(SpriteOutlineSimplification, CheapestCandidateFirstTiesToTheLowestIndex)
{
    const struct { const char* name; std::vector<float> costs; std::vector<float> accumulated; int expected; } cases[] = {
        { "smallest sum", { 5, 3, 4, 6, 9 }, { 0, 2, 0, 0, 0 }, 2 },
        { "tie goes to the lower index", { 5, 3, 4, 6, 9 }, { 0, 1, 0, 0, 0 }, 1 },
        { "unremovable ones are not candidates", { -1, -1, 8, -1, 7 }, { 0, 0, 0, 0, 0 }, 4 },
        { "no candidate", { -1, -1, -1, -1, -1 }, { 0, 0, 0, 0, 0 }, -1 },
    };
    for (const auto& row : cases)
    {
        OutlinePath p = MakePath({ Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(0, 1) });
        for (size_t i = 0; i < row.costs.size(); ++i)
        {
            p.points[i].cost = row.costs[i];
            p.points[i].accumulatedCost = row.accumulated[i];
        }
        EXPECT_EQ(p.min_cost(), row.expected) << row.name;
    }
}

TEST(SpriteOutlineSimplification, RemovalThatWouldCrossTheOutlineIsRefused)
{
    // An arrow: removing (10, 0) would cut from (0, 0) to (10, 10) across the notch's edge.
    OutlinePath p = MakePath({ Vector2f(0, 0), Vector2f(10, 0), Vector2f(10, 10), Vector2f(5, 2), Vector2f(0, 10) });
    for (SpriteMeshGenerator::vertex& point : p.points)
    {
        point.convexity = 1;
        point.cost = 10;
    }
    p.points[1].cost = 0;
    p.points[3].cost = 1;
    ASSERT_TRUE(p.select());
    EXPECT_EQ(Positions(p.points), (std::vector<Vector2f> { Vector2f(0, 0), Vector2f(10, 0), Vector2f(10, 10), Vector2f(0, 10) }));
    // The refused vertex is not tried again until a removal beside it marks it dirty.
    EXPECT_EQ(p.points[1].cost, -1.0f);
    EXPECT_EQ(p.points[2].accumulatedCost, 1.0f);
    EXPECT_EQ(p.points[3].accumulatedCost, 1.0f);
    std::vector<int> dirty(p.dirty.begin(), p.dirty.end());
    EXPECT_EQ(dirty, (std::vector<int> { 2, 3 }));
    // Four points are never reduced.
    EXPECT_FALSE(p.select());
}

TEST(SpriteOutlineSimplification, ConvexRemovalPushesTheNeighboursOut)
{
    // A regular 12-gon: every corner is convex and its neighbours' normals are 60 degrees apart.
    std::vector<Vector2f> corners;
    for (int i = 0; i < 12; ++i)
    {
        const double angle = i * 3.14159265358979 / 6;
        corners.push_back(Vector2f((float)(20 + 10 * std::cos(angle)), (float)(20 + 10 * std::sin(angle))));
    }
    OutlinePath p = MakePath(corners);
    for (int i = 0; i < p.size(); ++i)
    {
        p.dec(i);
        p.inf(i);
        EXPECT_EQ(p.points[i].convexity, -1) << i;
    }
    for (int i = 0; i < p.size(); ++i)
        p.cvx_cost(i);
    const OutlinePath before = p;
    const int removed = p.min_cost();
    ASSERT_GE(removed, 0);
    const SpriteMeshGenerator::vertex& C = before.at(removed);
    // The push that puts the new edge through C: (R + K) cos 30 = R.
    EXPECT_NEAR(C.push, 10 / std::cos(3.14159265358979 / 6) - 10, 1e-3);
    ASSERT_TRUE(p.select());
    ASSERT_EQ(p.size(), 11);
    const Vector2f Pp = p.at(removed - 1).position;
    const Vector2f Np = p.at(removed).position;
    const Vector2f& P = before.at(removed - 1).position;
    EXPECT_NEAR(Pp.x, P.x + C.push * before.at(removed - 1).normal.x, 1e-4f);
    EXPECT_NEAR(Pp.y, P.y + C.push * before.at(removed - 1).normal.y, 1e-4f);
    const double throughC = ((double)Np.x - Pp.x) * ((double)C.position.y - Pp.y) - ((double)Np.y - Pp.y) * ((double)C.position.x - Pp.x);
    EXPECT_NEAR(throughC, 0.0, 1e-3);
    EXPECT_GT(SpriteTest::SignedArea(Positions(p.points)), SpriteTest::SignedArea(Positions(before.points)));

    // Clipped back into bounds that the pushed points leave.
    p.minX = 10;
    p.minY = 10;
    p.maxX = 30;
    p.maxY = 30;
    p.clip();
    for (const SpriteMeshGenerator::vertex& point : p.points)
    {
        EXPECT_TRUE(point.position.x >= 10 && point.position.x <= 30) << point.position.x;
        EXPECT_TRUE(point.position.y >= 10 && point.position.y <= 30) << point.position.y;
    }
}

TEST(SpriteOutlineTriangulation, CornersThatRoundToOnePixelAreOnePoint)
{
    SpriteMeshGenerator generator;
    dynamic_array<Vector2f> points(kMemTempAlloc);
    dynamic_array<int> indices(kMemTempAlloc);
    points.push_back(Vector2f(99, 99));
    indices.push_back(7);
    Rectf bounds(1, 2, 3, 4);
    // Without paths the outputs stay as they were.
    generator.Decompose(points, indices);
    EXPECT_EQ(points.size(), 1u);
    EXPECT_EQ(indices.size(), 1u);
    EXPECT_FALSE(generator.FindBounds(bounds));
    EXPECT_EQ(bounds, Rectf(1, 2, 3, 4));

    // Two triangles meeting at a corner given as (5, 5) and (5.2, 4.9).
    const AlphaMask mask = AlphaMask(12, 12).Fill(1, 1, 4, 4).Fill(8, 8, 11, 11);
    generator.MakeShape(mask.pixels.data(), mask.width, mask.height, 1.0f, 0, true, 1);
    SpriteMeshGenerator::path_list& paths = generator.GetPaths();
    ASSERT_EQ(paths.size(), 2u);
    paths[0].points.clear();
    paths[1].points.clear();
    for (const Vector2f& point : { Vector2f(0, 0), Vector2f(5, 0), Vector2f(5, 5) })
        paths[0].points.push_back(SpriteMeshGenerator::vertex(point));
    for (const Vector2f& point : { Vector2f(5.2f, 4.9f), Vector2f(10, 5), Vector2f(10, 10) })
        paths[1].points.push_back(SpriteMeshGenerator::vertex(point));
    generator.Decompose(points, indices);
    ASSERT_EQ(indices.size(), 6u);
    EXPECT_EQ(points.size(), 5u);
    int sharedUses = 0;
    for (int index : indices)
        sharedUses += points[index] == Vector2f(5, 5) ? 1 : 0;
    EXPECT_EQ(sharedUses, 2);

    ASSERT_TRUE(generator.FindBounds(bounds));
    EXPECT_EQ(bounds.x, std::min(paths[0].minX, paths[1].minX));
    EXPECT_EQ(bounds.x + bounds.width, std::max(paths[0].maxX, paths[1].maxX));
}
