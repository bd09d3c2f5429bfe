// The binding functions of the physics script classes, grouped by class in the order of the
// registration table (PhysicsBindings.cpp). Each is named for its member: the class, then
// "_Get_Custom_Prop" / "_Set_Custom_Prop" and the property for plain accessors, "_CUSTOM_" and
// the member for the rest. Every one checks the thread first, except Physics' INTERNAL_get_gravity.
#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Forward declarations are enough, because these types are used here only behind pointers and as
// template arguments of the typedefs. A source that dereferences a handle or reads a struct has to
// include the full definition, as PhysicMaterialBindings.cpp does with PhysicMaterial.h.
class AABB;
class BoxCollider;
class CapsuleCollider;
class CharacterController;
class CharacterJoint;
class Cloth;
class ClothRenderer;
class Collider;
class ConfigurableJoint;
class ConstantForce;
class HingeJoint;
class InteractiveCloth;
class Joint;
class Mesh;
class MeshCollider;
class PhysicMaterial;
class Ray;
class RaycastCollider;
class Rigidbody;
class SkinnedCloth;
class SphereCollider;
class SpringJoint;
class TerrainCollider;
class TerrainData;
class WheelCollider;
// The keyword has to match the one in the definition: the Microsoft compiler encodes class and
// struct differently in the mangled name of a function that takes such a pointer, so a mismatch
// can end in an unresolved symbol.
struct JointDrive;
struct JointLimits;
struct JointSpring;
// The hinge motor has its own script form because its switch is 16 bits wide there. JointDrive,
// JointLimits, JointSpring and SoftJointLimit have none: scripts lay them out as the engine does,
// in 16, 24, 12 and 16 bytes.
struct MonoJointMotor;
struct MonoWheelHit;
// Written by four functions: the ray cast and the capsule cast of Physics, the sweep test of
// Rigidbody and the ray cast of Collider. A change to its layout touches all four.
struct ScriptingRaycastHit;
struct SoftJointLimit;
struct WheelFrictionCurve;

// Handles are passed by value and lead to the native component through operator->. On a wrapper
// whose component is destroyed the script gets a NullReferenceException, as the joint tests
// expect, so the accessors in PhysicMaterialBindings.cpp use self without a null test of their
// own.
typedef ReadOnlyScriptingObjectOfType<Rigidbody> ScriptRigidbody;
// The handle for members that joint classes share. A hinge's wrapper is accepted here, which is
// how the tests reach connectedBody and breakForce on a HingeJoint.
typedef ReadOnlyScriptingObjectOfType<Joint> ScriptJoint;
typedef ReadOnlyScriptingObjectOfType<HingeJoint> ScriptHingeJoint;
typedef ReadOnlyScriptingObjectOfType<SpringJoint> ScriptSpringJoint;
typedef ReadOnlyScriptingObjectOfType<CharacterJoint> ScriptCharacterJoint;
typedef ReadOnlyScriptingObjectOfType<ConfigurableJoint> ScriptConfigurableJoint;
typedef ReadOnlyScriptingObjectOfType<ConstantForce> ScriptConstantForce;
typedef ReadOnlyScriptingObjectOfType<CharacterController> ScriptCharacterController;
// The one typedef here built on the plain ScriptingObjectOfType and not on the read-only form. The
// two are different types, so a declaration and its definition must both use this name for a
// collider.
typedef ScriptingObjectOfType<Collider> ScriptCollider;
typedef ReadOnlyScriptingObjectOfType<BoxCollider> ScriptBoxCollider;
typedef ReadOnlyScriptingObjectOfType<SphereCollider> ScriptSphereCollider;
typedef ReadOnlyScriptingObjectOfType<MeshCollider> ScriptMeshCollider;
typedef ReadOnlyScriptingObjectOfType<CapsuleCollider> ScriptCapsuleCollider;
typedef ReadOnlyScriptingObjectOfType<RaycastCollider> ScriptRaycastCollider;
// For the accessors only. The creation call below takes the plain
// ScriptingObjectOfType<PhysicMaterial>, as its script object has no native material to read yet.
typedef ReadOnlyScriptingObjectOfType<PhysicMaterial> ScriptPhysicMaterial;
typedef ReadOnlyScriptingObjectOfType<WheelCollider> ScriptWheelCollider;
typedef ReadOnlyScriptingObjectOfType<TerrainCollider> ScriptTerrainCollider;
typedef ReadOnlyScriptingObjectOfType<TerrainData> ScriptTerrainData;
// Not limited to colliders in spite of its name: the mesh setter of InteractiveCloth takes the
// same handle.
typedef ReadOnlyScriptingObjectOfType<Mesh> ScriptColliderMesh;
typedef ReadOnlyScriptingObjectOfType<Cloth> ScriptCloth;
typedef ReadOnlyScriptingObjectOfType<InteractiveCloth> ScriptInteractiveCloth;
typedef ReadOnlyScriptingObjectOfType<SkinnedCloth> ScriptSkinnedCloth;
typedef ReadOnlyScriptingObjectOfType<ClothRenderer> ScriptClothRenderer;

