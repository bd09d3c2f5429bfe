// Tests of the links between polygons: inside a tile, across tile borders (portals and the
// climb limit), removal of a tile's links from its neighbours, static off-mesh connections and
// their per-connection operations, and dynamic off-mesh links with their pools.
#include "External/Recast/Detour/Source/DetourNavMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
// Holds one link in comparable form: the reference is decoded to tile and polygon indices, so two
// records match even when the full references differ in their salt, as they may after a tile is
// removed and added again.
struct LinkRecord
{
    uint32_t targetTile;
    uint32_t targetPoly;
    int edge;
    // 0xff marks a link within the tile; otherwise this is the direction of the neighbouring tile,
    // where 0 is +x and 4 is -x.
    int side;
    // The part of the edge that is open, from 0 to 255 along its length. Both values stay 0 for
    // links that carry no portal.
    int bmin;
    int bmax;

    bool operator==(const LinkRecord& other) const
    {
        return std::tie(targetTile, targetPoly, edge, side, bmin, bmax) == std::tie(other.targetTile, other.targetPoly, other.edge, other.side, other.bmin, other.bmax);
    }
    // Needed by std::sort. The target tile weighs most, then the target polygon, so links of one
    // polygon into a single tile sort by target polygon.
    bool operator<(const LinkRecord& other) const
    {
        return std::tie(targetTile, targetPoly, edge, side, bmin, bmax) < std::tie(other.targetTile, other.targetPoly, other.edge, other.side, other.bmin, other.bmax);
    }
};

// Follows the list from firstLink through the indices in next, keeping its order, so callers that
// compare without sorting also check the order of linking. The tile must be present and the index
// in range; neither is checked here.
std::vector<LinkRecord> PolygonLinks(const dtNavMesh& mesh, const dtMeshTile* tile, int poly)
{
    std::vector<LinkRecord> links;
    for (uint32_t i = tile->polys[poly].firstLink; i != kDtNullLink; i = tile->links[i].next)
    {
        const dtLink& link = tile->links[i];
        links.push_back({ mesh.decodePolyIdTile(link.ref), mesh.decodePolyIdPoly(link.ref), link.edge, link.side, link.bmin, link.bmax });
    }
    return links;
}

// Every present tile's link lists, by slot and polygon.
std::vector<std::vector<LinkRecord> > AllLinks(const dtNavMesh& mesh)
{
    std::vector<std::vector<LinkRecord> > all;
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        // The header test is part of the loop condition, so an empty slot adds nothing and
        // polyCount is not read through a null header.
        for (int p = 0; tile->header != nullptr && p < tile->header->polyCount; ++p)
            all.push_back(PolygonLinks(mesh, tile, p));
    }
    return all;
}

// The number of tiles given also becomes the tile limit of the set. A failed build is recorded
// without stopping the test, so callers still have to assert that the mesh loaded.
std::vector<uint8_t> SetOf(const std::vector<NavMeshTileInput>& tiles, int maxPolys = 32)
{
    std::vector<uint8_t> set;
    EXPECT_TRUE(BuildNavMeshSet(MakeNavMeshFixtureParams(NavMeshFixtureOptions(), (int)tiles.size(), maxPolys), tiles, set));
    return set;
}

// Runs from -1 at z = 0 through 0 at z = 0.5 to 1 at z = 1, so it crosses flat ground at height 0
// halfway along.
float RisingAlongZ(float, float z)
{
    return (z - 0.5f) * 2.0f;
}

// The same slope lifted by 2: from 1 at z = 0 to 3 at z = 1, so it stays above flat ground over
// the whole range.
float HighRisingAlongZ(float, float z)
{
    return 2.0f + (z - 0.5f) * 2.0f;
}

// The elements point at the mesh's own records rather than at copies, so collect a new list after
// each change to the mesh. A polygon without dynamic links gives an empty list.
std::vector<const dtLink*> DynamicLinks(const dtNavMesh& mesh, const dtMeshTile* tile, dtPolyRef ref)
{
    std::vector<const dtLink*> links;
    for (const dtLink* link = mesh.GetFirstDynamicLink(tile, ref); link != nullptr; link = mesh.GetNextDynamicLink(tile, link))
        links.push_back(link);
    return links;
}

// The border between the tiles is at x = 4, so each point is half a unit from it. In rows of four
// squares, this one falls on square 1 * 4 + 0 = 4 of the east tile and the next one on square 1 *
// 4 + 3 = 7 of the west tile.
const float kEastOfBorder[3] = { 4.5f, 0, 1.5f };
const float kWestOfBorder[3] = { 3.5f, 0, 1.5f };
}

