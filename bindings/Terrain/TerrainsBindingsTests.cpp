// The terrain script API from C#: the call table, settings read back, the enabled-terrain list,
// the main-thread check, and null, stale and destroyed handles and components.
#include "bindings/Terrain/TerrainsBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/BindingTestEnvironment.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
const char* const kTerrainMembers[] = {
    "Terrain::Cleanup", "Terrain::GetEditorRenderFlags", "Terrain::SetEditorRenderFlags",
    "Terrain::Internal_GetTerrainData", "Terrain::Internal_SetTerrainData",
    "Terrain::Internal_GetTreeDistance", "Terrain::Internal_SetTreeDistance",
    "Terrain::Internal_GetTreeBillboardDistance", "Terrain::Internal_SetTreeBillboardDistance",
    "Terrain::Internal_GetTreeCrossFadeLength", "Terrain::Internal_SetTreeCrossFadeLength",
    "Terrain::Internal_GetTreeMaximumFullLODCount", "Terrain::Internal_SetTreeMaximumFullLODCount",
    "Terrain::Internal_GetDetailObjectDistance", "Terrain::Internal_SetDetailObjectDistance",
    "Terrain::Internal_GetDetailObjectDensity", "Terrain::Internal_SetDetailObjectDensity",
    "Terrain::Internal_GetHeightmapPixelError", "Terrain::Internal_SetHeightmapPixelError",
    "Terrain::Internal_GetHeightmapMaximumLOD", "Terrain::Internal_SetHeightmapMaximumLOD",
    "Terrain::Internal_GetBasemapDistance", "Terrain::Internal_SetBasemapDistance",
    "Terrain::Internal_GetLightmapIndex", "Terrain::Internal_SetLightmapIndex",
    "Terrain::Internal_GetLightmapSize", "Terrain::Internal_SetLightmapSize",
    "Terrain::Internal_GetCastShadows", "Terrain::Internal_SetCastShadows",
    "Terrain::Internal_GetMaterialTemplate", "Terrain::Internal_SetMaterialTemplate",
    "Terrain::Internal_GetDrawTreesAndFoliage", "Terrain::Internal_SetDrawTreesAndFoliage",
    "Terrain::INTERNAL_CALL_Internal_SampleHeight", "Terrain::Internal_ApplyDelayedHeightmapModification",
    "Terrain::INTERNAL_CALL_Internal_AddTreeInstance", "Terrain::Internal_SetNeighbors",
    "Terrain::Internal_GetPosition", "Terrain::Internal_Flush", "Terrain::INTERNAL_CALL_Internal_RemoveTrees",
    "Terrain::Internal_OnTerrainChanged", "Terrain::Construct", "Terrain::Internal_OnEnable",
    "Terrain::Internal_OnDisable", "Terrain::get_activeTerrain", "Terrain::get_activeTerrains",
    "Tree::get_data", "Tree::set_data",
};

class TerrainBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_WasPlaying = IsWorldPlaying();
        // Script messages stay off: the cases call OnEnable and OnDisable themselves.
        SetIsWorldPlaying(false);
    }
    void TearDown() override
    {
        for (MonoObject* terrain : m_Terrains)
            Call("Destroy", { terrain });
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
        SetIsWorldPlaying(m_WasPlaying);
    }

    // A game object with a transform and the Terrain component; its script wrapper.
    MonoObject* MakeTerrain(const char* name)
    {
        Korva::GameObject* gameObject = &MakeActiveTestGameObject(name, m_Made);
        MonoClass* klass = BindingTestEnvironment::Manager().GetMonoClass("Terrain", "KorvaEngine");
        Korva::Component* component = AddTestScriptComponent(*gameObject, klass, "Terrain", m_Made);
        if (component == nullptr)
            return nullptr;
        MonoObject* wrapper = Scripting::ScriptingWrapperFor(component);
        m_Terrains.push_back(wrapper);
        return wrapper;
    }

    static std::string Call(const char* method, std::vector<void*> arguments = {})
    {
        static MonoImage* s_Image = MonoTestEnvironment::OpenTestImage("TerrainBindingScripts.dll");
        MonoClass* klass = s_Image != nullptr ? mono_class_from_name(s_Image, "TerrainBindingScripts", "TerrainCases") : nullptr;
        return MonoStringToCpp(reinterpret_cast<MonoString*>(CallScriptCase(klass, "TerrainCases", method, std::move(arguments))));
    }

    bool m_WasPlaying = false;
    std::vector<Object*> m_Made;
    std::vector<MonoObject*> m_Terrains;
};
}

