// A camera's image effects: the filter record, the two ordered chains (opaque-only and final)
// with the temporary targets they work on, and the blits and full-screen quads the filters,
// the script graphics API and the screen manager draw with.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Object;
class RenderTexture;
class Texture;
namespace Korva
{
class Material;
}
class Vector2f;

typedef void ImageFilterFunc(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* component;
    ImageFilterFunc* renderFunc;
    // The filter turns HDR input into LDR output.
    bool transformsToLDR;
    // The filter runs after the opaque geometry, before the transparent.
    bool afterOpaque;

    // A filter is identified by its component and callback.
    bool operator==(const ImageFilter& other) const { return component == other.component && renderFunc == other.renderFunc; }
};

class ImageFilters
{
public:
    typedef dynamic_array<ImageFilter> Filters;

    ImageFilters();
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Kept in the order of the filters' components on their game object; equal places keep the
    // order of addition.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const Filters& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const Filters& GetFinalFilters() const { return m_FinalFilters; }
    bool IsEmpty() const { return m_OpaqueFilters.empty() && m_FinalFilters.empty(); }

    // Takes the frame's temporary targets when there are filters or the camera must draw into
    // a texture anyway.
    void Prepare(bool forceRT, bool hdr, int antiAliasing);
    RenderTexture* GetTargetBeforeOpaque() const { return m_TargetBeforeOpaque; }
    RenderTexture* GetTargetAfterOpaque(bool forceRT, bool usesScreen) const;
    RenderTexture* GetTargetFinal() const { return m_TargetFinal; }
    // Runs one chain, the last filter writing into finalRT (null: the screen).
    void DoRender(RenderTexture* finalRT, bool forceRT, bool afterOpaque, bool usesScreen, bool hdr);

    // Draws a full-screen quad from source into dest with one pass of the material, every pass
    // for -1; dest is made the target when asked or when the current target is multisampled.
    static void Blit(Texture* source, RenderTexture* dest, Korva::Material* material, int pass, bool setRT);
    // A plain copy with the built-in copy material.
    static void Blit(Texture* source, RenderTexture* dest);
    static void BlitMultiTap(Texture* source, RenderTexture* dest, Korva::Material* material, int count, const Vector2f* offsets);
    static void DrawQuad(GfxDevice& device, bool invertY, float maxU, float maxV);
    static void DrawQuadNoGPUTimestamp(GfxDevice& device, bool invertY, float maxU, float maxV);

    static void GetDestRenderTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth);
    static void SetCurrentRenderTarget(RenderTexture* texture, unsigned flags);

private:
    RenderTexture* SwitchTargetToLDR(RenderTexture* target, bool linear);
    void ReleaseTargetForLDR(RenderTexture* target);
    void ReleaseTargets();
    // Returns a texture to the pool unless it is one of the frame targets.
    void ReleaseUnlessTarget(RenderTexture* texture);

    Filters m_OpaqueFilters;
    Filters m_FinalFilters;
    RenderTexture* m_TargetBeforeOpaque;
    RenderTexture* m_TargetAfterOpaque;
    RenderTexture* m_TargetFinal;
};
