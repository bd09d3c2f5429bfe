// The navigation fixtures: picture tiles turned into the tile data builder's input, sets
// assembled from the built tiles, and the other-byte-order writer, which walks the stored layout
// from a table of field widths rather than through the library's own conversion.
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// Turns rows of characters into polygons on Detour's integer grid, builds tile data from them and
// joins the tiles into one byte set. Each set maker settles its options first, since both the
// tiles and the mesh parameters are derived from them, then goes through BuildFixtureSet to
// BuildNavMeshSet. A set is a magic, a version, a tile count and the mesh parameters, then a
// reference, a size and the data for each tile. NavMeshSetInOtherByteOrder walks that same layout,
// so a change to one needs the other changed too. NavMeshFixtureMesh loads a finished set into a
// mesh.
const uint16_t kNoVertex = 0xffff;
// The edge number, 0 to 3, is set in the low bits and tells the builder which side of the tile the
// edge lies on.
const uint16_t kPortalCode = 0x8000;
// The same high bit with all four low bits set: an edge that leads nowhere.
const uint16_t kPlainBorderCode = 0x800f;

// Rounds to the nearest cell and clamps to 16 bits before the cast, as converting a float outside
// the target's range is undefined. With a cell of 0.2, 1.0 becomes 5; a negative value becomes 0.
uint16_t GridCoordinate(float value, float cell)
{
    const float g = std::round(value / cell);
    return (uint16_t)(g < 0 ? 0 : (g > 65535 ? 65535 : g));
}

// Copies the word in this machine's byte order, which is the order NavMeshSetInOtherByteOrder
// expects of its input.
void AppendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    memcpy(&bytes[at], &value, 4);
}

// The stored layout as field widths in bytes, one character per field.
const char kSetHeaderLayout[] = "4444444444";
// The tile's reference and the size of its data in bytes.
const char kRecordLayout[] = "44";
const char kTileHeaderLayout[] = "44444444444444444444444444";
const char kVertexLayout[] = "444";
const char kPolygonLayout[] = "4222222222222411" "11";
// One-byte fields are never changed, but have to be listed or the record size comes out short:
// this one is 4 + 4 + 4 * 1 = 12 bytes.
const char kLinkLayout[] = "441111";
const char kDetailLayout[] = "4422";
const char kDetailTriangleLayout[] = "2222";
const char kTreeNodeLayout[] = "2222224";
const char kConnectionLayout[] = "44444444" "2114";

// Reverses each field of count records of the layout from offset on; false past the end.
bool ReverseFields(std::vector<uint8_t>& bytes, size_t& offset, const char* layout, size_t count)
{
    size_t recordSize = 0;
    for (const char* c = layout; *c != 0; ++c)
        recordSize += (size_t)(*c - '0');
    // Dividing avoids the overflow that count * recordSize could have. A negative count from a
    // header arrives here as a huge size_t and is refused too. The subtraction relies on offset
    // never passing the end, which holds because it advances only after this check.
    if (count > (bytes.size() - offset) / recordSize)
        return false;
    for (size_t r = 0; r < count; ++r)
    {
        for (const char* c = layout; *c != 0; ++c)
        {
            const size_t width = (size_t)(*c - '0');
            // Swaps from both ends inward: width 4 swaps bytes 0 and 3, then 1 and 2; width 1
            // swaps nothing.
            for (size_t i = 0; i < width / 2; ++i)
                std::swap(bytes[offset + i], bytes[offset + width - 1 - i]);
            offset += width;
        }
    }
    return true;
}

// The tile bits the tiles need and the rest of 22 bits for polygons, which leaves dynamic
// off-mesh links room above each tile's polygons.
std::vector<uint8_t> BuildFixtureSet(const NavMeshFixtureOptions& options, const std::vector<NavMeshTileInput>& tiles)
{
    // Five tiles round up to 8 and take 3 bits, leaving 19 for polygons; a single tile takes none
    // and leaves all 22.
    const uint32_t tileBits = tiles.size() <= 1 ? 0 : dtIlog2(dtNextPow2((uint32_t)tiles.size()));
    std::vector<uint8_t> set;
    BuildNavMeshSet(MakeNavMeshFixtureParams(options, (int)tiles.size(), 1 << (22 - tileBits)), tiles, set);
    return set;
}
}

