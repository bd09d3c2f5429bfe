// The patch index strips: for every edge mask the strip draws exactly the listed triangles with
// their facing, the triangles tile the 256 cells once, and coarse edges skip their odd vertices.
#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/TriStripper.h"

namespace
{
using Triangle = std::array<uint32_t, 3>;

// Vertices are numbered column by column along z: (0, 1) is 1, (1, 0) is 17 and the far corner
// (16, 16) is 288. DoubleArea and Contains undo this with / 17 for x and % 17 for z.
uint32_t Vertex(int x, int z)
{
    return (uint32_t)(x * 17 + z);
}

// The same triangle with the same facing starts at its smallest index.
Triangle Canonical(Triangle t)
{
    // Rotating keeps the winding, where sorting the three indices could flip it: {18, 0, 1}
    // becomes {0, 1, 18}, while the back-facing {18, 1, 0} becomes {0, 18, 1} and stays different.
    while (t[0] != std::min({t[0], t[1], t[2]}))
        t = {t[1], t[2], t[0]};
    return t;
}

std::vector<Triangle> StripTriangles(int mask)
{
    unsigned int count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(mask, count);
    dynamic_array<uint32_t> list(kMemTempAlloc);
    Destripify(strip, (int)count, list);
    std::vector<Triangle> triangles;
    // Writing i + 2 < size rather than i < size - 2 keeps the unsigned arithmetic from wrapping on
    // an empty list.
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical({list[i], list[i + 1], list[i + 2]}));
    // Strip and list may hold the triangles in different orders; sorting both makes the vectors
    // comparable and keeps duplicates visible, which a set would hide.
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

std::vector<Triangle> ListTriangles(int mask)
{
    unsigned int count = 0;
    uint32_t* list = TerrainIndexGenerator::GetIndexBuffer(mask, count);
    std::vector<Triangle> triangles;
    for (unsigned int i = 0; i + 2 < count; i += 3)
        triangles.push_back(Canonical({list[i], list[i + 1], list[i + 2]}));
    // The triangles were copied out above, so the buffer can go; the label has to be the one it
    // was allocated under.
    KORVA_FREE(kMemTerrain, list);
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

bool Uses(const std::vector<Triangle>& triangles, int x, int z)
{
    for (const Triangle& t : triangles)
        for (uint32_t v : t)
            if (v == Vertex(x, z))
                return true;
    return false;
}

// Twice the signed area in the x-z plane, x to the right and z up: negative is clockwise.
double DoubleArea(const Triangle& t)
{
    // The divisions are integer ones, done before the conversion to double, and give whole grid
    // coordinates. Triangle {0, 1, 18} has corners (0, 0), (0, 1), (1, 1) and yields 0 * 1 - 1 * 1
    // = -1: clockwise, area 0.5.
    const double ax = t[0] / 17, az = t[0] % 17, bx = t[1] / 17, bz = t[1] % 17, cx = t[2] / 17, cz = t[2] % 17;
    return (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
}

bool Contains(const Triangle& t, double px, double pz)
{
    const double x[3] = {double(t[0] / 17), double(t[1] / 17), double(t[2] / 17)};
    const double z[3] = {double(t[0] % 17), double(t[1] % 17), double(t[2] % 17)};
    int sign = 0;
    for (int e = 0; e < 3; ++e)
    {
        const int n = (e + 1) % 3;
        const double side = (x[n] - x[e]) * (pz - z[e]) - (z[n] - z[e]) * (px - x[e]);
        // The point is inside when it lies on the same side of all three edges, whichever way the
        // triangle winds. A point exactly on an edge would count as the negative side, so callers
        // must pass points off the edges.
        const int s = side > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}
}

TEST(TerrainIndexGenerator, EveryMaskDrawsItsListedTrianglesClockwiseCoveringEachCellOnce)
{
    // Points off every edge a patch triangle can have.
    const double offsets[][2] = {{0.2137, 0.7071}, {0.7733, 0.2911}, {0.4142, 0.1234}, {0.5813, 0.8765}};
    for (int mask = 0; mask < 16; ++mask)
    {
        const int coarseEdges = 4 - (int)std::bitset<4>(mask).count();
        const std::vector<Triangle> listed = ListTriangles(mask);
        // The full grid has 16 * 16 * 2 triangles, so 1536 indices. Each coarse edge drops 8 odd
        // vertices and one triangle with each, 24 indices: mask 5 has two coarse edges and 1488.
        EXPECT_EQ(listed.size() * 3, (size_t)(1536 - 24 * coarseEdges)) << "mask " << mask;
        const std::vector<Triangle> drawn = StripTriangles(mask);
        EXPECT_EQ(drawn, listed) << "mask " << mask;

        double area = 0.0;
        for (const Triangle& t : drawn)
        {
            EXPECT_LT(DoubleArea(t), 0.0) << "mask " << mask << " triangle " << t[0] << " " << t[1] << " " << t[2];
            area -= DoubleArea(t) * 0.5;
        }
        // The area alone would let an overlap make up for a gap, so the points below also check
        // that each sample in a cell is covered exactly once.
        EXPECT_DOUBLE_EQ(area, 256.0) << "mask " << mask;
        for (int cx = 0; cx < 16; ++cx)
        {
            for (int cz = 0; cz < 16; ++cz)
            {
                for (const auto& offset : offsets)
                {
                    const int covering = (int)std::count_if(drawn.begin(), drawn.end(), [&](const Triangle& t) { return Contains(t, cx + offset[0], cz + offset[1]); });
                    ASSERT_EQ(covering, 1) << "mask " << mask << " cell " << cx << ", " << cz;
                }
            }
        }
    }
}

TEST(TerrainIndexGenerator, AllFineEdgesDrawTheFullGrid)
{
    std::vector<Triangle> grid;
    for (int x = 0; x < 16; ++x)
    {
        for (int z = 0; z < 16; ++z)
        {
            // Both triangles of a cell share the diagonal from (x, z) to (x + 1, z + 1); cell (0,
            // 0) gives {0, 1, 18} and {0, 18, 17}.
            grid.push_back(Canonical({Vertex(x, z), Vertex(x, z + 1), Vertex(x + 1, z + 1)}));
            grid.push_back(Canonical({Vertex(x, z), Vertex(x + 1, z + 1), Vertex(x + 1, z)}));
        }
    }
    std::sort(grid.begin(), grid.end());
    EXPECT_EQ(StripTriangles(15), grid);
}

TEST(TerrainIndexGenerator, CoarseEdgesLeaveOutTheirOddVertices)
{
    const std::vector<Triangle> allCoarse = StripTriangles(0);
    // Four coarse edges: (1536 - 4 * 24) / 3 = 480.
    EXPECT_EQ(allCoarse.size(), 480u);
    for (int odd = 1; odd < 16; odd += 2)
    {
        EXPECT_FALSE(Uses(allCoarse, 0, odd)) << odd;
        EXPECT_FALSE(Uses(allCoarse, 16, odd)) << odd;
        EXPECT_FALSE(Uses(allCoarse, odd, 0)) << odd;
        EXPECT_FALSE(Uses(allCoarse, odd, 16)) << odd;
    }
    // Only the x = 0 edge coarse.
    const std::vector<Triangle> leftCoarse = StripTriangles(14);
    for (int odd = 1; odd < 16; odd += 2)
        EXPECT_FALSE(Uses(leftCoarse, 0, odd)) << odd;
    // Mask 14 clears just kEdgeNegativeX, so one odd vertex on each of the other three edges must
    // still be in use.
    EXPECT_TRUE(Uses(leftCoarse, 16, 1));
    EXPECT_TRUE(Uses(leftCoarse, 1, 16));
    EXPECT_TRUE(Uses(leftCoarse, 1, 0));
}

TEST(TerrainIndexGenerator, StripsAreCachedPerLowFourBits)
{
    unsigned int count = 0;
    unsigned int again = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(5, count);
    EXPECT_EQ(TerrainIndexGenerator::GetOptimizedIndexStrip(5, again), strip);
    EXPECT_EQ(again, count);
    // 5 + 16 and 5 | 0x7F0 both have 5 in their low four bits; the same pointer shows that higher
    // bits neither pick nor build another strip.
    EXPECT_EQ(TerrainIndexGenerator::GetOptimizedIndexStrip(5 + 16, again), strip);
    EXPECT_EQ(TerrainIndexGenerator::GetOptimizedIndexStrip(5 | 0x7F0, again), strip);
    // The comparisons above would also hold for a mask whose strip failed, as that reports a count
    // of 0 each time.
    EXPECT_GT(count, 0u);
}
