// The TerrainData script API from C#: the call table, heights and detail layers read and written
// with rows as y, bad rectangles and arrays, trees that follow the heights, prototypes and tree
// instances crossing both ways, and every call's main-thread check.
#include "bindings/Terrain/TerrainDataBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bindings/BindingTestEnvironment.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// The calls in the order they are registered.
const char* const kTerrainDataMembers[] = {
    "Internal_Create", "HasUser", "AddUser", "RemoveUser", "get_physicMaterial", "set_physicMaterial",
    "get_heightmapWidth", "get_heightmapHeight", "get_heightmapResolution", "set_heightmapResolution",
    "get_heightmapScale", "INTERNAL_get_size", "INTERNAL_set_size", "GetHeight", "GetInterpolatedHeight",
    "GetHeights", "Internal_SetHeights", "Internal_SetHeightsDelayLOD", "GetSteepness", "GetInterpolatedNormal",
    "GetAdjustedSize", "get_wavingGrassStrength", "set_wavingGrassStrength", "get_wavingGrassAmount",
    "set_wavingGrassAmount", "get_wavingGrassSpeed", "set_wavingGrassSpeed", "INTERNAL_get_wavingGrassTint",
    "INTERNAL_set_wavingGrassTint", "get_detailWidth", "get_detailHeight", "SetDetailResolution",
    "get_detailResolution", "get_detailResolutionPerPatch", "ResetDirtyDetails", "RefreshPrototypes",
    "get_detailPrototypes", "set_detailPrototypes", "GetSupportedLayers", "GetDetailLayer",
    "Internal_SetDetailLayer", "get_treeInstances", "set_treeInstances", "get_treePrototypes",
    "set_treePrototypes", "RemoveTreePrototype", "RecalculateTreePositions", "RemoveDetailPrototype",
    "get_alphamapLayers", "GetAlphamaps", "get_alphamapResolution", "set_alphamapResolution",
    "get_alphamapWidth", "get_alphamapHeight", "get_baseMapResolution", "set_baseMapResolution",
    "Internal_SetAlphamaps", "RecalculateBasemapIfDirty", "SetBasemapDirty", "GetAlphamapTexture",
    "get_alphamapTextureCount", "get_splatPrototypes", "set_splatPrototypes", "HasTreeInstances", "AddTree",
    "INTERNAL_CALL_RemoveTrees",
};

class TerrainDataBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = TerrainData::CreateFromCode();
        ASSERT_NE(m_Data, nullptr);
        m_Wrapper = Scripting::ScriptingWrapperFor(m_Data);
    }
    void TearDown() override
    {
        if (m_Data != nullptr)
            DestroySingleObject(m_Data);
        for (MonoObject* wrapper : m_Made)
            if (Object* object = static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper)))
                DestroyObjectHighLevel(object);
    }

    static MonoObject* DataCase(const char* method, std::vector<void*> arguments = {})
    {
        static MonoImage* s_Image = MonoTestEnvironment::OpenTestImage("TerrainBindingScripts.dll");
        MonoClass* klass = s_Image != nullptr ? mono_class_from_name(s_Image, "TerrainBindingScripts", "TerrainDataCases") : nullptr;
        return CallScriptCase(klass, "TerrainDataCases", method, std::move(arguments));
    }
    static std::string DataCaseText(const char* method, std::vector<void*> arguments = {})
    {
        return MonoStringToCpp(reinterpret_cast<MonoString*>(DataCase(method, std::move(arguments))));
    }

    // A game object or a texture made from script code; destroyed after the test.
    MonoObject* MakeFromScript(const char* klass, const char* name)
    {
        MonoClass* engineClass = BindingTestEnvironment::Manager().GetMonoClass(klass, "KorvaEngine");
        MonoObject* object = mono_object_new(mono_domain_get(), engineClass);
        MonoMethod* constructor = mono_class_get_method_from_name(engineClass, ".ctor", std::string(klass) == "Texture2D" ? 2 : 1);
        int side = 2;
        void* textureArguments[] = { &side, &side };
        void* objectArguments[] = { MonoStringNew(name) };
        MonoObject* exception = nullptr;
        mono_runtime_invoke(constructor, object, std::string(klass) == "Texture2D" ? textureArguments : objectArguments, &exception);
        EXPECT_EQ(exception, nullptr) << klass;
        m_Made.push_back(object);
        return object;
    }

    TerrainData* m_Data = nullptr;
    MonoObject* m_Wrapper = nullptr;
    std::vector<MonoObject*> m_Made;
};
}

