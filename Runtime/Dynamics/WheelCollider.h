// WheelCollider (class ID 146): a vehicle's wheel on the actor of the Rigidbody it belongs to: the
// kit's wheel shape with a radius, a suspension travel with its spring, a wheel mass, motor and
// brake torques, a steer angle and the two tire friction curves. Only the Transform's y scale acts
// on the radius and the travel. Torques and steering live in the kit shape alone and go with it.
// A wheel is never a trigger and has no physic material.
#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Vector3.h"

class NxWheelShape;

// Tire force from slip: rising to the extremum, falling to the asymptote, times the stiffness.
struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    DECLARE_SERIALIZE(WheelFrictionCurve)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", kJointFieldMetaFlags);
        transfer.Transfer(extremumValue, "extremumValue", kJointFieldMetaFlags);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", kJointFieldMetaFlags);
        transfer.Transfer(asymptoteValue, "asymptoteValue", kJointFieldMetaFlags);
        transfer.Transfer(stiffnessFactor, "stiffnessFactor", kJointFieldMetaFlags);
    }
};

// The ground under the wheel in the last step: the kit's contact, and the touched collider.
struct WheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    Collider* collider;
};

class WheelCollider : public Collider
{
    REGISTER_DERIVED_CLASS(WheelCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    WheelCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits centre, radius and travel to the game object's local bounds; both curves go back to
    // their defaults; mass and spring stay.
    void SmartReset() override;
    bool SupportsMaterial() const override { return false; }
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;

    // Each stores a changed value and pushes it into a live shape, waking its body.
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    float GetMass() const { return m_Mass; }
    // Stored as at least 0.00001.
    void SetMass(float mass);

    // Without a shape these are lost and read 0; the steer angle is in degrees.
    float GetMotorTorque() const;
    void SetMotorTorque(float torque);
    float GetBrakeTorque() const;
    void SetBrakeTorque(float torque);
    float GetSteerAngle() const;
    void SetSteerAngle(float degrees);
    bool IsGrounded() const;
    // False without a shape or a contact.
    bool GetGroundHit(WheelHit& hit) const;
    // Axle turns per minute.
    float GetRpm() const;

    // The radius and travel the kit shape takes: through the y scale, at least 0.00001.
    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;
    Vector3f GetGlobalCenter() const;

private:
    // The live shape as a wheel, null without one.
    NxWheelShape* GetWheelShape() const;
    void WakeActor();

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
};

template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // A wheel stores no material and no trigger switch.
    Korva::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", kJointFieldMetaFlags);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kJointFieldMetaFlags);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kJointFieldMetaFlags);
    transfer.Transfer(m_Mass, "m_Mass", kJointFieldMetaFlags);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)257);
    transfer.Align();
}
