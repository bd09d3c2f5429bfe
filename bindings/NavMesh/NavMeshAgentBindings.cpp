// The internal calls of KorvaEngine.NavMeshAgent, in the order of their registration table: each
// checks the thread, takes a path argument before the agent (a missing one raises first), finds
// the agent from its wrapper (raising the null-reference exception for none) and makes one call
// of the agent, which logs its own errors while it is not placed.
#include "bindings/NavMesh/NavMeshBindings.h"

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "bindings/NavMesh/NavMeshBindingFunctions.h"

// Gives managed scripts control of a navigation agent through free functions that the Mono runtime
// calls by address, each turning a wrapper and raw arguments into a call of the native
// NavMeshAgent. Vectors and hits cross by pointer, scalars by value, and booleans are tested
// against zero on the way in and written as 1 or 0 on the way out. The file holds no state of its
// own beyond two parallel constant tables at its end, names and addresses, which are registered
// with the runtime or handed out for reading. A new call needs its function and an entry at the
// same position in both tables.
ScriptingBool NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination(ScriptNavMeshAgent self, const Vector3f* target)
{
    // The check gets the script-side member name, the part after the double colon in the name
    // table, rather than the name of the C++ function. It stands first so that neither the wrapper
    // nor the agent is touched before it.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetDestination");
    return self->SetDestination(*target) ? 1 : 0;
}

// A vector is returned by writing through a pointer that the caller supplies. If the agent lookup
// raises, the assignment is never reached and the caller's vector keeps its old contents. The
// other vector getters below work the same way.
void NavMeshAgent_CUSTOM_INTERNAL_get_destination(ScriptNavMeshAgent self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_destination");
    *value = self->GetDestination();
}

void NavMeshAgent_CUSTOM_INTERNAL_set_destination(ScriptNavMeshAgent self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_destination");
    // Makes the same agent call as INTERNAL_CALL_SetDestination, but a property setter has no
    // return value, so the result is dropped here. A script that wants to know the outcome has to
    // call the method instead of assigning the property.
    self->SetDestination(*value);
}

float NavMeshAgent_Get_Custom_PropStoppingDistance(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_stoppingDistance");
    return self->GetStoppingDistance();
}

void NavMeshAgent_Set_Custom_PropStoppingDistance(ScriptNavMeshAgent self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_stoppingDistance");
    // The value goes on exactly as the script gave it. No range is enforced at this level, so any
    // limit on it is the agent's business; the same holds for the other float setters in this
    // file.
    self->SetStoppingDistance(value);
}

void NavMeshAgent_CUSTOM_INTERNAL_get_velocity(ScriptNavMeshAgent self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_velocity");
    *value = self->GetVelocity();
}

// Unlike the desired velocity and the steering target, the velocity can also be written by a
// script, so it has both a getter and a setter entry in the tables.
void NavMeshAgent_CUSTOM_INTERNAL_set_velocity(ScriptNavMeshAgent self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_velocity");
    self->SetVelocity(*value);
}

void NavMeshAgent_CUSTOM_INTERNAL_get_nextPosition(ScriptNavMeshAgent self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_nextPosition");
    *value = self->GetNextPosition();
}

void NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition(ScriptNavMeshAgent self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_nextPosition");
    // The script property is read through GetNextPosition but written through
    // SetInternalAgentPosition. Only these two bindings tie the names together, so a change to
    // either agent method has to keep the pair consistent for scripts that read back what they
    // wrote.
    self->SetInternalAgentPosition(*value);
}

// The script's steeringTarget is the agent's GetNextCorner under another name. It has no setter
// here or in the tables, so for scripts it is read-only.
void NavMeshAgent_CUSTOM_INTERNAL_get_steeringTarget(ScriptNavMeshAgent self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_steeringTarget");
    *value = self->GetNextCorner();
}

// Read-only for scripts: it comes from GetDesiredVelocity, a different agent call from the
// GetVelocity behind the velocity property, so the two values need not agree.
void NavMeshAgent_CUSTOM_INTERNAL_get_desiredVelocity(ScriptNavMeshAgent self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_desiredVelocity");
    *value = self->GetDesiredVelocity();
}

// Read-only, and passed on without any interpretation. A special value that the agent may use when
// the distance is not known would reach the script unchanged.
float NavMeshAgent_Get_Custom_PropRemainingDistance(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_remainingDistance");
    return self->GetRemainingDistance();
}

