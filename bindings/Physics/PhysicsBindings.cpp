// The internal calls of KorvaEngine.Physics (the world's settings, ray and capsule queries,
// overlap tests and ignored collisions) and the one registration table of every physics script
// class, grouped by class.
#include "bindings/Physics/PhysicsBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/Physics/PhysicsBindingFunctions.h"
#include "bindings/Physics/RaycastHitBindings.h"

// Read on any thread: particle scripts and job code ask for it.
void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value)
{
    *value = GetPhysicsManager().GetGravity();
}

// The vector arrives by address, as vector values do throughout these Physics calls, while plain
// floats and ints are passed by value. The pointer is read during the call and not kept here, so
// the caller's variable needs to live no longer than the call.
void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f* value)
{
    // Unlike the gravity getter, the setter has a thread check, and it stands first so that it
    // runs before the manager is reached. The text is the script-side name without its class, the
    // same as the part after "::" in the name table below. A renamed call needs both changed
    // together.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_gravity");
    // The vector goes to the manager as the script gave it. This layer does not scale, clamp or
    // normalise it, so a zero vector is passed on like any other value.
    GetPhysicsManager().SetGravity(*value);
}

// Nothing is cached in this layer: the number is read from the manager on every call, so a script
// sees whatever the manager holds at that moment, whether or not a script was the one to set it.
float Physics_Get_Custom_PropMinPenetrationForPenalty()
{
    // Plain getters are checked too. The gravity getter is the one Physics call here that leaves
    // the check out, so code that runs on other threads must not take the remaining getters to be
    // equally free to call.
    SCRIPTINGAPI_THREAD_CHECK("get_minPenetrationForPenalty");
    // The float is returned directly, so it needs no out pointer of the kind the gravity getter
    // has. The signature matters because the function is later stored as an untyped pointer, and
    // the compiler can no longer compare it with what the script side declares.
    return GetPhysicsManager().GetMinPenetrationForPenalty();
}

// Together with the bounce threshold, this setting exists for the whole world and has no
// counterpart among the Rigidbody entries of the table, so a script has no per-body call to
// override it.
void Physics_Set_Custom_PropMinPenetrationForPenalty(float value)
{
    // The prefix "set_" is part of the name, because scripts reach a property through its accessor
    // methods. The getter and setter therefore pass different texts for the same property.
    SCRIPTINGAPI_THREAD_CHECK("set_minPenetrationForPenalty");
    // No range check is made on this side. Whatever limits apply are the manager's, so a script
    // that wants the value in force should read the property back after setting it.
    GetPhysicsManager().SetMinPenetrationForPenalty(value);
}

// This call and its setter form a pair around one value in the manager. They sit next to each
// other in both tables, at index 4 for the getter and 5 for the setter, counting from 0.
float Physics_Get_Custom_PropBounceThreshold()
{
    // The check comes before GetPhysicsManager, so the order is the same as in the other checked
    // calls: first the thread, then the manager, then the value.
    SCRIPTINGAPI_THREAD_CHECK("get_bounceThreshold");
    // The manager is looked up afresh for the call instead of being held in a static reference. A
    // manager that has been replaced in its slot is therefore picked up without any change here.
    return GetPhysicsManager().GetBounceThreshold();
}

// It returns nothing, so a script gets no sign from this call of whether the manager kept the
// value exactly as given.
void Physics_Set_Custom_PropBounceThreshold(float value)
{
    // The text must stay a literal match for this setter and not its getter, since the two bodies
    // are otherwise alike and easily copied from one another.
    SCRIPTINGAPI_THREAD_CHECK("set_bounceThreshold");
    // The change goes to the manager alone. This function visits no collider or body itself.
    GetPhysicsManager().SetBounceThreshold(value);
}

// Rigidbody has a property of the same name with its own pair of calls. This one reads the world's
// value from the manager and takes no body argument, so it cannot tell what a given body uses.
float Physics_Get_Custom_PropSleepVelocity()
{
    // The name given here has no class in it, and Rigidbody registers a "get_sleepVelocity" as
    // well. The class is told apart only by the full name in the table, "KorvaEngine.Physics::"
    // against "KorvaEngine.Rigidbody::".
    SCRIPTINGAPI_THREAD_CHECK("get_sleepVelocity");
    // The value is a linear speed limit kept apart from the angular one. The two are read and
    // written by separate calls, so reading one says nothing about the other.
    return GetPhysicsManager().GetSleepVelocity();
}

// Setting the linear value leaves the angular one alone. A script that wants to change both
// thresholds has to make two calls, and their order makes no difference in this layer.
void Physics_Set_Custom_PropSleepVelocity(float value)
{
    // This runs before the value is used, so the manager is not written until the check has been
    // passed.
    SCRIPTINGAPI_THREAD_CHECK("set_sleepVelocity");
    // The world's value is replaced through the manager. No Rigidbody is looked up here, so bodies
    // are not given the new number by this function.
    GetPhysicsManager().SetSleepVelocity(value);
}

// The angular counterpart of the sleep velocity. Its name differs from its neighbour's by one
// word, so when an entry is added or moved, take care that name and function refer to the same one
// of the two.
float Physics_Get_Custom_PropSleepAngularVelocity()
{
    // The text includes "Angular", which keeps a message about this call distinct from one about
    // the linear getter.
    SCRIPTINGAPI_THREAD_CHECK("get_sleepAngularVelocity");
    // The float is handed back in the manager's own unit, with no conversion between degrees and
    // radians on this side.
    return GetPhysicsManager().GetSleepAngularVelocity();
}

// The function takes the value in the same unit as the getter returns it, because neither of them
// converts. Reading the property and writing the result back passes the same number to the
// manager.
void Physics_Set_Custom_PropSleepAngularVelocity(float value)
{
    // Both setters of the sleep thresholds are checked separately, since a script may call either
    // of them without the other.
    SCRIPTINGAPI_THREAD_CHECK("set_sleepAngularVelocity");
    // This must reach SetSleepAngularVelocity and not SetSleepVelocity. Both take a float, so the
    // compiler would accept the wrong one without complaint.
    GetPhysicsManager().SetSleepAngularVelocity(value);
}

// Rigidbody also has a maximum angular velocity of its own in the table. This call concerns the
// manager's value, and has no body to ask.
float Physics_Get_Custom_PropMaxAngularVelocity()
{
    // As in the other getters, the check is made even though nothing is changed, because the
    // manager's state is being read.
    SCRIPTINGAPI_THREAD_CHECK("get_maxAngularVelocity");
    // The result is what the manager holds, not the speed of anything now in the scene.
    return GetPhysicsManager().GetMaxAngularVelocity();
}

// The value is a limit and not a speed to apply: setting it adds no spin to any body through this
// function.
void Physics_Set_Custom_PropMaxAngularVelocity(float value)
{
    // The check has to stay in the setter even when a script has just read the property, as each
    // accessor is a separate internal call.
    SCRIPTINGAPI_THREAD_CHECK("set_maxAngularVelocity");
    // No sign or size test is made before the value is passed on, so what happens to an unusual
    // number is decided by SetMaxAngularVelocity.
    GetPhysicsManager().SetMaxAngularVelocity(value);
}

// This is the one whole-number property among the Physics settings; the others in this group are
// floats. The return type has to remain int to agree with the script side, because the table's
// cast to an untyped pointer hides a mismatch.
int Physics_Get_Custom_PropSolverIterationCount()
{
    // Rigidbody registers the same accessor name for its own count, so the short text alone does
    // not say which class was called.
    SCRIPTINGAPI_THREAD_CHECK("get_solverIterationCount");
    // What comes back is the count after the manager's limits have been applied, so it can differ
    // from the number a script last set.
    return GetPhysicsManager().GetSolverIterationCount();
}

// Held to 1..100 by the manager.
void Physics_Set_Custom_PropSolverIterationCount(int value)
{
    // The check comes first and the count is limited afterwards, inside the manager. An
    // out-of-range count is therefore not rejected at this point.
    SCRIPTINGAPI_THREAD_CHECK("set_solverIterationCount");
    // The number is passed on unchanged, which keeps the limits in one place. Clamping here as
    // well would mean two ranges to keep in step whenever the manager's range changes.
    GetPhysicsManager().SetSolverIterationCount(value);
}

