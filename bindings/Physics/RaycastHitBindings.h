// Hit records of physics queries handed to scripts.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// A script array of KorvaEngine.RaycastHit with the hits copied in one block, each element's
// collider then its script object (null for a hit without a collider). An empty or absent list
// gives an empty array; null without the script classes.
ScriptingObjectPtr ConvertNativeRaycastHitsToManaged(const dynamic_array<RaycastHit>* hits);
