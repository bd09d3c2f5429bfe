// Joint: its life across loading, activation and destruction, the anchors, axes and connected
// body, the kit frames computed from them, the creation epilogue every kind shares, the break
// limits and the hinge limits' conversion for the kit.
#include "Runtime/Dynamics/Joint.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/JointKit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns the stored anchors, axis and connected body into the actors and frames of one kit joint
// and governs how long that joint lives. Loading and SetConnectedBody call the kind's Create on an
// active game object; it passes through FinalizeCreateImpl, which settles the actors and then has
// SetupAxes write the frames. The axis and anchor setters take the shorter way through
// ApplySetupAxesToDesc. m_Joint and m_DidSetupAxes belong together: ForgetJoint clears both, so
// that a new joint gets fresh frames.
const float kKitPi = 3.1415927f;
const float kLargestFloat = std::numeric_limits<float>::max();
const float kHingeLimitBound = 360.0f;
const char* const kHingeLimitsOutOfBounds = "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

float HingeLimitForKit(float degrees)
{
    if (degrees < -kHingeLimitBound || degrees > kHingeLimitBound)
    {
        ErrorString(kHingeLimitsOutOfBounds);
        // The sign picks the bound: -400 logs the error and becomes -360, and 400 becomes 360.
        degrees = degrees < 0.0f ? -kHingeLimitBound : kHingeLimitBound;
    }
    return Joint::ToKitAngle(degrees);
}
}

Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Joint(nullptr)
    , m_AutoConfigureConnectedAnchor(true)
    , m_Anchor(0.0f, 0.0f, 0.0f)
    , m_ConnectedAnchor(0.0f, 0.0f, 0.0f)
    , m_Axis(1.0f, 0.0f, 0.0f)
    , m_DidSetupAxes(false)
    , m_BreakForce(std::numeric_limits<float>::infinity())
    , m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Joint::~Joint()
{
    ReleaseJoint();
}

// Applied only on the way to the kit, so the stored limits and their getters keep infinity.
float Joint::ToNovodexInfinity(float value)
{
    return value == std::numeric_limits<float>::infinity() ? kLargestFloat : value;
}

// 90 degrees gives 0.25 * 2 * pi, about 1.5708. Reordering the operations can change the last bits
// of the result.
float Joint::ToKitAngle(float degrees)
{
    return degrees / 360.0f * 2.0f * kKitPi;
}

float Joint::FromKitAngle(float radians)
{
    return radians * 0.5f / kKitPi * 360.0f;
}

NxJointLimitPairDesc ToNovodex(const JointLimits& limits)
{
    NxJointLimitPairDesc desc;
    desc.low.value = HingeLimitForKit(limits.min);
    desc.low.restitution = limits.minBounce;
    desc.low.hardness = limits.minHardness;
    desc.high.value = HingeLimitForKit(limits.max);
    desc.high.restitution = limits.maxBounce;
    desc.high.hardness = limits.maxHardness;
    // Compared after clamping and conversion. With min 45 and max -45, low ends at about -0.785
    // and carries maxBounce and maxHardness with it.
    if (desc.low.value > desc.high.value)
        std::swap(desc.low, desc.high);
    return desc;
}

bool Joint::IsGameObjectActive() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

Transform* Joint::GetTransformPtr() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// Looked up at each call, not cached, so the result follows the components the game object has
// now.
Rigidbody* Joint::GetOwnBody() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Rigidbody*>(gameObject->QueryComponentImplementation(kRigidbodyClassID)) : nullptr;
}

