// The wheel shape's step: the ground found by a ray down the suspension, the spring and damper
// pushing the body at the contact, and the tire forces of the two slip velocities, each passed as
// an impulse no larger than the one that would stop its slip (so that a stiff
// tire on a light body settles instead of ringing). All wheels sense before any pushes, and the
// wheels on the ground under one body share the body in their stopping impulses, so that they do not undo one
// another through the body's turn. The axle turns under the motor and brake torques and the
// reaction of the longitudinal tire force.
#include "External/PhysicsKit/NxWheelShape.h"

#include <cmath>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxScene.h"

namespace
{
bool IsFiniteAtLeast(float value, float least)
{
    return std::isfinite(value) && value >= least;
}

bool IsFiniteAbove(float value, float floor)
{
    return std::isfinite(value) && value > floor;
}

bool IsValidSuspensionSpring(const NxSpringDesc& spring)
{
    return IsFiniteAtLeast(spring.spring, 0.0f) && IsFiniteAtLeast(spring.damper, 0.0f) && std::isfinite(spring.targetValue);
}

// The mass a body shows to an impulse at the point (relative to its centre of mass) along the
// unit direction; 0 for a body that does not move.
float InverseMassAlong(const btRigidBody& body, const btVector3& relative, const btVector3& direction)
{
    if (body.getInvMass() <= 0.0f)
        return 0.0f;
    const btVector3 arm = relative.cross(direction);
    return body.getInvMass() + arm.dot(body.getInvInertiaTensorWorld() * arm);
}

btRigidBody* GroundBody(const NxShape& ground)
{
    return ground.getActor().isDynamic() ? ground.getActor().getRigidBody() : nullptr;
}

// The impulse the curve asks for over the step, cut to the one that brings the slip to 0.
float LimitedImpulse(float wanted, float stopping)
{
    if (wanted * stopping <= 0.0f)
        return 0.0f;
    return std::fabs(wanted) < std::fabs(stopping) ? wanted : stopping;
}
}

bool NxTireFunctionDesc::isValid() const
{
    return IsFiniteAbove(extremumSlip, 0.0f) && std::isfinite(asymptoteSlip) && extremumSlip < asymptoteSlip && IsFiniteAbove(extremumValue, 0.0f)
        && IsFiniteAbove(asymptoteValue, 0.0f) && IsFiniteAtLeast(stiffnessFactor, 0.0f);
}

float NxTireFunctionDesc::hermiteEval(float slip) const
{
    const float size = std::fabs(slip);
    float value;
    if (size < extremumSlip)
        value = extremumValue * size / extremumSlip;
    else if (size < asymptoteSlip)
        value = extremumValue + (asymptoteValue - extremumValue) * (size - extremumSlip) / (asymptoteSlip - extremumSlip);
    else
        value = asymptoteValue;
    return std::copysign(value * stiffnessFactor, slip);
}

bool NxWheelShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && IsFiniteAbove(radius, 0.0f) && IsFiniteAtLeast(suspensionTravel, 0.0f) && IsFiniteAbove(inverseWheelMass, 0.0f)
        && IsFiniteAtLeast(brakeTorque, 0.0f) && std::isfinite(motorTorque) && std::isfinite(steerAngle) && IsValidSuspensionSpring(suspension)
        && longitudalTireForceFunction.isValid() && lateralTireForceFunction.isValid();
}

NxWheelShape::NxWheelShape(NxActor& actor, const NxWheelShapeDesc& desc, btCollisionShape* collisionShape, NxU32 creationIndex)
    : NxShape(actor, desc, collisionShape, creationIndex)
    , m_SuspensionTravel(desc.suspensionTravel)
    , m_Suspension(desc.suspension)
    , m_Longitudal(desc.longitudalTireForceFunction)
    , m_Lateral(desc.lateralTireForceFunction)
    , m_InverseWheelMass(desc.inverseWheelMass)
    , m_WheelFlags(desc.wheelFlags)
    , m_MotorTorque(desc.motorTorque)
    , m_BrakeTorque(desc.brakeTorque)
    , m_SteerAngle(desc.steerAngle)
    , m_AxleSpeed(0.0f)
    , m_Ground(nullptr)
    , m_Contact()
    , m_Up(0.0f, 1.0f, 0.0f)
{
    actor.getScene().addWheelShape(*this);
}

NxWheelShape::~NxWheelShape()
{
    getActor().getScene().removeWheelShape(*this);
}

