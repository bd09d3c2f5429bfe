// The internal calls of KorvaEngine.TerrainData. Each checks the thread, then resolves the asset
// from its wrapper (a missing one raises NullReferenceException). Arrays that scripts hand in are
// checked against the rectangle they claim to cover before any element is read, and prototype
// arrays are checked for null elements before the asset's list is replaced, so a bad array
// raises and leaves the asset as it was. Nothing with a destructor is alive where a call raises.
#include "bindings/Terrain/TerrainDataBindings.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<TerrainData> ScriptTerrainData;
typedef ScriptingObjectOfType<TerrainData> NewScriptTerrainData;
typedef ReadOnlyScriptingObjectOfType<Korva::GameObject> ScriptGameObject;
typedef ReadOnlyScriptingObjectOfType<PhysicMaterial> ScriptPhysicMaterial;

const char kOutOfBoundsHeights[] = "Trying to access out-of-bounds terrain height information.";

// Scripts exchange tree instances as the engine's own records.
static_assert(sizeof(TreeInstance) == 36, "the script TreeInstance is 36 bytes");

const CommonScriptingClasses& Classes()
{
    return GetMonoManager().GetCommonClasses();
}

template<class T>
T* Elements(MonoArray* array)
{
    return reinterpret_cast<T*>(mono_array_addr_with_size(array, sizeof(T), 0));
}

// A new array of one, two or three dimensions (outermost first) of plain values; raises for a
// negative size or an array the runtime cannot make.
MonoArray* NewValueArray(MonoClass* elementClass, int rank, const int* lengths, const char* member)
{
    for (int i = 0; i < rank; ++i)
        if (lengths[i] < 0)
            Scripting::RaiseArgumentException("%s: the array size %d is negative.", member, lengths[i]);
    MonoArray* array = nullptr;
    if (elementClass != nullptr)
    {
        if (rank == 1)
            array = InScriptRunningState([&] { return mono_array_new(mono_domain_get(), elementClass, (uintptr_t)lengths[0]); });
        else if (rank == 2)
            array = mono_array_new_2d(lengths[0], lengths[1], elementClass);
        else
            array = mono_array_new_3d(lengths[0], lengths[1], lengths[2], elementClass);
    }
    if (array == nullptr)
        Scripting::RaiseArgumentException("%s: no array of that size can be made.", member);
    return array;
}

// The array a script passed must be [height, width] (and [.., .., layers]): its elements are
// read row by row for exactly that rectangle.
void CheckArrayShape(MonoArray* array, int height, int width, int layers, const char* member)
{
    if (array == nullptr)
        Scripting::RaiseArgumentException("%s: the array is null.", member);
    if (height < 0 || width < 0)
        Scripting::RaiseArgumentException("%s: the rectangle of %d x %d values has a negative size.", member, width, height);
    const int rank = layers < 0 ? 2 : 3;
    const int64_t rows = mono_array_dimension_length(array, 0);
    const int64_t columns = mono_array_dimension_length(array, 1);
    const int64_t depth = rank == 3 ? mono_array_dimension_length(array, 2) : -1;
    if (rows != height || columns != width || (rank == 3 && depth != layers) || mono_array_dimension_length(array, rank) != -1)
        Scripting::RaiseArgumentException("%s: the array does not hold the %d x %d%s values it is said to.", member, width, height, rank == 3 ? " x layers" : "");
}

// The script prototype records begin with their object references; the rest is plain values.
template<class Script>
struct ScriptRecord;
template<>
struct ScriptRecord<MonoSplatPrototype>
{
    static constexpr int kReferences = 2;
    static ScriptingClassPtr Class(const CommonScriptingClasses& c) { return c.splatPrototype; }
};
template<>
struct ScriptRecord<MonoDetailPrototype>
{
    static constexpr int kReferences = 2;
    static ScriptingClassPtr Class(const CommonScriptingClasses& c) { return c.detailPrototype; }
};
template<>
struct ScriptRecord<MonoTreePrototype>
{
    static constexpr int kReferences = 1;
    static ScriptingClassPtr Class(const CommonScriptingClasses& c) { return c.treePrototype; }
};

