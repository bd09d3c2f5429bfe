// Tests of the surface queries: both raycasts against walls whose positions are known, across a
// tile border that only part of an edge shares and into excluded polygons; moving along the
// surface; the nearest wall and its refusals; wall segments with their portals; the local
// neighbourhood; a connection's height; and collecting polygons up to a capacity.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "External/Recast/Detour/Source/DetourQueryTestFixture.h"

namespace
{
// Tile (0, 0) a full 4 x 4 grid; tile (1, 0) one row of squares squeezed to z = 0..0.5, so the
// border edge of square 3 of tile (0, 0) is shared only over its southern half.
std::vector<uint8_t> HalfSharedBorderSet()
{
    NavMeshFixtureOptions options;
    NavMeshTileInput squeezed = MakeNavMeshPictureTile(options, 1, 0, 0, { "####" });
    // The number of cells in one world unit, rounded to the nearest, because the tile input stores
    // its vertices as whole cells.
    const uint16_t oneUnit = (uint16_t)(1.0f / options.cellSize + 0.5f);
    // Vertices are x, y, z triples, so starting at 2 and stepping by 3 touches z alone. The row's
    // northern vertices move from one unit to half of one, while its southern ones stay at 0.
    for (size_t v = 2; v < squeezed.verts.size(); v += 3)
        if (squeezed.verts[v] == oneUnit)
            squeezed.verts[v] = (uint16_t)(oneUnit / 2);
    std::vector<uint8_t> set;
    BuildNavMeshSet(MakeNavMeshFixtureParams(options, 2, 64), { MakeNavMeshPictureTile(options, 0, 0, 0, std::vector<std::string>(4, "####")), squeezed }, set);
    return set;
}

// A 4 x 4 grid with squares of area 1 where the picture says.
std::vector<uint8_t> GridWithAreas(const std::vector<std::string>& rows)
{
    // The first string is the row z = 0..1 and the first character the square x = 0..1, so a 1 as
    // second character of the second row covers (1.5, 1.5).
    NavMeshFixtureOptions options;
    std::vector<uint8_t> set;
    BuildNavMeshSet(MakeNavMeshFixtureParams(options, 1, 64), { MakeNavMeshPictureTile(options, 0, 0, 0, rows) }, set);
    return set;
}

// The ground is at height 0 west of x = 4 and at 1 from there on. In the picture that uses it the
// squares end at x = 3 and resume at x = 5, so the step falls into the gap and the squares stay
// flat.
float IslandStep(float x, float)
{
    return x < 4.0f ? 0.0f : 1.0f;
}

// The preset values are ones a ray in these tests does not produce, so an output that was left
// alone can be told from one that was written.
struct RayResult
{
    dtStatus status = 0;
    float t = -1.0f;
    float hit[3] = { 42.0f, 42.0f, 42.0f };
    float normal[3] = { 9.0f, 9.0f, 9.0f };
    std::vector<dtPolyRef> visited;
};

// Starts in the polygon found at the start position and keeps as many references as the query
// reported; the 32 places exceed the 16 squares of a full grid.
RayResult Raycast(QueriedMesh& mesh, const float* start, const float* end)
{
    RayResult result;
    dtPolyRef visited[32];
    int count = 0;
    result.status = mesh.query->raycast(mesh.Poly(start[0], start[1], start[2]), start, end, &mesh.filter, &result.t, result.hit, result.normal, visited, &count, 32);
    result.visited.assign(visited, visited + count);
    return result;
}
}

// The ray runs just beside the diagonal: at x = 1 it is at z = 0.983, so it passes next to the
// grid corners, not through them. Squares are numbered row by row from the south-west, which makes
// the first 0 and the last, at (3.5, 3.4), 15.
TEST(DetourSurfaceQueries, RayEndingOnTheMeshHitsNothing)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 0.5f, 0.0f, 0.5f }, end[3] = { 3.5f, 0.0f, 3.4f };
    const RayResult ray = Raycast(mesh, start, end);
    EXPECT_EQ(ray.status, kDtSuccess);
    EXPECT_EQ(ray.t, FLT_MAX);
    ExpectPoint(ray.hit, 42.0f, 42.0f, 42.0f, "hit position untouched");
    ExpectPoint(ray.normal, 0.0f, 0.0f, 0.0f, "no normal");
    ASSERT_GE(ray.visited.size(), 4u);
    EXPECT_EQ(mesh.Index(ray.visited.front()), 0u);
    EXPECT_EQ(mesh.Index(ray.visited.back()), 15u);
}

