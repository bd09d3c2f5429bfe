// Rigidbody (class ID 54): makes its game object a simulated body. It owns one dynamic kit actor,
// in the main scene while the game object is active and in the inactive scene otherwise; it keeps
// mass, damping, gravity, kinematic state and constraints in step with the actor, follows its
// Transform (kinematic bodies by moves), and joins the manager's parent-first write-back
// and interpolation.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class NxActor;
class Collider;
class Joint;
class Transform;
struct RigidbodyInterpolationInfo;
struct RootMotionData;

enum RigidbodyInterpolation
{
    kNoInterpolation = 0,
    kInterpolate = 1,
    kExtrapolate = 2
};

// Constraint bits, the kit's frozen-axis body flags.
enum RigidbodyConstraints
{
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezeRotation = 112,
    kAllConstraints = 126
};

class Rigidbody : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Rigidbody, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(int supportedMessages) override;
    void Deactivate(DeactivateOperation operation) override;

    static void InitializeClass();
    static void CleanupClass();

    // The actor: made in the main scene (active) or the inactive one, carrying the body's state
    // over when it moves. Nothing without a physics SDK.
    void Create(bool active);
    void CleanupInternal(bool recreateColliders);
    // The kit released the actor with its scene.
    void ForgetActor();
    NxActor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_InMainScene; }

    void UpdateSortedBody();
    void UpdateInterpolationNode();
    void UpdateMassDistribution();
    void FetchPoseFromTransform();
    void TransformChanged(int changeMask);

    // Stored settings, written into the actor.
    float GetMass() const;
    void SetMass(float mass);
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    bool GetUseGravity() const;
    void SetUseGravity(bool use);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    int GetConstraints() const;
    void SetConstraints(int constraints);
    bool GetFreezeRotation() const;
    void SetFreezeRotation(bool freeze);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int interpolation);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);

    // The actor's own values.
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(const Vector3f& inertia);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    void SetDensity(float density);
    bool GetDetectCollisions() const;
    void SetDetectCollisions(bool detect);
    bool GetUseConeFriction() const;
    void SetUseConeFriction(bool use);
    bool GetAutomaticMassDistribution() const { return m_AutomaticMassDistribution; }

    // The actor's pose: a kinematic body also moves there in the next step; a dynamic one is
    // teleported and not interpolated until the next step.
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Forces go to the kit's actor with the mode unchanged, waking it; a kinematic body (or one
    // without an actor) takes none. Relative values are in the body's frame.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    // Pushes from the position lowered by the upwards modifier towards the body's nearest bounds
    // point, the force falling off to 0 at the radius (a radius of 0 pushes at full force).
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    // The nearest point of the boxes around the body's shapes, with its squared distance; the
    // centre of mass when the body has no shapes.
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& point, float& sqrDistance) const;
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;
    // A kinematic body moves there in the next step; a dynamic one is put there now (and still
    // interpolated).
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    // The body's shapes swept along the direction (normalised) for the distance; nothing is hit
    // without an actor. SweepTestAll's list is shared by every body and overwritten by its next call.
    bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit);
    const dynamic_array<RaycastHit>& SweepTestAll(const Vector3f& direction, float distance);
    // An animator's root motion, once per record.
    void ApplyRootMotionBuiltin(RootMotionData& rootMotion);
    // Set while a kinematic body follows its Transform: the step then leaves the Transform alone.
    bool IsTransformDriven() const { return m_TransformDriven != 0; }
    // The game object's Transform, found when the body joined the manager's sorted bodies, so
    // that the write-back after each step does not search the components for it.
    Transform* GetSortedTransform() const { return m_SortedTransform; }
    // The physics manager's count of the write-back that last wrote the body's pose.
    uint32_t GetWriteBackPass() const { return m_WriteBackPass; }
    void SetWriteBackPass(uint32_t pass) { m_WriteBackPass = pass; }
    // Asks for the lines the write-back reads, for a loop over bodies not in the caches.
    void PrefetchWriteBackFields() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_IsKinematic);
    }

private:
    void DisableInterpolationUntilNextStep();
    // The owners of the actor's shapes, in the actor's order.
    void CollidersOnActor(dynamic_array<Collider*>& colliders) const;
    void ApplyStoredSettings();
    // The joints whose kit joints hold the actor release them before it goes; those the list
    // is given for are gathered into it, to be built again on the new actor.
    void ReleaseJointsOnActor(dynamic_array<Joint*>* released);
    void LeaveSortedBodies();

    // What the write-back after each step reads of thousands of bodies, side by side right
    // after the component's game object.
    Transform* m_SortedTransform;
    NxActor* m_Actor;
    uint32_t m_WriteBackPass;
    int32_t m_TransformDriven;
    bool m_IsKinematic;
    ListNode<Rigidbody> m_SortedNode;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InMainScene;
    bool m_AutomaticMassDistribution;
    bool m_UseGravity;
    int32_t m_Constraints;
    int32_t m_CollisionDetection;
    int32_t m_AppliedCollisionDetection;
    uint8_t m_Interpolate;
    RigidbodyInterpolationInfo* m_InterpolationInfo;
};

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    if (transfer.IsOldVersion(1))
    {
        // Version 1 could only freeze all three rotations at once.
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
    {
        transfer.Transfer(m_Constraints, "m_Constraints");
    }
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