// Physics
void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value);
// Vectors and quaternions come in through const pointers throughout this header; they are never
// arguments by value.
void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f* value);
// Numbers, flags and script objects have plain accessors, where the value itself is the argument
// or the result. The property is capitalised after "Prop" but not in the script:
// PropDynamicFriction belongs to get_dynamicFriction.
float Physics_Get_Custom_PropMinPenetrationForPenalty();
void Physics_Set_Custom_PropMinPenetrationForPenalty(float value);
float Physics_Get_Custom_PropBounceThreshold();
void Physics_Set_Custom_PropBounceThreshold(float value);
// This pair and the next three (sleepAngularVelocity, maxAngularVelocity, solverIterationCount)
// are the settings of Physics as a whole. Rigidbody has properties with the same four names, told
// apart here by the class prefix and the self argument.
float Physics_Get_Custom_PropSleepVelocity();
void Physics_Set_Custom_PropSleepVelocity(float value);
float Physics_Get_Custom_PropSleepAngularVelocity();
void Physics_Set_Custom_PropSleepAngularVelocity(float value);
float Physics_Get_Custom_PropMaxAngularVelocity();
void Physics_Set_Custom_PropMaxAngularVelocity(float value);
int Physics_Get_Custom_PropSolverIterationCount();
void Physics_Set_Custom_PropSolverIterationCount(int value);
// The answer comes in two parts: the returned flag tells whether there was a hit, and the details
// go out through hit. Internal_RaycastTest below takes the same inputs without hit, for callers
// that need the flag alone.
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, ScriptingRaycastHit* hit, float distance, int layerMask);
// hit stands between direction and distance, while CapsuleCastAll, which has no hit, goes straight
// from direction to distance. Keep this in mind when copying an argument list from one to the
// other.
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f* point1, const Vector3f* point2, float radius, const Vector3f* direction,
    ScriptingRaycastHit* hit, float distance, int layerMask);
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask);
// The "All" forms return a script array in place of a flag and one hit, since the number of
// results is not known to the caller beforehand.
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask);
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, int layerMask);
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius, const Vector3f* direction,
    float distance, int layerMask);
// Takes the same arguments as OverlapSphere but answers with a flag, so a script that needs no
// list of colliders gets no array.
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f* position, float radius, int layerMask);
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f* start, const Vector3f* end, float radius, int layerMask);
// A setting like the ones at the top, yet it stands after the queries. The place follows the
// registration table, so leave it here unless the table changes too.
float Physics_Get_Custom_PropPenetrationPenaltyForce();
void Physics_Set_Custom_PropPenetrationPenaltyForce(float value);
// ignore is the wanted state and not a toggle: the same call with false undoes what a call with
// true asked for.
void Physics_CUSTOM_IgnoreCollision(ScriptCollider collider1, ScriptCollider collider2, ScriptingBool ignore);
// Each layer is given by its number, unlike layerMask in the queries above, which selects a set of
// layers.
void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, ScriptingBool ignore);
ScriptingBool Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2);

