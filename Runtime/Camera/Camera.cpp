// Camera's registration and factory, its image-filter chain, render target and pixel rectangle.
#include "Runtime/Camera/Camera.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_ImageFilters(MemLabelId(kMemRendererId))
{
    m_ProjectionMatrix.SetIdentity();
    if (IsGfxDevice())
    {
        m_TargetColorBuffer[0] = RenderSurfaceHandle(GetGfxDevice().GetBackBufferColorSurface());
        m_TargetDepthBuffer = RenderSurfaceHandle(GetGfxDevice().GetBackBufferDepthSurface());
    }
}

void Camera::Reset()
{
    Super::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_DirtyProjectionMatrix = true;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        if (m_Orthographic)
            m_ProjectionMatrix.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize, m_NearClip, m_FarClip);
        else
            m_ProjectionMatrix.SetPerspective(m_FieldOfView, m_Aspect, m_NearClip, m_FarClip);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_DirtyProjectionMatrix = true;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    m_TargetTexture = PPtr<RenderTexture>(texture);
}

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    Rectf target;
    const RenderSurfaceBase* color = m_TargetColorBuffer[0].object;
    if (RenderTexture* texture = m_TargetTexture)
        target = Rectf(0.0f, 0.0f, (float)texture->GetWidth(), (float)texture->GetHeight());
    else if (color == nullptr || color->backBuffer)
    {
        target = GetRenderManager().GetWindowRect();
        if (zeroOrigin)
            target.x = target.y = 0.0f;
    }
    else
        target = Rectf(0.0f, 0.0f, (float)color->width, (float)color->height);

    const Rectf& view = m_NormalizedViewPortRect;
    const float x0 = std::max(target.x, target.x + view.x * target.width);
    const float x1 = std::min(target.x + target.width, target.x + view.x * target.width + view.width * target.width);
    const float y0 = std::max(target.y, target.y + view.y * target.height);
    const float y1 = std::min(target.y + target.height, target.y + view.y * target.height + view.height * target.height);
    return Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}

Rectf Camera::GetRenderRectangle() const
{
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
        return Rectf(0.0f, 0.0f, (float)m_CurrentTargetTexture->GetWidth(), (float)m_CurrentTargetTexture->GetHeight());
    return GetCameraRect(false);
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    RemoveImageFilter(filter);
    m_ImageFilters.push_back(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    for (size_t i = 0; i < m_ImageFilters.size(); ++i)
    {
        if (m_ImageFilters[i] == filter)
        {
            m_ImageFilters.erase(m_ImageFilters.begin() + i);
            return;
        }
    }
}

void Camera::InitializeClass()
{
}

void Camera::CleanupClass()
{
}

IMPLEMENT_CLASS(Camera)
IMPLEMENT_OBJECT_SERIALIZE(Camera)

IMPLEMENT_REGISTER_CLASS(Camera, &Camera::InitializeClass, nullptr, &Camera::CleanupClass)
