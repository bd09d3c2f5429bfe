// The internal calls of KorvaEngine.Joint, HingeJoint, SpringJoint and CharacterJoint: stored
// values read directly and setters through the components, which clamp, convert and push a change
// into a live kit joint. The hinge's angle and velocity alone ask the kit joint.
#include "bindings/Physics/PhysicsBindingFunctions.h"

#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "bindings/Physics/JointBindings.h"
#include "bindings/Physics/StoredReferenceBindings.h"

// ---- Joint ----

// A stored ID that names no Rigidbody (or a run-time body that is gone) reads as null.
ScriptingObjectPtr Joint_Get_Custom_PropConnectedBody(ScriptJoint self)
{
    // As in the functions below, the thread check comes ahead of the first use of self.
    SCRIPTINGAPI_THREAD_CHECK("get_connectedBody");
    // Just the instance ID is taken from the stored reference; WrapperOfStored turns it into the
    // script object, with Rigidbody as the wanted type.
    return WrapperOfStored<Rigidbody>(self->GetConnectedBody().GetInstanceID());
}

// The ID is stored as it comes; a joint whose reference resolves to no body holds to the world.
void Joint_Set_Custom_PropConnectedBody(ScriptJoint self, ScriptRigidbody value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_connectedBody");
    // No Rigidbody is dereferenced in this function: the script reference becomes an ID and the ID
    // a PPtr.
    self->SetConnectedBody(PPtr<Rigidbody>(StoredIDOf(value)));
}

// Vectors cross by pointer: the getter copies into the caller's storage, so a script that changes
// the result must set it back for the joint to see it.
void Joint_CUSTOM_INTERNAL_get_axis(ScriptJoint self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_axis");
    *value = self->GetAxis();
}

void Joint_CUSTOM_INTERNAL_set_axis(ScriptJoint self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_axis");
    // The axis is not normalised here: (0,2,0) reaches SetAxis with its length of 2.
    self->SetAxis(*value);
}

void Joint_CUSTOM_INTERNAL_get_anchor(ScriptJoint self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_anchor");
    *value = self->GetAnchor();
}

void Joint_CUSTOM_INTERNAL_set_anchor(ScriptJoint self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_anchor");
    self->SetAnchor(*value);
}

void Joint_CUSTOM_INTERNAL_get_connectedAnchor(ScriptJoint self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_connectedAnchor");
    *value = self->GetConnectedAnchor();
}

void Joint_CUSTOM_INTERNAL_set_connectedAnchor(ScriptJoint self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_connectedAnchor");
    // The anchor is handed on whatever autoConfigureConnectedAnchor says; how the two work
    // together is settled in the component, not here.
    self->SetConnectedAnchor(*value);
}

ScriptingBool Joint_Get_Custom_PropAutoConfigureConnectedAnchor(ScriptJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_autoConfigureConnectedAnchor");
    return self->GetAutoConfigureConnectedAnchor() ? 1 : 0;
}

void Joint_Set_Custom_PropAutoConfigureConnectedAnchor(ScriptJoint self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_autoConfigureConnectedAnchor");
    // Any nonzero flag counts as true, so 2 goes over as true and a stored true reads back as 1.
    self->SetAutoConfigureConnectedAnchor(value != 0);
}

float Joint_Get_Custom_PropBreakForce(ScriptJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_breakForce");
    return self->GetBreakForce();
}

// Break force and break torque have separate setters. Neither tests a range here, so an infinite
// value passes through this layer unchanged.
void Joint_Set_Custom_PropBreakForce(ScriptJoint self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_breakForce");
    self->SetBreakForce(value);
}

float Joint_Get_Custom_PropBreakTorque(ScriptJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_breakTorque");
    return self->GetBreakTorque();
}

void Joint_Set_Custom_PropBreakTorque(ScriptJoint self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_breakTorque");
    self->SetBreakTorque(value);
}


// ---- HingeJoint ----

