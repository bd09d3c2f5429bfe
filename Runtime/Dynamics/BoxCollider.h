// BoxCollider (class ID 65, version 2): a box of a size and centre in its game object's local
// space, a kit box of the half extents that the Transform's scale gives.
#pragma once

#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
    REGISTER_DERIVED_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Fits the box to the game object's local bounds.
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& rigidbodyTransform, Matrix4x4f& matrix) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // The world half extents: |scale × size / 2| per axis.
    Vector3f GetGlobalExtents() const;
    Vector3f GetGlobalCenter() const;

private:
    Vector3f m_Size;
    Vector3f m_Center;
};

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsOldVersion(1))
    {
        // Version 1 stored half the size.
        Vector3f extents(0.0f, 0.0f, 0.0f);
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    else
    {
        transfer.Transfer(m_Size, "m_Size");
    }
    transfer.Transfer(m_Center, "m_Center");
}