NxWheelShape* NxShape::isWheel()
{
    return m_Type == NX_SHAPE_WHEEL ? static_cast<NxWheelShape*>(this) : nullptr;
}

void NxWheelShape::setSuspensionTravel(float travel)
{
    if (!IsFiniteAtLeast(travel, 0.0f))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxWheelShape::setSuspensionTravel: the travel must be finite and not negative");
        return;
    }
    m_SuspensionTravel = travel;
}

void NxWheelShape::setSuspension(const NxSpringDesc& spring)
{
    if (!IsValidSuspensionSpring(spring))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxWheelShape::setSuspension: spring and damper must be finite and not negative");
        return;
    }
    m_Suspension = spring;
}

void NxWheelShape::setLongitudalTireForceFunction(const NxTireFunctionDesc& function)
{
    if (!function.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxWheelShape::setLongitudalTireForceFunction: the tire function is not valid");
        return;
    }
    m_Longitudal = function;
}

void NxWheelShape::setLateralTireForceFunction(const NxTireFunctionDesc& function)
{
    if (!function.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxWheelShape::setLateralTireForceFunction: the tire function is not valid");
        return;
    }
    m_Lateral = function;
}

void NxWheelShape::setInverseWheelMass(float inverseMass)
{
    if (!IsFiniteAbove(inverseMass, 0.0f))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxWheelShape::setInverseWheelMass: the inverse mass must be finite and above 0");
        return;
    }
    m_InverseWheelMass = inverseMass;
}

void NxWheelShape::setMotorTorque(float torque)
{
    if (!std::isfinite(torque))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxWheelShape::setMotorTorque: the torque must be finite");
        return;
    }
    m_MotorTorque = torque;
}

void NxWheelShape::setBrakeTorque(float torque)
{
    if (!IsFiniteAtLeast(torque, 0.0f))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxWheelShape::setBrakeTorque: the torque must be finite and not negative");
        return;
    }
    m_BrakeTorque = torque;
}

void NxWheelShape::setSteerAngle(float radians)
{
    if (!std::isfinite(radians))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxWheelShape::setSteerAngle: the angle must be finite");
        return;
    }
    m_SteerAngle = radians;
}

void NxWheelShape::setAxleSpeed(float speed)
{
    if (!std::isfinite(speed))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxWheelShape::setAxleSpeed: the speed must be finite");
        return;
    }
    m_AxleSpeed = speed;
}

NxShape* NxWheelShape::getContact(NxWheelContactData& data) const
{
    data = m_Contact;
    return m_Ground;
}

void NxWheelShape::forgetGround(const NxShape& shape)
{
    if (m_Ground == &shape)
        m_Ground = nullptr;
}

bool NxWheelShape::findGround(const NxVec3& top, const NxVec3& down, float reach, NxRaycastHit& hit) const
{
    const NxScene& scene = getActor().getScene();
    NxU32 partners = 0;
    for (NxU32 group = 0; group < 32; ++group)
        if (scene.getGroupCollisionFlag(getGroup(), (NxCollisionGroup)group))
            partners |= 1u << group;
    return scene.raycastClosestSolidShape(NxRay { top, down }, partners, reach, getActor(), hit) != nullptr;
}