void HingeJoint_CUSTOM_INTERNAL_get_motor(ScriptHingeJoint self, MonoJointMotor* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_motor");
    // MonoJointMotor holds freeSpin in 16 bits and JointMotor in 32, so the motor is copied member
    // by member, where limits and spring are assigned whole.
    JointMotor motor = self->GetMotor();
    value->targetVelocity = motor.targetVelocity;
    value->force = motor.force;
    // Keeps the low 16 bits: 1 reads as 1, and -1 becomes 0xFFFF, which is -1 again in 16 bits.
    value->freeSpin = (int16_t)(motor.freeSpin & 0xFFFF);
}

// The 16-bit switch is sign-extended: any value but 0 spins freely.
void HingeJoint_CUSTOM_INTERNAL_set_motor(ScriptHingeJoint self, const MonoJointMotor* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_motor");
    JointMotor motor;
    motor.targetVelocity = value->targetVelocity;
    motor.force = value->force;
    // Widening keeps the number: 1 stays 1 and -1 stays -1, so the getter's narrowing gives the
    // script its own value back unless the component changed it.
    motor.freeSpin = (int32_t)value->freeSpin;
    // The motor is filled in before this one call, so the component does not see it half changed.
    self->SetMotor(motor);
}

// JointLimits is used directly on the script's memory: its members must keep the script struct's
// order and sizes, or the copy would land in the wrong fields.
void HingeJoint_CUSTOM_INTERNAL_get_limits(ScriptHingeJoint self, JointLimits* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_limits");
    *value = self->GetLimits();
}

void HingeJoint_CUSTOM_INTERNAL_set_limits(ScriptHingeJoint self, const JointLimits* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_limits");
    // The whole struct goes over in one call, unlike the character joint's twist limits, which
    // take a call for each end.
    self->SetLimits(*value);
}

void HingeJoint_CUSTOM_INTERNAL_get_spring(ScriptHingeJoint self, JointSpring* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_spring");
    *value = self->GetSpring();
}

void HingeJoint_CUSTOM_INTERNAL_set_spring(ScriptHingeJoint self, const JointSpring* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_spring");
    self->SetSpring(*value);
}

ScriptingBool HingeJoint_Get_Custom_PropUseMotor(ScriptHingeJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useMotor");
    return self->GetUseMotor() ? 1 : 0;
}

void HingeJoint_Set_Custom_PropUseMotor(ScriptHingeJoint self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useMotor");
    // Neither this function nor the motor setter calls the other: the motor's values and its
    // switch are separate properties. Limits and spring are split in the same way.
    self->SetUseMotor(value != 0);
}

ScriptingBool HingeJoint_Get_Custom_PropUseLimits(ScriptHingeJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useLimits");
    return self->GetUseLimits() ? 1 : 0;
}

void HingeJoint_Set_Custom_PropUseLimits(ScriptHingeJoint self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useLimits");
    self->SetUseLimits(value != 0);
}

ScriptingBool HingeJoint_Get_Custom_PropUseSpring(ScriptHingeJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useSpring");
    return self->GetUseSpring() ? 1 : 0;
}

void HingeJoint_Set_Custom_PropUseSpring(ScriptHingeJoint self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useSpring");
    self->SetUseSpring(value != 0);
}

// Not the motor's targetVelocity, which is a stored wish: this is the joint's present velocity,
// and it has no setter beside it.
float HingeJoint_Get_Custom_PropVelocity(ScriptHingeJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_velocity");
    return self->GetVelocity();
}

float HingeJoint_Get_Custom_PropAngle(ScriptHingeJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_angle");
    // No unit conversion or wrapping is done here; the component's number goes to the script as it
    // is.
    return self->GetAngle();
}


// ---- SpringJoint ----

float SpringJoint_Get_Custom_PropSpring(ScriptSpringJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_spring");
    // A plain float, not the JointSpring struct that the hinge's property of the same name uses.
    return self->GetSpring();
}

