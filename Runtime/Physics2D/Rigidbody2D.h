// Rigidbody2D (class ID 50): makes its game object move under 2D physics. It owns one Box2D body
// of the 2D world while its game object is active, keeps the body's settings in stored fields so
// that they outlive the body, teleports the body when something else moves its Transform, joins
// the manager's interpolation, and takes root motion from an animator.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class b2Body;
struct InterpolationInfo2D;
struct RootMotionData;

enum RigidbodyInterpolation2D
{
    kNoInterpolation2D = 0,
    kInterpolate2D = 1,
    kExtrapolate2D = 2
};

enum RigidbodySleepMode2D
{
    kNeverSleep2D = 0,
    kStartAwake2D = 1,
    kStartAsleep2D = 2
};

enum CollisionDetectionMode2D
{
    kDiscreteCollision2D = 0,
    kContinuousCollision2D = 1
};

class Rigidbody2D : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Rigidbody2D, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;

    static void InitializeClass();
    static void CleanupClass();

    // The body: made from the stored values and the Transform when there is none (nothing
    // without a world); destroyed with what its colliders and joints built on it.
    void Create();
    void Cleanup();
    // The world went away with the body in it.
    void ForgetBody();
    b2Body* GetBody() const { return m_Body; }

    // Mass, centre and inertia from the fixtures' densities, scaled to the stored mass; a body
    // without fixtures gets an inertia of ten times its mass. Dynamic bodies only.
    void CalculateColliderBodyMass();
    // The rigid body a collider on the game object joins: its own, else the nearest active
    // ancestor's; never the excluded one.
    static Rigidbody2D* FindRigidbody(const Korva::GameObject* gameObject, const Rigidbody2D* excluded);
    void UpdateInterpolationInfo();
    InterpolationInfo2D* GetInterpolationInfo() const { return m_InterpolationInfo; }
    void InformCollidersOfNewBody();
    void ReCreateInboundJoints();

    void TransformChanged(int changeMask);
    void ApplyRootMotionBuiltin(RootMotionData& rootMotion);

    // Stored settings; the setters keep their ranges and apply to the body when there is one.
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetDrag() const { return m_LinearDrag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetFixedAngle(bool fixedAngle);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int interpolation);
    int GetSleepMode() const { return m_SleepingMode; }
    void SetSleepMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);

    // The body's own state: nothing, zero or false without a body. Angular velocities are in
    // degrees per second.
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    bool IsSleeping() const;
    void SetSleeping(bool sleeping);
    void AddForce(const Vector2f& force);
    void AddTorque(float torque);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position);
    // The body origin with the Transform's world z, and the rotation about z by the body angle;
    // there must be a body.
    Vector3f GetBodyPosition() const;
    Quaternionf GetBodyRotation() const;

private:
    // The pose for a new body: the Transform's world x, y and its angle about z.
    // The Transform's pose in the plane; false (and the origin) for one that is not finite.
    bool FetchPoseFromTransform(Vector2f& position, float& angle) const;
    // Stored values out of range are logged and replaced before they reach Box2D.
    void CheckStoredValues();
    void ApplyStoredValues();

    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;
    b2Body* m_Body;
    InterpolationInfo2D* m_InterpolationInfo;
};

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
}
