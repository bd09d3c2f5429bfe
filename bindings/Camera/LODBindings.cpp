// The internal calls of KorvaEngine.LODGroup: the reference point and size, the levels of
// detail with their renderers (from the script's 16-byte LOD records), the enabled state, the
// bounds recalculation and the forced level. Every member checks the thread first.
#include "bindings/Camera/LODBindings.h"

#include <algorithm>
#include <cstddef>

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/LODUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<LODGroup> ScriptLODGroup;

// An element of the script LOD[] that SetLODS takes: the height, padding, then the renderers.
struct MonoLOD
{
    float screenRelativeTransitionHeight;
    ScriptingArrayPtr renderers;
};
static_assert(sizeof(MonoLOD) == 16 && offsetof(MonoLOD, renderers) == 8, "the 16-byte script LOD");

float ClampedHeight(const MonoLOD& lod)
{
    return std::min(std::max(lod.screenRelativeTransitionHeight, 0.0f), 1.0f);
}

void LODGroup_CUSTOM_INTERNAL_get_localReferencePoint(ScriptLODGroup self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localReferencePoint");
    *value = self->GetLocalReferencePoint();
}

// A registered group is registered again around the new value.
void LODGroup_CUSTOM_INTERNAL_set_localReferencePoint(ScriptLODGroup self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_localReferencePoint");
    self->SetLocalReferencePoint(*value);
}

float LODGroup_Get_Custom_PropSize(ScriptLODGroup self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_size");
    return self->GetSize();
}

void LODGroup_Set_Custom_PropSize(ScriptLODGroup self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_size");
    self->SetSize(value);
}

int LODGroup_Get_Custom_PropLodCount(ScriptLODGroup self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_lodCount");
    return self->GetLODCount();
}

ScriptingBool LODGroup_Get_Custom_PropEnabled(ScriptLODGroup self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return self->GetEnabled() ? 1 : 0;
}

void LODGroup_Set_Custom_PropEnabled(ScriptLODGroup self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    self->SetEnabled(value != 0);
}

void LODGroup_CUSTOM_RecalculateBounds(ScriptLODGroup self)
{
    SCRIPTINGAPI_THREAD_CHECK("RecalculateBounds");
    CalculateLODGroupBoundingBox(*self);
}

// At most eight levels, each of a smaller height than the one before (heights held to 0..1); a
// bad order is refused before the group is resolved, so that it only logs on a destroyed group.
// The group is resolved before the levels are built: a raise runs no destructor.
void LODGroup_CUSTOM_SetLODS(ScriptLODGroup self, ScriptingArrayPtr scriptingLODs)
{
    SCRIPTINGAPI_THREAD_CHECK("SetLODS");
    int count = mono_array_length_safe(scriptingLODs);
    if (count > kMaximumLODLevels)
    {
        WarningString(Format("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping", (int)kMaximumLODLevels));
        count = kMaximumLODLevels;
    }
    const MonoLOD* levels = count > 0 ? reinterpret_cast<const MonoLOD*>(mono_array_addr_with_size(scriptingLODs, sizeof(MonoLOD), 0)) : nullptr;
    for (int i = 1; i < count; ++i)
    {
        if (ClampedHeight(levels[i]) >= ClampedHeight(levels[i - 1]))
        {
            ErrorString("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail LOD level.");
            return;
        }
    }
    LODGroup& group = *self;

    LODGroup::LODArray lods { MemLabelId(kMemDynamicArrayId) };
    lods.resize_initialized((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        LODGroup::LOD& lod = lods[(size_t)i];
        lod.screenRelativeHeight = ClampedHeight(levels[i]);
        const int rendererCount = mono_array_length_safe(levels[i].renderers);
        lod.renderers.resize_initialized((size_t)rendererCount);
        for (int r = 0; r < rendererCount; ++r)
        {
            Renderer* renderer = ReadOnlyScriptingObjectOfType<Renderer>(GetScriptingArrayObjectElementNoRefImpl(levels[i].renderers, r)).GetPtr();
            lod.renderers[(size_t)r].renderer = renderer;
        }
    }
    group.SetLODArray(lods);
    CalculateLODGroupBoundingBox(group);
}

// A negative index stops forcing; one past the levels, or an unregistered group, only warns.
void LODGroup_CUSTOM_ForceLOD(ScriptLODGroup self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("ForceLOD");
    ForceLODLevel(*self, index);
}

const char* const s_LODBindings_IcallNames[] = {
    "KorvaEngine.LODGroup::INTERNAL_get_localReferencePoint",
    "KorvaEngine.LODGroup::INTERNAL_set_localReferencePoint",
    "KorvaEngine.LODGroup::get_size",
    "KorvaEngine.LODGroup::set_size",
    "KorvaEngine.LODGroup::get_lodCount",
    "KorvaEngine.LODGroup::get_enabled",
    "KorvaEngine.LODGroup::set_enabled",
    "KorvaEngine.LODGroup::RecalculateBounds",
    "KorvaEngine.LODGroup::SetLODS",
    "KorvaEngine.LODGroup::ForceLOD",
};

const void* const s_LODBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&LODGroup_CUSTOM_INTERNAL_get_localReferencePoint),
    reinterpret_cast<const void*>(&LODGroup_CUSTOM_INTERNAL_set_localReferencePoint),
    reinterpret_cast<const void*>(&LODGroup_Get_Custom_PropSize),
    reinterpret_cast<const void*>(&LODGroup_Set_Custom_PropSize),
    reinterpret_cast<const void*>(&LODGroup_Get_Custom_PropLodCount),
    reinterpret_cast<const void*>(&LODGroup_Get_Custom_PropEnabled),
    reinterpret_cast<const void*>(&LODGroup_Set_Custom_PropEnabled),
    reinterpret_cast<const void*>(&LODGroup_CUSTOM_RecalculateBounds),
    reinterpret_cast<const void*>(&LODGroup_CUSTOM_SetLODS),
    reinterpret_cast<const void*>(&LODGroup_CUSTOM_ForceLOD),
};
}

void ExportLODBindings()
{
    AddInternalCalls(s_LODBindings_IcallNames, s_LODBindings_IcallFuncs);
}
