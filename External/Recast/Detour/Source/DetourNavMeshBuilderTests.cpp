// Tests of the tile data builder: the stored layout against the format's tables (offsets read
// from the raw bytes, and a whole tile against hand-written bytes), the input it refuses, the
// neighbour codes, detail and tree it writes, and the allocation failures it survives.
#include "External/Recast/Detour/Source/DetourNavMeshBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
template<typename T>
T BuilderBytesAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    memcpy(&value, &bytes[offset], sizeof(T));
    return value;
}

// Little-endian bytes written field by field, as the format's tables give them.
struct HandWrittenBytes
{
    std::vector<uint8_t> bytes;
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(v >> (8 * i)));
    }
    void I32(int32_t v) { U32((uint32_t)v); }
    void F32(float v)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        U32(bits);
    }
    void U16(uint16_t v)
    {
        bytes.push_back((uint8_t)v);
        bytes.push_back((uint8_t)(v >> 8));
    }
    void U8(uint8_t v) { bytes.push_back(v); }
    void Zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
};

// One triangle in the tile at grid (3, -2), layer 1: grid vertices (0, 4, 0), (0, 4, 2),
// (2, 4, 0) with cell size 0.5 and height 0.25 over the minimum (10, 1, 20); its edges are a
// plain border, a portal towards +x (input kind 2) and a plain border.
struct SingleTriangle
{
    uint16_t verts[9] = { 0, 4, 0, 0, 4, 2, 2, 4, 0 };
    uint16_t polys[12] = { 0, 1, 2, 0xffff, 0xffff, 0xffff, 0x800f, 0x8002, 0x800f, 0, 0, 0 };
    uint32_t flags[1] = { 0x10 };
    uint8_t areas[1] = { 4 };
    dtNavMeshCreateParams params = {};

    SingleTriangle()
    {
        params.verts = verts;
        params.vertCount = 3;
        params.polys = polys;
        params.polyFlags = flags;
        params.polyAreas = areas;
        params.polyCount = 1;
        params.nvp = 6;
        params.userId = 77;
        params.tileX = 3;
        params.tileY = -2;
        params.tileLayer = 1;
        const float low[3] = { 10, 1, 20 }, high[3] = { 15, 4, 25 };
        memcpy(params.bmin, low, sizeof(low));
        memcpy(params.bmax, high, sizeof(high));
        params.tileOptions = 1.9f;
        params.walkableHeight = 2.5f;
        params.walkableRadius = 0.75f;
        params.walkableClimb = 0.5f;
        params.cs = 0.5f;
        params.ch = 0.25f;
        params.buildBvTree = false;
    }
};

// Where each tile's data lies in a set blob.
std::vector<size_t> TileOffsets(const std::vector<uint8_t>& set)
{
    std::vector<size_t> offsets;
    size_t offset = 40;
    const int32_t count = BuilderBytesAt<int32_t>(set, 8);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t size = BuilderBytesAt<int32_t>(set, offset + 4);
        offsets.push_back(offset + 8);
        offset += 8 + (size_t)size;
    }
    return offsets;
}

size_t TileSizeByFormula(const std::vector<uint8_t>& set, size_t tile)
{
    const auto count = [&](size_t field) { return (size_t)BuilderBytesAt<int32_t>(set, tile + field); };
    return 104 + 12 * count(28) + 36 * count(24) + 12 * count(32) + 12 * count(36) + 12 * count(40) + 8 * count(44) + 16 * count(48) + 40 * count(52);
}
}

