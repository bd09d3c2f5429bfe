// Camera: the engine class with class ID 20, derived from Behaviour; its declaration,
// stored form, factory, chain of image filters, and its render target with the pixel rectangle
// it covers there.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class RenderTexture;

class Camera : public Behaviour
{
    REGISTER_DERIVED_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<ImageFilter> ImageFilters;

    Camera(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    // Appends the filter; one of the same component and callback is replaced, never doubled.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const ImageFilters& GetImageFilters() const { return m_ImageFilters; }

    // The projection: from field of view (or orthographic size), aspect and clip planes until
    // one is set explicitly.
    const Matrix4x4f& GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();

    // The viewport in 0..1 units of the target.
    void SetNormalizedViewportRect(const Rectf& rect) { m_NormalizedViewPortRect = rect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    // Null renders to the screen.
    void SetTargetTexture(RenderTexture* texture);
    RenderTexture* GetTargetTexture() const;
    // The texture this frame renders into (an image-filter texture or the target texture).
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // The pixels the camera covers on its target: the normalized viewport mapped onto the target
    // texture, the explicit colour buffer or the window (with its origin at 0 when asked), clipped.
    Rectf GetCameraRect(bool zeroOrigin) const;
    // The whole current target texture when it is not the camera's own target, else the camera
    // rectangle in window coordinates.
    Rectf GetRenderRectangle() const;
    // HDR in effect for the render under way.
    bool GetUsingHDR() const { return m_UsingHDR; }
    void SetUsingHDR(bool usingHDR) { m_UsingHDR = usingHDR; }

    static void InitializeClass();
    static void CleanupClass();

private:
    enum { kMaxTargetColorBuffers = 4 };

    ImageFilters m_ImageFilters;
    mutable Matrix4x4f m_ProjectionMatrix;
    PPtr<RenderTexture> m_TargetTexture;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    RenderSurfaceHandle m_TargetColorBuffer[kMaxTargetColorBuffers];
    int m_TargetColorBufferCount = 1;
    RenderSurfaceHandle m_TargetDepthBuffer;
    Rectf m_NormalizedViewPortRect;
    float m_FieldOfView = 60.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_OrthographicSize = 5.0f;
    float m_Aspect = 1.0f;
    bool m_Orthographic = false;
    mutable bool m_DirtyProjectionMatrix = true;
    bool m_ImplicitProjectionMatrix = true;
    bool m_UsingHDR = false;
};

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
