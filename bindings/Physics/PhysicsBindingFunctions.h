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

class AABB;
class BoxCollider;
class CapsuleCollider;
class CharacterController;
class Cloth;
class ClothRenderer;
class InteractiveCloth;
class SkinnedCloth;
class Collider;
class ConstantForce;
class Mesh;
class MeshCollider;
class PhysicMaterial;
class Ray;
class RaycastCollider;
class Rigidbody;
class SphereCollider;
struct ScriptingRaycastHit;

typedef ReadOnlyScriptingObjectOfType<Rigidbody> ScriptRigidbody;
typedef ReadOnlyScriptingObjectOfType<ConstantForce> ScriptConstantForce;
typedef ReadOnlyScriptingObjectOfType<CharacterController> ScriptCharacterController;
typedef ScriptingObjectOfType<Collider> ScriptCollider;
typedef ReadOnlyScriptingObjectOfType<BoxCollider> ScriptBoxCollider;
typedef ReadOnlyScriptingObjectOfType<SphereCollider> ScriptSphereCollider;
typedef ReadOnlyScriptingObjectOfType<MeshCollider> ScriptMeshCollider;
typedef ReadOnlyScriptingObjectOfType<CapsuleCollider> ScriptCapsuleCollider;
typedef ReadOnlyScriptingObjectOfType<RaycastCollider> ScriptRaycastCollider;
typedef ReadOnlyScriptingObjectOfType<PhysicMaterial> ScriptPhysicMaterial;
typedef ReadOnlyScriptingObjectOfType<Mesh> ScriptColliderMesh;
typedef ReadOnlyScriptingObjectOfType<Cloth> ScriptCloth;
typedef ReadOnlyScriptingObjectOfType<InteractiveCloth> ScriptInteractiveCloth;
typedef ReadOnlyScriptingObjectOfType<SkinnedCloth> ScriptSkinnedCloth;
typedef ReadOnlyScriptingObjectOfType<ClothRenderer> ScriptClothRenderer;

// Physics
void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value);
void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f* value);
float Physics_Get_Custom_PropMinPenetrationForPenalty();
void Physics_Set_Custom_PropMinPenetrationForPenalty(float value);
float Physics_Get_Custom_PropBounceThreshold();
void Physics_Set_Custom_PropBounceThreshold(float value);
float Physics_Get_Custom_PropSleepVelocity();
void Physics_Set_Custom_PropSleepVelocity(float value);
float Physics_Get_Custom_PropSleepAngularVelocity();
void Physics_Set_Custom_PropSleepAngularVelocity(float value);
float Physics_Get_Custom_PropMaxAngularVelocity();
void Physics_Set_Custom_PropMaxAngularVelocity(float value);
int Physics_Get_Custom_PropSolverIterationCount();
void Physics_Set_Custom_PropSolverIterationCount(int value);
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, ScriptingRaycastHit* hit, float distance, int layerMask);
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f* point1, const Vector3f* point2, float radius, const Vector3f* direction,
    ScriptingRaycastHit* hit, float distance, int layerMask);
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask);
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask);
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f* position, float radius, int layerMask);
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius, const Vector3f* direction,
    float distance, int layerMask);
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f* position, float radius, int layerMask);
ScriptingBool Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f* start, const Vector3f* end, float radius, int layerMask);
float Physics_Get_Custom_PropPenetrationPenaltyForce();
void Physics_Set_Custom_PropPenetrationPenaltyForce(float value);
void Physics_CUSTOM_IgnoreCollision(ScriptCollider collider1, ScriptCollider collider2, ScriptingBool ignore);
void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, ScriptingBool ignore);
ScriptingBool Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2);

