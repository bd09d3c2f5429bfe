// CapsuleCollider (class ID 136): a capsule of a radius, a full height (caps included), a local
// axis (0 X, 1 Y, 2 Z) and a centre; a kit capsule along its own Y axis, turned onto that axis,
// whose height takes the Transform's y scale and whose radius the larger of the x and z scales.
#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Matrix4x4.h"

class CapsuleCollider : public Collider
{
    REGISTER_DERIVED_CLASS(CapsuleCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Fits the capsule to the game object's local bounds; the direction stays.
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    AABB GetBounds() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix) override;
    void TransformChanged(int changeMask) override;
    // A static capsule moves its whole actor.
    void FetchPoseFromTransform() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);

    // The world radius and the world segment (the straight part between the caps), each at least
    // 0.00001.
    void GetGlobalExtents(float& radius, float& segment) const;
    Vector3f GetGlobalCenter() const;
    // The kit capsule's world pose: position and rotation, no scale.
    Matrix4x4f CalculateTransform() const;

private:
    float m_Radius;
    float m_Height;
    int32_t m_Direction;
    Vector3f m_Center;
};

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}
