// MeshCollider (class ID 64): a collision shape made from a Mesh, as its triangles or, when
// convex, as their hull. Unscaled colliders share the mesh's own cooked kit mesh; a collider
// under any scale (or on a mesh changed since it was cooked) cooks a kit mesh of its own, with the
// scale baked in, and releases it with its shape.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;

class MeshCollider : public Collider
{
    REGISTER_DERIVED_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);
    ~MeshCollider() override;

    static void InitializeClass();
    static void CleanupClass();

    // Takes the mesh filter's mesh when no mesh is set yet; both flags cleared.
    void Reset() override;
    // A shape that no longer matches the stored flags or mesh is built anew.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Create(const Rigidbody* ignoreRigidbody) override;
    // A new scale is baked into a new cooking.
    void ScaleChanged() override;
    void Cleanup() override;
    // The same kit mesh on the newly attached body: nothing is cooked.
    void ReCreate() override;
    void TransformChanged(int changeMask) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Stored; a mesh other than the one the shape was built from is built from at once.
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);

    // The mesh is being destroyed: the shape goes, the reference stays.
    void DidDeleteMesh();
    // Whether the shape uses the mesh's shared kit mesh; false for one cooked for this collider.
    bool UsesSharedKitMesh() const { return m_UsesSharedMesh; }

private:
    // A shape for the kit mesh (a convex or a triangle mesh); a private kit mesh that gets no
    // shape is released.
    void CreateShape(void* kitMesh, bool convex, const Rigidbody* ignoreRigidbody);
    void ReleasePrivateKitMesh(void* kitMesh, bool convex);
    // The kit mesh of the live shape.
    void* GetShapeKitMesh() const;

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_UsesSharedMesh;
    PPtr<Mesh> m_Mesh;
    int m_BuiltFromMesh;
    ListNode<Object> m_MeshNode;
};

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
