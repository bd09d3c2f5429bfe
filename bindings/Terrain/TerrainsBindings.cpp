// The internal calls of KorvaEngine.Terrain and KorvaEngine.Tree. Each checks the thread, then
// the handle: scripts hand back the address "Construct" gave them, and only live instances are
// acted on, so a null or stale handle raises NullReferenceException instead of touching memory.
#include "bindings/Terrain/TerrainsBindings.h"

#include <algorithm>
#include <list>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<TerrainData> ScriptTerrainData;
typedef ReadOnlyScriptingObjectOfType<Korva::Material> ScriptMaterial;
typedef ReadOnlyScriptingObjectOfType<MonoBehaviour> ScriptMonoBehaviour;
typedef ReadOnlyScriptingObjectOfType<Tree> ScriptTree;

// The instance behind a handle; raises for a null or stale one (nothing here has a destructor).
TerrainInstance& Instance(void* handle)
{
    TerrainInstance* instance = static_cast<TerrainInstance*>(handle);
    if (!TerrainInstance::IsLive(instance))
        Scripting::RaiseNullExceptionObject(nullptr);
    return *instance;
}

// A neighbour handle: null clears it; a stale one raises like any other handle.
TerrainInstance* NeighborOrNull(void* handle)
{
    return handle != nullptr ? &Instance(handle) : nullptr;
}

ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

// The script component Terrain on the instance's game object, or null.
ScriptingObjectPtr TerrainComponentOf(TerrainInstance* terrain)
{
    if (terrain == nullptr || terrain->GetGameObject() == nullptr || GetMonoManagerPtr() == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetMonoManager().GetCommonClasses().terrain;
    if (klass == nullptr)
        return nullptr;
    return Scripting::ScriptingGetComponentOfType(*terrain->GetGameObject(), klass);
}
}

// The member name of each row is what the thread check reports.
#define TERRAIN_ICALL(member) SCRIPTINGAPI_THREAD_CHECK(member)

void Terrain_CUSTOM_Cleanup(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Cleanup");
    if (handle == nullptr)
        return;
    TerrainInstance* instance = &Instance(handle);
    KORVA_DELETE(instance, kMemTerrain);
}

int Terrain_CUSTOM_GetEditorRenderFlags(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("GetEditorRenderFlags");
    return Instance(handle).m_EditorRenderFlags;
}

void Terrain_CUSTOM_SetEditorRenderFlags(ScriptingObjectPtr, void* handle, int flags)
{
    TERRAIN_ICALL("SetEditorRenderFlags");
    Instance(handle).m_EditorRenderFlags = flags;
}

ScriptingObjectPtr Terrain_CUSTOM_Internal_GetTerrainData(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_GetTerrainData");
    return WrapperOf(Instance(handle).GetTerrainData());
}

void Terrain_CUSTOM_Internal_SetTerrainData(ScriptingObjectPtr, void* handle, ScriptTerrainData data)
{
    TERRAIN_ICALL("Internal_SetTerrainData");
    TerrainInstance& terrain = Instance(handle);
    PPtr<TerrainData> reference;
    reference.SetInstanceID(data.IsNull() ? 0 : data.GetInstanceID());
    terrain.SetTerrainData(reference);
}

