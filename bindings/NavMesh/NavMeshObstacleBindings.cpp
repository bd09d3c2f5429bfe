// The internal calls of KorvaEngine.NavMeshObstacle, each one call of the component after the
// thread check and the lookup (a missing component raises the script null reference).
#include "bindings/NavMesh/NavMeshObstacleBindings.h"

#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Script calls on an obstacle arrive here as free functions that take the script object as a
// handle; its arrow operator finds the native component. Two parallel arrays pair each script name
// with its function, and registration hands both to the internal-call table. The same arrays are
// given out for comparison, so what is inspected is what was registered.
typedef ReadOnlyScriptingObjectOfType<NavMeshObstacle> ScriptNavMeshObstacle;

float NavMeshObstacle_Get_Custom_PropHeight(ScriptNavMeshObstacle self)
{
    // The check comes before the handle is used, so a call from another thread never reaches the
    // component. The string is the name that appears in the exception, so it has to match the
    // member's name in the table.
    SCRIPTINGAPI_THREAD_CHECK("get_height");
    return self->GetHeight();
}

void NavMeshObstacle_Set_Custom_PropHeight(ScriptNavMeshObstacle self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_height");
    // The value is the unscaled size. The transform's scale is not applied here: a height of 3.5
    // at scale 2 reads back as 3.5 and reaches the crowd as 7.
    self->SetHeight(value);
}

float NavMeshObstacle_Get_Custom_PropRadius(ScriptNavMeshObstacle self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_radius");
    return self->GetRadius();
}

void NavMeshObstacle_Set_Custom_PropRadius(ScriptNavMeshObstacle self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_radius");
    // No range check is made here. Keeping a radius of zero positive is left to the component.
    self->SetRadius(value);
}

// The vector is returned through an address supplied by the script side. If the thread check or
// the lookup raises, nothing has been written to it.
void NavMeshObstacle_CUSTOM_INTERNAL_get_velocity(ScriptNavMeshObstacle self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_velocity");
    *value = self->GetVelocity();
}

void NavMeshObstacle_CUSTOM_INTERNAL_set_velocity(ScriptNavMeshObstacle self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_velocity");
    self->SetVelocity(*value);
}

ScriptingBool NavMeshObstacle_Get_Custom_PropCarving(ScriptNavMeshObstacle self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_carving");
    // Script booleans cross as ScriptingBool, so the native bool is turned into exactly 1 or 0;
    // the setter takes every non-zero value as true.
    return self->GetCarving() ? 1 : 0;
}

void NavMeshObstacle_Set_Custom_PropCarving(ScriptNavMeshObstacle self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_carving");
    self->SetCarving(value != 0);
}

float NavMeshObstacle_Get_Custom_PropCarvingMoveThreshold(ScriptNavMeshObstacle self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_carvingMoveThreshold");
    return self->GetMoveThreshold();
}

void NavMeshObstacle_Set_Custom_PropCarvingMoveThreshold(ScriptNavMeshObstacle self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_carvingMoveThreshold");
    // Negative thresholds are passed on as they are, and -0.5 reads back as -0.5.
    self->SetMoveThreshold(value);
}

namespace
{
// Row i here belongs to row i of the function array below. Inserting a name in one array only
// would shift every later member onto its neighbour's function.
const char* const s_NavMeshObstacleBindings_IcallNames[] = {
    "KorvaEngine.NavMeshObstacle::get_height",
    "KorvaEngine.NavMeshObstacle::set_height",
    "KorvaEngine.NavMeshObstacle::get_radius",
    "KorvaEngine.NavMeshObstacle::set_radius",
    "KorvaEngine.NavMeshObstacle::INTERNAL_get_velocity",
    "KorvaEngine.NavMeshObstacle::INTERNAL_set_velocity",
    "KorvaEngine.NavMeshObstacle::get_carving",
    "KorvaEngine.NavMeshObstacle::set_carving",
    "KorvaEngine.NavMeshObstacle::get_carvingMoveThreshold",
    "KorvaEngine.NavMeshObstacle::set_carvingMoveThreshold",
};

// The casts erase the signatures, so the compiler cannot notice a function whose parameters differ
// from the script declaration.
const void* const s_NavMeshObstacleBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&NavMeshObstacle_Get_Custom_PropHeight),
    reinterpret_cast<const void*>(&NavMeshObstacle_Set_Custom_PropHeight),
    reinterpret_cast<const void*>(&NavMeshObstacle_Get_Custom_PropRadius),
    reinterpret_cast<const void*>(&NavMeshObstacle_Set_Custom_PropRadius),
    reinterpret_cast<const void*>(&NavMeshObstacle_CUSTOM_INTERNAL_get_velocity),
    reinterpret_cast<const void*>(&NavMeshObstacle_CUSTOM_INTERNAL_set_velocity),
    reinterpret_cast<const void*>(&NavMeshObstacle_Get_Custom_PropCarving),
    reinterpret_cast<const void*>(&NavMeshObstacle_Set_Custom_PropCarving),
    reinterpret_cast<const void*>(&NavMeshObstacle_Get_Custom_PropCarvingMoveThreshold),
    reinterpret_cast<const void*>(&NavMeshObstacle_Set_Custom_PropCarvingMoveThreshold),
};
}

void ExportNavMeshObstacleBindings()
{
    AddInternalCalls(s_NavMeshObstacleBindings_IcallNames, s_NavMeshObstacleBindings_IcallFuncs);
}

// The caller receives pointers to the static arrays themselves, valid for the whole run and not to
// be freed.
size_t GetNavMeshObstacleInternalCalls(const char* const** names, const void* const** functions)
{
    *names = s_NavMeshObstacleBindings_IcallNames;
    *functions = s_NavMeshObstacleBindings_IcallFuncs;
    // The count comes from the names alone, so both arrays must have the same length.
    return sizeof(s_NavMeshObstacleBindings_IcallNames) / sizeof(s_NavMeshObstacleBindings_IcallNames[0]);
}