TEST(DetourNavMeshBuilder, SingleTriangleMatchesHandWrittenBytes)
{
    SingleTriangle triangle;
    std::vector<uint8_t> built;
    ASSERT_TRUE(BuildNavMeshTileData(triangle.params, built));

    HandWrittenBytes expected;
    // Header: "VAND" is the magic 0x444E4156 stored little-endian.
    expected.U8('V'), expected.U8('A'), expected.U8('N'), expected.U8('D');
    expected.I32(13), expected.I32(3), expected.I32(-2), expected.I32(1), expected.U32(77);
    // Polygons, vertices, links (3 edges + 2 for the portal), detail meshes, detail vertices,
    // detail triangles, tree nodes, connections, first off-mesh polygon, options 1.9 -> 1.
    expected.I32(1), expected.I32(3), expected.I32(5), expected.I32(1), expected.I32(0), expected.I32(1), expected.I32(0), expected.I32(0);
    expected.I32(1), expected.I32(1);
    expected.F32(2.5f), expected.F32(0.75f), expected.F32(0.5f);
    expected.F32(10), expected.F32(1), expected.F32(20), expected.F32(15), expected.F32(4), expected.F32(25);
    expected.F32(2.0f);
    ASSERT_EQ(expected.bytes.size(), 104u);
    // Vertices: minimum + grid x cell.
    for (float v : { 10.0f, 2.0f, 20.0f, 10.0f, 2.0f, 21.0f, 11.0f, 2.0f, 20.0f })
        expected.F32(v);
    // The polygon: first link, vertex slots, neighbour slots (plain border 0, kind 2 -> 0x8000),
    // flags, vertex count, area 4 of type 0, padding.
    expected.U32(0);
    for (uint16_t v : { 0, 1, 2, 0, 0, 0 })
        expected.U16(v);
    for (uint16_t n : { 0, 0x8000, 0, 0, 0, 0 })
        expected.U16(n);
    expected.U32(0x10), expected.U8(3), expected.U8(4), expected.Zeros(2);
    expected.Zeros(5 * 12);
    // The detail record (first vertex 0, first triangle 0, 0 vertices, 1 triangle) and the fan
    // triangle (0, 1, 2) with edge flags 4 + 1 + 0x10.
    expected.U32(0), expected.U32(0), expected.U16(0), expected.U16(1);
    expected.U16(0), expected.U16(1), expected.U16(2), expected.U16(0x15);

    EXPECT_EQ(built, expected.bytes);
}

TEST(DetourNavMeshBuilder, RefusesInvalidInput)
{
    struct Case
    {
        const char* name;
        void (*spoil)(SingleTriangle&);
    };
    const Case cases[] = {
        { "seven vertices per polygon", [](SingleTriangle& t) { t.params.nvp = 7; } },
        { "no vertices", [](SingleTriangle& t) { t.params.vertCount = 0; } },
        { "too many vertices", [](SingleTriangle& t) { t.params.vertCount = 0xffff; } },
        { "null vertices", [](SingleTriangle& t) { t.params.verts = nullptr; } },
        { "no polygons", [](SingleTriangle& t) { t.params.polyCount = 0; } },
        { "null polygons", [](SingleTriangle& t) { t.params.polys = nullptr; } },
        { "vertex index beyond the vertices", [](SingleTriangle& t) { t.params.vertCount = 2; } },
        { "a polygon of two vertices", [](SingleTriangle& t) { t.polys[2] = 0xffff; } },
    };
    for (const Case& c : cases)
    {
        SingleTriangle triangle;
        c.spoil(triangle);
        unsigned char* data = nullptr;
        int size = -1;
        EXPECT_FALSE(dtCreateNavMeshTileData(&triangle.params, &data, &size)) << c.name;
        EXPECT_EQ(data, nullptr) << c.name;
        EXPECT_EQ(size, -1) << c.name;
    }
}

TEST(DetourNavMeshBuilder, WritesStoredNeighbourCodes)
{
    struct Case
    {
        uint16_t input;
        uint16_t stored;
    };
    const Case cases[] = {
        { 0x800f, 0 }, { 0x8000, 0x8004 }, { 0x8001, 0x8002 }, { 0x8002, 0x8000 }, { 0x8003, 0x8006 }, { 0x8005, 0 }, { 0, 1 }, { 7, 8 },
    };
    for (const Case& c : cases)
    {
        SingleTriangle triangle;
        triangle.polys[7] = c.input;
        std::vector<uint8_t> built;
        ASSERT_TRUE(BuildNavMeshTileData(triangle.params, built));
        // Neighbour slot 1 of the first polygon: header, 3 vertices, first link, 6 vertex slots.
        EXPECT_EQ(BuilderBytesAt<uint16_t>(built, 104 + 36 + 4 + 12 + 2), c.stored) << std::hex << c.input;
    }
}