// A new array of the prototype's script class, one new object per native prototype, each filled
// by the converter.
template<class Script, class Native>
ScriptingArrayPtr PrototypesToScripts(const std::vector<Native>& natives, void (*convert)(const Native&, Script&))
{
    ScriptingClassPtr klass = ScriptRecord<Script>::Class(Classes());
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(klass, (int)natives.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < natives.size(); ++i)
    {
        // The wrappers are made here, outside the running state: making one may load its object.
        Script fields {};
        convert(natives[i], fields);
        InScriptRunningState([&] {
            MonoObject* object = mono_object_new(mono_domain_get(), klass);
            if (object == nullptr)
                return;
            char* start = reinterpret_cast<char*>(object) + Scripting::kFirstFieldOffset;
            const size_t references = ScriptRecord<Script>::kReferences * sizeof(ScriptingObjectPtr);
            memcpy(start + references, reinterpret_cast<const char*>(&fields) + references, sizeof(fields) - references);
            const ScriptingObjectPtr* objects = reinterpret_cast<const ScriptingObjectPtr*>(&fields);
            for (int r = 0; r < ScriptRecord<Script>::kReferences; ++r)
                mono_gc_wbarrier_generic_store(start + r * sizeof(ScriptingObjectPtr), objects[r]);
            SetScriptingArrayObjectElementImpl(array, (int)i, object);
        });
    }
    return array;
}

// A null element stops the conversion before the asset is touched.
void RaiseForNullElements(ScriptingArrayPtr array)
{
    const int count = mono_array_length_safe(array);
    for (int i = 0; i < count; ++i)
        if (GetScriptingArrayObjectElementNoRefImpl(array, i) == nullptr)
            Scripting::RaiseNullExceptionObject(nullptr);
}

// The native list of a script array whose elements are not null; a null array gives an empty
// list. Each element starts as a default prototype and takes the script's fields.
template<class Script, class Native>
void ScriptsToPrototypes(ScriptingArrayPtr array, void (*convert)(const Script&, Native&), std::vector<Native>& out)
{
    out.clear();
    const int count = mono_array_length_safe(array);
    out.resize((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        Script fields;
        memcpy(&fields, reinterpret_cast<const char*>(GetScriptingArrayObjectElementNoRefImpl(array, i)) + Scripting::kFirstFieldOffset, sizeof(fields));
        convert(fields, out[(size_t)i]);
    }
}

void SetSplatPrototypes(TerrainData& data, ScriptingArrayPtr array)
{
    std::vector<SplatPrototype> prototypes;
    ScriptsToPrototypes<MonoSplatPrototype, SplatPrototype>(array, &SplatPrototypeToCpp, prototypes);
    data.GetSplatDatabase().SetSplatPrototypes(prototypes);
}

// Scripts never see the lightmap factor: each prototype keeps the one stored at its index.
void SetDetailPrototypes(TerrainData& data, ScriptingArrayPtr array)
{
    std::vector<DetailPrototype> prototypes;
    ScriptsToPrototypes<MonoDetailPrototype, DetailPrototype>(array, &DetailPrototypeToCpp, prototypes);
    const std::vector<DetailPrototype>& existing = data.GetDetailDatabase().GetDetailPrototypes();
    for (size_t i = 0; i < prototypes.size() && i < existing.size(); ++i)
        prototypes[i].lightmapFactor = existing[i].lightmapFactor;
    data.GetDetailDatabase().SetDetailPrototypes(prototypes);
}

void SetTreePrototypes(TerrainData& data, ScriptingArrayPtr array)
{
    std::vector<TreePrototype> prototypes;
    ScriptsToPrototypes<MonoTreePrototype, TreePrototype>(array, &TreePrototypeToCpp, prototypes);
    data.GetTreeDatabase().SetTreePrototypes(prototypes);
}

void SetTreeInstances(TerrainData& data, ScriptingArrayPtr array)
{
    const int count = mono_array_length_safe(array);
    std::vector<TreeInstance>& instances = data.GetTreeDatabase().GetInstances();
    instances.resize((size_t)count);
    if (count > 0)
        memcpy(instances.data(), Elements<TreeInstance>(array), sizeof(TreeInstance) * (size_t)count);
    data.GetTreeDatabase().UpdateTreeInstances();
}

void SetHeights(TerrainData& data, int xBase, int yBase, int width, int height, MonoArray* heights, bool delayLOD)
{
    data.GetHeightmap().SetHeights(xBase, yBase, width, height, Elements<float>(heights), delayLOD);
}
}

// ---- the asset and its users ----

void TerrainData_CUSTOM_Internal_Create(NewScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Create");
    TerrainData::CreateFromCode(self.GetScriptingObject());
}

ScriptingBool TerrainData_CUSTOM_HasUser(ScriptTerrainData self, ScriptGameObject user)
{
    SCRIPTINGAPI_THREAD_CHECK("HasUser");
    return self->HasUser(user.GetPtr()) ? 1 : 0;
}

void TerrainData_CUSTOM_AddUser(ScriptTerrainData self, ScriptGameObject user)
{
    SCRIPTINGAPI_THREAD_CHECK("AddUser");
    self->AddUser(user.GetPtr());
}