#define TERRAIN_FIELD(Name, field, type)                                               \
    type Terrain_CUSTOM_Internal_Get##Name(ScriptingObjectPtr, void* handle)           \
    {                                                                                  \
        TERRAIN_ICALL("Internal_Get" #Name);                                          \
        return Instance(handle).field;                                                 \
    }                                                                                  \
    void Terrain_CUSTOM_Internal_Set##Name(ScriptingObjectPtr, void* handle, type value) \
    {                                                                                  \
        TERRAIN_ICALL("Internal_Set" #Name);                                          \
        Instance(handle).field = value;                                                \
    }

TERRAIN_FIELD(TreeDistance, m_TreeDistance, float)
TERRAIN_FIELD(TreeBillboardDistance, m_TreeBillboardDistance, float)
TERRAIN_FIELD(TreeCrossFadeLength, m_TreeCrossFadeLength, float)
TERRAIN_FIELD(TreeMaximumFullLODCount, m_TreeMaximumFullLODCount, int)
TERRAIN_FIELD(DetailObjectDistance, m_DetailObjectDistance, float)
TERRAIN_FIELD(HeightmapPixelError, m_HeightmapPixelError, float)
TERRAIN_FIELD(HeightmapMaximumLOD, m_HeightmapMaximumLOD, int)
TERRAIN_FIELD(BasemapDistance, m_BasemapDistance, float)

float Terrain_CUSTOM_Internal_GetDetailObjectDensity(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_GetDetailObjectDensity");
    return Instance(handle).GetDetailObjectDensity();
}

void Terrain_CUSTOM_Internal_SetDetailObjectDensity(ScriptingObjectPtr, void* handle, float density)
{
    TERRAIN_ICALL("Internal_SetDetailObjectDensity");
    Instance(handle).SetDetailObjectDensity(density);
}

int Terrain_CUSTOM_Internal_GetLightmapIndex(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_GetLightmapIndex");
    return Instance(handle).GetLightmapIndex();
}

void Terrain_CUSTOM_Internal_SetLightmapIndex(ScriptingObjectPtr, void* handle, int index)
{
    TERRAIN_ICALL("Internal_SetLightmapIndex");
    Instance(handle).SetLightmapIndex(index);
}

int Terrain_CUSTOM_Internal_GetLightmapSize(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_GetLightmapSize");
    return Instance(handle).GetLightmapSize();
}

void Terrain_CUSTOM_Internal_SetLightmapSize(ScriptingObjectPtr, void* handle, int size)
{
    TERRAIN_ICALL("Internal_SetLightmapSize");
    Instance(handle).SetLightmapSize(size);
}

ScriptingBool Terrain_CUSTOM_Internal_GetCastShadows(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_GetCastShadows");
    return Instance(handle).m_CastShadows ? 1 : 0;
}

void Terrain_CUSTOM_Internal_SetCastShadows(ScriptingObjectPtr, void* handle, ScriptingBool value)
{
    TERRAIN_ICALL("Internal_SetCastShadows");
    Instance(handle).m_CastShadows = value != 0;
}

ScriptingObjectPtr Terrain_CUSTOM_Internal_GetMaterialTemplate(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_GetMaterialTemplate");
    return WrapperOf(Instance(handle).GetMaterialTemplate());
}

void Terrain_CUSTOM_Internal_SetMaterialTemplate(ScriptingObjectPtr, void* handle, ScriptMaterial material)
{
    TERRAIN_ICALL("Internal_SetMaterialTemplate");
    TerrainInstance& terrain = Instance(handle);
    terrain.m_MaterialTemplate = PPtr<Korva::Material>(material.GetPtr());
}

ScriptingBool Terrain_CUSTOM_Internal_GetDrawTreesAndFoliage(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_GetDrawTreesAndFoliage");
    return Instance(handle).m_DrawTreesAndFoliage ? 1 : 0;
}

void Terrain_CUSTOM_Internal_SetDrawTreesAndFoliage(ScriptingObjectPtr, void* handle, ScriptingBool value)
{
    TERRAIN_ICALL("Internal_SetDrawTreesAndFoliage");
    Instance(handle).m_DrawTreesAndFoliage = value != 0;
}

float Terrain_CUSTOM_INTERNAL_CALL_Internal_SampleHeight(ScriptingObjectPtr, void* handle, const Vector3f* position)
{
    TERRAIN_ICALL("INTERNAL_CALL_Internal_SampleHeight");
    return Instance(handle).SampleHeight(*position);
}

void Terrain_CUSTOM_Internal_ApplyDelayedHeightmapModification(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_ApplyDelayedHeightmapModification");
    Instance(handle).ApplyDelayedHeightmapModification();
}

void Terrain_CUSTOM_INTERNAL_CALL_Internal_AddTreeInstance(ScriptingObjectPtr, void* handle, const TreeInstance* tree)
{
    TERRAIN_ICALL("INTERNAL_CALL_Internal_AddTreeInstance");
    Instance(handle).AddTreeInstance(*tree);
}

void Terrain_CUSTOM_Internal_SetNeighbors(ScriptingObjectPtr, void* handle, void* left, void* top, void* right, void* bottom)
{
    TERRAIN_ICALL("Internal_SetNeighbors");
    TerrainInstance& terrain = Instance(handle);
    terrain.SetNeighbors(NeighborOrNull(left), NeighborOrNull(top), NeighborOrNull(right), NeighborOrNull(bottom));
}

Vector3f Terrain_CUSTOM_Internal_GetPosition(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_GetPosition");
    return Instance(handle).GetPosition();
}

void Terrain_CUSTOM_Internal_Flush(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_Flush");
    Instance(handle).Flush();
}

int Terrain_CUSTOM_INTERNAL_CALL_Internal_RemoveTrees(ScriptingObjectPtr, void* handle, const Vector2f* position, float radius, int prototypeIndex)
{
    TERRAIN_ICALL("INTERNAL_CALL_Internal_RemoveTrees");
    return Instance(handle).RemoveTrees(*position, radius, prototypeIndex);
}

void Terrain_CUSTOM_Internal_OnTerrainChanged(ScriptingObjectPtr, void* handle, int flags)
{
    TERRAIN_ICALL("Internal_OnTerrainChanged");
    Instance(handle).OnTerrainChanged(flags);
}

void* Terrain_CUSTOM_Construct(ScriptMonoBehaviour self)
{
    TERRAIN_ICALL("Construct");
    MonoBehaviour& behaviour = *self;
    Korva::GameObject* gameObject = behaviour.GetGameObjectPtr();
    const bool pushed = push_allocation_root(gameObject, false);
    TerrainInstance* instance = KORVA_NEW(TerrainInstance, kMemTerrain)(gameObject);
    if (pushed)
        pop_allocation_root();
    return instance;
}

void Terrain_CUSTOM_Internal_OnEnable(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_OnEnable");
    TerrainInstance& terrain = Instance(handle);
    terrain.OnEnable();
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddTerrainAndSetActive(&terrain);
}

void Terrain_CUSTOM_Internal_OnDisable(ScriptingObjectPtr, void* handle)
{
    TERRAIN_ICALL("Internal_OnDisable");
    TerrainInstance& terrain = Instance(handle);
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(&terrain);
    terrain.OnDisable();
    terrain.Flush();
}

ScriptingObjectPtr Terrain_Get_Custom_PropActiveTerrain()
{
    TERRAIN_ICALL("get_activeTerrain");
    ITerrainManager* manager = GetITerrainManager();
    return manager != nullptr ? TerrainComponentOf(manager->GetActiveTerrain()) : nullptr;
}

ScriptingArrayPtr Terrain_Get_Custom_PropActiveTerrains()
{
    TERRAIN_ICALL("get_activeTerrains");
    ScriptingClassPtr klass = GetMonoManagerPtr() != nullptr ? GetMonoManager().GetCommonClasses().terrain : nullptr;
    ITerrainManager* manager = GetITerrainManager();
    const int count = manager != nullptr ? (int)manager->GetActiveTerrains().size() : 0;
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(klass, count);
    if (array == nullptr || manager == nullptr)
        return array;
    int index = 0;
    for (TerrainInstance* terrain : manager->GetActiveTerrains())
        SetScriptingArrayObjectElementImpl(array, index++, TerrainComponentOf(terrain));
    return array;
}

ScriptingObjectPtr Tree_Get_Custom_PropData(ScriptTree self)
{
    TERRAIN_ICALL("get_data");
    MonoBehaviour* data = self->GetTreeData();
    return WrapperOf(data);
}

void Tree_Set_Custom_PropData(ScriptTree self, ScriptMonoBehaviour value)
{
    TERRAIN_ICALL("set_data");
    Tree& tree = *self;
    PPtr<MonoBehaviour> data;
    data.SetInstanceID(value.IsNull() ? 0 : value.GetInstanceID());
    tree.SetTreeData(data);
}

namespace
{
const char* const s_Terrains_IcallNames[] = {
    "KorvaEngine.Terrain::Cleanup",
    "KorvaEngine.Terrain::GetEditorRenderFlags",
    "KorvaEngine.Terrain::SetEditorRenderFlags",
    "KorvaEngine.Terrain::Internal_GetTerrainData",
    "KorvaEngine.Terrain::Internal_SetTerrainData",
    "KorvaEngine.Terrain::Internal_GetTreeDistance",
    "KorvaEngine.Terrain::Internal_SetTreeDistance",
    "KorvaEngine.Terrain::Internal_GetTreeBillboardDistance",
    "KorvaEngine.Terrain::Internal_SetTreeBillboardDistance",
    "KorvaEngine.Terrain::Internal_GetTreeCrossFadeLength",
    "KorvaEngine.Terrain::Internal_SetTreeCrossFadeLength",
    "KorvaEngine.Terrain::Internal_GetTreeMaximumFullLODCount",
    "KorvaEngine.Terrain::Internal_SetTreeMaximumFullLODCount",
    "KorvaEngine.Terrain::Internal_GetDetailObjectDistance",
    "KorvaEngine.Terrain::Internal_SetDetailObjectDistance",
    "KorvaEngine.Terrain::Internal_GetDetailObjectDensity",
    "KorvaEngine.Terrain::Internal_SetDetailObjectDensity",
    "KorvaEngine.Terrain::Internal_GetHeightmapPixelError",
    "KorvaEngine.Terrain::Internal_SetHeightmapPixelError",
    "KorvaEngine.Terrain::Internal_GetHeightmapMaximumLOD",
    "KorvaEngine.Terrain::Internal_SetHeightmapMaximumLOD",
    "KorvaEngine.Terrain::Internal_GetBasemapDistance",
    "KorvaEngine.Terrain::Internal_SetBasemapDistance",
    "KorvaEngine.Terrain::Internal_GetLightmapIndex",
    "KorvaEngine.Terrain::Internal_SetLightmapIndex",
    "KorvaEngine.Terrain::Internal_GetLightmapSize",
    "KorvaEngine.Terrain::Internal_SetLightmapSize",
    "KorvaEngine.Terrain::Internal_GetCastShadows",
    "KorvaEngine.Terrain::Internal_SetCastShadows",
    "KorvaEngine.Terrain::Internal_GetMaterialTemplate",
    "KorvaEngine.Terrain::Internal_SetMaterialTemplate",
    "KorvaEngine.Terrain::Internal_GetDrawTreesAndFoliage",
    "KorvaEngine.Terrain::Internal_SetDrawTreesAndFoliage",
    "KorvaEngine.Terrain::INTERNAL_CALL_Internal_SampleHeight",
    "KorvaEngine.Terrain::Internal_ApplyDelayedHeightmapModification",
    "KorvaEngine.Terrain::INTERNAL_CALL_Internal_AddTreeInstance",
    "KorvaEngine.Terrain::Internal_SetNeighbors",
    "KorvaEngine.Terrain::Internal_GetPosition",
    "KorvaEngine.Terrain::Internal_Flush",
    "KorvaEngine.Terrain::INTERNAL_CALL_Internal_RemoveTrees",
    "KorvaEngine.Terrain::Internal_OnTerrainChanged",
    "KorvaEngine.Terrain::Construct",
    "KorvaEngine.Terrain::Internal_OnEnable",
    "KorvaEngine.Terrain::Internal_OnDisable",
    "KorvaEngine.Terrain::get_activeTerrain",
    "KorvaEngine.Terrain::get_activeTerrains",
    "KorvaEngine.Tree::get_data",
    "KorvaEngine.Tree::set_data",
};

const void* const s_Terrains_IcallFuncs[] = {
    (const void*)&Terrain_CUSTOM_Cleanup,
    (const void*)&Terrain_CUSTOM_GetEditorRenderFlags,
    (const void*)&Terrain_CUSTOM_SetEditorRenderFlags,
    (const void*)&Terrain_CUSTOM_Internal_GetTerrainData,
    (const void*)&Terrain_CUSTOM_Internal_SetTerrainData,
    (const void*)&Terrain_CUSTOM_Internal_GetTreeDistance,
    (const void*)&Terrain_CUSTOM_Internal_SetTreeDistance,
    (const void*)&Terrain_CUSTOM_Internal_GetTreeBillboardDistance,
    (const void*)&Terrain_CUSTOM_Internal_SetTreeBillboardDistance,
    (const void*)&Terrain_CUSTOM_Internal_GetTreeCrossFadeLength,
    (const void*)&Terrain_CUSTOM_Internal_SetTreeCrossFadeLength,
    (const void*)&Terrain_CUSTOM_Internal_GetTreeMaximumFullLODCount,
    (const void*)&Terrain_CUSTOM_Internal_SetTreeMaximumFullLODCount,
    (const void*)&Terrain_CUSTOM_Internal_GetDetailObjectDistance,
    (const void*)&Terrain_CUSTOM_Internal_SetDetailObjectDistance,
    (const void*)&Terrain_CUSTOM_Internal_GetDetailObjectDensity,
    (const void*)&Terrain_CUSTOM_Internal_SetDetailObjectDensity,
    (const void*)&Terrain_CUSTOM_Internal_GetHeightmapPixelError,
    (const void*)&Terrain_CUSTOM_Internal_SetHeightmapPixelError,
    (const void*)&Terrain_CUSTOM_Internal_GetHeightmapMaximumLOD,
    (const void*)&Terrain_CUSTOM_Internal_SetHeightmapMaximumLOD,
    (const void*)&Terrain_CUSTOM_Internal_GetBasemapDistance,
    (const void*)&Terrain_CUSTOM_Internal_SetBasemapDistance,
    (const void*)&Terrain_CUSTOM_Internal_GetLightmapIndex,
    (const void*)&Terrain_CUSTOM_Internal_SetLightmapIndex,
    (const void*)&Terrain_CUSTOM_Internal_GetLightmapSize,
    (const void*)&Terrain_CUSTOM_Internal_SetLightmapSize,
    (const void*)&Terrain_CUSTOM_Internal_GetCastShadows,
    (const void*)&Terrain_CUSTOM_Internal_SetCastShadows,
    (const void*)&Terrain_CUSTOM_Internal_GetMaterialTemplate,
    (const void*)&Terrain_CUSTOM_Internal_SetMaterialTemplate,
    (const void*)&Terrain_CUSTOM_Internal_GetDrawTreesAndFoliage,
    (const void*)&Terrain_CUSTOM_Internal_SetDrawTreesAndFoliage,
    (const void*)&Terrain_CUSTOM_INTERNAL_CALL_Internal_SampleHeight,
    (const void*)&Terrain_CUSTOM_Internal_ApplyDelayedHeightmapModification,
    (const void*)&Terrain_CUSTOM_INTERNAL_CALL_Internal_AddTreeInstance,
    (const void*)&Terrain_CUSTOM_Internal_SetNeighbors,
    (const void*)&Terrain_CUSTOM_Internal_GetPosition,
    (const void*)&Terrain_CUSTOM_Internal_Flush,
    (const void*)&Terrain_CUSTOM_INTERNAL_CALL_Internal_RemoveTrees,
    (const void*)&Terrain_CUSTOM_Internal_OnTerrainChanged,
    (const void*)&Terrain_CUSTOM_Construct,
    (const void*)&Terrain_CUSTOM_Internal_OnEnable,
    (const void*)&Terrain_CUSTOM_Internal_OnDisable,
    (const void*)&Terrain_Get_Custom_PropActiveTerrain,
    (const void*)&Terrain_Get_Custom_PropActiveTerrains,
    (const void*)&Tree_Get_Custom_PropData,
    (const void*)&Tree_Set_Custom_PropData,
};
}

void ExportTerrains()
{
    AddInternalCalls(s_Terrains_IcallNames, s_Terrains_IcallFuncs);
}

size_t GetTerrainsInternalCalls(const char* const** names, const void* const** functions)
{
    *names = s_Terrains_IcallNames;
    *functions = s_Terrains_IcallFuncs;
    return sizeof(s_Terrains_IcallNames) / sizeof(s_Terrains_IcallNames[0]);
}
