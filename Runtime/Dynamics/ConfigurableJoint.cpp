// ConfigurableJoint: its frame from the axis and the secondary axis (in the body's space or the
// world's), its kit D6 joint from the stored motions, limits, drives, targets and projection, the
// setters that update a live kit joint in place or build it again, and body swapping.
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/JointKit.h"

namespace
{
// Keeps the joint's settings in fields and copies motions, limits, drives, targets and projection
// into a kit D6 description. SetupD6Desc holds that mapping for both Create and the in-place
// update. Setters store first, then update the live joint in place, redo its axes, set a single
// drive target, or release the joint and build it again. The fields are what a later Create builds
// from, even if no kit joint existed when they were set.
const int32_t kFreeMotion = NX_D6JOINT_MOTION_FREE;

// The cast is unchecked, so the stored motions must already be the kit's own enum values.
NxD6JointMotion KitMotion(int32_t motion)
{
    return (NxD6JointMotion)motion;
}
}

ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_XMotion(kFreeMotion)
    , m_YMotion(kFreeMotion)
    , m_ZMotion(kFreeMotion)
    , m_AngularXMotion(kFreeMotion)
    , m_AngularYMotion(kFreeMotion)
    , m_AngularZMotion(kFreeMotion)
    , m_ProjectionMode(0)
    , m_ProjectionDistance(0.1f)
    , m_ProjectionAngle(5.0f)
    , m_RotationDriveMode(0)
    , m_ConfiguredInWorldSpace(false)
    , m_SwapBodies(false)
    , m_TargetPosition(0.0f, 0.0f, 0.0f)
    , m_TargetRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_TargetVelocity(0.0f, 0.0f, 0.0f)
    , m_TargetAngularVelocity(0.0f, 0.0f, 0.0f)
    , m_SecondaryAxis(0.0f, 0.0f, 0.0f)
{
}

void ConfigurableJoint::InitializeClass()
{
}

void ConfigurableJoint::CleanupClass()
{
}

void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = kFreeMotion;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kFreeMotion;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // The secondary axis and the space it is given in are this class's own share of the frame; the
    // shared helper fills all three outputs.
    CalculateSpaceFromAxes(m_SecondaryAxis, m_ConfiguredInWorldSpace, anchor, axis, normal);
}

void ConfigurableJoint::SetupD6Desc(NxD6JointDesc& desc) const
{
    desc.xMotion = KitMotion(m_XMotion);
    desc.yMotion = KitMotion(m_YMotion);
    desc.zMotion = KitMotion(m_ZMotion);
    // The joint's X axis is the kit's twist, Y its swing1 and Z its swing2; the limits below keep
    // the same pairing.
    desc.twistMotion = KitMotion(m_AngularXMotion);
    desc.swing1Motion = KitMotion(m_AngularYMotion);
    desc.swing2Motion = KitMotion(m_AngularZMotion);
    desc.linearLimit = ToNovodex(m_LinearLimit, false);
    desc.swing1Limit = ToNovodex(m_AngularYLimit, true);
    desc.swing2Limit = ToNovodex(m_AngularZLimit, true);
    // Twist takes separate low and high limits, while each swing has a single one.
    desc.twistLimit = ToNovodex(m_LowAngularXLimit, m_HighAngularXLimit);
    desc.xDrive = ToNovodex(m_XDrive);
    desc.yDrive = ToNovodex(m_YDrive);
    desc.zDrive = ToNovodex(m_ZDrive);
    desc.twistDrive = ToNovodex(m_AngularXDrive);
    desc.swingDrive = ToNovodex(m_AngularYZDrive);
    desc.slerpDrive = ToNovodex(m_SlerpDrive);
    desc.projectionMode = (NxJointProjectionMode)m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    // The angle has to be converted for the kit; the distance passes unchanged.
    desc.projectionAngle = ToKitAngle(m_ProjectionAngle);
    // Any mode but 0 selects the slerp drive: mode 0 gives flags 0, mode 1 gives
    // NX_D6JOINT_SLERP_DRIVE. The drives are all copied in either case, and the assignment
    // replaces flags already in the description.
    desc.flags = m_RotationDriveMode != 0 ? NX_D6JOINT_SLERP_DRIVE : 0;
    desc.driveAngularVelocity = m_TargetAngularVelocity;
    desc.driveOrientation = m_TargetRotation;
    desc.driveLinearVelocity = m_TargetVelocity;
    desc.drivePosition = m_TargetPosition;
}