// The fractions follow from the distance to the wall. East head on: 1.8 of 4 units is 0.45.
// Slanting: 1.8 of 3 in x is 0.6, which puts z at 2.2 + 0.6 = 2.8. South: 1.5 of 4 is 0.375.
// North: 1 of 2 is 0.5, with x at 2.5 - 1 = 1.5. The normals point back onto the mesh.
TEST(DetourSurfaceQueries, HitFractionsMatchTheWalls)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const struct
    {
        const char* name;
        float start[3], end[3];
        float t;
        float hit[3], normal[3];
    } cases[] = {
        { "east wall head on", { 2.2f, 0, 2.2f }, { 6.2f, 0, 2.2f }, 0.45f, { 4, 0, 2.2f }, { -1, 0, 0 } },
        { "east wall slanting", { 2.2f, 0, 2.2f }, { 5.2f, 0, 3.2f }, 0.6f, { 4, 0, 2.8f }, { -1, 0, 0 } },
        { "south wall", { 1.5f, 0, 1.5f }, { 1.5f, 0, -2.5f }, 0.375f, { 1.5f, 0, 0 }, { 0, 0, 1 } },
        { "north wall", { 2.5f, 0, 3.0f }, { 0.5f, 0, 5.0f }, 0.5f, { 1.5f, 0, 4 }, { 0, 0, -1 } },
    };
    for (const auto& c : cases)
    {
        const RayResult ray = Raycast(mesh, c.start, c.end);
        EXPECT_EQ(ray.status, kDtSuccess) << c.name;
        EXPECT_NEAR(ray.t, c.t, 1e-5f) << c.name;
        ExpectPoint(ray.hit, c.hit[0], c.hit[1], c.hit[2], c.name);
        ExpectPoint(ray.normal, c.normal[0], c.normal[1], c.normal[2], c.name);

        float t = -1.0f, normal[3];
        // Preset to something other than 0, so the check below proves that a plain wall writes 0.
        uint32_t blocking = 7;
        const dtPolyRef startRef = mesh.Poly(c.start[0], c.start[1], c.start[2]);
        // Both raycasts must agree on the fraction and the normal; the cost and height outputs are
        // left out as null.
        EXPECT_EQ(mesh.query->simpleRaycast(startRef, c.start, c.end, &mesh.filter, &t, normal, &blocking, nullptr, nullptr), kDtSuccess) << c.name;
        EXPECT_NEAR(t, c.t, 1e-5f) << c.name;
        ExpectPoint(normal, c.normal[0], c.normal[1], c.normal[2], std::string("simple ") + c.name);
        EXPECT_EQ(blocking, 0u) << c.name;
    }
}

// Both rays leave square 3 through the same edge at x = 4. At z = 0.25 the neighbour shares it and
// the ray goes on into the second tile; at z = 0.75 nothing lies beyond, and the ray stops after
// 0.5 of 2.5 units, a fraction of 0.2.
TEST(DetourSurfaceQueries, RayCrossesATileBorderOnlyWhereTheNeighbourSharesTheEdge)
{
    QueriedMesh mesh(HalfSharedBorderSet());
    ASSERT_TRUE(mesh.Ready());
    const float throughStart[3] = { 3.5f, 0, 0.25f }, throughEnd[3] = { 6.0f, 0, 0.25f };
    const RayResult through = Raycast(mesh, throughStart, throughEnd);
    EXPECT_EQ(through.t, FLT_MAX);
    ASSERT_GE(through.visited.size(), 2u);
    EXPECT_EQ(mesh.Slot(through.visited.back()), 1u);

    const float blockedStart[3] = { 3.5f, 0, 0.75f }, blockedEnd[3] = { 6.0f, 0, 0.75f };
    const RayResult blocked = Raycast(mesh, blockedStart, blockedEnd);
    EXPECT_NEAR(blocked.t, 0.2f, 1e-5f);
    ExpectPoint(blocked.hit, 4.0f, 0.0f, 0.75f, "wall beside the portal");
    ExpectPoint(blocked.normal, -1.0f, 0.0f, 0.0f, "wall beside the portal");
    ASSERT_EQ(blocked.visited.size(), 1u);
}