void TerrainData_CUSTOM_RemoveUser(ScriptTerrainData self, ScriptGameObject user)
{
    SCRIPTINGAPI_THREAD_CHECK("RemoveUser");
    self->RemoveUser(user.GetPtr());
}

// ---- heightmap ----

ScriptingObjectPtr TerrainData_Get_Custom_PropPhysicMaterial(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_physicMaterial");
    return Scripting::ScriptingWrapperFor((PhysicMaterial*)self->GetHeightmap().GetDefaultPhysicMaterial());
}

// The material is taken by its instance ID as it stands; the heightmap resolves it when used.
void TerrainData_Set_Custom_PropPhysicMaterial(ScriptTerrainData self, ScriptPhysicMaterial material)
{
    SCRIPTINGAPI_THREAD_CHECK("set_physicMaterial");
    TerrainData& data = *self;
    PPtr<PhysicMaterial> reference;
    reference.SetInstanceID(material.GetInstanceID());
    data.GetHeightmap().SetPhysicMaterial(reference);
}

int TerrainData_Get_Custom_PropHeightmapWidth(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_heightmapWidth");
    return self->GetHeightmap().GetWidth();
}

int TerrainData_Get_Custom_PropHeightmapHeight(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_heightmapHeight");
    return self->GetHeightmap().GetHeight();
}

int TerrainData_Get_Custom_PropHeightmapResolution(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_heightmapResolution");
    return self->GetHeightmap().GetWidth();
}

void TerrainData_Set_Custom_PropHeightmapResolution(ScriptTerrainData self, int resolution)
{
    SCRIPTINGAPI_THREAD_CHECK("set_heightmapResolution");
    self->GetHeightmap().SetResolution(resolution);
}

Vector3f TerrainData_Get_Custom_PropHeightmapScale(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_heightmapScale");
    return self->GetHeightmap().GetScale();
}

void TerrainData_CUSTOM_INTERNAL_get_size(ScriptTerrainData self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_size");
    *value = self->GetHeightmap().GetSize();
}

void TerrainData_CUSTOM_INTERNAL_set_size(ScriptTerrainData self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_size");
    self->GetHeightmap().SetSize(*value);
}

float TerrainData_CUSTOM_GetHeight(ScriptTerrainData self, int x, int y)
{
    SCRIPTINGAPI_THREAD_CHECK("GetHeight");
    return self->GetHeightmap().GetHeight(x, y);
}

float TerrainData_CUSTOM_GetInterpolatedHeight(ScriptTerrainData self, float x, float y)
{
    SCRIPTINGAPI_THREAD_CHECK("GetInterpolatedHeight");
    return self->GetHeightmap().GetInterpolatedHeight(x, y);
}

// The origin is tested before the asset, the far edges (as exact sums) and the sizes after it.
MonoArray* TerrainData_CUSTOM_GetHeights(ScriptTerrainData self, int xBase, int yBase, int width, int height)
{
    SCRIPTINGAPI_THREAD_CHECK("GetHeights");
    if (xBase < 0 || yBase < 0)
        Scripting::RaiseMonoException(kOutOfBoundsHeights);
    const Heightmap& heightmap = self->GetHeightmap();
    if (width < 0 || height < 0 || (int64_t)xBase + width > heightmap.GetWidth() || (int64_t)yBase + height > heightmap.GetHeight())
        Scripting::RaiseMonoException(kOutOfBoundsHeights);
    const int lengths[] = { height, width };
    MonoArray* array = NewValueArray(Classes().floatSingle, 2, lengths, "GetHeights");
    if (width > 0 && height > 0)
        heightmap.GetHeights(xBase, yBase, width, height, Elements<float>(array));
    return array;
}

void TerrainData_CUSTOM_Internal_SetHeights(ScriptTerrainData self, int xBase, int yBase, int width, int height, MonoArray* heights)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetHeights");
    TerrainData& data = *self;
    CheckArrayShape(heights, height, width, -1, "Internal_SetHeights");
    SetHeights(data, xBase, yBase, width, height, heights, false);
    data.GetTreeDatabase().RecalculateTreePositions();
}

void TerrainData_CUSTOM_Internal_SetHeightsDelayLOD(ScriptTerrainData self, int xBase, int yBase, int width, int height, MonoArray* heights)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetHeightsDelayLOD");
    TerrainData& data = *self;
    CheckArrayShape(heights, height, width, -1, "Internal_SetHeightsDelayLOD");
    SetHeights(data, xBase, yBase, width, height, heights, true);
}

float TerrainData_CUSTOM_GetSteepness(ScriptTerrainData self, float x, float y)
{
    SCRIPTINGAPI_THREAD_CHECK("GetSteepness");
    return self->GetHeightmap().GetSteepness(x, y);
}

