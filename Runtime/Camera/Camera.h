// Camera: the engine class with class ID 20, derived from Behaviour; its declaration,
// stored form, factory, chain of image filters, and its render target with the pixel rectangle
// it covers there.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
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

    // The viewport in 0..1 units of the target.
    void SetNormalizedViewportRect(const Rectf& rect) { m_NormalizedViewPortRect = rect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    // Null renders to the screen.
    void SetTargetTexture(RenderTexture* texture);
    RenderTexture* GetTargetTexture() const;
    // The pixels the camera covers on its target: the normalized viewport mapped onto the target
    // texture, the explicit colour buffer or the window (with its origin at 0 when asked), clipped.
    Rectf GetCameraRect(bool zeroOrigin) const;

    static void InitializeClass();
    static void CleanupClass();

private:
    enum { kMaxTargetColorBuffers = 4 };

    ImageFilters m_ImageFilters;
    PPtr<RenderTexture> m_TargetTexture;
    RenderSurfaceHandle m_TargetColorBuffer[kMaxTargetColorBuffers];
    int m_TargetColorBufferCount = 1;
    RenderSurfaceHandle m_TargetDepthBuffer;
    Rectf m_NormalizedViewPortRect;
};

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
