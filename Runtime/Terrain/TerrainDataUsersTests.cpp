// The users of terrain data: who is kept, who hears "OnTerrainChanged", and with what; the
// wake-ups on the loading and main threads; the asset scripts create; the preloaded shaders.
#include "Runtime/Terrain/TerrainData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileDescription.h"

namespace
{
// Records, in order of arrival, the change value of each message that reaches a test object. It is
// a global because the handler is a plain function with no access to the fixture, so SetUp has to
// empty it before each test, and tests that check several steps clear it in between.
std::vector<int> gHeard;

// The message carries its change flags as an integer payload, and one entry is added per receiver:
// two users hearing the same change give two equal entries.
void OnTerrainChanged(void*, int, MessageData& data)
{
    gHeard.push_back((int)data.data);
}

// Supplies one terrain data asset, and game objects whose recorder component listens for terrain
// changes. Everything heard ends up in gHeard, so a test adds users, acts on m_Data and compares
// the list.
class TerrainDataUsers : public ActivityFixture
{
protected:
    void SetUp() override
    {
        gHeard.clear();
        ActivityFixture::SetUp();
        m_Data = Make<TerrainData>(kTerrainDataClassID);
        m_Data->SetName("Plateau");
    }
    // The handler is registered for the recorder's class, so a game object hears the message
    // through its recorder component. The base handlers are registered first and stay in place.
    void RegisterHandlers() override
    {
        ActivityFixture::RegisterHandlers();
        Korva::GameObject::RegisterMessageHandler(ActivityRecorder::kTestClassID, kTerrainChanged, &OnTerrainChanged, kMessageParamInt);
    }
    // Makes a recorder and returns the game object it sits on, because users are game objects
    // while the handler belongs to the component.
    Korva::GameObject* User(const char* name) { return &GameObjectOf(ActivityFixture::Make(name)); }

    TerrainData* m_Data = nullptr;
};
}

TEST_F(TerrainDataUsers, UsersAreASetOfInstanceIDsAndNullIsZero)
{
    Korva::GameObject* user = User("a");
    m_Data->AddUser(user);
    m_Data->AddUser(user);
    // One removal undoes two additions, which shows that users are a set and not counted.
    m_Data->RemoveUser(user);
    EXPECT_FALSE(m_Data->HasUser(user));
    EXPECT_FALSE(m_Data->HasUser(nullptr));
    // Null is kept as instance ID 0. HasUser(nullptr) is false before this and true after, and the
    // update below must step over the entry since no object has that ID.
    m_Data->AddUser(nullptr);
    EXPECT_TRUE(m_Data->HasUser(nullptr));
    m_Data->UpdateUsers(TerrainData::kTreeInstancesChanged);
    EXPECT_TRUE(gHeard.empty());
}

TEST_F(TerrainDataUsers, EveryLiveUserHearsEachChangeAndAGoneOneIsSkippedButKept)
{
    Korva::GameObject* a = User("a");
    Korva::GameObject* b = User("b");
    m_Data->AddUser(a);
    m_Data->AddUser(b);
    m_Data->UpdateUsers(TerrainData::kDetailLayerChanged);
    // Two users, one message each, with kDetailLayerChanged arriving as 16.
    EXPECT_EQ(gHeard, (std::vector<int> {16, 16}));
    gHeard.clear();
    // The user is destroyed without being removed first. Its ID no longer leads to an object, so
    // only one message with the value 2 is heard in the next update.
    DestroyObjectHighLevel(b);
    m_Data->UpdateUsers(TerrainData::kTreeInstancesChanged);
    EXPECT_EQ(gHeard, (std::vector<int> {2}));
    EXPECT_TRUE(m_Data->HasUser(a));
}

TEST_F(TerrainDataUsers, AWakeningAssetTellsEachUser8TwiceAndNever1)
{
    m_Data->AddUser(User("a"));
    // Gives the asset a valid heightmap before the first wake-up. It also tells the user, which is
    // why the list is cleared at the start of each pass.
    m_Data->GetHeightmap().SetResolution(33);
    // Only an asset read on the loading thread updates its detail prototypes as it wakes; the
    // base map is computed either way.
    struct Row
    {
        AwakeFromLoadMode mode;
        bool prototypesDirtyAfter;
    };
    // The same asset is woken three times in a row. The threaded mode stands between the other
    // two, so the last row also shows that the prototypes become dirty again after having been
    // updated.
    for (const Row& row : {Row {kAwakeLoadedFromDisk, true}, Row {kAwakeLoadedThreaded, false}, Row {kAwakeCreatedOrInstantiated, true}})
    {
        gHeard.clear();
        m_Data->AwakeFromLoad(row.mode);
        EXPECT_EQ(gHeard, (std::vector<int> {8, 8})) << (int)row.mode;
        EXPECT_EQ(m_Data->GetDetailDatabase().IsPrototypesDirty(), row.prototypesDirtyAfter) << (int)row.mode;
        EXPECT_FALSE(m_Data->GetSplatDatabase().IsBasemapDirty()) << (int)row.mode;
    }
}

