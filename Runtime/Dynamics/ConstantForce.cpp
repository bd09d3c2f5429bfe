// ConstantForce: joining and leaving the fixed-update list, and the push of each fixed step.
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Engine behaviours run before every script's queue.
const int kEngineBehaviourQueue = -1;
// Force mode 0: a force through the next step.
const int kForceMode = 0;
}

// The list node is given this object so that the fixed-update list can call back into it. Nothing
// joins the list here; AddToManager does that.
ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_FixedUpdateNode(this)
    , m_Force(0.0f, 0.0f, 0.0f)
    , m_RelativeForce(0.0f, 0.0f, 0.0f)
    , m_Torque(0.0f, 0.0f, 0.0f)
    , m_RelativeTorque(0.0f, 0.0f, 0.0f)
{
}

ConstantForce::~ConstantForce()
{
    // The node is a member, so it has to be out of the list before its memory goes, or the list
    // would keep a link into a dead object.
    m_FixedUpdateNode.RemoveFromList();
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kEngineBehaviourQueue);
}

void ConstantForce::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce::FixedUpdate()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // Looked up in every step and not cached, so a body added or removed later is noticed. The
    // class ID in the query is what justifies the static_cast.
    Rigidbody* body = gameObject != nullptr ? static_cast<Rigidbody*>(gameObject->QueryComponentImplementation(kRigidbodyClassID)) : nullptr;
    if (body == nullptr)
    {
        // Logged again in each step without a body. The tests compare this text, so its spelling
        // must stay.
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", this);
        return;
    }
    body->AddForce(m_Force, kForceMode);
    body->AddRelativeForce(m_RelativeForce, kForceMode);
    body->AddTorque(m_Torque, kForceMode);
    body->AddRelativeTorque(m_RelativeTorque, kForceMode);
}

IMPLEMENT_CLASS(ConstantForce)
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

IMPLEMENT_REGISTER_CLASS(ConstantForce, nullptr, nullptr, nullptr)