Vector3f TerrainData_CUSTOM_GetInterpolatedNormal(ScriptTerrainData self, float x, float y)
{
    SCRIPTINGAPI_THREAD_CHECK("GetInterpolatedNormal");
    return self->GetHeightmap().GetInterpolatedNormal(x, y);
}

int TerrainData_CUSTOM_GetAdjustedSize(ScriptTerrainData self, int size)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAdjustedSize");
    self.GetReference();
    return Heightmap::GetAdjustedSize(size);
}

// ---- waving grass and detail layers ----

// Direct field setters look the asset up again after the write, as every setter of a field does.
#define TERRAIN_DATA_GRASS_FLOAT(Name, getter, setter)                                      \
    float TerrainData_Get_Custom_Prop##Name(ScriptTerrainData self)                         \
    {                                                                                       \
        SCRIPTINGAPI_THREAD_CHECK("get_" #getter);                                          \
        return self->GetDetailDatabase().Get##Name();                                       \
    }                                                                                       \
    void TerrainData_Set_Custom_Prop##Name(ScriptTerrainData self, float value)             \
    {                                                                                       \
        SCRIPTINGAPI_THREAD_CHECK("set_" #getter);                                          \
        self->GetDetailDatabase().setter(value);                                            \
        self.GetReference();                                                                \
    }

TERRAIN_DATA_GRASS_FLOAT(WavingGrassStrength, wavingGrassStrength, SetWavingGrassStrength)
TERRAIN_DATA_GRASS_FLOAT(WavingGrassAmount, wavingGrassAmount, SetWavingGrassAmount)
TERRAIN_DATA_GRASS_FLOAT(WavingGrassSpeed, wavingGrassSpeed, SetWavingGrassSpeed)

void TerrainData_CUSTOM_INTERNAL_get_wavingGrassTint(ScriptTerrainData self, ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_wavingGrassTint");
    *value = self->GetDetailDatabase().GetWavingGrassTint();
}

void TerrainData_CUSTOM_INTERNAL_set_wavingGrassTint(ScriptTerrainData self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_wavingGrassTint");
    self->GetDetailDatabase().SetWavingGrassTint(*value);
    self.GetReference();
}

int TerrainData_Get_Custom_PropDetailWidth(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_detailWidth");
    return self->GetDetailDatabase().GetResolution();
}

int TerrainData_Get_Custom_PropDetailHeight(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_detailHeight");
    return self->GetDetailDatabase().GetResolution();
}

void TerrainData_CUSTOM_SetDetailResolution(ScriptTerrainData self, int detailResolution, int resolutionPerPatch)
{
    SCRIPTINGAPI_THREAD_CHECK("SetDetailResolution");
    self->GetDetailDatabase().SetDetailResolution(detailResolution, resolutionPerPatch);
}

int TerrainData_Get_Custom_PropDetailResolution(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_detailResolution");
    return self->GetDetailDatabase().GetResolution();
}

int TerrainData_Get_Custom_PropDetailResolutionPerPatch(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_detailResolutionPerPatch");
    return self->GetDetailDatabase().GetResolutionPerPatch();
}

void TerrainData_CUSTOM_ResetDirtyDetails(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("ResetDirtyDetails");
    self->GetDetailDatabase().ResetDirtyDetails();
}

void TerrainData_CUSTOM_RefreshPrototypes(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("RefreshPrototypes");
    TerrainData& data = *self;
    data.GetDetailDatabase().RefreshPrototypes();
    data.GetTreeDatabase().RefreshPrototypes();
}

ScriptingArrayPtr TerrainData_Get_Custom_PropDetailPrototypes(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_detailPrototypes");
    return PrototypesToScripts<MonoDetailPrototype, DetailPrototype>(self->GetDetailDatabase().GetDetailPrototypes(), &DetailPrototypeToMono);
}

void TerrainData_Set_Custom_PropDetailPrototypes(ScriptTerrainData self, ScriptingArrayPtr prototypes)
{
    SCRIPTINGAPI_THREAD_CHECK("set_detailPrototypes");
    TerrainData& data = *self;
    RaiseForNullElements(prototypes);
    SetDetailPrototypes(data, prototypes);
}

MonoArray* TerrainData_CUSTOM_GetSupportedLayers(ScriptTerrainData self, int xBase, int yBase, int totalWidth, int totalHeight)
{
    SCRIPTINGAPI_THREAD_CHECK("GetSupportedLayers");
    const DetailDatabase& details = self->GetDetailDatabase();
    const int count = details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, nullptr);
    MonoArray* array = NewValueArray(Classes().int_32, 1, &count, "GetSupportedLayers");
    if (count > 0)
        details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, Elements<int>(array));
    return array;
}

