// The value records the 2D joints store and hand to scripts as two floats each: a motor and the
// hinge's and the slider's limits. Angles and speeds are in degrees here; the joints convert them.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Serialize/SerializeUtility.h"

struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 0.0f;

    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(JointMotor2D)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_MotorSpeed);
        TRANSFER(m_MaximumMotorForce);
    }
};

// Stored under the singular type name that games carry.
struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 0.0f;

    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(JointAngleLimit2D)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_LowerAngle);
        TRANSFER(m_UpperAngle);
    }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;

    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(JointTranslationLimits2D)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_LowerTranslation);
        TRANSFER(m_UpperTranslation);
    }
};

// A motor's speed and force within their ranges.
inline JointMotor2D ClampJointMotor2D(const JointMotor2D& motor)
{
    JointMotor2D clamped;
    clamped.m_MotorSpeed = ClampJointValue2D(motor.m_MotorSpeed, -kJointGeneralBound2D, kJointGeneralBound2D);
    clamped.m_MaximumMotorForce = ClampJointValue2D(motor.m_MaximumMotorForce, 0.0f, kJointGeneralBound2D);
    return clamped;
}

// Box2D wants the lower limit first; a stored pair may hold them the other way round.
inline void OrderedJointLimits2D(float first, float second, float& lower, float& upper)
{
    lower = first < second ? first : second;
    upper = first < second ? second : first;
}