void NxWheelShape::sense(float timeStep)
{
    m_Ground = nullptr;
    m_Contact = NxWheelContactData();
    NxActor& actor = getActor();
    btRigidBody& body = *actor.getRigidBody();
    if (!actor.isDynamic() || !(timeStep > 0.0f))
        return;

    // The axle first: the motor drives it, the brake slows it to a stop but never turns it back.
    const float radius = getRadius();
    m_AxleSpeed += timeStep * m_InverseWheelMass * m_MotorTorque;
    const float braking = timeStep * m_InverseWheelMass * m_BrakeTorque;
    m_AxleSpeed = std::fabs(m_AxleSpeed) <= braking ? 0.0f : m_AxleSpeed - std::copysign(braking, m_AxleSpeed);

    const btTransform pose = ToBullet(getGlobalPose());
    const btVector3 up = pose.getBasis().getColumn(1).normalized();
    const btQuaternion steer(up, m_SteerAngle);
    const btVector3 forward = quatRotate(steer, pose.getBasis().getColumn(2));
    NxRaycastHit hit;
    if (!findGround(FromBullet(pose.getOrigin()), FromBullet(-up), m_SuspensionTravel + radius, hit))
        return;
    m_Ground = hit.shape;
    m_Up = FromBullet(up);

    const btVector3 point = ToBullet(hit.worldImpact);
    const btVector3 normal = ToBullet(hit.worldNormal).normalized();
    btRigidBody* groundBody = GroundBody(*m_Ground);
    btVector3 velocity = body.getVelocityInLocalPoint(point - body.getCenterOfMassPosition());
    if (groundBody != nullptr)
        velocity -= groundBody->getVelocityInLocalPoint(point - groundBody->getCenterOfMassPosition());

    const float position = std::max(0.0f, hit.distance - radius);
    const float compression = std::max(0.0f, m_SuspensionTravel - position);
    const float compressionSpeed = -velocity.dot(up);
    const float force = std::max(0.0f, m_Suspension.spring * (compression - m_Suspension.targetValue * m_SuspensionTravel) + m_Suspension.damper * compressionSpeed);

    btVector3 longitudal = forward - normal * forward.dot(normal);
    if (longitudal.length2() < 1e-12f)
        longitudal = pose.getBasis().getColumn(2);
    longitudal.normalize();
    const btVector3 lateral = normal.cross(longitudal);

    m_Contact.contactPoint = hit.worldImpact;
    m_Contact.contactNormal = FromBullet(normal);
    m_Contact.longitudalDirection = FromBullet(longitudal);
    m_Contact.lateralDirection = FromBullet(lateral);
    m_Contact.contactForce = force;
    m_Contact.longitudalSlip = m_AxleSpeed * radius - velocity.dot(longitudal);
    m_Contact.lateralSlip = velocity.dot(lateral);
    m_Contact.otherShapeMaterialIndex = hit.materialIndex;
    m_Contact.contactPosition = position;
}

void NxWheelShape::push(float timeStep, int sharing)
{
    btRigidBody& body = *getActor().getRigidBody();
    // A body at rest is left asleep unless the wheel drives it.
    if (m_Ground == nullptr || body.isKinematicObject() || (!body.isActive() && m_MotorTorque == 0.0f))
        return;
    const btVector3 point = ToBullet(m_Contact.contactPoint);
    const btVector3 up = ToBullet(m_Up);
    const btVector3 relative = point - body.getCenterOfMassPosition();
    btRigidBody* groundBody = GroundBody(*m_Ground);
    const btVector3 groundRelative = groundBody != nullptr ? point - groundBody->getCenterOfMassPosition() : btVector3(0.0f, 0.0f, 0.0f);
    // The tire forces act at the height of the centre of mass, so that they do not rock the body
    // about its roll and pitch axes while they hold its slips at 0.
    const btVector3 level = relative - up * relative.dot(up);
    auto apply = [&](const btVector3& impulse, const btVector3& at) {
        body.applyImpulse(impulse, at);
        if (groundBody != nullptr)
        {
            groundBody->applyImpulse(-impulse, groundRelative);
            groundBody->activate();
        }
    };
    apply(ToBullet(m_Contact.contactNormal) * (m_Contact.contactForce * timeStep), relative);

    const float radius = getRadius();
    const btVector3 longitudal = ToBullet(m_Contact.longitudalDirection);
    const float longitudalSlip = m_Contact.longitudalSlip;
    const float groundLongitudal = groundBody != nullptr ? InverseMassAlong(*groundBody, groundRelative, longitudal) : 0.0f;
    const float inverseLongitudal = (float)sharing * (InverseMassAlong(body, level, longitudal) + groundLongitudal) + radius * radius * m_InverseWheelMass;
    const float longitudalImpulse = LimitedImpulse(m_Longitudal.hermiteEval(longitudalSlip) * timeStep, longitudalSlip / inverseLongitudal);
    apply(longitudal * longitudalImpulse, level);
    m_AxleSpeed -= longitudalImpulse * radius * m_InverseWheelMass;

    const btVector3 lateral = ToBullet(m_Contact.lateralDirection);
    const float lateralSlip = m_Contact.lateralSlip;
    const float groundLateral = groundBody != nullptr ? InverseMassAlong(*groundBody, groundRelative, lateral) : 0.0f;
    const float inverseLateral = (float)sharing * (InverseMassAlong(body, level, lateral) + groundLateral);
    if (inverseLateral > 0.0f)
        apply(lateral * LimitedImpulse(-m_Lateral.hermiteEval(lateralSlip) * timeStep, -lateralSlip / inverseLateral), level);
    body.activate();
}
