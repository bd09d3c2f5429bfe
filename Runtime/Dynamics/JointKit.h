// The joints' side of the physics kit, for the joint classes' sources only: the value records as
// the kit's descriptor records, and the patterns every joint kind follows to build, update and
// re-frame its kit joint.
#pragma once

#include <algorithm>
#include <utility>

#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsManager.h"

inline NxSpringDesc ToNovodex(const JointSpring& spring)
{
    NxSpringDesc desc;
    desc.spring = spring.spring;
    desc.damper = spring.damper;
    desc.targetValue = Joint::ToKitAngle(spring.targetPosition);
    return desc;
}

inline NxMotorDesc ToNovodex(const JointMotor& motor)
{
    NxMotorDesc desc;
    desc.velTarget = Joint::ToKitAngle(motor.targetVelocity);
    desc.maxForce = motor.force;
    desc.freeSpin = motor.freeSpin != 0;
    return desc;
}

// Angular limits go to radians; the linear limit stays in distance units.
inline NxJointLimitSoftDesc ToNovodex(const SoftJointLimit& limit, bool angular)
{
    NxJointLimitSoftDesc desc;
    desc.value = angular ? Joint::ToKitAngle(limit.limit) : limit.limit;
    desc.restitution = limit.bounciness;
    desc.spring = limit.spring;
    desc.damping = limit.damper;
    return desc;
}

// Two angular limits as a pair: the whole limits change places when the low one is higher.
inline NxJointLimitSoftPairDesc ToNovodex(const SoftJointLimit& low, const SoftJointLimit& high)
{
    NxJointLimitSoftPairDesc desc;
    desc.low = ToNovodex(low, true);
    desc.high = ToNovodex(high, true);
    if (desc.low.value > desc.high.value)
        std::swap(desc.low, desc.high);
    return desc;
}

inline NxJointDriveDesc ToNovodex(const JointDrive& drive)
{
    NxJointDriveDesc desc;
    desc.driveType = (NxU32)drive.mode;
    desc.spring = drive.positionSpring;
    desc.damping = drive.positionDamper;
    desc.forceLimit = drive.maximumForce;
    return desc;
}

// Hinge limits: each clamped to ±360 degrees for the kit (with the error, the stored record
// unchanged), in radians, the whole limits exchanged when the low one is higher.
NxJointLimitPairDesc ToNovodex(const JointLimits& limits);

// The live kit joint's own descriptor while it simulates, so that a Create keeps its actors and
// frames.
template<class KindJoint, class KindDesc>
void Joint::SaveSimulatingJoint(KindDesc& desc) const
{
    if (m_Joint != nullptr && m_Joint->getState() == NX_JS_SIMULATING)
        static_cast<KindJoint*>(m_Joint)->saveToDesc(desc);
}

// After the kind wrote its values: the live joint updated in place, or a new one made. With
// replaceBroken a live joint that is broken after the update is replaced by one made from the
// same descriptor.
template<class KindJoint, class KindDesc>
void Joint::FinishCreate(KindDesc& desc, bool swapActors, bool replaceBroken)
{
    if (!FinalizeCreateImpl(desc, swapActors))
        return;
    NxScene* scene = GetDynamicsScene();
    if (m_Joint != nullptr)
    {
        KindJoint* live = static_cast<KindJoint*>(m_Joint);
        live->loadFromDesc(desc);
        if (!replaceBroken || live->getState() != NX_JS_BROKEN)
            return;
        ReleaseJoint();
        m_DidSetupAxes = true;
    }
    // A descriptor the kit refuses leaves no kit joint; the next Create tries again.
    m_Joint = scene != nullptr ? scene->createJoint(desc) : nullptr;
}

// The live joint's frames for the parts recomputed, with adjust's changes to its descriptor
// first; nothing while the game object is inactive or there is no kit joint (the stored values
// take effect at the next Create).
template<class KindJoint, class KindDesc, class Adjust>
void Joint::ApplySetupAxesPattern(int parts, Adjust adjust)
{
    if (!IsGameObjectActive() || m_Joint == nullptr)
        return;
    KindJoint* live = static_cast<KindJoint*>(m_Joint);
    KindDesc desc;
    live->saveToDesc(desc);
    adjust(desc);
    SetupAxes(desc, parts);
    live->loadFromDesc(desc);
}

// The live joint's descriptor changed by change, its actors and frames kept.
template<class KindJoint, class KindDesc, class Change>
void Joint::ChangeLiveJoint(Change change)
{
    if (m_Joint == nullptr)
        return;
    KindJoint* live = static_cast<KindJoint*>(m_Joint);
    KindDesc desc;
    live->saveToDesc(desc);
    change(desc);
    live->loadFromDesc(desc);
}