// The closest hit along the unit direction; the record is written only on a hit, but its collider
// is cleared first.
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, ScriptingRaycastHit* hit, float distance, int layerMask)
{
    // The check precedes even the clearing of the record, so the script's memory is not written
    // before the thread has been checked.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_Raycast");
    // This has to come before the first return. A script may reuse one record for several casts,
    // and without the clearing a miss would leave the collider of an earlier hit in it. The other
    // fields are not cleared, so after a result of 0 they mean nothing.
    ClearScriptingRaycastHitCollider(hit);
    // It is filled by UnitQueryDirection and used only after that call has returned true.
    Vector3f unit;
    // A direction that cannot be turned into a unit vector counts as a miss, and the scene is not
    // queried. With a unit vector, distance is a plain length: a direction of (0, 0, 5) becomes
    // (0, 0, 1), and a distance of 10 then reaches 10 units and not 50.
    if (!UnitQueryDirection(*direction, unit))
        return 0;
    // The hit is first collected in a native record of its own, so the script's record is not
    // handed to the manager and is not touched by a cast that finds nothing.
    RaycastHit found;
    // The origin is used as given and only the direction is replaced by its unit form. The record
    // to fill comes before the layer mask in this call, whereas the script-side signature has the
    // record before the distance.
    if (!GetPhysicsManager().Raycast(Ray(*origin, unit), distance, found, layerMask))
        return 0;
    // The native and script records are different types, so the hit is converted and not copied as
    // raw memory. This is reached only after Raycast returned true, so found holds a real hit.
    StoreScriptingRaycastHit(found, hit);
    // A 1 tells the script that the whole record may be read. It must be returned after the
    // conversion, never before it.
    return 1;
}

// This works like the ray version but sweeps a capsule, given by two points and a radius, along
// the direction. It keeps the same promise to the script: 0 with a cleared collider on a miss, 1
// with a filled record on a hit.
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f* point1, const Vector3f* point2, float radius, const Vector3f* direction,
    ScriptingRaycastHit* hit, float distance, int layerMask)
{
    // The full name has both "INTERNAL_CALL_" and "Internal_" in it. The first part belongs to the
    // calls that pass vectors by address, and the second to the script method's own name, so
    // neither is a repetition to remove.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_CapsuleCast");
    // Both of the early returns below depend on this line. If it were moved after the direction
    // test, a rejected direction would hand back the previous collider.
    ClearScriptingRaycastHitCollider(hit);
    // Only the sweep direction is made a unit vector. The two points are positions, and their
    // separation is part of the capsule's shape, so they must not be normalised.
    Vector3f unit;
    // The test comes before the manager is asked, so a capsule that already overlaps something is
    // still reported as a miss when the direction is rejected.
    if (!UnitQueryDirection(*direction, unit))
        return 0;
    // It stays local to the call. On a miss it is dropped, and nothing from it reaches the script.
    RaycastHit found;
    // The unit direction comes before the distance here, and radius sits between the points and
    // the direction. Both radius and distance are floats, so swapping them would compile and give
    // a different sweep.
    if (!GetPhysicsManager().CapsuleCast(*point1, *point2, radius, unit, distance, found, layerMask))
        return 0;
    // The same conversion is used as for a ray, so a script reads ray and capsule hits from one
    // kind of record with no difference in its fields.
    StoreScriptingRaycastHit(found, hit);
    // The value is written as 1 because the return type is ScriptingBool, the form in which the
    // script side receives a truth value.
    return 1;
}

// This answers only whether the ray hits something. With no record to fill, there is nothing to
// clear beforehand and nothing to convert afterwards, which makes it the lighter choice when the
// script does not need the hit itself.
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask)
{
    // The text ends in "RaycastTest", which tells it apart from the version that fills a record,
    // although both serve ray queries.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_RaycastTest");
    // The direction is prepared just as in the version with a record, so the two agree on which
    // directions are accepted and on how the distance is measured.
    Vector3f unit;
    // Here 0 can mean two things, a rejected direction or a ray that met nothing, and the script
    // cannot tell them apart from the result.
    if (!UnitQueryDirection(*direction, unit))
        return 0;
    // The native bool is turned into an explicit 1 or 0, so the script side gets one of two known
    // values whatever the width of ScriptingBool.
    return GetPhysicsManager().RaycastTest(Ray(*origin, unit), distance, layerMask) ? 1 : 0;
}

// Every hit in the order the scene finds them, not sorted by distance.
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask)
{
    // The check covers the query and also the building of the script array that follows it.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_RaycastAll");
    Vector3f unit;
    // A rejected direction still goes through the conversion function, with a null pointer
    // standing for "no list". What a script receives for it is thus decided in one place, shared
    // with CapsuleCastAll.
    if (!UnitQueryDirection(*direction, unit))
        return (ScriptingArrayPtr)ConvertNativeRaycastHitsToManaged(nullptr);
    // The address of the returned list is taken, which works because RaycastAll returns a
    // reference and not a temporary. Changing it to return by value would break this line. The
    // list is converted straight away, and no pointer to it is kept here.
    return (ScriptingArrayPtr)ConvertNativeRaycastHitsToManaged(&GetPhysicsManager().RaycastAll(Ray(*origin, unit), distance, layerMask));
}

// A collider appears once for each of its shapes that the sphere overlaps, in the order found.
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, int layerMask)
{
    // This stands before the overlap query and the creation of the array, so neither is started
    // ahead of the check.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapSphere");
    // The list is held by reference, with no copy made here, and is read until the loop below has
    // ended. Code added in between must therefore not change that list, for instance by running a
    // query that refills it.
    const PhysicsManager::OverlapColliders& colliders = GetPhysicsManager().OverlapSphere(*position, radius, layerMask);
    // The array is typed by the base Collider class, so boxes, spheres and other kinds can share
    // it. Its length is fixed from the start at the number of entries found: three overlapped
    // shapes give a length of 3, even if two of them belong to one collider, and no overlap asks
    // for a length of 0.
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(kColliderClassID), (int)colliders.size());
    // The null test is part of the loop condition, so when no array could be made the loop body is
    // skipped and nothing is stored through a null pointer. Each native collider is stored as its
    // script wrapper at the same index, which keeps the order of the list.
    for (size_t i = 0; array != nullptr && i < colliders.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, (int)i, Scripting::ScriptingWrapperFor(colliders[i]));
    // If the array could not be created, this returns null. In other cases it has one element for
    // each entry of the list, so an empty list gives the script an array of length 0.
    return array;
}

// This is the capsule sweep that reports many hits and not just the closest. It takes no record
// from the script, since the result is a new array, and it does no sorting, so a script that wants
// the nearest hit first has to order the array itself.
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius, const Vector3f* direction,
    float distance, int layerMask)
{
    // The name differs from the single-hit version not only by "All" but also by the missing
    // "Internal_" part. The text here and the entry in the name table both follow that spelling.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_CapsuleCastAll");
    // One unit direction serves the whole sweep, so the distances of the hits are measured on the
    // same scale and can be compared with each other.
    Vector3f unit;
    // The manager is not asked when the direction is rejected. The null list is turned into the
    // script's result by the same function as a real one, so both paths return the same kind of
    // value.
    if (!UnitQueryDirection(*direction, unit))
        return (ScriptingArrayPtr)ConvertNativeRaycastHitsToManaged(nullptr);
    // As with RaycastAll, the manager's function must return a reference for its address to be
    // taken. The outer cast changes only the pointer type, from what the conversion returns to the
    // array type that this call declares.
    return (ScriptingArrayPtr)ConvertNativeRaycastHitsToManaged(&GetPhysicsManager().CapsuleCastAll(*point1, *point2, radius, unit, distance, layerMask));
}

// The arguments are the same as for OverlapSphere, but the answer is only yes or no. No array or
// wrappers are made, so this suits a script that does not need to know which colliders were found.
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f* position, float radius, int layerMask)
{
    // The script name says "Check" while the manager's function says "Test". The text has to
    // follow the script name, as that is what the table registers.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_CheckSphere");
    // Position and radius go straight to the manager. There is no direction in this query, so the
    // unit-vector step of the casts has no place here.
    return GetPhysicsManager().SphereTest(*position, radius, layerMask) ? 1 : 0;
}