TEST(DetourNavMeshLinks, InternalLinksRunInEdgeOrder)
{
    NavMeshFixtureMesh loaded(MakeNavMeshQuadGridSet());
    ASSERT_NE(loaded.mesh, nullptr);
    // Square (1, 1) is polygon 5: -x square 4, +z square 9, +x square 6, -z square 1.
    const std::vector<LinkRecord> links = PolygonLinks(*loaded.mesh, loaded.mesh->getTile(0), 5);
    // The lists are compared unsorted, so this checks the order 0, 1, 2, 3 of the edges as well as
    // the targets.
    const std::vector<LinkRecord> expected = { { 0, 4, 0, 0xff, 0, 0 }, { 0, 9, 1, 0xff, 0, 0 }, { 0, 6, 2, 0xff, 0, 0 }, { 0, 1, 3, 0xff, 0, 0 } };
    EXPECT_EQ(links, expected);
    // A corner square has two inner links; its portal edges lead nowhere without neighbours.
    EXPECT_EQ(PolygonLinks(*loaded.mesh, loaded.mesh->getTile(0), 0).size(), 2u);
}

TEST(DetourNavMeshLinks, BorderLinksCarryThePortalOfTheOverlap)
{
    // Tile (1, 0) is one quad over the whole tile, its -x edge a portal; tile (0, 0) has four
    // squares along that border.
    NavMeshFixtureOptions options;
    const NavMeshTileInput west = MakeNavMeshPictureTile(options, 0, 0, 0, std::vector<std::string>(4, "####"));
    NavMeshTileInput east = MakeNavMeshPictureTile(options, 1, 0, 0, { "#" });
    // Four corners as x, height, z in cells. Vertices 0 and 1 span z = 0 to 40 at x = 0, which
    // makes edge 0 the whole -x border.
    east.verts = { 0, 20, 0, 0, 20, 40, 40, 20, 40, 40, 20, 0 };
    // Four vertex indices and two unused slots come first, then one neighbour entry for each edge.
    // 0x8000 makes edge 0 a portal towards -x, while 0x800f marks a border edge without a portal.
    east.polys = { 0, 1, 2, 3, 0xffff, 0xffff, 0x8000, 0x800f, 0x800f, 0x800f, 0, 0 };
    NavMeshFixtureMesh loaded(SetOf({ west, east }));
    ASSERT_NE(loaded.mesh, nullptr);
    const dtNavMesh& mesh = *loaded.mesh;

    std::vector<LinkRecord> fromEast = PolygonLinks(mesh, mesh.getTile(1), 0);
    // The order in which the four squares were linked is not under test. All of them lie in tile
    // 0, so sorting puts them in polygon order.
    std::sort(fromEast.begin(), fromEast.end());
    // Squares 3, 7, 11, 15 of the west tile, each a quarter of the edge (0.25 x 255 = 63.75).
    const std::vector<LinkRecord> expectedEast = {
        { 0, 3, 0, 4, 0, 63 }, { 0, 7, 0, 4, 63, 127 }, { 0, 11, 0, 4, 127, 191 }, { 0, 15, 0, 4, 191, 255 },
    };
    // Limits are cut down to whole numbers: 127.5 becomes 127 and 191.25 becomes 191. Adjoining
    // parts share the same limit, so no gap opens between them.
    EXPECT_EQ(fromEast, expectedEast);
    // Each west square's whole +x edge opens onto the quad.
    for (int square : { 3, 7, 11, 15 })
    {
        const std::vector<LinkRecord> links = PolygonLinks(mesh, mesh.getTile(0), square);
        // Seen from the west, the link leaves by edge 2, the +x edge, towards side 0. It covers 0
        // to 255 because the range is measured along the square's own edge, not along the longer
        // edge of the quad.
        const LinkRecord portal = { 1, 0, 2, 0, 0, 255 };
        // Counting is used because the square's list also holds its links to squares in its own
        // tile.
        EXPECT_EQ(std::count(links.begin(), links.end(), portal), 1) << square;
    }
}

TEST(DetourNavMeshLinks, BorderEdgesMeetWithinTwiceTheClimb)
{
    struct Case
    {
        const char* name;
        float height;
        // Called with x and z to shape the east tile's ground; null leaves it flat.
        float (*heightAt)(float, float);
        bool connects;
    };
    // The climb is 0.4: edges meet within 0.8 of each other at an end of their overlap, or
    // where they cross.
    const Case cases[] = {
        { "level", 0.0f, nullptr, true },
        { "0.7 above", 0.7f, nullptr, true },
        { "0.9 above", 0.9f, nullptr, false },
        { "0.7 below", -0.7f, nullptr, true },
        { "0.9 below", -0.9f, nullptr, false },
        { "crossing from 1 below to 1 above", 0.0f, &RisingAlongZ, true },
        { "rising from 1 above to 3 above", 0.0f, &HighRisingAlongZ, false },
    };
    // In the crossing case both ends are 1 apart, which is over 0.8, but the difference changes
    // sign between them, and that alone makes the edges meet. In the last case the nearest end is
    // still 1 away and there is no change of sign.
    for (const Case& c : cases)
    {
        NavMeshFixtureOptions flat;
        flat.squaresPerTile = 1;
        NavMeshFixtureOptions other = flat;
        other.heightAt = c.heightAt;
        // The west tile is the same flat square in every case; only the east one is raised,
        // lowered or sloped.
        NavMeshFixtureMesh loaded(SetOf({ MakeNavMeshPictureTile(flat, 0, 0, 0, { "#" }), MakeNavMeshPictureTile(other, 1, 0, 0, { "#" }, c.height) }));
        ASSERT_NE(loaded.mesh, nullptr) << c.name;
        const std::vector<LinkRecord> west = PolygonLinks(*loaded.mesh, loaded.mesh->getTile(0), 0);
        const std::vector<LinkRecord> east = PolygonLinks(*loaded.mesh, loaded.mesh->getTile(1), 0);
        // A lone square has no neighbours inside its tile, so the size of the list counts border
        // links only. Both tiles are checked because each stores its own half of the connection.
        EXPECT_EQ(west.size(), c.connects ? 1u : 0u) << c.name;
        EXPECT_EQ(east.size(), c.connects ? 1u : 0u) << c.name;
    }
}

