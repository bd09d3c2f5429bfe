// Tests of carving one tile: the carve shapes' planes, the hole's size and height reach, border
// codes and off-mesh connections after the conversion, height-mesh detail, the refusals, and the
// structural validation every carved tile passes.
#include "Runtime/NavMesh/NavMeshTileCarving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/CarvedTileTestUtility.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
// Cuts box obstacles out of small fixture meshes and examines the tile that results. An Obstacle
// is turned into carve data by CarveData, and Carve adds the world bounds and calls
// CarveNavMeshTile on one slot. A successful carve replaces the tile's data, so the tests fetch
// the tile again from its slot before they read polygons or vertices. ExpectValid then checks the
// structure of the new data, and the rest of each test looks at coverage, edges, connections or
// detail triangles.
const float kRadiansPerDegree = 3.14159265f / 180.0f;

// The size is measured from the centre outwards, so 0.5 at scale 1 is a box one unit wide.
struct Obstacle
{
    Vector3f position;
    Vector3f size;
    float yawDegrees = 0.0f;
    Vector3f scale = Vector3f::one;
};

// The turn is about y only, so the box's y axis stays on the world's and only x and z can ever
// need bevels.
NavMeshCarveData CarveData(const Obstacle& obstacle)
{
    NavMeshCarveData data;
    data.transform.SetTRS(obstacle.position, EulerToQuaternion(Vector3f(0.0f, obstacle.yawDegrees * kRadiansPerDegree, 0.0f)), obstacle.scale);
    data.size = obstacle.size;
    return data;
}

// The three arrays are matched by index, so each obstacle adds one entry to each of them in the
// same pass.
CarveTileResult Carve(dtNavMesh& mesh, int slot, const std::vector<Obstacle>& obstacles)
{
    std::vector<Matrix4x4f> transforms;
    std::vector<Vector3f> sizes;
    std::vector<MinMaxAABB> bounds;
    for (const Obstacle& obstacle : obstacles)
    {
        const NavMeshCarveData data = CarveData(obstacle);
        transforms.push_back(data.transform);
        sizes.push_back(data.size);
        bounds.push_back(CalculateCarveBounds(data));
    }
    return CarveNavMeshTile(mesh.getTile(slot), &mesh, obstacles.size(), transforms.data(), sizes.data(), bounds.data());
}

void ExpectValid(const dtMeshTile* tile, const char* what)
{
    // Stops this helper before it reads the data of an empty slot. The calling test itself carries
    // on.
    ASSERT_NE(tile->header, nullptr) << what;
    EXPECT_EQ(dtValidateTileData(tile->data, tile->dataSize), kDtSuccess) << what;
}
}

TEST(NavMeshTileCarving, ABoxGetsSixPlanesAndTurnedAboutUpTenWhileAFlatAxisGivesNone)
{
    struct Case
    {
        const char* name;
        Obstacle obstacle;
        size_t planes;
    };
    // A bevel pair is added for a world axis when no box axis has a cosine above 0.9848 with it.
    // At 45 degrees the cosine is 0.707, so x and z get a pair each: 6 + 2 + 2 = 10. At 5 degrees
    // it is 0.996 and the 6 face planes are enough. A zero scale gives an axis of no length, and
    // with it no planes at all.
    const Case cases[] = {
        { "axis-aligned", { Vector3f(2, 0, 2), Vector3f(0.5f, 1, 0.5f) }, 6 },
        { "45 degrees about y", { Vector3f(2, 0, 2), Vector3f(0.5f, 1, 0.5f), 45.0f }, 10 },
        { "5 degrees about y", { Vector3f(2, 0, 2), Vector3f(0.5f, 1, 0.5f), 5.0f }, 6 },
        { "zero scale along z", { Vector3f(2, 0, 2), Vector3f(0.5f, 1, 0.5f), 0.0f, Vector3f(1, 1, 0) }, 0 },
    };
    for (const Case& c : cases)
    {
        const NavMeshCarveData data = CarveData(c.obstacle);
        DynamicMesh::Hull planes(kMemNavigation);
        EXPECT_EQ(CalculateCarveHull(planes, data.transform, data.size, CalculateCarveBounds(data), Vector3f(2, 2, 2), 2.0f, 0.5f), c.planes != 0) << c.name;
        EXPECT_EQ(planes.size(), c.planes) << c.name;
    }

    NavMeshFixtureMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_NE(mesh.mesh, nullptr);
    const dtTileRef before = mesh.mesh->getTileRef(mesh.mesh->getTile(0));
    // The flat box yields no hull, so there is nothing to clip with and the tile is not swapped.
    // That is why its reference is still the same afterwards.
    EXPECT_EQ(Carve(*mesh.mesh, 0, { cases[3].obstacle }), kCarveTileUnchanged);
    EXPECT_EQ(mesh.mesh->getTileRef(mesh.mesh->getTile(0)), before);
    EXPECT_TRUE(TileGroundCovers(mesh.mesh->getTile(0), 2.1f, 2.1f));
}