// The capsule is given by two points and a radius, as in the casts, but it does not move: there is
// neither a direction nor a distance. It asks about the space the capsule fills at the moment of
// the call.
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f* start, const Vector3f* end, float radius, int layerMask)
{
    // The check is made for pure tests as well, because they read the scene through the manager.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_CheckCapsule");
    // The order of the two points is kept as the script gave it, and the result is brought to 1 or
    // 0 in the same way as in the sphere version.
    return GetPhysicsManager().CapsuleTest(*start, *end, radius, layerMask) ? 1 : 0;
}

// The kit has no penalty force: it reads 0 whatever is set.
float Physics_Get_Custom_PropPenetrationPenaltyForce()
{
    // The check is kept although no manager is reached, so this property follows the same thread
    // rule as the other checked ones.
    SCRIPTINGAPI_THREAD_CHECK("get_penetrationPenaltyForce");
    return 0.0f;
}

// The parameter has no name because the value is dropped. The function still has to exist with
// this signature: its name is in the table, and scripts that set the property need something to
// bind to.
void Physics_Set_Custom_PropPenetrationPenaltyForce(float)
{
    // This is the whole body. Nothing is stored, which is why setting 5 and then reading the
    // property gives 0.
    SCRIPTINGAPI_THREAD_CHECK("set_penetrationPenaltyForce");
}

// The colliders arrive as script handles and are turned into native references before the manager
// is called. The pair is told apart by objects and not by layers, so other colliders on the same
// layers are not named by this call.
void Physics_CUSTOM_IgnoreCollision(ScriptCollider collider1, ScriptCollider collider2, ScriptingBool ignore)
{
    // The check comes before the handles are opened, so neither collider is touched ahead of it.
    // The text is the plain method name, with no "INTERNAL_CALL_" part, because no vector is
    // passed by address.
    SCRIPTINGAPI_THREAD_CHECK("IgnoreCollision");
    // The handles are opened in two separate statements, which fixes the order: collider2 first,
    // then collider1. Written as two arguments of one call, the order would be up to the compiler.
    // Keep the statements in this order if what happens on a bad handle must stay the same.
    Collider& second = *collider2;
    Collider& first = *collider1;
    // Passing two Collider references selects the overload for a pair of objects. The arguments go
    // in their original order although they were opened in reverse. Any value of ignore other than
    // 0 counts as true, and 0 asks for the pair to collide again.
    GetPhysicsManager().IgnoreCollision(first, second, ignore != 0);
}

// The rule is set for two layers instead of two objects. The arguments are single layer numbers,
// in contrast to the layerMask of the queries, which can stand for several layers at once.
void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, ScriptingBool ignore)
{
    // The text differs from that of the collider version by the word "Layer", matching the two
    // separate entries in the name table.
    SCRIPTINGAPI_THREAD_CHECK("IgnoreLayerCollision");
    // The manager's function has the same name as the one used for colliders, and the two int
    // arguments select the layer overload. Changing the parameter types here could therefore
    // silently choose another overload.
    GetPhysicsManager().IgnoreCollision(layer1, layer2, ignore != 0);
}

// This reads back what IgnoreLayerCollision sets. There is no matching call for a pair of
// colliders in the table, so a script that needs to know that state has to remember it itself.
ScriptingBool Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    // Reading the layer rule is checked like changing it, so a script cannot query it freely from
    // another thread on the strength of it being a read.
    SCRIPTINGAPI_THREAD_CHECK("GetIgnoreLayerCollision");
    // A 1 means that collisions between the two layers are ignored, not that they collide. A
    // caller that wants to know whether they collide has to negate the result.
    return GetPhysicsManager().GetIgnoreCollision(layer1, layer2) ? 1 : 0;
}