// The ray runs east along z = 1.5 and meets the square of area 1 at x = 1. The same ray is cast
// with that square let in and shut out, to compare cost, flags and stopping point.
TEST(DetourSurfaceQueries, RaysStopAtPolygonsTheFilterExcludes)
{
    QueriedMesh mesh(GridWithAreas({ "####", "#1##", "####", "####" }));
    ASSERT_TRUE(mesh.Ready());
    const float start[3] = { 0.5f, 0, 1.5f }, end[3] = { 3.5f, 0, 1.5f };
    const dtPolyRef startRef = mesh.Poly(start[0], start[1], start[2]);
    const dtPolyRef excludedRef = mesh.Poly(1.5f, 0, 1.5f);

    // Everything let in: the ray runs through at the area costs.
    mesh.filter.setAreaCost(1, 3.0f);
    float t = 0, cost = 0, height = 7.0f;
    uint32_t blocking = 9;
    ASSERT_EQ(mesh.query->simpleRaycast(startRef, start, end, &mesh.filter, &t, nullptr, &blocking, &cost, &height), kDtSuccess);
    EXPECT_EQ(t, 1.0f);
    // Three units in all: two over squares of cost 1 and one over the square of cost 3.
    EXPECT_NEAR(cost, 2.0f + 3.0f, 1e-5f);

    // Takes out the flag that squares of area 1 carry, bit 1, and leaves the other bits set.
    mesh.filter.setIncludeFlags(~(1u << 1));
    float normal[3];
    ASSERT_EQ(mesh.query->simpleRaycast(startRef, start, end, &mesh.filter, &t, normal, &blocking, &cost, &height), kDtSuccess);
    // The edge at x = 1 lies 0.5 into a ray 3 units long.
    EXPECT_NEAR(t, 0.5f / 3.0f, 1e-5f);
    EXPECT_EQ(blocking, 1u << 1);
    EXPECT_EQ(cost, FLT_MAX);
    ExpectPoint(normal, -1.0f, 0.0f, 0.0f, "edge into the excluded square");
    // The height comes from the square in front of the excluded one; it was preset to 7, so 0
    // shows it was written.
    EXPECT_EQ(height, 0.0f);

    // raycast treats the excluded square as a wall too, but has no output for its flags.
    const RayResult ray = Raycast(mesh, start, end);
    EXPECT_NEAR(ray.t, 0.5f / 3.0f, 1e-5f);
    ExpectPoint(ray.hit, 1.0f, 0.0f, 1.5f, "edge into the excluded square");

    // A start the filter excludes blocks at once.
    const float inside[3] = { 1.5f, 0, 1.5f };
    ASSERT_EQ(mesh.query->simpleRaycast(excludedRef, inside, end, &mesh.filter, &t, normal, &blocking, &cost, nullptr), kDtSuccess);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(blocking, 1u << 1);
    // Reference 0 names no polygon and is refused as a bad parameter, unlike the excluded start
    // above, which is a success with t = 0.
    EXPECT_EQ(mesh.query->simpleRaycast(0, inside, end, &mesh.filter, &t, normal, &blocking, &cost, nullptr), kDtFailure | kDtInvalidParam);
}

