// SkinnedCloth (class ID 163): cloth that moves around the animated pose of the skinned mesh
// renderer of its game object. Every rendered frame the renderer hands over its skinned vertices;
// each cloth vertex is held within its coefficients' region around them, the clothing scene is
// stepped in a job, and the simulated vertices are written back into the renderer's buffer. The
// root bone's motion becomes an extra acceleration; the allowed distances fade in and out.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class SkinnedMeshRenderer;

class SkinnedCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(SkinnedCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    // One record per simulation vertex, in the kit's layout (16 bytes).
    struct ClothConstrainCoefficients
    {
        float maxDistance;
        float maxDistanceBias;
        float collisionSphereRadius;
        float collisionSphereDistance;

        DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(ClothConstrainCoefficients)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(maxDistance);
            TRANSFER(maxDistanceBias);
            TRANSFER(collisionSphereRadius);
            TRANSFER(collisionSphereDistance);
        }
    };

    SkinnedCloth(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedCloth() override;

    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;

    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    // Copies as many records as the list holds over it; the caller guarantees the length.
    void SetCoefficients(const ClothConstrainCoefficients* coefficients);
    const dynamic_array<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    dynamic_array<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }
    void SetEnabledFading(bool enabled, float fadeTime);
    float GetFadeWeight() const { return m_FadeWeight; }

    // The renderer's skinning output of this frame (normals and tangents may be null).
    void SetUpSkinnedBuffers(void* vertices, void* normals, void* tangents, size_t stride);
    // After the clothing scene's step: the simulated vertices into the renderer's buffer.
    void ReadBackSkinnedBuffers();

private:
    SkinnedMeshRenderer* GetSkinnedMeshRenderer() const;
    // The renderer that hands this cloth its skinning, set and cleared together with its link.
    void LinkRenderer(SkinnedMeshRenderer& renderer);
    void UnlinkRenderer();
    Vector3f RootBonePosition() const;
    void SetupCoefficients();

    float m_FadeWeight;
    float m_FadeTarget;
    float m_FadeTime;
    bool m_FirstPositions;
    void* m_SkinnedVertices;
    void* m_SkinnedNormals;
    void* m_SkinnedTangents;
    size_t m_SkinnedStride;
    Matrix3x3f m_InverseRootRotation;
    Vector3f m_PreviousRootPosition;
    Vector3f m_PreviousVelocity;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    BehaviourListNode m_LateUpdateNode;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    int m_SourceMeshID;
    PPtr<SkinnedMeshRenderer> m_LinkedRenderer;
};

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients");
}
