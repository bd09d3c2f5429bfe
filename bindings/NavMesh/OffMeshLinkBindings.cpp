// The internal calls of KorvaEngine.OffMeshLink, each one call of the component after the thread
// check and the lookup, and the one of KorvaEngine.OffMeshLinkData that turns a link record's
// instance ID into its component.
#include "bindings/NavMesh/OffMeshLinkBindingFunctions.h"

#include "Runtime/Graphics/Transform.h"
#include "Runtime/NavMesh/OffMeshLink.h"

// Carries script calls on an off-mesh link to its native component, converting booleans, layer
// numbers and object references on the way. The functions keep no state of their own, and whatever
// a setter changes lives in the component. Transforms and the link itself go back to scripts as
// wrappers of the native objects.
ScriptingBool OffMeshLink_Get_Custom_PropActivated(ScriptOffMeshLink self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_activated");
    return self->GetActivated() ? 1 : 0;
}

void OffMeshLink_Set_Custom_PropActivated(ScriptOffMeshLink self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_activated");
    // Every non-zero script value counts as true.
    self->SetActivated(value != 0);
}

ScriptingBool OffMeshLink_Get_Custom_PropOccupied(ScriptOffMeshLink self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_occupied");
    return self->GetOccupied() ? 1 : 0;
}

float OffMeshLink_Get_Custom_PropCostOverride(ScriptOffMeshLink self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_costOverride");
    return self->GetCostOverride();
}

void OffMeshLink_Set_Custom_PropCostOverride(ScriptOffMeshLink self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_costOverride");
    self->SetCostOverride(value);
}

ScriptingBool OffMeshLink_Get_Custom_PropBiDirectional(ScriptOffMeshLink self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_biDirectional");
    return self->GetBiDirectional() ? 1 : 0;
}

void OffMeshLink_Set_Custom_PropBiDirectional(ScriptOffMeshLink self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_biDirectional");
    self->SetBiDirectional(value != 0);
}

void OffMeshLink_CUSTOM_UpdatePositions(ScriptOffMeshLink self)
{
    SCRIPTINGAPI_THREAD_CHECK("UpdatePositions");
    // Lets a script bring the link's positions up to date on demand, separately from the
    // autoUpdatePositions switch.
    self->UpdatePositions();
}

int OffMeshLink_Get_Custom_PropNavMeshLayer(ScriptOffMeshLink self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_navMeshLayer");
    return (int)self->GetNavMeshLayer();
}

void OffMeshLink_Set_Custom_PropNavMeshLayer(ScriptOffMeshLink self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_navMeshLayer");
    // The layer is not checked here, and the cast turns a negative number into a very large one:
    // -1 becomes 4294967295. A layer past the last, such as 40, is stored and reads back, but
    // leaves the link without a polygon.
    self->SetNavMeshLayer((uint32_t)value);
}

ScriptingBool OffMeshLink_Get_Custom_PropAutoUpdatePositions(ScriptOffMeshLink self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_autoUpdatePositions");
    return self->GetAutoUpdatePositions() ? 1 : 0;
}

void OffMeshLink_Set_Custom_PropAutoUpdatePositions(ScriptOffMeshLink self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autoUpdatePositions");
    self->SetAutoUpdatePositions(value != 0);
}

ScriptingObjectPtr OffMeshLink_Get_Custom_PropStartTransform(ScriptOffMeshLink self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_startTransform");
    // Scripts get the wrapper that stands for the native transform, not the native pointer.
    return Scripting::ScriptingWrapperFor(self->GetStartTransform());
}

void OffMeshLink_Set_Custom_PropStartTransform(ScriptOffMeshLink self, ReadOnlyScriptingObjectOfType<Transform> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_startTransform");
    // Two handles are resolved here: the link through the arrow operator, and the transform
    // through GetPtr, whose plain pointer is passed on without a check in this function.
    self->SetStartTransform(value.GetPtr());
}

ScriptingObjectPtr OffMeshLink_Get_Custom_PropEndTransform(ScriptOffMeshLink self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_endTransform");
    return Scripting::ScriptingWrapperFor(self->GetEndTransform());
}

void OffMeshLink_Set_Custom_PropEndTransform(ScriptOffMeshLink self, ReadOnlyScriptingObjectOfType<Transform> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_endTransform");
    // As with the start, only the reference is handed over; positions are not computed in this
    // function.
    self->SetEndTransform(value.GetPtr());
}

ScriptingObjectPtr OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal(int instanceID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetOffMeshLinkInternal");
    // The ID is looked up at the time of the call and cast to the link type, so the link data
    // needs to hold only a number and no pointer that could outlive the component.
    return Scripting::ScriptingWrapperFor(dynamic_instanceID_cast<OffMeshLink*>(instanceID));
}