TEST(DetourNavMeshBuilder, TruncatesTileOptionsTowardZero)
{
    const float options[] = { 1.9f, 2.0f, 0.5f, -0.5f, -1.5f };
    const int32_t stored[] = { 1, 2, 0, 0, -1 };
    for (int i = 0; i < 5; ++i)
    {
        SingleTriangle triangle;
        triangle.params.tileOptions = options[i];
        std::vector<uint8_t> built;
        ASSERT_TRUE(BuildNavMeshTileData(triangle.params, built));
        EXPECT_EQ(BuilderBytesAt<int32_t>(built, 60), stored[i]) << options[i];
    }
}

TEST(DetourNavMeshBuilder, LayeredSetMatchesTheStoredLayout)
{
    const std::vector<uint8_t> set = MakeNavMeshLayeredSet();
    ASSERT_GE(set.size(), 40u);
    // Set header: "TESM" is "MSET" stored little-endian; 5 tiles; tile size 4 x 4; room for 5
    // tiles (3 tile bits) of 2^19 polygons.
    EXPECT_EQ(memcmp(&set[0], "TESM", 4), 0);
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, 4), 1);
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, 8), 5);
    EXPECT_EQ(BuilderBytesAt<float>(set, 24), 4.0f);
    EXPECT_EQ(BuilderBytesAt<float>(set, 28), 4.0f);
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, 32), 5);
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, 36), 1 << 19);

    const std::vector<size_t> tiles = TileOffsets(set);
    ASSERT_EQ(tiles.size(), 5u);
    size_t end = 40;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        EXPECT_EQ(BuilderBytesAt<uint32_t>(set, tiles[i] - 8), (1u << 22) | ((uint32_t)i << 19)) << i;
        const size_t size = (size_t)BuilderBytesAt<int32_t>(set, tiles[i] - 4);
        EXPECT_EQ(size, TileSizeByFormula(set, tiles[i])) << i;
        end = tiles[i] + size;
    }
    EXPECT_EQ(end, set.size());

    // Tile (0, 0), layer 0: 16 squares and 2 stored connections; 25 corners and 4 end points;
    // links: 64 edges, 2 x 16 portal edges and 6 for the connection ends inside.
    const size_t t = tiles[0];
    EXPECT_EQ(memcmp(&set[t], "VAND", 4), 0);
    const int32_t header[] = { 13, 0, 0, 0, 0, 18, 29, 102, 16, 0, 32, 32, 2, 16, 0 };
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(BuilderBytesAt<int32_t>(set, t + 4 + 4 * (size_t)i), header[i]) << "header word " << i + 1;
    const float values[] = { 2.0f, 0.5f, 0.4f, 0, -2, 0, 4, 6, 4, 10 };
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(BuilderBytesAt<float>(set, t + 64 + 4 * (size_t)i), values[i]) << "header float at " << 64 + 4 * i;

    const size_t verts = t + 104, polys = verts + 12 * 29, links = polys + 36 * 18, detail = links + 12 * 102;
    const size_t triangles = detail + 12 * 16, tree = triangles + 8 * 32, connections = tree + 16 * 32;
    // Square (0, 0): the -x and -z sides are portals (0x8004, 0x8006), square 4 lies at +z and
    // square 1 at +x; area 0, flags 1.
    const uint16_t neighbours[] = { 0x8004, 5, 2, 0x8006, 0, 0 };
    for (int e = 0; e < 6; ++e)
        EXPECT_EQ(BuilderBytesAt<uint16_t>(set, polys + 16 + 2 * (size_t)e), neighbours[e]) << "edge " << e;
    EXPECT_EQ(BuilderBytesAt<uint32_t>(set, polys + 28), 1u);
    EXPECT_EQ(set[polys + 32], 4);
    EXPECT_EQ(set[polys + 33], 0);
    // The connection polygons 16 and 17: two vertices (the end points after the 25 corners),
    // vertex slots 4 and 5 = 0 and the link type, flags 1 << area, area | 0x40.
    for (int j = 0; j < 2; ++j)
    {
        const size_t p = polys + 36 * (16 + (size_t)j);
        EXPECT_EQ(BuilderBytesAt<uint16_t>(set, p + 4), 25 + 2 * j);
        EXPECT_EQ(BuilderBytesAt<uint16_t>(set, p + 6), 26 + 2 * j);
        EXPECT_EQ(BuilderBytesAt<uint16_t>(set, p + 12), 0);
        EXPECT_EQ(BuilderBytesAt<uint16_t>(set, p + 14), 0);
        EXPECT_EQ(BuilderBytesAt<uint32_t>(set, p + 28), 1u << (j + 1));
        EXPECT_EQ(set[p + 32], 2);
        EXPECT_EQ(set[p + 33], 0x40 | (j + 1));
    }
    EXPECT_FLOAT_EQ(BuilderBytesAt<float>(set, verts + 12 * 25), 0.5f);
    EXPECT_FLOAT_EQ(BuilderBytesAt<float>(set, verts + 12 * 28), 4.5f);
    // Links stay zero until the tile is added.
    for (size_t b = links; b < detail; ++b)
        ASSERT_EQ(set[b], 0) << "link byte " << b - links;
    // Square 0's detail: no vertices, triangles 0 and 1 of the fan.
    EXPECT_EQ(BuilderBytesAt<uint32_t>(set, detail + 0), 0u);
    EXPECT_EQ(BuilderBytesAt<uint32_t>(set, detail + 4), 0u);
    EXPECT_EQ(BuilderBytesAt<uint16_t>(set, detail + 8), 0);
    EXPECT_EQ(BuilderBytesAt<uint16_t>(set, detail + 10), 2);
    const uint16_t fan[] = { 0, 1, 2, 5, 0, 2, 3, 0x14 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(BuilderBytesAt<uint16_t>(set, triangles + 2 * (size_t)i), fan[i]) << i;
    // Tree: 31 nodes under the root, then a zero node.
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, tree + 12), -31);
    for (size_t b = tree + 16 * 31; b < connections; ++b)
        ASSERT_EQ(set[b], 0);
    // Connections: end points, radius, cost override 0, polygon, flags, side, user id.
    const float inside[] = { 0.5f, 0, 0.5f, 2.5f, 0, 2.5f, 0.5f, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(BuilderBytesAt<float>(set, connections + 4 * (size_t)i), inside[i]) << i;
    EXPECT_EQ(BuilderBytesAt<uint16_t>(set, connections + 32), 16);
    EXPECT_EQ(set[connections + 34], 1);
    EXPECT_EQ(set[connections + 35], 0xff);
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, connections + 36), 11);
    EXPECT_EQ(BuilderBytesAt<uint16_t>(set, connections + 40 + 32), 17);
    EXPECT_EQ(set[connections + 40 + 34], 0);
    EXPECT_EQ(set[connections + 40 + 35], 0);
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, connections + 40 + 36), 12);

    // Tile (1, 0) stores no connection but keeps 2 links for the end of the one arriving from
    // tile (0, 0); the layer-1 tile says its layer.
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, tiles[1] + 52), 0);
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, tiles[1] + 32), 64 + 32 + 2);
    EXPECT_EQ(BuilderBytesAt<int32_t>(set, tiles[4] + 16), 1);
}