// Null when any link is missing; the callers then treat the other side as the world.
Transform* Joint::GetConnectedTransform() const
{
    Rigidbody* connected = m_ConnectedBody;
    Korva::GameObject* gameObject = connected != nullptr ? connected->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// Makes no kit call, since the kit joint may already be gone. Clearing m_DidSetupAxes makes the
// next FinalizeCreateImpl write the frames again.
void Joint::ForgetJoint()
{
    m_Joint = nullptr;
    m_DidSetupAxes = false;
}

void Joint::ReleaseJoint()
{
    // The scene comes from the joint itself, not from GetDynamicsScene. A second release does
    // nothing, because ForgetJoint has cleared the pointer.
    if (m_Joint != nullptr)
        m_Joint->getScene().releaseJoint(*m_Joint);
    ForgetJoint();
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An inactive game object holds no kit joint, so loading onto one also drops a joint made
    // earlier.
    if (IsGameObjectActive())
        Create();
    else
        ReleaseJoint();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReleaseJoint();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    // A joint never ties a body to itself.
    Rigidbody* connected = m_ConnectedBody;
    // With the reference cleared the joint holds to the world. SetConnectedBody does not pass
    // through this check, so FinalizeCreateImpl tests for the own body again.
    if (connected != nullptr && connected == GetOwnBody())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    // At the top of what the game object shows, where a hanging object is held.
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    AABB bounds;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // A centre at y 0.5 with an extent of 1 puts the anchor at y 1.5; x and z stay 0. Without
    // bounds the anchor stays at the origin.
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, &bounds))
        m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    m_ConnectedBody = body;
    // On an inactive game object the body is only stored, and the joint is made by a later Create.
    if (IsGameObjectActive())
        Create();
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    ApplySetupAxesToDesc(kSetupAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplySetupAxesToDesc(kSetupAnchors);
}

