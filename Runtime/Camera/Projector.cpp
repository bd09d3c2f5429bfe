// The projector: its defaults and repairs, its place among the camera renderables, the matrices
// its material's shaders read, and the drawing of every visible receiver inside its frustum.
#include "Runtime/Camera/Projector.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
// The opaque queue would draw the projection before the geometry it falls on is all there; such
// projectors draw just after it.
const int kGeometryQueue = 2000;
// Also the queue of a projector without a material.
const int kAfterGeometryQueue = 2501;
// The least gap between the near and far planes in either mode, and the smallest near plane of a
// perspective projector.
const float kMinimumClipSpan = 0.01f;
const float kMinimumFrustumValue = 1.0e-8f;

// |value| below the minimum becomes the minimum, keeping the sign (a negative zero counts as
// positive).
float AwayFromZero(float value)
{
    // A NaN fails this comparison and the next one too, so it comes out as the positive minimum.
    if (std::fabs(value) >= kMinimumFrustumValue)
        return value;
    return value < 0.0f ? -kMinimumFrustumValue : kMinimumFrustumValue;
}

// The identity whose first row picks the local depth, so that x receives it.
Matrix4x4f DepthToX()
{
    // With rows 1 and 2 left as they are, a point (3, 4, 5) becomes (5, 4, 5).
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 0) = 0.0f;
    matrix.Get(0, 2) = 1.0f;
    return matrix;
}

// The right-hand matrix acts on a point first, so the products below read from right to left.
Matrix4x4f Multiply(const Matrix4x4f& lhs, const Matrix4x4f& rhs)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(&lhs, &rhs, &result);
    return result;
}

// Asks the receiver's own material, not the projector's. An empty slot, or a material without a
// shader, does not opt out and still gets the projection.
bool IgnoresProjectors(const PPtr<Korva::Material>& slot)
{
    Korva::Material* material = slot;
    Shader* shader = material != nullptr ? (Shader*)material->GetShaderPPtr() : nullptr;
    Tintcraft::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
    return runtime != nullptr && runtime->m_IgnoreProjector;
}
}

// The same values as Reset writes; a change to a default belongs in both places.
Projector::Projector(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_NearClipPlane(0.1f)
    , m_FarClipPlane(100.0f)
    , m_FieldOfView(60.0f)
    , m_AspectRatio(1.0f)
    , m_Orthographic(false)
    , m_OrthographicSize(10.0f)
    , m_IgnoreLayers(0u)
{
}

// A projector still listed would be drawn after it is gone.
Projector::~Projector()
{
    // The pointer form lets the destructor run when there is no render manager left to leave.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

// Leaves the material reference as it was; the other fields declared here go back to the
// constructor's values.
void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers.m_Bits = 0u;
}

// Keeps the divisors of the matrix set-up away from zero. The setters store what they are given,
// so these ranges hold from the next call of this method, not from the set itself.
void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // The planes may lie in either order and near may be 0 or negative; the gap alone is
        // enforced, by moving far and keeping its side. With near at 1, a far of 1.005 becomes
        // 1.01 and a far of 0.995 becomes 0.99.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < kMinimumClipSpan)
            m_FarClipPlane = m_FarClipPlane >= m_NearClipPlane ? m_NearClipPlane + kMinimumClipSpan : m_NearClipPlane - kMinimumClipSpan;
    }
    else
    {
        // Near is repaired first because far is measured from the result: 0 and 0 become 0.01 and
        // 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, kMinimumClipSpan);
        if (m_FarClipPlane < m_NearClipPlane + kMinimumClipSpan)
            m_FarClipPlane = m_NearClipPlane + kMinimumClipSpan;
    }
    // Done in both modes, including the values the current mode does not read, so that switching
    // the mode later does not meet a zero.
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

void Projector::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    // Taking the projector out first makes a second call move it to its new queue instead of
    // listing it twice.
    manager.RemoveCameraRenderable(this);
    Korva::Material* material = m_Material;
    int queue = material != nullptr ? material->GetActualRenderQueue() : kAfterGeometryQueue;
    // Just the exact opaque queue is moved; a material at 2450 or 3000 keeps its own.
    if (queue == kGeometryQueue)
        queue = kAfterGeometryQueue;
    manager.AddCameraRenderable(this, queue);
}

void Projector::RemoveFromManager()
{
    GetRenderManager().RemoveCameraRenderable(this);
}

Korva::Material* Projector::GetMaterial() const
{
    return m_Material;
}

void Projector::SetMaterial(Korva::Material* material)
{
    m_Material = material;
}

// The result expects a view that looks down negative z, while the projector looks along its
// positive z. Callers therefore put a z flip to the right of it.
Matrix4x4f Projector::CalculateProjectionMatrix() const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        // The size is half the height: a size of 10 with an aspect ratio of 2 covers -20 to 20
        // across and -10 to 10 up.
        const float halfWidth = m_AspectRatio * m_OrthographicSize;
        projection.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane, m_FarClipPlane);
    }
    else
    {
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    }
    return projection;
}

// Leaving out the scale keeps depths in world units, which the division by the far plane relies
// on. Without a game object or transform the projector stands at the world origin, looking along
// z.
Matrix4x4f Projector::GetWorldToProjectorMatrix() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    return transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
}

// Takes world points, despite the name: into the projector's space, z flipped, then projected. It
// is the same product as the frustumMatrix of the settings.
Matrix4x4f Projector::GetProjectorToPerspectiveMatrix() const
{
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    return Multiply(Multiply(CalculateProjectionMatrix(), flipZ), GetWorldToProjectorMatrix());
}