// The result points into this object's vectors, so it is good only while the object lives and its
// vectors stay unchanged. The polygon count comes from flags, so flags, areas and polys must be
// filled in step, with two times kDtVertsPerPolygon words in polys for each flag.
dtNavMeshCreateParams NavMeshTileInput::Params() const
{
    dtNavMeshCreateParams params = settings;
    params.verts = verts.data();
    params.vertCount = (int)(verts.size() / 3);
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = (int)flags.size();
    // Empty arrays are passed as null, not as whatever pointer an empty vector returns.
    params.detailMeshes = detailMeshes.empty() ? nullptr : detailMeshes.data();
    params.detailVerts = detailVerts.empty() ? nullptr : detailVerts.data();
    params.detailVertsCount = (int)(detailVerts.size() / 3);
    params.detailTris = detailTris.empty() ? nullptr : detailTris.data();
    params.detailTriCount = (int)(detailTris.size() / 4);
    params.offMeshCons = connections.empty() ? nullptr : connections.data();
    params.offMeshConCount = (int)connections.size();
    return params;
}

// Each character is a square of one world unit, its column along x and its row along z. A '.' is a
// hole, '#' is area 0 and a digit is that area. Every filled square becomes one polygon of four
// corners.
NavMeshTileInput MakeNavMeshPictureTile(const NavMeshFixtureOptions& options, int tileX, int tileY, int layer, const std::vector<std::string>& rows, float height)
{
    const int side = options.squaresPerTile;
    const float tileSize = (float)side;
    NavMeshTileInput tile;
    dtNavMeshCreateParams& s = tile.settings;
    s.nvp = kDtVertsPerPolygon;
    s.tileX = tileX;
    s.tileY = tileY;
    s.tileLayer = layer;
    // With 4 squares to a tile, tile 1 spans x from 4 to 8, so neighbouring tiles meet exactly.
    s.bmin[0] = tileX * tileSize;
    s.bmin[1] = options.minHeight;
    s.bmin[2] = tileY * tileSize;
    s.bmax[0] = s.bmin[0] + tileSize;
    s.bmax[1] = options.maxHeight;
    s.bmax[2] = s.bmin[2] + tileSize;
    s.tileOptions = options.detail == kNavMeshFixtureHeightMesh ? 1.0f : 0.0f;
    s.walkableHeight = options.walkableHeight;
    s.walkableRadius = options.walkableRadius;
    s.walkableClimb = options.walkableClimb;
    s.cs = options.cellSize;
    s.ch = options.cellHeight;
    s.buildBvTree = options.buildTree;

    // Anything outside the picture counts as a hole, so rows may differ in length and neighbours
    // can be asked for without a range check.
    const auto filled = [&](int c, int r) {
        return r >= 0 && r < (int)rows.size() && c >= 0 && c < (int)rows[r].size() && rows[r][c] != '.';
    };
    // Numbered before any polygon is made, because a square also names neighbours that come after
    // it. The loop below must visit squares in this same order, or the numbers would no longer be
    // polygon indices.
    std::map<std::pair<int, int>, int> squareIndex;
    for (int r = 0; r < (int)rows.size(); ++r)
        for (int c = 0; c < (int)rows[r].size(); ++c)
            if (filled(c, r))
                squareIndex[{ r, c }] = (int)squareIndex.size();

    // Squares that touch share their corner vertices: two side by side use 6 vertices, not 8.
    std::map<std::pair<int, int>, uint16_t> cornerIndex;
    const auto corner = [&](int cx, int cz) {
        const auto found = cornerIndex.find({ cx, cz });
        if (found != cornerIndex.end())
            return found->second;
        // World coordinates, so that heightAt gives two tiles the same height along their shared
        // border.
        const float x = s.bmin[0] + cx, z = s.bmin[2] + cz;
        const float y = options.heightAt != nullptr ? options.heightAt(x, z) : height;
        tile.verts.push_back(GridCoordinate(cx * 1.0f, options.cellSize));
        // Stored relative to the tile's lower bound; a height below minHeight is clamped to 0.
        tile.verts.push_back(GridCoordinate(y - options.minHeight, options.cellHeight));
        tile.verts.push_back(GridCoordinate(cz * 1.0f, options.cellSize));
        const uint16_t index = (uint16_t)cornerIndex.size();
        cornerIndex[{ cx, cz }] = index;
        return index;
    };
    // The world position the builder gives a vertex.
    const auto worldVertex = [&](uint16_t index, float* out) {
        // Goes back through the rounded grid values, so the detail corners match the polygon's
        // vertices and not the unrounded heights.
        out[0] = s.bmin[0] + tile.verts[index * 3 + 0] * s.cs;
        out[1] = s.bmin[1] + tile.verts[index * 3 + 1] * s.ch;
        out[2] = s.bmin[2] + tile.verts[index * 3 + 2] * s.cs;
    };

    for (int r = 0; r < (int)rows.size(); ++r)
    {
        for (int c = 0; c < (int)rows[r].size(); ++c)
        {
            if (!filled(c, r))
                continue;
            // Clockwise seen from above: -x edge, +z edge, +x edge, -z edge.
            const uint16_t v[4] = { corner(c, r), corner(c, r + 1), corner(c + 1, r + 1), corner(c + 1, r) };
            // Column and row of the square across each edge. Edge e runs from v[e] to the next
            // corner, and this table, onTileSide and the portal codes must all keep that order.
            const int beside[4][2] = { { c - 1, r }, { c, r + 1 }, { c + 1, r }, { c, r - 1 } };
            // Measured against the tile's size, not the picture's: four rows in a tile of 8 end in
            // a plain border, as row 3 is not the tile's last.
            const bool onTileSide[4] = { c == 0, r + 1 == side, c + 1 == side, r == 0 };
            uint16_t neighbours[kDtVertsPerPolygon] = { 0, 0, 0, 0, 0, 0 };
            for (int e = 0; e < 4; ++e)
            {
                // Asked first, since filled knows only this tile's picture and would make every
                // edge on the tile's side a plain border.
                if (onTileSide[e])
                    neighbours[e] = (uint16_t)(kPortalCode | e);
                else if (filled(beside[e][0], beside[e][1]))
                    neighbours[e] = (uint16_t)squareIndex[{ beside[e][1], beside[e][0] }];
                else
                    neighbours[e] = kPlainBorderCode;
            }
            // Each polygon is 12 words: six vertex slots, the last two unused here, then six
            // neighbour slots in the same edge order.
            for (int e = 0; e < kDtVertsPerPolygon; ++e)
                tile.polys.push_back(e < 4 ? v[e] : kNoVertex);
            for (int e = 0; e < kDtVertsPerPolygon; ++e)
                tile.polys.push_back(neighbours[e]);
            // A '3' gives area 3 and flag 1 << 3 = 8; '#' gives area 0 and flag 1.
            const uint8_t area = rows[r][c] == '#' ? 0 : (uint8_t)(rows[r][c] - '0');
            tile.areas.push_back(area);
            tile.flags.push_back(1u << area);

            if (options.detail != kNavMeshFixtureNoDetail)
            {
                // Taken before this square's vertices are added. The record holds first vertex,
                // vertex count, first triangle and triangle count: { 0, 5, 0, 4 } for the first
                // square, { 5, 5, 4, 4 } for the second.
                const uint32_t first = (uint32_t)(tile.detailVerts.size() / 3);
                tile.detailMeshes.insert(tile.detailMeshes.end(), { first, 5, (uint32_t)(tile.detailTris.size() / 4), 4 });
                float centre[3] = { 0, 0, 0 };
                // The four corners go first and in the polygon's own order, as Detour takes the
                // leading detail vertices to be the polygon's vertices.
                for (int k = 0; k < 4; ++k)
                {
                    float p[3];
                    worldVertex(v[k], p);
                    tile.detailVerts.insert(tile.detailVerts.end(), { p[0], p[1], p[2] });
                    for (int axis = 0; axis < 3; ++axis)
                        centre[axis] += p[axis] / 4;
                }
                // The fifth vertex, index 4 in the triangles below, is the corners' average lifted
                // by the rise, so the detail surface differs from the flat polygon.
                tile.detailVerts.insert(tile.detailVerts.end(), { centre[0], centre[1] + kNavMeshFixtureRise, centre[2] });
                // Fans of (corner, next corner, centre); the first edge of each lies on the outline.
                for (uint16_t k = 0; k < 4; ++k)
                    tile.detailTris.insert(tile.detailTris.end(), { k, (uint16_t)((k + 1) % 4), 4, 1 });
            }
        }
    }
    return tile;
}

