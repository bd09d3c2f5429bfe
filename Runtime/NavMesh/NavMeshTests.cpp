// The NavMesh asset and the level's NavMeshSettings over data files written in both byte
// orders: what a stored blob builds (or why it does not, and what is logged), the query
// extents and height query it gets, the off-mesh operations of the settings, and the
// navigation manager bound to the level's runtime mesh whatever order the two wake in.
#include "Runtime/NavMesh/NavMesh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavMeshTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileDescription.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Tools/DataFolderBuilder/StoredNavMesh.h"

namespace
{
// Takes NavMesh assets through two routes, a data file written by DataFileBuilder and read back
// through the persistent manager, and direct SetData calls on objects made in memory, and checks
// the runtime mesh, queries, extents and log lines that come out. LoadStored is the file route; it
// leaves the file's path and the optional terrain object in the fixture's fields, which the tests
// then use to check and unload. The tests that load files repeat for both byte orders and unload
// the object and its stream before the next pass. The level test writes its own mainData and
// level0 and goes through level loading instead.
const char kCreateFailed[] = "Creating NavMesh failed";
// The log is searched for this text, so it has to match the logged expression character for
// character, spaces included.
const char kSwapFailed[] = "!dtNavMeshSetSwapEndian (&data[0], data.size ())";

// The fields describe the last LoadStored call only: a second call overwrites m_Path, so a test
// must unload the first file before it loads another.
class NavMeshAssetTest : public NavMeshFixture
{
protected:
    // The asset at path ID 1 of a file of the byte order, read back through the persistent
    // manager (and so woken as loaded).
    NavMesh* LoadStored(const std::vector<uint8_t>& blob, bool bigEndian, bool blobInFileOrder = false, const std::vector<StoredNavMeshHeightmap>& heightmaps = {},
        bool withTerrainObject = false)
    {
        DataFileOptions options;
        options.bigEndian = bigEndian;
        DataFileBuilder builder(options);
        // With blobInFileOrder the bytes are stored as given, which lets a test plant a blob that
        // is already swapped or malformed. The checks here are EXPECT because gtest's ASSERT needs
        // a function returning void, and this one returns the asset.
        EXPECT_TRUE(AddStoredNavMesh(builder, 1, "Level Mesh", blob, heightmaps, blobInFileOrder));
        if (withTerrainObject)
            AddStoredObject(builder, 2, RecordingObject::kTestClassID);
        // The counter gives each file of a test its own path, navmesh0.assets, then
        // navmesh1.assets, so that a later load cannot meet an earlier file's contents.
        const std::string name = "navmesh" + std::to_string(m_FileCount++) + ".assets";
        EXPECT_TRUE(builder.WriteToFile(name));
        m_Path = KorvaStr(name.c_str());
        if (withTerrainObject)
            m_TerrainData = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID(m_Path, 2));
        // The cast gives null when the object is missing or is no NavMesh, so callers assert the
        // result before using it.
        return dynamic_instanceID_cast<NavMesh*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(m_Path, 1));
    }

    // A set that is only its header. The tile count at byte 8 is zeroed as well, since the header
    // would otherwise promise tiles that the shortened blob does not hold.
    static std::vector<uint8_t> ZeroTileSet()
    {
        std::vector<uint8_t> set = MakeNavMeshQuadGridSet();
        set.resize(sizeof(dtNavMeshSetHeader));
        const int32_t none = 0;
        memcpy(&set[8], &none, sizeof(none));
        return set;
    }

    // mainData naming the level "Walkway" (level0).
    static void WriteMainData()
    {
        DataFileBuilder builder;
        // The level files are numbered one behind this list: Walkway is at index 1 and is read
        // from level0.
        AddStartSettings(builder, { "Assets/Start.scene", "Assets/Walkway.scene" });
        ASSERT_TRUE(builder.WriteToFile("mainData"));
    }

    // level0 with the settings (path ID 1) and, unless left out, the mesh asset they name (path
    // ID 2).
    void WriteLevel(bool bigEndian, bool withMesh)
    {
        DataFileOptions options;
        options.bigEndian = bigEndian;
        DataFileBuilder builder(options);
        // The settings object exists only to be written. AddObject takes its contents, so it can
        // be destroyed before the file itself is written.
        NavMeshSettings* settings = static_cast<NavMeshSettings*>(Produce(kNavMeshSettingsClassID));
        const int meshID = NextStandInID();
        if (withMesh)
        {
            settings->SetNavMesh(PPtr<NavMesh>(meshID));
            builder.MapInstanceID(meshID, 0, 2);
            ASSERT_TRUE(AddStoredNavMesh(builder, 2, "Walkway Mesh", MakeNavMeshSharedBorderSet()));
        }
        builder.AddObject(1, *settings);
        DestroySingleObject(settings);
        ASSERT_TRUE(builder.WriteToFile("level0"));
    }

    static const char* Order(bool bigEndian) { return bigEndian ? "big-endian" : "little-endian"; }

    KorvaStr m_Path;
    Object* m_TerrainData = nullptr;
    int m_FileCount = 0;
};
}