TEST(DetourNavMeshLinks, RemovingATileRestoresItsNeighboursLinks)
{
    const std::vector<uint8_t> set = MakeNavMeshLayeredSet();
    NavMeshFixtureMesh loaded(set);
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    // The reference state comes from removing the tile once from the loaded mesh, so that both
    // snapshots are taken from the same mesh with the same slots empty.
    ASSERT_EQ(mesh.removeTile(mesh.getTileRef(mesh.getTile(1)), nullptr, nullptr), kDtSuccess);
    const std::vector<std::vector<LinkRecord> > without = AllLinks(mesh);

    ASSERT_EQ(mesh.restoreTile(set.data(), (int)set.size(), 1), kDtSuccess);
    // Present, tile (0, 0) reaches it through its +x squares and its connection into it.
    const std::vector<LinkRecord> square3 = PolygonLinks(mesh, mesh.getTile(0), 3);
    // Square 3 is the last of the first row and so touches the +x border. Without this check the
    // final comparison would also pass if restoring the tile had linked nothing.
    EXPECT_EQ(std::count_if(square3.begin(), square3.end(), [](const LinkRecord& l) { return l.targetTile == 1 && l.side == 0; }), 1);
    const std::vector<LinkRecord> across = PolygonLinks(mesh, mesh.getTile(0), 17);
    // Polygon 17 is a connection, and edge 1 is its end, here in the tile on side 0.
    EXPECT_EQ(std::count_if(across.begin(), across.end(), [](const LinkRecord& l) { return l.targetTile == 1 && l.edge == 1 && l.side == 0; }), 1);

    ASSERT_EQ(mesh.removeTile(mesh.getTileRef(mesh.getTile(1)), nullptr, nullptr), kDtSuccess);
    // This compares the order of every list too, so taking out the tile's links must leave the
    // remaining ones in their old order.
    EXPECT_EQ(AllLinks(mesh), without);
}

TEST(DetourNavMeshLinks, StaticConnectionsLinkTheirEnds)
{
    NavMeshFixtureMesh loaded(MakeNavMeshLayeredSet());
    ASSERT_NE(loaded.mesh, nullptr);
    const dtNavMesh& mesh = *loaded.mesh;
    const dtMeshTile* tile = mesh.getTile(0);
    // The bidirectional connection 16 joins square 0 (start) and square 10 (end), both ways.
    std::vector<LinkRecord> inside = PolygonLinks(mesh, tile, 16);
    std::sort(inside.begin(), inside.end());
    // A connection is a polygon of its own: its link with edge 0 goes to the start polygon and the
    // one with edge 1 to the end polygon.
    EXPECT_EQ(inside, (std::vector<LinkRecord>{ { 0, 0, 0, 0xff, 0, 0 }, { 0, 10, 1, 0xff, 0, 0 } }));
    // A link from the ground into a connection belongs to no edge of the square, hence 0xff for
    // the edge as well as the side.
    const LinkRecord intoInside = { 0, 16, 0xff, 0xff, 0, 0 };
    for (int square : { 0, 10 })
    {
        const std::vector<LinkRecord> links = PolygonLinks(mesh, tile, square);
        EXPECT_EQ(std::count(links.begin(), links.end(), intoInside), 1) << square;
    }
    // The one-way connection 17 starts on square 7 and lands on square 4 of tile (1, 0), which
    // does not link back.
    std::vector<LinkRecord> across = PolygonLinks(mesh, tile, 17);
    std::sort(across.begin(), across.end());
    // The end lies in another tile, so its link carries side 0 for +x instead of 0xff, but it
    // still has no portal range.
    EXPECT_EQ(across, (std::vector<LinkRecord>{ { 0, 7, 0, 0xff, 0, 0 }, { 1, 4, 1, 0, 0, 0 } }));
    for (const LinkRecord& link : PolygonLinks(mesh, mesh.getTile(1), 4))
        EXPECT_FALSE(link.targetTile == 0 && link.targetPoly == 17);
}

