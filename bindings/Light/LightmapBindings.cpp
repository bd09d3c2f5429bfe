// The internal calls of the script classes LightProbes (the baked probe asset: positions,
// coefficients, counts and interpolation at a point) and LightmapSettings (the loaded level's
// lightmaps, lightmaps mode, baked colour space and light probes). Each checks that it runs on
// the main thread; a missing probe asset raises the empty null reference. Lightmaps cross as new
// script LightmapData objects whose two texture fields the engine fills and reads by name.
#include "bindings/Light/LightmapBindings.h"

#include <cstring>

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace LightmapBindings
{
namespace
{
// Moves light probe and lightmap data between the engine and script arrays. Probe data crosses as
// flat blocks of floats copied straight to or from array memory, while lightmaps are converted
// entry by entry through the two named texture fields. Reading or changing a probe asset needs a
// live asset; the settings calls instead tolerate missing settings, with getters giving null, 0 or
// an empty array and setters doing nothing. Setters validate their input before they change
// anything. AddLightmapInternalCalls binds the functions to their script names through two
// parallel tables.
typedef ReadOnlyScriptingObjectOfType<LightProbes> ScriptLightProbes;

// The class and field names must match the script declarations exactly, as they are looked up by
// text at run time and the compiler cannot check them.
const char kLightmapDataClass[] = "LightmapData";
const char kLightmapField[] = "m_Lightmap";
const char kIndirectLightmapField[] = "m_IndirectLightmap";

// Shared by the getters that return arrays. A null class, as when there is no MonoManager, gives a
// null array, so callers test the result before they write to it.
MonoArray* NewArray(MonoClass* elementClass, size_t count)
{
    if (elementClass == nullptr)
        return nullptr;
    return InScriptRunningState([&] { return mono_array_new(mono_domain_get(), elementClass, count); });
}

// ---- LightProbes ---------------------------------------------------------------------------

// The array is measured before the asset is looked at.
void LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedLightProbe(ScriptLightProbes self, const Vector3f* position, ReadOnlyScriptingObjectOfType<Renderer> renderer, MonoArray* coefficients)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_GetInterpolatedLightProbe");
    // 9*3 is 27 floats. A null array measures 0 and so raises this argument error too. The raise
    // has to leave the function, since the code below writes to the array without another length
    // test.
    if (mono_array_length_safe(coefficients) != kLightProbeCoefficientCount)
        Scripting::RaiseArgumentException("%s", "Coefficients array must have 9*3 elements");
    const LightProbes& probes = *self;
    // Points at the first element, so the result lands directly in the script's own array and
    // needs no copy back.
    float* output = reinterpret_cast<float*>(mono_array_addr_with_size(coefficients, sizeof(float), 0));
    // The index, the weights and t are further arguments of the query that scripts do not receive;
    // they are dropped on return.
    int tetIndex = -1;
    Vector4f weights;
    float t = 0.0f;
    // GetPtr lets the renderer be null, whereas the asset was dereferenced and must exist.
    probes.GetInterpolatedLightProbe(*position, renderer.GetPtr(), output, tetIndex, weights, t);
}

MonoArray* LightProbes_Get_Custom_PropPositions(ScriptLightProbes self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_positions");
    // Resolving the asset comes first, so a missing one raises before any array is made.
    const dynamic_array<Vector3f>& positions = self->GetData().positions;
    MonoManager* manager = GetMonoManagerPtr();
    MonoArray* array = NewArray(manager != nullptr ? manager->GetCommonClasses().vector3 : nullptr, positions.size());
    // The block copy relies on Vector3f having the same layout as the script's Vector3. An empty
    // list skips it, since an array of length 0 has no first element to address.
    if (array != nullptr && !positions.empty())
        memcpy(mono_array_addr_with_size(array, sizeof(Vector3f), 0), positions.data(), positions.size() * sizeof(Vector3f));
    return array;
}

MonoArray* LightProbes_Get_Custom_PropCoefficients(ScriptLightProbes self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_coefficients");
    const dynamic_array<LightProbeCoefficients>& coefficients = self->GetData().coefficients;
    // The probes are laid end to end in one float array: 2 probes give 54 elements, and probe i
    // starts at element i * 27.
    MonoArray* array = NewArray(mono_get_single_class(), coefficients.size() * kLightProbeCoefficientCount);
    // The array was sized in floats and the copy is sized in structs, so LightProbeCoefficients
    // must be exactly 27 floats without padding.
    if (array != nullptr && !coefficients.empty())
        memcpy(mono_array_addr_with_size(array, sizeof(float), 0), coefficients.data(), coefficients.size() * sizeof(LightProbeCoefficients));
    return array;
}

// The asset first; then the length, a null array counting none.
void LightProbes_Set_Custom_PropCoefficients(ScriptLightProbes self, MonoArray* value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_coefficients");
    LightProbes& probes = *self;
    const int length = mono_array_length_safe(value);
    // The length must match exactly, so a script can replace the coefficients but not change the
    // number of probes: 4 probes take 108 floats. Both sides are widened to size_t before the
    // multiplication and the comparison.
    if ((size_t)length != (size_t)probes.GetProbeCount() * kLightProbeCoefficientCount)
        Scripting::RaiseArgumentException("%s", "Coefficients array must have probeCount*9*3 elements");
    // With no probes, a null or empty array passes the test above. data is then null with length
    // 0, and the array's memory is not addressed.
    const float* data = length > 0 ? reinterpret_cast<const float*>(mono_array_addr_with_size(value, sizeof(float), 0)) : nullptr;
    probes.SetCoefficients(data, length);
}

int LightProbes_Get_Custom_PropCount(ScriptLightProbes self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_count");
    return self->GetProbeCount();
}

// The script's cells are the tetrahedra between the probes, so this count differs from the number
// of probes.
int LightProbes_Get_Custom_PropCellCount(ScriptLightProbes self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_cellCount");
    return self->GetTetrahedraCount();
}

// ---- LightmapSettings ----------------------------------------------------------------------

MonoClass* LightmapDataClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    // Looked up anew on each call, with no class pointer cached here. Without a manager the result
    // is null, which callers must handle.
    return manager != nullptr ? manager->GetScriptingTypeRegistry().GetType(kEngineNamespace, kLightmapDataClass) : nullptr;
}

