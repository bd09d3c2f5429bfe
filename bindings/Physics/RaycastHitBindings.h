// Hit records of physics queries handed to scripts, and the rule that every physics query with a
// direction follows.
#pragma once

#include <cstddef>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// KorvaEngine.RaycastHit as an internal call receives it: the engine's record with the collider's
// script object where the engine keeps its pointer.
struct ScriptingRaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    Vector2f barycentricCoordinate;
    ScriptingObjectPtr collider;
};
static_assert(sizeof(ScriptingRaycastHit) == sizeof(RaycastHit) && offsetof(ScriptingRaycastHit, collider) == offsetof(RaycastHit, collider)
        && offsetof(ScriptingRaycastHit, barycentricCoordinate) == offsetof(RaycastHit, barycentricCoordinate),
    "the script record is the engine's");

// The direction of a query made unit length; false for one not longer than 0.00001 (a NaN
// length counts as not longer), which queries nothing.
bool UnitQueryDirection(const Vector3f& direction, Vector3f& unit);

// A single-hit query's record starts with no collider.
void ClearScriptingRaycastHitCollider(ScriptingRaycastHit* scriptHit);
// Copies a hit into the script's record with the collider's script object, or the script object
// given for it.
void StoreScriptingRaycastHit(const RaycastHit& hit, ScriptingRaycastHit* scriptHit);
void StoreScriptingRaycastHit(const RaycastHit& hit, ScriptingObjectPtr collider, ScriptingRaycastHit* scriptHit);

// A script array of KorvaEngine.RaycastHit with the hits copied in one block, each element's
// collider then its script object (null for a hit without a collider). An empty or absent list
// gives an empty array; null without the script classes.
ScriptingObjectPtr ConvertNativeRaycastHitsToManaged(const dynamic_array<RaycastHit>* hits);
