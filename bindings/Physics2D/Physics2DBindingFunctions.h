// The binding functions of the 2D physics script classes, grouped by class in the order of the
// registration table (Physics2DBindings.cpp). Each is named for its member: the class, then
// "_Get_Custom_Prop" / "_Set_Custom_Prop" and the property for plain accessors, "_CUSTOM_" and the
// member for the rest. Every one checks the thread first, except Physics2D's velocity-iterations
// getter.
#pragma once

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/JointValues2D.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Declares the native ends of the script calls, whose addresses the registration table collects.
// Script objects come in as handles typed by their class, so the engine classes are needed here by
// name only. Vectors and rays travel by pointer, booleans as ScriptingBool, plain numbers and the
// joint records by value. The table keeps the addresses as untyped pointers, so the compiler does
// not compare a signature here with the script's declaration: a parameter that is added, moved or
// retyped has to change on both sides together.
class BoxCollider2D;
class DistanceJoint2D;
class HingeJoint2D;
class Joint2D;
class SliderJoint2D;
class SpringJoint2D;
class CircleCollider2D;
class Collider2D;
class EdgeCollider2D;
class PhysicsMaterial2D;
class PolygonCollider2D;
class Rigidbody2D;
// Used here through pointers only, so its layout matters just where a hit is stored.
struct ScriptingRaycastHit2D;

// Nearly every member function takes such a handle as self, by value. The exception is
// PhysicsMaterial2D's Internal_Create, whose handle is a ScriptingObjectOfType instead.
typedef ReadOnlyScriptingObjectOfType<Rigidbody2D> ScriptRigidbody2D;
typedef ReadOnlyScriptingObjectOfType<Collider2D> ScriptCollider2D;
typedef ReadOnlyScriptingObjectOfType<CircleCollider2D> ScriptCircleCollider2D;
typedef ReadOnlyScriptingObjectOfType<BoxCollider2D> ScriptBoxCollider2D;
typedef ReadOnlyScriptingObjectOfType<EdgeCollider2D> ScriptEdgeCollider2D;
typedef ReadOnlyScriptingObjectOfType<PolygonCollider2D> ScriptPolygonCollider2D;
typedef ReadOnlyScriptingObjectOfType<PhysicsMaterial2D> ScriptPhysicsMaterial2D;
typedef ReadOnlyScriptingObjectOfType<Joint2D> ScriptJoint2D;
typedef ReadOnlyScriptingObjectOfType<SpringJoint2D> ScriptSpringJoint2D;
typedef ReadOnlyScriptingObjectOfType<DistanceJoint2D> ScriptDistanceJoint2D;
typedef ReadOnlyScriptingObjectOfType<HingeJoint2D> ScriptHingeJoint2D;
typedef ReadOnlyScriptingObjectOfType<SliderJoint2D> ScriptSliderJoint2D;

