// Joint2D: when the Box2D joint is built, rebuilt and destroyed, which bodies it ties, the refusal
// to tie a body to itself, and the anchors in Box2D's body frames.
#include "Runtime/Physics2D/Joint2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Runs the life of one Box2D joint around m_Joint, where null means not live. Activation, loading
// and the setters lead to ReCreate, which first destroys through Cleanup and then, if the
// component is active and enabled, calls the derived Create. Create fills a definition with the
// help of GetLocalAnchors and ReferenceAngleForBuild and passes it to FinalizeCreateJoint, which
// alone stores a new joint. A rebuild yields a different b2Joint, so a pointer from GetJoint must
// not be held across one.
Vector2f ScaleOf2D(const Korva::GameObject& gameObject)
{
    const Transform* transform = const_cast<Korva::GameObject&>(gameObject).GetComponentT<Transform>();
    if (transform == nullptr)
        return Vector2f(1.0f, 1.0f);
    const Vector3f scale = transform->GetWorldScaleLossy();
    return Vector2f(scale.x, scale.y);
}

bool IsFiniteAnchor2D(const Vector2f& anchor)
{
    return std::isfinite(anchor.x) && std::isfinite(anchor.y);
}
}

Joint2D::Joint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Anchor(0.0f, 0.0f)
    , m_ConnectedAnchor(0.0f, 0.0f)
    , m_CollideConnected(false)
    , m_Joint(nullptr)
{
}

// The Box2D joint carries this object's address in its user data, so it must not outlive the
// component.
Joint2D::~Joint2D()
{
    Cleanup();
}

void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Fields written in place (animation, an editor) reach the joint only through a rebuild.
    if (mode == kAwakeDefault)
        ReCreate();
}

// Leaves the anchors alone; a derived Reset clears them with ResetAnchors, as HingeJoint2D does.
// Nothing is rebuilt here.
void Joint2D::Reset()
{
    Super::Reset();
    Cleanup();
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

void Joint2D::Deactivate(DeactivateOperation operation)
{
    Cleanup();
    Super::Deactivate(operation);
}

void Joint2D::AddToManager()
{
    ReCreate();
}

void Joint2D::RemoveFromManager()
{
    Cleanup();
}

bool Joint2D::HasActiveGameObject() const
{
    const Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

bool Joint2D::IsActiveAndEnabled() const
{
    return HasActiveGameObject() && GetEnabled();
}

// Virtual, so a derived joint can save state from the live joint before Cleanup destroys it.
void Joint2D::ReCreate()
{
    Cleanup();
    if (IsActiveAndEnabled())
        Create();
}

void Joint2D::Cleanup()
{
    if (m_Joint == nullptr)
        return;
    // The world owns the joint's memory. Without a world there is nothing to destroy it through,
    // and only the pointer is dropped.
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

// Box2D has no setter for a revolute joint's anchors, so a live joint is replaced. Otherwise the
// value waits for the next build.
void Joint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    if (m_Joint != nullptr)
        ReCreate();
}

void Joint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        ReCreate();
}

// Rebuilds even without a live joint, because the new body can make a joint possible: one refused
// for connecting to itself left m_Joint null.
void Joint2D::SetConnectedBody(const PPtr<Rigidbody2D>& body)
{
    m_ConnectedRigidBody = body;
    ReCreate();
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    ReCreate();
}

Rigidbody2D* Joint2D::ResolveConnectedBody() const
{
    if (m_ConnectedRigidBody.GetInstanceID() == 0)
        return nullptr;
    return m_ConnectedRigidBody;
}

b2Body* Joint2D::FetchBodyA() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(gameObject->QueryComponentImplementation(kRigidbody2DClassID));
    if (rigidbody == nullptr)
        return nullptr;
    // Called first so that the joint does not depend on the rigid body having built its Box2D body
    // earlier.
    rigidbody->Create();
    return rigidbody->GetBody();
}