void SpringJoint_Set_Custom_PropSpring(ScriptSpringJoint self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_spring");
    self->SetSpring(value);
}

float SpringJoint_Get_Custom_PropDamper(ScriptSpringJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_damper");
    return self->GetDamper();
}

void SpringJoint_Set_Custom_PropDamper(ScriptSpringJoint self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_damper");
    self->SetDamper(value);
}

float SpringJoint_Get_Custom_PropMinDistance(ScriptSpringJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_minDistance");
    return self->GetMinDistance();
}

void SpringJoint_Set_Custom_PropMinDistance(ScriptSpringJoint self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_minDistance");
    // The minimum is not compared with the maximum here. Going from (1, 2) to (5, 8) with the
    // minimum first hands over (5, 2) in between; with the maximum first it is (1, 8).
    self->SetMinDistance(value);
}

float SpringJoint_Get_Custom_PropMaxDistance(ScriptSpringJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_maxDistance");
    return self->GetMaxDistance();
}

void SpringJoint_Set_Custom_PropMaxDistance(ScriptSpringJoint self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maxDistance");
    self->SetMaxDistance(value);
}


// ---- CharacterJoint ----

void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(ScriptCharacterJoint self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_swingAxis");
    *value = self->GetSwingAxis();
}

void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(ScriptCharacterJoint self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_swingAxis");
    // The swing axis is not compared with the joint's axis here: parallel or zero vectors reach
    // the component as they come.
    self->SetSwingAxis(*value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(ScriptCharacterJoint self, SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_lowTwistLimit");
    *value = self->GetLowTwistLimit();
}

void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(ScriptCharacterJoint self, const SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_lowTwistLimit");
    // The limit is handed over whole, including members the script left at zero. To change one
    // member, a script reads the limit, edits its copy and sets it back.
    self->SetLowTwistLimit(*value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit(ScriptCharacterJoint self, SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_highTwistLimit");
    *value = self->GetHighTwistLimit();
}

void CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit(ScriptCharacterJoint self, const SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_highTwistLimit");
    // Low and high are not compared here: moving (-20, 20) to (30, 60) hands over (30, 20) in
    // between when low goes first, and (-20, 60) when high does.
    self->SetHighTwistLimit(*value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit(ScriptCharacterJoint self, SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_swing1Limit");
    *value = self->GetSwing1Limit();
}

void CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit(ScriptCharacterJoint self, const SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_swing1Limit");
    // Each swing has a single limit, with no low and high pair as for the twist.
    self->SetSwing1Limit(*value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(ScriptCharacterJoint self, SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_swing2Limit");
    *value = self->GetSwing2Limit();
}

void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(ScriptCharacterJoint self, const SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_swing2Limit");
    self->SetSwing2Limit(*value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_targetRotation(ScriptCharacterJoint self, Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_targetRotation");
    *value = self->GetTargetRotation();
}

void CharacterJoint_CUSTOM_INTERNAL_set_targetRotation(ScriptCharacterJoint self, const Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_targetRotation");
    // The quaternion is passed on without being normalised, so its length is left to the
    // component.
    self->SetTargetRotation(*value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(ScriptCharacterJoint self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_targetAngularVelocity");
    *value = self->GetTargetAngularVelocity();
}

void CharacterJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(ScriptCharacterJoint self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_targetAngularVelocity");
    // Target rotation, target angular velocity and rotation drive are three properties with no
    // order enforced here; each setter hands over its own part.
    self->SetTargetAngularVelocity(*value);
}

// One JointDrive stands for the whole rotation, where the configurable joint has separate X, YZ
// and slerp drives.
void CharacterJoint_CUSTOM_INTERNAL_get_rotationDrive(ScriptCharacterJoint self, JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_rotationDrive");
    *value = self->GetRotationDrive();
}

void CharacterJoint_CUSTOM_INTERNAL_set_rotationDrive(ScriptCharacterJoint self, const JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_rotationDrive");
    self->SetRotationDrive(*value);
}
