// The kit's wheel: a raycast suspension on a dynamic actor. Its shape pose is the top of the
// suspension travel; the ray goes down the shape's -Y by the travel and the radius. Each library
// step, before the solver, the wheel finds the ground against its group's partners, pushes the
// body up with a spring and damper at the contact, passes the tire forces of its longitudinal and
// lateral slips (the wheel rolls along its Z, about its X axle, turned about Y by the steer angle)
// and turns its axle under the motor and brake torques. It takes no part in collisions and adds
// nothing to its actor's mass.
#pragma once

#include "External/PhysicsKit/NxJointDesc.h"
#include "External/PhysicsKit/NxShape.h"

// Force along a direction from the slip: rising to the extremum, falling to the asymptote, then
// flat, times the stiffness factor, with the slip's sign.
struct NxTireFunctionDesc
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    bool isValid() const;
    float hermiteEval(float slip) const;
};

// The slips are the velocities (m/s) of the tire against the ground along each direction.
enum NxWheelShapeFlags
{
    NX_WF_WHEEL_AXLE_CONTACT_NORMAL = 1 << 0,
    NX_WF_INPUT_LAT_SLIPVELOCITY = 1 << 1,
    NX_WF_INPUT_LNG_SLIPVELOCITY = 1 << 2
};

struct NxWheelShapeDesc : NxShapeDesc
{
    NxWheelShapeDesc() : NxShapeDesc(NX_SHAPE_WHEEL) {}
    bool isValid() const override;

    float radius = 1.0f;
    float suspensionTravel = 1.0f;
    // Spring and damper of the suspension; its target value, as a share of the travel, is where
    // the spring pushes nothing.
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0f;
    NxU32 wheelFlags = 0;
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    // Radians about the shape's Y axis.
    float steerAngle = 0.0f;
};

// The ground the wheel touched in the last step, in world space.
struct NxWheelContactData
{
    NxVec3 contactPoint;
    NxVec3 contactNormal;
    NxVec3 longitudalDirection;
    NxVec3 lateralDirection;
    float contactForce;
    float longitudalSlip;
    float lateralSlip;
    NxMaterialIndex otherShapeMaterialIndex;
    // How far down the travel the ground lies, from the top.
    float contactPosition;
};

class NxWheelShape : public NxShape
{
public:
    NxWheelShape(NxActor& actor, const NxWheelShapeDesc& desc, btCollisionShape* collisionShape, NxU32 creationIndex);
    ~NxWheelShape() override;

    // The setters refuse (report) values outside the descriptor's rules and keep the old ones.
    // The radius is set as a sphere's is (NxShape::setRadius).
    void setSuspensionTravel(float travel);
    float getSuspensionTravel() const { return m_SuspensionTravel; }
    void setSuspension(const NxSpringDesc& spring);
    const NxSpringDesc& getSuspension() const { return m_Suspension; }
    void setLongitudalTireForceFunction(const NxTireFunctionDesc& function);
    void setLateralTireForceFunction(const NxTireFunctionDesc& function);
    const NxTireFunctionDesc& getLongitudalTireForceFunction() const { return m_Longitudal; }
    const NxTireFunctionDesc& getLateralTireForceFunction() const { return m_Lateral; }
    void setInverseWheelMass(float inverseMass);
    float getInverseWheelMass() const { return m_InverseWheelMass; }
    NxU32 getWheelFlags() const { return m_WheelFlags; }
    void setMotorTorque(float torque);
    float getMotorTorque() const { return m_MotorTorque; }
    void setBrakeTorque(float torque);
    float getBrakeTorque() const { return m_BrakeTorque; }
    void setSteerAngle(float radians);
    float getSteerAngle() const { return m_SteerAngle; }
    // Radians per second about the axle.
    void setAxleSpeed(float speed);
    float getAxleSpeed() const { return m_AxleSpeed; }
    // The touched shape of the last step (null in the air), with the contact filled in.
    NxShape* getContact(NxWheelContactData& data) const;

    // One library step of the wheel, which the scene runs before the solver for all wheels at
    // once: each finds its ground and slips, then each pushes, sharing the body with the others
    // of the wheels on the ground under it in the impulses that would stop its slips.
    void sense(float timeStep);
    void push(float timeStep, int sharing);
    bool isGrounded() const { return m_Ground != nullptr; }
    // A shape released from the scene is no longer the ground.
    void forgetGround(const NxShape& shape);

private:
    bool findGround(const NxVec3& top, const NxVec3& down, float reach, NxRaycastHit& hit) const;

    float m_SuspensionTravel;
    NxSpringDesc m_Suspension;
    NxTireFunctionDesc m_Longitudal;
    NxTireFunctionDesc m_Lateral;
    float m_InverseWheelMass;
    NxU32 m_WheelFlags;
    float m_MotorTorque;
    float m_BrakeTorque;
    float m_SteerAngle;
    float m_AxleSpeed;
    NxShape* m_Ground;
    NxWheelContactData m_Contact;
    NxVec3 m_Up;
};
