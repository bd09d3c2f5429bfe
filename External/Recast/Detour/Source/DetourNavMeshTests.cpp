// Tests of the tiled mesh: loading sets, the status of each refusal, slots, salts and
// references, restoring stored tiles, the structural validation of tile data, out-of-memory
// paths, and the byte-order conversion.
#include "External/Recast/Detour/Source/DetourNavMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourSwapEndian.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
// Uses memcpy, so the offset need not be aligned for T. T decides how many bytes change, so
// callers with a literal name it: a bare 25 would write four bytes over a two-byte index. The
// offset is not range-checked.
template<typename T>
void PutMeshBytes(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    memcpy(&bytes[offset], &value, sizeof(T));
}

template<typename T>
T MeshBytesAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    memcpy(&value, &bytes[offset], sizeof(T));
    return value;
}

// Where the first tile's data starts in a set.
const size_t kFirstTile = 48;

dtStatus LoadSet(const std::vector<uint8_t>& set)
{
    NavMeshFixtureMesh loaded(set);
    return loaded.status;
}

std::vector<uint8_t> FirstTileData(const std::vector<uint8_t>& set)
{
    // The set header takes 40 bytes, then comes the first tile's 8-byte record: its reference at
    // 40 and its data size at 44, four bytes before the data itself.
    const int32_t size = MeshBytesAt<int32_t>(set, kFirstTile - 4);
    return std::vector<uint8_t>(set.begin() + kFirstTile, set.begin() + kFirstTile + size);
}

// An owned 16-byte aligned copy of tile data for addTile.
unsigned char* CopyForMesh(const std::vector<uint8_t>& data)
{
    // Pairs with dtFree, called by the mesh if addTile succeeded with kTileFreeData and by the
    // test otherwise. A refused tile stays the caller's, even with that flag.
    unsigned char* copy = (unsigned char*)dtAlloc(data.size());
    memcpy(copy, data.data(), data.size());
    return copy;
}
}

TEST(DetourNavMesh, EmptySetLoadsAsEmptyMesh)
{
    std::vector<uint8_t> set = MakeNavMeshQuadGridSet();
    // Keeps just the 40-byte set header; the tile count at offset 8 must then be zero to agree
    // with it.
    set.resize(40);
    PutMeshBytes<int32_t>(set, 8, 0);
    NavMeshFixtureMesh loaded(set);
    ASSERT_NE(loaded.mesh, nullptr);
    EXPECT_EQ(loaded.status, kDtSuccess);
    EXPECT_EQ(loaded.mesh->getTileCount(), 0);
    EXPECT_EQ(loaded.mesh->getMaxTiles(), 0);
    for (dtPolyRef ref : { 0u, 1u, 0x100000u, 0xffffffffu })
        EXPECT_FALSE(loaded.mesh->isValidPolyRef(ref)) << ref;
}

TEST(DetourNavMesh, RefusesWrongMagicAndVersion)
{
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
        dtStatus expected;
    };
    // Each case spoils one 32-bit field of a good set. A bad tile header fails the whole load with
    // the tile's own status.
    const Case cases[] = {
        { "set magic", 0, 0x4d534555u, 0x80000001u },
        { "set version 2", 4, 2, 0x80000002u },
        { "tile magic", kFirstTile, 0x444e4157u, 0x80000001u },
        { "tile version 12", kFirstTile + 4, 12, 0x80000002u },
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> set = MakeNavMeshQuadGridSet();
        PutMeshBytes(set, c.offset, c.value);
        EXPECT_EQ(LoadSet(set), c.expected) << c.name;
    }

    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params = MakeNavMeshFixtureParams(NavMeshFixtureOptions(), 4, 16);
    ASSERT_EQ(mesh->init(&params, 4), kDtSuccess);
    std::vector<uint8_t> data = FirstTileData(MakeNavMeshQuadGridSet());
    PutMeshBytes<int32_t>(data, 4, 12);
    unsigned char* copy = CopyForMesh(data);
    EXPECT_EQ(mesh->addTile(copy, (int)data.size(), 0, 0, nullptr), 0x80000002u);
    // The version is still 12 here, so both fields are wrong, and the status for the magic shows
    // that it is checked first.
    PutMeshBytes<uint32_t>(data, 0, 0);
    memcpy(copy, data.data(), data.size());
    EXPECT_EQ(mesh->addTile(copy, (int)data.size(), 0, 0, nullptr), 0x80000001u);
    EXPECT_EQ(mesh->getTileCount(), 0);
    dtFree(copy);
    dtFreeNavMesh(mesh);
}

