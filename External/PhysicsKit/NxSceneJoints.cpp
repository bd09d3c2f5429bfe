// The scene's joints: made from descriptors of their kind and released, planned before and
// judged after each step of the library, left broken when an actor of theirs goes, and the breaks
// of a step handed to the user notify by fetchResults.
#include "External/PhysicsKit/NxScene.h"

#include <algorithm>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxJoint.h"

namespace
{
template<class KindJoint, class KindDesc>
NxJoint* MakeJoint(NxScene& scene, const NxJointDesc& desc)
{
    return NxKitNew<KindJoint>(scene, static_cast<const KindDesc&>(desc));
}
}

NxJoint* NxScene::createJoint(const NxJointDesc& desc)
{
    bool valid = desc.isValid();
    for (NxActor* actor : desc.actor)
        valid = valid && (actor == nullptr || &actor->getScene() == this);
    if (!valid)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::createJoint: the joint descriptor is not valid");
        return nullptr;
    }
    NxJoint* joint = nullptr;
    switch (desc.getType())
    {
    case NX_JOINT_REVOLUTE:
        joint = MakeJoint<NxRevoluteJoint, NxRevoluteJointDesc>(*this, desc);
        break;
    case NX_JOINT_DISTANCE:
        joint = MakeJoint<NxDistanceJoint, NxDistanceJointDesc>(*this, desc);
        break;
    case NX_JOINT_D6:
        joint = MakeJoint<NxD6Joint, NxD6JointDesc>(*this, desc);
        break;
    }
    if (joint != nullptr)
        m_Joints.push_back(joint);
    return joint;
}

void NxScene::releaseJoint(NxJoint& joint)
{
    NxKitArray<NxJoint*>::iterator found = std::find(m_Joints.begin(), m_Joints.end(), &joint);
    if (found == m_Joints.end())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxScene::releaseJoint: the joint is not one of this scene's");
        return;
    }
    m_Joints.erase(found);
    for (PendingBreak& pending : m_PendingBreaks)
        if (pending.joint == &joint)
            pending.joint = nullptr;
    NxKitDelete(&joint);
}

void NxScene::detachJoints(const NxActor& actor)
{
    for (NxJoint* joint : m_Joints)
        if (joint->usesActor(actor))
            joint->detachActor(actor);
}

void NxScene::actorBodyMoved(const NxActor& actor)
{
    for (NxJoint* joint : m_Joints)
        joint->actorBodyMoved(actor);
}

void NxScene::prepareJoints(float timeStep)
{
    for (NxJoint* joint : m_Joints)
        joint->prepareStep(timeStep);
}

void NxScene::finishJoints(float timeStep)
{
    for (NxJoint* joint : m_Joints)
    {
        float force = 0.0f;
        if (joint->finishStep(timeStep, force))
            m_PendingBreaks.push_back(PendingBreak { joint, force });
    }
}

void NxScene::reportJointBreaks()
{
    // The notify may release joints, this one or those still to come.
    for (size_t i = 0; i < m_PendingBreaks.size(); ++i)
    {
        NxJoint* joint = m_PendingBreaks[i].joint;
        if (joint != nullptr && m_UserNotify != nullptr && m_UserNotify->onJointBreak(m_PendingBreaks[i].force, *joint))
            releaseJoint(*joint);
    }
    m_PendingBreaks.clear();
}