TEST_F(NavMeshAssetTest, StoredSetsBuildInBothByteOrders)
{
    for (const auto& named : AllNavMeshFixtureSets())
    {
        for (bool bigEndian : { false, true })
        {
            const std::string what = named.first + " " + Order(bigEndian);
            // Made before the load, so that whatever the load logs is caught, and made anew in
            // each pass, so that one pass's messages do not count in the next.
            TestLogCapture log;
            NavMesh* asset = LoadStored(named.second, bigEndian);
            ASSERT_NE(asset, nullptr) << what;
            EXPECT_EQ(asset->GetName(), std::string("Level Mesh")) << what;
            ASSERT_NE(asset->GetInternalNavMesh(), nullptr) << what;
            ASSERT_NE(asset->GetInternalNavMeshQuery(), nullptr) << what;
            EXPECT_EQ(asset->GetInternalNavMeshQuery()->getAttachedNavMesh(), asset->GetInternalNavMesh()) << what;
            // The fixture bytes are in the machine's own order, so equality after a load from the
            // foreign order shows that the kept blob itself was converted, not just the mesh built
            // from it.
            EXPECT_EQ(std::vector<uint8_t>(asset->GetMeshData().begin(), asset->GetMeshData().end()), named.second) << what << ": converted at load";
            // Radius, height and radius again, as the fixture tiles carry them: 0.5, 2 and 0.5. An
            // unbuilt asset would still show (1, 1, 1).
            EXPECT_EQ(asset->GetQueryExtents(), Vector3f(0.5f, 2.0f, 0.5f)) << what;
            // No heightmaps are stored here, so a height query can come only from the set's own
            // height mesh. For the other sets both pointers compared below are null.
            const bool heightMesh = named.first == "height-mesh";
            EXPECT_EQ(asset->GetHeightMeshQuery() != nullptr, heightMesh) << what;
            EXPECT_EQ(asset->GetInternalNavMeshQuery()->getHeightQuery(), asset->GetHeightMeshQuery()) << what;
            EXPECT_EQ(log.Text(), "") << what;
            // The object goes first and then the stream it came from, at the end of each pass, so
            // nothing of this file is left when the next one is written and loaded.
            UnloadObject(asset);
            GetPersistentManager().UnloadStream(m_Path);
        }
    }
}

TEST_F(NavMeshAssetTest, BlobsThatDoNotBuildLeaveTheAssetUnbuilt)
{
    std::vector<uint8_t> wrongMagic = MakeNavMeshQuadGridSet();
    // Flipping all bits of one byte of the magic leaves it wrong whichever order it is read in.
    wrongMagic[0] ^= 0xFF;
    // The records of a set must end with the blob: the conversion refuses trailing bytes after
    // converting the tiles, which would otherwise load.
    std::vector<uint8_t> trailing;
    // The set is valid and already in the other byte order, so the 16 zero bytes added next are
    // the only reason for its conversion to fail.
    ASSERT_TRUE(NavMeshSetInOtherByteOrder(MakeNavMeshSharedBorderSet(), trailing));
    trailing.insert(trailing.end(), 16, 0);
    // Each row stores one blob and lists the messages its load must log. An empty list means the
    // load has to stay silent: having no tiles is not an error, while a malformed set is.
    const struct
    {
        const char* name;
        std::vector<uint8_t> blob;
        bool blobInFileOrder;
        bool bigEndian;
        std::vector<const char*> messages;
    } rows[] = {
        { "an empty blob", {}, false, false, {} },
        { "an empty blob", {}, false, true, {} },
        { "a set of no tiles", ZeroTileSet(), false, false, {} },
        { "a set of no tiles", ZeroTileSet(), false, true, {} },
        { "a wrong set magic", wrongMagic, true, false, { kCreateFailed } },
        // The conversion looks at the magic first.
        { "a wrong set magic", wrongMagic, true, true, { kSwapFailed, kCreateFailed } },
        { "a conversion that fails", trailing, true, true, { kSwapFailed, kCreateFailed } },
    };
    for (const auto& row : rows)
    {
        {
            const bool bigEndian = row.bigEndian;
            const std::string what = std::string(row.name) + " " + Order(bigEndian);
            TestLogCapture log;
            NavMesh* asset = LoadStored(row.blob, bigEndian, row.blobInFileOrder);
            ASSERT_NE(asset, nullptr) << what;
            EXPECT_EQ(asset->GetInternalNavMesh(), nullptr) << what;
            EXPECT_EQ(asset->GetInternalNavMeshQuery(), nullptr) << what;
            EXPECT_EQ(asset->GetHeightMeshQuery(), nullptr) << what;
            // These are the extents of an asset without a mesh. They show that nothing was taken
            // from a blob that was then rejected.
            EXPECT_EQ(asset->GetQueryExtents(), Vector3f(1.0f, 1.0f, 1.0f)) << what;
            // The line count and the single hits below work together: with two expected messages
            // there must be two lines and each text must be found once, which leaves no room for
            // an unexpected third.
            EXPECT_EQ(log.GetLines().size(), row.messages.size()) << what << ":\n" << log.Text();
            for (const char* message : row.messages)
                EXPECT_EQ(log.Count(message), 1) << what << ": " << message;
            UnloadObject(asset);
            GetPersistentManager().UnloadStream(m_Path);
        }
    }
}