void ConfigurableJoint::Create()
{
    NxD6JointDesc desc;
    SaveSimulatingJoint<NxD6Joint>(desc);
    // Must come before FinalizeCreateD6, which builds the joint from this description.
    SetupD6Desc(desc);
    FinalizeCreateD6(desc);
}

void ConfigurableJoint::FinalizeCreateD6(NxD6JointDesc& desc)
{
    // The frames follow their actors (SetupAxes puts each in its actor's slot), so a swap needs
    // no exchange of them here.
    FinishCreate<NxD6Joint>(desc, m_SwapBodies, true);
}

void ConfigurableJoint::ApplySetupAxesToDesc(int parts)
{
    // The empty lambda means that a change of axes adds no D6 settings of its own to the shared
    // pattern.
    ApplySetupAxesPattern<NxD6Joint, NxD6JointDesc>(parts, [](NxD6JointDesc&) {});
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    ApplySetupAxesToDesc(kSetupAxes);
}

void ConfigurableJoint::ApplyKeepConfigurationSpace()
{
    // With no kit joint, or a broken one, the new value just waits in its field for the next
    // Create.
    if (m_Joint == nullptr || m_Joint->getState() == NX_JS_BROKEN)
        return;
    // The whole description is refilled, not only the changed field, so the setters need not say
    // what they changed.
    ChangeLiveJoint<NxD6Joint, NxD6JointDesc>([this](NxD6JointDesc& desc) { SetupD6Desc(desc); });
}

// The cast turns a setter's int into the field's integer type; limits and drives are copied whole.
// The store has to come first, because SetupD6Desc reads the fields.
template<class T, class Value>
void ConfigurableJoint::StoreAndKeepConfigurationSpace(T& field, const Value& value)
{
    field = (T)value;
    ApplyKeepConfigurationSpace();
}

// Releases the old joint before Create builds the new one from the current fields. It does not
// test whether the game object is active, so callers must do that first.
void ConfigurableJoint::ApplyRebuildConfigurationSpace()
{
    ReleaseJoint();
    Create();
}

void ConfigurableJoint::SetXMotion(int motion)
{
    StoreAndKeepConfigurationSpace(m_XMotion, motion);
}

void ConfigurableJoint::SetYMotion(int motion)
{
    StoreAndKeepConfigurationSpace(m_YMotion, motion);
}

void ConfigurableJoint::SetZMotion(int motion)
{
    StoreAndKeepConfigurationSpace(m_ZMotion, motion);
}

void ConfigurableJoint::SetAngularXMotion(int motion)
{
    StoreAndKeepConfigurationSpace(m_AngularXMotion, motion);
}

void ConfigurableJoint::SetAngularYMotion(int motion)
{
    StoreAndKeepConfigurationSpace(m_AngularYMotion, motion);
}

void ConfigurableJoint::SetAngularZMotion(int motion)
{
    StoreAndKeepConfigurationSpace(m_AngularZMotion, motion);
}

void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& limit)
{
    StoreAndKeepConfigurationSpace(m_LinearLimit, limit);
}

// Low and high reach the kit as one twist limit, so setting either sends the other's stored value
// again.
void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& limit)
{
    StoreAndKeepConfigurationSpace(m_LowAngularXLimit, limit);
}

void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& limit)
{
    StoreAndKeepConfigurationSpace(m_HighAngularXLimit, limit);
}

