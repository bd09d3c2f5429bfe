// The internal calls of KorvaEngine.Physics2D (the 2D settings and the queries) and the one
// registration table of every 2D physics script class, grouped by class. Queries collect into
// engine memory; script objects reach script memory only through the write barrier.
#include "bindings/Physics2D/Physics2DBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/Physics2D/Physics2DBindingFunctions.h"
#include "bindings/Physics2D/RaycastHit2DBindings.h"

namespace
{
// Passes script calls on to the 2D settings or to the physics manager and turns the native answers
// into script values. A query comes in three forms: a single result, a new array of all results,
// or an array the script supplies. The helpers in this namespace hold the parts the forms share,
// so the binding functions only check the thread, unpack pointers and name the query. The two
// tables near the end pair names with functions purely by position, and the last two functions
// register those tables or hand them out.
Physics2DManager& Physics2DQueries()
{
    // The manager is dereferenced without a test, so it has to exist before a script makes a
    // query. The test fixture asserts exactly that in SetUp.
    return *GetPhysics2DManager();
}

// The length of an array a script passed in; 0 for null.
int ScriptArrayLength2D(ScriptingArrayPtr array)
{
    // Counting null as 0 lets the NonAlloc helpers deal with a null and an empty array in one
    // test. The cast brings Mono's unsigned length to the int that the queries take as their
    // capacity.
    return array != nullptr ? (int)mono_array_length(array) : 0;
}

// A first-result query: the hit into the script's record, left as it was without one.
void StoreFirstHit2D(int count, const RaycastHit2D& hit, ScriptingRaycastHit2D* raycastHit)
{
    // The callers give the query room for one hit, so count is 0 or 1. At 0 the local record holds
    // no hit, and storing it would overwrite what the script had prepared.
    if (count == 1)
        StoreScriptingRaycastHit2D(hit, raycastHit);
}

// A NonAlloc query of hits: the query writes into engine memory as long as the array, then the
// hits go into the array's first elements. A zero-length array queries nothing.
template<class Query>
int QueryHitsIntoScriptArray(ScriptingArrayPtr results, Query query)
{
    const int length = ScriptArrayLength2D(results);
    // Leaving here skips the callback altogether, so no temporary memory is taken and the pointers
    // the callback captured are not read.
    if (length == 0)
        return 0;
    // The buffer belongs to this call: its destructor gives the memory back on return, after the
    // hits have been copied out. Nothing may keep a pointer into it.
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The records can stay unset because the query writes the first count of them and nothing
    // after that is read. Code that reads the whole buffer would need them initialized first.
    hits.resize_uninitialized((size_t)length);
    // The length is passed as the capacity, and the query has to answer with a count from 0 to
    // length. The next line casts that count to size_t, where a negative number would become a
    // huge one.
    const int count = query(hits.data(), length);
    // Just the first count hits are handed over. With an array of 8 and 3 hits the call returns 3,
    // and the script should look at elements 0 to 2 and no further.
    StoreRaycastHits2DInScriptArray(hits.data(), (size_t)count, results);
    return count;
}

// Builds the answer of the three overlap queries that return everything they find. The array is
// exactly as long as the result, so a count of 0 asks for an array of length 0, and the script can
// loop over it without a special case.
ScriptingArrayPtr NewColliderArray2D(Collider2D* const* colliders, size_t count)
{
    // The element class is the base class Collider2D, so circles, boxes and polygons found by one
    // query fit in the same array.
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(kCollider2DClassID), (int)count);
    // The null test sits in the loop condition: if no array could be made, the loop does not start
    // and the function returns null. Otherwise each collider is exchanged for its script object,
    // in the order the query found them.
    for (size_t i = 0; array != nullptr && i < count; ++i)
        SetScriptingArrayObjectElementImpl(array, (int)i, Scripting::ScriptingWrapperFor(colliders[i]));
    return array;
}

// The collider counterpart of QueryHitsIntoScriptArray. It differs in its last step: hits are
// copied over as records by one call, while each collider pointer has to be exchanged for a script
// object and stored as a reference.
template<class Query>
int QueryCollidersIntoScriptArray(ScriptingArrayPtr results, Query query)
{
    const int length = ScriptArrayLength2D(results);
    if (length == 0)
        return 0;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    // Filled with nulls, unlike the buffer for hits, so a slot the query does not write holds no
    // stray pointer.
    colliders.resize_initialized((size_t)length, nullptr);
    const int count = query(colliders.data(), length);
    // Slots past count are left alone, not cleared. With an array of 4 and 2 colliders found,
    // elements 0 and 1 are replaced, 2 and 3 keep what the script last had in them, and the call
    // returns 2.
    for (int i = 0; i < count; ++i)
        SetScriptingArrayObjectElementImpl(results, i, Scripting::ScriptingWrapperFor(colliders[(size_t)i]));
    // A count equal to the array's length can mean that more colliders were there than the array
    // had room for. A script that needs them all has to try a longer array or use the All form.
    return count;
}
}