TEST_F(NavMeshAssetTest, DescribedAssetsBuildFromTheirFixtureSets)
{
    // The form the data file fuzz target's seed describes them in.
    DataFileDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataFileDescription("navmesh 1 layered name \"layered\" heightmap 0 99\n", description, error)) << error;
    // This parse writes to the same description that the loop goes on to use, so a refused line
    // must not disturb the mesh parsed before it. The name, tile count and heightmap checks below
    // would show it if it did.
    EXPECT_FALSE(ParseDataFileDescription("navmesh 1 no-such-set\n", description, error));
    for (bool bigEndian : { false, true })
    {
        // Only the byte order changes between the passes; the described objects are added to a new
        // builder each time.
        description.options.bigEndian = bigEndian;
        DataFileBuilder builder(description.options);
        AddDescribedObjects(description, builder);
        const std::string name = std::string("described-") + Order(bigEndian) + ".assets";
        ASSERT_TRUE(builder.WriteToFile(name));
        NavMesh* asset = dynamic_instanceID_cast<NavMesh*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(name.c_str(), 1));
        ASSERT_NE(asset, nullptr) << Order(bigEndian);
        ASSERT_NE(asset->GetInternalNavMesh(), nullptr) << Order(bigEndian);
        EXPECT_EQ(asset->GetInternalNavMesh()->getTileCount(), 5);
        EXPECT_EQ(asset->GetName(), std::string("layered"));
        ASSERT_EQ(asset->GetHeightmaps().size(), 1u);
        // The description adds a single object, the mesh, so the height query follows from the
        // heightmap entry being listed and does not need a terrain object in this file.
        EXPECT_NE(asset->GetHeightMeshQuery(), nullptr) << "listed terrains give a height query";
        UnloadObject(asset);
        GetPersistentManager().UnloadStream(name.c_str());
    }
}

TEST_F(NavMeshAssetTest, ExtentsComeFromTheFirstTile)
{
    NavMeshFixtureOptions options;
    // Radius, height and climb all differ, so extents that mixed them up would be noticed. The
    // expected result is (0.75, 1.5, 0.75), in which the climb of 0.25 has no part.
    options.walkableRadius = 0.75f;
    options.walkableHeight = 1.5f;
    options.walkableClimb = 0.25f;
    std::vector<NavMeshTileInput> tiles = { MakeNavMeshPictureTile(options, 0, 0, 0, { "####", "####" }) };
    std::vector<uint8_t> set;
    ASSERT_TRUE(BuildNavMeshSet(MakeNavMeshFixtureParams(options, 2, 16), tiles, set));
    NavMesh* asset = static_cast<NavMesh*>(Produce(kNavMeshClassID));
    asset->SetData(set.data(), (uint32_t)set.size());
    ASSERT_NE(asset->GetInternalNavMesh(), nullptr);
    EXPECT_EQ(asset->GetQueryExtents(), Vector3f(0.75f, 1.5f, 0.75f));
    // Setting no data is how a built asset is emptied: both the runtime mesh and the stored bytes
    // have to go.
    asset->SetData(nullptr, 0);
    EXPECT_EQ(asset->GetInternalNavMesh(), nullptr);
    EXPECT_TRUE(asset->GetMeshData().empty());
    DestroySingleObject(asset);
}

