// SpringJoint: its kit distance joint with both distances and the spring enabled, and the setters
// that change a live one in place.
#include "Runtime/Dynamics/SpringJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/JointKit.h"

namespace
{
// The constructor and Reset both read these four defaults, so a new joint and a reset one hold the
// same values.
const float kDefaultMinDistance = 0.0f;
const float kDefaultMaxDistance = 0.5f;
const float kDefaultSpring = 2.0f;
const float kDefaultDamper = 0.2f;
}

SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_MinDistance(kDefaultMinDistance)
    , m_MaxDistance(kDefaultMaxDistance)
    , m_Spring(kDefaultSpring)
    , m_Damper(kDefaultDamper)
{
}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = kDefaultMinDistance;
    m_MaxDistance = kDefaultMaxDistance;
    m_Spring = kDefaultSpring;
    m_Damper = kDefaultDamper;
}

// The stored distances may be in either order: a minimum of 2 with a maximum of 0.5 gives the kit
// the range 0.5 to 2. The fields themselves are not swapped, so each getter returns what was set.
void SpringJoint::WriteDistances(NxDistanceJointDesc& desc) const
{
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
}

void SpringJoint::Create()
{
    NxDistanceJointDesc desc;
    SaveSimulatingJoint<NxDistanceJoint>(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    WriteDistances(desc);
    // The flags are added with OR, so those the descriptor already holds stay set.
    desc.flags |= NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED;
    FinishCreate<NxDistanceJoint>(desc, false, false);
}

void SpringJoint::ApplySetupAxesToDesc(int parts)
{
    // The callback is empty because this joint has nothing of its own to change in the descriptor
    // when its axes are set up.
    ApplySetupAxesPattern<NxDistanceJoint, NxDistanceJointDesc>(parts, [](NxDistanceJointDesc&) {});
}

void SpringJoint::SetSpring(float spring)
{
    // The field is stored as well as the live joint changed, so that a later Create builds the
    // joint with the same spring.
    m_Spring = spring;
    ChangeLiveJoint<NxDistanceJoint, NxDistanceJointDesc>([spring](NxDistanceJointDesc& desc) { desc.spring.spring = spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    ChangeLiveJoint<NxDistanceJoint, NxDistanceJointDesc>([damper](NxDistanceJointDesc& desc) { desc.spring.damper = damper; });
}

void SpringJoint::SetMinDistance(float distance)
{
    // The field must be set first, since WriteDistances reads both members. It writes both ends
    // because a change to one can swap their roles: with a maximum of 0.5, a new minimum of 3
    // makes the range 0.5 to 3.
    m_MinDistance = distance;
    ChangeLiveJoint<NxDistanceJoint, NxDistanceJointDesc>([this](NxDistanceJointDesc& desc) { WriteDistances(desc); });
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    ChangeLiveJoint<NxDistanceJoint, NxDistanceJointDesc>([this](NxDistanceJointDesc& desc) { WriteDistances(desc); });
}

IMPLEMENT_CLASS(SpringJoint)
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)

IMPLEMENT_REGISTER_CLASS(SpringJoint, nullptr, nullptr, nullptr)
