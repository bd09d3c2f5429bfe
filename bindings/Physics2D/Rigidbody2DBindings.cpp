// The internal calls of KorvaEngine.Rigidbody2D: each one call of the rigid body after the thread
// check and the lookup, which raises the null-reference exception for a missing body component.
#include "bindings/Physics2D/Physics2DBindingFunctions.h"

#include "Runtime/Physics2D/Rigidbody2D.h"

void Rigidbody2D_CUSTOM_INTERNAL_get_velocity(ScriptRigidbody2D self, Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_velocity");
    *value = self->GetVelocity();
}

void Rigidbody2D_CUSTOM_INTERNAL_set_velocity(ScriptRigidbody2D self, const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_velocity");
    self->SetVelocity(*value);
}

float Rigidbody2D_Get_Custom_PropAngularVelocity(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_angularVelocity");
    return self->GetAngularVelocity();
}

void Rigidbody2D_Set_Custom_PropAngularVelocity(ScriptRigidbody2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_angularVelocity");
    self->SetAngularVelocity(value);
}

float Rigidbody2D_Get_Custom_PropDrag(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_drag");
    return self->GetDrag();
}

void Rigidbody2D_Set_Custom_PropDrag(ScriptRigidbody2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_drag");
    self->SetDrag(value);
}

float Rigidbody2D_Get_Custom_PropAngularDrag(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_angularDrag");
    return self->GetAngularDrag();
}

void Rigidbody2D_Set_Custom_PropAngularDrag(ScriptRigidbody2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_angularDrag");
    self->SetAngularDrag(value);
}

float Rigidbody2D_Get_Custom_PropGravityScale(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_gravityScale");
    return self->GetGravityScale();
}

void Rigidbody2D_Set_Custom_PropGravityScale(ScriptRigidbody2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_gravityScale");
    self->SetGravityScale(value);
}

ScriptingBool Rigidbody2D_Get_Custom_PropIsKinematic(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isKinematic");
    return self->GetIsKinematic() ? 1 : 0;
}

void Rigidbody2D_Set_Custom_PropIsKinematic(ScriptRigidbody2D self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isKinematic");
    self->SetIsKinematic(value != 0);
}

ScriptingBool Rigidbody2D_Get_Custom_PropFixedAngle(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_fixedAngle");
    return self->GetFixedAngle() ? 1 : 0;
}

void Rigidbody2D_Set_Custom_PropFixedAngle(ScriptRigidbody2D self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fixedAngle");
    self->SetFixedAngle(value != 0);
}

ScriptingBool Rigidbody2D_CUSTOM_IsSleeping(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("IsSleeping");
    return self->IsSleeping() ? 1 : 0;
}

// A body that does not exist does not sleep.
ScriptingBool Rigidbody2D_CUSTOM_IsAwake(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("IsAwake");
    return self->IsSleeping() ? 0 : 1;
}

void Rigidbody2D_CUSTOM_Sleep(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("Sleep");
    self->SetSleeping(true);
}

void Rigidbody2D_CUSTOM_WakeUp(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("WakeUp");
    self->SetSleeping(false);
}

int Rigidbody2D_Get_Custom_PropInterpolation(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_interpolation");
    return self->GetInterpolation();
}

void Rigidbody2D_Set_Custom_PropInterpolation(ScriptRigidbody2D self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_interpolation");
    self->SetInterpolation(value);
}

int Rigidbody2D_Get_Custom_PropSleepMode(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sleepMode");
    return self->GetSleepMode();
}

void Rigidbody2D_Set_Custom_PropSleepMode(ScriptRigidbody2D self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sleepMode");
    self->SetSleepMode(value);
}

int Rigidbody2D_Get_Custom_PropCollisionDetectionMode(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_collisionDetectionMode");
    return self->GetCollisionDetectionMode();
}

void Rigidbody2D_Set_Custom_PropCollisionDetectionMode(ScriptRigidbody2D self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_collisionDetectionMode");
    self->SetCollisionDetectionMode(value);
}

float Rigidbody2D_Get_Custom_PropMass(ScriptRigidbody2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mass");
    return self->GetMass();
}

void Rigidbody2D_Set_Custom_PropMass(ScriptRigidbody2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_mass");
    self->SetMass(value);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(ScriptRigidbody2D self, const Vector2f* force)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddForce");
    self->AddForce(*force);
}

void Rigidbody2D_CUSTOM_AddTorque(ScriptRigidbody2D self, float torque)
{
    SCRIPTINGAPI_THREAD_CHECK("AddTorque");
    self->AddTorque(torque);
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptRigidbody2D self, const Vector2f* force, const Vector2f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddForceAtPosition");
    self->AddForceAtPosition(*force, *position);
}