TEST(NavMeshTileCarving, TheHoleIsTheBoxGrownByTheAgentRadius)
{
    NavMeshFixtureMesh mesh(MakeNavMeshQuadGridSet());
    ASSERT_NE(mesh.mesh, nullptr);
    // Half width 0.5 and radius 0.5: the hole spans 1 to 3 in x and z.
    ASSERT_EQ(Carve(*mesh.mesh, 0, { { Vector3f(2, 0.5f, 2), Vector3f(0.5f, 1, 0.5f) } }), kCarveTileCarved);
    const dtMeshTile* tile = mesh.mesh->getTile(0);
    ExpectValid(tile, "carved");
    // Positions inside the hole's span of 1 to 3. Each is paired with points 0.015 to either side
    // of an edge, so a hole that is off by more than that fails on one side or the other.
    const float across[] = { 1.07f, 2.03f, 2.93f };
    for (float along : across)
    {
        EXPECT_TRUE(TileGroundCovers(tile, 0.985f, along)) << along;
        EXPECT_FALSE(TileGroundCovers(tile, 1.015f, along)) << along;
        EXPECT_FALSE(TileGroundCovers(tile, 2.985f, along)) << along;
        EXPECT_TRUE(TileGroundCovers(tile, 3.015f, along)) << along;
        EXPECT_TRUE(TileGroundCovers(tile, along, 0.985f)) << along;
        EXPECT_FALSE(TileGroundCovers(tile, along, 1.015f)) << along;
        EXPECT_FALSE(TileGroundCovers(tile, along, 2.985f)) << along;
        EXPECT_TRUE(TileGroundCovers(tile, along, 3.015f)) << along;
    }
    // The carved tile carries no bounding volume tree, and the pointer and the node count have to
    // agree on that.
    EXPECT_EQ(tile->bvTree, nullptr);
    EXPECT_EQ(tile->header->bvNodeCount, 0);
}

TEST(NavMeshTileCarving, ABoxCutsTheGroundOnlyWithinTheAgentHeightAboveIt)
{
    struct Case
    {
        const char* name;
        float bottom;
        CarveTileResult result;
    };
    // Walkable height 2 over ground at height 0.
    const Case cases[] = { { "bottom at 1.9", 1.9f, kCarveTileCarved }, { "bottom at 2.1", 2.1f, kCarveTileUnchanged } };
    for (const Case& c : cases)
    {
        NavMeshFixtureMesh mesh(MakeNavMeshQuadGridSet());
        ASSERT_NE(mesh.mesh, nullptr);
        // The centre is half a unit above the bottom because the half height is 0.5. The hull
        // reaches 2 further down: from 1.9 it gets to -0.1 and cuts the ground, from 2.1 it stops
        // at 0.1 above it.
        EXPECT_EQ(Carve(*mesh.mesh, 0, { { Vector3f(2, c.bottom + 0.5f, 2), Vector3f(0.5f, 0.5f, 0.5f) } }), c.result) << c.name;
        EXPECT_EQ(TileGroundCovers(mesh.mesh->getTile(0), 2.03f, 2.03f), c.result == kCarveTileUnchanged) << c.name;
    }
}

