// RaycastCollider (class ID 140): a collider that is a single segment along the local Y axis,
// given by its centre and length: a kit capsule of almost no radius flagged as swept, which adds
// no mass to a body. It stays on the body it was built on until it is built again.
#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Matrix4x4.h"

class RaycastCollider : public Collider
{
    REGISTER_DERIVED_CLASS(RaycastCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The capsule's radius, fixed when it is made: a trigger one can be touched.
    static constexpr float kTriggerRadius = 0.05f;

    RaycastCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    // Fits the segment to the game object's local bounds: their centre, half their height.
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix) override;
    // Poses the shape; unlike other colliders it keeps its body on a parent change.
    void TransformChanged(int changeMask) override;
    // A static segment moves its whole actor.
    void FetchPoseFromTransform() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetLength() const { return m_Length; }
    void SetLength(float length);

    Vector3f GetGlobalCenter() const;
    // The capsule's height: the length through the y scale, at least 0.00001.
    float GetGlobalLength() const;
    // The capsule's world pose: at the segment's lower end, turned half way round X so that its
    // axis runs along the Transform's -Y.
    Matrix4x4f CalculateTransform() const;

private:
    Vector3f m_Center;
    float m_Length;
};

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Length, "m_Length");
}
