// The three settings managers loaded from a built "mainData" through the persistent manager:
// current layouts, and older layouts (quality settings of version 4 holding version-1 levels,
// build settings of an older engine with its class hashes stored out of order).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/TemporaryEnvironment.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
namespace
{

// A quality level as version 1 stored it: vertical sync was a flag.
struct QualitySettingVersion1
{
    static const char* GetTypeString() { return "QualitySetting"; }

    std::string name;
    int pixelLightCount = 2;
    int shadows = 1;
    int shadowResolution = 1;
    int shadowProjection = 1;
    int shadowCascades = 2;
    float shadowDistance = 40.0f;
    int blendWeights = 2;
    int textureQuality = 0;
    int anisotropicTextures = 1;
    int antiAliasing = 0;
    bool softParticles = true;
    bool softVegetation = false;
    bool syncToVBL = false;
    float lodBias = 1.0f;
    int maximumLODLevel = 0;
    int particleRaycastBudget = 64;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(name);
        TRANSFER(pixelLightCount);
        TRANSFER(shadows);
        TRANSFER(shadowResolution);
        TRANSFER(shadowProjection);
        TRANSFER(shadowCascades);
        TRANSFER(shadowDistance);
        TRANSFER(blendWeights);
        TRANSFER(textureQuality);
        TRANSFER(anisotropicTextures);
        TRANSFER(antiAliasing);
        TRANSFER(softParticles);
        TRANSFER(softVegetation);
        transfer.Align();
        TRANSFER(syncToVBL);
        transfer.Align();
        TRANSFER(lodBias);
        TRANSFER(maximumLODLevel);
        TRANSFER(particleRaycastBudget);
    }
};

// The fields versions 2 to 4 stored after the levels: the stripped LOD level and the
// per-platform default levels.
struct StoredQualityDefaults
{
    int m_StrippedMaximumLODLevel = 0;
    int m_DefaultStandaloneQuality = 3;
    int m_DefaultWebPlayerQuality = 3;
    int m_DefaultMobileQuality = 2;
    int m_EditorQuality = 0;

    template<class TransferFunction>
    void TransferDefaults(TransferFunction& transfer)
    {
        TRANSFER(m_StrippedMaximumLODLevel);
        TRANSFER(m_DefaultStandaloneQuality);
        TRANSFER(m_DefaultWebPlayerQuality);
        TRANSFER(m_DefaultMobileQuality);
        TRANSFER(m_EditorQuality);
    }
};

// Quality settings as version 4 stored them: the per-platform defaults chose the current level.
struct QualitySettingsVersion4 : StoredQualityDefaults
{
    int m_CurrentQuality = 0;
    std::vector<QualitySettingVersion1> m_QualitySettings;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        TRANSFER(m_CurrentQuality);
        TRANSFER(m_QualitySettings);
        TransferDefaults(transfer);
    }
};

// Quality settings as versions 2 and 3 stored them: one record per default level, by the level's
// name; an older build wrote only some of them.
struct QualitySettingsNamedRecords : StoredQualityDefaults
{
    int version = 3;
    int m_CurrentQuality = 0;
    QualitySettingVersion1 good;
    QualitySettingVersion1 fantastic;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_CurrentQuality);
        transfer.Transfer(good, "Good");
        transfer.Transfer(fantastic, "Fantastic");
        TransferDefaults(transfer);
    }
};

// Class hashes in the order an older build wrote them, not sorted by class ID.
struct StoredClassHashes : std::vector<std::pair<int32_t, uint32_t> >
{
};

