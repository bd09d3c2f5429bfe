// What the navigation binding families share: the script-side argument types of the agent, the
// off-mesh link and the path, and the level's mesh that every static query looks up anew.
#pragma once

#include "Runtime/Scripting/ScriptingBindings.h"

class NavMesh;
class NavMeshAgent;
class NavMeshPath;
class OffMeshLink;

typedef ReadOnlyScriptingObjectOfType<NavMeshAgent> ScriptNavMeshAgent;
typedef ReadOnlyScriptingObjectOfType<OffMeshLink> ScriptOffMeshLink;
// The script path owns its native path through its first field.
typedef ScriptingObjectWithIntPtrField<NavMeshPath> ScriptNavMeshPath;

// The NavMesh the current level's settings name; null without settings or a mesh.
NavMesh* GetLevelNavMesh();