// The array is made before the asset is looked up.
MonoArray* TerrainData_CUSTOM_GetDetailLayer(ScriptTerrainData self, int xBase, int yBase, int width, int height, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetDetailLayer");
    const int lengths[] = { height, width };
    MonoArray* array = NewValueArray(Classes().int_32, 2, lengths, "GetDetailLayer");
    const DetailDatabase& details = self->GetDetailDatabase();
    if (width > 0 && height > 0)
        details.GetLayer(xBase, yBase, width, height, layer, Elements<int>(array));
    return array;
}

void TerrainData_CUSTOM_Internal_SetDetailLayer(ScriptTerrainData self, int xBase, int yBase, int width, int height, int layer, MonoArray* details)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetDetailLayer");
    TerrainData& data = *self;
    CheckArrayShape(details, height, width, -1, "Internal_SetDetailLayer");
    data.GetDetailDatabase().SetLayer(xBase, yBase, width, height, layer, Elements<int>(details));
}

// ---- trees ----

MonoArray* TerrainData_Get_Custom_PropTreeInstances(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_treeInstances");
    const std::vector<TreeInstance>& instances = self->GetTreeInstances();
    const int count = (int)instances.size();
    MonoArray* array = NewValueArray(Classes().treeInstance, 1, &count, "get_treeInstances");
    if (count > 0)
        memcpy(Elements<TreeInstance>(array), instances.data(), sizeof(TreeInstance) * (size_t)count);
    return array;
}

void TerrainData_Set_Custom_PropTreeInstances(ScriptTerrainData self, MonoArray* instances)
{
    SCRIPTINGAPI_THREAD_CHECK("set_treeInstances");
    Scripting::RaiseIfNull(reinterpret_cast<ScriptingObjectPtr>(instances));
    SetTreeInstances(*self, instances);
}

ScriptingArrayPtr TerrainData_Get_Custom_PropTreePrototypes(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_treePrototypes");
    return PrototypesToScripts<MonoTreePrototype, TreePrototype>(self->GetTreePrototypes(), &TreePrototypeToMono);
}

void TerrainData_Set_Custom_PropTreePrototypes(ScriptTerrainData self, ScriptingArrayPtr prototypes)
{
    SCRIPTINGAPI_THREAD_CHECK("set_treePrototypes");
    TerrainData& data = *self;
    RaiseForNullElements(prototypes);
    SetTreePrototypes(data, prototypes);
}

void TerrainData_CUSTOM_RemoveTreePrototype(ScriptTerrainData self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("RemoveTreePrototype");
    self->GetTreeDatabase().RemoveTreePrototype(index);
}

void TerrainData_CUSTOM_RecalculateTreePositions(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("RecalculateTreePositions");
    self->GetTreeDatabase().RecalculateTreePositions();
}

void TerrainData_CUSTOM_RemoveDetailPrototype(ScriptTerrainData self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("RemoveDetailPrototype");
    self->GetDetailDatabase().RemoveDetailPrototype(index);
}

// ---- texture layers and alpha maps ----

int TerrainData_Get_Custom_PropAlphamapLayers(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_alphamapLayers");
    return (int)self->GetSplatDatabase().GetSplatPrototypes().size();
}

MonoArray* TerrainData_CUSTOM_GetAlphamaps(ScriptTerrainData self, int x, int y, int width, int height)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAlphamaps");
    SplatDatabase& splats = self->GetSplatDatabase();
    const int lengths[] = { height, width, (int)splats.GetSplatPrototypes().size() };
    MonoArray* array = NewValueArray(Classes().floatSingle, 3, lengths, "GetAlphamaps");
    if (mono_array_length(array) > 0)
        splats.GetAlphamaps(x, y, width, height, Elements<float>(array));
    return array;
}

int TerrainData_Get_Custom_PropAlphamapResolution(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_alphamapResolution");
    return self->GetSplatDatabase().GetAlphamapResolution();
}

void TerrainData_Set_Custom_PropAlphamapResolution(ScriptTerrainData self, int resolution)
{
    SCRIPTINGAPI_THREAD_CHECK("set_alphamapResolution");
    self->GetSplatDatabase().SetAlphamapResolution(resolution);
}

int TerrainData_Get_Custom_PropAlphamapWidth(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_alphamapWidth");
    return self->GetSplatDatabase().GetAlphamapResolution();
}

int TerrainData_Get_Custom_PropAlphamapHeight(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_alphamapHeight");
    return self->GetSplatDatabase().GetAlphamapResolution();
}