void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& limit)
{
    StoreAndKeepConfigurationSpace(m_AngularYLimit, limit);
}

void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& limit)
{
    StoreAndKeepConfigurationSpace(m_AngularZLimit, limit);
}

void ConfigurableJoint::SetXDrive(const JointDrive& drive)
{
    StoreAndKeepConfigurationSpace(m_XDrive, drive);
}

void ConfigurableJoint::SetYDrive(const JointDrive& drive)
{
    StoreAndKeepConfigurationSpace(m_YDrive, drive);
}

void ConfigurableJoint::SetZDrive(const JointDrive& drive)
{
    StoreAndKeepConfigurationSpace(m_ZDrive, drive);
}

void ConfigurableJoint::SetAngularXDrive(const JointDrive& drive)
{
    StoreAndKeepConfigurationSpace(m_AngularXDrive, drive);
}

// One drive serves both swing axes, Y and Z.
void ConfigurableJoint::SetAngularYZDrive(const JointDrive& drive)
{
    StoreAndKeepConfigurationSpace(m_AngularYZDrive, drive);
}

// Stored and sent in any mode, though the slerp flag is set only while the rotation drive mode is
// not 0.
void ConfigurableJoint::SetSlerpDrive(const JointDrive& drive)
{
    StoreAndKeepConfigurationSpace(m_SlerpDrive, drive);
}

void ConfigurableJoint::SetProjectionMode(int mode)
{
    StoreAndKeepConfigurationSpace(m_ProjectionMode, mode);
}

void ConfigurableJoint::SetProjectionDistance(float distance)
{
    StoreAndKeepConfigurationSpace(m_ProjectionDistance, distance);
}

// Stored in degrees as given; the conversion happens in SetupD6Desc.
void ConfigurableJoint::SetProjectionAngle(float degrees)
{
    StoreAndKeepConfigurationSpace(m_ProjectionAngle, degrees);
}

void ConfigurableJoint::SetRotationDriveMode(int mode)
{
    StoreAndKeepConfigurationSpace(m_RotationDriveMode, mode);
}

void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    m_TargetPosition = position;
    // Calls the kit's own setter instead of refilling the description, so just this target
    // changes. The cast holds because this class builds its joint as an NxD6Joint.
    if (m_Joint != nullptr)
        static_cast<NxD6Joint*>(m_Joint)->setDrivePosition(m_TargetPosition);
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    // Stored as given, with no normalising here; the field lets a rebuilt joint start with the
    // same target.
    m_TargetRotation = rotation;
    if (m_Joint != nullptr)
        static_cast<NxD6Joint*>(m_Joint)->setDriveOrientation(m_TargetRotation);
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    m_TargetVelocity = velocity;
    if (m_Joint != nullptr)
        static_cast<NxD6Joint*>(m_Joint)->setDriveLinearVelocity(m_TargetVelocity);
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (m_Joint != nullptr)
        static_cast<NxD6Joint*>(m_Joint)->setDriveAngularVelocity(m_TargetAngularVelocity);
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool worldSpace)
{
    // SetupD6Desc does not read this flag, which acts through CalculateGlobalHingeSpace, so an
    // in-place refill would not carry it over.
    m_ConfiguredInWorldSpace = worldSpace;
    // Building on an inactive game object would move its body into the main scene.
    if (IsGameObjectActive())
        ApplyRebuildConfigurationSpace();
}

void ConfigurableJoint::SetSwapBodies(bool swap)
{
    // The swap is an argument of FinishCreate, so it takes effect when a joint is built. On an
    // inactive game object it is only stored, for the same reason as the world space flag.
    m_SwapBodies = swap;
    if (IsGameObjectActive())
        ApplyRebuildConfigurationSpace();
}

IMPLEMENT_CLASS(ConfigurableJoint)
IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)

IMPLEMENT_REGISTER_CLASS(ConfigurableJoint, &ConfigurableJoint::InitializeClass, nullptr, &ConfigurableJoint::CleanupClass)
