// The internal calls of KorvaEngine.Joint2D and its four joints: each one call of the joint after
// the thread check and the lookup, which raises the null-reference exception for a missing joint.
// The value records travel by value as two floats.
#include "bindings/Physics2D/Physics2DBindingFunctions.h"

#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"

// ---- Joint2D ----

ScriptingObjectPtr Joint2D_Get_Custom_PropConnectedBody(ScriptJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_connectedBody");
    // The reference is kept as a persistent pointer, so its instance ID can be read without
    // resolving the body.
    const PPtr<Rigidbody2D>& connected = self->GetConnectedBody();
    // ID 0 means no body is connected, and the script gets null without a lookup. Any other ID is
    // resolved below and the result wrapped.
    if (connected.GetInstanceID() == 0)
        return nullptr;
    return Scripting::ScriptingWrapperFor(static_cast<Rigidbody2D*>(connected));
}

// A destroyed body's wrapper still names its instance ID.
void Joint2D_Set_Custom_PropConnectedBody(ScriptJoint2D self, ScriptRigidbody2D value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_connectedBody");
    // The joint is resolved before value is examined, so a missing joint raises whatever was being
    // assigned.
    Joint2D& joint = *self;
    // Null from the script becomes ID 0, which disconnects the joint and is what the getter above
    // reports as null. The ID is stored without resolving the body.
    joint.SetConnectedBody(PPtr<Rigidbody2D>(value.IsNull() ? 0 : value.GetInstanceID()));
}

ScriptingBool Joint2D_Get_Custom_PropCollideConnected(ScriptJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_collideConnected");
    return self->GetCollideConnected() ? 1 : 0;
}

void Joint2D_Set_Custom_PropCollideConnected(ScriptJoint2D self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_collideConnected");
    self->SetCollideConnected(value != 0);
}

// The anchors are read from the concrete joint type T, not through Joint2D, so one template serves
// the four joints. Each instantiation takes the script object of its own joint type.
template<class T>
void Joint2D_CUSTOM_INTERNAL_get_anchor(ReadOnlyScriptingObjectOfType<T> self, Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_anchor");
    *value = self->GetAnchor();
}

// The point is read through the pointer during the call and handed to the joint by value of its
// dereference; nothing here tests its range.
template<class T>
void Joint2D_CUSTOM_INTERNAL_set_anchor(ReadOnlyScriptingObjectOfType<T> self, const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_anchor");
    self->SetAnchor(*value);
}

// Works as the anchor getter does, for the joint's second anchor point.
template<class T>
void Joint2D_CUSTOM_INTERNAL_get_connectedAnchor(ReadOnlyScriptingObjectOfType<T> self, Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_connectedAnchor");
    *value = self->GetConnectedAnchor();
}

// Sets the second anchor alone; the first keeps its value unless the joint itself ties them
// together.
template<class T>
void Joint2D_CUSTOM_INTERNAL_set_connectedAnchor(ReadOnlyScriptingObjectOfType<T> self, const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_connectedAnchor");
    self->SetConnectedAnchor(*value);
}

// The template bodies exist only in this source file, so other sources can link to them only if
// they are instantiated here. The macro emits the four anchor functions for one joint type, and
// its signatures must match the definitions above exactly.
#define INSTANTIATE_JOINT2D_ANCHORS(T)                                                                        \
    template void Joint2D_CUSTOM_INTERNAL_get_anchor<T>(ReadOnlyScriptingObjectOfType<T>, Vector2f*);          \
    template void Joint2D_CUSTOM_INTERNAL_set_anchor<T>(ReadOnlyScriptingObjectOfType<T>, const Vector2f*);    \
    template void Joint2D_CUSTOM_INTERNAL_get_connectedAnchor<T>(ReadOnlyScriptingObjectOfType<T>, Vector2f*); \
    template void Joint2D_CUSTOM_INTERNAL_set_connectedAnchor<T>(ReadOnlyScriptingObjectOfType<T>, const Vector2f*);
// Four joint types with four functions each give 16 instantiations. A further joint type that uses
// these templates needs its own line here, or its functions will be missing at link time.
INSTANTIATE_JOINT2D_ANCHORS(SpringJoint2D)
INSTANTIATE_JOINT2D_ANCHORS(DistanceJoint2D)
INSTANTIATE_JOINT2D_ANCHORS(HingeJoint2D)
INSTANTIATE_JOINT2D_ANCHORS(SliderJoint2D)
#undef INSTANTIATE_JOINT2D_ANCHORS

// ---- SpringJoint2D ----

float SpringJoint2D_Get_Custom_PropDistance(ScriptSpringJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_distance");
    // Spring and distance joints each have their own distance calls, since the value is read from
    // the concrete joint and not from Joint2D.
    return self->GetDistance();
}

void SpringJoint2D_Set_Custom_PropDistance(ScriptSpringJoint2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_distance");
    // The number goes to the joint as the script gave it; any limit is applied there, as for the
    // damping ratio and the frequency.
    self->SetDistance(value);
}