// The first case ends outside the grid and must slide to the nearest point of the east edge,
// through squares 10 and 11. The second ends inside square 15; its route is left open by an empty
// list, and the last polygon alone is checked.
TEST(DetourSurfaceQueries, MoveAlongSurfaceStopsAtTheNearestWallPoint)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const struct
    {
        const char* name;
        float start[3], end[3];
        float result[3];
        std::vector<uint32_t> visited;
    } cases[] = {
        { "past the east wall", { 2.2f, 0, 2.2f }, { 6.0f, 0, 2.5f }, { 4.0f, 0, 2.5f }, { 10, 11 } },
        // Inside a reachable square the end comes back as it is, height included.
        { "to a square of the grid", { 0.5f, 0, 0.5f }, { 3.5f, 0.3f, 3.5f }, { 3.5f, 0.3f, 3.5f }, {} },
    };
    for (const auto& c : cases)
    {
        float result[3];
        dtPolyRef visited[16];
        int count = 0;
        EXPECT_EQ(mesh.query->moveAlongSurface(mesh.Poly(c.start[0], c.start[1], c.start[2]), c.start, c.end, &mesh.filter, result, visited, &count, 16), kDtSuccess)
            << c.name;
        // Compared exactly, without a tolerance: an end inside a polygon must come back bit for
        // bit, and the wall point must land on the given coordinates.
        EXPECT_EQ(result[0], c.result[0]) << c.name;
        EXPECT_EQ(result[1], c.result[1]) << c.name;
        EXPECT_EQ(result[2], c.result[2]) << c.name;
        ASSERT_GT(count, 0) << c.name;
        if (!c.visited.empty())
        {
            std::vector<uint32_t> indices;
            for (int i = 0; i < count; ++i)
                indices.push_back(mesh.Index(visited[i]));
            EXPECT_EQ(indices, c.visited) << c.name;
        }
        else
            EXPECT_EQ(mesh.Index(visited[count - 1]), 15u) << c.name;
    }

    // Room for one visited polygon, and a start the filter excludes.
    const float start[3] = { 2.2f, 0, 2.2f }, end[3] = { 6.0f, 0, 2.5f };
    float result[3];
    dtPolyRef visited[1];
    int count = 0;
    const dtPolyRef startRef = mesh.Poly(2.2f, 0, 2.2f);
    // The path needs two entries, 10 and 11. With room for one the move still succeeds, and the
    // detail bit tells of the shortened list.
    EXPECT_EQ(mesh.query->moveAlongSurface(startRef, start, end, &mesh.filter, result, visited, &count, 1), kDtSuccess | kDtBufferTooSmall);
    EXPECT_EQ(count, 1);
    // With no flags included no square passes, so the start itself is refused, and the failure
    // carries no detail bit.
    mesh.filter.setIncludeFlags(0);
    EXPECT_EQ(mesh.query->moveAlongSurface(startRef, start, end, &mesh.filter, result, visited, &count, 1), kDtFailure);
}