dtOffMeshConnectionCreateParams MakeNavMeshConnection(const float* start, const float* end, float radius, bool bidirectional, uint8_t area, uint32_t userId, uint16_t linkType)
{
    dtOffMeshConnectionCreateParams connection = {};
    dtCopy3(connection.startPos, start);
    dtCopy3(connection.endPos, end);
    connection.radius = radius;
    connection.userId = userId;
    connection.linkType = linkType;
    connection.area = area;
    // Without the flag the connection leads from start to end only.
    connection.flags = bidirectional ? kDtOffMeshConnectionBidirectional : 0;
    return connection;
}

dtNavMeshParams MakeNavMeshFixtureParams(const NavMeshFixtureOptions& options, int maxTiles, int maxPolys)
{
    // The origin stays zero, which is where MakeNavMeshPictureTile puts tile (0, 0).
    dtNavMeshParams params = {};
    params.tileWidth = (float)options.squaresPerTile;
    params.tileHeight = (float)options.squaresPerTile;
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;
    return params;
}

// Copies the builder's buffer into data and releases it. When the builder fails, data keeps what
// it held.
bool BuildNavMeshTileData(const dtNavMeshCreateParams& params, std::vector<uint8_t>& data)
{
    unsigned char* built = nullptr;
    int size = 0;
    if (!dtCreateNavMeshTileData(&params, &built, &size))
        return false;
    data.assign(built, built + size);
    // The buffer comes from Detour's allocator and has to go back through it.
    dtFree(built);
    return true;
}