TEST(DetourNavMeshBuilder, ConnectionStartingOutsideReservesLinksWithoutBeingStored)
{
    NavMeshFixtureOptions options;
    NavMeshTileInput tile = MakeNavMeshPictureTile(options, 0, 0, 0, std::vector<std::string>(4, "####"));
    std::vector<uint8_t> without, with;
    ASSERT_TRUE(BuildNavMeshTile(tile, without));
    const float start[3] = { -0.5f, 0, 1.5f }, end[3] = { 0.5f, 0, 1.5f };
    tile.connections.push_back(MakeNavMeshConnection(start, end, 0.5f, true));
    ASSERT_TRUE(BuildNavMeshTile(tile, with));
    EXPECT_EQ(BuilderBytesAt<int32_t>(with, 32), BuilderBytesAt<int32_t>(without, 32) + 2);
    EXPECT_EQ(BuilderBytesAt<int32_t>(with, 52), 0);
    EXPECT_EQ(BuilderBytesAt<int32_t>(with, 24), 16);
    EXPECT_EQ(BuilderBytesAt<int32_t>(with, 28), BuilderBytesAt<int32_t>(without, 28));
    EXPECT_EQ(with.size(), without.size() + 24);
}

TEST(DetourNavMeshBuilder, TreeOverFivePolygons)
{
    NavMeshFixtureOptions options;
    options.squaresPerTile = 5;
    const NavMeshTileInput tile = MakeNavMeshPictureTile(options, 0, 0, 0, { "#####" });
    std::vector<uint8_t> data;
    ASSERT_TRUE(BuildNavMeshTile(tile, data));
    ASSERT_EQ(BuilderBytesAt<int32_t>(data, 48), 10);
    const size_t verts = (size_t)BuilderBytesAt<int32_t>(data, 28);
    const size_t tree = 104 + 12 * verts + 36 * 5 + 12 * (size_t)BuilderBytesAt<int32_t>(data, 32) + 12 * 5 + 8 * 10;
    ASSERT_EQ(data.size(), tree + 16 * 10);
    std::vector<dtBVNode> nodes(10);
    memcpy(nodes.data(), &data[tree], 16 * 10);

    EXPECT_EQ(nodes[0].i, -9);
    std::vector<int> leaves;
    for (int n = 0; n < 9; ++n)
        if (nodes[n].i >= 0)
            leaves.push_back(nodes[n].i);
    // The squares lie along x, the longest axis: the leaves come out in x order.
    EXPECT_EQ(leaves, (std::vector<int>{ 0, 1, 2, 3, 4 }));
    const dtBVNode zero = {};
    EXPECT_EQ(memcmp(&nodes[9], &zero, sizeof(zero)), 0);
    // Every inner node's bounds hold the nodes of its subtree.
    for (int n = 0; n < 9; ++n)
    {
        if (nodes[n].i >= 0)
            continue;
        for (int m = n + 1; m < n - nodes[n].i; ++m)
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_LE(nodes[n].bmin[axis], nodes[m].bmin[axis]) << n << " " << m;
                EXPECT_GE(nodes[n].bmax[axis], nodes[m].bmax[axis]) << n << " " << m;
            }
    }
}