// Null for no texture and for one that can be neither found nor loaded.
ScriptingObjectPtr TextureWrapper(const PPtr<Texture2D>& reference)
{
    // Instance ID 0 means no texture and is answered without resolving the reference. For any
    // other ID the cast resolves it and may load the texture.
    return reference.GetInstanceID() != 0 ? Scripting::ScriptingWrapperFor(static_cast<Texture2D*>(reference)) : nullptr;
}

// Fills one script object. For a field of reference type, mono_field_set_value takes the object
// itself and not the address of a variable that holds it.
void LightmapDataToMono(const LightmapData& entry, MonoObject* data, MonoClass* klass)
{
    mono_field_set_value(data, mono_class_get_field_from_name(klass, kLightmapField), TextureWrapper(entry.m_Lightmap));
    mono_field_set_value(data, mono_class_get_field_from_name(klass, kIndirectLightmapField), TextureWrapper(entry.m_IndirectLightmap));
}

// A reference whose object is no Texture2D (or no longer exists) is stored as none.
int Texture2DInstanceID(MonoObject* data, MonoClass* klass, const char* fieldName)
{
    MonoObject* texture = nullptr;
    // Reading is the other way round: Mono writes the reference into the variable whose address is
    // passed.
    mono_field_get_value(data, mono_class_get_field_from_name(klass, fieldName), &texture);
    Texture2D* resolved = dynamic_instanceID_cast<Texture2D*>(Scripting::GetInstanceIDFromScriptingWrapper(texture));
    return resolved != nullptr ? resolved->GetInstanceID() : 0;
}

// The reverse of LightmapDataToMono. The entry stores instance IDs and no script references, so it
// does not depend on the script object afterwards.
void LightmapDataToCpp(MonoObject* data, MonoClass* klass, LightmapData& entry)
{
    entry.m_Lightmap.SetInstanceID(Texture2DInstanceID(data, klass, kLightmapField));
    entry.m_IndirectLightmap.SetInstanceID(Texture2DInstanceID(data, klass, kIndirectLightmapField));
}

// New script objects every time: changing them leaves the settings alone.
MonoArray* LightmapSettings_Get_Custom_PropLightmaps()
{
    SCRIPTINGAPI_THREAD_CHECK("get_lightmaps");
    MonoClass* klass = LightmapDataClass();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Missing settings count as no lightmaps, so the script gets an empty array it can loop over
    // and not null.
    const size_t count = settings != nullptr ? settings->GetLightmaps().size() : 0;
    MonoArray* array = NewArray(klass, count);
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        MonoObject* data = scripting_object_new(klass);
        // A failed allocation gives up the whole result, so a script does not receive an array
        // with only some of its elements filled.
        if (data == nullptr)
            return nullptr;
        // The object is placed in the array before its fields are filled, so it is already held
        // there while the texture wrappers are made.
        SetScriptingArrayObjectElementImpl(array, (int)i, data);
        LightmapDataToMono(settings->GetLightmaps()[i], data, klass);
    }
    return array;
}

// Every element is checked before anything is made, so that a null one raises with the settings
// untouched and nothing allocated.
void LightmapSettings_Set_Custom_PropLightmaps(MonoArray* value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lightmaps");
    // A null array counts as empty. Setting null therefore clears the lightmaps.
    const int count = mono_array_length_safe(value);
    for (int i = 0; i < count; ++i)
        Scripting::RaiseIfNull(GetScriptingArrayObjectElementNoRefImpl(value, i));
    LightmapSettings* settings = GetLightmapSettingsPtr();
    MonoClass* klass = LightmapDataClass();
    // The class is needed only to read elements, so an empty array can still clear the lightmaps
    // without it. As the loop above has already run, a null element raises even when there are no
    // settings.
    if (settings == nullptr || (count > 0 && klass == nullptr))
        return;
    // The new list is built aside and handed over in one call at the end, so the settings do not
    // hold a half-converted list. Entry i comes from element i, which keeps the script's order.
    LightmapSettings::Lightmaps lightmaps(kMemTempAlloc);
    lightmaps.resize_initialized((size_t)count, LightmapData());
    for (int i = 0; i < count; ++i)
        LightmapDataToCpp(GetScriptingArrayObjectElementNoRefImpl(value, i), klass, lightmaps[(size_t)i]);
    settings->SetLightmaps(lightmaps);
}

