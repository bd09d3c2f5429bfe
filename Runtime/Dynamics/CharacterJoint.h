// CharacterJoint (class ID 144): a ball-and-socket joint for ragdolls over a kit D6 joint whose
// linear motions are locked and whose angular ones are limited: twist about the axis between a
// low and a high limit, swing away from it within two swing limits. It also hands the kit a
// rotation drive with a target rotation and angular velocity; the drive's type stays 0, so the
// kit holds its values without driving.
#pragma once

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Math/Quaternion.h"

class NxD6JointDesc;

class CharacterJoint : public Joint
{
    REGISTER_DERIVED_CLASS(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    CharacterJoint(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // The swing axis made perpendicular to the axis is the normal; the rotation from the world
    // into the joint frame is kept for the drive's target.
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void ApplySetupAxesToDesc(int parts) override;
    virtual void SetSwingAxis(const Vector3f& axis);

    Vector3f GetSwingAxis() const { return m_SwingAxis; }
    SoftJointLimit GetLowTwistLimit() const { return m_LowTwistLimit; }
    SoftJointLimit GetHighTwistLimit() const { return m_HighTwistLimit; }
    SoftJointLimit GetSwing1Limit() const { return m_Swing1Limit; }
    SoftJointLimit GetSwing2Limit() const { return m_Swing2Limit; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    JointDrive GetRotationDrive() const { return m_RotationDrive; }
    void SetRotationDrive(const JointDrive& drive);

    Quaternionf GetTargetRotation() const { return m_TargetRotation; }
    // Kept (normalised) only while there is a kit joint; a Create sets it to the Transform's
    // rotation.
    void SetTargetRotation(const Quaternionf& rotation);
    void UpdateTargetRotation();
    Vector3f GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);

private:
    void SetDefaultLimitsAndDrive();
    // The kit descriptor's angular motions limited, and the drives as the stored drive gives them.
    static void LimitAngularMotions(NxD6JointDesc& desc);
    void WriteDrives(NxD6JointDesc& desc) const;

    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    Quaternionf m_ConfigurationSpace;
    Vector3f m_SwingAxis;
    JointDrive m_RotationDrive;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
};

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    TransferTail(transfer);
}
