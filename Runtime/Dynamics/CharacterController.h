// CharacterController (class ID 143): an upright capsule that does not simulate. It moves only
// when a script calls Move or SimpleMove, or an animator hands it root motion, by the physics
// kit's collide-and-slide controller; after each move it writes its position to the Transform,
// keeps the collision flags and the move's velocity, and sends "OnControllerColliderHit" for
// every shape the move touched. All controllers live in one kit controller manager, made and
// released with the physics classes.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class NxCapsuleController;
struct RootMotionData;

// A shape touched during a move, kept until the move's dispatch.
struct RecordedControllerColliderHit
{
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};
typedef dynamic_array<RecordedControllerColliderHit> RecordedControllerColliderHits;

class CharacterController : public Collider
{
    REGISTER_DERIVED_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The kit's collision flags of a move.
    enum { kCollisionSides = 1, kCollisionAbove = 2, kCollisionBelow = 4 };

    CharacterController(MemLabelId label, ObjectCreationMode mode);
    ~CharacterController() override;

    static void InitializeClass();
    static void CleanupClass();
    // The kit's controller manager, for the life of the physics classes; clean-up releases
    // every controller (their components forget them).
    static void CreateControllerManager();
    static void CleanupControllerManager();
    // What the hit report recorded since the last move took it.
    static const RecordedControllerColliderHits& GetRecordedHits();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void Create(const Rigidbody* ignoredRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int changeMask) override;

    // Returns the collision flags; 0 at once without a kit controller.
    int Move(const Vector3f& motion);
    // Walks at the speed (units per second) under gravity; the speed's y is not used, and in
    // the air the speed it last had on the ground is kept. Whether it is grounded now.
    bool SimpleMove(const Vector3f& speed);
    void ApplyRootMotionBuiltin(RootMotionData& rootMotion);

    bool IsGrounded() const { return (m_CollisionFlags & kCollisionBelow) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetCollisionFlags() const { return m_CollisionFlags; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    // The radius and cylinder height (between the caps' centres) of the scaled capsule.
    Vector2f GetGlobalExtents() const;
    Vector3f GetWorldCenterPosition() const;
    NxCapsuleController* GetKitController() const { return m_Controller; }

    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    // The controller manager went: the kit controller with it.
    void ForgetController();

private:
    void ResizeController();
    void DispatchHits(RecordedControllerColliderHits& hits);

    float m_Height;
    float m_Radius;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_SkinWidth;
    float m_MinMoveDistance;
    Vector3f m_Center;

    NxCapsuleController* m_Controller;
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    // Only x and z are read.
    Vector3f m_LastSimpleVelocity;
    int32_t m_CollisionFlags;
};

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // A controller stores none of the collider's own fields.
    Korva::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit");
    transfer.Transfer(m_StepOffset, "m_StepOffset");
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
    // Version 1 allowed steeper walkable slopes than its controllers could climb.
    if (transfer.IsOldVersion(1) && m_SlopeLimit > 45.0f)
        m_SlopeLimit = 45.0f;
}