float NavMeshAgent_Get_Custom_PropBaseOffset(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_baseOffset");
    return self->GetBaseOffset();
}

void NavMeshAgent_Set_Custom_PropBaseOffset(ScriptNavMeshAgent self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_baseOffset");
    self->SetBaseOffset(value);
}

ScriptingBool NavMeshAgent_Get_Custom_PropIsOnOffMeshLink(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isOnOffMeshLink");
    // The conditional writes exactly 1 or 0 into the ScriptingBool, so the managed side gets one
    // fixed pattern for true and one for false.
    return self->IsOnOffMeshLink() ? 1 : 0;
}

void NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink(ScriptNavMeshAgent self, ScriptingBool activated)
{
    SCRIPTINGAPI_THREAD_CHECK("ActivateCurrentOffMeshLink");
    // Comparing with zero accepts any nonzero ScriptingBool as true, so the agent receives a
    // proper C++ bool whatever nonzero value the caller passed.
    self->ActivateCurrentOffMeshLink(activated != 0);
}

// The struct is returned by value, where the vector getters write through a pointer. Its native
// layout must therefore match the managed struct of the same call: a field added, removed or
// reordered on one side alone would make scripts read the wrong data.
OffMeshLinkData NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetCurrentOffMeshLinkDataInternal");
    OffMeshLinkData data;
    // The agent fills the local through a reference, and only the struct goes back to the script.
    // Any sign that there is no current link has to be carried inside the data itself.
    self->GetCurrentOffMeshLinkData(data);
    return data;
}

// The counterpart of the previous call for the next link rather than the current one. It returns
// the same struct by value and so depends on the same layout agreement.
OffMeshLinkData NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetNextOffMeshLinkDataInternal");
    OffMeshLinkData data;
    self->GetNextOffMeshLinkData(data);
    return data;
}

// Takes no link argument: the agent itself decides which link is meant, so the script does not
// hand back the data it got from GetCurrentOffMeshLinkDataInternal.
void NavMeshAgent_CUSTOM_CompleteOffMeshLink(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("CompleteOffMeshLink");
    self->CompleteOffMeshLink();
}

ScriptingBool NavMeshAgent_Get_Custom_PropAutoTraverseOffMeshLink(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_autoTraverseOffMeshLink");
    return self->GetAutoTraverseOffMeshLink() ? 1 : 0;
}

void NavMeshAgent_Set_Custom_PropAutoTraverseOffMeshLink(ScriptNavMeshAgent self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autoTraverseOffMeshLink");
    // The flag is normalised to a bool before the agent sees it, and the getter normalises again
    // on the way out. A script that passes true as some other nonzero value is therefore never
    // given that value back by the getter, only 1 or 0.
    self->SetAutoTraverseOffMeshLink(value != 0);
}

ScriptingBool NavMeshAgent_Get_Custom_PropAutoBraking(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_autoBraking");
    return self->GetAutoBraking() ? 1 : 0;
}

void NavMeshAgent_Set_Custom_PropAutoBraking(ScriptNavMeshAgent self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autoBraking");
    self->SetAutoBraking(value != 0);
}

ScriptingBool NavMeshAgent_Get_Custom_PropAutoRepath(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_autoRepath");
    return self->GetAutoRepath() ? 1 : 0;
}

void NavMeshAgent_Set_Custom_PropAutoRepath(ScriptNavMeshAgent self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autoRepath");
    self->SetAutoRepath(value != 0);
}

ScriptingBool NavMeshAgent_Get_Custom_PropHasPath(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_hasPath");
    return self->HasPath() ? 1 : 0;
}

// A separate question from get_hasPath, answered by its own agent call. The binding does not
// combine the two, so a script that needs both states must ask for both.
ScriptingBool NavMeshAgent_Get_Custom_PropPathPending(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_pathPending");
    return self->PathPending() ? 1 : 0;
}

ScriptingBool NavMeshAgent_Get_Custom_PropIsPathStale(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isPathStale");
    return self->IsPathStale() ? 1 : 0;
}

int NavMeshAgent_Get_Custom_PropPathStatus(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_pathStatus");
    // The status crosses as a plain number, so an enum on the script side must use the same
    // numbers as the native one. Renumbering either side alone would still compile and would
    // silently change what scripts see.
    return self->GetPathStatus();
}