TEST_F(TerrainDataUsers, AnAssetReadOnTheLoadingThreadWakesThereUnheardAndTellsItsUser8TwiceOnTheMainThread)
{
    DataFileDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataFileDescription("terrain 30 name \"threaded\" patchcount 1 patches 1\n", description, error)) << error;
    DataFileBuilder builder(description.options);
    AddDescribedObjects(description, builder);
    // Written to the test's temporary directory, and removed at the end once the object and the
    // stream are gone.
    const std::string name = testing::TempDir() + "terrain-threaded.assets";
    ASSERT_TRUE(builder.WriteToFile(name));
    const KorvaStr path(name.c_str());
    PersistentManager& manager = GetPersistentManager();

    int result = -1;
    int32_t localID = 30;
    int32_t instanceID = 0;
    // The load runs on a thread of its own, and the join right after it makes result and
    // instanceID readable here without a race. The two wake-ups thus happen one after the other.
    std::thread loader([&] { result = manager.LoadFileCompletelyThreaded(path, &localID, &instanceID, 1, true, nullptr); });
    loader.join();
    ASSERT_EQ(result, 0);
    // The object is fetched from the activation queue, where it waits until the main thread
    // integrates it.
    TerrainData* data = static_cast<TerrainData*>(manager.GetFromActivationQueue(instanceID));
    ASSERT_NE(data, nullptr);
    // The loading thread computed the base map and flagged the detail prototypes.
    EXPECT_FALSE(data->GetSplatDatabase().IsBasemapDirty());
    EXPECT_TRUE(data->GetDetailDatabase().IsPrototypesDirty());

    // Added between the two wake-ups. The one on the loading thread had no user to tell, so both
    // messages heard later come from the integration on the main thread.
    data->AddUser(User("a"));
    EXPECT_TRUE(gHeard.empty());
    manager.IntegrateAllThreadedObjects();
    EXPECT_EQ(gHeard, (std::vector<int> {8, 8}));
    // The flag set by the loading thread is cleared by the main thread's wake-up, which brings the
    // detail prototypes up to date.
    EXPECT_FALSE(data->GetDetailDatabase().IsPrototypesDirty());
    EXPECT_EQ(data->GetHeightmap().GetWidth(), 33);
    EXPECT_EQ(Object::IDToPointer(instanceID), data);
    UnloadObject(data);
    manager.UnloadStream(path);
    std::remove(name.c_str());
}

TEST_F(TerrainDataUsers, AnAssetCreatedFromCodeIsRegisteredWithA33By33HeightmapOfOneLevel)
{
    TerrainData* created = TerrainData::CreateFromCode();
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created->GetInstanceID(), 0);
    // The new asset can be found by its ID right away, without being loaded from a file.
    EXPECT_EQ(Object::IDToPointer(created->GetInstanceID()), created);
    const Heightmap& heightmap = created->GetHeightmap();
    EXPECT_EQ(heightmap.GetWidth(), 33);
    EXPECT_EQ(heightmap.GetHeight(), 33);
    EXPECT_EQ(heightmap.GetLevels(), 1);
    EXPECT_EQ(heightmap.GetHeights().size(), 33u * 33u);
    EXPECT_EQ(heightmap.GetPrecomputedError().size(), 5u);
    EXPECT_FALSE(created->GetSplatDatabase().IsBasemapDirty());
    // Made by CreateFromCode and not through the fixture's Make, so the test destroys it itself.
    DestroySingleObject(created);
}

TEST_F(TerrainDataUsers, HeightmapEditsTellTheUsers)
{
    // Added before the resolution is set, so that call is heard as well: four edits, four
    // messages.
    m_Data->AddUser(User("a"));
    m_Data->GetHeightmap().SetResolution(33);
    const float value = 0.5f;
    ASSERT_TRUE(m_Data->GetHeightmap().SetHeights(1, 1, 1, 1, &value, false));
    ASSERT_TRUE(m_Data->GetHeightmap().SetHeights(1, 1, 1, 1, &value, true));
    m_Data->GetHeightmap().SetSize(Vector3f(10.0f, 10.0f, 10.0f));
    // In call order: the resolution gives 1, the heights written with false give 1, those written
    // with true give 4, and the new size gives 1.
    EXPECT_EQ(gHeard, (std::vector<int> {1, 1, 4, 1}));
}

TEST_F(TerrainDataUsers, DestroyingTheAssetTellsItsUsers256First)
{
    m_Data->AddUser(User("a"));
    // The users are told as part of the destruction, while the game object is still alive to hear
    // it.
    DestroySingleObject(m_Data);
    EXPECT_EQ(gHeard, (std::vector<int> {256}));
}