TEST(DetourNavMeshBuilder, TreeSortsEqualKeysByPolygon)
{
    // Five items with equal bounds in a scrambled order: the leaves name the polygons in order.
    BVItem items[5];
    const int order[5] = { 3, 0, 4, 2, 1 };
    for (int k = 0; k < 5; ++k)
    {
        items[k] = BVItem{ { 2, 2, 2 }, { 4, 4, 4 }, order[k] };
    }
    dtBVNode nodes[10] = {};
    int counter = 0;
    subdivide(items, 0, 5, counter, nodes);
    EXPECT_EQ(counter, 9);
    std::vector<int> leaves;
    for (const dtBVNode& node : nodes)
        if (node.i >= 0 && &node < &nodes[9])
            leaves.push_back(node.i);
    EXPECT_EQ(leaves, (std::vector<int>{ 0, 1, 2, 3, 4 }));

    const BVItem low{ { 1, 5, 9 }, { 0, 0, 0 }, 0 }, high{ { 2, 5, 3 }, { 0, 0, 0 }, 1 };
    EXPECT_EQ(compareItemX(&low, &high), -1);
    EXPECT_EQ(compareItemY(&low, &high), 0);
    EXPECT_EQ(compareItemZ(&low, &high), 1);
}

TEST(DetourNavMeshBuilder, DetailMeshesAreCopiedWithTheirExtraVertices)
{
    NavMeshFixtureOptions options;
    options.detail = kNavMeshFixtureRaisedCentres;
    const NavMeshTileInput tile = MakeNavMeshPictureTile(options, 0, 0, 0, { "##" });
    std::vector<uint8_t> data;
    ASSERT_TRUE(BuildNavMeshTile(tile, data));
    // Two squares of 4 own and 1 extra detail vertex, 4 triangles each.
    EXPECT_EQ(BuilderBytesAt<int32_t>(data, 40), 2);
    EXPECT_EQ(BuilderBytesAt<int32_t>(data, 44), 8);
    const size_t detail = 104 + 12 * 6 + 36 * 2 + 12 * (size_t)BuilderBytesAt<int32_t>(data, 32);
    EXPECT_EQ(BuilderBytesAt<uint32_t>(data, detail + 12), 1u);
    EXPECT_EQ(BuilderBytesAt<uint32_t>(data, detail + 12 + 4), 4u);
    EXPECT_EQ(BuilderBytesAt<uint16_t>(data, detail + 12 + 8), 1);
    // The second square's centre, raised.
    const size_t detailVerts = detail + 24;
    EXPECT_FLOAT_EQ(BuilderBytesAt<float>(data, detailVerts + 12), 1.5f);
    EXPECT_FLOAT_EQ(BuilderBytesAt<float>(data, detailVerts + 16), kNavMeshFixtureRise);
}