// Reads the end of the path the agent currently has, which is a different agent call from the one
// behind the destination property. There is no setter, so scripts change it only indirectly, by
// giving the agent another path or destination.
void NavMeshAgent_CUSTOM_INTERNAL_get_pathEndPosition(ScriptNavMeshAgent self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_pathEndPosition");
    *value = self->GetEndPositionOfCurrentPath();
}

// Unlike the nextPosition setter, which gives no answer, this call reports its outcome to the
// script, and it goes to a different agent method.
ScriptingBool NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp(ScriptNavMeshAgent self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Warp");
    return self->Warp(*position) ? 1 : 0;
}

// The vector is an offset, not a target position, and the call returns nothing, so a script that
// needs the resulting position has to read it afterwards.
void NavMeshAgent_CUSTOM_INTERNAL_CALL_Move(ScriptNavMeshAgent self, const Vector3f* offset)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Move");
    self->Move(*offset);
}

void NavMeshAgent_CUSTOM_Stop(ScriptNavMeshAgent self, ScriptingBool stopUpdates)
{
    SCRIPTINGAPI_THREAD_CHECK("Stop");
    // The flag is passed as a bool and its meaning is left to the agent; both variants of stopping
    // that a script can ask for arrive through this one entry.
    self->Stop(stopUpdates != 0);
}

void NavMeshAgent_CUSTOM_Resume(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("Resume");
    self->Resume();
}

void NavMeshAgent_CUSTOM_ResetPath(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("ResetPath");
    self->ResetPath();
}

ScriptingBool NavMeshAgent_CUSTOM_SetPath(ScriptNavMeshAgent self, ScriptNavMeshPath path)
{
    SCRIPTINGAPI_THREAD_CHECK("SetPath");
    // The path wrapper is resolved in a statement of its own, which fixes the order: with both the
    // path and the agent missing, the exception is the path's. Folding this into the call below
    // would leave that order to the evaluation rules of the expression. The reference is const
    // because this path is only an input.
    const NavMeshPath& nativePath = *path;
    return self->SetPath(nativePath) ? 1 : 0;
}

void NavMeshAgent_CUSTOM_CopyPathTo(ScriptNavMeshAgent self, ScriptNavMeshPath path)
{
    SCRIPTINGAPI_THREAD_CHECK("CopyPathTo");
    // Here the script's path is the output, so the reference is not const. It is again resolved
    // before the agent, and the agent writes into the native object that the script path already
    // owns, so no new path is created.
    NavMeshPath& nativePath = *path;
    self->CopyPath(nativePath);
}

// The script name FindClosestEdge leads to the agent's DistanceToEdge, as it also does in the
// agentless query of KorvaEngine.NavMesh. The details go into the caller's hit, and the return
// value carries only the yes or no.
ScriptingBool NavMeshAgent_CUSTOM_FindClosestEdge(ScriptNavMeshAgent self, NavMeshHit* hit)
{
    SCRIPTINGAPI_THREAD_CHECK("FindClosestEdge");
    return self->DistanceToEdge(*hit) ? 1 : 0;
}

ScriptingBool NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast(ScriptNavMeshAgent self, const Vector3f* target, NavMeshHit* hit)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Raycast");
    // The ray has no start argument, since only the target is passed to the agent. The agentless
    // Raycast of KorvaEngine.NavMesh takes both ends.
    return self->Raycast(*target, *hit) ? 1 : 0;
}

// Fills the script's path without assigning it to the agent, so following it takes a further
// SetPath call. A missing path raises here, whereas the agentless version of the same name returns
// false for it.
ScriptingBool NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal(ScriptNavMeshAgent self, const Vector3f* target, ScriptNavMeshPath path)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_CalculatePathInternal");
    NavMeshPath& nativePath = *path;
    // The agent returns a number and the script gets only whether it is above zero: a result of 5
    // becomes 1, and a result of 0 becomes 0.
    return self->CalculatePolygonPath(*target, nativePath) > 0 ? 1 : 0;
}

