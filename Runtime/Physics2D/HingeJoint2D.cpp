// HingeJoint2D: the hinge over Box2D's revolute joint, its motor and its angle limits.
#include "Runtime/Physics2D/HingeJoint2D.h"

#include <box2d/b2_revolute_joint.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace
{
// Keeps the hinge's settings in engine units and hands them to Box2D along two paths. Create
// copies them into a joint definition, while the motor and limit setters store first and then
// patch the live revolute joint, if there is one. The stored fields are the lasting state, so a
// change made without a live joint takes effect at the next build. Both paths share the same
// clamping, ordering and radian conversion and must stay in step.
const float kDefaultUpperAngle2D = 359.0f;

// Clamps each end on its own and leaves their order alone: (-400, 400) becomes (-359.9999,
// 359.9999), and (90, -90) stays as it is.
JointAngleLimits2D ClampAngleLimits2D(const JointAngleLimits2D& limits)
{
    JointAngleLimits2D clamped;
    clamped.m_LowerAngle = ClampJointValue2D(limits.m_LowerAngle, -kJointAngleBound2D, kJointAngleBound2D);
    clamped.m_UpperAngle = ClampJointValue2D(limits.m_UpperAngle, -kJointAngleBound2D, kJointAngleBound2D);
    return clamped;
}

// Box2D requires lower <= upper, while the stored pair may be in either order. Stored (90, -90)
// comes out as about -1.5708 and 1.5708 radians.
void OrderedAngleLimits2D(const JointAngleLimits2D& limits, float& lower, float& upper)
{
    OrderedJointLimits2D(limits.m_LowerAngle * kJointDegreesToRadians2D, limits.m_UpperAngle * kJointDegreesToRadians2D, lower, upper);
}
}

HingeJoint2D::HingeJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_UseMotor(false)
    , m_UseLimits(false)
    , m_CachedReferenceAngle(kJointUnknownReferenceAngle2D)
{
    m_Motor.m_MaximumMotorForce = kJointDefaultMotorForce2D;
    m_AngleLimits.m_UpperAngle = kDefaultUpperAngle2D;
}

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_UseMotor = false;
    m_UseLimits = false;
    m_Motor.m_MotorSpeed = 0.0f;
    m_Motor.m_MaximumMotorForce = kJointDefaultMotorForce2D;
    m_AngleLimits.m_LowerAngle = 0.0f;
    m_AngleLimits.m_UpperAngle = kDefaultUpperAngle2D;
    ResetAnchors();
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor = ClampJointMotor2D(m_Motor);
    m_AngleLimits = ClampAngleLimits2D(m_AngleLimits);
    CheckAnchorsConsistency();
}

// The angle has to be read before the base rebuild, because that destroys the joint holding it.
// Create then picks it up from m_CachedReferenceAngle.
void HingeJoint2D::ReCreate()
{
    m_CachedReferenceAngle = ReferenceAngleToKeep();
    Super::ReCreate();
}

void HingeJoint2D::Create()
{
    if (!HasActiveGameObject())
        return;
    b2RevoluteJointDef definition;
    GetLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.enableLimit = m_UseLimits;
    // Filled in even with limits off, so SetUseLimits can later switch them on with EnableLimit
    // alone.
    OrderedAngleLimits2D(m_AngleLimits, definition.lowerAngle, definition.upperAngle);
    definition.enableMotor = m_UseMotor;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kJointDegreesToRadians2D;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    definition.referenceAngle = ReferenceAngleForBuild(m_CachedReferenceAngle);
    FinalizeCreateJoint(definition);
}

void HingeJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(GetJoint()))
        joint->EnableMotor(use);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampJointMotor2D(motor);
    m_UseMotor = true;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(GetJoint()))
    {
        // Sends the clamped m_Motor, not the argument, so the live joint and a later rebuild
        // agree.
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kJointDegreesToRadians2D);
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

void HingeJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(GetJoint()))
        joint->EnableLimit(use);
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    m_AngleLimits = ClampAngleLimits2D(limits);
    m_UseLimits = true;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(GetJoint()))
    {
        float lower, upper;
        OrderedAngleLimits2D(m_AngleLimits, lower, upper);
        joint->EnableLimit(true);
        joint->SetLimits(lower, upper);
    }
}

IMPLEMENT_CLASS(HingeJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)

IMPLEMENT_REGISTER_CLASS(HingeJoint2D, nullptr, nullptr, nullptr)