// Accepts a null material: the matrices are still filled in, the shader is null and the pass count
// is 0.
void Projector::SetupProjectorSettings(Korva::Material* material, ProjectorRenderSettings& settings) const
{
    const Matrix4x4f projection = CalculateProjectionMatrix();
    const Matrix4x4f worldToProjector = GetWorldToProjectorMatrix();
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f toTextureSpace;
    toTextureSpace.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    Matrix4x4f halfXY;
    halfXY.SetScale(Vector3f(0.5f, 0.5f, 1.0f));

    const Matrix4x4f projectedFlipped = Multiply(projection, flipZ);
    // The half offset is added before the divide by w, so it becomes half a texture after it.
    // Halving x and y ahead of the projection equals halving the result, since the projection is
    // symmetric about its axis. The edges at -1 and 1 thus land on 0 and 1.
    settings.projectionMatrix = Multiply(Multiply(Multiply(toTextureSpace, projectedFlipped), halfXY), worldToProjector);

    const Matrix4x4f depthToX = DepthToX();
    const float inverseFar = 1.0f / m_FarClipPlane;
    Matrix4x4f overFar;
    overFar.SetScale(Vector3f(inverseFar, inverseFar, inverseFar));
    // x becomes depth over far: a depth of 60 with far at 100 gives 0.6.
    settings.distanceMatrix = Multiply(Multiply(depthToX, overFar), worldToProjector);

    const float inverseSpan = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    Matrix4x4f overSpan;
    overSpan.SetScale(Vector3f(inverseSpan, inverseSpan, inverseSpan));
    Matrix4x4f fromNear;
    fromNear.SetTranslate(Vector3f(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane));
    // The near plane is subtracted before the scaling, giving (depth - near) / (far - near). With
    // planes at 2 and 50, a depth of 10 gives 8 / 48.
    settings.clipMatrix = Multiply(Multiply(Multiply(depthToX, overSpan), fromNear), worldToProjector);

    // Stays in clip space, without the texture offset, because the culling planes are extracted
    // from the -1 to 1 volume.
    settings.frustumMatrix = Multiply(projectedFlipped, worldToProjector);

    settings.material = material;
    settings.shader = material != nullptr ? material->GetShader() : nullptr;
    settings.subshaderIndex = 0;
    Tintcraft::IntShader* runtime = settings.shader != nullptr ? settings.shader->GetShader() : nullptr;
    // A shader with no runtime form or no subshader yields no passes, so the draw loop has nothing
    // to do.
    settings.passCount = runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetSubShader(0).GetValidPassCount() : 0;
}

void Projector::RenderRenderable(const CullResults& cullResults)
{
    Korva::Material* material = m_Material;
    // These early returns come before the device's matrices are saved, so there is nothing to
    // restore on them.
    if (material == nullptr || cullResults.shaderReplaceData.replacementShader != nullptr)
        return;
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // Tests the projector's own layer against the camera; the receivers' layers are tested in the
    // loop.
    if (camera == nullptr || gameObject == nullptr || (camera->GetCullingMask() & (uint32_t)gameObject->GetLayerMask()) == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    // Held by value, since drawing a receiver loads that receiver's matrix into the device.
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());

    ProjectorRenderSettings settings;
    SetupProjectorSettings(material, settings);
    Plane frustum[6];
    // The matrix starts from world space, so the planes can be tested directly against the nodes'
    // world bounds.
    ExtractProjectionPlanes(settings.frustumMatrix, frustum);

    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    for (const VisibleNode& node : cullResults.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        // The shader test also guards the dereference in the pass loop.
        if (renderer == nullptr || settings.shader == nullptr || !IntersectAABBFrustumFull(node.worldAABB, frustum))
            continue;
        if ((m_IgnoreLayers.m_Bits & (1u << renderer->GetLayer())) != 0)
            continue;
        // Must come before the placement is read, or a receiver that has moved would be projected
        // on at its old place.
        renderer->RefreshTransformInfoIfDirty();
        const TransformInfo& placement = renderer->GetTransformInfo();
        // With the receiver's world matrix on the right, these three take positions in the
        // receiver's local space.
        builtins.SetMatrixParam(kShaderMatProjector, Multiply(settings.projectionMatrix, placement.worldMatrix));
        builtins.SetMatrixParam(kShaderMatProjectorDistance, Multiply(settings.distanceMatrix, placement.worldMatrix));
        builtins.SetMatrixParam(kShaderMatProjectorClip, Multiply(settings.clipMatrix, placement.worldMatrix));
        SetupObjectMatrix(placement.worldMatrix, placement.transformType);

        // Passes are the outer loop: two passes over slots 0 and 2 draw 0, 2, 0, 2.
        for (int pass = 0; pass < settings.passCount; ++pass)
        {
            const ChannelAssigns* channels = material->SetPassWithShader(pass, *settings.shader, settings.subshaderIndex);
            if (channels == nullptr)
                continue;
            const int slotCount = renderer->GetMaterialCount();
            for (int slot = 0; slot < slotCount; ++slot)
            {
                // The slot's material decides just whether to draw; what is drawn uses the
                // projector's pass set above.
                if (IgnoresProjectors(renderer->GetMaterial(slot)))
                    continue;
                // The subset comes from the renderer, as it need not equal the slot number.
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
            }
        }
    }

    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

void Projector::InitializeClass()
{
    // The conversions let files that carry the old names fill the fields Transfer asks for under
    // the new ones; otherwise both would keep their defaults.
    RegisterAllowNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterAllowNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::CleanupClass()
{
}

IMPLEMENT_CLASS(Projector)
IMPLEMENT_OBJECT_SERIALIZE(Projector)

IMPLEMENT_REGISTER_CLASS(Projector, &Projector::InitializeClass, nullptr, &Projector::CleanupClass)