ScriptingBool NavMeshAgent_CUSTOM_SamplePathPosition(ScriptNavMeshAgent self, int areaMask, float maxDistance, NavMeshHit* hit)
{
    SCRIPTINGAPI_THREAD_CHECK("SamplePathPosition");
    // Scripts have a signed int for the mask while the agent takes 32 unsigned bits, and the cast
    // keeps the bit pattern. A script value of -1 thus arrives as 0xFFFFFFFF, with every bit set,
    // and 5 arrives with bits 0 and 2 set.
    return self->SamplePathPosition((uint32_t)areaMask, maxDistance, *hit) ? 1 : 0;
}

void NavMeshAgent_CUSTOM_SetLayerCost(ScriptNavMeshAgent self, int layer, float cost)
{
    SCRIPTINGAPI_THREAD_CHECK("SetLayerCost");
    // The cast turns a negative index into a very large one, -1 becoming 4294967295, so a single
    // upper-bound comparison on the agent's side covers both ends of the range. The cost set here
    // goes to this agent, not to the layer manager used by NavMesh.SetLayerCost.
    self->SetLayerCost((unsigned int)layer, cost);
}

float NavMeshAgent_CUSTOM_GetLayerCost(ScriptNavMeshAgent self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetLayerCost");
    // Must convert the index the same way as the setter, so that both calls address the same layer
    // for the same script value.
    return self->GetLayerCost((unsigned int)layer);
}

int NavMeshAgent_Get_Custom_PropWalkableMask(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_walkableMask");
    // The reverse of the cast in the setter: a mask with all 32 bits set is seen by scripts as -1.
    // Scripts should test single bits rather than compare the value with zero by order.
    return (int)self->GetWalkableMask();
}

void NavMeshAgent_Set_Custom_PropWalkableMask(ScriptNavMeshAgent self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_walkableMask");
    self->SetWalkableMask((uint32_t)value);
}

float NavMeshAgent_Get_Custom_PropSpeed(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_speed");
    return self->GetSpeed();
}

void NavMeshAgent_Set_Custom_PropSpeed(ScriptNavMeshAgent self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_speed");
    self->SetSpeed(value);
}

float NavMeshAgent_Get_Custom_PropAngularSpeed(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_angularSpeed");
    return self->GetAngularSpeed();
}

void NavMeshAgent_Set_Custom_PropAngularSpeed(ScriptNavMeshAgent self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_angularSpeed");
    self->SetAngularSpeed(value);
}

float NavMeshAgent_Get_Custom_PropAcceleration(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_acceleration");
    return self->GetAcceleration();
}

void NavMeshAgent_Set_Custom_PropAcceleration(ScriptNavMeshAgent self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_acceleration");
    self->SetAcceleration(value);
}

ScriptingBool NavMeshAgent_Get_Custom_PropUpdatePosition(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_updatePosition");
    return self->GetUpdatePosition() ? 1 : 0;
}

// Separate from the rotation flag below; each reaches its own agent setter, so a script can switch
// one off and keep the other.
void NavMeshAgent_Set_Custom_PropUpdatePosition(ScriptNavMeshAgent self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_updatePosition");
    self->SetUpdatePosition(value != 0);
}

ScriptingBool NavMeshAgent_Get_Custom_PropUpdateRotation(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_updateRotation");
    return self->GetUpdateRotation() ? 1 : 0;
}

void NavMeshAgent_Set_Custom_PropUpdateRotation(ScriptNavMeshAgent self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_updateRotation");
    self->SetUpdateRotation(value != 0);
}

float NavMeshAgent_Get_Custom_PropRadius(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_radius");
    return self->GetRadius();
}

void NavMeshAgent_Set_Custom_PropRadius(ScriptNavMeshAgent self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_radius");
    self->SetRadius(value);
}

float NavMeshAgent_Get_Custom_PropHeight(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_height");
    return self->GetHeight();
}

void NavMeshAgent_Set_Custom_PropHeight(ScriptNavMeshAgent self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_height");
    self->SetHeight(value);
}

int NavMeshAgent_Get_Custom_PropObstacleAvoidanceType(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_obstacleAvoidanceType");
    // Like the path status, this crosses as a bare int and relies on both sides numbering the
    // types alike.
    return self->GetObstacleAvoidanceType();
}

void NavMeshAgent_Set_Custom_PropObstacleAvoidanceType(ScriptNavMeshAgent self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_obstacleAvoidanceType");
    // Any int a script casts to the type arrives here unchecked by the binding and is passed on as
    // it is.
    self->SetObstacleAvoidanceType(value);
}