TEST(DetourNavMesh, SecondTileAtOccupiedLocationChangesNothing)
{
    NavMeshFixtureMesh loaded(MakeNavMeshSharedBorderSet());
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    // The slots are all taken, so free one first: the refusal must come from the location.
    ASSERT_EQ(mesh.removeTile(mesh.getTileRefAt(1, 0, 0), nullptr, nullptr), kDtSuccess);
    // Taken after the removal, which may itself change tile 0's links. Polygon 3 ends the first
    // row at the border to the removed tile, so its link list and the free list would show a
    // half-made connection.
    const dtTileRef before = mesh.getTileRefAt(0, 0, 0);
    const uint32_t firstLink = mesh.getTile(0)->polys[3].firstLink;
    const uint32_t freeLinks = mesh.getTile(0)->linksFreeList;

    std::vector<uint8_t> data = FirstTileData(MakeNavMeshSharedBorderSet());
    unsigned char* copy = CopyForMesh(data);
    EXPECT_EQ(mesh.addTile(copy, (int)data.size(), kTileFreeData, 0, nullptr), 0x80000000u);
    dtFree(copy);
    EXPECT_EQ(mesh.getTileCount(), 1);
    EXPECT_EQ(mesh.getTileRefAt(0, 0, 0), before);
    EXPECT_EQ(mesh.getTile(0)->polys[3].firstLink, firstLink);
    EXPECT_EQ(mesh.getTile(0)->linksFreeList, freeLinks);
    EXPECT_EQ(mesh.getTileAt(1, 0, 0), nullptr);
}

