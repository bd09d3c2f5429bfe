// HingeJoint (class ID 59): lets its body turn about one axis only, over the kit's revolute joint,
// with a motor, angle limits and a spring, each switched on by its own flag, and reports the hinge
// angle and its rate in degrees. The angle is measured from the base hinge space's normal.
#pragma once

#include "Runtime/Dynamics/Joint.h"

class HingeJoint : public Joint
{
    REGISTER_DERIVED_CLASS(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode);

    void Create() override;
    void ApplySetupAxesToDesc(int parts) override;

    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseLimits() const { return m_UseLimits; }
    bool GetUseSpring() const { return m_UseSpring; }
    // Switch the kit joint's flag at once; without a kit joint the next Create applies them.
    void SetUseMotor(bool use);
    void SetUseLimits(bool use);
    void SetUseSpring(bool use);

    JointMotor GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor& motor);
    JointSpring GetSpring() const { return m_Spring; }
    void SetSpring(const JointSpring& spring);
    JointLimits GetLimits() const { return m_Limits; }
    // The kit takes the limits and then the stored motor again.
    void SetLimits(const JointLimits& limits);

    // Degrees and degrees per second; 0 without a kit joint.
    float GetAngle() const;
    float GetVelocity() const;

private:
    void SetKitFlag(unsigned flag, bool set);

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
};

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferTail(transfer);
}