TEST(DetourNavMeshLinks, ConnectionEndsSnapOntoTheMesh)
{
    NavMeshFixtureOptions options;
    NavMeshTileInput tile = MakeNavMeshPictureTile(options, 0, 0, 0, { "##", "##" });
    // A start 0.3 above the ground and 0.3 beyond the edge: within radius and climb.
    const float start[3] = { 2.3f, 0.3f, 0.5f }, end[3] = { 0.5f, 0, 1.5f }, farEnd[3] = { 0.5f, 0, 3.0f };
    // The four squares are polygons 0 to 3, so this connection becomes polygon 4 and the next one
    // polygon 5.
    tile.connections.push_back(MakeNavMeshConnection(start, end, 0.5f, false));
    tile.connections.push_back(MakeNavMeshConnection(end, farEnd, 0.5f, true));
    NavMeshFixtureMesh loaded(SetOf({ tile }));
    ASSERT_NE(loaded.mesh, nullptr);
    const dtMeshTile* t = loaded.mesh->getTile(0);
    // The first vertex of a connection polygon is its start. Vertices are stored as three floats
    // each, hence the factor 3. Loading has moved this one from (2.3, 0.3, 0.5) to the nearest
    // point on the mesh.
    const float* snapped = &t->verts[t->polys[4].verts[0] * 3];
    EXPECT_FLOAT_EQ(snapped[0], 2.0f);
    EXPECT_FLOAT_EQ(snapped[1], 0.0f);
    EXPECT_FLOAT_EQ(snapped[2], 0.5f);
    // The second one's end is 1 beyond the mesh, more than its radius: only its start is joined.
    const std::vector<LinkRecord> links = PolygonLinks(*loaded.mesh, t, 5);
    // The start (0.5, 0, 1.5) lies in column 0 of row 1, which is square 1 * 2 + 0 = 2. An end
    // that finds no ground leaves the connection in place with just one link.
    EXPECT_EQ(links, (std::vector<LinkRecord>{ { 0, 2, 0, 0xff, 0, 0 } }));
}

TEST(DetourNavMeshLinks, StaticConnectionActivationAndOverrides)
{
    NavMeshFixtureMesh loaded(MakeNavMeshOffMeshSet());
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    const dtPolyRef base = mesh.getPolyRefBase(mesh.getTile(0));
    // The base reference has its polygon bits clear, so a polygon index can simply be combined
    // into it.
    const dtPolyRef connection = base | 24;
    const dtPoly* poly = &mesh.getTile(0)->polys[24];
    const dtOffMeshConnection* con = &mesh.getTile(0)->offMeshCons[0];
    EXPECT_EQ(poly->flags, 1u << 2);

    uint32_t counter = mesh.GetChangeCounter();
    EXPECT_EQ(mesh.setOffMeshPolyAccess(connection, false), kDtSuccess);
    // Closing a connection clears all of its flags, yet opening it below brings bit 2 back, so the
    // value has to be recovered from something other than the flags.
    EXPECT_EQ(poly->flags, 0u);
    int instanceID = 0;
    // The outputs start with values that differ from the expected ones, so a call that returned
    // true without writing them would be caught.
    uint16_t linkType = 9;
    bool activated = true;
    EXPECT_TRUE(mesh.GetOffMeshLinkData(connection, &instanceID, &linkType, &activated));
    EXPECT_EQ(instanceID, 101);
    EXPECT_EQ(linkType, 0);
    EXPECT_FALSE(activated);
    EXPECT_EQ(mesh.setOffMeshPolyAccess(connection, true), kDtSuccess);
    EXPECT_EQ(poly->flags, 1u << 2);
    // Closing and opening each advance the counter by one; reading the link data does not.
    EXPECT_EQ(mesh.GetChangeCounter(), counter + 2);

    EXPECT_EQ(mesh.setOffMeshPolyCostOverride(connection, -5.0f), kDtSuccess);
    // A negative cost means no override, and it is stored as exactly -1 whatever the argument was.
    EXPECT_EQ(con->costOverride, -1.0f);
    EXPECT_EQ(mesh.setOffMeshPolyCostOverride(connection, 2.5f), kDtSuccess);
    EXPECT_EQ(con->costOverride, 2.5f);
    EXPECT_EQ(mesh.setOffMeshPolyInstanceID(connection, 4242), kDtSuccess);
    EXPECT_EQ(mesh.getOffMeshLinkInstanceIDByRef(connection, &instanceID), kDtSuccess);
    EXPECT_EQ(instanceID, 4242);
    const dtOffMeshConnection* found = nullptr;
    const dtPoly* foundPoly = nullptr;
    EXPECT_TRUE(mesh.getOffMeshConnectionAndPoly(connection, &found, &foundPoly));
    // The results are compared as pointers: the lookup must return the entries inside the tile,
    // not copies.
    EXPECT_EQ(found, con);
    EXPECT_EQ(foundPoly, poly);

    // A ground polygon or a stale reference is no connection.
    counter = mesh.GetChangeCounter();
    for (dtPolyRef notConnection : { base | 3, base | 26, 0u })
    {
        // 0x80000000 is the bare failure bit of a Detour status, with no detail bits set.
        EXPECT_EQ(mesh.setOffMeshPolyAccess(notConnection, false), 0x80000000u) << notConnection;
        EXPECT_EQ(mesh.setOffMeshPolyCostOverride(notConnection, 1.0f), 0x80000000u) << notConnection;
        EXPECT_EQ(mesh.setOffMeshPolyInstanceID(notConnection, 1), 0x80000000u) << notConnection;
        EXPECT_EQ(mesh.getOffMeshLinkInstanceIDByRef(notConnection, &instanceID), 0x80000000u) << notConnection;
        EXPECT_FALSE(mesh.GetOffMeshLinkData(notConnection, &instanceID, &linkType, &activated)) << notConnection;
    }
    // The refused calls must not advance the counter, because nothing in the mesh has changed.
    EXPECT_EQ(mesh.GetChangeCounter(), counter);
}