// Physics2D
int Physics2D_Get_Custom_PropVelocityIterations();
// Checks the thread although its getter does not, so code off the main thread may read this
// setting but not change it.
void Physics2D_Set_Custom_PropVelocityIterations(int value);
int Physics2D_Get_Custom_PropPositionIterations();
void Physics2D_Set_Custom_PropPositionIterations(int value);
// A vector comes back through a pointer that the caller supplies, and the function itself returns
// nothing. Properties passed this way carry INTERNAL_ in their registered names.
void Physics2D_CUSTOM_INTERNAL_get_gravity(Vector2f* value);
void Physics2D_CUSTOM_INTERNAL_set_gravity(const Vector2f* value);
// ScriptingBool stands in for bool at this border: the getter answers exactly 1 or 0, and the
// setter takes any value other than 0 as true.
ScriptingBool Physics2D_Get_Custom_PropRaycastsHitTriggers();
void Physics2D_Set_Custom_PropRaycastsHitTriggers(ScriptingBool value);
void Physics2D_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, ScriptingBool ignore);
ScriptingBool Physics2D_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2);
// The single-result form of a query that yields hits. Nothing is returned: a hit is written
// through raycastHit, and without one the record keeps what the script had put there, so the
// script has to start with a record it can recognise as empty.
void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Linecast(const Vector2f* start, const Vector2f* end, int layerMask, float minDepth, float maxDepth, ScriptingRaycastHit2D* raycastHit);
// The All form has no limit on the number of results and answers with a new script array.
ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_LinecastAll(const Vector2f* start, const Vector2f* end, int layerMask, float minDepth, float maxDepth);
// The NonAlloc form fills an array the script brings. Its length is the most results the query may
// give, and the return value says how many elements were filled. A null or empty array gives 0
// without a query being made.
int Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc(const Vector2f* start, const Vector2f* end, ScriptingArrayPtr results, int layerMask, float minDepth, float maxDepth);
void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance, int layerMask, float minDepth, float maxDepth, ScriptingRaycastHit2D* raycastHit);
ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction, float distance, int layerMask, float minDepth, float maxDepth);
// The place of results differs between queries: here it stands before distance, in
// OverlapCircleNonAlloc after radius. Swapped parameters would still compile and register, so
// compare the order with the script's declaration.
int Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc(const Vector2f* origin, const Vector2f* direction, ScriptingArrayPtr results, float distance, int layerMask, float minDepth, float maxDepth);
// Takes no depth range, unlike the other queries; distance and layerMask are the only bounds a
// caller can set.
void Physics2D_CUSTOM_INTERNAL_CALL_Internal_GetRayIntersection(const Ray* ray, float distance, int layerMask, ScriptingRaycastHit2D* raycastHit);
ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll(const Ray* ray, float distance, int layerMask);
int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Ray* ray, ScriptingArrayPtr results, float distance, int layerMask);
// The single-result form for colliders returns the script object itself, so no record has to be
// passed in.
ScriptingObjectPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint(const Vector2f* point, int layerMask, float minDepth, float maxDepth);
// When nothing overlaps, the answer is an array of length 0, not null.
ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll(const Vector2f* point, int layerMask, float minDepth, float maxDepth);
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc(const Vector2f* point, ScriptingArrayPtr results, int layerMask, float minDepth, float maxDepth);
ScriptingObjectPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircle(const Vector2f* point, float radius, int layerMask, float minDepth, float maxDepth);
ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleAll(const Vector2f* point, float radius, int layerMask, float minDepth, float maxDepth);
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc(const Vector2f* point, float radius, ScriptingArrayPtr results, int layerMask, float minDepth, float maxDepth);
ScriptingObjectPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapArea(const Vector2f* pointA, const Vector2f* pointB, int layerMask, float minDepth, float maxDepth);
ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaAll(const Vector2f* pointA, const Vector2f* pointB, int layerMask, float minDepth, float maxDepth);
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaNonAlloc(const Vector2f* pointA, const Vector2f* pointB, ScriptingArrayPtr results, int layerMask, float minDepth, float maxDepth);