TEST_F(NavMeshAssetTest, StoredHeightmapsGiveAHeightQueryOverTheirTerrains)
{
    // A mesh without a height mesh, flat at 0, and a terrain 0.3 above it: the query exists for
    // the terrain and its heights come from it.
    for (bool bigEndian : { false, true })
    {
        NavMesh* asset = LoadStored(MakeNavMeshDetailSet(false), bigEndian, false, { { Vector3f(-1.0f, 0.1f, -1.0f), 0, 2 } }, true);
        ASSERT_NE(asset, nullptr);
        ASSERT_NE(m_TerrainData, nullptr);
        // The terrain is registered only after the asset has loaded, so its height has to be
        // looked up when a query asks for it. The entry keeps a raw pointer and is therefore
        // cleared before the terrain object is unloaded.
        m_Terrain.terrains.push_back({ m_TerrainData, 8.0f, 8.0f, 0.2f });
        ASSERT_EQ(asset->GetHeightmaps().size(), 1u);
        EXPECT_EQ(asset->GetHeightmaps()[0].position, Vector3f(-1.0f, 0.1f, -1.0f));
        EXPECT_EQ(asset->GetHeightmaps()[0].terrainData.GetInstanceID(), m_TerrainData->GetInstanceID());
        const HeightMeshQuery* heights = asset->GetHeightMeshQuery();
        ASSERT_NE(heights, nullptr) << Order(bigEndian);
        EXPECT_EQ(asset->GetInternalNavMeshQuery()->getHeightQuery(), heights);

        const float point[3] = { 2.5f, 0.0f, 2.5f }, extents[3] = { 0.5f, 1.0f, 0.5f };
        dtQueryFilter filter;
        // Zero is Detour's null reference. The status of findNearestPoly is not read, so a
        // reference still at zero is what reveals that no polygon was found.
        dtPolyRef ref = 0;
        float nearest[3];
        asset->GetInternalNavMeshQuery()->findNearestPoly(point, extents, &filter, &ref, nearest);
        ASSERT_NE(ref, 0u);
        float height = 0.0f;
        EXPECT_EQ(asset->GetInternalNavMeshQuery()->getPolyHeight(ref, point, &height), kDtSuccess);
        // The heightmap's position puts it at 0.1 and the terrain adds 0.2, giving 0.3. The mesh's
        // own surface would have given 0, the same as the starting value of height.
        EXPECT_FLOAT_EQ(height, 0.3f) << Order(bigEndian);
        m_Terrain.terrains.clear();
        UnloadObject(asset);
        UnloadObject(m_TerrainData);
        GetPersistentManager().UnloadStream(m_Path);
    }
}

TEST_F(NavMeshAssetTest, SettingsForwardOffMeshOperationsOnlyToABuiltMesh)
{
    NavMeshSettings* settings = static_cast<NavMeshSettings*>(CreateGameManager(kNavMeshSettingsClassID));
    NavMesh* asset = static_cast<NavMesh*>(Produce(kNavMeshClassID));
    settings->SetNavMesh(asset);
    EXPECT_EQ(settings->GetInternalNavMesh(), nullptr);
    // The asset is assigned but holds no data yet. The call that returns a value reports failure,
    // and the two after it only have to do nothing.
    EXPECT_FALSE(settings->SetOffMeshPolyInstanceID(1, 77)) << "no runtime mesh";
    settings->SetOffMeshPolyAccess(1, false);
    settings->SetOffMeshPolyCostOverride(1, 3.0f);

    const std::vector<uint8_t> set = MakeNavMeshOffMeshSet();
    asset->SetData(set.data(), (uint32_t)set.size());
    dtNavMesh* mesh = settings->GetInternalNavMesh();
    ASSERT_NE(mesh, nullptr);
    const dtMeshTile* tile = mesh->getTile(0);
    // A polygon reference is the tile's base reference with the polygon's index in the low bits.
    // Off-mesh polygons follow the ground polygons, so offMeshBase is the index of the first
    // connection, while the bare base used below means polygon 0, a ground polygon.
    const dtPolyRef connection = mesh->getPolyRefBase(tile) | (dtPolyRef)tile->header->offMeshBase;
    EXPECT_TRUE(settings->SetOffMeshPolyInstanceID(connection, 77));
    EXPECT_FALSE(settings->SetOffMeshPolyInstanceID(mesh->getPolyRefBase(tile), 78)) << "a ground polygon";
    settings->SetOffMeshPolyCostOverride(connection, 3.0f);
    EXPECT_EQ(tile->offMeshCons[0].costOverride, 3.0f);
    // The asset goes before the settings that name it: the settings must then report no mesh
    // instead of handing out the freed one.
    DestroySingleObject(asset);
    EXPECT_EQ(settings->GetInternalNavMesh(), nullptr);
    DestroySingleObject(settings);
}