TEST(DetourNavMeshLinks, ConnectionEndPointsFollowTheDirectionOfTravel)
{
    NavMeshFixtureMesh loaded(MakeNavMeshOffMeshSet());
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    const dtPolyRef base = mesh.getPolyRefBase(mesh.getTile(0));
    // Connection 24 starts on square 2 (west island) and ends on square 3 (east island).
    float start[3], end[3];
    // The first argument is the polygon the traveller comes from. Coming from the polygon at the
    // connection's end swaps the two points, as the second call shows.
    ASSERT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 2, base | 24, start, end), kDtSuccess);
    EXPECT_FLOAT_EQ(start[0], 2.5f);
    EXPECT_FLOAT_EQ(end[0], 5.5f);
    ASSERT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 3, base | 24, start, end), kDtSuccess);
    EXPECT_FLOAT_EQ(start[0], 5.5f);
    EXPECT_FLOAT_EQ(end[0], 2.5f);
    // Square 3 is ground, so it cannot stand in for the connection.
    EXPECT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 2, base | 3, start, end), 0x80000000u);

    // The same for a dynamic link, entered from its end polygon.
    const float from[3] = { 1.5f, 0, 3.5f }, to[3] = { 6.5f, 0, 3.5f };
    // Rows hold six squares, at x = 0 to 2 and 5 to 7, so row 3 begins at polygon 18. The point at
    // x = 1.5 falls on 18 + 1 = 19, and the one at x = 6.5 on 18 + 4 = 22.
    const dtPolyRef link = mesh.AddDynamicOffMeshLink(from, to, 7, true, 1);
    ASSERT_NE(link, 0u);
    // Squares (1, 3) and (6, 3) are polygons 19 and 22.
    ASSERT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 19, link, start, end), kDtSuccess);
    EXPECT_FLOAT_EQ(start[0], 1.5f);
    EXPECT_FLOAT_EQ(end[0], 6.5f);
    ASSERT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 22, link, start, end), kDtSuccess);
    EXPECT_FLOAT_EQ(start[0], 6.5f);
    EXPECT_FLOAT_EQ(end[0], 1.5f);
    // Square 20 lies beside the start square but is not joined to the link, so no direction of
    // travel can be derived from it.
    EXPECT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 20, link, start, end), 0x80000000u);
}

TEST(DetourNavMeshLinks, DynamicLinkAcrossTilesLinksBackOnlyWhenBidirectional)
{
    for (bool bidirectional : { true, false })
    {
        // Each direction gets a newly loaded mesh, so the link takes the first pool entry both
        // times.
        NavMeshFixtureMesh loaded(MakeNavMeshSharedBorderSet());
        ASSERT_NE(loaded.mesh, nullptr);
        dtNavMesh& mesh = *loaded.mesh;
        const uint32_t counter = mesh.GetChangeCounter();
        const dtPolyRef link = mesh.AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 55, bidirectional, 3);
        ASSERT_NE(link, 0u) << bidirectional;
        EXPECT_EQ(mesh.GetChangeCounter(), counter + 1);
        const dtMeshTile* west = mesh.getTile(0);
        const dtMeshTile* east = mesh.getTile(1);
        // The link belongs to the tile of its start point. Its index follows the tile's 16
        // polygons, so the first one is 16.
        EXPECT_EQ(mesh.decodePolyIdTile(link), 0u);
        EXPECT_EQ(mesh.decodePolyIdPoly(link), 16u);

        const dtDynamicOffMeshLinkData* data = mesh.GetDynamicOffMeshLinkData(link);
        ASSERT_NE(data, nullptr);
        // The end tile lies towards +x of the start tile. Below, -1 again means no cost override,
        // and area 3 gives flag bit 3.
        EXPECT_EQ(data->side, 0);
        EXPECT_EQ(data->costOverride, -1.0f);
        EXPECT_EQ(data->polyFlags, 1u << 3);
        EXPECT_EQ(data->rad, 0.5f);
        // Its own links, each pushed at the head: the end (square 4 of the east tile), then the
        // start (square 7 of the west tile).
        const std::vector<const dtLink*> own = DynamicLinks(mesh, west, link);
        ASSERT_EQ(own.size(), 2u);
        EXPECT_EQ(own[0]->ref, mesh.getPolyRefBase(east) | 4);
        EXPECT_EQ(own[0]->edge, 1);
        EXPECT_EQ(own[1]->ref, mesh.getPolyRefBase(west) | 7);
        EXPECT_EQ(own[1]->edge, 0);

        const std::vector<const dtLink*> fromStart = DynamicLinks(mesh, west, mesh.getPolyRefBase(west) | 7);
        ASSERT_EQ(fromStart.size(), 1u);
        EXPECT_EQ(fromStart[0]->ref, link);
        // The start square is always in the link's own tile, so this link is an internal one.
        EXPECT_EQ(fromStart[0]->side, 0xff);
        EXPECT_TRUE(mesh.IsPolyConnectedToDynamicOffMeshLink(mesh.getPolyRefBase(west) | 7, link));
        EXPECT_FALSE(mesh.IsPolyConnectedToDynamicOffMeshLink(mesh.getPolyRefBase(west) | 6, link));

        const std::vector<const dtLink*> fromEnd = DynamicLinks(mesh, east, mesh.getPolyRefBase(east) | 4);
        // A one-way link still points at its end square, but that square gets no link back and
        // therefore does not count as connected.
        EXPECT_EQ(mesh.IsPolyConnectedToDynamicOffMeshLink(mesh.getPolyRefBase(east) | 4, link), bidirectional);
        if (bidirectional)
        {
            ASSERT_EQ(fromEnd.size(), 1u);
            EXPECT_EQ(fromEnd[0]->ref, link);
            EXPECT_EQ(fromEnd[0]->edge, 1);
            // The east tile reaches the link's start tile towards -x.
            EXPECT_EQ(fromEnd[0]->side, 4);
        }
        else
            EXPECT_TRUE(fromEnd.empty());
    }
}

