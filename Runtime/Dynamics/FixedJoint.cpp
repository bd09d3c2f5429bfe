// FixedJoint: its kit D6 joint with every motion locked.
#include "Runtime/Dynamics/FixedJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/JointKit.h"

namespace
{
// Create starts from a fresh descriptor with locked motions, passes it through SaveSimulatingJoint
// and hands it to FinishCreate. The class keeps no settings of its own, so a rebuilt joint is
// locked the same way again.
NxD6JointDesc LockedDesc()
{
    NxD6JointDesc desc;
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    return desc;
}
}

FixedJoint::FixedJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void FixedJoint::Create()
{
    NxD6JointDesc desc = LockedDesc();
    SaveSimulatingJoint<NxD6Joint>(desc);
    FinishCreate<NxD6Joint>(desc, false, false);
}

void FixedJoint::ApplySetupAxesToDesc(int parts)
{
    // The callback is empty because a fixed joint has no field of its own to write into the
    // descriptor.
    ApplySetupAxesPattern<NxD6Joint, NxD6JointDesc>(parts, [](NxD6JointDesc&) {});
}

IMPLEMENT_CLASS(FixedJoint)
IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)

IMPLEMENT_REGISTER_CLASS(FixedJoint, nullptr, nullptr, nullptr)
