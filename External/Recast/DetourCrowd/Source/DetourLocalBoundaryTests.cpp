// Tests of the local boundary (sorted insertion of the eight nearest walls, portals into
// excluded polygons as walls, the reset by polygon 0) and of the proximity grid (boxes over
// several cells, queries outside the occupied cells, the walk order, the capacity limits).
#include "External/Recast/DetourCrowd/Source/DetourLocalBoundary.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "External/Recast/Detour/Source/DetourQueryTestFixture.h"
#include "External/Recast/DetourCrowd/Source/DetourProximityGrid.h"

namespace
{
// Copies the distances into a vector, so that one comparison checks the count, the values and
// their order.
std::vector<float> BoundaryDistances(const dtLocalBoundary& boundary)
{
    std::vector<float> distances;
    for (int i = 0; i < boundary.getSegmentCount(); ++i)
        distances.push_back(boundary.getSegmentDistance(i));
    return distances;
}
}

TEST(DetourLocalBoundary, KeepsTheEightNearestSorted)
{
    // The same points serve for all insertions, since the place in the list depends on the
    // distance alone.
    const float segment[6] = { 0, 0, 0, 1, 0, 0 };
    struct Case
    {
        const char* name;
        std::vector<float> inserted;
        std::vector<float> expected;
    };
    // For 4.5 the place is 4 and three entries, 5, 6 and 7, move up over the 8. For 0.5 the place
    // is 0 and seven entries move. The 9 is not below the last entry of a full list and changes
    // nothing.
    const Case cases[] = {
        { "out of order", { 3, 1, 2 }, { 1, 2, 3 } },
        { "equal distances go behind", { 2, 2, 1 }, { 1, 2, 2 } },
        { "a ninth nearer wall pushes the farthest out", { 1, 2, 3, 4, 5, 6, 7, 8, 0.5f }, { 0.5f, 1, 2, 3, 4, 5, 6, 7 } },
        { "a ninth farther wall is dropped", { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "a ninth wall in the middle", { 1, 2, 3, 4, 5, 6, 7, 8, 4.5f }, { 1, 2, 3, 4, 4.5f, 5, 6, 7 } },
    };
    for (const Case& c : cases)
    {
        dtLocalBoundary boundary;
        for (float d : c.inserted)
            boundary.addSegment(d, segment);
        EXPECT_EQ(BoundaryDistances(boundary), c.expected) << c.name;
    }
}

TEST(DetourLocalBoundary, WallsAroundAnAgent)
{
    NavMeshFixtureOptions options;
    std::vector<uint8_t> set;
    // Square (1, 1) has area 1.
    ASSERT_TRUE(BuildNavMeshSet(MakeNavMeshFixtureParams(options, 1, 64), { MakeNavMeshPictureTile(options, 0, 0, 0, { "####", "#1##", "####", "####" }) }, set));
    QueriedMesh mesh(set);
    ASSERT_TRUE(mesh.Ready());
    // The middle of square (0, 1): all four of its sides are 0.5 away, within the range of 0.6, so
    // what counts as a wall depends on the filter and not on distance.
    const float pos[3] = { 0.5f, 0.0f, 1.5f };
    const dtPolyRef ref = mesh.Poly(0.5f, 0.0f, 1.5f);

    // Everything passable: only the border at x = 0 is within 0.6.
    dtLocalBoundary boundary;
    boundary.update(ref, pos, 0.6f, mesh.query, &mesh.filter);
    ExpectPoint(boundary.getCenter(), 0.5f, 0.0f, 1.5f, "centre");
    ASSERT_EQ(boundary.getSegmentCount(), 1);
    // Distances are squared: 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(boundary.getSegmentDistance(0), 0.25f);
    EXPECT_FLOAT_EQ(boundary.getSegment(0)[0], 0.0f);

    // Area 1 excluded: the portal into square (1, 1) is a wall too.
    dtQueryFilter noArea1;
    // The filter works on polygon flags, so the area is shut out by clearing bit 1 of the flags it
    // accepts.
    noArea1.setIncludeFlags(~(1u << 1));
    boundary.update(ref, pos, 0.6f, mesh.query, &noArea1);
    ASSERT_EQ(boundary.getSegmentCount(), 2);
    // Both walls lie at 0.25, and a wall as far away as the last entry goes behind it. The border,
    // found first, therefore stays at index 0 and the portal follows at 1.
    EXPECT_FLOAT_EQ(boundary.getSegmentDistance(1), 0.25f);
    EXPECT_FLOAT_EQ(boundary.getSegment(1)[0], 1.0f);
    EXPECT_FLOAT_EQ(boundary.getSegment(1)[3], 1.0f);

    // Polygon 0: empty, centre at the largest float so that the next frame refreshes it.
    boundary.update(0, pos, 0.6f, mesh.query, &mesh.filter);
    EXPECT_EQ(boundary.getSegmentCount(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boundary.getCenter()[i], FLT_MAX);
}

TEST(DetourProximityGrid, CapacityAndBuckets)
{
    dtProximityGrid* grid = dtAllocProximityGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->init(100000));
    // The pool stops at 65535, the largest 16-bit value, however many items are asked for. The
    // bucket counts are the next powers of two: 65536 for that pool and 128 for 100.
    EXPECT_EQ(grid->getPoolSize(), 65535);
    EXPECT_EQ(grid->getBucketsSize(), 65536);
    // The same grid is set up again, smaller, without being freed first.
    ASSERT_TRUE(grid->init(100));
    EXPECT_EQ(grid->getPoolSize(), 100);
    EXPECT_EQ(grid->getBucketsSize(), 128);
    // The lower bounds lie above the upper ones, which marks a grid with no occupied cell.
    const int empty[4] = { 65535, 65535, -65535, -65535 };
    EXPECT_EQ(std::vector<int>(grid->getBounds(), grid->getBounds() + 4), std::vector<int>(empty, empty + 4));
    dtFreeProximityGrid(grid);
    dtFreeProximityGrid(nullptr);

    // A full pool leaves a box partly inserted.
    dtProximityGrid small;
    ASSERT_TRUE(small.init(2));
    const float threeCells[4] = { 0.5f, 0.5f, 2.5f, 0.5f };
    // The pool has room for two of the three cells, and the item count shows how many entries were
    // made, not how many boxes were added.
    small.addItem(1, threeCells);
    EXPECT_EQ(small.getItemCount(), 2);
}

TEST(DetourProximityGrid, QueriesReturnEachIdOnce)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    // With cells of size 1, id 7 falls into cells (0, 0) and (1, 0) and id 9 into (3, 3) alone.
    grid.resetCellSize(1.0f, 1.0f);
    const float twoCells[4] = { 0.5f, 0.5f, 1.5f, 0.5f };
    const float other[4] = { 3.2f, 3.2f, 3.4f, 3.4f };
    grid.addItem(7, twoCells);
    grid.addItem(9, other);

    struct Case
    {
        const char* name;
        float box[4];
        std::vector<uint16_t> expected;
    };
    // Matching goes by cell, not by the exact box: the second query ends at 0.3 and does not touch
    // the box of id 7 at 0.5, yet finds it because they share cell (1, 0). The first query meets
    // id 7 in two cells and must still report it once.
    const Case cases[] = {
        { "both cells of the box", { 0.5f, 0.5f, 1.5f, 0.5f }, { 7 } },
        { "one of its cells", { 1.2f, 0.2f, 1.3f, 0.3f }, { 7 } },
        { "everything", { -5, -5, 5, 5 }, { 7, 9 } },
        { "outside every occupied cell", { 10, 10, 11, 11 }, {} },
        { "an empty cell inside the bounds", { 2.2f, 2.2f, 2.3f, 2.3f }, {} },
    };
    for (const Case& c : cases)
    {
        uint16_t ids[16];
        const int count = grid.queryItems(c.box, ids, 16, 0);
        EXPECT_EQ(std::vector<uint16_t>(ids, ids + count), c.expected) << c.name;
    }

    // Cells of larger size: the same box falls in one cell.
    grid.resetCellSize(4.0f, 4.0f);
    EXPECT_EQ(grid.getItemCount(), 0);
    grid.addItem(3, twoCells);
    EXPECT_EQ(grid.getItemCount(), 1);
}

