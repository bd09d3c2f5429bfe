// The camera's culling inputs: its resolved rendering path, its frustum planes, the per-layer
// far distances and the LOD inputs that culling and LOD selection read.
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/PlayerSettings.h"

RenderingPath Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPathRuntime() : kRenderPathForward;
    }
    // Deferred lighting needs its loop, render textures and a perspective view.
    if (path == kRenderPathPrePass && !(GetGraphicsCaps().hasPrePassRenderLoop && !m_Orthographic && RenderTexture::IsEnabled()))
        path = kRenderPathForward;
    if (path == kRenderPathForward)
        path = GetGraphicsCaps().shaderLevel >= 20 ? kRenderPathForward : kRenderPathVertex;
    return (RenderingPath)path;
}

void Camera::CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farClip, float& outBaseFarDistance, bool forceRebuild) const
{
    ExtractProjectionPlanes(worldToClip, planes);
    if (!m_ImplicitWorldToCameraMatrix && !forceRebuild)
    {
        outBaseFarDistance = planes[5].d - farClip;
        return;
    }
    // Rebuilt from the transform so that near and far are exact at any distance from the origin.
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f axis = cameraToWorld.GetAxisZ();
    const float length = Magnitude(axis);
    const Vector3f forward = length > 0.00001f ? -axis / length : Vector3f::zero;
    const Vector3f position = GetPosition();
    const float along = Dot(forward, position);
    planes[4] = Plane(forward, -along - m_NearClip);
    planes[5] = Plane(-forward, along + farClip);
    outBaseFarDistance = along;
}

void Camera::CalculateFarCullDistances(float distances[kNumLayers], float baseFarDistance) const
{
    for (int layer = 0; layer < kNumLayers; ++layer)
        distances[layer] = (m_LayerCullDistances[layer] != 0.0f ? m_LayerCullDistances[layer] : m_FarClip) + baseFarDistance;
}

void Camera::CalculateCustomCullingParameters(CullingParameters& parameters, const Plane* planes, int planeCount) const
{
    parameters.lodPosition = GetPosition();
    parameters.lodFieldOfView = m_FieldOfView;
    parameters.lodOrthoSize = m_OrthographicSize;
    parameters.cameraPixelHeight = (int32_t)GetCameraRect(false).height;
    const int count = planeCount < 0 ? 0 : (planeCount > CullingParameters::kMaxCullingPlanes ? (int)CullingParameters::kMaxCullingPlanes : planeCount);
    for (int i = 0; i < count; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = count;
    parameters.layerCull = kLayerCullNone;
    parameters.isOrthographic = m_Orthographic;
    parameters.cullingMask = m_CullingMask.m_Bits;
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.position = GetPosition();
}

void Camera::CalculateCullingParameters(CullingParameters& parameters) const
{
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.position = GetPosition();
    Plane planes[6];
    float baseFarDistance = 0.0f;
    CalculateFrustumPlanes(planes, parameters.worldToClipMatrix, m_FarClip, baseFarDistance, false);
    CalculateCustomCullingParameters(parameters, planes, 6);
    if (m_LayerCullSpherical)
    {
        for (int layer = 0; layer < kNumLayers; ++layer)
            parameters.layerCullDistances[layer] = m_LayerCullDistances[layer];
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        CalculateFarCullDistances(parameters.layerCullDistances, baseFarDistance);
        parameters.layerCull = kLayerCullPlanar;
    }
}
