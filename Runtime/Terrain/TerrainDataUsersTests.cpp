// The users of terrain data: who is kept, who hears "OnTerrainChanged", and with what.
#include "Runtime/Terrain/TerrainData.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
std::vector<int> gHeard;

void OnTerrainChanged(void*, int, MessageData& data)
{
    gHeard.push_back((int)data.data);
}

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
    void RegisterHandlers() override
    {
        ActivityFixture::RegisterHandlers();
        Korva::GameObject::RegisterMessageHandler(ActivityRecorder::kTestClassID, kTerrainChanged, &OnTerrainChanged, kMessageParamInt);
    }
    Korva::GameObject* User(const char* name) { return &GameObjectOf(ActivityFixture::Make(name)); }

    TerrainData* m_Data = nullptr;
};
}

TEST_F(TerrainDataUsers, UsersAreASetOfInstanceIDsAndNullIsZero)
{
    Korva::GameObject* user = User("a");
    m_Data->AddUser(user);
    m_Data->AddUser(user);
    m_Data->RemoveUser(user);
    EXPECT_FALSE(m_Data->HasUser(user));
    EXPECT_FALSE(m_Data->HasUser(nullptr));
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
    EXPECT_EQ(gHeard, (std::vector<int> {16, 16}));
    gHeard.clear();
    DestroyObjectHighLevel(b);
    m_Data->UpdateUsers(TerrainData::kTreeInstancesChanged);
    EXPECT_EQ(gHeard, (std::vector<int> {2}));
    EXPECT_TRUE(m_Data->HasUser(a));
}

TEST_F(TerrainDataUsers, AWakeningAssetTellsEachUser8TwiceAndNever1)
{
    m_Data->AddUser(User("a"));
    m_Data->GetHeightmap().SetResolution(33);
    for (AwakeFromLoadMode mode : {kAwakeLoadedFromDisk, kAwakeLoadedThreaded})
    {
        gHeard.clear();
        m_Data->AwakeFromLoad(mode);
        EXPECT_EQ(gHeard, (std::vector<int> {8, 8})) << (int)mode;
    }
}

TEST_F(TerrainDataUsers, HeightmapEditsTellTheUsers)
{
    m_Data->AddUser(User("a"));
    m_Data->GetHeightmap().SetResolution(33);
    const float value = 0.5f;
    ASSERT_TRUE(m_Data->GetHeightmap().SetHeights(1, 1, 1, 1, &value, false));
    ASSERT_TRUE(m_Data->GetHeightmap().SetHeights(1, 1, 1, 1, &value, true));
    m_Data->GetHeightmap().SetSize(Vector3f(10.0f, 10.0f, 10.0f));
    EXPECT_EQ(gHeard, (std::vector<int> {1, 1, 4, 1}));
}

TEST_F(TerrainDataUsers, DestroyingTheAssetTellsItsUsers256First)
{
    m_Data->AddUser(User("a"));
    DestroySingleObject(m_Data);
    EXPECT_EQ(gHeard, (std::vector<int> {256}));
}

TEST_F(TerrainDataUsers, PreloadShadersAddTenEntriesAndReportEachMissingOne)
{
    std::vector<PPtr<Object> > shaders = {PPtr<Object>(0)};
    SerializeTest::LogCapture log;
    TerrainData::ExtractPreloadShaders(shaders);
    const int missing = log.Count("Terrain preloaded shaders could not be found");
    ASSERT_EQ(shaders.size(), 11u);
    int expected = 0;
    for (const PPtr<Object>& shader : shaders)
        expected += shader.GetInstanceID() == 0 ? 1 : 0;
    EXPECT_EQ(missing, expected);
    EXPECT_GE(missing, 1);
}