// Build settings written by an engine of version "4.3.3f1".
struct OlderBuildSettings
{
    std::vector<std::string> levels;
    bool reserved[11] = {};
    bool enableDynamicBatching = true;
    bool isDebugBuild = false;
    bool usesOnMouseEvents = true;
    std::string m_Version = "4.3.3f1";
    std::string m_AuthToken;
    StoredClassHashes runtimeClassHashes;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(levels);
        for (int i = 0; i < 11; ++i)
        {
            const std::string name = "m_Reserved" + std::to_string(i);
            transfer.Transfer(reserved[i], name.c_str());
        }
        TRANSFER(enableDynamicBatching);
        TRANSFER(isDebugBuild);
        TRANSFER(usesOnMouseEvents);
        transfer.Align();
        TRANSFER(m_Version);
        TRANSFER(m_AuthToken);
        TRANSFER(runtimeClassHashes);
    }
};
}

// Stored as the engine's class-hash "map": a count and (class ID, hash) pairs, in list order.
template<>
struct SerializeTraits<StoredClassHashes> : SerializeTraitsArray<StoredClassHashes, SerializeTypeName_map> {};

namespace
{
// Each test gets a fresh object registry and persistent manager, and a temporary home so that
// neither the preferences read by the quality settings nor the player log touch the real one.
class SettingsLoading : public TemporaryEnvironmentTest
{
public:
    SettingsLoading() : TemporaryEnvironmentTest("korva-settings-loading", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        PlayerPrefs::StaticDestroy();
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        InitPathNamePersistentManager();
        InitializeStdConverters();
        m_Path = m_Folder + "/mainData";
        GetPersistentManager().SetPathRemap("mainData", m_Path.c_str());
    }
    void TearDown() override
    {
        for (Object* object : m_Loaded)
            UnloadObject(object);
        CleanupPersistentManager();
        CleanupStdConverters();
        PlayerPrefs::StaticDestroy();
        TemporaryEnvironmentTest::TearDown();
    }

    void Write(const DataFileBuilder& builder) { ASSERT_TRUE(builder.WriteToFile(m_Path)); }

    template<class T>
    T* Load(int32_t localID)
    {
        const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID("mainData", localID);
        T* object = dynamic_instanceID_cast<T*>(instanceID);
        if (object != nullptr)
            m_Loaded.push_back(object);
        return object;
    }

    std::string m_Path;
    std::vector<Object*> m_Loaded;
};
}

TEST_F(SettingsLoading, CurrentLayoutsLoadByPathAndLocalIDAndByInstanceID)
{
    DataFileBuilder builder;
    int storedIndex = -1;
    {
        PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
        player.SetUsePlayerLog(false);
        player.SetCompanyName("North Wind");
        player.SetProductName("Harbour");
        builder.AddValue(1, kPlayerSettingsClassID, "PlayerSettings", player);
    }
    {
        QualitySettings quality(kMemBaseObject, kCreateOnMainThread);
        quality.Reset();
        quality.SetStrippedMaximumLODLevel(2);
        storedIndex = quality.GetCurrentIndex();
        builder.AddValue(2, kQualitySettingsClassID, "QualitySettings", quality);
    }
    {
        BuildSettings build(kMemBaseObject, kCreateOnMainThread);
        build.levels.push_back("Assets/Start.scene");
        build.levels.push_back("Assets/Levels/Harbour.scene");
        build.m_Version = "4.3.3f1";
        build.runtimeClassHashes[kQualitySettingsClassID] = 0x1234u;
        builder.AddValue(3, kBuildSettingsClassID, "BuildSettings", build);
    }
    Write(builder);

    PlayerSettings* player = Load<PlayerSettings>(1);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->GetUsePlayerLog());
    EXPECT_EQ(player->GetCompanyName(), "North Wind");
    EXPECT_EQ(player->GetProductName(), "Harbour");
    EXPECT_TRUE(player->IsPersistent());

    // By instance ID: the object registry answers with the object read from the file.
    const int qualityID = GetPersistentManager().GetInstanceIDFromPathAndFileID("mainData", 2);
    EXPECT_EQ(GetPersistentManager().GetSerializedClassID(qualityID), kQualitySettingsClassID);
    Object* read = GetPersistentManager().ReadObject(qualityID);
    QualitySettings* quality = dynamic_cast<QualitySettings*>(read);
    ASSERT_NE(quality, nullptr);
    m_Loaded.push_back(quality);
    EXPECT_EQ(quality->GetQualitySettingsCount(), (int)QualitySettings::kDefaultLevelCount);
    EXPECT_EQ(quality->GetCurrentIndex(), storedIndex);
    EXPECT_EQ(quality->GetStrippedMaximumLODLevel(), 2);
    EXPECT_EQ(quality->GetQualitySettings()[5].name, "Fantastic");

    BuildSettings* build = Load<BuildSettings>(3);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->GetLevelCount(), 2);
    EXPECT_EQ(build->GetLevelName(1), "Harbour");
    EXPECT_EQ(build->GetLevelPathName(0), "mainData");
    EXPECT_EQ(build->GetLevelPathName(1), "level0");
    EXPECT_EQ(build->m_NumericVersion, 0x04338001u);
    EXPECT_EQ(build->GetHashOfClass(kQualitySettingsClassID), 0x1234u);
}