// Read on any thread, as scripts' constructors may.
int Physics2D_Get_Custom_PropVelocityIterations()
{
    // Adding the thread check here would make the property fail in a constructor that runs off the
    // main thread.
    return GetPhysics2DSettings().GetVelocityIterations();
}

void Physics2D_Set_Custom_PropVelocityIterations(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetVelocityIterations");
    // The number is passed on as it came; this layer neither clamps it nor compares it with the
    // old value.
    GetPhysics2DSettings().SetVelocityIterations(value);
}

int Physics2D_Get_Custom_PropPositionIterations()
{
    // The string is the call's registered name without the class. It opens the message a script
    // sees when the call is refused, as the set_distance test shows, so a renamed call needs its
    // string changed too.
    SCRIPTINGAPI_THREAD_CHECK("get_positionIterations");
    return GetPhysics2DSettings().GetPositionIterations();
}

void Physics2D_Set_Custom_PropPositionIterations(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_positionIterations");
    GetPhysics2DSettings().SetPositionIterations(value);
}

void Physics2D_CUSTOM_INTERNAL_get_gravity(Vector2f* value)
{
    // Comes before the write through value, so a refused call leaves the script's vector as it
    // was.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_gravity");
    *value = GetPhysics2DSettings().GetGravity();
}

void Physics2D_CUSTOM_INTERNAL_set_gravity(const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_gravity");
    // The pointer refers to the caller's vector, so it is dereferenced here and the settings are
    // given the vector, not the address.
    GetPhysics2DSettings().SetGravity(*value);
}

ScriptingBool Physics2D_Get_Custom_PropRaycastsHitTriggers()
{
    SCRIPTINGAPI_THREAD_CHECK("get_raycastsHitTriggers");
    // Written out as 1 or 0 so that the script side gets one of the two values it knows for a
    // boolean, whatever ScriptingBool is made of.
    return GetPhysics2DSettings().GetRaycastsHitTriggers() ? 1 : 0;
}

void Physics2D_Set_Custom_PropRaycastsHitTriggers(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_raycastsHitTriggers");
    // Comparing with 0 takes any other value as true, so the setting does not depend on the script
    // side sending exactly 1.
    GetPhysics2DSettings().SetRaycastsHitTriggers(value != 0);
}

void Physics2D_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, ScriptingBool ignore)
{
    SCRIPTINGAPI_THREAD_CHECK("IgnoreLayerCollision");
    // One call serves both directions: ignore decides whether the pair of layers is ignored or
    // collides again. The layer numbers go on as given, without a range test at this level.
    GetPhysics2DSettings().IgnoreCollision(layer1, layer2, ignore != 0);
}

ScriptingBool Physics2D_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    SCRIPTINGAPI_THREAD_CHECK("GetIgnoreLayerCollision");
    // Passes the two layers in the same order as the setter above, so a pair is asked for just as
    // it was set.
    return GetPhysics2DSettings().GetIgnoreCollision(layer1, layer2) ? 1 : 0;
}

// ---- Lines ----

void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Linecast(const Vector2f* start, const Vector2f* end, int layerMask, float minDepth, float maxDepth, ScriptingRaycastHit2D* raycastHit)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_Linecast");
    // The query writes to this local first, which lets the script's record stay untouched when
    // there is no hit.
    RaycastHit2D hit;
    // hit is passed by reference, so it does not matter in which order the arguments are
    // evaluated: it is read inside StoreFirstHit2D, after the query has returned. The 1 is the
    // capacity, and it goes with the test for a count of 1 there; raising one without the other
    // would lose hits.
    StoreFirstHit2D(Physics2DQueries().Linecast(*start, *end, layerMask, minDepth, maxDepth, &hit, 1), hit, raycastHit);
}

ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_LinecastAll(const Vector2f* start, const Vector2f* end, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_LinecastAll");
    // Starts empty and is grown by the query, so the number of hits need not be known or limited
    // beforehand.
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    Physics2DQueries().LinecastAll(*start, *end, layerMask, minDepth, maxDepth, hits);
    // The script array is made once the query is over and the count is known, so a single script
    // allocation is enough. The temporary hits are still alive here and go away on return.
    return CreateManagedRaycastArrayFromNative(hits.data(), hits.size());
}

int Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc(const Vector2f* start, const Vector2f* end, ScriptingArrayPtr results, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_LinecastNonAlloc");
    // Capturing by reference works because the helper calls the lambda before it returns, while
    // the parameters still exist. The query is the same Linecast as in the single-hit call, given
    // the helper's buffer and length in place of one record and 1.
    return QueryHitsIntoScriptArray(results, [&](RaycastHit2D* hits, int size) { return Physics2DQueries().Linecast(*start, *end, layerMask, minDepth, maxDepth, hits, size); });
}