namespace
{
// Names and functions are matched by position: entry i here belongs to entry i of the function
// table. The Physics group fills indexes 0 to 26, so "Rigidbody::INTERNAL_get_velocity" is at 27
// in both. A name added without its function shifts every later pair by one. Names have the form
// class, "::", method, with no parameter list. Properties that scripts may only read, such as
// HingeJoint's angle, have a "get_" entry and no "set_" entry.
const char* const s_NewDynamics_IcallNames[] = {
    // Physics
    "KorvaEngine.Physics::INTERNAL_get_gravity",
    "KorvaEngine.Physics::INTERNAL_set_gravity",
    "KorvaEngine.Physics::get_minPenetrationForPenalty",
    "KorvaEngine.Physics::set_minPenetrationForPenalty",
    "KorvaEngine.Physics::get_bounceThreshold",
    "KorvaEngine.Physics::set_bounceThreshold",
    "KorvaEngine.Physics::get_sleepVelocity",
    "KorvaEngine.Physics::set_sleepVelocity",
    "KorvaEngine.Physics::get_sleepAngularVelocity",
    "KorvaEngine.Physics::set_sleepAngularVelocity",
    "KorvaEngine.Physics::get_maxAngularVelocity",
    "KorvaEngine.Physics::set_maxAngularVelocity",
    "KorvaEngine.Physics::get_solverIterationCount",
    "KorvaEngine.Physics::set_solverIterationCount",
    "KorvaEngine.Physics::INTERNAL_CALL_Internal_Raycast",
    "KorvaEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast",
    "KorvaEngine.Physics::INTERNAL_CALL_Internal_RaycastTest",
    "KorvaEngine.Physics::INTERNAL_CALL_RaycastAll",
    "KorvaEngine.Physics::INTERNAL_CALL_OverlapSphere",
    "KorvaEngine.Physics::INTERNAL_CALL_CapsuleCastAll",
    "KorvaEngine.Physics::INTERNAL_CALL_CheckSphere",
    "KorvaEngine.Physics::INTERNAL_CALL_CheckCapsule",
    "KorvaEngine.Physics::get_penetrationPenaltyForce",
    "KorvaEngine.Physics::set_penetrationPenaltyForce",
    "KorvaEngine.Physics::IgnoreCollision",
    "KorvaEngine.Physics::IgnoreLayerCollision",
    "KorvaEngine.Physics::GetIgnoreLayerCollision",
    // Rigidbody
    "KorvaEngine.Rigidbody::INTERNAL_get_velocity",
    "KorvaEngine.Rigidbody::INTERNAL_set_velocity",
    "KorvaEngine.Rigidbody::INTERNAL_get_angularVelocity",
    "KorvaEngine.Rigidbody::INTERNAL_set_angularVelocity",
    "KorvaEngine.Rigidbody::get_drag",
    "KorvaEngine.Rigidbody::set_drag",
    "KorvaEngine.Rigidbody::get_angularDrag",
    "KorvaEngine.Rigidbody::set_angularDrag",
    "KorvaEngine.Rigidbody::get_mass",
    "KorvaEngine.Rigidbody::set_mass",
    "KorvaEngine.Rigidbody::get_useGravity",
    "KorvaEngine.Rigidbody::set_useGravity",
    "KorvaEngine.Rigidbody::get_isKinematic",
    "KorvaEngine.Rigidbody::set_isKinematic",
    "KorvaEngine.Rigidbody::get_freezeRotation",
    "KorvaEngine.Rigidbody::set_freezeRotation",
    "KorvaEngine.Rigidbody::get_constraints",
    "KorvaEngine.Rigidbody::set_constraints",
    "KorvaEngine.Rigidbody::INTERNAL_get_centerOfMass",
    "KorvaEngine.Rigidbody::INTERNAL_set_centerOfMass",
    "KorvaEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation",
    "KorvaEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation",
    "KorvaEngine.Rigidbody::INTERNAL_get_inertiaTensor",
    "KorvaEngine.Rigidbody::INTERNAL_set_inertiaTensor",
    "KorvaEngine.Rigidbody::get_detectCollisions",
    "KorvaEngine.Rigidbody::set_detectCollisions",
    "KorvaEngine.Rigidbody::get_useConeFriction",
    "KorvaEngine.Rigidbody::set_useConeFriction",
    "KorvaEngine.Rigidbody::INTERNAL_get_position",
    "KorvaEngine.Rigidbody::INTERNAL_set_position",
    "KorvaEngine.Rigidbody::INTERNAL_get_rotation",
    "KorvaEngine.Rigidbody::INTERNAL_set_rotation",
    "KorvaEngine.Rigidbody::get_solverIterationCount",
    "KorvaEngine.Rigidbody::set_solverIterationCount",
    "KorvaEngine.Rigidbody::get_sleepVelocity",
    "KorvaEngine.Rigidbody::set_sleepVelocity",
    "KorvaEngine.Rigidbody::get_sleepAngularVelocity",
    "KorvaEngine.Rigidbody::set_sleepAngularVelocity",
    "KorvaEngine.Rigidbody::get_maxAngularVelocity",
    "KorvaEngine.Rigidbody::set_maxAngularVelocity",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_SetDensity",
    "KorvaEngine.Rigidbody::get_collisionDetectionMode",
    "KorvaEngine.Rigidbody::set_collisionDetectionMode",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_AddForce",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_AddTorque",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity",
    "KorvaEngine.Rigidbody::INTERNAL_get_worldCenterOfMass",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_MovePosition",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_MoveRotation",
    "KorvaEngine.Rigidbody::get_interpolation",
    "KorvaEngine.Rigidbody::set_interpolation",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_Sleep",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_IsSleeping",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_WakeUp",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_SweepTest",
    "KorvaEngine.Rigidbody::INTERNAL_CALL_SweepTestAll",
    // Joint
    "KorvaEngine.Joint::get_connectedBody",
    "KorvaEngine.Joint::set_connectedBody",
    "KorvaEngine.Joint::INTERNAL_get_axis",
    "KorvaEngine.Joint::INTERNAL_set_axis",
    "KorvaEngine.Joint::INTERNAL_get_anchor",
    "KorvaEngine.Joint::INTERNAL_set_anchor",
    "KorvaEngine.Joint::INTERNAL_get_connectedAnchor",
    "KorvaEngine.Joint::INTERNAL_set_connectedAnchor",
    "KorvaEngine.Joint::get_autoConfigureConnectedAnchor",
    "KorvaEngine.Joint::set_autoConfigureConnectedAnchor",
    "KorvaEngine.Joint::get_breakForce",
    "KorvaEngine.Joint::set_breakForce",
    "KorvaEngine.Joint::get_breakTorque",
    "KorvaEngine.Joint::set_breakTorque",
    // HingeJoint
    "KorvaEngine.HingeJoint::INTERNAL_get_motor",
    "KorvaEngine.HingeJoint::INTERNAL_set_motor",
    "KorvaEngine.HingeJoint::INTERNAL_get_limits",
    "KorvaEngine.HingeJoint::INTERNAL_set_limits",
    "KorvaEngine.HingeJoint::INTERNAL_get_spring",
    "KorvaEngine.HingeJoint::INTERNAL_set_spring",
    "KorvaEngine.HingeJoint::get_useMotor",
    "KorvaEngine.HingeJoint::set_useMotor",
    "KorvaEngine.HingeJoint::get_useLimits",
    "KorvaEngine.HingeJoint::set_useLimits",
    "KorvaEngine.HingeJoint::get_useSpring",
    "KorvaEngine.HingeJoint::set_useSpring",
    "KorvaEngine.HingeJoint::get_velocity",
    "KorvaEngine.HingeJoint::get_angle",
    // SpringJoint
    "KorvaEngine.SpringJoint::get_spring",
    "KorvaEngine.SpringJoint::set_spring",
    "KorvaEngine.SpringJoint::get_damper",
    "KorvaEngine.SpringJoint::set_damper",
    "KorvaEngine.SpringJoint::get_minDistance",
    "KorvaEngine.SpringJoint::set_minDistance",
    "KorvaEngine.SpringJoint::get_maxDistance",
    "KorvaEngine.SpringJoint::set_maxDistance",
    // CharacterJoint
    "KorvaEngine.CharacterJoint::INTERNAL_get_swingAxis",
    "KorvaEngine.CharacterJoint::INTERNAL_set_swingAxis",
    "KorvaEngine.CharacterJoint::INTERNAL_get_lowTwistLimit",
    "KorvaEngine.CharacterJoint::INTERNAL_set_lowTwistLimit",
    "KorvaEngine.CharacterJoint::INTERNAL_get_highTwistLimit",
    "KorvaEngine.CharacterJoint::INTERNAL_set_highTwistLimit",
    "KorvaEngine.CharacterJoint::INTERNAL_get_swing1Limit",
    "KorvaEngine.CharacterJoint::INTERNAL_set_swing1Limit",
    "KorvaEngine.CharacterJoint::INTERNAL_get_swing2Limit",
    "KorvaEngine.CharacterJoint::INTERNAL_set_swing2Limit",
    "KorvaEngine.CharacterJoint::INTERNAL_get_targetRotation",
    "KorvaEngine.CharacterJoint::INTERNAL_set_targetRotation",
    "KorvaEngine.CharacterJoint::INTERNAL_get_targetAngularVelocity",
    "KorvaEngine.CharacterJoint::INTERNAL_set_targetAngularVelocity",
    "KorvaEngine.CharacterJoint::INTERNAL_get_rotationDrive",
    "KorvaEngine.CharacterJoint::INTERNAL_set_rotationDrive",
    // ConfigurableJoint
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis",
    "KorvaEngine.ConfigurableJoint::get_xMotion",
    "KorvaEngine.ConfigurableJoint::set_xMotion",
    "KorvaEngine.ConfigurableJoint::get_yMotion",
    "KorvaEngine.ConfigurableJoint::set_yMotion",
    "KorvaEngine.ConfigurableJoint::get_zMotion",
    "KorvaEngine.ConfigurableJoint::set_zMotion",
    "KorvaEngine.ConfigurableJoint::get_angularXMotion",
    "KorvaEngine.ConfigurableJoint::set_angularXMotion",
    "KorvaEngine.ConfigurableJoint::get_angularYMotion",
    "KorvaEngine.ConfigurableJoint::set_angularYMotion",
    "KorvaEngine.ConfigurableJoint::get_angularZMotion",
    "KorvaEngine.ConfigurableJoint::set_angularZMotion",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_linearLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_linearLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_angularYLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_angularYLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_angularZLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_angularZLimit",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_targetPosition",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_targetPosition",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_targetVelocity",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_targetVelocity",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_xDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_xDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_yDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_yDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_zDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_zDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_targetRotation",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_targetRotation",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity",
    "KorvaEngine.ConfigurableJoint::get_rotationDriveMode",
    "KorvaEngine.ConfigurableJoint::set_rotationDriveMode",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_angularXDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_angularXDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_get_slerpDrive",
    "KorvaEngine.ConfigurableJoint::INTERNAL_set_slerpDrive",
    "KorvaEngine.ConfigurableJoint::get_projectionMode",
    "KorvaEngine.ConfigurableJoint::set_projectionMode",
    "KorvaEngine.ConfigurableJoint::get_projectionDistance",
    "KorvaEngine.ConfigurableJoint::set_projectionDistance",
    "KorvaEngine.ConfigurableJoint::get_projectionAngle",
    "KorvaEngine.ConfigurableJoint::set_projectionAngle",
    "KorvaEngine.ConfigurableJoint::get_configuredInWorldSpace",
    "KorvaEngine.ConfigurableJoint::set_configuredInWorldSpace",
    "KorvaEngine.ConfigurableJoint::get_swapBodies",
    "KorvaEngine.ConfigurableJoint::set_swapBodies",
    // ConstantForce
    "KorvaEngine.ConstantForce::INTERNAL_get_force",
    "KorvaEngine.ConstantForce::INTERNAL_set_force",
    "KorvaEngine.ConstantForce::INTERNAL_get_relativeForce",
    "KorvaEngine.ConstantForce::INTERNAL_set_relativeForce",
    "KorvaEngine.ConstantForce::INTERNAL_get_torque",
    "KorvaEngine.ConstantForce::INTERNAL_set_torque",
    "KorvaEngine.ConstantForce::INTERNAL_get_relativeTorque",
    "KorvaEngine.ConstantForce::INTERNAL_set_relativeTorque",
    // Collider
    "KorvaEngine.Collider::get_enabled",
    "KorvaEngine.Collider::set_enabled",
    "KorvaEngine.Collider::get_attachedRigidbody",
    "KorvaEngine.Collider::get_isTrigger",
    "KorvaEngine.Collider::set_isTrigger",
    "KorvaEngine.Collider::get_material",
    "KorvaEngine.Collider::set_material",
    "KorvaEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds",
    "KorvaEngine.Collider::get_sharedMaterial",
    "KorvaEngine.Collider::set_sharedMaterial",
    "KorvaEngine.Collider::INTERNAL_get_bounds",
    "KorvaEngine.Collider::INTERNAL_CALL_Internal_Raycast",
    // BoxCollider
    "KorvaEngine.BoxCollider::INTERNAL_get_center",
    "KorvaEngine.BoxCollider::INTERNAL_set_center",
    "KorvaEngine.BoxCollider::INTERNAL_get_size",
    "KorvaEngine.BoxCollider::INTERNAL_set_size",
    // SphereCollider
    "KorvaEngine.SphereCollider::INTERNAL_get_center",
    "KorvaEngine.SphereCollider::INTERNAL_set_center",
    "KorvaEngine.SphereCollider::get_radius",
    "KorvaEngine.SphereCollider::set_radius",
    // MeshCollider
    "KorvaEngine.MeshCollider::get_sharedMesh",
    "KorvaEngine.MeshCollider::set_sharedMesh",
    "KorvaEngine.MeshCollider::get_convex",
    "KorvaEngine.MeshCollider::set_convex",
    "KorvaEngine.MeshCollider::get_smoothSphereCollisions",
    "KorvaEngine.MeshCollider::set_smoothSphereCollisions",
    // CapsuleCollider
    "KorvaEngine.CapsuleCollider::INTERNAL_get_center",
    "KorvaEngine.CapsuleCollider::INTERNAL_set_center",
    "KorvaEngine.CapsuleCollider::get_radius",
    "KorvaEngine.CapsuleCollider::set_radius",
    "KorvaEngine.CapsuleCollider::get_height",
    "KorvaEngine.CapsuleCollider::set_height",
    "KorvaEngine.CapsuleCollider::get_direction",
    "KorvaEngine.CapsuleCollider::set_direction",
    // RaycastCollider
    "KorvaEngine.RaycastCollider::INTERNAL_get_center",
    "KorvaEngine.RaycastCollider::INTERNAL_set_center",
    "KorvaEngine.RaycastCollider::get_length",
    "KorvaEngine.RaycastCollider::set_length",
    // WheelCollider
    "KorvaEngine.WheelCollider::INTERNAL_get_center",
    "KorvaEngine.WheelCollider::INTERNAL_set_center",
    "KorvaEngine.WheelCollider::get_radius",
    "KorvaEngine.WheelCollider::set_radius",
    "KorvaEngine.WheelCollider::get_suspensionDistance",
    "KorvaEngine.WheelCollider::set_suspensionDistance",
    "KorvaEngine.WheelCollider::INTERNAL_get_suspensionSpring",
    "KorvaEngine.WheelCollider::INTERNAL_set_suspensionSpring",
    "KorvaEngine.WheelCollider::get_mass",
    "KorvaEngine.WheelCollider::set_mass",
    "KorvaEngine.WheelCollider::INTERNAL_get_forwardFriction",
    "KorvaEngine.WheelCollider::INTERNAL_set_forwardFriction",
    "KorvaEngine.WheelCollider::INTERNAL_get_sidewaysFriction",
    "KorvaEngine.WheelCollider::INTERNAL_set_sidewaysFriction",
    "KorvaEngine.WheelCollider::get_motorTorque",
    "KorvaEngine.WheelCollider::set_motorTorque",
    "KorvaEngine.WheelCollider::get_brakeTorque",
    "KorvaEngine.WheelCollider::set_brakeTorque",
    "KorvaEngine.WheelCollider::get_steerAngle",
    "KorvaEngine.WheelCollider::set_steerAngle",
    "KorvaEngine.WheelCollider::get_isGrounded",
    "KorvaEngine.WheelCollider::GetGroundHit",
    "KorvaEngine.WheelCollider::get_rpm",
    // RaycastHit
    "KorvaEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord",
    // PhysicMaterial
    "KorvaEngine.PhysicMaterial::Internal_CreateDynamicsMaterial",
    "KorvaEngine.PhysicMaterial::get_dynamicFriction",
    "KorvaEngine.PhysicMaterial::set_dynamicFriction",
    "KorvaEngine.PhysicMaterial::get_staticFriction",
    "KorvaEngine.PhysicMaterial::set_staticFriction",
    "KorvaEngine.PhysicMaterial::get_bounciness",
    "KorvaEngine.PhysicMaterial::set_bounciness",
    "KorvaEngine.PhysicMaterial::INTERNAL_get_frictionDirection2",
    "KorvaEngine.PhysicMaterial::INTERNAL_set_frictionDirection2",
    "KorvaEngine.PhysicMaterial::get_dynamicFriction2",
    "KorvaEngine.PhysicMaterial::set_dynamicFriction2",
    "KorvaEngine.PhysicMaterial::get_staticFriction2",
    "KorvaEngine.PhysicMaterial::set_staticFriction2",
    "KorvaEngine.PhysicMaterial::get_frictionCombine",
    "KorvaEngine.PhysicMaterial::set_frictionCombine",
    "KorvaEngine.PhysicMaterial::get_bounceCombine",
    "KorvaEngine.PhysicMaterial::set_bounceCombine",
    // CharacterController
    "KorvaEngine.CharacterController::INTERNAL_CALL_SimpleMove",
    "KorvaEngine.CharacterController::INTERNAL_CALL_Move",
    "KorvaEngine.CharacterController::get_isGrounded",
    "KorvaEngine.CharacterController::INTERNAL_get_velocity",
    "KorvaEngine.CharacterController::get_collisionFlags",
    "KorvaEngine.CharacterController::get_radius",
    "KorvaEngine.CharacterController::set_radius",
    "KorvaEngine.CharacterController::get_height",
    "KorvaEngine.CharacterController::set_height",
    "KorvaEngine.CharacterController::INTERNAL_get_center",
    "KorvaEngine.CharacterController::INTERNAL_set_center",
    "KorvaEngine.CharacterController::get_slopeLimit",
    "KorvaEngine.CharacterController::set_slopeLimit",
    "KorvaEngine.CharacterController::get_stepOffset",
    "KorvaEngine.CharacterController::set_stepOffset",
    "KorvaEngine.CharacterController::get_detectCollisions",
    "KorvaEngine.CharacterController::set_detectCollisions",
    // Cloth
    "KorvaEngine.Cloth::get_bendingStiffness",
    "KorvaEngine.Cloth::set_bendingStiffness",
    "KorvaEngine.Cloth::get_stretchingStiffness",
    "KorvaEngine.Cloth::set_stretchingStiffness",
    "KorvaEngine.Cloth::get_damping",
    "KorvaEngine.Cloth::set_damping",
    "KorvaEngine.Cloth::get_thickness",
    "KorvaEngine.Cloth::set_thickness",
    "KorvaEngine.Cloth::INTERNAL_get_externalAcceleration",
    "KorvaEngine.Cloth::INTERNAL_set_externalAcceleration",
    "KorvaEngine.Cloth::INTERNAL_get_randomAcceleration",
    "KorvaEngine.Cloth::INTERNAL_set_randomAcceleration",
    "KorvaEngine.Cloth::get_useGravity",
    "KorvaEngine.Cloth::set_useGravity",
    "KorvaEngine.Cloth::get_selfCollision",
    "KorvaEngine.Cloth::set_selfCollision",
    "KorvaEngine.Cloth::get_enabled",
    "KorvaEngine.Cloth::set_enabled",
    "KorvaEngine.Cloth::get_vertices",
    "KorvaEngine.Cloth::get_normals",
    // InteractiveCloth
    "KorvaEngine.InteractiveCloth::get_mesh",
    "KorvaEngine.InteractiveCloth::set_mesh",
    "KorvaEngine.InteractiveCloth::get_friction",
    "KorvaEngine.InteractiveCloth::set_friction",
    "KorvaEngine.InteractiveCloth::get_density",
    "KorvaEngine.InteractiveCloth::set_density",
    "KorvaEngine.InteractiveCloth::get_pressure",
    "KorvaEngine.InteractiveCloth::set_pressure",
    "KorvaEngine.InteractiveCloth::get_collisionResponse",
    "KorvaEngine.InteractiveCloth::set_collisionResponse",
    "KorvaEngine.InteractiveCloth::get_tearFactor",
    "KorvaEngine.InteractiveCloth::set_tearFactor",
    "KorvaEngine.InteractiveCloth::get_attachmentTearFactor",
    "KorvaEngine.InteractiveCloth::set_attachmentTearFactor",
    "KorvaEngine.InteractiveCloth::get_attachmentResponse",
    "KorvaEngine.InteractiveCloth::set_attachmentResponse",
    "KorvaEngine.InteractiveCloth::get_isTeared",
    "KorvaEngine.InteractiveCloth::INTERNAL_CALL_AddForceAtPosition",
    "KorvaEngine.InteractiveCloth::AttachToCollider",
    "KorvaEngine.InteractiveCloth::DetachFromCollider",
    // SkinnedCloth
    "KorvaEngine.SkinnedCloth::get_coefficients",
    "KorvaEngine.SkinnedCloth::set_coefficients",
    "KorvaEngine.SkinnedCloth::get_worldVelocityScale",
    "KorvaEngine.SkinnedCloth::set_worldVelocityScale",
    "KorvaEngine.SkinnedCloth::get_worldAccelerationScale",
    "KorvaEngine.SkinnedCloth::set_worldAccelerationScale",
    "KorvaEngine.SkinnedCloth::SetEnabledFading",
    // ClothRenderer
    "KorvaEngine.ClothRenderer::get_pauseWhenNotVisible",
    "KorvaEngine.ClothRenderer::set_pauseWhenNotVisible",
    // TerrainCollider
    "KorvaEngine.TerrainCollider::get_terrainData",
    "KorvaEngine.TerrainCollider::set_terrainData",
};

// The functions have many different signatures, so each is cast to an untyped pointer to fit one
// array. That removes type checking: the compiler cannot notice a wrong signature or two swapped
// lines. If the entries at 18 and 19 were exchanged, a script's OverlapSphere would run the
// CapsuleCastAll code with the wrong arguments. Add, move or remove an entry in both tables at
// once. The group comments are the same in both, which helps in comparing them by class.
const void* const s_NewDynamics_IcallFuncs[] = {
    // Physics
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_get_gravity),
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_set_gravity),
    reinterpret_cast<const void*>(&Physics_Get_Custom_PropMinPenetrationForPenalty),
    reinterpret_cast<const void*>(&Physics_Set_Custom_PropMinPenetrationForPenalty),
    reinterpret_cast<const void*>(&Physics_Get_Custom_PropBounceThreshold),
    reinterpret_cast<const void*>(&Physics_Set_Custom_PropBounceThreshold),
    reinterpret_cast<const void*>(&Physics_Get_Custom_PropSleepVelocity),
    reinterpret_cast<const void*>(&Physics_Set_Custom_PropSleepVelocity),
    reinterpret_cast<const void*>(&Physics_Get_Custom_PropSleepAngularVelocity),
    reinterpret_cast<const void*>(&Physics_Set_Custom_PropSleepAngularVelocity),
    reinterpret_cast<const void*>(&Physics_Get_Custom_PropMaxAngularVelocity),
    reinterpret_cast<const void*>(&Physics_Set_Custom_PropMaxAngularVelocity),
    reinterpret_cast<const void*>(&Physics_Get_Custom_PropSolverIterationCount),
    reinterpret_cast<const void*>(&Physics_Set_Custom_PropSolverIterationCount),
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast),
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest),
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_RaycastAll),
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_OverlapSphere),
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll),
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_CheckSphere),
    reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_CheckCapsule),
    reinterpret_cast<const void*>(&Physics_Get_Custom_PropPenetrationPenaltyForce),
    reinterpret_cast<const void*>(&Physics_Set_Custom_PropPenetrationPenaltyForce),
    reinterpret_cast<const void*>(&Physics_CUSTOM_IgnoreCollision),
    reinterpret_cast<const void*>(&Physics_CUSTOM_IgnoreLayerCollision),
    reinterpret_cast<const void*>(&Physics_CUSTOM_GetIgnoreLayerCollision),
    // Rigidbody
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_velocity),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_velocity),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_angularVelocity),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_angularVelocity),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropDrag),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropDrag),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropAngularDrag),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropAngularDrag),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropMass),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropMass),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropUseGravity),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropUseGravity),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropIsKinematic),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropIsKinematic),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropFreezeRotation),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropFreezeRotation),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropConstraints),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropConstraints),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_centerOfMass),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_centerOfMass),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropDetectCollisions),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropDetectCollisions),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropUseConeFriction),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropUseConeFriction),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_position),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_position),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_rotation),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_set_rotation),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropSolverIterationCount),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropSolverIterationCount),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropSleepVelocity),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropSleepVelocity),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropSleepAngularVelocity),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropSleepAngularVelocity),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropMaxAngularVelocity),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropMaxAngularVelocity),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropCollisionDetectionMode),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropCollisionDetectionMode),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddForce),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation),
    reinterpret_cast<const void*>(&Rigidbody_Get_Custom_PropInterpolation),
    reinterpret_cast<const void*>(&Rigidbody_Set_Custom_PropInterpolation),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_Sleep),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest),
    reinterpret_cast<const void*>(&Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll),
    // Joint
    reinterpret_cast<const void*>(&Joint_Get_Custom_PropConnectedBody),
    reinterpret_cast<const void*>(&Joint_Set_Custom_PropConnectedBody),
    reinterpret_cast<const void*>(&Joint_CUSTOM_INTERNAL_get_axis),
    reinterpret_cast<const void*>(&Joint_CUSTOM_INTERNAL_set_axis),
    reinterpret_cast<const void*>(&Joint_CUSTOM_INTERNAL_get_anchor),
    reinterpret_cast<const void*>(&Joint_CUSTOM_INTERNAL_set_anchor),
    reinterpret_cast<const void*>(&Joint_CUSTOM_INTERNAL_get_connectedAnchor),
    reinterpret_cast<const void*>(&Joint_CUSTOM_INTERNAL_set_connectedAnchor),
    reinterpret_cast<const void*>(&Joint_Get_Custom_PropAutoConfigureConnectedAnchor),
    reinterpret_cast<const void*>(&Joint_Set_Custom_PropAutoConfigureConnectedAnchor),
    reinterpret_cast<const void*>(&Joint_Get_Custom_PropBreakForce),
    reinterpret_cast<const void*>(&Joint_Set_Custom_PropBreakForce),
    reinterpret_cast<const void*>(&Joint_Get_Custom_PropBreakTorque),
    reinterpret_cast<const void*>(&Joint_Set_Custom_PropBreakTorque),
    // HingeJoint
    reinterpret_cast<const void*>(&HingeJoint_CUSTOM_INTERNAL_get_motor),
    reinterpret_cast<const void*>(&HingeJoint_CUSTOM_INTERNAL_set_motor),
    reinterpret_cast<const void*>(&HingeJoint_CUSTOM_INTERNAL_get_limits),
    reinterpret_cast<const void*>(&HingeJoint_CUSTOM_INTERNAL_set_limits),
    reinterpret_cast<const void*>(&HingeJoint_CUSTOM_INTERNAL_get_spring),
    reinterpret_cast<const void*>(&HingeJoint_CUSTOM_INTERNAL_set_spring),
    reinterpret_cast<const void*>(&HingeJoint_Get_Custom_PropUseMotor),
    reinterpret_cast<const void*>(&HingeJoint_Set_Custom_PropUseMotor),
    reinterpret_cast<const void*>(&HingeJoint_Get_Custom_PropUseLimits),
    reinterpret_cast<const void*>(&HingeJoint_Set_Custom_PropUseLimits),
    reinterpret_cast<const void*>(&HingeJoint_Get_Custom_PropUseSpring),
    reinterpret_cast<const void*>(&HingeJoint_Set_Custom_PropUseSpring),
    reinterpret_cast<const void*>(&HingeJoint_Get_Custom_PropVelocity),
    reinterpret_cast<const void*>(&HingeJoint_Get_Custom_PropAngle),
    // SpringJoint
    reinterpret_cast<const void*>(&SpringJoint_Get_Custom_PropSpring),
    reinterpret_cast<const void*>(&SpringJoint_Set_Custom_PropSpring),
    reinterpret_cast<const void*>(&SpringJoint_Get_Custom_PropDamper),
    reinterpret_cast<const void*>(&SpringJoint_Set_Custom_PropDamper),
    reinterpret_cast<const void*>(&SpringJoint_Get_Custom_PropMinDistance),
    reinterpret_cast<const void*>(&SpringJoint_Set_Custom_PropMinDistance),
    reinterpret_cast<const void*>(&SpringJoint_Get_Custom_PropMaxDistance),
    reinterpret_cast<const void*>(&SpringJoint_Set_Custom_PropMaxDistance),
    // CharacterJoint
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_get_swingAxis),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_set_swingAxis),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_get_targetRotation),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_set_targetRotation),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_get_targetAngularVelocity),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_set_targetAngularVelocity),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_get_rotationDrive),
    reinterpret_cast<const void*>(&CharacterJoint_CUSTOM_INTERNAL_set_rotationDrive),
    // ConfigurableJoint
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropXMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropXMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropYMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropYMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropZMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropZMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropAngularXMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropAngularXMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropAngularYMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropAngularYMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropAngularZMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropAngularZMotion),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropRotationDriveMode),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropRotationDriveMode),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropProjectionMode),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropProjectionMode),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropProjectionDistance),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropProjectionDistance),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropProjectionAngle),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropProjectionAngle),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace),
    reinterpret_cast<const void*>(&ConfigurableJoint_Get_Custom_PropSwapBodies),
    reinterpret_cast<const void*>(&ConfigurableJoint_Set_Custom_PropSwapBodies),
    // ConstantForce
    reinterpret_cast<const void*>(&ConstantForce_CUSTOM_INTERNAL_get_force),
    reinterpret_cast<const void*>(&ConstantForce_CUSTOM_INTERNAL_set_force),
    reinterpret_cast<const void*>(&ConstantForce_CUSTOM_INTERNAL_get_relativeForce),
    reinterpret_cast<const void*>(&ConstantForce_CUSTOM_INTERNAL_set_relativeForce),
    reinterpret_cast<const void*>(&ConstantForce_CUSTOM_INTERNAL_get_torque),
    reinterpret_cast<const void*>(&ConstantForce_CUSTOM_INTERNAL_set_torque),
    reinterpret_cast<const void*>(&ConstantForce_CUSTOM_INTERNAL_get_relativeTorque),
    reinterpret_cast<const void*>(&ConstantForce_CUSTOM_INTERNAL_set_relativeTorque),
    // Collider
    reinterpret_cast<const void*>(&Collider_Get_Custom_PropEnabled),
    reinterpret_cast<const void*>(&Collider_Set_Custom_PropEnabled),
    reinterpret_cast<const void*>(&Collider_Get_Custom_PropAttachedRigidbody),
    reinterpret_cast<const void*>(&Collider_Get_Custom_PropIsTrigger),
    reinterpret_cast<const void*>(&Collider_Set_Custom_PropIsTrigger),
    reinterpret_cast<const void*>(&Collider_Get_Custom_PropMaterial),
    reinterpret_cast<const void*>(&Collider_Set_Custom_PropMaterial),
    reinterpret_cast<const void*>(&Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
    reinterpret_cast<const void*>(&Collider_Get_Custom_PropSharedMaterial),
    reinterpret_cast<const void*>(&Collider_Set_Custom_PropSharedMaterial),
    reinterpret_cast<const void*>(&Collider_CUSTOM_INTERNAL_get_bounds),
    reinterpret_cast<const void*>(&Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    // BoxCollider
    reinterpret_cast<const void*>(&BoxCollider_CUSTOM_INTERNAL_get_center),
    reinterpret_cast<const void*>(&BoxCollider_CUSTOM_INTERNAL_set_center),
    reinterpret_cast<const void*>(&BoxCollider_CUSTOM_INTERNAL_get_size),
    reinterpret_cast<const void*>(&BoxCollider_CUSTOM_INTERNAL_set_size),
    // SphereCollider
    reinterpret_cast<const void*>(&SphereCollider_CUSTOM_INTERNAL_get_center),
    reinterpret_cast<const void*>(&SphereCollider_CUSTOM_INTERNAL_set_center),
    reinterpret_cast<const void*>(&SphereCollider_Get_Custom_PropRadius),
    reinterpret_cast<const void*>(&SphereCollider_Set_Custom_PropRadius),
    // MeshCollider
    reinterpret_cast<const void*>(&MeshCollider_Get_Custom_PropSharedMesh),
    reinterpret_cast<const void*>(&MeshCollider_Set_Custom_PropSharedMesh),
    reinterpret_cast<const void*>(&MeshCollider_Get_Custom_PropConvex),
    reinterpret_cast<const void*>(&MeshCollider_Set_Custom_PropConvex),
    reinterpret_cast<const void*>(&MeshCollider_Get_Custom_PropSmoothSphereCollisions),
    reinterpret_cast<const void*>(&MeshCollider_Set_Custom_PropSmoothSphereCollisions),
    // CapsuleCollider
    reinterpret_cast<const void*>(&CapsuleCollider_CUSTOM_INTERNAL_get_center),
    reinterpret_cast<const void*>(&CapsuleCollider_CUSTOM_INTERNAL_set_center),
    reinterpret_cast<const void*>(&CapsuleCollider_Get_Custom_PropRadius),
    reinterpret_cast<const void*>(&CapsuleCollider_Set_Custom_PropRadius),
    reinterpret_cast<const void*>(&CapsuleCollider_Get_Custom_PropHeight),
    reinterpret_cast<const void*>(&CapsuleCollider_Set_Custom_PropHeight),
    reinterpret_cast<const void*>(&CapsuleCollider_Get_Custom_PropDirection),
    reinterpret_cast<const void*>(&CapsuleCollider_Set_Custom_PropDirection),
    // RaycastCollider
    reinterpret_cast<const void*>(&RaycastCollider_CUSTOM_INTERNAL_get_center),
    reinterpret_cast<const void*>(&RaycastCollider_CUSTOM_INTERNAL_set_center),
    reinterpret_cast<const void*>(&RaycastCollider_Get_Custom_PropLength),
    reinterpret_cast<const void*>(&RaycastCollider_Set_Custom_PropLength),
    // WheelCollider
    reinterpret_cast<const void*>(&WheelCollider_CUSTOM_INTERNAL_get_center),
    reinterpret_cast<const void*>(&WheelCollider_CUSTOM_INTERNAL_set_center),
    reinterpret_cast<const void*>(&WheelCollider_Get_Custom_PropRadius),
    reinterpret_cast<const void*>(&WheelCollider_Set_Custom_PropRadius),
    reinterpret_cast<const void*>(&WheelCollider_Get_Custom_PropSuspensionDistance),
    reinterpret_cast<const void*>(&WheelCollider_Set_Custom_PropSuspensionDistance),
    reinterpret_cast<const void*>(&WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring),
    reinterpret_cast<const void*>(&WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring),
    reinterpret_cast<const void*>(&WheelCollider_Get_Custom_PropMass),
    reinterpret_cast<const void*>(&WheelCollider_Set_Custom_PropMass),
    reinterpret_cast<const void*>(&WheelCollider_CUSTOM_INTERNAL_get_forwardFriction),
    reinterpret_cast<const void*>(&WheelCollider_CUSTOM_INTERNAL_set_forwardFriction),
    reinterpret_cast<const void*>(&WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction),
    reinterpret_cast<const void*>(&WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction),
    reinterpret_cast<const void*>(&WheelCollider_Get_Custom_PropMotorTorque),
    reinterpret_cast<const void*>(&WheelCollider_Set_Custom_PropMotorTorque),
    reinterpret_cast<const void*>(&WheelCollider_Get_Custom_PropBrakeTorque),
    reinterpret_cast<const void*>(&WheelCollider_Set_Custom_PropBrakeTorque),
    reinterpret_cast<const void*>(&WheelCollider_Get_Custom_PropSteerAngle),
    reinterpret_cast<const void*>(&WheelCollider_Set_Custom_PropSteerAngle),
    reinterpret_cast<const void*>(&WheelCollider_Get_Custom_PropIsGrounded),
    reinterpret_cast<const void*>(&WheelCollider_CUSTOM_GetGroundHit),
    reinterpret_cast<const void*>(&WheelCollider_Get_Custom_PropRpm),
    // RaycastHit
    reinterpret_cast<const void*>(&RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord),
    // PhysicMaterial
    reinterpret_cast<const void*>(&PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial),
    reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropDynamicFriction),
    reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropDynamicFriction),
    reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropStaticFriction),
    reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropStaticFriction),
    reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropBounciness),
    reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropBounciness),
    reinterpret_cast<const void*>(&PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2),
    reinterpret_cast<const void*>(&PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2),
    reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropDynamicFriction2),
    reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropDynamicFriction2),
    reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropStaticFriction2),
    reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropStaticFriction2),
    reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropFrictionCombine),
    reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropFrictionCombine),
    reinterpret_cast<const void*>(&PhysicMaterial_Get_Custom_PropBounceCombine),
    reinterpret_cast<const void*>(&PhysicMaterial_Set_Custom_PropBounceCombine),
    // CharacterController
    reinterpret_cast<const void*>(&CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove),
    reinterpret_cast<const void*>(&CharacterController_CUSTOM_INTERNAL_CALL_Move),
    reinterpret_cast<const void*>(&CharacterController_Get_Custom_PropIsGrounded),
    reinterpret_cast<const void*>(&CharacterController_CUSTOM_INTERNAL_get_velocity),
    reinterpret_cast<const void*>(&CharacterController_Get_Custom_PropCollisionFlags),
    reinterpret_cast<const void*>(&CharacterController_Get_Custom_PropRadius),
    reinterpret_cast<const void*>(&CharacterController_Set_Custom_PropRadius),
    reinterpret_cast<const void*>(&CharacterController_Get_Custom_PropHeight),
    reinterpret_cast<const void*>(&CharacterController_Set_Custom_PropHeight),
    reinterpret_cast<const void*>(&CharacterController_CUSTOM_INTERNAL_get_center),
    reinterpret_cast<const void*>(&CharacterController_CUSTOM_INTERNAL_set_center),
    reinterpret_cast<const void*>(&CharacterController_Get_Custom_PropSlopeLimit),
    reinterpret_cast<const void*>(&CharacterController_Set_Custom_PropSlopeLimit),
    reinterpret_cast<const void*>(&CharacterController_Get_Custom_PropStepOffset),
    reinterpret_cast<const void*>(&CharacterController_Set_Custom_PropStepOffset),
    reinterpret_cast<const void*>(&CharacterController_Get_Custom_PropDetectCollisions),
    reinterpret_cast<const void*>(&CharacterController_Set_Custom_PropDetectCollisions),
    // Cloth
    reinterpret_cast<const void*>(&Cloth_Get_Custom_PropBendingStiffness),
    reinterpret_cast<const void*>(&Cloth_Set_Custom_PropBendingStiffness),
    reinterpret_cast<const void*>(&Cloth_Get_Custom_PropStretchingStiffness),
    reinterpret_cast<const void*>(&Cloth_Set_Custom_PropStretchingStiffness),
    reinterpret_cast<const void*>(&Cloth_Get_Custom_PropDamping),
    reinterpret_cast<const void*>(&Cloth_Set_Custom_PropDamping),
    reinterpret_cast<const void*>(&Cloth_Get_Custom_PropThickness),
    reinterpret_cast<const void*>(&Cloth_Set_Custom_PropThickness),
    reinterpret_cast<const void*>(&Cloth_CUSTOM_INTERNAL_get_externalAcceleration),
    reinterpret_cast<const void*>(&Cloth_CUSTOM_INTERNAL_set_externalAcceleration),
    reinterpret_cast<const void*>(&Cloth_CUSTOM_INTERNAL_get_randomAcceleration),
    reinterpret_cast<const void*>(&Cloth_CUSTOM_INTERNAL_set_randomAcceleration),
    reinterpret_cast<const void*>(&Cloth_Get_Custom_PropUseGravity),
    reinterpret_cast<const void*>(&Cloth_Set_Custom_PropUseGravity),
    reinterpret_cast<const void*>(&Cloth_Get_Custom_PropSelfCollision),
    reinterpret_cast<const void*>(&Cloth_Set_Custom_PropSelfCollision),
    reinterpret_cast<const void*>(&Cloth_Get_Custom_PropEnabled),
    reinterpret_cast<const void*>(&Cloth_Set_Custom_PropEnabled),
    reinterpret_cast<const void*>(&Cloth_Get_Custom_PropVertices),
    reinterpret_cast<const void*>(&Cloth_Get_Custom_PropNormals),
    // InteractiveCloth
    reinterpret_cast<const void*>(&InteractiveCloth_Get_Custom_PropMesh),
    reinterpret_cast<const void*>(&InteractiveCloth_Set_Custom_PropMesh),
    reinterpret_cast<const void*>(&InteractiveCloth_Get_Custom_PropFriction),
    reinterpret_cast<const void*>(&InteractiveCloth_Set_Custom_PropFriction),
    reinterpret_cast<const void*>(&InteractiveCloth_Get_Custom_PropDensity),
    reinterpret_cast<const void*>(&InteractiveCloth_Set_Custom_PropDensity),
    reinterpret_cast<const void*>(&InteractiveCloth_Get_Custom_PropPressure),
    reinterpret_cast<const void*>(&InteractiveCloth_Set_Custom_PropPressure),
    reinterpret_cast<const void*>(&InteractiveCloth_Get_Custom_PropCollisionResponse),
    reinterpret_cast<const void*>(&InteractiveCloth_Set_Custom_PropCollisionResponse),
    reinterpret_cast<const void*>(&InteractiveCloth_Get_Custom_PropTearFactor),
    reinterpret_cast<const void*>(&InteractiveCloth_Set_Custom_PropTearFactor),
    reinterpret_cast<const void*>(&InteractiveCloth_Get_Custom_PropAttachmentTearFactor),
    reinterpret_cast<const void*>(&InteractiveCloth_Set_Custom_PropAttachmentTearFactor),
    reinterpret_cast<const void*>(&InteractiveCloth_Get_Custom_PropAttachmentResponse),
    reinterpret_cast<const void*>(&InteractiveCloth_Set_Custom_PropAttachmentResponse),
    reinterpret_cast<const void*>(&InteractiveCloth_Get_Custom_PropIsTeared),
    reinterpret_cast<const void*>(&InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition),
    reinterpret_cast<const void*>(&InteractiveCloth_CUSTOM_AttachToCollider),
    reinterpret_cast<const void*>(&InteractiveCloth_CUSTOM_DetachFromCollider),
    // SkinnedCloth
    reinterpret_cast<const void*>(&SkinnedCloth_Get_Custom_PropCoefficients),
    reinterpret_cast<const void*>(&SkinnedCloth_Set_Custom_PropCoefficients),
    reinterpret_cast<const void*>(&SkinnedCloth_Get_Custom_PropWorldVelocityScale),
    reinterpret_cast<const void*>(&SkinnedCloth_Set_Custom_PropWorldVelocityScale),
    reinterpret_cast<const void*>(&SkinnedCloth_Get_Custom_PropWorldAccelerationScale),
    reinterpret_cast<const void*>(&SkinnedCloth_Set_Custom_PropWorldAccelerationScale),
    reinterpret_cast<const void*>(&SkinnedCloth_CUSTOM_SetEnabledFading),
    // ClothRenderer
    reinterpret_cast<const void*>(&ClothRenderer_Get_Custom_PropPauseWhenNotVisible),
    reinterpret_cast<const void*>(&ClothRenderer_Set_Custom_PropPauseWhenNotVisible),
    // TerrainCollider
    reinterpret_cast<const void*>(&TerrainCollider_Get_Custom_PropTerrainData),
    reinterpret_cast<const void*>(&TerrainCollider_Set_Custom_PropTerrainData),
};
}

// This is the single way out of the two tables, which are private to this source. It has to run
// before a script first uses one of the listed methods, because until then Mono has no native
// function to bind them to.
void ExportNewDynamics()
{
    // The names go first and the functions second. Both tables are static constants, so the
    // strings and pointers handed over stay valid for the life of the program, even if they are
    // kept after the call.
    AddInternalCalls(s_NewDynamics_IcallNames, s_NewDynamics_IcallFuncs);
}