bool BuildNavMeshTile(const NavMeshTileInput& tile, std::vector<uint8_t>& data)
{
    return BuildNavMeshTileData(tile.Params(), data);
}

// Clears set first and appends as it goes, so after a failed tile it holds the part written up to
// then.
bool BuildNavMeshSet(const dtNavMeshParams& params, const std::vector<NavMeshTileInput>& tiles, std::vector<uint8_t>& set)
{
    set.clear();
    AppendWord(set, kDtNavMeshSetMagic);
    AppendWord(set, (uint32_t)kDtNavMeshSetVersion);
    AppendWord(set, (uint32_t)tiles.size());
    // Kept as an index, since the resize may move the bytes.
    const size_t paramsAt = set.size();
    set.resize(paramsAt + sizeof(params));
    memcpy(&set[paramsAt], &params, sizeof(params));

    // Slot i, salt 1, in the reference widths the mesh derives from the parameters.
    const uint32_t tileBits = params.maxTiles <= 1 ? 0 : dtIlog2(dtNextPow2((uint32_t)params.maxTiles));
    // Rounded up to a power of two as for the tiles; the two widths must leave room in 32 bits for
    // the salt above them.
    const uint32_t polyBits = params.maxPolys <= 1 ? 0 : dtIlog2(dtNextPow2((uint32_t)params.maxPolys));
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        std::vector<uint8_t> data;
        if (!BuildNavMeshTile(tiles[i], data))
            return false;
        // With 3 tile bits and 19 polygon bits, slot 2 gets (1 << 22) | (2 << 19) = 0x500000. The
        // salt of 1 keeps slot 0's reference from being zero, which Detour reads as no tile.
        AppendWord(set, (1u << (tileBits + polyBits)) | ((uint32_t)i << polyBits));
        AppendWord(set, (uint32_t)data.size());
        set.insert(set.end(), data.begin(), data.end());
    }
    return true;
}

// Takes a set in this machine's byte order. Counts and sizes are read from set, which stays as it
// was, while the fields are reversed in swapped; one offset serves both. On false, swapped may be
// partly reversed.
bool NavMeshSetInOtherByteOrder(const std::vector<uint8_t>& set, std::vector<uint8_t>& swapped)
{
    swapped = set;
    size_t offset = 0;
    int32_t tileCount = 0;
    // The ten header words, 12 bytes of counts and 28 of parameters; this also covers the read of
    // the tile count at byte 8.
    if (set.size() < 40)
        return false;
    memcpy(&tileCount, &set[8], 4);
    if (!ReverseFields(swapped, offset, kSetHeaderLayout, 1))
        return false;
    for (int32_t t = 0; t < tileCount; ++t)
    {
        int32_t dataSize = 0;
        if (set.size() - offset < 8)
            return false;
        // Read before the record is reversed, as that moves offset on to the tile's data.
        memcpy(&dataSize, &set[offset + 4], 4);
        // The size is compared after ReverseFields has run, so what remains is counted from the
        // start of the data.
        if (!ReverseFields(swapped, offset, kRecordLayout, 1) || dataSize < 0 || (size_t)dataSize > set.size() - offset)
            return false;
        const size_t end = offset + (size_t)dataSize;
        // A record without data has no header to read.
        if (dataSize == 0)
            continue;
        if (dataSize < (int32_t)sizeof(dtMeshHeader))
            return false;
        dtMeshHeader header;
        memcpy(&header, &set[offset], sizeof(header));
        // The sections stand in stored order, each beginning where the one before ended, so the
        // order of these calls is part of the layout.
        const bool fits = ReverseFields(swapped, offset, kTileHeaderLayout, 1) && ReverseFields(swapped, offset, kVertexLayout, (size_t)header.vertCount)
            && ReverseFields(swapped, offset, kPolygonLayout, (size_t)header.polyCount) && ReverseFields(swapped, offset, kLinkLayout, (size_t)header.maxLinkCount)
            && ReverseFields(swapped, offset, kDetailLayout, (size_t)header.detailMeshCount)
            && ReverseFields(swapped, offset, kVertexLayout, (size_t)header.detailVertCount)
            && ReverseFields(swapped, offset, kDetailTriangleLayout, (size_t)header.detailTriCount)
            && ReverseFields(swapped, offset, kTreeNodeLayout, (size_t)header.bvNodeCount)
            && ReverseFields(swapped, offset, kConnectionLayout, (size_t)header.offMeshConCount);
        // The sections must fill the data exactly; a wrong width in a layout table shows up here.
        if (!fits || offset != end)
            return false;
    }
    // Bytes left after the last tile make the set fail.
    return offset == set.size();
}

