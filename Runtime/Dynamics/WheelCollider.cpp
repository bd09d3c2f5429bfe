// WheelCollider: the kit wheel shape built on the attached body's actor from the stored settings,
// kept posed and sized as the Transform moves and scales, and its torques, steering and contact.
#include "Runtime/Dynamics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxWheelShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The frictionless material the physics manager makes with the scene: the tires give the grip.
const NxMaterialIndex kWheelMaterialIndex = 2;
// Slips are velocities against the ground, and the axle turns about the contact normal's
// perpendicular.
const NxU32 kWheelFlags = 6;
const float kTwoPi = 6.2831855f;

// Gives the same forces as the defaults in WheelFrictionCurve, split differently: 20000 * 1 here
// and 0.02 * 1000000 there. A newly constructed wheel has the struct's values, and Reset or
// SmartReset brings these.
const WheelFrictionCurve kResetFriction = { 1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f };

NxTireFunctionDesc KitTireFunction(const WheelFrictionCurve& curve)
{
    NxTireFunctionDesc function;
    function.extremumSlip = curve.extremumSlip;
    function.extremumValue = curve.extremumValue;
    function.asymptoteSlip = curve.asymptoteSlip;
    function.asymptoteValue = curve.asymptoteValue;
    function.stiffnessFactor = curve.stiffnessFactor;
    return function;
}

NxSpringDesc KitSpring(const JointSpring& spring)
{
    NxSpringDesc desc;
    desc.spring = spring.spring;
    desc.damper = spring.damper;
    desc.targetValue = spring.targetPosition;
    return desc;
}

// An exact comparison, field by field. A curve holding a NaN does not equal itself, so setting it
// again counts as a change.
bool SameCurve(const WheelFrictionCurve& a, const WheelFrictionCurve& b)
{
    return a.extremumSlip == b.extremumSlip && a.extremumValue == b.extremumValue && a.asymptoteSlip == b.asymptoteSlip && a.asymptoteValue == b.asymptoteValue
        && a.stiffnessFactor == b.stiffnessFactor;
}
}

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Radius(1.0f)
    , m_SuspensionDistance(0.1f)
    , m_Mass(1.0f)
{
    m_SuspensionSpring.spring = 1.0f;
}

void WheelCollider::InitializeClass()
{
    // The collider base's transform-changed handler reaches TransformChanged for wheels too.
}

void WheelCollider::CleanupClass()
{
}

// Writes the fields alone and pushes nothing into a live shape, unlike SmartReset, which goes
// through the setters.
void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_SuspensionSpring = JointSpring();
    m_SuspensionSpring.spring = 1.0f;
    m_ForwardFriction = kResetFriction;
    m_SidewaysFriction = kResetFriction;
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_Mass = 1.0f;
}

void WheelCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    // The extent is half the bounds' size, so a mesh 1 unit high gives a radius of 0.5 and a
    // travel of 0.05. Without a game object or bounds the sizes fall back to those of Reset.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
    {
        SetCenter(bounds.m_Center);
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(bounds.m_Extent.y * 0.1f);
    }
    else
    {
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(kResetFriction);
    SetSidewaysFriction(kResetFriction);
}

// Loading writes the fields directly, past the setters, so a shape that already exists is brought
// up to date here, value by value. Without one there is nothing to push, as Create reads the same
// fields.
void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (NxWheelShape* wheel = GetWheelShape())
    {
        // The scale bit is left out because radius and travel are set just below.
        TransformChanged(kChangedPosition | kChangedRotation);
        wheel->setRadius(GetGlobalRadius());
        WakeActor();
        wheel->setSuspensionTravel(GetGlobalSuspensionDistance());
        WakeActor();
        wheel->setSuspension(KitSpring(m_SuspensionSpring));
        WakeActor();
        wheel->setLongitudalTireForceFunction(KitTireFunction(m_ForwardFriction));
        WakeActor();
        wheel->setLateralTireForceFunction(KitTireFunction(m_SidewaysFriction));
        WakeActor();
        // Passes the stored mass through its own setter, so that a loaded value below the minimum
        // is raised and its inverse reaches the kit.
        SetMass(m_Mass);
    }
    Super::AwakeFromLoad(mode);
}