// Rigidbody2D
void Rigidbody2D_CUSTOM_INTERNAL_get_velocity(ScriptRigidbody2D self, Vector2f* value);
// The const tells the setter's pointer from the getter's: here the vector is read, there it is
// written.
void Rigidbody2D_CUSTOM_INTERNAL_set_velocity(ScriptRigidbody2D self, const Vector2f* value);
float Rigidbody2D_Get_Custom_PropAngularVelocity(ScriptRigidbody2D self);
void Rigidbody2D_Set_Custom_PropAngularVelocity(ScriptRigidbody2D self, float value);
float Rigidbody2D_Get_Custom_PropDrag(ScriptRigidbody2D self);
void Rigidbody2D_Set_Custom_PropDrag(ScriptRigidbody2D self, float value);
float Rigidbody2D_Get_Custom_PropAngularDrag(ScriptRigidbody2D self);
void Rigidbody2D_Set_Custom_PropAngularDrag(ScriptRigidbody2D self, float value);
float Rigidbody2D_Get_Custom_PropGravityScale(ScriptRigidbody2D self);
void Rigidbody2D_Set_Custom_PropGravityScale(ScriptRigidbody2D self, float value);
ScriptingBool Rigidbody2D_Get_Custom_PropIsKinematic(ScriptRigidbody2D self);
void Rigidbody2D_Set_Custom_PropIsKinematic(ScriptRigidbody2D self, ScriptingBool value);
ScriptingBool Rigidbody2D_Get_Custom_PropFixedAngle(ScriptRigidbody2D self);
void Rigidbody2D_Set_Custom_PropFixedAngle(ScriptRigidbody2D self, ScriptingBool value);
ScriptingBool Rigidbody2D_CUSTOM_IsSleeping(ScriptRigidbody2D self);
ScriptingBool Rigidbody2D_CUSTOM_IsAwake(ScriptRigidbody2D self);
void Rigidbody2D_CUSTOM_Sleep(ScriptRigidbody2D self);
void Rigidbody2D_CUSTOM_WakeUp(ScriptRigidbody2D self);
int Rigidbody2D_Get_Custom_PropInterpolation(ScriptRigidbody2D self);
// Interpolation, sleep mode and collision detection mode all cross as plain int, so the parameter
// type does not limit which numbers can arrive.
void Rigidbody2D_Set_Custom_PropInterpolation(ScriptRigidbody2D self, int value);
int Rigidbody2D_Get_Custom_PropSleepMode(ScriptRigidbody2D self);
void Rigidbody2D_Set_Custom_PropSleepMode(ScriptRigidbody2D self, int value);
int Rigidbody2D_Get_Custom_PropCollisionDetectionMode(ScriptRigidbody2D self);
void Rigidbody2D_Set_Custom_PropCollisionDetectionMode(ScriptRigidbody2D self, int value);
float Rigidbody2D_Get_Custom_PropMass(ScriptRigidbody2D self);
void Rigidbody2D_Set_Custom_PropMass(ScriptRigidbody2D self, float value);
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(ScriptRigidbody2D self, const Vector2f* force);
void Rigidbody2D_CUSTOM_AddTorque(ScriptRigidbody2D self, float torque);
// Calls that are not properties carry INTERNAL_CALL_ in their names when they take a vector or ray
// by pointer. AddTorque takes a single float and so goes without it.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptRigidbody2D self, const Vector2f* force, const Vector2f* position);

// Collider2D
ScriptingBool Collider2D_Get_Custom_PropIsTrigger(ScriptCollider2D self);
void Collider2D_Set_Custom_PropIsTrigger(ScriptCollider2D self, ScriptingBool value);
ScriptingObjectPtr Collider2D_Get_Custom_PropAttachedRigidbody(ScriptCollider2D self);
// Can be read but not set, like attachedRigidbody: neither has a setter here or in the table.
int Collider2D_Get_Custom_PropShapeCount(ScriptCollider2D self);
// Asks one collider, given as self, whereas Physics2D's call of the same name searches by layer
// and depth. Both are registered as INTERNAL_CALL_OverlapPoint, and the class name in front keeps
// them apart.
ScriptingBool Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint(ScriptCollider2D self, const Vector2f* point);
ScriptingObjectPtr Collider2D_Get_Custom_PropSharedMaterial(ScriptCollider2D self);
void Collider2D_Set_Custom_PropSharedMaterial(ScriptCollider2D self, ScriptPhysicsMaterial2D value);

// CircleCollider2D
void CircleCollider2D_CUSTOM_INTERNAL_get_center(ScriptCircleCollider2D self, Vector2f* value);
void CircleCollider2D_CUSTOM_INTERNAL_set_center(ScriptCircleCollider2D self, const Vector2f* value);
float CircleCollider2D_Get_Custom_PropRadius(ScriptCircleCollider2D self);
void CircleCollider2D_Set_Custom_PropRadius(ScriptCircleCollider2D self, float value);

// BoxCollider2D
void BoxCollider2D_CUSTOM_INTERNAL_get_center(ScriptBoxCollider2D self, Vector2f* value);
void BoxCollider2D_CUSTOM_INTERNAL_set_center(ScriptBoxCollider2D self, const Vector2f* value);
void BoxCollider2D_CUSTOM_INTERNAL_get_size(ScriptBoxCollider2D self, Vector2f* value);
void BoxCollider2D_CUSTOM_INTERNAL_set_size(ScriptBoxCollider2D self, const Vector2f* value);