TEST_F(TerrainDataUsers, PreloadShadersAddTenEntriesAndReportEachMissingOne)
{
    // Without a shader registry every one of the ten is missing, and so is the entry before.
    {
        // One null entry is there beforehand: the ten are appended after it, giving 11, and the
        // report covers the whole list, not just the new part.
        std::vector<PPtr<Object> > shaders = {PPtr<Object>(0)};
        SerializeTest::LogCapture log;
        TerrainData::ExtractPreloadShaders(shaders);
        ASSERT_EQ(shaders.size(), 11u);
        for (const PPtr<Object>& shader : shaders)
            EXPECT_EQ(shader.GetInstanceID(), 0);
        EXPECT_EQ(log.Count("Terrain preloaded shaders could not be found"), 11);
    }
    // With "Diffuse" and the vertex-lit detail shader registered, three entries resolve.
    ScriptMapper* registry = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
    // The registry has to be in the context before the extraction, which looks the shaders up by
    // name through it.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, registry);
    Shader* diffuse = Make<Shader>(kShaderClassID);
    Shader* vertexLit = Make<Shader>(kShaderClassID);
    registry->AddBuiltinShader(KorvaStr("Diffuse"), PPtr<Shader>(diffuse));
    registry->AddBuiltinShader(KorvaStr("Hidden/TerrainEngine/Details/Vertexlit"), PPtr<Shader>(vertexLit));
    std::vector<PPtr<Object> > shaders;
    SerializeTest::LogCapture log;
    TerrainData::ExtractPreloadShaders(shaders);
    ASSERT_EQ(shaders.size(), 10u);
    // The vertex-lit shader fills two places, 2 and 6, and "Diffuse" fills 7. Missing ones keep
    // their place as ID 0 instead of being left out, so the positions stay fixed.
    const int expected[10] = {0, 0, vertexLit->GetInstanceID(), 0, 0, 0, vertexLit->GetInstanceID(), diffuse->GetInstanceID(), 0, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(shaders[(size_t)i].GetInstanceID(), expected[i]) << i;
    // Three of the ten resolve, which leaves seven messages. This second capture starts its count
    // anew.
    EXPECT_EQ(log.Count("Terrain preloaded shaders could not be found"), 7);
    // Taken out of the context before it is destroyed, so that later lookups do not find a dead
    // registry.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    DestroySingleObject(registry);
}

TEST_F(TerrainDataUsers, TheTerrainManagerAnswersHeightsOverTheTerrainDataOnlyInsideIt)
{
    ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(manager, nullptr);
    m_Data->GetHeightmap().SetResolution(33);
    m_Data->GetHeightmap().SetSize(Vector3f(512.0f, 100.0f, 512.0f));
    const float corner = 0.5f;
    // Raises only the far corner sample, to half the terrain's height, so the near and far corner
    // have different answers.
    ASSERT_TRUE(m_Data->GetHeightmap().SetHeights(32, 32, 1, 1, &corner, false));
    // The far corner lies at -100 + 512 = 412 in x and 50 + 512 = 562 in z. The origin's y is
    // added to the answer: 7 + 0.5 * 100 = 57 there, and 7 at the near corner.
    const Vector3f origin(-100.0f, 7.0f, 50.0f);
    struct Row
    {
        const char* name;
        const Object* data;
        Vector3f position;
        bool inside;
        float height;
    };
    // Both corners count as inside, while 0.01 beyond an edge is outside on either axis. The last
    // two rows pass no object and an object of another class, which must be answered with false.
    const Row rows[] = {
        {"far corner", m_Data, Vector3f(412.0f, 0.0f, 562.0f), true, 57.0f},
        {"near corner", m_Data, Vector3f(-100.0f, 0.0f, 50.0f), true, 7.0f},
        {"beyond the far corner", m_Data, Vector3f(412.01f, 0.0f, 562.0f), false, 0.0f},
        {"before the near edge", m_Data, Vector3f(100.0f, 0.0f, 49.99f), false, 0.0f},
        {"no object", nullptr, Vector3f(0.0f, 0.0f, 100.0f), false, 0.0f},
        {"not terrain data", User("other"), Vector3f(0.0f, 0.0f, 100.0f), false, 0.0f},
    };
    for (const Row& row : rows)
    {
        float height = -1.0f;
        EXPECT_EQ(manager->GetInterpolatedHeight(row.data, origin, row.position, height), row.inside) << row.name;
        if (row.inside)
        {
            // Checked only for points inside, with a small tolerance for float arithmetic and
            // heights stored as 16-bit integers.
            EXPECT_NEAR(height, row.height, 1e-3f) << row.name;
        }
    }
    // A terrain of no width holds no point.
    m_Data->GetHeightmap().SetSize(Vector3f(0.0f, 100.0f, 512.0f));
    float height = -1.0f;
    // Even the origin, which is inside any terrain with a width, is turned down, so a position is
    // not divided by a width of 0 to give a height.
    EXPECT_FALSE(manager->GetInterpolatedHeight(m_Data, origin, origin, height));
}