NxWheelShape* WheelCollider::GetWheelShape() const
{
    return m_Shape != nullptr ? m_Shape->isWheel() : nullptr;
}

// Waking is for a dynamic actor alone. A sleeping body would otherwise not react to a changed
// setting until something else woke it.
void WheelCollider::WakeActor()
{
    if (m_Shape != nullptr && m_Shape->getActor().isDynamic())
        m_Shape->getActor().wakeUp(NX_DEFAULT_WAKE_UP_COUNTER);
}

// The absolute value keeps a mirrored scale usable: y scale -2 with radius 0.4 gives 0.8. A zero
// scale gives kMinimumSize, and so does a NaN, since std::max returns its first argument when the
// comparison is false.
float WheelCollider::GetGlobalRadius() const
{
    return std::max(kMinimumSize, std::fabs(GetWorldScale().y * m_Radius));
}

float WheelCollider::GetGlobalSuspensionDistance() const
{
    return std::max(kMinimumSize, std::fabs(GetWorldScale().y * m_SuspensionDistance));
}

Vector3f WheelCollider::GetGlobalCenter() const
{
    return WorldPointOf(m_Center);
}

// The kit shape has no centre of its own to set: the offset is part of its pose, so a live shape
// is posed anew. Without a shape the value waits for the next Create.
void WheelCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kChangedPosition | kChangedRotation);
}

void WheelCollider::SetRadius(float radius)
{
    // Compares the stored radius, before scaling. A change of the Transform's scale does not come
    // through here but through ScaleChanged.
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setRadius(GetGlobalRadius());
        WakeActor();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance == m_SuspensionDistance)
        return;
    m_SuspensionDistance = distance;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setSuspensionTravel(GetGlobalSuspensionDistance());
        WakeActor();
    }
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    if (spring.spring == m_SuspensionSpring.spring && spring.damper == m_SuspensionSpring.damper && spring.targetPosition == m_SuspensionSpring.targetPosition)
        return;
    m_SuspensionSpring = spring;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setSuspension(KitSpring(spring));
        WakeActor();
    }
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (SameCurve(curve, m_ForwardFriction))
        return;
    m_ForwardFriction = curve;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setLongitudalTireForceFunction(KitTireFunction(curve));
        WakeActor();
    }
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (SameCurve(curve, m_SidewaysFriction))
        return;
    m_SidewaysFriction = curve;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setLateralTireForceFunction(KitTireFunction(curve));
        WakeActor();
    }
}

void WheelCollider::SetMass(float mass)
{
    // Raised before the division, so a mass of 0 becomes 0.00001 with an inverse of 100000, not
    // infinity.
    m_Mass = std::max(kMinimumSize, mass);
    // The kit takes the inverse mass even when the stored mass did not change.
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setInverseWheelMass(1.0f / m_Mass);
        WakeActor();
    }
}

float WheelCollider::GetMotorTorque() const
{
    const NxWheelShape* wheel = GetWheelShape();
    return wheel != nullptr ? wheel->getMotorTorque() : 0.0f;
}

// The torque has no field here and Create does not carry it over, so it must be set again after
// the shape is rebuilt.
void WheelCollider::SetMotorTorque(float torque)
{
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setMotorTorque(torque);
        WakeActor();
    }
}

float WheelCollider::GetBrakeTorque() const
{
    const NxWheelShape* wheel = GetWheelShape();
    return wheel != nullptr ? wheel->getBrakeTorque() : 0.0f;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setBrakeTorque(torque);
        WakeActor();
    }
}

float WheelCollider::GetSteerAngle() const
{
    const NxWheelShape* wheel = GetWheelShape();
    // The kit's angle is in radians: a quarter turn of 1.5708 reads as 90.
    return wheel != nullptr ? wheel->getSteerAngle() * 0.5f / 3.14159265f * 360.0f : 0.0f;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setSteerAngle(degrees / 360.0f * kTwoPi);
        WakeActor();
    }
}