// EdgeCollider2D
void EdgeCollider2D_CUSTOM_Reset(ScriptEdgeCollider2D self);
int EdgeCollider2D_Get_Custom_PropEdgeCount(ScriptEdgeCollider2D self);
// Neither count has a setter. A script that wants another number of points assigns a whole new
// array.
int EdgeCollider2D_Get_Custom_PropPointCount(ScriptEdgeCollider2D self);
ScriptingArrayPtr EdgeCollider2D_Get_Custom_PropPoints(ScriptEdgeCollider2D self);
// ScriptingArrayPtr does not say what the elements are, so the signature alone does not guard
// against an array of another type.
void EdgeCollider2D_Set_Custom_PropPoints(ScriptEdgeCollider2D self, ScriptingArrayPtr value);

// PolygonCollider2D
ScriptingArrayPtr PolygonCollider2D_Get_Custom_PropPoints(ScriptPolygonCollider2D self);
void PolygonCollider2D_Set_Custom_PropPoints(ScriptPolygonCollider2D self, ScriptingArrayPtr value);
ScriptingArrayPtr PolygonCollider2D_CUSTOM_GetPath(ScriptPolygonCollider2D self, int index);
void PolygonCollider2D_CUSTOM_SetPath(ScriptPolygonCollider2D self, int index, ScriptingArrayPtr points);
int PolygonCollider2D_Get_Custom_PropPathCount(ScriptPolygonCollider2D self);
// Unlike the edge collider's counts, this one can be set as well as read.
void PolygonCollider2D_Set_Custom_PropPathCount(ScriptPolygonCollider2D self, int value);
int PolygonCollider2D_CUSTOM_GetTotalPointCount(ScriptPolygonCollider2D self);
// The side count goes by value and the two vectors by pointer, the same split as in the queries.
void PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive(ScriptPolygonCollider2D self, int sides, const Vector2f* scale, const Vector2f* offset);

// Joint2D
ScriptingObjectPtr Joint2D_Get_Custom_PropConnectedBody(ScriptJoint2D self);
// Clearing the connection from a script is allowed: connectedBody then reads null, and the Box2D
// joint is tied to the ground body.
void Joint2D_Set_Custom_PropConnectedBody(ScriptJoint2D self, ScriptRigidbody2D value);
ScriptingBool Joint2D_Get_Custom_PropCollideConnected(ScriptJoint2D self);
// The value reaches the Box2D joint that is already built, not just the stored setting.
void Joint2D_Set_Custom_PropCollideConnected(ScriptJoint2D self, ScriptingBool value);

// The anchors of every joint class, each looked up as its own class: instantiated for the four.
template<class T>
void Joint2D_CUSTOM_INTERNAL_get_anchor(ReadOnlyScriptingObjectOfType<T> self, Vector2f* value);
// The bodies of these templates are not in this header. Naming one for a further joint class would
// compile, but linking would fail until it is instantiated for that class where the templates are
// defined.
template<class T>
void Joint2D_CUSTOM_INTERNAL_set_anchor(ReadOnlyScriptingObjectOfType<T> self, const Vector2f* value);
template<class T>
void Joint2D_CUSTOM_INTERNAL_get_connectedAnchor(ReadOnlyScriptingObjectOfType<T> self, Vector2f* value);
// Four anchor functions for four classes make 16 table entries, each instantiation under its own
// class name.
template<class T>
void Joint2D_CUSTOM_INTERNAL_set_connectedAnchor(ReadOnlyScriptingObjectOfType<T> self, const Vector2f* value);

// SpringJoint2D
float SpringJoint2D_Get_Custom_PropDistance(ScriptSpringJoint2D self);
// Distance belongs to the spring and the distance joint separately; Joint2D has no such call for
// them to share.
void SpringJoint2D_Set_Custom_PropDistance(ScriptSpringJoint2D self, float value);
float SpringJoint2D_Get_Custom_PropDampingRatio(ScriptSpringJoint2D self);
void SpringJoint2D_Set_Custom_PropDampingRatio(ScriptSpringJoint2D self, float value);
float SpringJoint2D_Get_Custom_PropFrequency(ScriptSpringJoint2D self);
void SpringJoint2D_Set_Custom_PropFrequency(ScriptSpringJoint2D self, float value);