int TerrainData_Get_Custom_PropBaseMapResolution(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_baseMapResolution");
    return self->GetSplatDatabase().GetBaseMapResolution();
}

void TerrainData_Set_Custom_PropBaseMapResolution(ScriptTerrainData self, int resolution)
{
    SCRIPTINGAPI_THREAD_CHECK("set_baseMapResolution");
    self->GetSplatDatabase().SetBaseMapResolution(resolution);
}

void TerrainData_CUSTOM_Internal_SetAlphamaps(ScriptTerrainData self, int x, int y, int width, int height, MonoArray* map)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetAlphamaps");
    SplatDatabase& splats = self->GetSplatDatabase();
    CheckArrayShape(map, height, width, (int)splats.GetSplatPrototypes().size(), "Internal_SetAlphamaps");
    if (mono_array_length(map) > 0)
        splats.SetAlphamaps(x, y, width, height, Elements<float>(map));
}

void TerrainData_CUSTOM_RecalculateBasemapIfDirty(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("RecalculateBasemapIfDirty");
    self->GetSplatDatabase().RecalculateBasemapIfDirty();
}

void TerrainData_CUSTOM_SetBasemapDirty(ScriptTerrainData self, ScriptingBool dirty)
{
    SCRIPTINGAPI_THREAD_CHECK("SetBasemapDirty");
    self->GetSplatDatabase().SetBasemapDirty(dirty != 0);
}

ScriptingObjectPtr TerrainData_CUSTOM_GetAlphamapTexture(ScriptTerrainData self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAlphamapTexture");
    return Scripting::ScriptingWrapperFor(self->GetSplatDatabase().GetAlphaTexture(index));
}

int TerrainData_Get_Custom_PropAlphamapTextureCount(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_alphamapTextureCount");
    return (int)self->GetSplatDatabase().GetAlphaTextures().size();
}

ScriptingArrayPtr TerrainData_Get_Custom_PropSplatPrototypes(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_splatPrototypes");
    return PrototypesToScripts<MonoSplatPrototype, SplatPrototype>(self->GetSplatDatabase().GetSplatPrototypes(), &SplatPrototypeToMono);
}

void TerrainData_Set_Custom_PropSplatPrototypes(ScriptTerrainData self, ScriptingArrayPtr prototypes)
{
    SCRIPTINGAPI_THREAD_CHECK("set_splatPrototypes");
    TerrainData& data = *self;
    RaiseForNullElements(prototypes);
    SetSplatPrototypes(data, prototypes);
}

ScriptingBool TerrainData_CUSTOM_HasTreeInstances(ScriptTerrainData self)
{
    SCRIPTINGAPI_THREAD_CHECK("HasTreeInstances");
    return self->GetTreeInstances().empty() ? 0 : 1;
}

void TerrainData_CUSTOM_AddTree(ScriptTerrainData self, const TreeInstance* tree)
{
    SCRIPTINGAPI_THREAD_CHECK("AddTree");
    self->GetTreeDatabase().AddTree(*tree);
}

int TerrainData_CUSTOM_INTERNAL_CALL_RemoveTrees(ScriptTerrainData self, const Vector2f* position, float radius, int prototypeIndex)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_RemoveTrees");
    return self->GetTreeDatabase().RemoveTrees(*position, radius, prototypeIndex);
}

