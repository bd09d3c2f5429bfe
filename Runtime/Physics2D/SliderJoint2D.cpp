// SliderJoint2D: the slider over Box2D's prismatic joint, its axis, motor and translation limits.
#include "Runtime/Physics2D/SliderJoint2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_prismatic_joint.h>

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace
{
// Each bound is clamped on its own and the pair is never swapped, so lower 5 with upper -5 is kept
// as given. Whoever hands the limits to Box2D has to order them first.
JointTranslationLimits2D ClampTranslationLimits2D(const JointTranslationLimits2D& limits)
{
    JointTranslationLimits2D clamped;
    clamped.m_LowerTranslation = ClampJointValue2D(limits.m_LowerTranslation, -kJointGeneralBound2D, kJointGeneralBound2D);
    clamped.m_UpperTranslation = ClampJointValue2D(limits.m_UpperTranslation, -kJointGeneralBound2D, kJointGeneralBound2D);
    return clamped;
}
}

SliderJoint2D::SliderJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Angle(0.0f)
    , m_UseMotor(false)
    , m_UseLimits(false)
    , m_CachedReferenceAngle(kJointUnknownReferenceAngle2D)
{
    m_Motor.m_MaximumMotorForce = kJointDefaultMotorForce2D;
}

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0f;
    m_UseMotor = false;
    m_UseLimits = false;
    m_Motor.m_MotorSpeed = 0.0f;
    m_Motor.m_MaximumMotorForce = kJointDefaultMotorForce2D;
    m_TranslationLimits = JointTranslationLimits2D();
    ResetAnchors();
}

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Angle = ClampJointValue2D(m_Angle, 0.0f, kJointAngleBound2D);
    m_Motor = ClampJointMotor2D(m_Motor);
    m_TranslationLimits = ClampTranslationLimits2D(m_TranslationLimits);
    CheckAnchorsConsistency();
}

void SliderJoint2D::ReCreate()
{
    // Read before Super::ReCreate, because Create takes the angle from this field when it fills in
    // the new definition. Without it, a rebuild would accept whatever relative angle the bodies
    // have drifted to.
    m_CachedReferenceAngle = ReferenceAngleToKeep();
    Super::ReCreate();
}

void SliderJoint2D::Create()
{
    // An inactive game object or a missing body leaves the slider without a joint. The stored
    // settings stay and take effect at the next successful build.
    if (!HasActiveGameObject())
        return;
    b2PrismaticJointDef definition;
    GetLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    const b2Body* bodyA = FetchBodyA();
    if (bodyA == nullptr || FetchBodyB() == nullptr)
        return;
    // The world direction (sin t, -cos t) in body A's frame.
    const float theta = m_Angle * kJointDegreesToRadians2D;
    const float sinA = bodyA->GetTransform().q.s;
    const float cosA = bodyA->GetTransform().q.c;
    const float sinT = std::sin(theta);
    const float cosT = std::cos(theta);
    // The world direction is turned back by body A's rotation. With A at 30 degrees and m_Angle
    // 90, the world direction (1, 0) becomes (0.866, -0.5) in A's frame.
    definition.localAxisA.Set(cosA * sinT - sinA * cosT, -sinA * sinT - cosA * cosT);
    definition.referenceAngle = ReferenceAngleForBuild(m_CachedReferenceAngle);
    definition.enableLimit = m_UseLimits;
    // Only the definition gets the ordered pair; the members keep the order they were set in.
    OrderedJointLimits2D(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation, definition.lowerTranslation, definition.upperTranslation);
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kJointDegreesToRadians2D;
    FinalizeCreateJoint(definition);
}

// A Box2D prismatic joint cannot change its axis once made, so a live joint is rebuilt, and the
// rebuild goes through ReCreate to keep the reference angle.
void SliderJoint2D::SetAngle(float angle)
{
    m_Angle = ClampJointValue2D(angle, 0.0f, kJointAngleBound2D);
    if (GetJoint() != nullptr)
        ReCreate();
}

void SliderJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(GetJoint()))
        joint->EnableMotor(use);
}

// Switches the motor on even after SetUseMotor(false), so a caller who wants new values with the
// motor off must call SetUseMotor(false) afterwards. Without a joint, Create applies the stored
// values later.
void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampJointMotor2D(motor);
    m_UseMotor = true;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(GetJoint()))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kJointDegreesToRadians2D);
        joint->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
    }
}

void SliderJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(GetJoint()))
        joint->EnableLimit(use);
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits = ClampTranslationLimits2D(limits);
    m_UseLimits = true;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(GetJoint()))
    {
        float lower, upper;
        // Ordered into locals, so GetLimits still returns the caller's order. Box2D's SetLimits
        // asserts lower <= upper, and a stored 5 and -5 reach it as -5 and 5.
        OrderedJointLimits2D(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation, lower, upper);
        joint->EnableLimit(true);
        joint->SetLimits(lower, upper);
    }
}

IMPLEMENT_CLASS(SliderJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)

IMPLEMENT_REGISTER_CLASS(SliderJoint2D, nullptr, nullptr, nullptr)
