// Skybox: the camera component (class ID 45, a Behaviour) that gives its camera a sky material of
// its own, and the routine that paints a camera's background with a sky: a cube around the
// camera at ten times its far plane, drawn with an infinite far plane before opaque geometry.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
// The stored reference names the material class.
#include "Runtime/Shaders/Material.h"

class Camera;
class Shader;

namespace Tintcraft
{
class PropertySheet;
}

// The sky cube: four vertices (x, y, z, u, v) per face, faces in pass order +z, -z, +x, -x, +y, -y.
extern const float kSkyboxVB[24][5];

class Skybox : public Behaviour
{
    REGISTER_DERIVED_CLASS(Skybox, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Skybox(MemLabelId label, ObjectCreationMode mode);

    void SetMaterial(Korva::Material* material);
    // Loaded on demand; null when unset or gone.
    Korva::Material* GetMaterial() const;

    // Draws the material's sky for the camera; nothing for a null material.
    static void RenderSkybox(Korva::Material* material, const Camera& camera);
    // The same with a shader and the values its passes read: a shader of six passes draws one
    // textured face per pass, any other count draws the whole cube with each pass, its texture
    // coordinate the direction from the centre.
    static void RenderSkybox(Shader* shader, const Tintcraft::PropertySheet* properties, const Camera& camera);

private:
    PPtr<Korva::Material> m_CustomSkybox;
};

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", (TransferMetaFlags)2048);
}