namespace
{
const char* const s_TerrainData_IcallNames[] = {
    "KorvaEngine.TerrainData::Internal_Create",
    "KorvaEngine.TerrainData::HasUser",
    "KorvaEngine.TerrainData::AddUser",
    "KorvaEngine.TerrainData::RemoveUser",
    "KorvaEngine.TerrainData::get_physicMaterial",
    "KorvaEngine.TerrainData::set_physicMaterial",
    "KorvaEngine.TerrainData::get_heightmapWidth",
    "KorvaEngine.TerrainData::get_heightmapHeight",
    "KorvaEngine.TerrainData::get_heightmapResolution",
    "KorvaEngine.TerrainData::set_heightmapResolution",
    "KorvaEngine.TerrainData::get_heightmapScale",
    "KorvaEngine.TerrainData::INTERNAL_get_size",
    "KorvaEngine.TerrainData::INTERNAL_set_size",
    "KorvaEngine.TerrainData::GetHeight",
    "KorvaEngine.TerrainData::GetInterpolatedHeight",
    "KorvaEngine.TerrainData::GetHeights",
    "KorvaEngine.TerrainData::Internal_SetHeights",
    "KorvaEngine.TerrainData::Internal_SetHeightsDelayLOD",
    "KorvaEngine.TerrainData::GetSteepness",
    "KorvaEngine.TerrainData::GetInterpolatedNormal",
    "KorvaEngine.TerrainData::GetAdjustedSize",
    "KorvaEngine.TerrainData::get_wavingGrassStrength",
    "KorvaEngine.TerrainData::set_wavingGrassStrength",
    "KorvaEngine.TerrainData::get_wavingGrassAmount",
    "KorvaEngine.TerrainData::set_wavingGrassAmount",
    "KorvaEngine.TerrainData::get_wavingGrassSpeed",
    "KorvaEngine.TerrainData::set_wavingGrassSpeed",
    "KorvaEngine.TerrainData::INTERNAL_get_wavingGrassTint",
    "KorvaEngine.TerrainData::INTERNAL_set_wavingGrassTint",
    "KorvaEngine.TerrainData::get_detailWidth",
    "KorvaEngine.TerrainData::get_detailHeight",
    "KorvaEngine.TerrainData::SetDetailResolution",
    "KorvaEngine.TerrainData::get_detailResolution",
    "KorvaEngine.TerrainData::get_detailResolutionPerPatch",
    "KorvaEngine.TerrainData::ResetDirtyDetails",
    "KorvaEngine.TerrainData::RefreshPrototypes",
    "KorvaEngine.TerrainData::get_detailPrototypes",
    "KorvaEngine.TerrainData::set_detailPrototypes",
    "KorvaEngine.TerrainData::GetSupportedLayers",
    "KorvaEngine.TerrainData::GetDetailLayer",
    "KorvaEngine.TerrainData::Internal_SetDetailLayer",
    "KorvaEngine.TerrainData::get_treeInstances",
    "KorvaEngine.TerrainData::set_treeInstances",
    "KorvaEngine.TerrainData::get_treePrototypes",
    "KorvaEngine.TerrainData::set_treePrototypes",
    "KorvaEngine.TerrainData::RemoveTreePrototype",
    "KorvaEngine.TerrainData::RecalculateTreePositions",
    "KorvaEngine.TerrainData::RemoveDetailPrototype",
    "KorvaEngine.TerrainData::get_alphamapLayers",
    "KorvaEngine.TerrainData::GetAlphamaps",
    "KorvaEngine.TerrainData::get_alphamapResolution",
    "KorvaEngine.TerrainData::set_alphamapResolution",
    "KorvaEngine.TerrainData::get_alphamapWidth",
    "KorvaEngine.TerrainData::get_alphamapHeight",
    "KorvaEngine.TerrainData::get_baseMapResolution",
    "KorvaEngine.TerrainData::set_baseMapResolution",
    "KorvaEngine.TerrainData::Internal_SetAlphamaps",
    "KorvaEngine.TerrainData::RecalculateBasemapIfDirty",
    "KorvaEngine.TerrainData::SetBasemapDirty",
    "KorvaEngine.TerrainData::GetAlphamapTexture",
    "KorvaEngine.TerrainData::get_alphamapTextureCount",
    "KorvaEngine.TerrainData::get_splatPrototypes",
    "KorvaEngine.TerrainData::set_splatPrototypes",
    "KorvaEngine.TerrainData::HasTreeInstances",
    "KorvaEngine.TerrainData::AddTree",
    "KorvaEngine.TerrainData::INTERNAL_CALL_RemoveTrees",
};

const void* const s_TerrainData_IcallFuncs[] = {
    (const void*)&TerrainData_CUSTOM_Internal_Create,
    (const void*)&TerrainData_CUSTOM_HasUser,
    (const void*)&TerrainData_CUSTOM_AddUser,
    (const void*)&TerrainData_CUSTOM_RemoveUser,
    (const void*)&TerrainData_Get_Custom_PropPhysicMaterial,
    (const void*)&TerrainData_Set_Custom_PropPhysicMaterial,
    (const void*)&TerrainData_Get_Custom_PropHeightmapWidth,
    (const void*)&TerrainData_Get_Custom_PropHeightmapHeight,
    (const void*)&TerrainData_Get_Custom_PropHeightmapResolution,
    (const void*)&TerrainData_Set_Custom_PropHeightmapResolution,
    (const void*)&TerrainData_Get_Custom_PropHeightmapScale,
    (const void*)&TerrainData_CUSTOM_INTERNAL_get_size,
    (const void*)&TerrainData_CUSTOM_INTERNAL_set_size,
    (const void*)&TerrainData_CUSTOM_GetHeight,
    (const void*)&TerrainData_CUSTOM_GetInterpolatedHeight,
    (const void*)&TerrainData_CUSTOM_GetHeights,
    (const void*)&TerrainData_CUSTOM_Internal_SetHeights,
    (const void*)&TerrainData_CUSTOM_Internal_SetHeightsDelayLOD,
    (const void*)&TerrainData_CUSTOM_GetSteepness,
    (const void*)&TerrainData_CUSTOM_GetInterpolatedNormal,
    (const void*)&TerrainData_CUSTOM_GetAdjustedSize,
    (const void*)&TerrainData_Get_Custom_PropWavingGrassStrength,
    (const void*)&TerrainData_Set_Custom_PropWavingGrassStrength,
    (const void*)&TerrainData_Get_Custom_PropWavingGrassAmount,
    (const void*)&TerrainData_Set_Custom_PropWavingGrassAmount,
    (const void*)&TerrainData_Get_Custom_PropWavingGrassSpeed,
    (const void*)&TerrainData_Set_Custom_PropWavingGrassSpeed,
    (const void*)&TerrainData_CUSTOM_INTERNAL_get_wavingGrassTint,
    (const void*)&TerrainData_CUSTOM_INTERNAL_set_wavingGrassTint,
    (const void*)&TerrainData_Get_Custom_PropDetailWidth,
    (const void*)&TerrainData_Get_Custom_PropDetailHeight,
    (const void*)&TerrainData_CUSTOM_SetDetailResolution,
    (const void*)&TerrainData_Get_Custom_PropDetailResolution,
    (const void*)&TerrainData_Get_Custom_PropDetailResolutionPerPatch,
    (const void*)&TerrainData_CUSTOM_ResetDirtyDetails,
    (const void*)&TerrainData_CUSTOM_RefreshPrototypes,
    (const void*)&TerrainData_Get_Custom_PropDetailPrototypes,
    (const void*)&TerrainData_Set_Custom_PropDetailPrototypes,
    (const void*)&TerrainData_CUSTOM_GetSupportedLayers,
    (const void*)&TerrainData_CUSTOM_GetDetailLayer,
    (const void*)&TerrainData_CUSTOM_Internal_SetDetailLayer,
    (const void*)&TerrainData_Get_Custom_PropTreeInstances,
    (const void*)&TerrainData_Set_Custom_PropTreeInstances,
    (const void*)&TerrainData_Get_Custom_PropTreePrototypes,
    (const void*)&TerrainData_Set_Custom_PropTreePrototypes,
    (const void*)&TerrainData_CUSTOM_RemoveTreePrototype,
    (const void*)&TerrainData_CUSTOM_RecalculateTreePositions,
    (const void*)&TerrainData_CUSTOM_RemoveDetailPrototype,
    (const void*)&TerrainData_Get_Custom_PropAlphamapLayers,
    (const void*)&TerrainData_CUSTOM_GetAlphamaps,
    (const void*)&TerrainData_Get_Custom_PropAlphamapResolution,
    (const void*)&TerrainData_Set_Custom_PropAlphamapResolution,
    (const void*)&TerrainData_Get_Custom_PropAlphamapWidth,
    (const void*)&TerrainData_Get_Custom_PropAlphamapHeight,
    (const void*)&TerrainData_Get_Custom_PropBaseMapResolution,
    (const void*)&TerrainData_Set_Custom_PropBaseMapResolution,
    (const void*)&TerrainData_CUSTOM_Internal_SetAlphamaps,
    (const void*)&TerrainData_CUSTOM_RecalculateBasemapIfDirty,
    (const void*)&TerrainData_CUSTOM_SetBasemapDirty,
    (const void*)&TerrainData_CUSTOM_GetAlphamapTexture,
    (const void*)&TerrainData_Get_Custom_PropAlphamapTextureCount,
    (const void*)&TerrainData_Get_Custom_PropSplatPrototypes,
    (const void*)&TerrainData_Set_Custom_PropSplatPrototypes,
    (const void*)&TerrainData_CUSTOM_HasTreeInstances,
    (const void*)&TerrainData_CUSTOM_AddTree,
    (const void*)&TerrainData_CUSTOM_INTERNAL_CALL_RemoveTrees,
};

static_assert(sizeof(s_TerrainData_IcallNames) / sizeof(s_TerrainData_IcallNames[0]) == 66, "66 calls");
static_assert(sizeof(s_TerrainData_IcallFuncs) / sizeof(s_TerrainData_IcallFuncs[0]) == 66, "one function per call");
}

void ExportTerrainDataBindings()
{
    AddInternalCalls(s_TerrainData_IcallNames, s_TerrainData_IcallFuncs);
}

size_t GetTerrainDataInternalCalls(const char* const** names, const void* const** functions)
{
    *names = s_TerrainData_IcallNames;
    *functions = s_TerrainData_IcallFuncs;
    return sizeof(s_TerrainData_IcallNames) / sizeof(s_TerrainData_IcallNames[0]);
}