TEST_F(TerrainDataBindings, TheTableRegistersTheSixtySixCallsInOrderAndScriptsDeclareEachOfThem)
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    const size_t count = GetTerrainDataInternalCalls(&names, &functions);
    ASSERT_EQ(count, sizeof(kTerrainDataMembers) / sizeof(kTerrainDataMembers[0]));
    ASSERT_EQ(count, 66u);
    std::vector<std::string> members;
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(std::string(names[i]), std::string("KorvaEngine.TerrainData::") + kTerrainDataMembers[i]) << "row " << i;
        EXPECT_NE(functions[i], nullptr) << "row " << i;
        members.push_back(kTerrainDataMembers[i]);
    }
    std::sort(members.begin(), members.end());
    std::string joined;
    for (const std::string& member : members)
        joined += (joined.empty() ? "" : ",") + member;
    EXPECT_EQ(DataCaseText("InternalCallNames"), joined);
}

TEST_F(TerrainDataBindings, AScriptsNewAssetIsTheSmallestHeightmapBoundToItsWrapper)
{
    MonoObject* created = DataCase("Create");
    ASSERT_NE(created, nullptr);
    TerrainData* native = static_cast<TerrainData*>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(created)));
    ASSERT_NE(native, nullptr);
    EXPECT_NE(native->GetInstanceID(), 0);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(native), created);
    EXPECT_EQ(DataCaseText("Created", { created }), "resolution=33;width=33;height=33;detail=0;trees=False");
    DestroySingleObject(native);
}

