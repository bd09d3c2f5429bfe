// SphereCollider (class ID 135, version 2): a sphere of a radius and centre in its game object's
// local space, a kit sphere whose radius takes the largest of the Transform's scales.
#pragma once

#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
    REGISTER_DERIVED_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Fits the sphere to the game object's local bounds.
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    AABB GetBounds() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // The world radius: the largest scale times the radius, at least 0.00001.
    float GetScaledRadius() const;
    Vector3f GetGlobalCenter() const;

private:
    float m_Radius;
    Vector3f m_Center;
};

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}