int LightmapSettings_Get_Custom_PropLightmapsMode()
{
    SCRIPTINGAPI_THREAD_CHECK("get_lightmapsMode");
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without settings the mode reads as 0, which a script cannot tell from a stored 0.
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

// Stored as given, without a rebuild.
void LightmapSettings_Set_Custom_PropLightmapsMode(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lightmapsMode");
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmapsMode(value);
}

int LightmapSettings_Get_Custom_PropBakedColorSpace()
{
    SCRIPTINGAPI_THREAD_CHECK("get_bakedColorSpace");
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetBakedColorSpace() : 0;
}

// The colour space belongs to the bake; a script cannot change what the lightmaps were made in.
void LightmapSettings_Set_Custom_PropBakedColorSpace(int)
{
    // The call stays bound so that the script property has a setter; after the thread check the
    // unnamed argument is ignored.
    SCRIPTINGAPI_THREAD_CHECK("set_bakedColorSpace");
}

ScriptingObjectPtr LightmapSettings_Get_Custom_PropLightProbes()
{
    SCRIPTINGAPI_THREAD_CHECK("get_lightProbes");
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Null stands both for missing settings and for a level without probes.
    return settings != nullptr ? Scripting::ScriptingWrapperFor(settings->GetLightProbes()) : nullptr;
}

// Null or a missing asset clears the level's probes.
void LightmapSettings_Set_Custom_PropLightProbes(ScriptLightProbes value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lightProbes");
    // Uses GetPtr and not a dereference, because null is a valid value here and must not raise.
    LightProbes* probes = value.GetPtr();
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightProbes(probes);
}

// Paired by position with s_Lightmap_IcallFuncs. The table covers two script classes, so the class
// prefix of each entry matters: the probe members come first, then the settings members.
const char* const s_Lightmap_IcallNames[] = {
    "KorvaEngine.LightProbes::INTERNAL_CALL_GetInterpolatedLightProbe",
    "KorvaEngine.LightProbes::get_positions",
    "KorvaEngine.LightProbes::get_coefficients",
    "KorvaEngine.LightProbes::set_coefficients",
    "KorvaEngine.LightProbes::get_count",
    "KorvaEngine.LightProbes::get_cellCount",
    "KorvaEngine.LightmapSettings::get_lightmaps",
    "KorvaEngine.LightmapSettings::set_lightmaps",
    "KorvaEngine.LightmapSettings::get_lightmapsMode",
    "KorvaEngine.LightmapSettings::set_lightmapsMode",
    "KorvaEngine.LightmapSettings::get_bakedColorSpace",
    "KorvaEngine.LightmapSettings::set_bakedColorSpace",
    "KorvaEngine.LightmapSettings::get_lightProbes",
    "KorvaEngine.LightmapSettings::set_lightProbes",
};

// Keep the order of the name table. The casts remove the signatures, so swapping a getter and its
// setter would still compile and only go wrong when a script calls them.
const void* const s_Lightmap_IcallFuncs[] = {
    reinterpret_cast<const void*>(&LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedLightProbe),
    reinterpret_cast<const void*>(&LightProbes_Get_Custom_PropPositions),
    reinterpret_cast<const void*>(&LightProbes_Get_Custom_PropCoefficients),
    reinterpret_cast<const void*>(&LightProbes_Set_Custom_PropCoefficients),
    reinterpret_cast<const void*>(&LightProbes_Get_Custom_PropCount),
    reinterpret_cast<const void*>(&LightProbes_Get_Custom_PropCellCount),
    reinterpret_cast<const void*>(&LightmapSettings_Get_Custom_PropLightmaps),
    reinterpret_cast<const void*>(&LightmapSettings_Set_Custom_PropLightmaps),
    reinterpret_cast<const void*>(&LightmapSettings_Get_Custom_PropLightmapsMode),
    reinterpret_cast<const void*>(&LightmapSettings_Set_Custom_PropLightmapsMode),
    reinterpret_cast<const void*>(&LightmapSettings_Get_Custom_PropBakedColorSpace),
    reinterpret_cast<const void*>(&LightmapSettings_Set_Custom_PropBakedColorSpace),
    reinterpret_cast<const void*>(&LightmapSettings_Get_Custom_PropLightProbes),
    reinterpret_cast<const void*>(&LightmapSettings_Set_Custom_PropLightProbes),
};
}
}

// Stands outside the namespace and so names the tables with their qualifier. Until it has run, the
// members of both script classes have no native function behind them.
void AddLightmapInternalCalls()
{
    AddInternalCalls(LightmapBindings::s_Lightmap_IcallNames, LightmapBindings::s_Lightmap_IcallFuncs);
}