TEST_F(TerrainDataBindings, EverySettingReadsBackThroughItsOwnCalls)
{
    LogRecorder log;
    EXPECT_EQ(DataCaseText("Settings", { m_Wrapper }),
        "heightmap=65,65,65;size=128,50,32;scale=2,50,0.5;adjusted=" + std::to_string(Heightmap::GetAdjustedSize(100))
            + ";steepness=0;normal=0,1,0;interpolated=0;grass=0.25,0.75,0.125;tint=0.1,0.4;alphamap=100,100,100;textures=0;basemap=16;"
              "material=True;materialNull=True");
    EXPECT_FALSE(m_Data->GetSplatDatabase().IsBasemapDirty());
    EXPECT_EQ(m_Data->GetDetailDatabase().GetWavingGrassTint(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(log.ErrorLines(), std::vector<std::string>());
}

TEST_F(TerrainDataBindings, TreesAreAddedOnTheGroundAndRemovedByRadius)
{
    m_Data->SetTreePrototypes(std::vector<TreePrototype>(1));
    EXPECT_EQ(DataCaseText("Trees", { m_Wrapper }), "has=False;added=True,2;removed=1;left=0.9");
}

TEST_F(TerrainDataBindings, GetHeightsChecksTheOriginFirstAndTheFarEdgesExactly)
{
    EXPECT_EQ(DataCaseText("HeightsBounds", { m_Wrapper }),
        "orphan(-1)=KorvaEngine.KorvaException(Trying to access out-of-bounds terrain height information.);"
        "orphan(0)=System.NullReferenceException();"
        "y(-1)=KorvaEngine.KorvaException(Trying to access out-of-bounds terrain height information.);"
        "edge=31x32;"
        "x+1=KorvaEngine.KorvaException(Trying to access out-of-bounds terrain height information.);"
        "y+1=KorvaEngine.KorvaException(Trying to access out-of-bounds terrain height information.);"
        "negative=KorvaEngine.KorvaException(Trying to access out-of-bounds terrain height information.);"
        "overflow=KorvaEngine.KorvaException(Trying to access out-of-bounds terrain height information.)");
}

TEST_F(TerrainDataBindings, HeightArraysAreRowsOfYAndTheTreesFollowOnlyAPlainWrite)
{
    // 1.0 is the full 50 units; 0.5 stores 16383 of 32766.
    EXPECT_EQ(DataCaseText("HeightsRowsAreY", { m_Wrapper }), "x4y7=50;x6y6=25;x5y7=0;back=1,0.5,0");
    EXPECT_EQ(m_Data->GetHeightmap().GetSample(4, 7), 32766);
    EXPECT_EQ(m_Data->GetHeightmap().GetSample(6, 6), 16383);

    TerrainData* other = TerrainData::CreateFromCode();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(DataCaseText("TreesFollowHeights", { Scripting::ScriptingWrapperFor(other) }), "delayed=0;plain=0.5");
    DestroySingleObject(other);
}

TEST_F(TerrainDataBindings, TheThreeDetailSizesAgree)
{
    struct Row
    {
        int resolution, perPatch;
        const char* expected;
    };
    // A resolution per patch below 8 counts the patches first, then takes 8 samples each.
    const Row rows[] = { { 1024, 16, "1024,1024,1024,16" }, { 100, 8, "96,96,96,8" }, { 100, 4, "200,200,200,8" } };
    for (const Row& row : rows)
    {
        int resolution = row.resolution, perPatch = row.perPatch;
        EXPECT_EQ(DataCaseText("DetailResolution", { m_Wrapper, &resolution, &perPatch }), row.expected) << row.resolution << "/" << row.perPatch;
    }
}

TEST_F(TerrainDataBindings, DetailArraysAreRowsOfYAndCountsAreClampedToAByte)
{
    EXPECT_EQ(DataCaseText("DetailLayerRowsAreY", { m_Wrapper }), "x8y10=5;x10y9=255;layers=1:0");
    int count = -1;
    m_Data->GetDetailDatabase().GetLayer(8, 10, 1, 1, 0, &count);
    EXPECT_EQ(count, 5);
}

TEST_F(TerrainDataBindings, ArraysThatDoNotHoldTheirRectangleRaiseAndChangeNothing)
{
    LogRecorder log;
    const std::string shape = "System.ArgumentException(";
    EXPECT_EQ(DataCaseText("BadArrays", { m_Wrapper }),
        "heights(short)=" + shape + "Internal_SetHeights: the array does not hold the 4 x 4 values it is said to.);"
        "heights(transposed)=" + shape + "Internal_SetHeights: the array does not hold the 2 x 3 values it is said to.);"
        "heights(null)=" + shape + "Internal_SetHeightsDelayLOD: the array is null.);"
        "heights(negative)=" + shape + "Internal_SetHeights: the rectangle of -1 x 1 values has a negative size.);"
        "details(short)=" + shape + "Internal_SetDetailLayer: the array does not hold the 8 x 8 values it is said to.);"
        "alphamaps(layers)=" + shape + "Internal_SetAlphamaps: the array does not hold the 2 x 2 x layers values it is said to.);"
        "alphamaps(wrapper)=" + shape + "Float array size wrong (layers should be 0));"
        "detailLayer(negative)=" + shape + "GetDetailLayer: the array size -2 is negative.);"
        "heightsStill=0");
}

TEST_F(TerrainDataBindings, AlphamapArraysAreRowsOfYThenColumnsThenLayers)
{
    MonoObject* texture = MakeFromScript("Texture2D", "Layer");
    EXPECT_EQ(DataCaseText("AlphamapsRowsAreY", { m_Wrapper, texture }), "shape=16x16x2;x4y6=0,1;x5y6=1,0;textures=1");
    // The engine's block is the same memory order: (row * width + column) * layers + layer.
    float weights[2] = { -1.0f, -1.0f };
    ASSERT_TRUE(m_Data->GetSplatDatabase().GetAlphamaps(4, 6, 1, 1, weights));
    EXPECT_EQ(weights[0], 0.0f);
    EXPECT_EQ(weights[1], 1.0f);
}

TEST_F(TerrainDataBindings, PrototypesCrossFieldByFieldBothWays)
{
    MonoObject* prefab = MakeFromScript("GameObject", "Prefab");
    MonoObject* texture = MakeFromScript("Texture2D", "Texture");
    LogRecorder log;
    EXPECT_EQ(DataCaseText("Prototypes", { m_Wrapper, prefab, texture }), "layers=1");

    const std::vector<DetailPrototype>& details = m_Data->GetDetailDatabase().GetDetailPrototypes();
    ASSERT_EQ(details.size(), 2u);
    const DetailPrototype& detail = details[0];
    EXPECT_EQ((Object*)detail.prototype, Scripting::GetCachedPtrFromScriptingWrapper(prefab));
    EXPECT_EQ((Object*)detail.prototypeTexture, Scripting::GetCachedPtrFromScriptingWrapper(texture));
    EXPECT_EQ(detail.healthyColor.b, 0.3f);
    EXPECT_EQ(detail.dryColor.a, 0.8f);
    EXPECT_EQ(detail.minWidth, 1.5f);
    EXPECT_EQ(detail.maxWidth, 2.5f);
    EXPECT_EQ(detail.minHeight, 3.5f);
    EXPECT_EQ(detail.maxHeight, 4.5f);
    EXPECT_EQ(detail.noiseSpread, 5.5f);
    EXPECT_EQ(detail.bendFactor, 6.5f);
    EXPECT_EQ(detail.renderMode, (int)kDetailRenderVertexLit);
    EXPECT_EQ(detail.usePrototypeMesh, 1);
    EXPECT_EQ(details[1].renderMode, (int)kDetailRenderWaving);
    EXPECT_EQ(details[1].noiseSpread, 10.0f);

    ASSERT_EQ(m_Data->GetTreePrototypes().size(), 1u);
    EXPECT_EQ((Object*)m_Data->GetTreePrototypes()[0].prefab, Scripting::GetCachedPtrFromScriptingWrapper(prefab));
    EXPECT_EQ(m_Data->GetTreePrototypes()[0].bendFactor, 0.25f);
    const std::vector<SplatPrototype>& splats = m_Data->GetSplatDatabase().GetSplatPrototypes();
    ASSERT_EQ(splats.size(), 1u);
    EXPECT_EQ((Object*)splats[0].texture, Scripting::GetCachedPtrFromScriptingWrapper(texture));
    EXPECT_EQ(splats[0].normalMap.GetInstanceID(), 0);
    EXPECT_EQ(splats[0].tileSize, Vector2f(3.0f, 4.0f));
    EXPECT_EQ(splats[0].tileOffset, Vector2f(0.5f, 0.25f));

    EXPECT_EQ(DataCaseText("ReadPrototypes", { m_Wrapper, prefab, texture }),
        "details=2;prototype=True;texture=True;healthy=0.3;dry=0.8;sizes=1.5,2.5,3.5,4.5;noise=5.5;bend=6.5;mode=VertexLit;mesh=True;"
        "second=Grass;tree=True,0.25;splat=True,True,4,0.5");
}

TEST_F(TerrainDataBindings, WritingBackTheDetailPrototypesKeepsTheirLightmapFactors)
{
    std::vector<DetailPrototype> stored(2);
    stored[0].lightmapFactor = 0.5f;
    stored[1].lightmapFactor = 0.25f;
    m_Data->GetDetailDatabase().SetStoredDetailPrototypes(stored);
    DataCase("WriteBackDetailPrototypes", { m_Wrapper });
    const std::vector<DetailPrototype>& details = m_Data->GetDetailDatabase().GetDetailPrototypes();
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0].lightmapFactor, 0.5f);
    EXPECT_EQ(details[1].lightmapFactor, 0.25f);
}