int NavMeshAgent_Get_Custom_PropAvoidancePriority(ScriptNavMeshAgent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_avoidancePriority");
    return self->GetAvoidancePriority();
}

void NavMeshAgent_Set_Custom_PropAvoidancePriority(ScriptNavMeshAgent self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_avoidancePriority");
    // No clamping happens at this level. A script that wants to know which value the agent really
    // holds has to read the property back.
    self->SetAvoidancePriority(value);
}

namespace
{
// Each string has the form Mono uses to look up an internal call, namespace and class, two colons,
// then the method name without a signature. Position is the only link to the function table: entry
// 3, counted from zero, is get_stoppingDistance and belongs to
// NavMeshAgent_Get_Custom_PropStoppingDistance. A misspelt name compiles but leaves the managed
// method without its native function.
const char* const s_NavMeshAgent_IcallNames[] = {
    "KorvaEngine.NavMeshAgent::INTERNAL_CALL_SetDestination",
    "KorvaEngine.NavMeshAgent::INTERNAL_get_destination",
    "KorvaEngine.NavMeshAgent::INTERNAL_set_destination",
    "KorvaEngine.NavMeshAgent::get_stoppingDistance",
    "KorvaEngine.NavMeshAgent::set_stoppingDistance",
    "KorvaEngine.NavMeshAgent::INTERNAL_get_velocity",
    "KorvaEngine.NavMeshAgent::INTERNAL_set_velocity",
    "KorvaEngine.NavMeshAgent::INTERNAL_get_nextPosition",
    "KorvaEngine.NavMeshAgent::INTERNAL_set_nextPosition",
    "KorvaEngine.NavMeshAgent::INTERNAL_get_steeringTarget",
    "KorvaEngine.NavMeshAgent::INTERNAL_get_desiredVelocity",
    "KorvaEngine.NavMeshAgent::get_remainingDistance",
    "KorvaEngine.NavMeshAgent::get_baseOffset",
    "KorvaEngine.NavMeshAgent::set_baseOffset",
    "KorvaEngine.NavMeshAgent::get_isOnOffMeshLink",
    "KorvaEngine.NavMeshAgent::ActivateCurrentOffMeshLink",
    "KorvaEngine.NavMeshAgent::GetCurrentOffMeshLinkDataInternal",
    "KorvaEngine.NavMeshAgent::GetNextOffMeshLinkDataInternal",
    "KorvaEngine.NavMeshAgent::CompleteOffMeshLink",
    "KorvaEngine.NavMeshAgent::get_autoTraverseOffMeshLink",
    "KorvaEngine.NavMeshAgent::set_autoTraverseOffMeshLink",
    "KorvaEngine.NavMeshAgent::get_autoBraking",
    "KorvaEngine.NavMeshAgent::set_autoBraking",
    "KorvaEngine.NavMeshAgent::get_autoRepath",
    "KorvaEngine.NavMeshAgent::set_autoRepath",
    "KorvaEngine.NavMeshAgent::get_hasPath",
    "KorvaEngine.NavMeshAgent::get_pathPending",
    "KorvaEngine.NavMeshAgent::get_isPathStale",
    "KorvaEngine.NavMeshAgent::get_pathStatus",
    "KorvaEngine.NavMeshAgent::INTERNAL_get_pathEndPosition",
    "KorvaEngine.NavMeshAgent::INTERNAL_CALL_Warp",
    "KorvaEngine.NavMeshAgent::INTERNAL_CALL_Move",
    "KorvaEngine.NavMeshAgent::Stop",
    "KorvaEngine.NavMeshAgent::Resume",
    "KorvaEngine.NavMeshAgent::ResetPath",
    "KorvaEngine.NavMeshAgent::SetPath",
    "KorvaEngine.NavMeshAgent::CopyPathTo",
    "KorvaEngine.NavMeshAgent::FindClosestEdge",
    "KorvaEngine.NavMeshAgent::INTERNAL_CALL_Raycast",
    "KorvaEngine.NavMeshAgent::INTERNAL_CALL_CalculatePathInternal",
    "KorvaEngine.NavMeshAgent::SamplePathPosition",
    "KorvaEngine.NavMeshAgent::SetLayerCost",
    "KorvaEngine.NavMeshAgent::GetLayerCost",
    "KorvaEngine.NavMeshAgent::get_walkableMask",
    "KorvaEngine.NavMeshAgent::set_walkableMask",
    "KorvaEngine.NavMeshAgent::get_speed",
    "KorvaEngine.NavMeshAgent::set_speed",
    "KorvaEngine.NavMeshAgent::get_angularSpeed",
    "KorvaEngine.NavMeshAgent::set_angularSpeed",
    "KorvaEngine.NavMeshAgent::get_acceleration",
    "KorvaEngine.NavMeshAgent::set_acceleration",
    "KorvaEngine.NavMeshAgent::get_updatePosition",
    "KorvaEngine.NavMeshAgent::set_updatePosition",
    "KorvaEngine.NavMeshAgent::get_updateRotation",
    "KorvaEngine.NavMeshAgent::set_updateRotation",
    "KorvaEngine.NavMeshAgent::get_radius",
    "KorvaEngine.NavMeshAgent::set_radius",
    "KorvaEngine.NavMeshAgent::get_height",
    "KorvaEngine.NavMeshAgent::set_height",
    "KorvaEngine.NavMeshAgent::get_obstacleAvoidanceType",
    "KorvaEngine.NavMeshAgent::set_obstacleAvoidanceType",
    "KorvaEngine.NavMeshAgent::get_avoidancePriority",
    "KorvaEngine.NavMeshAgent::set_avoidancePriority",
};

// The casts to const void* erase the signatures, so the compiler can check neither the pairing
// with the names nor the match with the managed declarations. Two swapped entries would still
// build and then run the wrong function with the wrong arguments. Insert, remove and move entries
// in both tables together.
const void* const s_NavMeshAgent_IcallFuncs[] = {
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_get_destination),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_set_destination),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropStoppingDistance),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropStoppingDistance),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_get_velocity),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_set_velocity),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_get_nextPosition),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_get_steeringTarget),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_get_desiredVelocity),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropRemainingDistance),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropBaseOffset),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropBaseOffset),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropIsOnOffMeshLink),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_CompleteOffMeshLink),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropAutoTraverseOffMeshLink),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropAutoTraverseOffMeshLink),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropAutoBraking),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropAutoBraking),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropAutoRepath),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropAutoRepath),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropHasPath),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropPathPending),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropIsPathStale),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropPathStatus),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_get_pathEndPosition),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_CALL_Move),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_Stop),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_Resume),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_ResetPath),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_SetPath),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_CopyPathTo),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_FindClosestEdge),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_SamplePathPosition),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_SetLayerCost),
    reinterpret_cast<const void*>(&NavMeshAgent_CUSTOM_GetLayerCost),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropWalkableMask),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropWalkableMask),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropSpeed),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropSpeed),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropAngularSpeed),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropAngularSpeed),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropAcceleration),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropAcceleration),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropUpdatePosition),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropUpdatePosition),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropUpdateRotation),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropUpdateRotation),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropRadius),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropRadius),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropHeight),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropHeight),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropObstacleAvoidanceType),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropObstacleAvoidanceType),
    reinterpret_cast<const void*>(&NavMeshAgent_Get_Custom_PropAvoidancePriority),
    reinterpret_cast<const void*>(&NavMeshAgent_Set_Custom_PropAvoidancePriority),
};
}

// Has to run before a script first uses one of these members, because Mono resolves an internal
// call by its registered name and raises an exception when it finds none.
void ExportNavMeshAgentBindings()
{
    AddInternalCalls(s_NavMeshAgent_IcallNames, s_NavMeshAgent_IcallFuncs);
}

// Lets a caller walk the tables without registering them. Both out pointers are written without a
// test, so neither may be null. The arrays are static, remain valid for the life of the program
// and are not the caller's to free.
size_t GetNavMeshAgentInternalCalls(const char* const** names, const void* const** functions)
{
    *names = s_NavMeshAgent_IcallNames;
    *functions = s_NavMeshAgent_IcallFuncs;
    // The count is taken from the names alone and stands for both tables, so they must stay
    // equally long. With 63 names and 8-byte pointers this is 504 / 8 = 63.
    return sizeof(s_NavMeshAgent_IcallNames) / sizeof(s_NavMeshAgent_IcallNames[0]);
}