// The tile is as wide as the picture's longer dimension, so three rows of five characters give a
// tile of 5 whose last two rows are empty.
std::vector<uint8_t> MakeNavMeshPictureSet(const std::vector<std::string>& rows)
{
    NavMeshFixtureOptions options;
    options.squaresPerTile = (int)rows.size();
    for (const std::string& row : rows)
        options.squaresPerTile = std::max(options.squaresPerTile, (int)row.size());
    return BuildFixtureSet(options, { MakeNavMeshPictureTile(options, 0, 0, 0, rows) });
}

// A side of 3 gives 9 polygons on 16 shared vertices.
std::vector<uint8_t> MakeNavMeshQuadGridSet(int side)
{
    NavMeshFixtureOptions options;
    options.squaresPerTile = side;
    return BuildFixtureSet(options, { MakeNavMeshPictureTile(options, 0, 0, 0, std::vector<std::string>((size_t)side, std::string((size_t)side, '#'))) });
}

std::vector<uint8_t> MakeNavMeshCorridorSet()
{
    NavMeshFixtureOptions options;
    options.squaresPerTile = 6;
    // An L of 20 squares: an arm two wide that turns into a bar six wide, so a way from one end to
    // the other has to go round the inner corner.
    const std::vector<std::string> rows = { "##....", "##....", "##....", "##....", "######", "######" };
    return BuildFixtureSet(options, { MakeNavMeshPictureTile(options, 0, 0, 0, rows) });
}

namespace
{
// Sets the size in the caller's options, because BuildFixtureSet must later derive the mesh
// parameters from the same value. The two islands are columns 0 to 2 and 5 to 7, with no polygon
// between them.
NavMeshTileInput IslandsTile(NavMeshFixtureOptions& options)
{
    options.squaresPerTile = 8;
    return MakeNavMeshPictureTile(options, 0, 0, 0, { "###..###", "###..###", "###..###", "###..###" });
}
}

std::vector<uint8_t> MakeNavMeshIslandsSet()
{
    NavMeshFixtureOptions options;
    return BuildFixtureSet(options, { IslandsTile(options) });
}

std::vector<uint8_t> MakeNavMeshOffMeshSet()
{
    NavMeshFixtureOptions options;
    NavMeshTileInput tile = IslandsTile(options);
    // Points in column 2 and column 5, the squares on either side of the gap.
    const float westLow[3] = { 2.5f, 0, 0.5f }, eastLow[3] = { 5.5f, 0, 0.5f };
    const float westHigh[3] = { 2.5f, 0, 2.5f }, eastHigh[3] = { 5.5f, 0, 2.5f };
    tile.connections.push_back(MakeNavMeshConnection(westLow, eastLow, 0.5f, true, 2, 101));
    // One way, from east to west, so only the first connection leads east.
    tile.connections.push_back(MakeNavMeshConnection(eastHigh, westHigh, 0.5f, false, 3, 102));
    return BuildFixtureSet(options, { tile });
}

std::vector<uint8_t> MakeNavMeshSharedBorderSet()
{
    NavMeshFixtureOptions options;
    // The rows have to be as long as options.squaresPerTile, or the last column would end in a
    // plain border and not in a portal to the next tile.
    const std::vector<std::string> full(4, "####");
    return BuildFixtureSet(options, { MakeNavMeshPictureTile(options, 0, 0, 0, full), MakeNavMeshPictureTile(options, 1, 0, 0, full) });
}