TEST_F(SettingsLoading, QualityVersion4WithVersion1LevelsIsConverted)
{
    QualitySettingsVersion4 stored;
    const int kLevels = QualitySettings::kDefaultLevelCount;
    for (int i = 0; i < kLevels; ++i)
    {
        QualitySettingVersion1 level;
        level.name = "Stored" + std::to_string(i);
        level.pixelLightCount = i;
        level.syncToVBL = (i % 2) == 1;
        stored.m_QualitySettings.push_back(level);
    }
    stored.m_CurrentQuality = 0;
    stored.m_DefaultStandaloneQuality = 4;
    stored.m_StrippedMaximumLODLevel = 1;
    DataFileBuilder builder;
    builder.AddValue(1, kQualitySettingsClassID, "QualitySettings", stored);
    Write(builder);

    QualitySettings* quality = Load<QualitySettings>(1);
    ASSERT_NE(quality, nullptr);
    ASSERT_EQ(quality->GetQualitySettingsCount(), kLevels);
    // The stand-alone default becomes the current level, and six levels get the default names.
    EXPECT_EQ(quality->GetCurrentIndex(), 4);
    EXPECT_EQ(quality->GetStrippedMaximumLODLevel(), 1);
    for (int i = 0; i < kLevels; ++i)
    {
        const QualitySetting& level = quality->GetQualitySettings()[i];
        EXPECT_EQ(level.name, QualitySettings::kDefaultLevelNames[i]) << i;
        EXPECT_EQ(level.pixelLightCount, i) << i;
        EXPECT_EQ(level.vSyncCount, (i % 2) == 1 ? 1 : 0) << i;
        EXPECT_FLOAT_EQ(level.shadowDistance, 40.0f) << i;
        EXPECT_EQ(level.particleRaycastBudget, 64) << i;
        EXPECT_TRUE(level.softParticles) << i;
    }
}

TEST_F(SettingsLoading, QualityVersion4WithOtherThanSixLevelsKeepsTheirNames)
{
    QualitySettingsVersion4 stored;
    for (const char* name : { "Low", "High" })
    {
        QualitySettingVersion1 level;
        level.name = name;
        level.syncToVBL = true;
        stored.m_QualitySettings.push_back(level);
    }
    stored.m_DefaultStandaloneQuality = 1;
    DataFileBuilder builder;
    builder.AddValue(1, kQualitySettingsClassID, "QualitySettings", stored);
    Write(builder);

    QualitySettings* quality = Load<QualitySettings>(1);
    ASSERT_NE(quality, nullptr);
    ASSERT_EQ(quality->GetQualitySettingsCount(), 2);
    EXPECT_EQ(quality->GetCurrentIndex(), 1);
    EXPECT_EQ(quality->GetQualitySettings()[0].name, "Low");
    EXPECT_EQ(quality->GetQualitySettings()[1].name, "High");
    EXPECT_EQ(quality->GetQualitySettings()[1].vSyncCount, 1);
}