// ---- Rays ----

void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance, int layerMask, float minDepth, float maxDepth, ScriptingRaycastHit2D* raycastHit)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_Raycast");
    RaycastHit2D hit;
    // Direction and distance go on exactly as the script gave them. Nothing is normalized here, so
    // what a direction of another length means is up to the query.
    StoreFirstHit2D(Physics2DQueries().Raycast(*origin, *direction, distance, layerMask, minDepth, maxDepth, &hit, 1), hit, raycastHit);
}

ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction, float distance, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_RaycastAll");
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // Differs from the single-hit call by its container: the query gets a growing array, not a
    // pointer with a capacity, and so has no count to return.
    Physics2DQueries().RaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits);
    return CreateManagedRaycastArrayFromNative(hits.data(), hits.size());
}

int Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc(const Vector2f* origin, const Vector2f* direction, ScriptingArrayPtr results, float distance, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_RaycastNonAlloc");
    // The script's order has results before distance, while the query wants its buffer last. The
    // lambda bridges the two, so the helper needs to know only about a buffer and a size.
    return QueryHitsIntoScriptArray(results, [&](RaycastHit2D* hits, int size) { return Physics2DQueries().Raycast(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits, size); });
}

// ---- 3-D rays ----

void Physics2D_CUSTOM_INTERNAL_CALL_Internal_GetRayIntersection(const Ray* ray, float distance, int layerMask, ScriptingRaycastHit2D* raycastHit)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_GetRayIntersection");
    RaycastHit2D hit;
    // The ray arrives as one structure and is split into origin and direction for the query. No
    // depth range is passed, but the hit has the same record type as in the flat queries, so
    // StoreFirstHit2D serves here too.
    StoreFirstHit2D(Physics2DQueries().GetRayIntersection(ray->GetOrigin(), ray->GetDirection(), distance, layerMask, &hit, 1), hit, raycastHit);
}

ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll(const Ray* ray, float distance, int layerMask)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_GetRayIntersectionAll");
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    Physics2DQueries().GetRayIntersectionAll(ray->GetOrigin(), ray->GetDirection(), distance, layerMask, hits);
    // Uses the same conversion as the line and ray queries above, so scripts get the same kind of
    // array from all three.
    return CreateManagedRaycastArrayFromNative(hits.data(), hits.size());
}

int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Ray* ray, ScriptingArrayPtr results, float distance, int layerMask)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_GetRayIntersectionNonAlloc");
    // ray is dereferenced inside the lambda, so with a null or empty results array it is not read
    // at all.
    return QueryHitsIntoScriptArray(results, [&](RaycastHit2D* hits, int size) { return Physics2DQueries().GetRayIntersection(ray->GetOrigin(), ray->GetDirection(), distance, layerMask, hits, size); });
}

// ---- Overlaps ----

ScriptingObjectPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint(const Vector2f* point, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapPoint");
    // Has to start as null: the query's count is ignored below, and a null left in place is what
    // says that nothing was found.
    Collider2D* found = nullptr;
    // With room for one collider, any others at the same point go unreported. Which one is chosen
    // is decided by the query, not here.
    Physics2DQueries().OverlapPoint(*point, layerMask, minDepth, maxDepth, &found, 1);
    return Scripting::ScriptingWrapperFor(found);
}

ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll(const Vector2f* point, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapPointAll");
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    Physics2DQueries().OverlapPointAll(*point, layerMask, minDepth, maxDepth, found);
    // Hands over the pointers while the temporary array is still alive. The script array holds
    // script objects, not these pointers, so it does not depend on the buffer afterwards.
    return NewColliderArray2D(found.data(), found.size());
}

int Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc(const Vector2f* point, ScriptingArrayPtr results, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapPointNonAlloc");
    // Takes the collider helper, not the one for hits, because overlaps yield plain collider
    // pointers. The lambda's Collider2D** is the helper's buffer, whose size is the length of the
    // script's array.
    return QueryCollidersIntoScriptArray(results, [&](Collider2D** colliders, int size) { return Physics2DQueries().OverlapPoint(*point, layerMask, minDepth, maxDepth, colliders, size); });
}

ScriptingObjectPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircle(const Vector2f* point, float radius, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapCircle");
    Collider2D* found = nullptr;
    // The same pattern as OverlapPoint with a radius added: the count is dropped, and found alone
    // carries the answer. The radius is passed on as given.
    Physics2DQueries().OverlapCircle(*point, radius, layerMask, minDepth, maxDepth, &found, 1);
    return Scripting::ScriptingWrapperFor(found);
}

ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleAll(const Vector2f* point, float radius, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapCircleAll");
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    // The query appends to found without a limit set here, so a large radius in a crowded scene
    // makes both the temporary buffer and the script array grow with it.
    Physics2DQueries().OverlapCircleAll(*point, radius, layerMask, minDepth, maxDepth, found);
    return NewColliderArray2D(found.data(), found.size());
}

int Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc(const Vector2f* point, float radius, ScriptingArrayPtr results, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapCircleNonAlloc");
    // Every parameter the lambda uses is a reference to this function's own, so the lambda must
    // not be stored for later. The helper runs it at most once, and not at all for a null or empty
    // array.
    return QueryCollidersIntoScriptArray(results, [&](Collider2D** colliders, int size) { return Physics2DQueries().OverlapCircle(*point, radius, layerMask, minDepth, maxDepth, colliders, size); });
}

ScriptingObjectPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapArea(const Vector2f* pointA, const Vector2f* pointB, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapArea");
    Collider2D* found = nullptr;
    // The two corners are forwarded in the order the script gave them. They are not sorted into a
    // minimum and a maximum at this level.
    Physics2DQueries().OverlapArea(*pointA, *pointB, layerMask, minDepth, maxDepth, &found, 1);
    return Scripting::ScriptingWrapperFor(found);
}

ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaAll(const Vector2f* pointA, const Vector2f* pointB, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapAreaAll");
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    Physics2DQueries().OverlapAreaAll(*pointA, *pointB, layerMask, minDepth, maxDepth, found);
    // An area with no colliders gives found a size of 0, and the script receives an array of
    // length 0.
    return NewColliderArray2D(found.data(), found.size());
}

int Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaNonAlloc(const Vector2f* pointA, const Vector2f* pointB, ScriptingArrayPtr results, int layerMask, float minDepth, float maxDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapAreaNonAlloc");
    // The count returned to the script is the one from the query, limited by the size passed in. A
    // script that reuses one array has to go by this count, as older entries can remain behind the
    // new ones.
    return QueryCollidersIntoScriptArray(results, [&](Collider2D** colliders, int size) { return Physics2DQueries().OverlapArea(*pointA, *pointB, layerMask, minDepth, maxDepth, colliders, size); });
}

