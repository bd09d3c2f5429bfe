// The binding functions of KorvaEngine.OffMeshLink and KorvaEngine.OffMeshLinkData, in the order
// of their rows in the navigation table (NavMeshBindings.cpp).
#pragma once

#include "bindings/NavMesh/NavMeshBindingFunctions.h"

// Declares the functions that let scripts read and change an off-mesh link, so that the table
// which registers them can take their addresses from another source file. Transform needs no more
// than a forward declaration, as it serves only as a template argument here.
class Transform;

ScriptingBool OffMeshLink_Get_Custom_PropActivated(ScriptOffMeshLink self);
void OffMeshLink_Set_Custom_PropActivated(ScriptOffMeshLink self, ScriptingBool value);
// Occupied has a getter only: scripts can read it but not set it.
ScriptingBool OffMeshLink_Get_Custom_PropOccupied(ScriptOffMeshLink self);
float OffMeshLink_Get_Custom_PropCostOverride(ScriptOffMeshLink self);
void OffMeshLink_Set_Custom_PropCostOverride(ScriptOffMeshLink self, float value);
ScriptingBool OffMeshLink_Get_Custom_PropBiDirectional(ScriptOffMeshLink self);
void OffMeshLink_Set_Custom_PropBiDirectional(ScriptOffMeshLink self, ScriptingBool value);
void OffMeshLink_CUSTOM_UpdatePositions(ScriptOffMeshLink self);
int OffMeshLink_Get_Custom_PropNavMeshLayer(ScriptOffMeshLink self);
void OffMeshLink_Set_Custom_PropNavMeshLayer(ScriptOffMeshLink self, int value);
ScriptingBool OffMeshLink_Get_Custom_PropAutoUpdatePositions(ScriptOffMeshLink self);
void OffMeshLink_Set_Custom_PropAutoUpdatePositions(ScriptOffMeshLink self, ScriptingBool value);
ScriptingObjectPtr OffMeshLink_Get_Custom_PropStartTransform(ScriptOffMeshLink self);
// The transform arrives as a typed script handle, while the matching getter returns an untyped
// script object.
void OffMeshLink_Set_Custom_PropStartTransform(ScriptOffMeshLink self, ReadOnlyScriptingObjectOfType<Transform> value);
ScriptingObjectPtr OffMeshLink_Get_Custom_PropEndTransform(ScriptOffMeshLink self);
void OffMeshLink_Set_Custom_PropEndTransform(ScriptOffMeshLink self, ReadOnlyScriptingObjectOfType<Transform> value);
// Takes no link handle, only the integer ID, since the link data is a record and not a component.
ScriptingObjectPtr OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal(int instanceID);