TEST_F(SettingsLoading, OlderBuildSettingsFindHashesStoredOutOfOrder)
{
    OlderBuildSettings stored;
    stored.levels = { "Assets/Menu.scene", "Assets/Game.scene", "Assets/End.scene" };
    stored.runtimeClassHashes.push_back({ 141, 0xB1u });
    stored.runtimeClassHashes.push_back({ 1, 0x01u });
    stored.runtimeClassHashes.push_back({ 129, 0x81u });
    stored.runtimeClassHashes.push_back({ 47, 0x2Fu });
    DataFileOptions options;
    options.engineVersion = "4.3.3f1";
    DataFileBuilder builder(options);
    builder.AddValue(1, kBuildSettingsClassID, "BuildSettings", stored);
    Write(builder);

    BuildSettings* build = Load<BuildSettings>(1);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->m_Version, "4.3.3f1");
    EXPECT_EQ(build->m_NumericVersion, 0x04338001u);
    EXPECT_EQ(GetNumericVersion("4.3.3f1"), 0x04338001u);
    EXPECT_TRUE(build->enableDynamicBatching);
    EXPECT_TRUE(build->usesOnMouseEvents);
    EXPECT_FALSE(build->isDebugBuild);
    EXPECT_EQ(build->GetLevelCount(), 3);
    EXPECT_EQ(build->GetLevelIndex("game"), 1);
    EXPECT_EQ(build->GetLevelPathName(2), "level1");
    const std::pair<int, uint32_t> kExpected[] = { { 141, 0xB1u }, { 1, 0x01u }, { 129, 0x81u }, { 47, 0x2Fu }, { 4, 0u } };
    for (const std::pair<int, uint32_t>& expected : kExpected)
        EXPECT_EQ(build->GetHashOfClass(expected.first), expected.second) << expected.first;
}

void CheckNamedQualityRecords(SettingsLoading& test, int version)
{
    {
        QualitySettingsNamedRecords stored;
        stored.version = version;
        stored.good.pixelLightCount = 7;
        stored.fantastic.pixelLightCount = 9;
        stored.good.shadowProjection = 1;
        stored.fantastic.shadowProjection = 1;
        stored.m_DefaultStandaloneQuality = 5;
        DataFileBuilder builder;
        builder.AddValue(1, kQualitySettingsClassID, "QualitySettings", stored);
        test.Write(builder);

        QualitySettings* quality = test.Load<QualitySettings>(1);
        ASSERT_NE(quality, nullptr);
        ASSERT_EQ(quality->GetQualitySettingsCount(), QualitySettings::kDefaultLevelCount);
        EXPECT_EQ(quality->GetCurrentIndex(), 5);
        const QualitySettings::QualitySettingsVector defaults = QualitySettings::InitializeDefaultQualitySettings();
        for (int i = 0; i < QualitySettings::kDefaultLevelCount; ++i)
        {
            const QualitySetting& level = quality->GetQualitySettings()[i];
            const std::string name = QualitySettings::kDefaultLevelNames[i];
            EXPECT_EQ(std::string(level.name.c_str()), name) << i;
            // The stored records are read over their default levels; the others keep the defaults.
            const int expectedLights = name == "Good" ? 7 : name == "Fantastic" ? 9 : defaults[i].pixelLightCount;
            EXPECT_EQ(level.pixelLightCount, expectedLights) << name;
            // Version 2 predates the shadow projection setting.
            if (version == 2)
            {
                EXPECT_EQ(level.shadowProjection, 0) << name;
            }
            else if (name == "Good" || name == "Fantastic")
            {
                EXPECT_EQ(level.shadowProjection, 1) << name;
            }
        }
    }
}

TEST_F(SettingsLoading, NamedQualityRecordsOfVersion3BecomeTheSixLevels)
{
    CheckNamedQualityRecords(*this, 3);
}

TEST_F(SettingsLoading, NamedQualityRecordsOfVersion2HaveNoShadowProjection)
{
    CheckNamedQualityRecords(*this, 2);
}
