// The internal calls of KorvaEngine.CharacterController: moves, which may run the scripts'
// "OnControllerColliderHit" before they return, what the last move found, and the capsule's
// settings. Without a live kit controller a move does nothing and the setters only store.
#include "bindings/Physics/PhysicsBindingFunctions.h"

#include "Runtime/Dynamics/CharacterController.h"

// Forwards script calls on a character controller to the native component behind self, once the
// thread check has let them through. Each function names itself to that check with the script
// member's name, which then appears in the error text. Vectors cross by pointer and truth values
// as 0 or 1. The moves refresh the grounded state and the collision flags that the getters report
// later, so those getters describe the last move and not the present position.
ScriptingBool CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(ScriptCharacterController self, const Vector3f* speed)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SimpleMove");
    // A hit handler may itself call a move, which nests native and script frames, so the stack is
    // checked before going deeper.
    SCRIPTINGAPI_STACK_CHECK();
    return self->SimpleMove(*speed) ? 1 : 0;
}

// The collision flags of the move: 1 sides, 2 above, 4 below.
int CharacterController_CUSTOM_INTERNAL_CALL_Move(ScriptCharacterController self, const Vector3f* motion)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Move");
    SCRIPTINGAPI_STACK_CHECK();
    // The flags combine as bits: touching a wall while standing on the floor gives 1 + 4 = 5.
    // Callers should test a bit and not compare the whole value.
    return self->Move(*motion);
}

ScriptingBool CharacterController_Get_Custom_PropIsGrounded(ScriptCharacterController self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isGrounded");
    // A controller lifted through its Transform still reads as grounded until its next move, even
    // if that move is zero.
    return self->IsGrounded() ? 1 : 0;
}

void CharacterController_CUSTOM_INTERNAL_get_velocity(ScriptCharacterController self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_velocity");
    *value = self->GetVelocity();
}

int CharacterController_Get_Custom_PropCollisionFlags(ScriptCharacterController self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_collisionFlags");
    return self->GetCollisionFlags();
}

float CharacterController_Get_Custom_PropRadius(ScriptCharacterController self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_radius");
    return self->GetRadius();
}

void CharacterController_Set_Custom_PropRadius(ScriptCharacterController self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_radius");
    // The value goes on as given, so any limit on it is up to the component; the getter tells what
    // was kept.
    self->SetRadius(value);
}

float CharacterController_Get_Custom_PropHeight(ScriptCharacterController self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_height");
    return self->GetHeight();
}

void CharacterController_Set_Custom_PropHeight(ScriptCharacterController self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_height");
    self->SetHeight(value);
}

void CharacterController_CUSTOM_INTERNAL_get_center(ScriptCharacterController self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_center");
    *value = self->GetCenter();
}

// A new centre or slope limit makes a new kit controller; a new step offset changes the live one.
void CharacterController_CUSTOM_INTERNAL_set_center(ScriptCharacterController self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_center");
    // A kit controller pointer fetched before this call must not be used after it, and a mark left
    // in its userData is not carried over.
    self->SetCenter(*value);
}

float CharacterController_Get_Custom_PropSlopeLimit(ScriptCharacterController self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_slopeLimit");
    return self->GetSlopeLimit();
}

void CharacterController_Set_Custom_PropSlopeLimit(ScriptCharacterController self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_slopeLimit");
    self->SetSlopeLimit(value);
}

float CharacterController_Get_Custom_PropStepOffset(ScriptCharacterController self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_stepOffset");
    return self->GetStepOffset();
}

void CharacterController_Set_Custom_PropStepOffset(ScriptCharacterController self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_stepOffset");
    // The kit controller stays the same object here, so pointers to it and its userData remain
    // valid.
    self->SetStepOffset(value);
}

ScriptingBool CharacterController_Get_Custom_PropDetectCollisions(ScriptCharacterController self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_detectCollisions");
    return self->GetDetectCollisions() ? 1 : 0;
}

void CharacterController_Set_Custom_PropDetectCollisions(ScriptCharacterController self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_detectCollisions");
    // Any nonzero value counts as true, so the component receives a proper bool.
    self->SetDetectCollisions(value != 0);
}