std::vector<uint8_t> MakeNavMeshLayeredSet()
{
    NavMeshFixtureOptions options;
    const std::vector<std::string> full(4, "####");
    // Four ground tiles in a square and a fifth over tile (0, 0) on layer 1, at height 3, with
    // only its two middle rows filled.
    std::vector<NavMeshTileInput> tiles = { MakeNavMeshPictureTile(options, 0, 0, 0, full), MakeNavMeshPictureTile(options, 1, 0, 0, full),
        MakeNavMeshPictureTile(options, 0, 1, 0, full), MakeNavMeshPictureTile(options, 1, 1, 0, full),
        MakeNavMeshPictureTile(options, 0, 0, 1, { "....", "####", "####", "...." }, 3.0f) };
    const float insideStart[3] = { 0.5f, 0, 0.5f }, insideEnd[3] = { 2.5f, 0, 2.5f };
    const float acrossStart[3] = { 3.5f, 0, 1.5f }, acrossEnd[3] = { 4.5f, 0, 1.5f };
    tiles[0].connections.push_back(MakeNavMeshConnection(insideStart, insideEnd, 0.5f, true, 1, 11));
    tiles[0].connections.push_back(MakeNavMeshConnection(acrossStart, acrossEnd, 0.5f, false, 2, 12));
    // The crossing connection is given to both tiles with the same points and ID 12; ID 11 goes to
    // tile 0 alone.
    tiles[1].connections.push_back(MakeNavMeshConnection(acrossStart, acrossEnd, 0.5f, false, 2, 12));
    return BuildFixtureSet(options, tiles);
}

std::vector<uint8_t> MakeNavMeshDetailSet(bool heightMesh)
{
    NavMeshFixtureOptions options;
    // Both choices give the same raised detail triangles; they differ only in the tileOptions
    // value that MakeNavMeshPictureTile sets.
    options.detail = heightMesh ? kNavMeshFixtureHeightMesh : kNavMeshFixtureRaisedCentres;
    return BuildFixtureSet(options, { MakeNavMeshPictureTile(options, 0, 0, 0, std::vector<std::string>(4, "####")) });
}

float NavMeshBenchmarkHeight(float x, float z)
{
    // Stays within 0.6 of zero and depends on world position alone, so tiles agree along their
    // borders.
    return 0.6f * std::sin(x * 0.35f) * std::cos(z * 0.3f);
}

std::vector<uint8_t> MakeNavMeshBenchmarkSet()
{
    NavMeshFixtureOptions options;
    options.squaresPerTile = 8;
    options.heightAt = &NavMeshBenchmarkHeight;
    const std::vector<std::string> full(8, "########");
    std::vector<NavMeshTileInput> tiles;
    // 256 tiles of 64 squares, 16384 polygons in all; BuildFixtureSet gives them 8 tile bits and
    // 14 polygon bits.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tiles.push_back(MakeNavMeshPictureTile(options, x, y, 0, full));
    return BuildFixtureSet(options, tiles);
}

NavMeshFixtureMesh::NavMeshFixtureMesh(const std::vector<uint8_t>& set)
{
    mesh = dtAllocNavMesh();
    status = mesh != nullptr ? mesh->initTiles(set.data(), (int)set.size()) : kDtFailure | kDtOutOfMemory;
    if (dtStatusFailed(status))
    {
        // After a failure mesh is null and status still holds the reason, so a caller can test
        // either one.
        dtFreeNavMesh(mesh);
        mesh = nullptr;
    }
}

NavMeshFixtureMesh::~NavMeshFixtureMesh()
{
    // Does nothing for the null left by a failed load.
    dtFreeNavMesh(mesh);
}

std::vector<std::pair<std::string, std::vector<uint8_t> > > AllNavMeshFixtureSets()
{
    // Builds every set anew on each call, with its name for messages; the benchmark set is not
    // among them.
    return { { "quad-grid", MakeNavMeshQuadGridSet() }, { "corridor", MakeNavMeshCorridorSet() }, { "islands", MakeNavMeshIslandsSet() },
        { "off-mesh", MakeNavMeshOffMeshSet() }, { "shared-border", MakeNavMeshSharedBorderSet() }, { "layered", MakeNavMeshLayeredSet() },
        { "detail", MakeNavMeshDetailSet(false) }, { "height-mesh", MakeNavMeshDetailSet(true) } };
}
