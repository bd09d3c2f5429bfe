// CharacterJoint: the joint frame from the axis and the swing axis, its kit D6 joint with locked
// linear and limited angular motions, the limits and drive that reach a live one, and the target
// rotation in the joint frame.
#include "Runtime/Dynamics/CharacterJoint.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/JointKit.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"

namespace
{
// Compared as a square with the quaternion's squared length, which saves a square root; a shorter
// quaternion counts as no rotation.
const float kSmallestRotation = 0.00001f;

SoftJointLimit LimitAt(float degrees)
{
    SoftJointLimit limit;
    limit.limit = degrees;
    return limit;
}
}

CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_TargetRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_TargetAngularVelocity(0.0f, 0.0f, 0.0f)
    , m_ConfigurationSpace(0.0f, 0.0f, 0.0f, 1.0f)
    , m_SwingAxis(0.0f, 1.0f, 0.0f)
{
    SetDefaultLimitsAndDrive();
}

// Shared by the constructor and Reset, so a new joint and a reset one start from the same values.
// It writes fields alone and leaves a live kit joint as it is.
void CharacterJoint::SetDefaultLimitsAndDrive()
{
    m_RotationDrive.positionSpring = 50.0f;
    m_RotationDrive.positionDamper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
    m_LowTwistLimit = LimitAt(-20.0f);
    m_HighTwistLimit = LimitAt(70.0f);
    m_Swing1Limit = LimitAt(40.0f);
    m_Swing2Limit = LimitAt(0.0f);
}

void CharacterJoint::Reset()
{
    Super::Reset();
    SetDefaultLimitsAndDrive();
}

// Each limit is clamped by itself: a low twist of -200 becomes -180 and a swing of -15 becomes 0.
// A low twist above the high one is left so, as the pair is put in order on its way to the kit.
void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // Without a frame m_ConfigurationSpace keeps its former value.
    if (!CalculateSpaceFromAxes(m_SwingAxis, false, anchor, axis, normal))
        return;

    Matrix3x3f basis;
    basis.SetOrthoNormalBasisInverse(axis, normal, Cross(axis, normal));
    Quaternionf joint;
    MatrixToQuaternion(basis, joint);
    m_ConfigurationSpace = joint * Conjugate(GetTransformPtr()->GetRotation());
}

// Static with this signature so that ApplySetupAxesToDesc can pass it as a hook. The limit and
// drive setters call it too, which keeps the three motions limited whichever part of the
// descriptor is rewritten.
void CharacterJoint::LimitAngularMotions(NxD6JointDesc& desc)
{
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
}

void CharacterJoint::WriteDrives(NxD6JointDesc& desc) const
{
    // The stored mode is not passed on: the kit holds the values without driving.
    NxJointDriveDesc drive = ToNovodex(m_RotationDrive);
    drive.driveType = 0;
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = drive;
}

void CharacterJoint::Create()
{
    NxD6JointDesc desc;
    // Comes first because it is handed the descriptor; the assignments after it have the last
    // word.
    SaveSimulatingJoint<NxD6Joint>(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.twistLimit = ToNovodex(m_LowTwistLimit, m_HighTwistLimit);
    desc.swing1Limit = ToNovodex(m_Swing1Limit, true);
    desc.swing2Limit = ToNovodex(m_Swing2Limit, true);
    LimitAngularMotions(desc);
    desc.driveAngularVelocity = m_TargetAngularVelocity;
    desc.flags = NX_D6JOINT_SLERP_DRIVE;
    WriteDrives(desc);
    FinishCreate<NxD6Joint>(desc, false, false);
    // The pose at creation is the drive's target.
    if (Transform* transform = GetTransformPtr())
        SetTargetRotation(transform->GetRotation());
}

void CharacterJoint::ApplySetupAxesToDesc(int parts)
{
    ApplySetupAxesPattern<NxD6Joint, NxD6JointDesc>(parts, &CharacterJoint::LimitAngularMotions);
}

// The axis is stored as given, neither normalised nor made perpendicular. With the axis along x, a
// swing axis of (1, 1, 0) yields the normal (0, 1, 0).
void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    ApplySetupAxesToDesc(kSetupAxes);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    // The kit takes both twist limits as one pair, so either setter sends both. The field is
    // stored first because the lambda reads it. Low 30 with high -10 reaches the kit as -10 to 30.
    ChangeLiveJoint<NxD6Joint, NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        desc.twistLimit = ToNovodex(m_LowTwistLimit, m_HighTwistLimit);
    });
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    ChangeLiveJoint<NxD6Joint, NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        desc.twistLimit = ToNovodex(m_LowTwistLimit, m_HighTwistLimit);
    });
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    ChangeLiveJoint<NxD6Joint, NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        desc.swing1Limit = ToNovodex(m_Swing1Limit, true);
    });
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    ChangeLiveJoint<NxD6Joint, NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        desc.swing2Limit = ToNovodex(m_Swing2Limit, true);
    });
}

void CharacterJoint::SetRotationDrive(const JointDrive& drive)
{
    m_RotationDrive = drive;
    ChangeLiveJoint<NxD6Joint, NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        WriteDrives(desc);
    });
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    // A quaternion near zero has no direction to normalise, so it becomes the identity; (0, 0, 2,
    // 0) becomes (0, 0, 1, 0).
    if (m_Joint != nullptr)
        m_TargetRotation = SqrMagnitude(rotation) < kSmallestRotation * kSmallestRotation ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : Normalize(rotation);
    UpdateTargetRotation();
}

void CharacterJoint::UpdateTargetRotation()
{
    if (m_Joint == nullptr)
        return;
    // A change of basis: the conjugated target is expressed in the joint frame. With an identity
    // m_ConfigurationSpace, a quarter turn about x reaches the kit as a quarter turn the other
    // way.
    const Quaternionf orientation = m_ConfigurationSpace * Conjugate(m_TargetRotation) * Conjugate(m_ConfigurationSpace);
    static_cast<NxD6Joint*>(m_Joint)->setDriveOrientation(orientation);
}

void CharacterJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    // Stored even without a kit joint, unlike the target rotation, because Create copies it into
    // the descriptor.
    m_TargetAngularVelocity = velocity;
    if (m_Joint != nullptr)
        static_cast<NxD6Joint*>(m_Joint)->setDriveAngularVelocity(m_TargetAngularVelocity);
}

IMPLEMENT_CLASS(CharacterJoint)
IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)

IMPLEMENT_REGISTER_CLASS(CharacterJoint, nullptr, nullptr, nullptr)
