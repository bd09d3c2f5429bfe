// HingeJoint: its revolute kit joint built from the motor, limits, spring and their flags, the
// setters that reach a live kit joint, and the angle and rate it reports.
#include "Runtime/Dynamics/HingeJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/JointKit.h"

// Keeps the hinge's settings in the component and mirrors them into a kit revolute joint while one
// exists. Create builds the descriptor from the stored fields; each setter stores its value first
// and then, if m_Joint is set, sends it on. A value set without a kit joint thus waits for the
// next Create. Motor, limits and spring all start switched off.
HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_UseLimits(false)
    , m_UseMotor(false)
    , m_UseSpring(false)
{
}

void HingeJoint::Create()
{
    NxRevoluteJointDesc desc;
    // Has to come first: it puts a live joint's state into the descriptor, and the stored motor,
    // limits, spring and flags must overwrite that.
    SaveSimulatingJoint<NxRevoluteJoint>(desc);
    desc.motor = ToNovodex(m_Motor);
    desc.limit = ToNovodex(m_Limits);
    desc.spring = ToNovodex(m_Spring);
    // The flags saved from a live joint give way to the stored ones.
    desc.flags = 0;
    if (m_UseMotor)
        desc.flags |= NX_RJF_MOTOR_ENABLED;
    if (m_UseLimits)
        desc.flags |= NX_RJF_LIMIT_ENABLED;
    if (m_UseSpring)
        desc.flags |= NX_RJF_SPRING_ENABLED;
    FinishCreate<NxRevoluteJoint>(desc, false, false);
}

void HingeJoint::ApplySetupAxesToDesc(int parts)
{
    ApplySetupAxesPattern<NxRevoluteJoint, NxRevoluteJointDesc>(parts, [](NxRevoluteJointDesc&) {});
}

void HingeJoint::SetKitFlag(unsigned flag, bool set)
{
    if (m_Joint == nullptr)
        return;
    NxRevoluteJoint* revolute = static_cast<NxRevoluteJoint*>(m_Joint);
    // The three switches share this word, so one bit is changed and the rest written back: turning
    // limits on while the motor is on leaves both set.
    const NxU32 flags = revolute->getFlags();
    revolute->setFlags(set ? (flags | flag) : (flags & ~flag));
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    SetKitFlag(NX_RJF_MOTOR_ENABLED, use);
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    SetKitFlag(NX_RJF_LIMIT_ENABLED, use);
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    SetKitFlag(NX_RJF_SPRING_ENABLED, use);
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    // Stored as given; the conversion is for the kit alone, so 180 degrees per second goes out as
    // pi radians per second.
    m_Motor = motor;
    if (m_Joint != nullptr)
        static_cast<NxRevoluteJoint*>(m_Joint)->setMotor(ToNovodex(m_Motor));
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    if (m_Joint != nullptr)
        static_cast<NxRevoluteJoint*>(m_Joint)->setSpring(ToNovodex(m_Spring));
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (m_Joint == nullptr)
        return;
    NxRevoluteJoint* revolute = static_cast<NxRevoluteJoint*>(m_Joint);
    revolute->setLimits(ToNovodex(m_Limits));
    // Replaces any motor set directly on the kit joint with the stored one.
    revolute->setMotor(ToNovodex(m_Motor));
}

float HingeJoint::GetAngle() const
{
    // The cast relies on Create making a revolute joint. A kit angle of pi / 2 reads as 90.
    return m_Joint != nullptr ? FromKitAngle(static_cast<NxRevoluteJoint*>(m_Joint)->getAngle()) : 0.0f;
}

float HingeJoint::GetVelocity() const
{
    return m_Joint != nullptr ? FromKitAngle(static_cast<NxRevoluteJoint*>(m_Joint)->getVelocity()) : 0.0f;
}

IMPLEMENT_CLASS(HingeJoint)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

IMPLEMENT_REGISTER_CLASS(HingeJoint, nullptr, nullptr, nullptr)