b2Body* Joint2D::FetchBodyB() const
{
    Rigidbody2D* connected = ResolveConnectedBody();
    if (connected == nullptr)
        return GetPhysicsGroundBody();
    // An inactive connected game object gets its body here.
    connected->Create();
    return connected->GetBody();
}

// Box2D bodies have no scale, so it is multiplied into the anchors here. With a world scale of (2,
// 1), an anchor of (0.5, 0) becomes (1, 0). Without a connected body the scale is (1, 1).
void Joint2D::GetLocalAnchors(b2Vec2& anchorA, b2Vec2& anchorB) const
{
    const Vector2f scaleA = GetGameObjectPtr() != nullptr ? ScaleOf2D(*GetGameObjectPtr()) : Vector2f(1.0f, 1.0f);
    anchorA.Set(scaleA.x * m_Anchor.x, scaleA.y * m_Anchor.y);
    Vector2f scaleB(1.0f, 1.0f);
    const Rigidbody2D* connected = ResolveConnectedBody();
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr)
        scaleB = ScaleOf2D(*connected->GetGameObjectPtr());
    anchorB.Set(scaleB.x * m_ConnectedAnchor.x, scaleB.y * m_ConnectedAnchor.y);
}

// Overwrites m_Joint without destroying what it held, so Cleanup has to run first, as it does in
// ReCreate. On each early return the joint stays not live.
void Joint2D::FinalizeCreateJoint(b2JointDef& definition)
{
    if (!HasActiveGameObject())
        return;
    b2Body* bodyA = FetchBodyA();
    b2Body* bodyB = FetchBodyB();
    b2World* world = GetPhysics2DWorld();
    if (bodyA == nullptr || bodyB == nullptr || world == nullptr)
        return;
    if (bodyA == bodyB)
    {
        WarningStringObject(Format("Cannot create 2D joint on '%s' as it connects to itself.\n", GetGameObjectPtr()->GetName()), this);
        return;
    }
    definition.bodyA = bodyA;
    definition.bodyB = bodyB;
    definition.collideConnected = m_CollideConnected;
    // Leads from a Box2D joint back to its component.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = world->CreateJoint(&definition);
}

void Joint2D::CheckAnchorsConsistency()
{
    if (!IsFiniteAnchor2D(m_Anchor))
        m_Anchor = Vector2f(0.0f, 0.0f);
    if (!IsFiniteAnchor2D(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

// A joint that is live but no longer active and enabled also gives infinity, so its angle is not
// carried over.
float Joint2D::ReferenceAngleToKeep() const
{
    if (m_Joint == nullptr || !IsActiveAndEnabled())
        return kJointUnknownReferenceAngle2D;
    if (m_Joint->GetType() == e_revoluteJoint)
        return static_cast<const b2RevoluteJoint*>(m_Joint)->GetReferenceAngle();
    if (m_Joint->GetType() == e_prismaticJoint)
        return static_cast<const b2PrismaticJoint*>(m_Joint)->GetReferenceAngle();
    return kJointUnknownReferenceAngle2D;
}

float Joint2D::ReferenceAngleForBuild(float kept) const
{
    // Each finite angle is below infinity and is kept, 0 included.
    if (kept < kJointUnknownReferenceAngle2D)
        return kept;
    const b2Body* bodyB = FetchBodyB();
    const b2Body* bodyA = FetchBodyA();
    // The 0 has no effect, since FinalizeCreateJoint creates nothing when a body is missing.
    if (bodyA == nullptr || bodyB == nullptr)
        return 0.0f;
    // Box2D subtracts the reference from this same difference, so a new joint starts at angle 0.
    // With B at 0 and A at -1.5 the reference is 1.5.
    return bodyB->GetAngle() - bodyA->GetAngle();
}

void Joint2D::ResetAnchors()
{
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

IMPLEMENT_ABSTRACT_CLASS(Joint2D)
IMPLEMENT_OBJECT_SERIALIZE(Joint2D)

IMPLEMENT_REGISTER_CLASS(Joint2D, nullptr, nullptr, nullptr)