namespace
{
// Each name belongs to the function at the same index in s_Physics2D_IcallFuncs. Indices 0 to 27
// are Physics2D's, so Rigidbody2D starts at 28 in both tables, and there are 136 entries in all.
// An entry inserted in one table alone shifts every later pair, and scripts would then call the
// wrong functions. The names carry no parameter types, so overloads of one method could not be
// told apart; each entry needs a name of its own within its class.
const char* const s_Physics2D_IcallNames[] = {
    // Physics2D
    "KorvaEngine.Physics2D::get_velocityIterations",
    "KorvaEngine.Physics2D::set_velocityIterations",
    "KorvaEngine.Physics2D::get_positionIterations",
    "KorvaEngine.Physics2D::set_positionIterations",
    "KorvaEngine.Physics2D::INTERNAL_get_gravity",
    "KorvaEngine.Physics2D::INTERNAL_set_gravity",
    "KorvaEngine.Physics2D::get_raycastsHitTriggers",
    "KorvaEngine.Physics2D::set_raycastsHitTriggers",
    "KorvaEngine.Physics2D::IgnoreLayerCollision",
    "KorvaEngine.Physics2D::GetIgnoreLayerCollision",
    "KorvaEngine.Physics2D::INTERNAL_CALL_Internal_Linecast",
    "KorvaEngine.Physics2D::INTERNAL_CALL_LinecastAll",
    "KorvaEngine.Physics2D::INTERNAL_CALL_LinecastNonAlloc",
    "KorvaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast",
    "KorvaEngine.Physics2D::INTERNAL_CALL_RaycastAll",
    "KorvaEngine.Physics2D::INTERNAL_CALL_RaycastNonAlloc",
    "KorvaEngine.Physics2D::INTERNAL_CALL_Internal_GetRayIntersection",
    "KorvaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll",
    "KorvaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
    "KorvaEngine.Physics2D::INTERNAL_CALL_OverlapPoint",
    "KorvaEngine.Physics2D::INTERNAL_CALL_OverlapPointAll",
    "KorvaEngine.Physics2D::INTERNAL_CALL_OverlapPointNonAlloc",
    "KorvaEngine.Physics2D::INTERNAL_CALL_OverlapCircle",
    "KorvaEngine.Physics2D::INTERNAL_CALL_OverlapCircleAll",
    "KorvaEngine.Physics2D::INTERNAL_CALL_OverlapCircleNonAlloc",
    "KorvaEngine.Physics2D::INTERNAL_CALL_OverlapArea",
    "KorvaEngine.Physics2D::INTERNAL_CALL_OverlapAreaAll",
    "KorvaEngine.Physics2D::INTERNAL_CALL_OverlapAreaNonAlloc",
    // Rigidbody2D
    "KorvaEngine.Rigidbody2D::INTERNAL_get_velocity",
    "KorvaEngine.Rigidbody2D::INTERNAL_set_velocity",
    "KorvaEngine.Rigidbody2D::get_angularVelocity",
    "KorvaEngine.Rigidbody2D::set_angularVelocity",
    "KorvaEngine.Rigidbody2D::get_drag",
    "KorvaEngine.Rigidbody2D::set_drag",
    "KorvaEngine.Rigidbody2D::get_angularDrag",
    "KorvaEngine.Rigidbody2D::set_angularDrag",
    "KorvaEngine.Rigidbody2D::get_gravityScale",
    "KorvaEngine.Rigidbody2D::set_gravityScale",
    "KorvaEngine.Rigidbody2D::get_isKinematic",
    "KorvaEngine.Rigidbody2D::set_isKinematic",
    "KorvaEngine.Rigidbody2D::get_fixedAngle",
    "KorvaEngine.Rigidbody2D::set_fixedAngle",
    "KorvaEngine.Rigidbody2D::IsSleeping",
    "KorvaEngine.Rigidbody2D::IsAwake",
    "KorvaEngine.Rigidbody2D::Sleep",
    "KorvaEngine.Rigidbody2D::WakeUp",
    "KorvaEngine.Rigidbody2D::get_interpolation",
    "KorvaEngine.Rigidbody2D::set_interpolation",
    "KorvaEngine.Rigidbody2D::get_sleepMode",
    "KorvaEngine.Rigidbody2D::set_sleepMode",
    "KorvaEngine.Rigidbody2D::get_collisionDetectionMode",
    "KorvaEngine.Rigidbody2D::set_collisionDetectionMode",
    "KorvaEngine.Rigidbody2D::get_mass",
    "KorvaEngine.Rigidbody2D::set_mass",
    "KorvaEngine.Rigidbody2D::INTERNAL_CALL_AddForce",
    "KorvaEngine.Rigidbody2D::AddTorque",
    "KorvaEngine.Rigidbody2D::INTERNAL_CALL_AddForceAtPosition",
    // Collider2D
    "KorvaEngine.Collider2D::get_isTrigger",
    "KorvaEngine.Collider2D::set_isTrigger",
    "KorvaEngine.Collider2D::get_attachedRigidbody",
    "KorvaEngine.Collider2D::get_shapeCount",
    "KorvaEngine.Collider2D::INTERNAL_CALL_OverlapPoint",
    "KorvaEngine.Collider2D::get_sharedMaterial",
    "KorvaEngine.Collider2D::set_sharedMaterial",
    // CircleCollider2D
    "KorvaEngine.CircleCollider2D::INTERNAL_get_center",
    "KorvaEngine.CircleCollider2D::INTERNAL_set_center",
    "KorvaEngine.CircleCollider2D::get_radius",
    "KorvaEngine.CircleCollider2D::set_radius",
    // BoxCollider2D
    "KorvaEngine.BoxCollider2D::INTERNAL_get_center",
    "KorvaEngine.BoxCollider2D::INTERNAL_set_center",
    "KorvaEngine.BoxCollider2D::INTERNAL_get_size",
    "KorvaEngine.BoxCollider2D::INTERNAL_set_size",
    // EdgeCollider2D
    "KorvaEngine.EdgeCollider2D::Reset",
    "KorvaEngine.EdgeCollider2D::get_edgeCount",
    "KorvaEngine.EdgeCollider2D::get_pointCount",
    "KorvaEngine.EdgeCollider2D::get_points",
    "KorvaEngine.EdgeCollider2D::set_points",
    // PolygonCollider2D
    "KorvaEngine.PolygonCollider2D::get_points",
    "KorvaEngine.PolygonCollider2D::set_points",
    "KorvaEngine.PolygonCollider2D::GetPath",
    "KorvaEngine.PolygonCollider2D::SetPath",
    "KorvaEngine.PolygonCollider2D::get_pathCount",
    "KorvaEngine.PolygonCollider2D::set_pathCount",
    "KorvaEngine.PolygonCollider2D::GetTotalPointCount",
    "KorvaEngine.PolygonCollider2D::INTERNAL_CALL_CreatePrimitive",
    // Joint2D
    "KorvaEngine.Joint2D::get_connectedBody",
    "KorvaEngine.Joint2D::set_connectedBody",
    "KorvaEngine.Joint2D::get_collideConnected",
    "KorvaEngine.Joint2D::set_collideConnected",
    // SpringJoint2D
    "KorvaEngine.SpringJoint2D::INTERNAL_get_anchor",
    "KorvaEngine.SpringJoint2D::INTERNAL_set_anchor",
    "KorvaEngine.SpringJoint2D::INTERNAL_get_connectedAnchor",
    "KorvaEngine.SpringJoint2D::INTERNAL_set_connectedAnchor",
    "KorvaEngine.SpringJoint2D::get_distance",
    "KorvaEngine.SpringJoint2D::set_distance",
    "KorvaEngine.SpringJoint2D::get_dampingRatio",
    "KorvaEngine.SpringJoint2D::set_dampingRatio",
    "KorvaEngine.SpringJoint2D::get_frequency",
    "KorvaEngine.SpringJoint2D::set_frequency",
    // DistanceJoint2D
    "KorvaEngine.DistanceJoint2D::INTERNAL_get_anchor",
    "KorvaEngine.DistanceJoint2D::INTERNAL_set_anchor",
    "KorvaEngine.DistanceJoint2D::INTERNAL_get_connectedAnchor",
    "KorvaEngine.DistanceJoint2D::INTERNAL_set_connectedAnchor",
    "KorvaEngine.DistanceJoint2D::get_distance",
    "KorvaEngine.DistanceJoint2D::set_distance",
    // HingeJoint2D
    "KorvaEngine.HingeJoint2D::INTERNAL_get_anchor",
    "KorvaEngine.HingeJoint2D::INTERNAL_set_anchor",
    "KorvaEngine.HingeJoint2D::INTERNAL_get_connectedAnchor",
    "KorvaEngine.HingeJoint2D::INTERNAL_set_connectedAnchor",
    "KorvaEngine.HingeJoint2D::get_useMotor",
    "KorvaEngine.HingeJoint2D::set_useMotor",
    "KorvaEngine.HingeJoint2D::get_useLimits",
    "KorvaEngine.HingeJoint2D::set_useLimits",
    "KorvaEngine.HingeJoint2D::get_motor",
    "KorvaEngine.HingeJoint2D::set_motor",
    "KorvaEngine.HingeJoint2D::get_limits",
    "KorvaEngine.HingeJoint2D::set_limits",
    // SliderJoint2D
    "KorvaEngine.SliderJoint2D::INTERNAL_get_anchor",
    "KorvaEngine.SliderJoint2D::INTERNAL_set_anchor",
    "KorvaEngine.SliderJoint2D::INTERNAL_get_connectedAnchor",
    "KorvaEngine.SliderJoint2D::INTERNAL_set_connectedAnchor",
    "KorvaEngine.SliderJoint2D::get_angle",
    "KorvaEngine.SliderJoint2D::set_angle",
    "KorvaEngine.SliderJoint2D::get_useMotor",
    "KorvaEngine.SliderJoint2D::set_useMotor",
    "KorvaEngine.SliderJoint2D::get_useLimits",
    "KorvaEngine.SliderJoint2D::set_useLimits",
    "KorvaEngine.SliderJoint2D::get_motor",
    "KorvaEngine.SliderJoint2D::set_motor",
    "KorvaEngine.SliderJoint2D::get_limits",
    "KorvaEngine.SliderJoint2D::set_limits",
    // PhysicsMaterial2D
    "KorvaEngine.PhysicsMaterial2D::Internal_Create",
    "KorvaEngine.PhysicsMaterial2D::get_friction",
    "KorvaEngine.PhysicsMaterial2D::set_friction",
    "KorvaEngine.PhysicsMaterial2D::get_bounciness",
    "KorvaEngine.PhysicsMaterial2D::set_bounciness",
};

// The casts drop the functions' types, so a wrong pairing or a changed signature still compiles
// and shows up only when a script makes the call. Add an entry at the same place here and in the
// name table. The anchor templates are named with their class, which gives each joint its own
// function under its own name: get_anchor for SpringJoint2D looks up a spring, and for
// HingeJoint2D a hinge.
const void* const s_Physics2D_IcallFuncs[] = {
    // Physics2D
    reinterpret_cast<const void*>(&Physics2D_Get_Custom_PropVelocityIterations),
    reinterpret_cast<const void*>(&Physics2D_Set_Custom_PropVelocityIterations),
    reinterpret_cast<const void*>(&Physics2D_Get_Custom_PropPositionIterations),
    reinterpret_cast<const void*>(&Physics2D_Set_Custom_PropPositionIterations),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_get_gravity),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_set_gravity),
    reinterpret_cast<const void*>(&Physics2D_Get_Custom_PropRaycastsHitTriggers),
    reinterpret_cast<const void*>(&Physics2D_Set_Custom_PropRaycastsHitTriggers),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_IgnoreLayerCollision),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_GetIgnoreLayerCollision),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_Internal_Linecast),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_LinecastAll),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_Internal_GetRayIntersection),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircle),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleAll),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_OverlapArea),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaAll),
    reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaNonAlloc),
    // Rigidbody2D
    reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_get_velocity),
    reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_set_velocity),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropAngularVelocity),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropAngularVelocity),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropDrag),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropDrag),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropAngularDrag),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropAngularDrag),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropGravityScale),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropGravityScale),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropIsKinematic),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropIsKinematic),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropFixedAngle),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropFixedAngle),
    reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_IsSleeping),
    reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_IsAwake),
    reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_Sleep),
    reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_WakeUp),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropInterpolation),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropInterpolation),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropSleepMode),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropSleepMode),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropCollisionDetectionMode),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropCollisionDetectionMode),
    reinterpret_cast<const void*>(&Rigidbody2D_Get_Custom_PropMass),
    reinterpret_cast<const void*>(&Rigidbody2D_Set_Custom_PropMass),
    reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce),
    reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_AddTorque),
    reinterpret_cast<const void*>(&Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition),
    // Collider2D
    reinterpret_cast<const void*>(&Collider2D_Get_Custom_PropIsTrigger),
    reinterpret_cast<const void*>(&Collider2D_Set_Custom_PropIsTrigger),
    reinterpret_cast<const void*>(&Collider2D_Get_Custom_PropAttachedRigidbody),
    reinterpret_cast<const void*>(&Collider2D_Get_Custom_PropShapeCount),
    reinterpret_cast<const void*>(&Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint),
    reinterpret_cast<const void*>(&Collider2D_Get_Custom_PropSharedMaterial),
    reinterpret_cast<const void*>(&Collider2D_Set_Custom_PropSharedMaterial),
    // CircleCollider2D
    reinterpret_cast<const void*>(&CircleCollider2D_CUSTOM_INTERNAL_get_center),
    reinterpret_cast<const void*>(&CircleCollider2D_CUSTOM_INTERNAL_set_center),
    reinterpret_cast<const void*>(&CircleCollider2D_Get_Custom_PropRadius),
    reinterpret_cast<const void*>(&CircleCollider2D_Set_Custom_PropRadius),
    // BoxCollider2D
    reinterpret_cast<const void*>(&BoxCollider2D_CUSTOM_INTERNAL_get_center),
    reinterpret_cast<const void*>(&BoxCollider2D_CUSTOM_INTERNAL_set_center),
    reinterpret_cast<const void*>(&BoxCollider2D_CUSTOM_INTERNAL_get_size),
    reinterpret_cast<const void*>(&BoxCollider2D_CUSTOM_INTERNAL_set_size),
    // EdgeCollider2D
    reinterpret_cast<const void*>(&EdgeCollider2D_CUSTOM_Reset),
    reinterpret_cast<const void*>(&EdgeCollider2D_Get_Custom_PropEdgeCount),
    reinterpret_cast<const void*>(&EdgeCollider2D_Get_Custom_PropPointCount),
    reinterpret_cast<const void*>(&EdgeCollider2D_Get_Custom_PropPoints),
    reinterpret_cast<const void*>(&EdgeCollider2D_Set_Custom_PropPoints),
    // PolygonCollider2D
    reinterpret_cast<const void*>(&PolygonCollider2D_Get_Custom_PropPoints),
    reinterpret_cast<const void*>(&PolygonCollider2D_Set_Custom_PropPoints),
    reinterpret_cast<const void*>(&PolygonCollider2D_CUSTOM_GetPath),
    reinterpret_cast<const void*>(&PolygonCollider2D_CUSTOM_SetPath),
    reinterpret_cast<const void*>(&PolygonCollider2D_Get_Custom_PropPathCount),
    reinterpret_cast<const void*>(&PolygonCollider2D_Set_Custom_PropPathCount),
    reinterpret_cast<const void*>(&PolygonCollider2D_CUSTOM_GetTotalPointCount),
    reinterpret_cast<const void*>(&PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive),
    // Joint2D
    reinterpret_cast<const void*>(&Joint2D_Get_Custom_PropConnectedBody),
    reinterpret_cast<const void*>(&Joint2D_Set_Custom_PropConnectedBody),
    reinterpret_cast<const void*>(&Joint2D_Get_Custom_PropCollideConnected),
    reinterpret_cast<const void*>(&Joint2D_Set_Custom_PropCollideConnected),
    // SpringJoint2D
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_get_anchor<SpringJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_set_anchor<SpringJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_get_connectedAnchor<SpringJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_set_connectedAnchor<SpringJoint2D>),
    reinterpret_cast<const void*>(&SpringJoint2D_Get_Custom_PropDistance),
    reinterpret_cast<const void*>(&SpringJoint2D_Set_Custom_PropDistance),
    reinterpret_cast<const void*>(&SpringJoint2D_Get_Custom_PropDampingRatio),
    reinterpret_cast<const void*>(&SpringJoint2D_Set_Custom_PropDampingRatio),
    reinterpret_cast<const void*>(&SpringJoint2D_Get_Custom_PropFrequency),
    reinterpret_cast<const void*>(&SpringJoint2D_Set_Custom_PropFrequency),
    // DistanceJoint2D
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_get_anchor<DistanceJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_set_anchor<DistanceJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_get_connectedAnchor<DistanceJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_set_connectedAnchor<DistanceJoint2D>),
    reinterpret_cast<const void*>(&DistanceJoint2D_Get_Custom_PropDistance),
    reinterpret_cast<const void*>(&DistanceJoint2D_Set_Custom_PropDistance),
    // HingeJoint2D
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_get_anchor<HingeJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_set_anchor<HingeJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_get_connectedAnchor<HingeJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_set_connectedAnchor<HingeJoint2D>),
    reinterpret_cast<const void*>(&HingeJoint2D_Get_Custom_PropUseMotor),
    reinterpret_cast<const void*>(&HingeJoint2D_Set_Custom_PropUseMotor),
    reinterpret_cast<const void*>(&HingeJoint2D_Get_Custom_PropUseLimits),
    reinterpret_cast<const void*>(&HingeJoint2D_Set_Custom_PropUseLimits),
    reinterpret_cast<const void*>(&HingeJoint2D_Get_Custom_PropMotor),
    reinterpret_cast<const void*>(&HingeJoint2D_Set_Custom_PropMotor),
    reinterpret_cast<const void*>(&HingeJoint2D_Get_Custom_PropLimits),
    reinterpret_cast<const void*>(&HingeJoint2D_Set_Custom_PropLimits),
    // SliderJoint2D
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_get_anchor<SliderJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_set_anchor<SliderJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_get_connectedAnchor<SliderJoint2D>),
    reinterpret_cast<const void*>(&Joint2D_CUSTOM_INTERNAL_set_connectedAnchor<SliderJoint2D>),
    reinterpret_cast<const void*>(&SliderJoint2D_Get_Custom_PropAngle),
    reinterpret_cast<const void*>(&SliderJoint2D_Set_Custom_PropAngle),
    reinterpret_cast<const void*>(&SliderJoint2D_Get_Custom_PropUseMotor),
    reinterpret_cast<const void*>(&SliderJoint2D_Set_Custom_PropUseMotor),
    reinterpret_cast<const void*>(&SliderJoint2D_Get_Custom_PropUseLimits),
    reinterpret_cast<const void*>(&SliderJoint2D_Set_Custom_PropUseLimits),
    reinterpret_cast<const void*>(&SliderJoint2D_Get_Custom_PropMotor),
    reinterpret_cast<const void*>(&SliderJoint2D_Set_Custom_PropMotor),
    reinterpret_cast<const void*>(&SliderJoint2D_Get_Custom_PropLimits),
    reinterpret_cast<const void*>(&SliderJoint2D_Set_Custom_PropLimits),
    // PhysicsMaterial2D
    reinterpret_cast<const void*>(&PhysicsMaterial2D_CUSTOM_Internal_Create),
    reinterpret_cast<const void*>(&PhysicsMaterial2D_Get_Custom_PropFriction),
    reinterpret_cast<const void*>(&PhysicsMaterial2D_Set_Custom_PropFriction),
    reinterpret_cast<const void*>(&PhysicsMaterial2D_Get_Custom_PropBounciness),
    reinterpret_cast<const void*>(&PhysicsMaterial2D_Set_Custom_PropBounciness),
};
}

// Registers every call of the tables in one go, for all the 2D classes and not just Physics2D. It
// has to run before a script first uses one of them, because Mono finds the native function by its
// registered name.
void ExportPhysics2DBindings()
{
    // Both arrays are passed whole, names first. Their lengths have to be equal for the pairing to
    // hold.
    AddInternalCalls(s_Physics2D_IcallNames, s_Physics2D_IcallFuncs);
}

// Gives a caller the same two tables that are registered, for looking through them without
// registering anything. The pointers refer to static arrays, not copies, so they stay valid for
// the life of the program and must not be freed. Both out pointers are written unconditionally and
// so must not be null.
size_t GetPhysics2DInternalCalls(const char* const** names, const void* const** functions)
{
    *names = s_Physics2D_IcallNames;
    *functions = s_Physics2D_IcallFuncs;
    // Counts the name table, 136 entries, and lets that number stand for both. If the function
    // table were shorter, a caller going up to this count would read past its end. The division
    // works because the array itself is visible here; on the pointer handed out through names,
    // sizeof would give the size of a pointer.
    return sizeof(s_Physics2D_IcallNames) / sizeof(s_Physics2D_IcallNames[0]);
}