TEST(DetourNavMeshLinks, DynamicLinkEndsMustLieNearTheMesh)
{
    struct Case
    {
        const char* name;
        float start[3];
        float end[3];
        bool added;
    };
    // The islands lie at x = 0..3 and 5..8; radius 0.5, climb 0.4.
    const Case cases[] = {
        { "0.4 beyond the edge", { 1.5f, 0, 1.5f }, { 3.4f, 0, 1.5f }, true },
        { "0.6 beyond the edge", { 1.5f, 0, 1.5f }, { 3.6f, 0, 1.5f }, false },
        { "start 0.6 beyond the edge", { 3.6f, 0, 1.5f }, { 1.5f, 0, 1.5f }, false },
        { "0.35 above the ground", { 1.5f, 0, 1.5f }, { 2.5f, 0.35f, 1.5f }, true },
        { "0.45 above the ground", { 1.5f, 0, 1.5f }, { 2.5f, 0.45f, 1.5f }, false },
        { "0.45 below the ground", { 1.5f, 0, 1.5f }, { 2.5f, -0.45f, 1.5f }, false },
        { "off every tile", { 1.5f, 0, 1.5f }, { 9.5f, 0, 1.5f }, false },
    };
    for (const Case& c : cases)
    {
        NavMeshFixtureMesh loaded(MakeNavMeshIslandsSet());
        ASSERT_NE(loaded.mesh, nullptr);
        const uint32_t counter = loaded.mesh->GetChangeCounter();
        const dtPolyRef link = loaded.mesh->AddDynamicOffMeshLink(c.start, c.end, 1, true, 0);
        EXPECT_EQ(link != 0, c.added) << c.name;
        // A refused link returns reference 0 and leaves the counter alone; an accepted one
        // advances it once.
        EXPECT_EQ(loaded.mesh->GetChangeCounter(), c.added ? counter + 1 : counter) << c.name;
    }
}

TEST(DetourNavMeshLinks, DynamicLinkRemovalIsIdempotent)
{
    NavMeshFixtureMesh loaded(MakeNavMeshSharedBorderSet());
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    const dtPolyRef kept = mesh.AddDynamicOffMeshLink(kEastOfBorder, kWestOfBorder, 1, true, 0);
    const dtPolyRef removed = mesh.AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 2, true, 0);
    ASSERT_NE(kept, 0u);
    ASSERT_NE(removed, 0u);
    const dtPolyRef westStart = mesh.getPolyRefBase(mesh.getTile(0)) | 7;
    // One of the two belongs to the link that starts here, the other is the link back to the
    // bidirectional one that starts in the east tile.
    ASSERT_EQ(DynamicLinks(mesh, mesh.getTile(0), westStart).size(), 2u);

    mesh.RemoveDynamicOffMeshLink(removed);
    const uint32_t counter = mesh.GetChangeCounter();
    const std::vector<const dtLink*> remaining = DynamicLinks(mesh, mesh.getTile(0), westStart);
    ASSERT_EQ(remaining.size(), 1u);
    // The two links join the same squares, so removal has to pick out the right record by
    // reference, not by the polygons at its ends.
    EXPECT_EQ(remaining[0]->ref, kept);
    EXPECT_TRUE(DynamicLinks(mesh, mesh.getTile(0), removed).empty());

    // A second removal, reference 0, and indices outside the pool change nothing.
    const dtPolyRef beyondPool = mesh.getPolyRefBase(mesh.getTile(0)) | (16 + 4 + 3);
    for (dtPolyRef ref : { removed, 0u, beyondPool, mesh.getPolyRefBase(mesh.getTile(0)) | 5 })
        mesh.RemoveDynamicOffMeshLink(ref);
    EXPECT_EQ(mesh.GetChangeCounter(), counter);
    EXPECT_EQ(DynamicLinks(mesh, mesh.getTile(0), westStart).size(), 1u);
    EXPECT_EQ(mesh.GetDynamicOffMeshLinkData(beyondPool), nullptr);
    EXPECT_NE(mesh.GetDynamicOffMeshLinkData(kept), nullptr);
}