TEST(DetourNavMesh, ReferenceBitWidthsFollowTheParameters)
{
    struct Case
    {
        int32_t maxTiles;
        int32_t maxPolys;
        dtStatus expected;
        uint32_t tileBits, polyBits, saltBits;
    };
    // Each width is the fewest bits that can number the count: 1000 needs 10, since 2^10 = 1024,
    // and 32 - 10 - 10 leaves 12 for the salt. One tile of one polygon needs 0 bits, and the salt
    // is then capped at 31. The 2048 pair leaves 10, the smallest salt accepted here.
    const Case cases[] = {
        { 1, 1, kDtSuccess, 0, 0, 31 },
        { 256, 64, kDtSuccess, 8, 6, 18 },
        { 1000, 1000, kDtSuccess, 10, 10, 12 },
        { 2048, 2048, kDtSuccess, 11, 11, 10 },
        // 23 bits of tile and polygon leave 9 for the salt.
        { 4096, 2048, 0x80000008u, 0, 0, 0 },
        { 1 << 20, 8, 0x80000008u, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        dtNavMesh* mesh = dtAllocNavMesh();
        dtNavMeshParams params = MakeNavMeshFixtureParams(NavMeshFixtureOptions(), c.maxTiles, c.maxPolys);
        EXPECT_EQ(mesh->init(&params, 1), c.expected) << c.maxTiles << " " << c.maxPolys;
        if (c.expected == kDtSuccess)
        {
            EXPECT_EQ(mesh->getTileBits(), c.tileBits) << c.maxTiles;
            EXPECT_EQ(mesh->getPolyBits(), c.polyBits) << c.maxPolys;
            EXPECT_EQ(mesh->getSaltBits(), c.saltBits) << c.maxTiles << " " << c.maxPolys;
        }
        dtFreeNavMesh(mesh);
    }
    // More slots than the tile bits can name would alias references of different slots, and so
    // would more polygons than the polygon bits can name.
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params = MakeNavMeshFixtureParams(NavMeshFixtureOptions(), 4, 8);
    // Four tiles take 2 bits, which name slots 0 to 3, so a fifth slot is refused. Eight polygons
    // take 3 bits, but the quad grid's tile brings 16.
    EXPECT_EQ(mesh->init(&params, 5), 0x80000008u);
    ASSERT_EQ(mesh->init(&params, 4), kDtSuccess);
    const std::vector<uint8_t> data = FirstTileData(MakeNavMeshQuadGridSet());
    unsigned char* copy = CopyForMesh(data);
    EXPECT_EQ(mesh->addTile(copy, (int)data.size(), 0, 0, nullptr), 0x80000008u);
    dtFree(copy);
    dtFreeNavMesh(mesh);
}

TEST(DetourNavMesh, RemovedTileReferencesStopResolvingAndSaltsWrapToOne)
{
    NavMeshFixtureMesh loaded(MakeNavMeshSharedBorderSet());
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    const dtTileRef tileRef = mesh.getTileRefAt(1, 0, 0);
    // A tile reference has polygon index 0 in its low bits, so OR-ing in 5 names polygon 5 of that
    // tile.
    const dtPolyRef polyRef = tileRef | 5;
    ASSERT_TRUE(mesh.isValidPolyRef(polyRef));
    // Removal changes the slot's salt, so references made earlier no longer match. A second
    // removal by the old reference is refused instead of hitting whatever tile takes the slot
    // later.
    ASSERT_EQ(mesh.removeTile(tileRef, nullptr, nullptr), kDtSuccess);
    EXPECT_FALSE(mesh.isValidPolyRef(polyRef));
    EXPECT_EQ(mesh.getTileByRef(tileRef), nullptr);
    EXPECT_EQ(mesh.removeTile(tileRef, nullptr, nullptr), 0x80000008u);

    // Back under the largest salt, then removed: the salt wraps to 1, not 0.
    const int slot = (int)mesh.decodePolyIdTile(tileRef);
    const uint32_t maxSalt = (1u << mesh.getSaltBits()) - 1;
    std::vector<uint8_t> data = FirstTileData(MakeNavMeshSharedBorderSet());
    // Header offset 8 is the tile's x. This data belongs to tile (0, 0), which is still present,
    // so it must move to the freed location (1, 0) before it can be added.
    PutMeshBytes<int32_t>(data, 8, 1);
    dtTileRef added = 0;
    // The non-zero last reference asks for a given slot and salt instead of the next free slot.
    // The flag hands the copy to the mesh, so the test does not free it.
    ASSERT_EQ(mesh.addTile(CopyForMesh(data), (int)data.size(), kTileFreeData, mesh.encodePolyId(maxSalt, (uint32_t)slot, 0), &added), kDtSuccess);
    EXPECT_EQ(mesh.decodePolyIdSalt(added), maxSalt);
    EXPECT_EQ(mesh.decodePolyIdTile(added), (uint32_t)slot);
    ASSERT_EQ(mesh.removeTile(added, nullptr, nullptr), kDtSuccess);
    // Under salt 0, polygon 0 of slot 0 would get reference 0, the value that stands for no
    // polygon.
    EXPECT_EQ(mesh.getTile(slot)->salt, 1u);
}

TEST(DetourNavMesh, RemoveHandsBackDataTheMeshDoesNotOwn)
{
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params = MakeNavMeshFixtureParams(NavMeshFixtureOptions(), 2, 16);
    ASSERT_EQ(mesh->init(&params, 2), kDtSuccess);
    const std::vector<uint8_t> data = FirstTileData(MakeNavMeshQuadGridSet());
    unsigned char* copy = CopyForMesh(data);
    dtTileRef ref = 0;
    ASSERT_EQ(mesh->addTile(copy, (int)data.size(), 0, 0, &ref), kDtSuccess);
    unsigned char* back = nullptr;
    int size = 0;
    // Added with flags 0, the data still belongs to the caller, so removal returns the same
    // pointer and length for the caller to free.
    ASSERT_EQ(mesh->removeTile(ref, &back, &size), kDtSuccess);
    EXPECT_EQ(back, copy);
    EXPECT_EQ(size, (int)data.size());
    dtFree(copy);
    dtFreeNavMesh(mesh);
}

TEST(DetourNavMesh, RestoreTileReusesItsOwnSlot)
{
    const std::vector<uint8_t> set = MakeNavMeshLayeredSet();
    NavMeshFixtureMesh loaded(set);
    ASSERT_NE(loaded.mesh, nullptr);
    dtNavMesh& mesh = *loaded.mesh;
    // Read before the removal, which raises it by one. The restore keeps the raised value, hence
    // salt2 + 1 below.
    const uint32_t salt2 = mesh.getTile(2)->salt;

    // Slot 2 is emptied first and slot 3 afterwards, so slot 3 heads the free list: slot 2
    // must still come back into slot 2.
    ASSERT_EQ(mesh.removeTile(mesh.getTileRef(mesh.getTile(2)), nullptr, nullptr), kDtSuccess);
    ASSERT_EQ(mesh.removeTile(mesh.getTileRef(mesh.getTile(3)), nullptr, nullptr), kDtSuccess);
    // Takes the complete set and a slot number, and reads the tile from that slot's record. The
    // location checked below, x 0 and y 1, shows that the right record was used.
    EXPECT_EQ(mesh.restoreTile(set.data(), (int)set.size(), 2), kDtSuccess);
    ASSERT_NE(mesh.getTile(2)->header, nullptr);
    EXPECT_EQ(mesh.getTile(2)->header->y, 1);
    EXPECT_EQ(mesh.getTile(2)->header->x, 0);
    EXPECT_EQ(mesh.getTile(3)->header, nullptr);
    EXPECT_EQ(mesh.getTile(2)->salt, salt2 + 1);

    // A present tile is replaced under a new salt.
    const dtTileRef before = mesh.getTileRef(mesh.getTile(0));
    EXPECT_EQ(mesh.restoreTile(set.data(), (int)set.size(), 0), kDtSuccess);
    EXPECT_NE(mesh.getTileRef(mesh.getTile(0)), before);
    EXPECT_EQ(mesh.getTileByRef(before), nullptr);
    EXPECT_EQ(mesh.getTileCount(), 4);

    EXPECT_EQ(mesh.restoreTile(set.data(), (int)set.size(), 5), 0x80000000u);
    EXPECT_EQ(mesh.restoreTile(set.data(), (int)set.size(), -1), 0x80000000u);
    std::vector<uint8_t> wrong = set;
    PutMeshBytes<int32_t>(wrong, 4, 2);
    EXPECT_EQ(mesh.restoreTile(wrong.data(), (int)wrong.size(), 1), 0x80000002u);
}

TEST(DetourNavMesh, RefusesMalformedTiles)
{
    // Offsets into the quad grid's one tile (4 x 4 squares, 25 vertices, 96 links, a tree of
    // 32 nodes): the header, then the arrays.
    const size_t polys = 104 + 12 * 25, links = polys + 36 * 16, detail = links + 12 * 96;
    const size_t triangles = detail + 12 * 16, tree = triangles + 8 * 32;
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // The values sit just past a limit where there is one. Vertices run 0 to 24, so 25 fails;
    // neighbours are stored plus one, so 17 fails with 16 polygons; leaves run 0 to 15, so 16
    // fails. Two triangles from 31 end at 33 of 32. A square without detail vertices has corners 0
    // to 3, so 4 is missing, and a skip of 33 from node 0 passes the tree's 32 nodes.
    const Case cases[] = {
        { "size one byte short", [](std::vector<uint8_t>& t) { t.pop_back(); } },
        { "a count larger than the data", [](std::vector<uint8_t>& t) { PutMeshBytes<int32_t>(t, 28, 26); } },
        { "a negative count", [](std::vector<uint8_t>& t) { PutMeshBytes<int32_t>(t, 32, -1); } },
        { "a vertex index out of range", [&](std::vector<uint8_t>& t) { PutMeshBytes<uint16_t>(t, polys + 4 + 2, 25); } },
        { "seven vertices", [&](std::vector<uint8_t>& t) { t[polys + 32] = 7; } },
        { "an inner neighbour out of range", [&](std::vector<uint8_t>& t) { PutMeshBytes<uint16_t>(t, polys + 16 + 2, 17); } },
        { "a border direction above 7", [&](std::vector<uint8_t>& t) { PutMeshBytes<uint16_t>(t, polys + 16, 0x8008); } },
        { "detail vertices out of range", [&](std::vector<uint8_t>& t) { PutMeshBytes<uint16_t>(t, detail + 8, 1); } },
        { "detail triangles out of range", [&](std::vector<uint8_t>& t) { PutMeshBytes<uint32_t>(t, detail + 12 * 15 + 4, 31); } },
        { "a detail triangle naming a missing vertex", [&](std::vector<uint8_t>& t) { PutMeshBytes<uint16_t>(t, triangles + 2, 4); } },
        { "a tree leaf out of range", [&](std::vector<uint8_t>& t) { PutMeshBytes<int32_t>(t, tree + 16 + 12, 16); } },
        { "a tree skip past the end", [&](std::vector<uint8_t>& t) { PutMeshBytes<int32_t>(t, tree + 12, -33); } },
        { "the first off-mesh polygon beyond the polygons", [](std::vector<uint8_t>& t) { PutMeshBytes<int32_t>(t, 56, 17); } },
        { "a ground polygon without a detail record", [&](std::vector<uint8_t>& t) {
             // One detail record fewer, and its bytes gone.
             PutMeshBytes<int32_t>(t, 36, 15);
             // Shrinking the data along with the count keeps the total size consistent, so the
             // refusal comes from polygon 15 lacking its record and not from the size check.
             t.erase(t.begin() + (long)(detail + 12 * 15), t.begin() + (long)(detail + 12 * 16));
         } },
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> set = MakeNavMeshQuadGridSet();
        std::vector<uint8_t> tile = FirstTileData(set);
        c.spoil(tile);
        // Keeps the set header and first record, then appends the spoiled tile and stores its new
        // length. With the old length, a shortened tile would already fail the set's bounds check,
        // before its contents were looked at.
        set.resize(kFirstTile);
        set.insert(set.end(), tile.begin(), tile.end());
        PutMeshBytes<int32_t>(set, kFirstTile - 4, (int32_t)tile.size());
        EXPECT_EQ(LoadSet(set), 0x80000008u) << c.name;
        unsigned char* copy = CopyForMesh(tile);
        EXPECT_EQ(dtValidateTileData(copy, (int)tile.size()), 0x80000008u) << c.name;
        dtFree(copy);
    }
}

TEST(DetourNavMesh, RefusesConnectionsThatNameNoConnectionPolygon)
{
    const std::vector<uint8_t> base = MakeNavMeshOffMeshSet();
    const std::vector<uint8_t> tile = FirstTileData(base);
    const int32_t polyCount = MeshBytesAt<int32_t>(tile, 24);
    // The connection records end the tile, and the polygon index lies 32 bytes into the first. The
    // assertion pins this layout, so a moved field fails here and the writes below cannot spoil
    // something else unnoticed.
    const size_t connections = tile.size() - 80;
    ASSERT_EQ(MeshBytesAt<uint16_t>(tile, connections + 32), polyCount - 2);
    // Polygon 0 exists but is no connection polygon, and polyCount is one past the last. The
    // untouched set loads at the end, so the written index is what gets refused.
    for (uint16_t poly : { (uint16_t)0, (uint16_t)polyCount })
    {
        std::vector<uint8_t> set = base;
        PutMeshBytes<uint16_t>(set, kFirstTile + connections + 32, poly);
        EXPECT_EQ(LoadSet(set), 0x80000008u) << poly;
    }
    EXPECT_EQ(LoadSet(base), kDtSuccess);
}

TEST(DetourNavMesh, RefusesSetsWhoseRecordsRunPastTheBlob)
{
    const std::vector<uint8_t> base = MakeNavMeshSharedBorderSet();
    std::vector<uint8_t> cut = base;
    cut.resize(base.size() - 1);
    EXPECT_EQ(LoadSet(cut), 0x80000008u);
    std::vector<uint8_t> counted = base;
    // The set holds two tiles, so a count of 3 asks for a record past the end. The 0x7fffffff
    // values below would overflow 32-bit arithmetic: 48 + 0x7fffffff wraps to a negative number,
    // which a plain length check would let through.
    PutMeshBytes<int32_t>(counted, 8, 3);
    EXPECT_EQ(LoadSet(counted), 0x80000008u);
    std::vector<uint8_t> huge = base;
    PutMeshBytes<int32_t>(huge, 8, 0x7fffffff);
    EXPECT_EQ(LoadSet(huge), 0x80000008u);
    std::vector<uint8_t> sized = base;
    PutMeshBytes<int32_t>(sized, kFirstTile - 4, 0x7fffffff);
    EXPECT_EQ(LoadSet(sized), 0x80000008u);
    // A stored reference of salt 0 would name the slot's polygon 0 with reference 0.
    std::vector<uint8_t> saltless = base;
    PutMeshBytes<uint32_t>(saltless, kFirstTile - 8, 3);
    EXPECT_EQ(LoadSet(saltless), 0x80000008u);
    // A record without a tile is skipped, data and all.
    std::vector<uint8_t> skipped = base;
    // The size field still counts under reference 0: it leads past the data to the second record,
    // so the tile at (1, 0) loads.
    PutMeshBytes<uint32_t>(skipped, kFirstTile - 8, 0);
    NavMeshFixtureMesh loaded(skipped);
    ASSERT_NE(loaded.mesh, nullptr);
    EXPECT_EQ(loaded.mesh->getTileCount(), 1);
    EXPECT_NE(loaded.mesh->getTileAt(1, 0, 0), nullptr);
}

TEST(DetourNavMesh, ReportsEveryFailedAllocation)
{
    const std::vector<uint8_t> set = MakeNavMeshSharedBorderSet();
    // The mesh's dynamic-link records, slots, hash table, first tile copy, its polygon list.
    for (int failing = 1; failing <= 5; ++failing)
    {
        dtNavMesh* mesh = dtAllocNavMesh();
        // Armed once the mesh object exists, so counting starts inside initTiles: 1 fails its
        // first allocation, 5 its fifth. The reset to 0 keeps the failure from reaching later
        // tests, and the half-built mesh must still be freeable each time.
        dtFailAllocationAfter(failing);
        EXPECT_EQ(mesh->initTiles(set.data(), (int)set.size()), 0x80000004u) << failing;
        dtFailAllocationAfter(0);
        dtFreeNavMesh(mesh);
    }
    dtFailAllocationAfter(1);
    EXPECT_EQ(dtAllocNavMesh(), nullptr);
    dtFailAllocationAfter(0);
}

TEST(DetourNavMesh, OtherByteOrderConvertsBackByteForByte)
{
    for (const auto& fixture : AllNavMeshFixtureSets())
    {
        std::vector<uint8_t> swapped;
        ASSERT_TRUE(NavMeshSetInOtherByteOrder(fixture.second, swapped)) << fixture.first;
        // Guards the round trip: a conversion that did nothing would also compare equal at the
        // end.
        EXPECT_NE(swapped, fixture.second) << fixture.first;
        EXPECT_EQ(memcmp(&swapped[0], "MSET", 4), 0) << fixture.first;
        ASSERT_TRUE(dtNavMeshSetSwapEndian(swapped.data(), (int)swapped.size())) << fixture.first;
        EXPECT_EQ(swapped, fixture.second) << fixture.first;
    }

    // Loaded, both give the same tiles, links and moved connection ends included.
    const std::vector<uint8_t> native = MakeNavMeshLayeredSet();
    std::vector<uint8_t> converted;
    ASSERT_TRUE(NavMeshSetInOtherByteOrder(native, converted));
    ASSERT_TRUE(dtNavMeshSetSwapEndian(converted.data(), (int)converted.size()));
    NavMeshFixtureMesh a(native), b(converted);
    ASSERT_NE(a.mesh, nullptr);
    ASSERT_NE(b.mesh, nullptr);
    ASSERT_EQ(a.mesh->getMaxTiles(), b.mesh->getMaxTiles());
    for (int i = 0; i < a.mesh->getMaxTiles(); ++i)
    {
        const dtMeshTile* ta = a.mesh->getTile(i);
        const dtMeshTile* tb = b.mesh->getTile(i);
        // Asserted because the comparison after it reads ta's size from both buffers.
        ASSERT_EQ(ta->dataSize, tb->dataSize) << i;
        EXPECT_EQ(memcmp(ta->data, tb->data, (size_t)ta->dataSize), 0) << i;
        EXPECT_EQ(a.mesh->getTileRef(ta), b.mesh->getTileRef(tb)) << i;
    }
}

TEST(DetourNavMesh, ByteSwapChecksEveryRecordAgainstTheBytesLeft)
{
    std::vector<uint8_t> swapped;
    ASSERT_TRUE(NavMeshSetInOtherByteOrder(MakeNavMeshSharedBorderSet(), swapped));
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // The blob is in the other byte order, so on a little-endian machine its numbers stand highest
    // byte first. In the tile count, s[11] is the lowest byte and s[8] the highest, where 0x80
    // makes it negative; 0x7f at kFirstTile - 4 makes a record of at least 0x7f000000 bytes.
    const Case cases[] = {
        { "cut inside the second tile", [](std::vector<uint8_t>& s) { s.resize(s.size() - 10); } },
        { "cut inside a record header", [](std::vector<uint8_t>& s) { s.resize(kFirstTile - 2); } },
        { "one byte more", [](std::vector<uint8_t>& s) { s.push_back(0); } },
        { "a record larger than the blob", [](std::vector<uint8_t>& s) { s[kFirstTile - 4] = 0x7f; } },
        { "a tile count beyond the records", [](std::vector<uint8_t>& s) { s[11] = 3; } },
        { "a tile count below zero", [](std::vector<uint8_t>& s) { s[8] = 0x80; } },
        { "a tile in this machine's order", [](std::vector<uint8_t>& s) { std::reverse(s.begin() + kFirstTile, s.begin() + kFirstTile + 4); } },
        { "not a set", [](std::vector<uint8_t>& s) { s[0] = 'X'; } },
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, since the conversion works in place.
        std::vector<uint8_t> blob = swapped;
        c.spoil(blob);
        EXPECT_FALSE(dtNavMeshSetSwapEndian(blob.data(), (int)blob.size())) << c.name;
    }
    std::vector<uint8_t> tile = FirstTileData(MakeNavMeshQuadGridSet());
    EXPECT_FALSE(dtNavMeshDataSwapEndian(tile.data(), (int)tile.size() - 1));
    // The data conversion reads the array counts from the header, so the header must be in this
    // machine's order: swapped, the call refuses; swapped back, it succeeds. Incoming tiles
    // therefore convert header first, outgoing ones data first.
    EXPECT_TRUE(dtNavMeshHeaderSwapEndian(tile.data(), (int)tile.size()));
    EXPECT_FALSE(dtNavMeshDataSwapEndian(tile.data(), (int)tile.size()));
    EXPECT_TRUE(dtNavMeshHeaderSwapEndian(tile.data(), (int)tile.size()));
    EXPECT_TRUE(dtNavMeshDataSwapEndian(tile.data(), (int)tile.size()));
}

TEST(DetourNavMesh, BoxQueriesAgreeWithAndWithoutTree)
{
    NavMeshFixtureOptions options;
    // Two of the 16 squares are missing, which leaves ground polygons 0 to 13. The connection's
    // polygons follow them, hence the limit of 14 below.
    NavMeshTileInput withTree = MakeNavMeshPictureTile(options, 0, 0, 0, { "####", "#..#", "####", "####" });
    const float start[3] = { 0.5f, 0, 0.5f }, end[3] = { 3.5f, 0, 3.5f };
    withTree.connections.push_back(MakeNavMeshConnection(start, end, 0.5f, true));
    // Copied after the connection went in, so the two tiles differ just in the tree.
    NavMeshTileInput withoutTree = withTree;
    withoutTree.settings.buildBvTree = false;
    const dtNavMeshParams params = MakeNavMeshFixtureParams(options, 1, 16);
    std::vector<uint8_t> setA, setB;
    ASSERT_TRUE(BuildNavMeshSet(params, { withTree }, setA));
    ASSERT_TRUE(BuildNavMeshSet(params, { withoutTree }, setB));
    NavMeshFixtureMesh a(setA), b(setB);
    ASSERT_NE(a.mesh, nullptr);
    ASSERT_NE(b.mesh, nullptr);
    // The third box encloses the whole tile and is used again below by its index, so it must keep
    // its place when boxes are added.
    const float boxes[][6] = {
        { 0.2f, -1, 0.2f, 0.8f, 1, 0.8f }, { 1.2f, -1, 1.2f, 2.8f, 1, 1.8f }, { -5, -5, -5, 10, 10, 10 }, { 3.9f, -1, 3.9f, 5, 1, 5 }, { 0.5f, 3, 0.5f, 1, 4, 1 },
    };
    for (const auto& box : boxes)
    {
        dtPolyRef fromTree[32], fromScan[32];
        const int treeCount = a.mesh->queryPolygonsInTile(a.mesh->getTile(0), box, box + 3, fromTree, 32);
        const int scanCount = b.mesh->queryPolygonsInTile(b.mesh->getTile(0), box, box + 3, fromScan, 32);
        std::vector<dtPolyRef> treeSet(fromTree, fromTree + treeCount), scanSet(fromScan, fromScan + scanCount);
        // The tree yields polygons in its own order, so both results are sorted before they are
        // compared.
        std::sort(treeSet.begin(), treeSet.end());
        std::sort(scanSet.begin(), scanSet.end());
        EXPECT_EQ(treeSet, scanSet) << box[0] << " " << box[2];
        for (dtPolyRef ref : scanSet)
            EXPECT_LT(b.mesh->decodePolyIdPoly(ref), 14u) << "no off-mesh polygon";
    }
    dtPolyRef all[32];
    EXPECT_EQ(b.mesh->queryPolygonsInTile(b.mesh->getTile(0), boxes[2], boxes[2] + 3, all, 32), 14);
    // A full buffer caps the count: 5 of the 14 come back.
    EXPECT_EQ(b.mesh->queryPolygonsInTile(b.mesh->getTile(0), boxes[2], boxes[2] + 3, all, 5), 5);
}
