// The internal calls of KorvaEngine.Rigidbody, each one call of the body's component after the
// thread check and the lookup, and of KorvaEngine.ConstantForce, which reads and writes the
// component's four stored vectors and nothing else.
#include "bindings/Physics/PhysicsBindingFunctions.h"

#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "bindings/Physics/RaycastHitBindings.h"

// Mono binds an internal call by name and does not compare signatures, so the parameters and
// return type here must change together with the managed declaration. The getter fills the
// caller's own storage through value. When self-> finds the component destroyed it raises a
// NullReferenceException, and value is then left unwritten.
void Rigidbody_CUSTOM_INTERNAL_get_velocity(ScriptRigidbody self, Vector3f* value)
{
    // The check stands before self-> because the lookup itself touches engine objects, and for a
    // wrapper whose component is not loaded yet it can even load it. Keep that order in a new
    // call.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_velocity");
    *value = self->GetVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_velocity(ScriptRigidbody self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_velocity");
    self->SetVelocity(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(ScriptRigidbody self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_angularVelocity");
    *value = self->GetAngularVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(ScriptRigidbody self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_angularVelocity");
    self->SetAngularVelocity(*value);
}

float Rigidbody_Get_Custom_PropDrag(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_drag");
    return self->GetDrag();
}

void Rigidbody_Set_Custom_PropDrag(ScriptRigidbody self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_drag");
    // The number goes to the body just as the script gave it: a negative or a NaN is not caught at
    // this layer, so a limit on it has to be kept by the component's setter. The other float and
    // int setters of the body pass their values on in the same way.
    self->SetDrag(value);
}

float Rigidbody_Get_Custom_PropAngularDrag(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_angularDrag");
    return self->GetAngularDrag();
}

void Rigidbody_Set_Custom_PropAngularDrag(ScriptRigidbody self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_angularDrag");
    self->SetAngularDrag(value);
}

float Rigidbody_Get_Custom_PropMass(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mass");
    return self->GetMass();
}

void Rigidbody_Set_Custom_PropMass(ScriptRigidbody self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_mass");
    self->SetMass(value);
}

ScriptingBool Rigidbody_Get_Custom_PropUseGravity(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useGravity");
    // Spelled out as 1 or 0 because ScriptingBool is the script side's type and not the C++ bool
    // the body answers with.
    return self->GetUseGravity() ? 1 : 0;
}

void Rigidbody_Set_Custom_PropUseGravity(ScriptRigidbody self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useGravity");
    // Compared with 0 rather than with 1, so every non-zero value from the script counts as true:
    // 1 and 2 both pass true to the body.
    self->SetUseGravity(value != 0);
}

ScriptingBool Rigidbody_Get_Custom_PropIsKinematic(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isKinematic");
    return self->GetIsKinematic() ? 1 : 0;
}

void Rigidbody_Set_Custom_PropIsKinematic(ScriptRigidbody self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isKinematic");
    self->SetIsKinematic(value != 0);
}

ScriptingBool Rigidbody_Get_Custom_PropFreezeRotation(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_freezeRotation");
    return self->GetFreezeRotation() ? 1 : 0;
}

// Not a flag of its own but the rotation part of the constraints. Releasing it from a full 126
// leaves 14, so it clears 112 (16 + 32 + 64) while the bits 2 + 4 + 8 stay. When a script writes
// both properties, the later write decides the rotation bits.
void Rigidbody_Set_Custom_PropFreezeRotation(ScriptRigidbody self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_freezeRotation");
    self->SetFreezeRotation(value != 0);
}

int Rigidbody_Get_Custom_PropConstraints(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_constraints");
    // The mask read back can differ from the one written, since bits outside 126 are dropped:
    // writing 127 reads back 126, and writing 1 reads back 0.
    return self->GetConstraints();
}

// The body keeps the freeze bits of 126 only.
void Rigidbody_Set_Custom_PropConstraints(ScriptRigidbody self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_constraints");
    self->SetConstraints(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(ScriptRigidbody self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_centerOfMass");
    *value = self->GetCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(ScriptRigidbody self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_centerOfMass");
    self->SetCenterOfMass(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(ScriptRigidbody self, Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_inertiaTensorRotation");
    *value = self->GetInertiaTensorRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(ScriptRigidbody self, const Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_inertiaTensorRotation");
    // The tensor and its rotation are two separate writes, so a script that sets both passes
    // through a state where only one of them has changed.
    self->SetInertiaTensorRotation(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(ScriptRigidbody self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_inertiaTensor");
    *value = self->GetInertiaTensor();
}

// A component not above 2^-23 is logged by the body, which keeps its tensor.
void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(ScriptRigidbody self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_inertiaTensor");
    // One bad component refuses the whole vector: with a tensor of (2,3,4), writing (1,0,1) leaves
    // (2,3,4). The script gets no exception, only an error in the log that carries the body's
    // instance ID, so it must read the tensor back to learn whether the write took.
    self->SetInertiaTensor(*value);
}

ScriptingBool Rigidbody_Get_Custom_PropDetectCollisions(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_detectCollisions");
    return self->GetDetectCollisions() ? 1 : 0;
}

void Rigidbody_Set_Custom_PropDetectCollisions(ScriptRigidbody self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_detectCollisions");
    self->SetDetectCollisions(value != 0);
}

ScriptingBool Rigidbody_Get_Custom_PropUseConeFriction(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useConeFriction");
    return self->GetUseConeFriction() ? 1 : 0;
}

void Rigidbody_Set_Custom_PropUseConeFriction(ScriptRigidbody self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useConeFriction");
    self->SetUseConeFriction(value != 0);
}

void Rigidbody_CUSTOM_INTERNAL_get_position(ScriptRigidbody self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_position");
    *value = self->GetPosition();
}

void Rigidbody_CUSTOM_INTERNAL_set_position(ScriptRigidbody self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_position");
    self->SetPosition(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_rotation(ScriptRigidbody self, Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_rotation");
    *value = self->GetRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_rotation(ScriptRigidbody self, const Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_rotation");
    self->SetRotation(*value);
}

int Rigidbody_Get_Custom_PropSolverIterationCount(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_solverIterationCount");
    return self->GetSolverIterationCount();
}

void Rigidbody_Set_Custom_PropSolverIterationCount(ScriptRigidbody self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_solverIterationCount");
    self->SetSolverIterationCount(value);
}

float Rigidbody_Get_Custom_PropSleepVelocity(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sleepVelocity");
    return self->GetSleepVelocity();
}

void Rigidbody_Set_Custom_PropSleepVelocity(ScriptRigidbody self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sleepVelocity");
    self->SetSleepVelocity(value);
}

float Rigidbody_Get_Custom_PropSleepAngularVelocity(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sleepAngularVelocity");
    return self->GetSleepAngularVelocity();
}

void Rigidbody_Set_Custom_PropSleepAngularVelocity(ScriptRigidbody self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sleepAngularVelocity");
    self->SetSleepAngularVelocity(value);
}

float Rigidbody_Get_Custom_PropMaxAngularVelocity(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_maxAngularVelocity");
    return self->GetMaxAngularVelocity();
}

void Rigidbody_Set_Custom_PropMaxAngularVelocity(ScriptRigidbody self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maxAngularVelocity");
    self->SetMaxAngularVelocity(value);
}

// Write-only for scripts: no density getter stands beside it.
void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(ScriptRigidbody self, float density)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetDensity");
    self->SetDensity(density);
}

// The stored mode, whatever the actor's state.
int Rigidbody_Get_Custom_PropCollisionDetectionMode(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_collisionDetectionMode");
    // Modes cross as plain ints with no translation, so the managed enum's values must equal the
    // engine's. Mode 2, for one, makes the colliders' shapes continuous against moving bodies.
    return self->GetCollisionDetectionMode();
}

// A changed mode re-creates the body's colliders; the same one does nothing.
void Rigidbody_Set_Custom_PropCollisionDetectionMode(ScriptRigidbody self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_collisionDetectionMode");
    // A changed mode gives the colliders new kit shapes, so a shape pointer fetched before this
    // call must be fetched again after it. With the mode unchanged the old shapes stay, along with
    // whatever flags were set on them directly.
    self->SetCollisionDetectionMode(value);
}

// Force modes pass in the kit's numbering; the kit refuses one outside it with an error.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptRigidbody self, const Vector3f* force, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddForce");
    // A refused mode raises nothing in the script: mode 7 logs one error and the velocity stays
    // zero. With mode 1, an impulse, a force of 1 on a mass of 1 gives a velocity of 1, seen after
    // the next physics step. Adding a force also wakes a sleeping body.
    self->AddForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(ScriptRigidbody self, const Vector3f* force, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddRelativeForce");
    // The vector passes on unturned. Only the choice of the body's method sets this apart from
    // AddForce, so any turning into world axes belongs there and not here.
    self->AddRelativeForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(ScriptRigidbody self, const Vector3f* torque, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddTorque");
    self->AddTorque(*torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(ScriptRigidbody self, const Vector3f* torque, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddRelativeTorque");
    self->AddRelativeTorque(*torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptRigidbody self, const Vector3f* force, const Vector3f* position, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddForceAtPosition");
    // Force first, then position: both are Vector3f, so swapped arguments would still compile.
    self->AddForceAtPosition(*force, *position, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(ScriptRigidbody self, float explosionForce, const Vector3f* explosionPosition, float explosionRadius,
    float upwardsModifier, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddExplosionForce");
    // The radius comes before the upwards modifier. Both are floats, so this order has to be
    // checked by eye against the managed declaration and the body's method.
    self->AddExplosionForce(explosionForce, *explosionPosition, explosionRadius, upwardsModifier, mode);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptRigidbody self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ClosestPointOnBounds");
    // Starts at the origin, so the script gets a defined point even if the body's call writes
    // none.
    Vector3f point(0.0f, 0.0f, 0.0f);
    // Here only because the body's method asks for it. The script receives the point alone, and
    // the distance is dropped.
    float sqrDistance;
    self->ClosestPointOnBounds(*position, point, sqrDistance);
    return point;
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(ScriptRigidbody self, const Vector3f* relativePoint)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_GetRelativePointVelocity");
    // The point is handed over unconverted. This call and GetPointVelocity differ only in the
    // body's method they reach, which has to know whether its point is relative or in world space.
    return self->GetRelativePointVelocity(*relativePoint);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(ScriptRigidbody self, const Vector3f* worldPoint)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_GetPointVelocity");
    return self->GetPointVelocity(*worldPoint);
}

// A getter only: scripts change the centre of mass through INTERNAL_set_centerOfMass.
void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(ScriptRigidbody self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_worldCenterOfMass");
    *value = self->GetWorldCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptRigidbody self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_MovePosition");
    // Reaches a different method of the body than INTERNAL_set_position does, so the two calls
    // must not be folded into one although their arguments are alike.
    self->MovePosition(*position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptRigidbody self, const Quaternionf* rotation)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_MoveRotation");
    self->MoveRotation(*rotation);
}

int Rigidbody_Get_Custom_PropInterpolation(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_interpolation");
    return self->GetInterpolation();
}

void Rigidbody_Set_Custom_PropInterpolation(ScriptRigidbody self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_interpolation");
    self->SetInterpolation(value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Sleep");
    self->Sleep();
}

ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_IsSleeping");
    // The answer holds for this moment only. Adding a force turns it from true to false without a
    // physics step in between, and a body whose floor was taken away is awake after the next step.
    return self->IsSleeping() ? 1 : 0;
}

void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(ScriptRigidbody self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_WakeUp");
    self->WakeUp();
}

// A direction too short to sweep along answers false before the body is looked up.
ScriptingBool Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(ScriptRigidbody self, const Vector3f* direction, ScriptingRaycastHit* hit, float distance)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SweepTest");
    // Done before any return, so each way out with false, whether from a short direction or from a
    // miss, leaves the collider null. A record the script reuses would otherwise still name the
    // collider of an earlier hit. The other fields keep their old contents on false.
    ClearScriptingRaycastHitCollider(hit);
    Vector3f unit;
    // unit may be read only after true. A direction of (0,0,2) becomes (0,0,1) while distance
    // passes on unscaled, so the length of the script's direction does not change how far the body
    // is swept.
    if (!UnitQueryDirection(*direction, unit))
        return 0;
    // The lookup must stay below the direction test: a destroyed body swept along zero answers
    // false, while along a real direction this line raises a NullReferenceException. Looking it up
    // earlier would raise for both.
    Rigidbody& body = *self;
    RaycastHit found;
    if (!body.SweepTest(unit, distance, found))
        return 0;
    // found holds the engine's collider pointer, which managed code cannot use, so a plain memory
    // copy would not do although the two layouts match. The store puts the script object in its
    // place.
    StoreScriptingRaycastHit(found, hit);
    return 1;
}

ScriptingArrayPtr Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(ScriptRigidbody self, const Vector3f* direction, float distance)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SweepTestAll");
    Vector3f unit;
    // Tested before the lookup as in SweepTest, so a zero direction gives an empty array even on a
    // destroyed body. The null list is what asks for that empty array, and a script can read its
    // length without a null test.
    if (!UnitQueryDirection(*direction, unit))
        return (ScriptingArrayPtr)ConvertNativeRaycastHitsToManaged(nullptr);
    Rigidbody& body = *self;
    // Taking the address relies on SweepTestAll returning its list by reference. The list is not
    // freed here, and its hits are copied into the script array before the statement ends.
    return (ScriptingArrayPtr)ConvertNativeRaycastHitsToManaged(&body.SweepTestAll(unit, distance));
}

// The vectors take effect at the next fixed step.
void ConstantForce_CUSTOM_INTERNAL_get_force(ScriptConstantForce self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_force");
    *value = self->GetForce();
}

// No push happens here, since the vector is only stored. With force and relativeForce both
// (2,0,0), a mass of 1, no gravity and a step of 0.02 s, the next step takes an unrotated body
// from rest to (2 + 2) * 0.02 = 0.08 along x.
void ConstantForce_CUSTOM_INTERNAL_set_force(ScriptConstantForce self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_force");
    // A wrapper may know its component only by instance ID. The lookup then loads the component
    // first, and the force lands in the loaded object.
    self->SetForce(*value);
}

void ConstantForce_CUSTOM_INTERNAL_get_relativeForce(ScriptConstantForce self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_relativeForce");
    *value = self->GetRelativeForce();
}

// Kept apart from force, and the two add up in the step, so a script that wants no push at all has
// to zero both.
void ConstantForce_CUSTOM_INTERNAL_set_relativeForce(ScriptConstantForce self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_relativeForce");
    self->SetRelativeForce(*value);
}

void ConstantForce_CUSTOM_INTERNAL_get_torque(ScriptConstantForce self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_torque");
    *value = self->GetTorque();
}

void ConstantForce_CUSTOM_INTERNAL_set_torque(ScriptConstantForce self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_torque");
    self->SetTorque(*value);
}

void ConstantForce_CUSTOM_INTERNAL_get_relativeTorque(ScriptConstantForce self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_relativeTorque");
    *value = self->GetRelativeTorque();
}

void ConstantForce_CUSTOM_INTERNAL_set_relativeTorque(ScriptConstantForce self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_relativeTorque");
    // Replaces the stored vector rather than adding to it, and leaves the other three as they are.
    self->SetRelativeTorque(*value);
}