TEST(DetourNavMeshLinks, DynamicLinkRefusesAreasAbove31)
{
    NavMeshFixtureMesh loaded(MakeNavMeshSharedBorderSet());
    ASSERT_NE(loaded.mesh, nullptr);
    EXPECT_EQ(loaded.mesh->AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 1, false, 32), 0u);
    EXPECT_EQ(loaded.mesh->AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 1, false, 255), 0u);
    const dtPolyRef link = loaded.mesh->AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 1, false, 31);
    ASSERT_NE(link, 0u);
    // The area becomes a single bit in 32-bit flags. Area 31 takes the top bit, and 32 would no
    // longer fit, which is why it is refused above.
    EXPECT_EQ(loaded.mesh->GetDynamicOffMeshLinkData(link)->polyFlags, 0x80000000u);
}

TEST(DetourNavMeshLinks, DynamicLinkCostOverrideAndData)
{
    NavMeshFixtureMesh loaded(MakeNavMeshSharedBorderSet());
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    const dtPolyRef link = mesh.AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 77, false, 5);
    ASSERT_NE(link, 0u);
    EXPECT_EQ(mesh.setOffMeshPolyCostOverride(link, 3.0f), kDtSuccess);
    EXPECT_EQ(mesh.GetDynamicOffMeshLinkData(link)->costOverride, 3.0f);
    EXPECT_EQ(mesh.setOffMeshPolyCostOverride(link, -0.1f), kDtSuccess);
    // Even -0.1 turns into -1, so the previous override of 3 is dropped entirely.
    EXPECT_EQ(mesh.GetDynamicOffMeshLinkData(link)->costOverride, -1.0f);
    int instanceID = 0;
    uint16_t linkType = 9;
    // Starts as false this time, because a newly added dynamic link is expected to report itself
    // as active.
    bool activated = false;
    EXPECT_TRUE(mesh.GetOffMeshLinkData(link, &instanceID, &linkType, &activated));
    EXPECT_EQ(instanceID, 77);
    EXPECT_EQ(linkType, 0);
    EXPECT_TRUE(activated);
    // Instance IDs of dynamic links belong to their components.
    EXPECT_EQ(mesh.setOffMeshPolyInstanceID(link, 1), 0x80000000u);
}

TEST(DetourNavMeshLinks, ClearingDynamicLinksEmptiesEveryPool)
{
    NavMeshFixtureMesh loaded(MakeNavMeshSharedBorderSet());
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    dtPolyRef links[3];
    for (dtPolyRef& link : links)
    {
        // The three links are identical on purpose: duplicates are not merged, and each takes its
        // own entry, at 16, 17 and 18.
        link = mesh.AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 1, true, 0);
        ASSERT_NE(link, 0u);
    }
    EXPECT_EQ(mesh.decodePolyIdPoly(links[2]), 16u + 2);
    const uint32_t beforeClear = mesh.GetChangeCounter();
    mesh.ClearDynamicOffMeshLinks();
    // Paths made through the dropped links must read as stale.
    EXPECT_NE(mesh.GetChangeCounter(), beforeClear);
    const uint32_t afterClear = mesh.GetChangeCounter();
    mesh.ClearDynamicOffMeshLinks();
    // The second call finds no links to drop, so it must not advance the counter again.
    EXPECT_EQ(mesh.GetChangeCounter(), afterClear);
    const dtPolyRef base = mesh.getPolyRefBase(mesh.getTile(0));
    EXPECT_TRUE(DynamicLinks(mesh, mesh.getTile(0), base | 7).empty());
    EXPECT_TRUE(DynamicLinks(mesh, mesh.getTile(1), mesh.getPolyRefBase(mesh.getTile(1)) | 4).empty());
    // Earlier references read free pool entries; removing one changes nothing.
    EXPECT_NE(mesh.GetDynamicOffMeshLinkData(links[1]), nullptr);
    const uint32_t counter = mesh.GetChangeCounter();
    mesh.RemoveDynamicOffMeshLink(links[1]);
    EXPECT_EQ(mesh.GetChangeCounter(), counter);
    const dtPolyRef again = mesh.AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 1, true, 0);
    // After clearing, entries are handed out from the front again, so a new link can get an index
    // that an old reference still carries.
    EXPECT_EQ(mesh.decodePolyIdPoly(again), 16u);
}

