// Projector (class ID 119): casts its material onto the renderers a camera sees inside the
// projector's frustum. It is a camera renderable, drawn by the render loops at its material's
// queue, and hands the projected coordinates to the material's shaders in three built-in matrices.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/BitField.h"

class Shader;
namespace Korva
{
class Material;
}

// What one projector needs to draw for one camera.
struct ProjectorRenderSettings
{
    // World to projector texture space.
    Matrix4x4f projectionMatrix;
    // World to distance from the projector over the far plane, in x.
    Matrix4x4f distanceMatrix;
    // World to depth between the near and far planes, 0 to 1, in x.
    Matrix4x4f clipMatrix;
    // World to projector clip space, for culling.
    Matrix4x4f frustumMatrix;
    Korva::Material* material;
    Shader* shader;
    int subshaderIndex;
    int passCount;
};

class Projector : public Behaviour, public Renderable
{
    REGISTER_DERIVED_CLASS(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Projector(MemLabelId label, ObjectCreationMode mode);
    ~Projector() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void RenderRenderable(const CullResults& cullResults) override;

    Matrix4x4f CalculateProjectionMatrix() const;
    Matrix4x4f GetProjectorToPerspectiveMatrix() const;
    void SetupProjectorSettings(Korva::Material* material, ProjectorRenderSettings& settings) const;

    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers.m_Bits = layers; }
    Korva::Material* GetMaterial() const;
    // Only stores the reference: the render queue stays the one chosen when it was registered.
    void SetMaterial(Korva::Material* material);
    // The same for a reference that need not name a live material (a script's, by instance ID).
    void SetMaterialReference(PPtr<Korva::Material> material) { m_Material = material; }

private:
    // World to the projector's space without its scale.
    Matrix4x4f GetWorldToProjectorMatrix() const;

    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    BitField m_IgnoreLayers;
    PPtr<Korva::Material> m_Material;
};

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", (TransferMetaFlags)2048);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", (TransferMetaFlags)2048);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", (TransferMetaFlags)2048);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", (TransferMetaFlags)2048);
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}