TEST_F(TerrainBindings, TheTableRegistersTheFortyEightCallsInOrder)
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    const size_t count = GetTerrainsInternalCalls(&names, &functions);
    ASSERT_EQ(count, sizeof(kTerrainMembers) / sizeof(kTerrainMembers[0]));
    ASSERT_EQ(count, 48u);
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(std::string(names[i]), std::string("KorvaEngine.") + kTerrainMembers[i]) << "row " << i;
        EXPECT_NE(functions[i], nullptr) << "row " << i;
    }
}

TEST_F(TerrainBindings, SettingsReadBackClampedOrFixed)
{
    MonoObject* terrain = MakeTerrain("Settings");
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(Call("Settings", { terrain }),
        "lightmapSize=1024;density(-1)=0;density(2)=1;terrainData=null;materialTemplate=null;castShadows=False;"
        "maximumLOD=3;pixelError=5;basemapDistance=1000;lightmapIndex=-1;editorRenderFlags=7;sampleHeight=0");
}

TEST_F(TerrainBindings, TheEnabledTerrainsListKeepsOneEntryEachAndStartsEmpty)
{
    EXPECT_EQ(Call("ActiveTerrains"), "array=0;active=null");
    MonoObject* first = MakeTerrain("First");
    MonoObject* second = MakeTerrain("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Call("EnableThenDisable", { first, second }), "count=2;activeIsSecond=True;order=True,True;afterDisable=null,1");
    EXPECT_EQ(Call("ActiveTerrains"), "array=0;active=null");
}

TEST_F(TerrainBindings, AdditiveLoadingShiftsOnlyLightmappedIndices)
{
    MonoObject* terrain = MakeTerrain("Lightmapped");
    ASSERT_NE(terrain, nullptr);
    struct Case
    {
        int index, offset;
        const char* expected;
    };
    const Case cases[] = { {3, 2, "5"}, {-1, 2, "-1"}, {250, 10, "-1"}, {254, 1, "254"} };
    for (const Case& c : cases)
    {
        int index = c.index, offset = c.offset;
        EXPECT_EQ(Call("ShiftLightmap", { terrain, &index, &offset }), c.expected) << c.index << " + " << c.offset;
    }
}

TEST_F(TerrainBindings, ACallFromAnotherThreadLogsAndRaisesWithTheMembersName)
{
    MonoObject* terrain = MakeTerrain("Threaded");
    ASSERT_NE(terrain, nullptr);
    LogRecorder log;
    const std::string message = std::string("Internal_GetTreeDistance") + kMainThreadOnlyExplanation;
    EXPECT_EQ(Call("FromOtherThread", { terrain }), "System.ArgumentException(" + message + ")");
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries().back().text, message + "\n");
}

TEST_F(TerrainBindings, NullStaleAndDestroyedHandlesRaiseTheNullReferenceException)
{
    MonoObject* terrain = MakeTerrain("Handles");
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(Call("BadHandles", { terrain }), "null=System.NullReferenceException();stale=System.NullReferenceException()");
    EXPECT_EQ(Call("Destroy", { terrain }), "System.NullReferenceException()");

    MonoObject* gone = MakeTerrain("Gone");
    ASSERT_NE(gone, nullptr);
    Object* component = m_Made.front();
    m_Made.erase(m_Made.begin());
    DestroySingleObject(component);
    EXPECT_EQ(Call("Construct", { gone }).rfind("System.NullReferenceException", 0), 0u);
}