TEST_F(TerrainDataBindings, ANullElementOrANullTreeArrayRaisesAndTheAssetKeepsWhatItHad)
{
    std::vector<DetailPrototype> details(3);
    details[0].noiseSpread = 7.0f;
    m_Data->GetDetailDatabase().SetStoredDetailPrototypes(details);
    m_Data->SetTreePrototypes(std::vector<TreePrototype>(2));
    std::vector<SplatPrototype> splats(1);
    splats[0].tileSize = Vector2f(9.0f, 9.0f);
    m_Data->GetSplatDatabase().SetSplatPrototypes(splats);
    m_Data->SetTreeInstances(std::vector<TreeInstance>(4));

    EXPECT_EQ(DataCaseText("NullElements", { m_Wrapper }),
        "detail=System.NullReferenceException();tree=System.NullReferenceException();splat=System.NullReferenceException();"
        "instances=System.NullReferenceException((null));kept=3,2,1,4;splatNull=0,0");
    EXPECT_EQ(m_Data->GetDetailDatabase().GetDetailPrototypes()[0].noiseSpread, 7.0f);
    EXPECT_EQ(m_Data->GetTreeInstances().size(), 4u);
}

TEST_F(TerrainDataBindings, TreeInstancesCrossAsTheEnginesThirtySixByteRecords)
{
    m_Data->SetTreePrototypes(std::vector<TreePrototype>(1));
    DataCase("SetTreeInstances", { m_Wrapper });
    ASSERT_EQ(m_Data->GetTreeInstances().size(), 1u);
    const TreeInstance& tree = m_Data->GetTreeInstances()[0];
    EXPECT_EQ(tree.position, Vector3f(0.25f, 0.0f, 0.75f));
    EXPECT_EQ(tree.widthScale, 1.5f);
    EXPECT_EQ(tree.heightScale, 2.5f);
    EXPECT_EQ(tree.color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(tree.lightmapColor, ColorRGBA32(5, 6, 7, 8));
    EXPECT_EQ(tree.index, 0);
    EXPECT_EQ(DataCaseText("ReadTreeInstances", { m_Wrapper }), "1;0.25,0.75;1.5,2.5;3,8;0");
}

TEST_F(TerrainDataBindings, ANullUserCountsOnlyOnceItWasAdded)
{
    MonoObject* user = MakeFromScript("GameObject", "User");
    EXPECT_EQ(DataCaseText("Users", { m_Wrapper, user }), "null=False;user=True,False;nullAdded=True;removed=False");
}

TEST_F(TerrainDataBindings, EveryCallFromAnotherThreadLogsAndRaisesWithItsOwnName)
{
    LogRecorder log;
    EXPECT_EQ(DataCaseText("EveryCallFromAnotherThread", { m_Wrapper }), "called=66;wrong=");
    const std::vector<std::string> errors = log.ErrorLines();
    ASSERT_EQ(errors.size(), 66u);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string("GetHeights can only be called from the main thread.")), 1);
}