TEST(DetourNavMeshBuilder, TreeFallsBackToGridHeightsWithoutTemporaryMemory)
{
    NavMeshFixtureOptions options;
    options.detail = kNavMeshFixtureRaisedCentres;
    const NavMeshTileInput tile = MakeNavMeshPictureTile(options, 0, 0, 0, { "#" });
    const auto rootTopY = [](const std::vector<uint8_t>& data) {
        const size_t tree = data.size() - 32;
        return BuilderBytesAt<uint16_t>(data, tree + 6 + 2);
    };
    std::vector<uint8_t> normal, fallback;
    ASSERT_TRUE(BuildNavMeshTile(tile, normal));
    // The tile block, the tree items, then the height ranges.
    dtFailAllocationAfter(3);
    ASSERT_TRUE(BuildNavMeshTile(tile, fallback));
    dtFailAllocationAfter(0);
    // The raised centre 2.2 above the minimum counts as 3 whole units (30 cells); the grid
    // height of the corners is 20 cells.
    EXPECT_EQ(rootTopY(normal), 30);
    EXPECT_EQ(rootTopY(fallback), 20);
}

TEST(DetourNavMeshBuilder, FailedAllocationsOutputNothing)
{
    NavMeshFixtureOptions options;
    NavMeshTileInput tile = MakeNavMeshPictureTile(options, 0, 0, 0, { "##" });
    const float start[3] = { 0.5f, 0, 0.5f }, end[3] = { 1.5f, 0, 0.5f };
    tile.connections.push_back(MakeNavMeshConnection(start, end, 0.5f, true));
    const dtNavMeshCreateParams params = tile.Params();
    // The stored-connection list, the tile block, the tree items.
    for (int failing = 1; failing <= 3; ++failing)
    {
        dtFailAllocationAfter(failing);
        unsigned char* data = nullptr;
        int size = -1;
        EXPECT_FALSE(dtCreateNavMeshTileData(&params, &data, &size)) << failing;
        EXPECT_EQ(data, nullptr) << failing;
        EXPECT_EQ(size, -1) << failing;
    }
    dtFailAllocationAfter(0);

    int stored = -1, links = -1;
    NavMeshTileInput plain = MakeNavMeshPictureTile(options, 0, 0, 0, { "#" });
    const dtNavMeshCreateParams plainParams = plain.Params();
    EXPECT_EQ(dtOffMeshLinkInfo(&plainParams, &stored, &links), nullptr);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(links, 0);
}