// Rigidbody
void Rigidbody_CUSTOM_INTERNAL_get_velocity(ScriptRigidbody self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_velocity(ScriptRigidbody self, const Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(ScriptRigidbody self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(ScriptRigidbody self, const Vector3f* value);
float Rigidbody_Get_Custom_PropDrag(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropDrag(ScriptRigidbody self, float value);
float Rigidbody_Get_Custom_PropAngularDrag(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropAngularDrag(ScriptRigidbody self, float value);
float Rigidbody_Get_Custom_PropMass(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropMass(ScriptRigidbody self, float value);
ScriptingBool Rigidbody_Get_Custom_PropUseGravity(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropUseGravity(ScriptRigidbody self, ScriptingBool value);
ScriptingBool Rigidbody_Get_Custom_PropIsKinematic(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropIsKinematic(ScriptRigidbody self, ScriptingBool value);
ScriptingBool Rigidbody_Get_Custom_PropFreezeRotation(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropFreezeRotation(ScriptRigidbody self, ScriptingBool value);
int Rigidbody_Get_Custom_PropConstraints(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropConstraints(ScriptRigidbody self, int value);
void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(ScriptRigidbody self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(ScriptRigidbody self, const Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(ScriptRigidbody self, Quaternionf* value);
void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(ScriptRigidbody self, const Quaternionf* value);
void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(ScriptRigidbody self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(ScriptRigidbody self, const Vector3f* value);
ScriptingBool Rigidbody_Get_Custom_PropDetectCollisions(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropDetectCollisions(ScriptRigidbody self, ScriptingBool value);
ScriptingBool Rigidbody_Get_Custom_PropUseConeFriction(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropUseConeFriction(ScriptRigidbody self, ScriptingBool value);
void Rigidbody_CUSTOM_INTERNAL_get_position(ScriptRigidbody self, Vector3f* value);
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
void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(ScriptRigidbody self, float density);
int Rigidbody_Get_Custom_PropCollisionDetectionMode(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropCollisionDetectionMode(ScriptRigidbody self, int value);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptRigidbody self, const Vector3f* force, int mode);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(ScriptRigidbody self, const Vector3f* force, int mode);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(ScriptRigidbody self, const Vector3f* torque, int mode);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(ScriptRigidbody self, const Vector3f* torque, int mode);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptRigidbody self, const Vector3f* force, const Vector3f* position, int mode);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(ScriptRigidbody self, float explosionForce, const Vector3f* explosionPosition, float explosionRadius,
    float upwardsModifier, int mode);
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptRigidbody self, const Vector3f* position);
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(ScriptRigidbody self, const Vector3f* relativePoint);
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(ScriptRigidbody self, const Vector3f* worldPoint);
void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(ScriptRigidbody self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptRigidbody self, const Vector3f* position);
void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptRigidbody self, const Quaternionf* rotation);
int Rigidbody_Get_Custom_PropInterpolation(ScriptRigidbody self);
void Rigidbody_Set_Custom_PropInterpolation(ScriptRigidbody self, int value);
void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(ScriptRigidbody self);
ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(ScriptRigidbody self);
void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(ScriptRigidbody self);
ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(ScriptRigidbody self, const Vector3f* direction, ScriptingRaycastHit* hit, float distance);
ScriptingArrayPtr Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(ScriptRigidbody self, const Vector3f* direction, float distance);

// ConstantForce
void ConstantForce_CUSTOM_INTERNAL_get_force(ScriptConstantForce self, Vector3f* value);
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
ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptCollider self);
ScriptingBool Collider_Get_Custom_PropIsTrigger(ScriptCollider self);
void Collider_Set_Custom_PropIsTrigger(ScriptCollider self, ScriptingBool value);
ScriptingObjectPtr Collider_Get_Custom_PropMaterial(ScriptCollider self);
void Collider_Set_Custom_PropMaterial(ScriptCollider self, ScriptPhysicMaterial value);
Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptCollider self, const Vector3f* position);
ScriptingObjectPtr Collider_Get_Custom_PropSharedMaterial(ScriptCollider self);
void Collider_Set_Custom_PropSharedMaterial(ScriptCollider self, ScriptPhysicMaterial value);
void Collider_CUSTOM_INTERNAL_get_bounds(ScriptCollider self, AABB* value);
ScriptingBool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(ScriptCollider self, const Ray* ray, ScriptingRaycastHit* hit, float distance);

// BoxCollider
void BoxCollider_CUSTOM_INTERNAL_get_center(ScriptBoxCollider self, Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_set_center(ScriptBoxCollider self, const Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptBoxCollider self, Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptBoxCollider self, const Vector3f* value);

// SphereCollider
void SphereCollider_CUSTOM_INTERNAL_get_center(ScriptSphereCollider self, Vector3f* value);
void SphereCollider_CUSTOM_INTERNAL_set_center(ScriptSphereCollider self, const Vector3f* value);
float SphereCollider_Get_Custom_PropRadius(ScriptSphereCollider self);
void SphereCollider_Set_Custom_PropRadius(ScriptSphereCollider self, float value);

// MeshCollider
ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptMeshCollider self);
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
void CapsuleCollider_Set_Custom_PropDirection(ScriptCapsuleCollider self, int value);

// RaycastCollider
void RaycastCollider_CUSTOM_INTERNAL_get_center(ScriptRaycastCollider self, Vector3f* value);
void RaycastCollider_CUSTOM_INTERNAL_set_center(ScriptRaycastCollider self, const Vector3f* value);
float RaycastCollider_Get_Custom_PropLength(ScriptRaycastCollider self);
void RaycastCollider_Set_Custom_PropLength(ScriptRaycastCollider self, float value);

// RaycastHit
void RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(Vector2f* output, ScriptCollider collider, const Vector2f* uv, const Vector3f* point, int face, int channel);

// PhysicMaterial
void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(ScriptingObjectOfType<PhysicMaterial> self, ICallString name);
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
void PhysicMaterial_Set_Custom_PropFrictionCombine(ScriptPhysicMaterial self, int value);
int PhysicMaterial_Get_Custom_PropBounceCombine(ScriptPhysicMaterial self);
void PhysicMaterial_Set_Custom_PropBounceCombine(ScriptPhysicMaterial self, int value);

// CharacterController
ScriptingBool CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(ScriptCharacterController self, const Vector3f* speed);
int CharacterController_CUSTOM_INTERNAL_CALL_Move(ScriptCharacterController self, const Vector3f* motion);
ScriptingBool CharacterController_Get_Custom_PropIsGrounded(ScriptCharacterController self);
void CharacterController_CUSTOM_INTERNAL_get_velocity(ScriptCharacterController self, Vector3f* value);
int CharacterController_Get_Custom_PropCollisionFlags(ScriptCharacterController self);
float CharacterController_Get_Custom_PropRadius(ScriptCharacterController self);
void CharacterController_Set_Custom_PropRadius(ScriptCharacterController self, float value);
float CharacterController_Get_Custom_PropHeight(ScriptCharacterController self);
void CharacterController_Set_Custom_PropHeight(ScriptCharacterController self, float value);
void CharacterController_CUSTOM_INTERNAL_get_center(ScriptCharacterController self, Vector3f* value);
void CharacterController_CUSTOM_INTERNAL_set_center(ScriptCharacterController self, const Vector3f* value);
float CharacterController_Get_Custom_PropSlopeLimit(ScriptCharacterController self);
void CharacterController_Set_Custom_PropSlopeLimit(ScriptCharacterController self, float value);
float CharacterController_Get_Custom_PropStepOffset(ScriptCharacterController self);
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
void Cloth_CUSTOM_INTERNAL_set_externalAcceleration(ScriptCloth self, const Vector3f* value);
void Cloth_CUSTOM_INTERNAL_get_randomAcceleration(ScriptCloth self, Vector3f* value);
void Cloth_CUSTOM_INTERNAL_set_randomAcceleration(ScriptCloth self, const Vector3f* value);
ScriptingBool Cloth_Get_Custom_PropUseGravity(ScriptCloth self);
void Cloth_Set_Custom_PropUseGravity(ScriptCloth self, ScriptingBool value);
ScriptingBool Cloth_Get_Custom_PropSelfCollision(ScriptCloth self);
void Cloth_Set_Custom_PropSelfCollision(ScriptCloth self, ScriptingBool value);
ScriptingBool Cloth_Get_Custom_PropEnabled(ScriptCloth self);
void Cloth_Set_Custom_PropEnabled(ScriptCloth self, ScriptingBool value);
ScriptingArrayPtr Cloth_Get_Custom_PropVertices(ScriptCloth self);
ScriptingArrayPtr Cloth_Get_Custom_PropNormals(ScriptCloth self);

// InteractiveCloth
ScriptingObjectPtr InteractiveCloth_Get_Custom_PropMesh(ScriptInteractiveCloth self);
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
void InteractiveCloth_Set_Custom_PropAttachmentTearFactor(ScriptInteractiveCloth self, float value);
float InteractiveCloth_Get_Custom_PropAttachmentResponse(ScriptInteractiveCloth self);
void InteractiveCloth_Set_Custom_PropAttachmentResponse(ScriptInteractiveCloth self, float value);
ScriptingBool InteractiveCloth_Get_Custom_PropIsTeared(ScriptInteractiveCloth self);
void InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptInteractiveCloth self, const Vector3f* force, const Vector3f* position, float radius, int mode);
void InteractiveCloth_CUSTOM_AttachToCollider(ScriptInteractiveCloth self, ScriptCollider collider, ScriptingBool tearable, ScriptingBool twoWay);
void InteractiveCloth_CUSTOM_DetachFromCollider(ScriptInteractiveCloth self, ScriptCollider collider);

// SkinnedCloth
ScriptingArrayPtr SkinnedCloth_Get_Custom_PropCoefficients(ScriptSkinnedCloth self);
void SkinnedCloth_Set_Custom_PropCoefficients(ScriptSkinnedCloth self, ScriptingArrayPtr value);
float SkinnedCloth_Get_Custom_PropWorldVelocityScale(ScriptSkinnedCloth self);
void SkinnedCloth_Set_Custom_PropWorldVelocityScale(ScriptSkinnedCloth self, float value);
float SkinnedCloth_Get_Custom_PropWorldAccelerationScale(ScriptSkinnedCloth self);
void SkinnedCloth_Set_Custom_PropWorldAccelerationScale(ScriptSkinnedCloth self, float value);
void SkinnedCloth_CUSTOM_SetEnabledFading(ScriptSkinnedCloth self, ScriptingBool enabled, float interpolationTime);

// ClothRenderer
ScriptingBool ClothRenderer_Get_Custom_PropPauseWhenNotVisible(ScriptClothRenderer self);
void ClothRenderer_Set_Custom_PropPauseWhenNotVisible(ScriptClothRenderer self, ScriptingBool value);
