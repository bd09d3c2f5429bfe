// Hits of 2D ray and line queries handed to scripts: the script record of one hit, new script
// arrays of hits, and hits written into the elements of an array a script passed in.
#pragma once

#include <cstddef>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// KorvaEngine.RaycastHit2D as an internal call receives it: the engine's record with the
// collider's script object where the engine keeps its pointer.
struct ScriptingRaycastHit2D
{
    Vector2f point;
    Vector2f normal;
    float fraction;
    ScriptingObjectPtr collider;
};
static_assert(sizeof(ScriptingRaycastHit2D) == 32 && sizeof(RaycastHit2D) == 32, "the script record is 32 bytes");
static_assert(offsetof(ScriptingRaycastHit2D, collider) == 24 && offsetof(RaycastHit2D, collider) == 24, "the collider lies at byte 24 in both");

// Copies a hit into the script's record with the collider's script object.
void StoreScriptingRaycastHit2D(const RaycastHit2D& hit, ScriptingRaycastHit2D* scriptHit);
// A new script array of KorvaEngine.RaycastHit2D holding the hits; an empty array for none, null
// without the script class.
ScriptingArrayPtr CreateManagedRaycastArrayFromNative(const RaycastHit2D* hits, size_t count);
// Writes the hits into the first count elements of a script array at least that long, each
// collider through the collector's write barrier.
void StoreRaycastHits2DInScriptArray(const RaycastHit2D* hits, size_t count, ScriptingArrayPtr array);
