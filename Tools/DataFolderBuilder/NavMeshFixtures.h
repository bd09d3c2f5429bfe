// Navigation-mesh sets made in code for tests, benchmarks and the fuzz seeds: small polygon
// meshes drawn as pictures of unit squares (a quad grid, an L corridor, two islands, tiles that
// share a border, a layered tile, off-mesh connections, detail meshes with and without the
// height-mesh flag, and a 16 x 16-tile grid), written tile by tile with the tile data builder.
// Also the writer of a set in the other byte order, made from the format's field list alone.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshBuilder.h"

// How the squares of a picture tile get their detail.
enum NavMeshFixtureDetail
{
    // The builder's own fan; no detail vertices.
    kNavMeshFixtureNoDetail,
    // Each square a detail mesh of four triangles around its centre, raised by kNavMeshFixtureRise.
    kNavMeshFixtureRaisedCentres,
    // The same detail, marked as a height mesh (tile option bit 0).
    kNavMeshFixtureHeightMesh
};

const float kNavMeshFixtureRise = 0.2f;

struct NavMeshFixtureOptions
{
    // Tiles are squaresPerTile unit squares wide along x and z; tile (0, 0) starts at the origin.
    int squaresPerTile = 4;
    float cellSize = 0.1f;
    float cellHeight = 0.1f;
    // Every tile's bounds span these heights, so that equal heights quantise alike in all tiles.
    float minHeight = -2.0f;
    float maxHeight = 6.0f;
    float walkableHeight = 2.0f;
    float walkableRadius = 0.5f;
    float walkableClimb = 0.4f;
    bool buildTree = true;
    NavMeshFixtureDetail detail = kNavMeshFixtureNoDetail;
    // The ground height under a world position; null for flat ground at the tile's height.
    float (*heightAt)(float x, float z) = nullptr;
};

// The builder's input for one tile, owning its arrays.
struct NavMeshTileInput
{
    std::vector<uint16_t> verts;
    std::vector<uint16_t> polys;
    std::vector<uint32_t> flags;
    std::vector<uint8_t> areas;
    std::vector<uint32_t> detailMeshes;
    std::vector<float> detailVerts;
    std::vector<uint16_t> detailTris;
    std::vector<dtOffMeshConnectionCreateParams> connections;
    // Everything but the arrays; Params() points it at them.
    dtNavMeshCreateParams settings = {};

    dtNavMeshCreateParams Params() const;
};

// A tile from a picture: rows along +z (row 0 at the tile's lowest z), one character per unit
// square along +x: '.' for none, '#' for a walkable square of area 0, '1' to '9' for a square of
// that area. Squares are quads wound clockwise seen from above, linked to the squares beside
// them; edges on the tile's sides are portals, other outer edges plain borders. Polygon i is the
// i-th square in reading order (row by row, x inner). Flat tiles stand at the given height.
NavMeshTileInput MakeNavMeshPictureTile(const NavMeshFixtureOptions& options, int tileX, int tileY, int layer, const std::vector<std::string>& rows, float height = 0.0f);

dtOffMeshConnectionCreateParams MakeNavMeshConnection(const float* start, const float* end, float radius, bool bidirectional, uint8_t area = 0, uint32_t userId = 0, uint16_t linkType = 0);

// Mesh parameters for tiles of the options' size: room for maxTiles tiles of maxPolys polygons.
dtNavMeshParams MakeNavMeshFixtureParams(const NavMeshFixtureOptions& options, int maxTiles, int maxPolys);

// The tile data of one tile; false when the builder refuses the input.
bool BuildNavMeshTile(const NavMeshTileInput& tile, std::vector<uint8_t>& data);
bool BuildNavMeshTileData(const dtNavMeshCreateParams& params, std::vector<uint8_t>& data);

// The set of the tiles in this machine's byte order, tile i stored for slot i with salt 1.
// False when a tile cannot be built.
bool BuildNavMeshSet(const dtNavMeshParams& params, const std::vector<NavMeshTileInput>& tiles, std::vector<uint8_t>& set);

// The set as a machine of the other byte order stores it; false when it is not a well-formed set.
bool NavMeshSetInOtherByteOrder(const std::vector<uint8_t>& set, std::vector<uint8_t>& swapped);

// The fixture sets. Unit squares; walkable radius 0.5, climb 0.4, height 2; tiles 4 squares
// wide unless said otherwise. The references take 10 salt bits, the tile bits the tiles need and
// the rest for polygons.
// One tile of side x side squares.
std::vector<uint8_t> MakeNavMeshQuadGridSet(int side = 4);
// One tile drawn as a picture (as MakeNavMeshPictureTile), as wide as its longest side.
std::vector<uint8_t> MakeNavMeshPictureSet(const std::vector<std::string>& rows);
// One 6 x 6 tile: a corridor two squares wide up the x = 0..2 side and along the z = 4..6 side.
std::vector<uint8_t> MakeNavMeshCorridorSet();
// One 8 x 4 tile: two 3 x 4 islands at x = 0..3 and x = 5..8, no connection between them.
std::vector<uint8_t> MakeNavMeshIslandsSet();
// The islands joined by off-mesh connections: a bidirectional one from (2.5, 0, 0.5) to
// (5.5, 0, 0.5) and a one-way one from (5.5, 0, 2.5) to (2.5, 0, 2.5), radius 0.5, user ids 101
// and 102, areas 2 and 3.
std::vector<uint8_t> MakeNavMeshOffMeshSet();
// Tiles (0, 0) and (1, 0), full 4 x 4 grids meeting at x = 4.
std::vector<uint8_t> MakeNavMeshSharedBorderSet();
// Tiles (0, 0), (1, 0), (0, 1), (1, 1) of full ground at height 0, a layer-1 tile at (0, 0) with
// a floor at height 3 over its middle rows (z = 1..3), and off-mesh connections stored in tile
// (0, 0): inside it from (0.5, 0, 0.5) to (2.5, 0, 2.5) (bidirectional, area 1, user id 11), and
// across into tile (1, 0) from (3.5, 0, 1.5) to (4.5, 0, 1.5) (one-way, area 2, user id 12); tile
// (1, 0) lists the second one too, whose start lies outside it.
std::vector<uint8_t> MakeNavMeshLayeredSet();
// One 4 x 4 tile whose squares have raised-centre detail meshes, with or without the height-mesh
// flag.
std::vector<uint8_t> MakeNavMeshDetailSet(bool heightMesh);
// 16 x 16 tiles of 8 x 8 squares over rolling ground (NavMeshBenchmarkHeight), with trees.
std::vector<uint8_t> MakeNavMeshBenchmarkSet();
float NavMeshBenchmarkHeight(float x, float z);

// A mesh loaded from a set with initTiles, freed with this object; mesh is null when the load
// failed, with its status kept.
struct NavMeshFixtureMesh
{
    explicit NavMeshFixtureMesh(const std::vector<uint8_t>& set);
    ~NavMeshFixtureMesh();
    NavMeshFixtureMesh(const NavMeshFixtureMesh&) = delete;
    NavMeshFixtureMesh& operator=(const NavMeshFixtureMesh&) = delete;

    dtNavMesh* mesh = nullptr;
    dtStatus status = 0;
};

// Every fixture set by a file name, for the fuzz seeds.
std::vector<std::pair<std::string, std::vector<uint8_t> > > AllNavMeshFixtureSets();
