// The internal calls of KorvaEngine.ConfigurableJoint: every getter reads the stored value, every
// setter calls the component's, which rebuilds or re-targets a live kit joint. Motions and modes
// cross unchecked.
#include "bindings/Physics/PhysicsBindingFunctions.h"

#include "Runtime/Dynamics/ConfigurableJoint.h"

// Vectors, quaternions, limits and drives cross by pointer: a getter fills the caller's storage
// and a setter reads from it, while integers, floats and flags cross by value. These functions
// keep no state of their own; what a setter hands on is left to the component, which the getter
// asks again. The thread check stands first in every function, ahead of the first use of self.
void ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis(ScriptConfigurableJoint self, Vector3f* value)
{
    // The text names the script-side member, so it has to change along with the function when a
    // pair is copied.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_secondaryAxis");
    *value = self->GetSecondaryAxis();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis(ScriptConfigurableJoint self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_secondaryAxis");
    // The component receives the axis as it comes: neither its length nor a zero vector is tested
    // here.
    self->SetSecondaryAxis(*value);
}

// The script side sees the motion as an int. The three linear axes have a pair each, so reading
// all of them takes three calls.
int ConfigurableJoint_Get_Custom_PropXMotion(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_xMotion");
    return self->GetXMotion();
}

void ConfigurableJoint_Set_Custom_PropXMotion(ScriptConfigurableJoint self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_xMotion");
    // No integer is turned away here: 99 would reach SetXMotion as 99.
    self->SetXMotion(value);
}

int ConfigurableJoint_Get_Custom_PropYMotion(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_yMotion");
    return self->GetYMotion();
}

void ConfigurableJoint_Set_Custom_PropYMotion(ScriptConfigurableJoint self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_yMotion");
    self->SetYMotion(value);
}

int ConfigurableJoint_Get_Custom_PropZMotion(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_zMotion");
    return self->GetZMotion();
}

void ConfigurableJoint_Set_Custom_PropZMotion(ScriptConfigurableJoint self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_zMotion");
    self->SetZMotion(value);
}

// The rotational motions follow the linear ones, one pair per axis. Their limits differ: X has a
// low and a high one, Y and Z have one each.
int ConfigurableJoint_Get_Custom_PropAngularXMotion(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_angularXMotion");
    return self->GetAngularXMotion();
}

void ConfigurableJoint_Set_Custom_PropAngularXMotion(ScriptConfigurableJoint self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_angularXMotion");
    self->SetAngularXMotion(value);
}

int ConfigurableJoint_Get_Custom_PropAngularYMotion(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_angularYMotion");
    return self->GetAngularYMotion();
}

void ConfigurableJoint_Set_Custom_PropAngularYMotion(ScriptConfigurableJoint self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_angularYMotion");
    self->SetAngularYMotion(value);
}

int ConfigurableJoint_Get_Custom_PropAngularZMotion(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_angularZMotion");
    return self->GetAngularZMotion();
}

void ConfigurableJoint_Set_Custom_PropAngularZMotion(ScriptConfigurableJoint self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_angularZMotion");
    self->SetAngularZMotion(value);
}

// The linear part has this one limit; unlike the motions, there is no pair per axis.
void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit(ScriptConfigurableJoint self, SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_linearLimit");
    *value = self->GetLinearLimit();
}

// The limit is replaced as a whole. A script that wants to change one member reads the limit,
// edits its copy and sets it back; editing the copy alone leaves the joint as it was.
void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit(ScriptConfigurableJoint self, const SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_linearLimit");
    // SoftJointLimit is read straight out of the script's memory, so its members must keep the
    // order and sizes of the script struct; there is no member-by-member conversion as for the
    // hinge motor.
    self->SetLinearLimit(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit(ScriptConfigurableJoint self, SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_lowAngularXLimit");
    *value = self->GetLowAngularXLimit();
}

// Low and high are set by separate calls and not compared here. Moving a range from (-20, 20) to
// (30, 60) with low first hands over (30, 20) in between.
void ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit(ScriptConfigurableJoint self, const SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_lowAngularXLimit");
    self->SetLowAngularXLimit(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit(ScriptConfigurableJoint self, SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_highAngularXLimit");
    *value = self->GetHighAngularXLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit(ScriptConfigurableJoint self, const SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_highAngularXLimit");
    // With high first, the same move hands over (-20, 60) in between, which stays in order.
    self->SetHighAngularXLimit(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit(ScriptConfigurableJoint self, SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_angularYLimit");
    *value = self->GetAngularYLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit(ScriptConfigurableJoint self, const SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_angularYLimit");
    self->SetAngularYLimit(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit(ScriptConfigurableJoint self, SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_angularZLimit");
    *value = self->GetAngularZLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit(ScriptConfigurableJoint self, const SoftJointLimit* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_angularZLimit");
    // Z's limit does not go through Y's setter, so equal limits on both axes need both calls.
    self->SetAngularZLimit(*value);
}

// This is the target last stored, not a measured position; it does not tell whether the bodies
// have arrived there.
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition(ScriptConfigurableJoint self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_targetPosition");
    *value = self->GetTargetPosition();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition(ScriptConfigurableJoint self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_targetPosition");
    // No change of space or scale happens here; the vector reaches the component with the script's
    // own numbers.
    self->SetTargetPosition(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity(ScriptConfigurableJoint self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_targetVelocity");
    *value = self->GetTargetVelocity();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity(ScriptConfigurableJoint self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_targetVelocity");
    self->SetTargetVelocity(*value);
}

// Fills the caller's whole JointDrive with a copy, so later changes to the joint do not show in
// it.
void ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive(ScriptConfigurableJoint self, JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_xDrive");
    *value = self->GetXDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive(ScriptConfigurableJoint self, const JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_xDrive");
    // Like a limit, the drive is handed over whole: members the script left at zero go over as
    // zero and do not mean "keep the stored value".
    self->SetXDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive(ScriptConfigurableJoint self, JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_yDrive");
    *value = self->GetYDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive(ScriptConfigurableJoint self, const JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_yDrive");
    self->SetYDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive(ScriptConfigurableJoint self, JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_zDrive");
    *value = self->GetZDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive(ScriptConfigurableJoint self, const JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_zDrive");
    self->SetZDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation(ScriptConfigurableJoint self, Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_targetRotation");
    *value = self->GetTargetRotation();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation(ScriptConfigurableJoint self, const Quaternionf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_targetRotation");
    // The quaternion is not normalised here: (0,0,0,2) is handed on with its length of 2.
    self->SetTargetRotation(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(ScriptConfigurableJoint self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_targetAngularVelocity");
    *value = self->GetTargetAngularVelocity();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(ScriptConfigurableJoint self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_targetAngularVelocity");
    self->SetTargetAngularVelocity(*value);
}

int ConfigurableJoint_Get_Custom_PropRotationDriveMode(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rotationDriveMode");
    return self->GetRotationDriveMode();
}

// The mode is an unchecked int like the motions. The angular drives have setters of their own, and
// nothing here ties them to the mode.
void ConfigurableJoint_Set_Custom_PropRotationDriveMode(ScriptConfigurableJoint self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_rotationDriveMode");
    self->SetRotationDriveMode(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive(ScriptConfigurableJoint self, JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_angularXDrive");
    *value = self->GetAngularXDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive(ScriptConfigurableJoint self, const JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_angularXDrive");
    self->SetAngularXDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive(ScriptConfigurableJoint self, JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_angularYZDrive");
    *value = self->GetAngularYZDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive(ScriptConfigurableJoint self, const JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_angularYZDrive");
    // One JointDrive stands for both Y and Z; different values for the two axes cannot be given
    // through it.
    self->SetAngularYZDrive(*value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive(ScriptConfigurableJoint self, JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_slerpDrive");
    *value = self->GetSlerpDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive(ScriptConfigurableJoint self, const JointDrive* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_slerpDrive");
    self->SetSlerpDrive(*value);
}

int ConfigurableJoint_Get_Custom_PropProjectionMode(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_projectionMode");
    return self->GetProjectionMode();
}

// Mode, distance and angle are separate properties: the distance and angle setters below do not
// touch the mode, which needs its own call.
void ConfigurableJoint_Set_Custom_PropProjectionMode(ScriptConfigurableJoint self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_projectionMode");
    self->SetProjectionMode(value);
}

float ConfigurableJoint_Get_Custom_PropProjectionDistance(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_projectionDistance");
    return self->GetProjectionDistance();
}

void ConfigurableJoint_Set_Custom_PropProjectionDistance(ScriptConfigurableJoint self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_projectionDistance");
    // There is no range test here: a negative distance reaches the component as it comes.
    self->SetProjectionDistance(value);
}

float ConfigurableJoint_Get_Custom_PropProjectionAngle(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_projectionAngle");
    return self->GetProjectionAngle();
}

void ConfigurableJoint_Set_Custom_PropProjectionAngle(ScriptConfigurableJoint self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_projectionAngle");
    // No unit conversion is made here either; the angle goes over in whatever unit the script
    // used.
    self->SetProjectionAngle(value);
}

ScriptingBool ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_configuredInWorldSpace");
    // The C++ bool becomes exactly 1 or 0 in the script's flag type.
    return self->GetConfiguredInWorldSpace() ? 1 : 0;
}

void ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace(ScriptConfigurableJoint self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_configuredInWorldSpace");
    // Any nonzero flag counts as true, so 2 goes over as true and a stored true reads back as 1.
    self->SetConfiguredInWorldSpace(value != 0);
}

ScriptingBool ConfigurableJoint_Get_Custom_PropSwapBodies(ScriptConfigurableJoint self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_swapBodies");
    return self->GetSwapBodies() ? 1 : 0;
}

void ConfigurableJoint_Set_Custom_PropSwapBodies(ScriptConfigurableJoint self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_swapBodies");
    self->SetSwapBodies(value != 0);
}