TEST(NavMeshTileCarving, EdgesOnTheTileSidesCarryTheirBorderCodeAlsoOnPieces)
{
    NavMeshFixtureMesh mesh(MakeNavMeshSharedBorderSet());
    ASSERT_NE(mesh.mesh, nullptr);
    // Cuts the squares along the +x side of tile 0, next to tile 1.
    ASSERT_EQ(Carve(*mesh.mesh, 0, { { Vector3f(3.5f, 0.5f, 2), Vector3f(0.1f, 1, 0.1f) } }), kCarveTileCarved);
    const dtMeshTile* tile = mesh.mesh->getTile(0);
    ExpectValid(tile, "carved");
    int onPlusX = 0, onMinusZ = 0;
    float plusXLength = 0.0f;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const float* a = &tile->verts[poly.verts[k] * 3];
            const float* b = &tile->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
            // The comparison is exact on purpose: vertices on the tile's side must come back from
            // the conversion at precisely 4, or the edge would not be recognised as lying on the
            // border.
            if (a[0] == 4.0f && b[0] == 4.0f)
            {
                // In Detour the high bit marks an edge on the tile's border and the low bits give
                // the side, 0 for +x and 6 for -z. Pieces of a cut polygon must keep this code,
                // since links to the next tile are made from it.
                EXPECT_EQ(poly.neis[k], 0x8000) << "polygon " << i << " edge " << k;
                ++onPlusX;
                plusXLength += std::fabs(a[2] - b[2]);
            }
            else if (a[2] == 0.0f && b[2] == 0.0f)
            {
                EXPECT_EQ(poly.neis[k], 0x8006) << "polygon " << i << " edge " << k;
                ++onMinusZ;
            }
        }
    }
    // The hole (z 1.4 to 2.6) reaches past the side; the two cut squares keep a piece of it each.
    EXPECT_EQ(onPlusX, 4);
    // The side is 4 long and the hole takes 1.2 of it. What is left is 1 + 0.4 + 0.4 + 1 = 2.8, in
    // four edges. The hole stays clear of z = 0, so the four edges there are whole.
    EXPECT_NEAR(plusXLength, 2.8f, 0.02f);
    EXPECT_EQ(onMinusZ, 4);
    // The portal to the neighbour still works through the pieces.
    const dtMeshTile* neighbour = mesh.mesh->getTile(1);
    bool linked = false;
    // Walks each polygon's link list until one link leads to tile 1. Only the tile part of the two
    // references is compared, as the link also names a polygon.
    for (int i = 0; i < tile->header->polyCount && !linked; ++i)
        for (uint32_t l = tile->polys[i].firstLink; l != kDtNullLink && !linked; l = tile->links[l].next)
            linked = mesh.mesh->decodePolyIdTile(tile->links[l].ref) == mesh.mesh->decodePolyIdTile(mesh.mesh->getTileRef(neighbour));
    EXPECT_TRUE(linked);
}

TEST(NavMeshTileCarving, OffMeshConnectionsKeepTheirOwnEndPoints)
{
    NavMeshFixtureOptions options;
    NavMeshTileInput input = MakeNavMeshPictureTile(options, 0, 0, 0, { "####", "####", "####", "####" });
    // All the end points lie outside the hole, which spans 1.2 to 2.8 in x and z (half width 0.3
    // plus radius 0.5).
    const float ends[3][6] = { { 0.5f, 0, 0.5f, 3.5f, 0, 0.5f }, { 0.5f, 0, 3.5f, 3.5f, 0, 3.5f }, { 0.5f, 0, 1.5f, 0.5f, 0, 2.5f } };
    for (int i = 0; i < 3; ++i)
        input.connections.push_back(MakeNavMeshConnection(&ends[i][0], &ends[i][3], 0.5f, true, 0, (uint32_t)(200 + i)));
    std::vector<uint8_t> set;
    ASSERT_TRUE(BuildNavMeshSet(MakeNavMeshFixtureParams(options, 1, 64), { input }, set));
    NavMeshFixtureMesh mesh(set);
    ASSERT_NE(mesh.mesh, nullptr);
    ASSERT_EQ(mesh.mesh->getTile(0)->header->offMeshConCount, 3);

    ASSERT_EQ(Carve(*mesh.mesh, 0, { { Vector3f(2, 0.5f, 2), Vector3f(0.3f, 1, 0.3f) } }), kCarveTileCarved);
    const dtMeshTile* tile = mesh.mesh->getTile(0);
    ExpectValid(tile, "carved");
    ASSERT_EQ(tile->header->offMeshConCount, 3);
    // Carving changes the number of ground polygons, so the connections' polygons have to be
    // renumbered and still come last in the tile.
    EXPECT_EQ(tile->header->offMeshBase, tile->header->polyCount - 3);
    for (int i = 0; i < 3; ++i)
    {
        const dtOffMeshConnection& connection = tile->offMeshCons[i];
        EXPECT_EQ(connection.poly, tile->header->offMeshBase + i);
        EXPECT_EQ(connection.userId, 200 + i);
        const dtPoly& poly = tile->polys[connection.poly];
        EXPECT_EQ(poly.getType(), kPolyTypeOffMeshConnection);
        // pos holds the start point and then the end point, three floats each. The polygon's
        // vertices must equal them exactly, which shows that each connection got its own two
        // vertices and not a neighbour's.
        for (int end = 0; end < 2; ++end)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(tile->verts[poly.verts[end] * 3 + axis], connection.pos[end * 3 + axis]) << "connection " << i << " end " << end;
        // Only near equality is asked for against the input, as the coordinates go through the
        // tile's centre and back. Index 5 is the z of the end point.
        EXPECT_NEAR(connection.pos[0], ends[i][0], 1e-5f);
        EXPECT_NEAR(connection.pos[5], ends[i][5], 1e-5f);
    }
}

