// InteractiveCloth (class ID 160): a free cloth made from a Mesh, taken into world space once at
// creation and simulated in the main physics scene, where it collides with the colliders, can be
// attached to colliders, hold pressure, tear, and be pushed by forces at positions. A
// ClothRenderer on the same game object draws it.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Collider;

// A collider the cloth is attached to at creation.
struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    DECLARE_SERIALIZE(ClothAttachment)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Collider);
        TRANSFER(m_TwoWayInteraction);
        TRANSFER(m_Tearable);
    }
};

class InteractiveCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(InteractiveCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    InteractiveCloth(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void FixedUpdate() override;
    void ProcessMeshForRenderer() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    void Create() override;

    void SetMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    void SetDensity(float value);
    float GetDensity() const { return m_Density; }
    void SetPressure(float value);
    float GetPressure() const { return m_Pressure; }
    void SetCollisionResponse(float value);
    float GetCollisionResponse() const { return m_CollisionResponse; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void SetAttachmentResponse(float value);
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    void SetTearFactor(float value);
    float GetTearFactor() const { return m_TearFactor; }
    bool GetIsTeared() const { return m_IsTeared; }
    dynamic_array<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }

    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode);
    void AttachToCollider(Collider* collider, bool tearable, bool twoWay);
    void DetachFromCollider(Collider* collider);

private:
    void CheckTearing();

    PPtr<Mesh> m_Mesh;
    float m_Friction;
    float m_Density;
    float m_Pressure;
    float m_CollisionResponse;
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    float m_TearFactor;
    dynamic_array<ClothAttachment> m_AttachedColliders;
    bool m_IsTeared;
    int m_CachedMeshID;
};

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}