bool WheelCollider::IsGrounded() const
{
    const NxWheelShape* wheel = GetWheelShape();
    NxWheelContactData contact;
    // The kit returns the touched shape, or null in the air; the contact data is filled in but not
    // used here.
    return wheel != nullptr && wheel->getContact(contact) != nullptr;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    const NxWheelShape* wheel = GetWheelShape();
    if (wheel == nullptr)
        return false;
    NxWheelContactData contact;
    NxShape* ground = wheel->getContact(contact);
    // Returns before hit is written, so in the air the caller's record keeps its old contents.
    if (ground == nullptr)
        return false;
    hit.point = contact.contactPoint;
    hit.normal = contact.contactNormal;
    hit.forwardDir = contact.longitudalDirection;
    hit.sidewaysDir = contact.lateralDirection;
    hit.force = contact.contactForce;
    hit.forwardSlip = contact.longitudalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    // Relies on userData of the touched shape holding its Collider. A terrain's tree capsules
    // carry the terrain there, so a wheel against a tree reports the terrain.
    hit.collider = static_cast<Collider*>(ground->userData);
    return true;
}

float WheelCollider::GetRpm() const
{
    const NxWheelShape* wheel = GetWheelShape();
    // The axle speed is in radians a second: 2 pi is one turn a second, or 60 a minute.
    return wheel != nullptr ? wheel->getAxleSpeed() / kTwoPi * 60.0f : 0.0f;
}

// Builds the shape from the stored settings, with sizes already scaled. The old shape goes first,
// so when no body is found the wheel is left with none.
void WheelCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    NxWheelShapeDesc desc;
    desc.radius = GetGlobalRadius();
    desc.suspensionTravel = GetGlobalSuspensionDistance();
    desc.suspension = KitSpring(m_SuspensionSpring);
    // Clamped again because m_Mass may come straight from loading, where SetMass has not run.
    desc.inverseWheelMass = 1.0f / std::max(kMinimumSize, m_Mass);
    desc.wheelFlags = kWheelFlags;
    desc.materialIndex = kWheelMaterialIndex;
    desc.longitudalTireForceFunction = KitTireFunction(m_ForwardFriction);
    desc.lateralTireForceFunction = KitTireFunction(m_SidewaysFriction);
    m_IsTrigger = false;
    // The same ignoreRigidbody goes to this search and to FinalizeCreate, so a body about to go
    // away is passed over in both.
    if (FindNewAttachedRigidbody(ignoreRigidbody) == nullptr)
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", this);
        return;
    }
    FinalizeCreate(desc, false, ignoreRigidbody);
}

// Changes the sizes alone; the pose is the work of TransformChanged, which calls this after it.
void WheelCollider::ScaleChanged()
{
    NxWheelShape* wheel = GetWheelShape();
    if (wheel == nullptr)
        return;
    wheel->setRadius(GetGlobalRadius());
    wheel->setSuspensionTravel(GetGlobalSuspensionDistance());
    WakeActor();
}

bool WheelCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, rigidbodyTransform, m_Center, matrix);
}

void WheelCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

// On a body the wheel's pose is set relative to it; otherwise the pose is fetched from the
// Transform and timed as a static move. Sizes follow only when the mask holds the scale bit, so a
// caller that changes the scale must pass it.
void WheelCollider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr)
        return;
    Transform* transform = GetTransformPtr();
    if (Rigidbody* body = GetRigidbody())
    {
        if (transform != nullptr)
            ApplyRelativePose(*transform, *body);
    }
    else
    {
        PROFILER_AUTO(gStaticColliderMove, this);
        FetchPoseFromTransform();
    }
    if ((changeMask & kChangedScale) != 0)
        ScaleChanged();
    // Wakes the body for a mere move too, where ScaleChanged has not done so.
    WakeActor();
}

IMPLEMENT_CLASS(WheelCollider)
IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)

IMPLEMENT_REGISTER_CLASS(WheelCollider, &WheelCollider::InitializeClass, nullptr, &WheelCollider::CleanupClass)