TEST_F(NavMeshAssetTest, ManagerEndsBoundToTheAssetsMeshWhateverTheWakeOrder)
{
    const std::vector<uint8_t> set = MakeNavMeshSharedBorderSet();
    for (bool settingsFirst : { true, false })
    {
        NavMeshSettings* settings = static_cast<NavMeshSettings*>(CreateGameManager(kNavMeshSettingsClassID));
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, settings);
        NavMesh* asset = static_cast<NavMesh*>(Produce(kNavMeshClassID));
        asset->SetData(set.data(), (uint32_t)set.size());
        settings->SetNavMesh(asset);
        // Both orders must end with the same binding, so neither object may rely on the other
        // having woken already.
        if (settingsFirst)
        {
            settings->AwakeFromLoad(kAwakeLoadedFromDisk);
            asset->AwakeFromLoad(kAwakeLoadedFromDisk);
        }
        else
        {
            asset->AwakeFromLoad(kAwakeLoadedFromDisk);
            settings->AwakeFromLoad(kAwakeLoadedFromDisk);
        }
        ASSERT_NE(asset->GetInternalNavMesh(), nullptr);
        EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), asset->GetInternalNavMesh()) << (settingsFirst ? "settings first" : "asset first");
        EXPECT_EQ(GetNavMeshManager().GetHeightMeshQuery(), asset->GetHeightMeshQuery());

        // Another asset's rebuild leaves the binding alone; freeing the bound mesh drops it.
        NavMesh* other = static_cast<NavMesh*>(Produce(kNavMeshClassID));
        // The other asset is built from the same bytes, so only comparing pointers can tell its
        // mesh from the bound one.
        other->SetData(set.data(), (uint32_t)set.size());
        DestroySingleObject(other);
        EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), asset->GetInternalNavMesh());
        // The context lets go of the settings before they are destroyed, so that no lookup can
        // reach a dead object. The asset is still alive at the check that follows, so it is the
        // settings' going that clears the binding.
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
        DestroySingleObject(settings);
        EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), nullptr) << "the settings unbind as they go";
        settings = nullptr;
        DestroySingleObject(asset);
    }
}

TEST_F(NavMeshAssetTest, LoadedLevelBindsTheManagerToItsMesh)
{
    // The layers come from mainData here.
    SetManagerPtrInContext(ManagerContext::kNavMeshLayers, nullptr);
    // The fixture's own layers are taken out of the context first and destroyed second, which
    // leaves the place free for those loaded from mainData.
    DestroySingleObject(m_Layers);
    m_Layers = nullptr;
    WriteMainData();
    ASSERT_EQ("", PlayerLoadGlobalManagers("mainData"));
    for (bool bigEndian : { false, true })
    {
        WriteLevel(bigEndian, true);
        TestLogCapture log;
        LoadLevelNamed("Walkway");
        NavMeshSettings* settings = GetNavMeshSettingsPtr();
        ASSERT_NE(settings, nullptr) << Order(bigEndian);
        ASSERT_NE(settings->GetNavMesh(), nullptr);
        dtNavMesh* mesh = settings->GetInternalNavMesh();
        ASSERT_NE(mesh, nullptr) << Order(bigEndian);
        EXPECT_EQ(mesh->getTileCount(), 2);
        EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), mesh) << Order(bigEndian);
        // Only entries with this marker are counted, so other text in the log does not fail the
        // test.
        EXPECT_EQ(log.Count("(Filename:"), 0) << log.Text();

        // A level naming no mesh leaves the manager unbound.
        WriteLevel(bigEndian, false);
        LoadLevelNamed("Walkway");
        ASSERT_NE(GetNavMeshSettingsPtr(), nullptr);
        EXPECT_EQ(GetNavMeshSettingsPtr()->GetInternalNavMesh(), nullptr);
        // The level loaded earlier in this pass had bound its mesh, so null here shows that a
        // change of level also undoes a binding.
        EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh(), nullptr) << Order(bigEndian);
        // The next pass writes level0 again in the other byte order under the same name, so the
        // stream of this one has to be dropped first.
        GetPersistentManager().UnloadStream("level0");
    }
}