TEST(NavMeshTileCarving, PiecesOfAHeightMeshTileKeepTheirSourcesTriangles)
{
    struct Case
    {
        const char* name;
        bool heightMesh;
    };
    const Case cases[] = { { "height mesh", true }, { "own detail", false } };
    for (const Case& c : cases)
    {
        NavMeshFixtureMesh mesh(MakeNavMeshDetailSet(c.heightMesh));
        ASSERT_NE(mesh.mesh, nullptr);
        ASSERT_EQ(Carve(*mesh.mesh, 0, { { Vector3f(2, 0.5f, 2), Vector3f(0.3f, 1, 0.3f) } }), kCarveTileCarved) << c.name;
        const dtMeshTile* tile = mesh.mesh->getTile(0);
        ExpectValid(tile, c.name);
        int pieces = 0;
        for (int i = 0; i < tile->header->polyCount; ++i)
        {
            const dtPolyDetail& detail = tile->detailMeshes[i];
            // A polygon without detail vertices of its own is treated as a plain fan of its
            // corners, with two triangles fewer than it has corners, so a quad has 2.
            const bool fan = detail.vertCount == 0;
            if (c.heightMesh)
                EXPECT_EQ(detail.triCount, 4) << c.name << " polygon " << i;
            else if (fan)
                EXPECT_EQ(detail.triCount, tile->polys[i].vertCount - 2) << c.name << " polygon " << i;
            else
                EXPECT_EQ(detail.triCount, 4) << c.name << " polygon " << i;
            pieces += fan ? 1 : 0;
        }
        // With a height mesh even cut pieces keep the 4 triangles of their source, so no fan
        // appears. Without one, whole squares keep their 4 and the cut pieces become fans.
        EXPECT_EQ(pieces > 0, !c.heightMesh) << c.name;
    }

    // The height-mesh triangles of a piece still stand where the source's did: the raised centre
    // of square (1, 1) is found under a piece of it.
    NavMeshFixtureMesh mesh(MakeNavMeshDetailSet(true));
    // The hole covers 1.2 to 2.8, so the centre of square (1, 1) at 1.5 is gone from the ground.
    // Its height can be found only because the pieces keep the source's triangles uncut.
    ASSERT_EQ(Carve(*mesh.mesh, 0, { { Vector3f(2, 0.5f, 2), Vector3f(0.3f, 1, 0.3f) } }), kCarveTileCarved);
    const dtMeshTile* tile = mesh.mesh->getTile(0);
    float highest = -1.0f;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        const dtPolyDetail& detail = tile->detailMeshes[i];
        for (int t = 0; t < detail.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                highest = std::max(highest, dtDetailTriangleVertex(tile, poly, detail, tile->detailTris[(detail.triBase + t) * 4 + k])[1]);
    }
    EXPECT_NEAR(highest, kNavMeshFixtureRise, 1e-5f);
}

TEST(NavMeshTileCarving, WithoutMemoryTheTileKeepsItsDataAndAFailedAddLeavesTheSlotEmpty)
{
    const Obstacle obstacle = { Vector3f(2, 0.5f, 2), Vector3f(0.5f, 1, 0.5f) };
    {
        NavMeshFixtureMesh mesh(MakeNavMeshQuadGridSet());
        const dtTileRef before = mesh.mesh->getTileRef(mesh.mesh->getTile(0));
        // Set only once the fixture mesh exists, so that the first allocation to fail is the one
        // for the carved data. It comes before the old tile is removed, so the reference and the
        // ground stay as they were.
        dtFailAllocationAfter(1);
        EXPECT_EQ(Carve(*mesh.mesh, 0, { obstacle }), kCarveTileRefused);
        // Zero turns the failures off again, so that they do not reach later allocations.
        dtFailAllocationAfter(0);
        EXPECT_EQ(mesh.mesh->getTileRef(mesh.mesh->getTile(0)), before);
        EXPECT_TRUE(TileGroundCovers(mesh.mesh->getTile(0), 2.03f, 2.03f));
    }
    {
        NavMeshFixtureMesh mesh(MakeNavMeshQuadGridSet());
        // The new data, then the added tile's link table.
        dtFailAllocationAfter(2);
        // Here the new data is made and the old tile removed before the add fails, so there is
        // nothing to fall back on. CarveNavMeshTile frees the rejected data itself.
        EXPECT_EQ(Carve(*mesh.mesh, 0, { obstacle }), kCarveTileSlotEmpty);
        dtFailAllocationAfter(0);
        // A null header is how Detour marks a slot with no tile in it.
        EXPECT_EQ(mesh.mesh->getTile(0)->header, nullptr);
    }
}