TEST(DetourProximityGrid, WalkFlagsChooseWhichIdsFitTheMaximum)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    grid.resetCellSize(1.0f, 1.0f);
    // One id per cell of a 3 x 3 block: id = 10 * row + column.
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 3; ++x)
        {
            const float box[4] = { x + 0.5f, y + 0.5f, x + 0.5f, y + 0.5f };
            grid.addItem((uint16_t)(10 * y + x), box);
        }
    }
    const float all[4] = { 0.0f, 0.0f, 2.9f, 2.9f };
    // Bit 1 walks the columns from the right and bit 2 walks the rows from the far end. With flags
    // 3 the walk starts at row 2, column 2, and gives 22, then 21.
    const struct
    {
        int flags;
        std::vector<uint16_t> firstTwo;
    } cases[] = { { 0, { 0, 1 } }, { 1, { 2, 1 } }, { 2, { 20, 21 } }, { 3, { 22, 21 } } };
    for (const auto& c : cases)
    {
        // Room for two of the nine ids, so the result shows where the walk began and which way it
        // went.
        uint16_t ids[2];
        const int count = grid.queryItems(all, ids, 2, c.flags);
        EXPECT_EQ(std::vector<uint16_t>(ids, ids + count), c.firstTwo) << "flags " << c.flags;
    }
}