float SpringJoint2D_Get_Custom_PropDampingRatio(ScriptSpringJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_dampingRatio");
    return self->GetDampingRatio();
}

void SpringJoint2D_Set_Custom_PropDampingRatio(ScriptSpringJoint2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_dampingRatio");
    self->SetDampingRatio(value);
}

float SpringJoint2D_Get_Custom_PropFrequency(ScriptSpringJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_frequency");
    return self->GetFrequency();
}

void SpringJoint2D_Set_Custom_PropFrequency(ScriptSpringJoint2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_frequency");
    // Distance, damping ratio and frequency are set one at a time, so a script that changes all
    // three makes three separate calls on the joint.
    self->SetFrequency(value);
}

// ---- DistanceJoint2D ----

float DistanceJoint2D_Get_Custom_PropDistance(ScriptDistanceJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_distance");
    return self->GetDistance();
}

void DistanceJoint2D_Set_Custom_PropDistance(ScriptDistanceJoint2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_distance");
    // Sets the same kind of value as the spring joint's distance, but on a type of its own, so the
    // two bindings cannot be exchanged.
    self->SetDistance(value);
}

// ---- HingeJoint2D ----

ScriptingBool HingeJoint2D_Get_Custom_PropUseMotor(ScriptHingeJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useMotor");
    return self->GetUseMotor() ? 1 : 0;
}

void HingeJoint2D_Set_Custom_PropUseMotor(ScriptHingeJoint2D self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useMotor");
    // Switches the motor without touching its settings, which travel separately through the motor
    // property.
    self->SetUseMotor(value != 0);
}

ScriptingBool HingeJoint2D_Get_Custom_PropUseLimits(ScriptHingeJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useLimits");
    return self->GetUseLimits() ? 1 : 0;
}

void HingeJoint2D_Set_Custom_PropUseLimits(ScriptHingeJoint2D self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useLimits");
    // Switches the limits in the same way; their values are set by the limits property.
    self->SetUseLimits(value != 0);
}

// The script receives a copy of the record, so changing a field of it does not reach the joint
// until the whole record is assigned back.
JointMotor2D HingeJoint2D_Get_Custom_PropMotor(ScriptHingeJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_motor");
    return self->GetMotor();
}

// Both floats are replaced together. To change one, a script reads the motor, edits that field and
// assigns the record; the useMotor flag is not set here.
void HingeJoint2D_Set_Custom_PropMotor(ScriptHingeJoint2D self, JointMotor2D value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_motor");
    self->SetMotor(value);
}

JointAngleLimits2D HingeJoint2D_Get_Custom_PropLimits(ScriptHingeJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_limits");
    // The record must keep the two-float layout of its script counterpart, because it crosses the
    // boundary by value with no conversion in between.
    return self->GetLimits();
}

void HingeJoint2D_Set_Custom_PropLimits(ScriptHingeJoint2D self, JointAngleLimits2D value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_limits");
    // The two limits arrive in one call, so the joint never sees a new lower value paired with an
    // old upper one. Their order is not checked here.
    self->SetLimits(value);
}

// ---- SliderJoint2D ----

float SliderJoint2D_Get_Custom_PropAngle(ScriptSliderJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_angle");
    return self->GetAngle();
}

void SliderJoint2D_Set_Custom_PropAngle(ScriptSliderJoint2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_angle");
    // The angle is passed on unchanged, with no wrapping or unit conversion in this layer.
    self->SetAngle(value);
}

ScriptingBool SliderJoint2D_Get_Custom_PropUseMotor(ScriptSliderJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useMotor");
    return self->GetUseMotor() ? 1 : 0;
}

void SliderJoint2D_Set_Custom_PropUseMotor(ScriptSliderJoint2D self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useMotor");
    // The slider has its own motor flag and calls, though the motor record is the same
    // JointMotor2D type the hinge uses.
    self->SetUseMotor(value != 0);
}

ScriptingBool SliderJoint2D_Get_Custom_PropUseLimits(ScriptSliderJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useLimits");
    return self->GetUseLimits() ? 1 : 0;
}

void SliderJoint2D_Set_Custom_PropUseLimits(ScriptSliderJoint2D self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useLimits");
    self->SetUseLimits(value != 0);
}

JointMotor2D SliderJoint2D_Get_Custom_PropMotor(ScriptSliderJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_motor");
    return self->GetMotor();
}

void SliderJoint2D_Set_Custom_PropMotor(ScriptSliderJoint2D self, JointMotor2D value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_motor");
    // As with the hinge, the whole record is replaced and the motor is not switched on by it.
    self->SetMotor(value);
}

// The slider's limits are translations, in a record type separate from the hinge's angle limits,
// so the two cannot be mixed up although both are two floats.
JointTranslationLimits2D SliderJoint2D_Get_Custom_PropLimits(ScriptSliderJoint2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_limits");
    return self->GetLimits();
}

void SliderJoint2D_Set_Custom_PropLimits(ScriptSliderJoint2D self, JointTranslationLimits2D value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_limits");
    // Stores both limits at once and leaves the useLimits flag to its own property.
    self->SetLimits(value);
}