TEST(DetourNavMeshLinks, FailedPoolGrowthGivesEntriesBack)
{
    NavMeshFixtureMesh loaded(MakeNavMeshSharedBorderSet());
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    const uint32_t counter = mesh.GetChangeCounter();
    // The first addition grows the link-record pool, then the link pool: that one fails.
    dtFailAllocationAfter(2);
    // The second allocation fails after the link record has already been obtained, so the failed
    // addition has to hand back what it took before it returns 0.
    EXPECT_EQ(mesh.AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 1, true, 0), 0u);
    // Switches the simulated failure off before the mesh is used again.
    dtFailAllocationAfter(0);
    EXPECT_EQ(mesh.GetChangeCounter(), counter);
    const dtPolyRef link = mesh.AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 1, true, 0);
    // Index 16 shows that the failed attempt did not use up an entry.
    EXPECT_EQ(mesh.decodePolyIdPoly(link), 16u);
    const dtPolyRef next = mesh.AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 1, true, 0);
    EXPECT_EQ(mesh.decodePolyIdPoly(next), 17u);
    // The start polygon holds exactly the two links into them.
    EXPECT_EQ(DynamicLinks(mesh, mesh.getTile(0), mesh.getPolyRefBase(mesh.getTile(0)) | 7).size(), 2u);
}

TEST(DetourNavMeshLinks, DynamicLinkReferencesStayWithinThePolygonBits)
{
    // 16 polygons in a tile with 5 polygon bits leave room for 16 dynamic links.
    NavMeshFixtureOptions options;
    const std::vector<uint8_t> set = SetOf({ MakeNavMeshPictureTile(options, 0, 0, 0, std::vector<std::string>(4, "####")) }, 32);
    NavMeshFixtureMesh loaded(set);
    ASSERT_NE(loaded.mesh, nullptr);
    ASSERT_EQ(loaded.mesh->getPolyBits(), 5u);
    const float start[3] = { 1.5f, 0, 1.5f }, end[3] = { 2.5f, 0, 1.5f };
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(loaded.mesh->AddDynamicOffMeshLink(start, end, i, false, 0), 0u) << i;
    // The links above took indices 16 to 31, all that 5 bits can hold. Index 32 would set the
    // sixth bit, which belongs to the tile part of the reference.
    EXPECT_EQ(loaded.mesh->AddDynamicOffMeshLink(start, end, 16, false, 0), 0u);
}

TEST(DetourNavMeshLinks, RemovingTheEndTileDropsItsLinkBack)
{
    const std::vector<uint8_t> set = MakeNavMeshSharedBorderSet();
    NavMeshFixtureMesh loaded(set);
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    // This link is stored in the east tile and being bidirectional also puts a link on the west
    // square. Removing the east tile must therefore clean up a list in a tile that stays.
    const dtPolyRef fromEast = mesh.AddDynamicOffMeshLink(kEastOfBorder, kWestOfBorder, 1, true, 0);
    const dtPolyRef fromWest = mesh.AddDynamicOffMeshLink(kWestOfBorder, kEastOfBorder, 2, true, 0);
    ASSERT_NE(fromEast, 0u);
    ASSERT_NE(fromWest, 0u);
    ASSERT_EQ(mesh.removeTile(mesh.getTileRef(mesh.getTile(1)), nullptr, nullptr), kDtSuccess);
    // The west square no longer links into the link that started in the removed tile; its own
    // link stays, its end now a stale reference.
    const dtPolyRef westSquare = mesh.getPolyRefBase(mesh.getTile(0)) | 7;
    const std::vector<const dtLink*> links = DynamicLinks(mesh, mesh.getTile(0), westSquare);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->ref, fromWest);
    EXPECT_EQ(mesh.GetDynamicOffMeshLinkData(fromEast), nullptr);
    const std::vector<const dtLink*> own = DynamicLinks(mesh, mesh.getTile(0), fromWest);
    ASSERT_EQ(own.size(), 2u);
    // The end was linked last and so comes first in the list. The record outlives its target, so
    // code following it has to check the reference first.
    EXPECT_FALSE(mesh.isValidPolyRef(own[0]->ref));
    // The restored tile starts with no dynamic links.
    ASSERT_EQ(mesh.restoreTile(set.data(), (int)set.size(), 1), kDtSuccess);
    EXPECT_TRUE(DynamicLinks(mesh, mesh.getTile(1), mesh.getPolyRefBase(mesh.getTile(1)) | 4).empty());
}

TEST(DetourNavMeshLinks, ChangeCounterSkipsZero)
{
    EXPECT_EQ(dtNextChangeCounter(1), 2u);
    EXPECT_EQ(dtNextChangeCounter(0xfffffffeu), 0xffffffffu);
    // The counter wraps from its largest value to 1, so 0 never equals a counter it produces. A
    // newly allocated mesh likewise starts at 1, even before it is initialised.
    EXPECT_EQ(dtNextChangeCounter(0xffffffffu), 1u);
    dtNavMesh* mesh = dtAllocNavMesh();
    EXPECT_EQ(mesh->GetChangeCounter(), 1u);
    dtFreeNavMesh(mesh);
}