// While auto-configuration is on, SetupAxes computes the connected anchor again from m_Anchor and
// overwrites the value stored here.
void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    ApplySetupAxesToDesc(kSetupAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    ApplySetupAxesToDesc(kSetupAxesAndAnchors);
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes both limits in one call, so the unchanged torque limit is sent along.
    if (m_Joint != nullptr)
        m_Joint->setBreakable(ToNovodexInfinity(m_BreakForce), ToNovodexInfinity(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->setBreakable(ToNovodexInfinity(m_BreakForce), ToNovodexInfinity(m_BreakTorque));
}

Vector3f Joint::GetPrimaryAxis() const
{
    // The test is on the squared length: (0.001, 0, 0) gives 0.000001 and falls back to the
    // default. m_Axis itself is not changed.
    return SqrMagnitude(m_Axis) < kSmallestAxis ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
}

// On false the three outputs are left as the caller set them.
bool Joint::CalculateSpaceFromAxes(const Vector3f& secondAxis, bool axesInWorld, Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return false;
    Vector3f primary = GetPrimaryAxis();
    Vector3f secondary = secondAxis;
    // Must come before the turn into the world: the primary axis keeps its direction, and the
    // secondary is made perpendicular to it.
    OrthoNormalize(&primary, &secondary);
    anchor = transform->TransformPoint(m_Anchor);
    axis = axesInWorld ? primary : transform->TransformDirection(primary);
    normal = axesInWorld ? secondary : transform->TransformDirection(secondary);
    return true;
}

// With axis (1, 0, 0) and anchor (0, 2, 0) the cross product is (0, 0, 2), which is then brought
// to length 1.
void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // The normal across the axis towards the anchor: the hinge's zero angle.
    CalculateSpaceFromAxes(Cross(GetPrimaryAxis(), m_Anchor), false, anchor, axis, normal);
}

// With autoConfigure this also rewrites the stored m_ConnectedAnchor. For a world anchor of (0, 3,
// 0) and an unrotated, unscaled connected body at (0, 1, 0) it stores (0, 2, 0); with no connected
// body it stores the world point itself.
Vector3f Joint::CalculateGlobalConnectedAnchor(bool autoConfigure)
{
    Transform* connected = GetConnectedTransform();
    if (autoConfigure)
    {
        Transform* transform = GetTransformPtr();
        const Vector3f worldAnchor = transform != nullptr ? transform->TransformPoint(m_Anchor) : m_Anchor;
        m_ConnectedAnchor = connected != nullptr ? connected->InverseTransformPoint(worldAnchor) : worldAnchor;
    }
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::SetupAxes(NxJointDesc& desc, int parts)
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    Vector3f anchor(0.0f, 0.0f, 0.0f), axis(1.0f, 0.0f, 0.0f), normal(0.0f, 1.0f, 0.0f);
    CalculateGlobalHingeSpace(anchor, axis, normal);
    // Runs whichever parts are asked for, so under auto-configuration an axis-only update
    // refreshes m_ConnectedAnchor too.
    const Vector3f connectedAnchor = CalculateGlobalConnectedAnchor(m_AutoConfigureConnectedAnchor);

    // Each frame goes with its own actor: a swapped joint holds the own body second.
    Rigidbody* body = GetOwnBody();
    NxActor* ownActor = body != nullptr ? body->GetActor() : nullptr;
    // Slot 1 is chosen only when it alone holds the own actor; otherwise the own body counts as
    // first. The descriptor's actors must therefore be set before this runs.
    const int ownSlot = ownActor != nullptr && desc.actor[1] == ownActor && desc.actor[0] != ownActor ? 1 : 0;
    const int otherSlot = 1 - ownSlot;
    // Only the rotation is undone, not the scale. With a scale of 2, an anchor of (0, 1, 0) lies 2
    // units from the position in the world, and the kit gets (0, 2, 0).
    if (parts & kSetupAnchors)
        desc.localAnchor[ownSlot] = transform->InverseTransformDirection(anchor - transform->GetPosition());
    if (parts & kSetupAxes)
    {
        desc.localNormal[ownSlot] = transform->InverseTransformDirection(normal);
        desc.localAxis[ownSlot] = transform->InverseTransformDirection(axis);
    }
    // The other side is the connected body's frame while its actor is there; with none there
    // (no connected body, or one whose game object is inactive) the joint holds to the world.
    Transform* connected = desc.actor[otherSlot] != nullptr ? GetConnectedTransform() : nullptr;
    if (parts & kSetupAnchors)
        desc.localAnchor[otherSlot] = connected != nullptr ? connected->InverseTransformDirection(connectedAnchor - connected->GetPosition()) : connectedAnchor;
    if (parts & kSetupAxes)
    {
        desc.localAxis[otherSlot] = connected != nullptr ? connected->InverseTransformDirection(axis) : axis;
        desc.localNormal[otherSlot] = connected != nullptr ? connected->InverseTransformDirection(normal) : normal;
    }
}

bool Joint::FinalizeCreateImpl(NxJointDesc& desc, bool swapActors)
{
    // Loaded without the body its requirement asks for, or parked: nothing to tie.
    Rigidbody* body = GetOwnBody();
    if (body == nullptr || !IsGameObjectActive() || GetDynamicsScene() == nullptr)
        return false;
    desc.maxForce = ToNovodexInfinity(m_BreakForce);
    desc.maxTorque = ToNovodexInfinity(m_BreakTorque);
    desc.userData = this;

    // The actor has to exist before it can go into the descriptor, and its pose is fetched because
    // SetupAxes computes the frames from the Transform.
    body->Create(true);
    body->FetchPoseFromTransform();
    if (body->GetActor() == nullptr)
        return false;
    const int ownSlot = swapActors ? 1 : 0;
    bool changed = false;
    // A descriptor filled by SaveSimulatingJoint holds the live joint's actors, so a difference
    // here means that joint was made for another actor.
    if (desc.actor[ownSlot] != body->GetActor())
    {
        desc.actor[ownSlot] = body->GetActor();
        changed = true;
    }
    // Stays null, meaning the world, when the connected body is missing, is the own body or sits
    // on an inactive game object.
    NxActor* other = nullptr;
    Rigidbody* connected = m_ConnectedBody;
    Korva::GameObject* connectedObject = connected != nullptr ? connected->GetGameObjectPtr() : nullptr;
    if (connected != nullptr && connected != body && connectedObject != nullptr && connectedObject->IsActive())
    {
        connected->Create(true);
        connected->FetchPoseFromTransform();
        other = connected->GetActor();
    }
    if (desc.actor[1 - ownSlot] != other)
    {
        desc.actor[1 - ownSlot] = other;
        changed = true;
    }
    // Releasing also clears m_DidSetupAxes, so the frames are written below and FinishCreate makes
    // a new joint instead of loading into the old one.
    if (changed && m_Joint != nullptr)
        ReleaseJoint();
    // A live joint with the same actors keeps its frames. Computing them again would take the
    // bodies' present placement as the new reference and lose the one the joint was made with.
    if (!m_DidSetupAxes || m_Joint == nullptr)
    {
        SetupAxes(desc, kSetupAxesAndAnchors);
        m_DidSetupAxes = true;
    }
    return true;
}

IMPLEMENT_ABSTRACT_CLASS(Joint)
IMPLEMENT_OBJECT_SERIALIZE(Joint)

IMPLEMENT_REGISTER_CLASS(Joint, nullptr, nullptr, nullptr)