// The walls lie 0.2, 0.3 and 0.1 from the positions. In the last case the excluded square north of
// z = 2 acts as the wall: the normal points away from it, and its flags are reported where a
// border gives 0.
TEST(DetourSurfaceQueries, FindEdgeReportsTheNearestWall)
{
    QueriedMesh mesh(GridWithAreas({ "####", "####", "#1##", "####" }));
    ASSERT_TRUE(mesh.Ready());
    const struct
    {
        const char* name;
        float pos[3];
        uint32_t includeFlags;
        float edge[3], normal[3];
        uint32_t flags;
    } cases[] = {
        { "border to the north", { 2.2f, 0, 3.8f }, 0xffffffffu, { 2.2f, 0, 4.0f }, { 0, 0, -1 }, 0 },
        { "border to the west", { 0.3f, 0, 1.5f }, 0xffffffffu, { 0.0f, 0, 1.5f }, { 1, 0, 0 }, 0 },
        { "square of an excluded area", { 1.5f, 0, 1.9f }, ~(1u << 1), { 1.5f, 0, 2.0f }, { 0, 0, -1 }, 1u << 1 },
    };
    for (const auto& c : cases)
    {
        mesh.filter.setIncludeFlags(c.includeFlags);
        // Preset so that the expected 0 of a border must have been written by the query.
        uint32_t flags = 99;
        float normal[3], edge[3];
        EXPECT_EQ(mesh.query->findEdge(mesh.Poly(c.pos[0], c.pos[1], c.pos[2]), c.pos, &mesh.filter, &flags, normal, edge), kDtSuccess) << c.name;
        ExpectPoint(edge, c.edge[0], c.edge[1], c.edge[2], c.name);
        ExpectPoint(normal, c.normal[0], c.normal[1], c.normal[2], c.name);
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

// Three refusals: a start the filter excludes, reference 0, and a node pool too small to reach a
// wall. They share one set of outputs, checked at the end, because findEdge writes them after its
// last chance to fail.
TEST(DetourSurfaceQueries, FindEdgeFailsWithoutAWallToReport)
{
    uint32_t flags = 99;
    float normal[3] = { 5, 5, 5 }, edge[3] = { 5, 5, 5 };
    const float pos[3] = { 1.5f, 0, 1.5f };
    {
        // The start itself excluded: it is popped as the wall but no edge led into it.
        QueriedMesh mesh(MakeNavMeshQuadGridSet());
        ASSERT_TRUE(mesh.Ready());
        const dtPolyRef startRef = mesh.Poly(1.5f, 0, 1.5f);
        mesh.filter.setIncludeFlags(0);
        EXPECT_EQ(mesh.query->findEdge(startRef, pos, &mesh.filter, &flags, normal, edge), kDtFailure);
        EXPECT_EQ(mesh.query->findEdge(0, pos, &mesh.filter, &flags, normal, edge), kDtFailure);
    }
    {
        // One node: the start; none is left for its neighbours and the open list runs dry.
        QueriedMesh mesh(MakeNavMeshQuadGridSet(), 1);
        ASSERT_TRUE(mesh.Ready());
        EXPECT_EQ(mesh.query->findEdge(mesh.Poly(1.5f, 0, 1.5f), pos, &mesh.filter, &flags, normal, edge), kDtFailure);
    }
    EXPECT_EQ(flags, 99u);
    ExpectPoint(edge, 5, 5, 5, "outputs untouched");
}

// Square 3 has a border without a tile to the south, two neighbours in its own tile and an east
// edge shared over half its length, so one polygon covers the kinds of edge the query tells apart.
TEST(DetourSurfaceQueries, WallSegmentsSplitAPartlySharedBorderEdge)
{
    QueriedMesh mesh(HalfSharedBorderSet());
    ASSERT_TRUE(mesh.Ready());
    const dtPolyRef square = mesh.Poly(3.5f, 0, 0.5f);
    const dtPolyRef beyond = mesh.Poly(4.5f, 0, 0.25f);
    float segments[8 * 6];
    dtPolyRef refs[8];
    int count = 0;

    // Edges in the order south (on the tile's side, no tile beyond), west, north, east. Walls
    // only: the south edge and the northern half of the east edge.
    ASSERT_EQ(mesh.query->getPolyWallSegments(square, &mesh.filter, segments, nullptr, &count, 8), kDtSuccess);
    ASSERT_EQ(count, 2);
    ExpectPoint(&segments[0], 4.0f, 0, 0.0f, "south wall");
    ExpectPoint(&segments[3], 3.0f, 0, 0.0f, "south wall");
    ExpectPoint(&segments[6], 4.0f, 0, 1.0f, "east wall from the north corner");
    // The edge runs from north to south, and the shared part starts at byte 127 of 255. That is
    // why the limit is z = 1 - 127 / 255, about 0.502, and not exactly 0.5.
    ExpectPoint(&segments[9], 4.0f, 0, 1.0f - 127.0f / 255.0f, "east wall to the portal");

    // With references: the west and north neighbours, and on the east edge the portal before
    // the wall beside it.
    ASSERT_EQ(mesh.query->getPolyWallSegments(square, &mesh.filter, segments, refs, &count, 8), kDtSuccess);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(refs[0], 0u);
    EXPECT_EQ(refs[1], mesh.Poly(2.5f, 0, 0.5f));
    EXPECT_EQ(refs[2], mesh.Poly(3.5f, 0, 1.5f));
    EXPECT_EQ(refs[3], beyond);
    ExpectPoint(&segments[3 * 6], 4.0f, 0, 1.0f - 127.0f / 255.0f, "portal");
    ExpectPoint(&segments[3 * 6 + 3], 4.0f, 0, 0.0f, "portal");
    EXPECT_EQ(refs[4], 0u);

    // Room for three keeps the south, west and north edges; the portal and the wall beside it on
    // the east edge are dropped, and the count stays at three.
    ASSERT_EQ(mesh.query->getPolyWallSegments(square, &mesh.filter, segments, refs, &count, 3), kDtSuccess | kDtBufferTooSmall);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(mesh.query->getPolyWallSegments(0, &mesh.filter, segments, refs, &count, 3), kDtFailure | kDtInvalidParam);
}

TEST(DetourSurfaceQueries, LocalNeighbourhoodTakesThePortalsWithinTheRadius)
{
    QueriedMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_TRUE(mesh.Ready());
    const float center[3] = { 1.5f, 0, 1.5f };
    const struct
    {
        float radius;
        int capacity;
        dtStatus status;
        std::vector<uint32_t> polys;
    } cases[] = {
        { 0.6f, 16, kDtSuccess, { 5, 4, 9, 6, 1 } },
        { 0.8f, 16, kDtSuccess, { 5, 4, 9, 6, 1, 8, 0, 10, 2 } },
        { 0.6f, 3, kDtSuccess | kDtBufferTooSmall, { 5, 4, 9 } },
    };
    for (const auto& c : cases)
    {
        dtPolyRef found[16], parents[16];
        int count = 0;
        EXPECT_EQ(mesh.query->findLocalNeighbourhood(mesh.Poly(1.5f, 0, 1.5f), center, c.radius, &mesh.filter, found, parents, &count, c.capacity), c.status)
            << c.radius;
        std::vector<uint32_t> indices;
        for (int i = 0; i < count; ++i)
            indices.push_back(mesh.Index(found[i]));
        EXPECT_EQ(indices, c.polys) << c.radius;
        // The start has no parent. The next four entries are the direct neighbours of square 5,
        // which must name it as theirs.
        EXPECT_EQ(parents[0], 0u);
        for (int i = 1; i < count && i < 5; ++i)
            EXPECT_EQ(mesh.Index(parents[i]), 5u) << c.radius;
    }
}

// Two islands, at heights 0 and 1, joined by an off-mesh connection from x = 2.5 to x = 5.5. The
// height asked for on the connection lies between those of its ends, in proportion to the
// distances from them.
TEST(DetourSurfaceQueries, ConnectionHeightFollowsTheDistanceToItsEnds)
{
    NavMeshFixtureOptions options;
    options.squaresPerTile = 8;
    options.heightAt = &IslandStep;
    NavMeshTileInput tile = MakeNavMeshPictureTile(options, 0, 0, 0, { "###..###", "###..###" });
    const float low[3] = { 2.5f, 0, 0.5f }, high[3] = { 5.5f, 1.0f, 0.5f };
    tile.connections.push_back(MakeNavMeshConnection(low, high, 0.5f, true));
    std::vector<uint8_t> set;
    ASSERT_TRUE(BuildNavMeshSet(MakeNavMeshFixtureParams(options, 1, 64), { tile }, set));
    QueriedMesh mesh(set);
    ASSERT_TRUE(mesh.Ready());
    const dtMeshTile* meshTile = mesh.Mesh().getTile(0);
    // Connections are stored behind the ground polygons of the tile, so the first one has the
    // index offMeshBase.
    const dtPolyRef connection = mesh.Mesh().getPolyRefBase(meshTile) | (dtPolyRef)meshTile->header->offMeshBase;

    // A third of the way along, in distance: a third of the way up.
    const float onThird[3] = { 3.5f, 1.0f / 3.0f, 0.5f };
    float height = -1.0f;
    EXPECT_EQ(mesh.query->getPolyHeight(connection, onThird, &height), kDtSuccess);
    EXPECT_NEAR(height, 1.0f / 3.0f, 1e-5f);
    // This point is off the line: 2.5 from the low end and about 1.12 from the high one, which
    // puts the height near 2.5 / 3.62 = 0.69. The test asks for a value between 0.5 and 1.
    const float nearerTheTop[3] = { 5.0f, 0.0f, 0.5f };
    EXPECT_EQ(mesh.query->getPolyHeight(connection, nearerTheTop, &height), kDtSuccess);
    EXPECT_GT(height, 0.5f);
    EXPECT_LT(height, 1.0f);
    // The tile has no polygon at that index, so the reference does not resolve.
    EXPECT_EQ(mesh.query->getPolyHeight(connection + 7, onThird, &height), kDtFailure | kDtInvalidParam);
}

// The detail bit reports a full buffer, even if nothing was left out: 16 squares in 16 places set
// it, and one place more gives a plain success. The same holds for the 15 squares left once the
// one of area 1 is excluded.
TEST(DetourSurfaceQueries, QueryPolygonsReportsAFullBuffer)
{
    QueriedMesh mesh(GridWithAreas({ "####", "#1##", "####", "####" }));
    ASSERT_TRUE(mesh.Ready());
    // The box spans -1 to 5 in x and z and so covers the whole 4 x 4 grid.
    const float center[3] = { 2, 0, 2 }, extents[3] = { 3, 1, 3 };
    const struct
    {
        uint32_t includeFlags;
        int capacity;
        int count;
        dtStatus status;
    } cases[] = {
        { 0xffffffffu, 16, 16, kDtSuccess | kDtBufferTooSmall },
        { 0xffffffffu, 17, 16, kDtSuccess },
        { 0xffffffffu, 5, 5, kDtSuccess | kDtBufferTooSmall },
        { 1u, 15, 15, kDtSuccess | kDtBufferTooSmall },
        { 1u, 16, 15, kDtSuccess },
    };
    for (const auto& c : cases)
    {
        mesh.filter.setIncludeFlags(c.includeFlags);
        dtPolyRef polys[17];
        int count = -1;
        EXPECT_EQ(mesh.query->queryPolygons(center, extents, &mesh.filter, polys, &count, c.capacity), c.status) << c.capacity;
        EXPECT_EQ(count, c.count) << c.capacity;
    }
}