// DistanceJoint2D
float DistanceJoint2D_Get_Custom_PropDistance(ScriptDistanceJoint2D self);
// Off the main thread this raises an ArgumentException and leaves the distance alone: a joint at 3
// still reads 3 afterwards.
void DistanceJoint2D_Set_Custom_PropDistance(ScriptDistanceJoint2D self, float value);

// HingeJoint2D
ScriptingBool HingeJoint2D_Get_Custom_PropUseMotor(ScriptHingeJoint2D self);
void HingeJoint2D_Set_Custom_PropUseMotor(ScriptHingeJoint2D self, ScriptingBool value);
ScriptingBool HingeJoint2D_Get_Custom_PropUseLimits(ScriptHingeJoint2D self);
void HingeJoint2D_Set_Custom_PropUseLimits(ScriptHingeJoint2D self, ScriptingBool value);
JointMotor2D HingeJoint2D_Get_Custom_PropMotor(ScriptHingeJoint2D self);
// The record crosses by value, so the C++ struct and the script struct need the same layout, two
// floats in 8 bytes.
void HingeJoint2D_Set_Custom_PropMotor(ScriptHingeJoint2D self, JointMotor2D value);
JointAngleLimits2D HingeJoint2D_Get_Custom_PropLimits(ScriptHingeJoint2D self);
// A pair whose first value is the larger reads back as it stands, for example 90 and -359.9999,
// while the Box2D joint receives the two in rising order.
void HingeJoint2D_Set_Custom_PropLimits(ScriptHingeJoint2D self, JointAngleLimits2D value);

// SliderJoint2D
float SliderJoint2D_Get_Custom_PropAngle(ScriptSliderJoint2D self);
// The stored angle is kept short of a full turn; the tests read back 359.9999 at the upper end.
void SliderJoint2D_Set_Custom_PropAngle(ScriptSliderJoint2D self, float value);
ScriptingBool SliderJoint2D_Get_Custom_PropUseMotor(ScriptSliderJoint2D self);
void SliderJoint2D_Set_Custom_PropUseMotor(ScriptSliderJoint2D self, ScriptingBool value);
ScriptingBool SliderJoint2D_Get_Custom_PropUseLimits(ScriptSliderJoint2D self);
void SliderJoint2D_Set_Custom_PropUseLimits(ScriptSliderJoint2D self, ScriptingBool value);
JointMotor2D SliderJoint2D_Get_Custom_PropMotor(ScriptSliderJoint2D self);
// Uses the same record type as the hinge's motor, so a change to JointMotor2D touches both
// classes.
void SliderJoint2D_Set_Custom_PropMotor(ScriptSliderJoint2D self, JointMotor2D value);
JointTranslationLimits2D SliderJoint2D_Get_Custom_PropLimits(ScriptSliderJoint2D self);
// This record and JointAngleLimits2D are both two floats. Mixing them up would not show as a
// difference in size, so the function name and the type have to be kept in step by hand.
void SliderJoint2D_Set_Custom_PropLimits(ScriptSliderJoint2D self, JointTranslationLimits2D value);

// PhysicsMaterial2D
void PhysicsMaterial2D_CUSTOM_Internal_Create(ScriptingObjectOfType<PhysicsMaterial2D> mat, ICallString name);
// Friction and bounciness sit on the material, which a collider refers to through sharedMaterial.
float PhysicsMaterial2D_Get_Custom_PropFriction(ScriptPhysicsMaterial2D self);
void PhysicsMaterial2D_Set_Custom_PropFriction(ScriptPhysicsMaterial2D self, float value);
float PhysicsMaterial2D_Get_Custom_PropBounciness(ScriptPhysicsMaterial2D self);
void PhysicsMaterial2D_Set_Custom_PropBounciness(ScriptPhysicsMaterial2D self, float value);