// Rigidbody
void Rigidbody_CUSTOM_INTERNAL_get_velocity(ScriptRigidbody self, Vector3f* value);
// The pattern for a property that is a struct: the getter returns nothing and writes to *value,
// the setter reads from a const pointer. The caller owns the storage in both directions.
void Rigidbody_CUSTOM_INTERNAL_set_velocity(ScriptRigidbody self, const Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(ScriptRigidbody self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(ScriptRigidbody self, const Vector3f* value);
float Rigidbody_Get_Custom_PropDrag(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropDrag(ScriptRigidbody self, float value);
float Rigidbody_Get_Custom_PropAngularDrag(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropAngularDrag(ScriptRigidbody self, float value);
float Rigidbody_Get_Custom_PropMass(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropMass(ScriptRigidbody self, float value);
// Flags cross as ScriptingBool and not as C++ bool, in arguments and in results alike; a new flag
// in this header should follow suit.
ScriptingBool Rigidbody_Get_Custom_PropUseGravity(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropUseGravity(ScriptRigidbody self, ScriptingBool value);
ScriptingBool Rigidbody_Get_Custom_PropIsKinematic(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropIsKinematic(ScriptRigidbody self, ScriptingBool value);
ScriptingBool Rigidbody_Get_Custom_PropFreezeRotation(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropFreezeRotation(ScriptRigidbody self, ScriptingBool value);
// Crosses as a plain int, like collisionDetectionMode and interpolation further down. The
// signature sets no range, so rules about valid values have to be kept behind it.
int Rigidbody_Get_Custom_PropConstraints(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropConstraints(ScriptRigidbody self, int value);
void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(ScriptRigidbody self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(ScriptRigidbody self, const Vector3f* value);
// The rotation stands before the tensor itself. The tensor has only three components because it is
// given along its principal axes, and this quaternion is what orients those axes.
void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(ScriptRigidbody self, Quaternionf* value);
void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(ScriptRigidbody self, const Quaternionf* value);
void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(ScriptRigidbody self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(ScriptRigidbody self, const Vector3f* value);
ScriptingBool Rigidbody_Get_Custom_PropDetectCollisions(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropDetectCollisions(ScriptRigidbody self, ScriptingBool value);
ScriptingBool Rigidbody_Get_Custom_PropUseConeFriction(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropUseConeFriction(ScriptRigidbody self, ScriptingBool value);
void Rigidbody_CUSTOM_INTERNAL_get_position(ScriptRigidbody self, Vector3f* value);
// Has the same signature as MovePosition further down, as set_rotation has with MoveRotation. The
// compiler will not notice if one is registered in place of the other.
void Rigidbody_CUSTOM_INTERNAL_set_position(ScriptRigidbody self, const Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_get_rotation(ScriptRigidbody self, Quaternionf* value);
void Rigidbody_CUSTOM_INTERNAL_set_rotation(ScriptRigidbody self, const Quaternionf* value);
int Rigidbody_Get_Custom_PropSolverIterationCount(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropSolverIterationCount(ScriptRigidbody self, int value);
float Rigidbody_Get_Custom_PropSleepVelocity(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropSleepVelocity(ScriptRigidbody self, float value);
float Rigidbody_Get_Custom_PropSleepAngularVelocity(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropSleepAngularVelocity(ScriptRigidbody self, float value);
float Rigidbody_Get_Custom_PropMaxAngularVelocity(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropMaxAngularVelocity(ScriptRigidbody self, float value);
// INTERNAL_CALL_ marks a method, INTERNAL_get_ and INTERNAL_set_ the halves of a property. The
// prefix cannot be derived from the arguments: SetDensity and Sleep pass no struct and have it,
// while WheelCollider's GetGroundHit passes one and does not.
void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(ScriptRigidbody self, float density);
int Rigidbody_Get_Custom_PropCollisionDetectionMode(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropCollisionDetectionMode(ScriptRigidbody self, int value);
// This function and the next three have identical argument types. Force or torque, and relative or
// not, is told by the name alone.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptRigidbody self, const Vector3f* force, int mode);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(ScriptRigidbody self, const Vector3f* force, int mode);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(ScriptRigidbody self, const Vector3f* torque, int mode);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(ScriptRigidbody self, const Vector3f* torque, int mode);
// force comes before position. Both are const Vector3f*, so swapped arguments would compile
// without a warning.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptRigidbody self, const Vector3f* force, const Vector3f* position, int mode);
// The force is a single number here, because its direction depends on where the body lies from
// explosionPosition. mode stays the last argument, as in the other force functions.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(ScriptRigidbody self, float explosionForce, const Vector3f* explosionPosition, float explosionRadius,
    float upwardsModifier, int mode);
// Methods that yield a vector return it by value, unlike the property getters, which write through
// a pointer. The two point velocities below and Collider's function of the same name do likewise.
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptRigidbody self, const Vector3f* position);
// Expects a point relative to the body, while GetPointVelocity expects a world position. The types
// are the same, so a point in the wrong space gives a wrong velocity and no error.
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(ScriptRigidbody self, const Vector3f* relativePoint);
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(ScriptRigidbody self, const Vector3f* worldPoint);
// Getter only. Scripts move the centre of mass through centerOfMass above, which has both halves.
void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(ScriptRigidbody self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptRigidbody self, const Vector3f* position);
void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptRigidbody self, const Quaternionf* rotation);
int Rigidbody_Get_Custom_PropInterpolation(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropInterpolation(ScriptRigidbody self, int value);
void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(ScriptRigidbody self);
ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(ScriptRigidbody self);
void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(ScriptRigidbody self);
// The body itself is what is swept, so there is no origin or shape argument as in the Physics
// casts, and no layerMask either. The result is split as there, into a flag and hit.
ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(ScriptRigidbody self, const Vector3f* direction, ScriptingRaycastHit* hit, float distance);
ScriptingArrayPtr Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(ScriptRigidbody self, const Vector3f* direction, float distance);

// Joint
ScriptingObjectPtr Joint_Get_Custom_PropConnectedBody(ScriptJoint self);
// value is not handled like self. Null is a valid argument and stores ID 0, and a wrapper whose ID
// names something other than a body is stored as it comes and later reads as null. Raising an
// exception for either would break the joint tests.
void Joint_Set_Custom_PropConnectedBody(ScriptJoint self, ScriptRigidbody value);
void Joint_CUSTOM_INTERNAL_get_axis(ScriptJoint self, Vector3f* value);
void Joint_CUSTOM_INTERNAL_set_axis(ScriptJoint self, const Vector3f* value);
void Joint_CUSTOM_INTERNAL_get_anchor(ScriptJoint self, Vector3f* value);
void Joint_CUSTOM_INTERNAL_set_anchor(ScriptJoint self, const Vector3f* value);
void Joint_CUSTOM_INTERNAL_get_connectedAnchor(ScriptJoint self, Vector3f* value);
// Mirrors the anchor pair above for the connected side. The four vector pairs of this group differ
// only in name, so check which one a call is meant for.
void Joint_CUSTOM_INTERNAL_set_connectedAnchor(ScriptJoint self, const Vector3f* value);
ScriptingBool Joint_Get_Custom_PropAutoConfigureConnectedAnchor(ScriptJoint self);
void Joint_Set_Custom_PropAutoConfigureConnectedAnchor(ScriptJoint self, ScriptingBool value);
float Joint_Get_Custom_PropBreakForce(ScriptJoint self);
// Shared by the joint classes, so the wrapper that arrives may be that of a hinge. On a destroyed
// joint the getter raises a NullReferenceException like the hinge's own members.
void Joint_Set_Custom_PropBreakForce(ScriptJoint self, float value);
float Joint_Get_Custom_PropBreakTorque(ScriptJoint self);
void Joint_Set_Custom_PropBreakTorque(ScriptJoint self, float value);

// HingeJoint
void HingeJoint_CUSTOM_INTERNAL_get_motor(ScriptHingeJoint self, MonoJointMotor* value);
// value points to ten bytes, not to a native motor. The switch is widened with its sign, so 0xFFFF
// is stored as -1. The getter has to narrow it again and write ten bytes at most: with a 32-bit
// switch the motor takes 4 + 4 + 4 = 12, two bytes past the end of the script's struct.
void HingeJoint_CUSTOM_INTERNAL_set_motor(ScriptHingeJoint self, const MonoJointMotor* value);
void HingeJoint_CUSTOM_INTERNAL_get_limits(ScriptHingeJoint self, JointLimits* value);
// The limits are kept as given, even beyond a full turn: a range from -400 to 720 must read back
// unchanged.
void HingeJoint_CUSTOM_INTERNAL_set_limits(ScriptHingeJoint self, const JointLimits* value);
// JointSpring is also the type of WheelCollider's suspensionSpring, so a change to its 12 bytes
// (spring, damper, targetPosition) affects both classes.
void HingeJoint_CUSTOM_INTERNAL_get_spring(ScriptHingeJoint self, JointSpring* value);
void HingeJoint_CUSTOM_INTERNAL_set_spring(ScriptHingeJoint self, const JointSpring* value);
// Motor, limits and spring each have a switch of their own besides their values, so setting the
// values and turning the feature on are two separate calls.
ScriptingBool HingeJoint_Get_Custom_PropUseMotor(ScriptHingeJoint self);
void HingeJoint_Set_Custom_PropUseMotor(ScriptHingeJoint self, ScriptingBool value);
ScriptingBool HingeJoint_Get_Custom_PropUseLimits(ScriptHingeJoint self);
void HingeJoint_Set_Custom_PropUseLimits(ScriptHingeJoint self, ScriptingBool value);
ScriptingBool HingeJoint_Get_Custom_PropUseSpring(ScriptHingeJoint self);
void HingeJoint_Set_Custom_PropUseSpring(ScriptHingeJoint self, ScriptingBool value);
// Velocity and angle are state that scripts can only read, hence no setters. For an inactive hinge
// both must read 0 and not raise an error.
float HingeJoint_Get_Custom_PropVelocity(ScriptHingeJoint self);
float HingeJoint_Get_Custom_PropAngle(ScriptHingeJoint self);

// SpringJoint
float SpringJoint_Get_Custom_PropSpring(ScriptSpringJoint self);
// A single float here, whereas the hinge's property of the same name is a whole JointSpring; the
// damper has its own pair below.
void SpringJoint_Set_Custom_PropSpring(ScriptSpringJoint self, float value);
float SpringJoint_Get_Custom_PropDamper(ScriptSpringJoint self);
void SpringJoint_Set_Custom_PropDamper(ScriptSpringJoint self, float value);
float SpringJoint_Get_Custom_PropMinDistance(ScriptSpringJoint self);
// The two distances are set one at a time, so a pair of calls can pass through a crossed range:
// going from 1..2 to 5..6 with the minimum first asks for 5..2 in between.
void SpringJoint_Set_Custom_PropMinDistance(ScriptSpringJoint self, float value);
float SpringJoint_Get_Custom_PropMaxDistance(ScriptSpringJoint self);
void SpringJoint_Set_Custom_PropMaxDistance(ScriptSpringJoint self, float value);

// CharacterJoint
void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(ScriptCharacterJoint self, Vector3f* value);
// Only the swing axis is declared for this class; the main axis is reached through the Joint
// functions above.
void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(ScriptCharacterJoint self, const Vector3f* value);
void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(ScriptCharacterJoint self, SoftJointLimit* value);
// The four limits of this joint share one type and one signature. Each is 16 bytes: the limit, its
// bounciness, spring and damper, in that order.
void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(ScriptCharacterJoint self, const SoftJointLimit* value);
void CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit(ScriptCharacterJoint self, SoftJointLimit* value);
void CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit(ScriptCharacterJoint self, const SoftJointLimit* value);
void CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit(ScriptCharacterJoint self, SoftJointLimit* value);
void CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit(ScriptCharacterJoint self, const SoftJointLimit* value);
void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(ScriptCharacterJoint self, SoftJointLimit* value);
void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(ScriptCharacterJoint self, const SoftJointLimit* value);
void CharacterJoint_CUSTOM_INTERNAL_get_targetRotation(ScriptCharacterJoint self, Quaternionf* value);
// ConfigurableJoint has a targetRotation and a targetAngularVelocity too. They need functions of
// their own, because the handle type is part of the signature.
void CharacterJoint_CUSTOM_INTERNAL_set_targetRotation(ScriptCharacterJoint self, const Quaternionf* value);
void CharacterJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(ScriptCharacterJoint self, Vector3f* value);
void CharacterJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(ScriptCharacterJoint self, const Vector3f* value);
void CharacterJoint_CUSTOM_INTERNAL_get_rotationDrive(ScriptCharacterJoint self, JointDrive* value);
// A drive is passed whole, with its mode first and then spring, damper and maximum force. A script
// that changes one field reads the drive, edits its copy and sets it again.
void CharacterJoint_CUSTOM_INTERNAL_set_rotationDrive(ScriptCharacterJoint self, const JointDrive* value);

// ConfigurableJoint
void ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis(ScriptConfigurableJoint self, Vector3f* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis(ScriptConfigurableJoint self, const Vector3f* value);
int ConfigurableJoint_Get_Custom_PropXMotion(ScriptConfigurableJoint self);
// The six motions, three linear and three angular, cross as plain ints. A number out of range is
// not refused at this point: the tests expect an xMotion of 7 to read back as 7, and it is the
// physics kit that rejects it when the joint is rebuilt.
void ConfigurableJoint_Set_Custom_PropXMotion(ScriptConfigurableJoint self, int value);
int ConfigurableJoint_Get_Custom_PropYMotion(ScriptConfigurableJoint self);
void ConfigurableJoint_Set_Custom_PropYMotion(ScriptConfigurableJoint self, int value);
int ConfigurableJoint_Get_Custom_PropZMotion(ScriptConfigurableJoint self);
void ConfigurableJoint_Set_Custom_PropZMotion(ScriptConfigurableJoint self, int value);
int ConfigurableJoint_Get_Custom_PropAngularXMotion(ScriptConfigurableJoint self);
void ConfigurableJoint_Set_Custom_PropAngularXMotion(ScriptConfigurableJoint self, int value);
int ConfigurableJoint_Get_Custom_PropAngularYMotion(ScriptConfigurableJoint self);
void ConfigurableJoint_Set_Custom_PropAngularYMotion(ScriptConfigurableJoint self, int value);
int ConfigurableJoint_Get_Custom_PropAngularZMotion(ScriptConfigurableJoint self);
void ConfigurableJoint_Set_Custom_PropAngularZMotion(ScriptConfigurableJoint self, int value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit(ScriptConfigurableJoint self, SoftJointLimit* value);
// Linear movement has one limit for its three axes. Rotation is finer: X has a low and a high
// limit, Y and Z have one each.
void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit(ScriptConfigurableJoint self, const SoftJointLimit* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit(ScriptConfigurableJoint self, SoftJointLimit* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit(ScriptConfigurableJoint self, const SoftJointLimit* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit(ScriptConfigurableJoint self, SoftJointLimit* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit(ScriptConfigurableJoint self, const SoftJointLimit* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit(ScriptConfigurableJoint self, SoftJointLimit* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit(ScriptConfigurableJoint self, const SoftJointLimit* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit(ScriptConfigurableJoint self, SoftJointLimit* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit(ScriptConfigurableJoint self, const SoftJointLimit* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition(ScriptConfigurableJoint self, Vector3f* value);
// Target position and target velocity are one vector each, while the drives below are set axis by
// axis.
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition(ScriptConfigurableJoint self, const Vector3f* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity(ScriptConfigurableJoint self, Vector3f* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity(ScriptConfigurableJoint self, const Vector3f* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive(ScriptConfigurableJoint self, JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive(ScriptConfigurableJoint self, const JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive(ScriptConfigurableJoint self, JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive(ScriptConfigurableJoint self, const JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive(ScriptConfigurableJoint self, JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive(ScriptConfigurableJoint self, const JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation(ScriptConfigurableJoint self, Quaternionf* value);
// While there is no kit joint, as on a deactivated object, the quaternion must be stored
// untouched: 0,2,0,0 reads back as 0,2,0,0 and is not normalised.
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation(ScriptConfigurableJoint self, const Quaternionf* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(ScriptConfigurableJoint self, Vector3f* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(ScriptConfigurableJoint self, const Vector3f* value);
int ConfigurableJoint_Get_Custom_PropRotationDriveMode(ScriptConfigurableJoint self);
void ConfigurableJoint_Set_Custom_PropRotationDriveMode(ScriptConfigurableJoint self, int value);
// The angular drives are grouped unlike the linear ones: one for X, one shared by Y and Z, and a
// slerp drive, against one each for x, y and z.
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive(ScriptConfigurableJoint self, JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive(ScriptConfigurableJoint self, const JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive(ScriptConfigurableJoint self, JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive(ScriptConfigurableJoint self, const JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive(ScriptConfigurableJoint self, JointDrive* value);
void ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive(ScriptConfigurableJoint self, const JointDrive* value);
int ConfigurableJoint_Get_Custom_PropProjectionMode(ScriptConfigurableJoint self);
// Projection is spread over three calls, the mode as an int and the distance and angle as floats,
// so a script that changes them together goes through intermediate settings.
void ConfigurableJoint_Set_Custom_PropProjectionMode(ScriptConfigurableJoint self, int value);
float ConfigurableJoint_Get_Custom_PropProjectionDistance(ScriptConfigurableJoint self);
void ConfigurableJoint_Set_Custom_PropProjectionDistance(ScriptConfigurableJoint self, float value);
float ConfigurableJoint_Get_Custom_PropProjectionAngle(ScriptConfigurableJoint self);
void ConfigurableJoint_Set_Custom_PropProjectionAngle(ScriptConfigurableJoint self, float value);
ScriptingBool ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace(ScriptConfigurableJoint self);
void ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace(ScriptConfigurableJoint self, ScriptingBool value);
ScriptingBool ConfigurableJoint_Get_Custom_PropSwapBodies(ScriptConfigurableJoint self);
// Has to rebuild the kit joint even if the flag already has this value; an early return on an
// equal value would fail the joint tests. An NxJoint pointer taken before the call must not be
// used after it.
void ConfigurableJoint_Set_Custom_PropSwapBodies(ScriptConfigurableJoint self, ScriptingBool value);

// ConstantForce
void ConstantForce_CUSTOM_INTERNAL_get_force(ScriptConstantForce self, Vector3f* value);
// Force and torque each have a relative twin below with the same signature, so the four setters
// can be mixed up without the compiler noticing.
void ConstantForce_CUSTOM_INTERNAL_set_force(ScriptConstantForce self, const Vector3f* value);
void ConstantForce_CUSTOM_INTERNAL_get_relativeForce(ScriptConstantForce self, Vector3f* value);
void ConstantForce_CUSTOM_INTERNAL_set_relativeForce(ScriptConstantForce self, const Vector3f* value);
void ConstantForce_CUSTOM_INTERNAL_get_torque(ScriptConstantForce self, Vector3f* value);
void ConstantForce_CUSTOM_INTERNAL_set_torque(ScriptConstantForce self, const Vector3f* value);
void ConstantForce_CUSTOM_INTERNAL_get_relativeTorque(ScriptConstantForce self, Vector3f* value);
void ConstantForce_CUSTOM_INTERNAL_set_relativeTorque(ScriptConstantForce self, const Vector3f* value);

// Collider
ScriptingBool Collider_Get_Custom_PropEnabled(ScriptCollider self);
void Collider_Set_Custom_PropEnabled(ScriptCollider self, ScriptingBool value);
// Getter only. Script objects go out as a ScriptingObjectPtr without a static type, whereas
// arguments come in as typed handles such as ScriptPhysicMaterial.
ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptCollider self);
ScriptingBool Collider_Get_Custom_PropIsTrigger(ScriptCollider self);
void Collider_Set_Custom_PropIsTrigger(ScriptCollider self, ScriptingBool value);
ScriptingObjectPtr Collider_Get_Custom_PropMaterial(ScriptCollider self);
// A script can assign null here, so value may stand for no material, unlike self, which has to
// lead to a collider. The same goes for sharedMaterial below, which has the same signature.
void Collider_Set_Custom_PropMaterial(ScriptCollider self, ScriptPhysicMaterial value);
Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptCollider self, const Vector3f* position);
ScriptingObjectPtr Collider_Get_Custom_PropSharedMaterial(ScriptCollider self);
void Collider_Set_Custom_PropSharedMaterial(ScriptCollider self, ScriptPhysicMaterial value);
// The box is written to *value like a vector property, and there is no setter.
void Collider_CUSTOM_INTERNAL_get_bounds(ScriptCollider self, AABB* value);
// Tests this one collider, so no layerMask is needed. The ray is one struct here, while the
// Physics version takes origin and direction as two vectors.
ScriptingBool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(ScriptCollider self, const Ray* ray, ScriptingRaycastHit* hit, float distance);

// BoxCollider
void BoxCollider_CUSTOM_INTERNAL_get_center(ScriptBoxCollider self, Vector3f* value);
// Sphere, capsule, raycast and wheel colliders and the character controller have a center pair of
// the same form. Each class has its own functions, because the handle type differs.
void BoxCollider_CUSTOM_INTERNAL_set_center(ScriptBoxCollider self, const Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptBoxCollider self, Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptBoxCollider self, const Vector3f* value);

// SphereCollider
void SphereCollider_CUSTOM_INTERNAL_get_center(ScriptSphereCollider self, Vector3f* value);
void SphereCollider_CUSTOM_INTERNAL_set_center(ScriptSphereCollider self, const Vector3f* value);
// One float, where the box above takes its size as a vector.
float SphereCollider_Get_Custom_PropRadius(ScriptSphereCollider self);
void SphereCollider_Set_Custom_PropRadius(ScriptSphereCollider self, float value);

// MeshCollider
ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptMeshCollider self);
// The mesh comes in as a typed handle but goes out as a ScriptingObjectPtr, as the materials of
// Collider do.
void MeshCollider_Set_Custom_PropSharedMesh(ScriptMeshCollider self, ScriptColliderMesh value);
ScriptingBool MeshCollider_Get_Custom_PropConvex(ScriptMeshCollider self);
void MeshCollider_Set_Custom_PropConvex(ScriptMeshCollider self, ScriptingBool value);
ScriptingBool MeshCollider_Get_Custom_PropSmoothSphereCollisions(ScriptMeshCollider self);
void MeshCollider_Set_Custom_PropSmoothSphereCollisions(ScriptMeshCollider self, ScriptingBool value);

// CapsuleCollider
void CapsuleCollider_CUSTOM_INTERNAL_get_center(ScriptCapsuleCollider self, Vector3f* value);
void CapsuleCollider_CUSTOM_INTERNAL_set_center(ScriptCapsuleCollider self, const Vector3f* value);
float CapsuleCollider_Get_Custom_PropRadius(ScriptCapsuleCollider self);
void CapsuleCollider_Set_Custom_PropRadius(ScriptCapsuleCollider self, float value);
float CapsuleCollider_Get_Custom_PropHeight(ScriptCapsuleCollider self);
void CapsuleCollider_Set_Custom_PropHeight(ScriptCapsuleCollider self, float value);
int CapsuleCollider_Get_Custom_PropDirection(ScriptCapsuleCollider self);
// A plain int and not a vector, in contrast to the direction arguments of the casts above.
void CapsuleCollider_Set_Custom_PropDirection(ScriptCapsuleCollider self, int value);

// RaycastCollider
void RaycastCollider_CUSTOM_INTERNAL_get_center(ScriptRaycastCollider self, Vector3f* value);
void RaycastCollider_CUSTOM_INTERNAL_set_center(ScriptRaycastCollider self, const Vector3f* value);
float RaycastCollider_Get_Custom_PropLength(ScriptRaycastCollider self);
// This class has no direction property here; scripts can set the centre and the length.
void RaycastCollider_Set_Custom_PropLength(ScriptRaycastCollider self, float value);

// WheelCollider
void WheelCollider_CUSTOM_INTERNAL_get_center(ScriptWheelCollider self, Vector3f* value);
void WheelCollider_CUSTOM_INTERNAL_set_center(ScriptWheelCollider self, const Vector3f* value);
float WheelCollider_Get_Custom_PropRadius(ScriptWheelCollider self);
void WheelCollider_Set_Custom_PropRadius(ScriptWheelCollider self, float value);
float WheelCollider_Get_Custom_PropSuspensionDistance(ScriptWheelCollider self);
void WheelCollider_Set_Custom_PropSuspensionDistance(ScriptWheelCollider self, float value);
void WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring(ScriptWheelCollider self, JointSpring* value);
// Takes the whole spring at once, like the hinge's spring, so spring, damper and target position
// change together.
void WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring(ScriptWheelCollider self, const JointSpring* value);
float WheelCollider_Get_Custom_PropMass(ScriptWheelCollider self);
void WheelCollider_Set_Custom_PropMass(ScriptWheelCollider self, float value);
void WheelCollider_CUSTOM_INTERNAL_get_forwardFriction(ScriptWheelCollider self, WheelFrictionCurve* value);
// Forward and sideways friction are two curves of one type; setting one takes a separate call from
// setting the other.
void WheelCollider_CUSTOM_INTERNAL_set_forwardFriction(ScriptWheelCollider self, const WheelFrictionCurve* value);
void WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction(ScriptWheelCollider self, WheelFrictionCurve* value);
void WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction(ScriptWheelCollider self, const WheelFrictionCurve* value);
float WheelCollider_Get_Custom_PropMotorTorque(ScriptWheelCollider self);
void WheelCollider_Set_Custom_PropMotorTorque(ScriptWheelCollider self, float value);
// Motor torque, brake torque and steer angle are three independent inputs, each with its own pair,
// so releasing the motor does not by itself ask for braking.
float WheelCollider_Get_Custom_PropBrakeTorque(ScriptWheelCollider self);
void WheelCollider_Set_Custom_PropBrakeTorque(ScriptWheelCollider self, float value);
float WheelCollider_Get_Custom_PropSteerAngle(ScriptWheelCollider self);
void WheelCollider_Set_Custom_PropSteerAngle(ScriptWheelCollider self, float value);
ScriptingBool WheelCollider_Get_Custom_PropIsGrounded(ScriptWheelCollider self);
// Adds the contact's details to what isGrounded tells. hit is an output in the scripts' layout,
// hence the Mono type, and the flag says whether there is a ground hit.
ScriptingBool WheelCollider_CUSTOM_GetGroundHit(ScriptWheelCollider self, MonoWheelHit* hit);
// Getter only, like isGrounded: scripts influence the speed through the torques above.
float WheelCollider_Get_Custom_PropRpm(ScriptWheelCollider self);

// RaycastHit
void RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(Vector2f* output, ScriptCollider collider, const Vector2f* uv, const Vector3f* point, int face, int channel);

// PhysicMaterial
void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(ScriptingObjectOfType<PhysicMaterial> self, ICallString name);
// The accessors of this group are a thread check followed by one call on the component, so ranges
// and corrections belong in PhysicMaterial and not in the bindings.
float PhysicMaterial_Get_Custom_PropDynamicFriction(ScriptPhysicMaterial self);
void PhysicMaterial_Set_Custom_PropDynamicFriction(ScriptPhysicMaterial self, float value);
float PhysicMaterial_Get_Custom_PropStaticFriction(ScriptPhysicMaterial self);
void PhysicMaterial_Set_Custom_PropStaticFriction(ScriptPhysicMaterial self, float value);
float PhysicMaterial_Get_Custom_PropBounciness(ScriptPhysicMaterial self);
void PhysicMaterial_Set_Custom_PropBounciness(ScriptPhysicMaterial self, float value);
void PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2(ScriptPhysicMaterial self, Vector3f* value);
void PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2(ScriptPhysicMaterial self, const Vector3f* value);
float PhysicMaterial_Get_Custom_PropDynamicFriction2(ScriptPhysicMaterial self);
void PhysicMaterial_Set_Custom_PropDynamicFriction2(ScriptPhysicMaterial self, float value);
float PhysicMaterial_Get_Custom_PropStaticFriction2(ScriptPhysicMaterial self);
void PhysicMaterial_Set_Custom_PropStaticFriction2(ScriptPhysicMaterial self, float value);
int PhysicMaterial_Get_Custom_PropFrictionCombine(ScriptPhysicMaterial self);
// Unlike the motions of ConfigurableJoint, an unknown mode does not survive: setting 7 stores the
// average, so the getter will not return 7.
void PhysicMaterial_Set_Custom_PropFrictionCombine(ScriptPhysicMaterial self, int value);
int PhysicMaterial_Get_Custom_PropBounceCombine(ScriptPhysicMaterial self);
void PhysicMaterial_Set_Custom_PropBounceCombine(ScriptPhysicMaterial self, int value);

// CharacterController
ScriptingBool CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(ScriptCharacterController self, const Vector3f* speed);
// Returns an int where SimpleMove returns a flag, so the two cannot stand in for each other
// although their arguments have the same types.
int CharacterController_CUSTOM_INTERNAL_CALL_Move(ScriptCharacterController self, const Vector3f* motion);
ScriptingBool CharacterController_Get_Custom_PropIsGrounded(ScriptCharacterController self);
// Velocity, isGrounded and collisionFlags have no setters: scripts read them and act on the
// controller through the two move calls.
void CharacterController_CUSTOM_INTERNAL_get_velocity(ScriptCharacterController self, Vector3f* value);
int CharacterController_Get_Custom_PropCollisionFlags(ScriptCharacterController self);
float CharacterController_Get_Custom_PropRadius(ScriptCharacterController self);
void CharacterController_Set_Custom_PropRadius(ScriptCharacterController self, float value);
float CharacterController_Get_Custom_PropHeight(ScriptCharacterController self);
void CharacterController_Set_Custom_PropHeight(ScriptCharacterController self, float value);
void CharacterController_CUSTOM_INTERNAL_get_center(ScriptCharacterController self, Vector3f* value);
// The controller has radius, height and center of its own, in the same form as CapsuleCollider but
// without a direction.
void CharacterController_CUSTOM_INTERNAL_set_center(ScriptCharacterController self, const Vector3f* value);
float CharacterController_Get_Custom_PropSlopeLimit(ScriptCharacterController self);
void CharacterController_Set_Custom_PropSlopeLimit(ScriptCharacterController self, float value);
float CharacterController_Get_Custom_PropStepOffset(ScriptCharacterController self);
// Slope limit and step offset are single floats with separate setters, so neither call carries the
// other's value.
void CharacterController_Set_Custom_PropStepOffset(ScriptCharacterController self, float value);
ScriptingBool CharacterController_Get_Custom_PropDetectCollisions(ScriptCharacterController self);
void CharacterController_Set_Custom_PropDetectCollisions(ScriptCharacterController self, ScriptingBool value);

// Cloth
float Cloth_Get_Custom_PropBendingStiffness(ScriptCloth self);
void Cloth_Set_Custom_PropBendingStiffness(ScriptCloth self, float value);
float Cloth_Get_Custom_PropStretchingStiffness(ScriptCloth self);
void Cloth_Set_Custom_PropStretchingStiffness(ScriptCloth self, float value);
float Cloth_Get_Custom_PropDamping(ScriptCloth self);
void Cloth_Set_Custom_PropDamping(ScriptCloth self, float value);
float Cloth_Get_Custom_PropThickness(ScriptCloth self);
void Cloth_Set_Custom_PropThickness(ScriptCloth self, float value);
void Cloth_CUSTOM_INTERNAL_get_externalAcceleration(ScriptCloth self, Vector3f* value);
// External and random acceleration are separate vectors with the same signature; only the name
// tells which one is set.
void Cloth_CUSTOM_INTERNAL_set_externalAcceleration(ScriptCloth self, const Vector3f* value);
void Cloth_CUSTOM_INTERNAL_get_randomAcceleration(ScriptCloth self, Vector3f* value);
void Cloth_CUSTOM_INTERNAL_set_randomAcceleration(ScriptCloth self, const Vector3f* value);
ScriptingBool Cloth_Get_Custom_PropUseGravity(ScriptCloth self);
void Cloth_Set_Custom_PropUseGravity(ScriptCloth self, ScriptingBool value);
ScriptingBool Cloth_Get_Custom_PropSelfCollision(ScriptCloth self);
void Cloth_Set_Custom_PropSelfCollision(ScriptCloth self, ScriptingBool value);
ScriptingBool Cloth_Get_Custom_PropEnabled(ScriptCloth self);
// Cloth has its own enabled pair, because Collider's takes a ScriptCollider handle.
void Cloth_Set_Custom_PropEnabled(ScriptCloth self, ScriptingBool value);
// Vertices and normals are arrays without setters, so a script that edits an element has no call
// here to hand the array back.
ScriptingArrayPtr Cloth_Get_Custom_PropVertices(ScriptCloth self);
ScriptingArrayPtr Cloth_Get_Custom_PropNormals(ScriptCloth self);

// InteractiveCloth
ScriptingObjectPtr InteractiveCloth_Get_Custom_PropMesh(ScriptInteractiveCloth self);
// Takes the same mesh handle as MeshCollider's sharedMesh.
void InteractiveCloth_Set_Custom_PropMesh(ScriptInteractiveCloth self, ScriptColliderMesh value);
float InteractiveCloth_Get_Custom_PropFriction(ScriptInteractiveCloth self);
void InteractiveCloth_Set_Custom_PropFriction(ScriptInteractiveCloth self, float value);
float InteractiveCloth_Get_Custom_PropDensity(ScriptInteractiveCloth self);
void InteractiveCloth_Set_Custom_PropDensity(ScriptInteractiveCloth self, float value);
float InteractiveCloth_Get_Custom_PropPressure(ScriptInteractiveCloth self);
void InteractiveCloth_Set_Custom_PropPressure(ScriptInteractiveCloth self, float value);
float InteractiveCloth_Get_Custom_PropCollisionResponse(ScriptInteractiveCloth self);
void InteractiveCloth_Set_Custom_PropCollisionResponse(ScriptInteractiveCloth self, float value);
float InteractiveCloth_Get_Custom_PropTearFactor(ScriptInteractiveCloth self);
void InteractiveCloth_Set_Custom_PropTearFactor(ScriptInteractiveCloth self, float value);
float InteractiveCloth_Get_Custom_PropAttachmentTearFactor(ScriptInteractiveCloth self);
// Distinct from tearFactor above, which has the same signature; this one concerns the attachments
// to colliders.
void InteractiveCloth_Set_Custom_PropAttachmentTearFactor(ScriptInteractiveCloth self, float value);
float InteractiveCloth_Get_Custom_PropAttachmentResponse(ScriptInteractiveCloth self);
void InteractiveCloth_Set_Custom_PropAttachmentResponse(ScriptInteractiveCloth self, float value);
// Getter only: a script can ask whether the cloth has torn but cannot set or clear the state.
ScriptingBool InteractiveCloth_Get_Custom_PropIsTeared(ScriptInteractiveCloth self);
// radius stands between position and mode, so the argument list is not that of Rigidbody's
// function of the same name, which has no radius.
void InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptInteractiveCloth self, const Vector3f* force, const Vector3f* position, float radius, int mode);
// tearable and twoWay are neighbours of the same type, so swapping them compiles. Detaching needs
// only the collider, which is what identifies the attachment.
void InteractiveCloth_CUSTOM_AttachToCollider(ScriptInteractiveCloth self, ScriptCollider collider, ScriptingBool tearable, ScriptingBool twoWay);
void InteractiveCloth_CUSTOM_DetachFromCollider(ScriptInteractiveCloth self, ScriptCollider collider);

// SkinnedCloth
ScriptingArrayPtr SkinnedCloth_Get_Custom_PropCoefficients(ScriptSkinnedCloth self);
// The array's type tells neither the length nor the element type, and a script can pass null, so
// the setter has to deal with these at run time.
void SkinnedCloth_Set_Custom_PropCoefficients(ScriptSkinnedCloth self, ScriptingArrayPtr value);
float SkinnedCloth_Get_Custom_PropWorldVelocityScale(ScriptSkinnedCloth self);
void SkinnedCloth_Set_Custom_PropWorldVelocityScale(ScriptSkinnedCloth self, float value);
float SkinnedCloth_Get_Custom_PropWorldAccelerationScale(ScriptSkinnedCloth self);
// Velocity and acceleration scales are set separately, so changing one leaves a script to set the
// other as well if both should match.
void SkinnedCloth_Set_Custom_PropWorldAccelerationScale(ScriptSkinnedCloth self, float value);
// Not a property setter in spite of its name: it takes the wanted state together with a time, so
// there is no matching getter under this name.
void SkinnedCloth_CUSTOM_SetEnabledFading(ScriptSkinnedCloth self, ScriptingBool enabled, float interpolationTime);

// ClothRenderer
ScriptingBool ClothRenderer_Get_Custom_PropPauseWhenNotVisible(ScriptClothRenderer self);
// The only property declared for this class, and one that cloth handles do not reach, as it takes
// a ScriptClothRenderer.
void ClothRenderer_Set_Custom_PropPauseWhenNotVisible(ScriptClothRenderer self, ScriptingBool value);

// TerrainCollider
ScriptingObjectPtr TerrainCollider_Get_Custom_PropTerrainData(ScriptTerrainCollider self);
// Follows sharedMesh: a typed handle in, a ScriptingObjectPtr out. ScriptTerrainData serves only
// as this argument; no function in this header takes it as self.
void TerrainCollider_Set_Custom_PropTerrainData(ScriptTerrainCollider self, ScriptTerrainData value);
