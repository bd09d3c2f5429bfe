// A camera's image effect chains: ordering of the filters, the temporary targets of a frame,
// running a chain filter by filter, and the blits and full-screen quads drawn with.
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Runs a camera's image effects over temporary render textures taken from a shared pool. Filters
// are kept in two ordered lists, one for those marked afterOpaque and one for the end of the
// frame. Prepare takes the frame's targets, DoRender hands each filter the previous one's output,
// and the run of the final list gives the targets back. While a filter runs, static state tells
// GetDestRenderTargetSurfaces which chain it belongs to, so blits into the chain's last target can
// use the first source's depth. The blits draw a unit quad under an orthographic matrix and flip
// it by the sign of the source's texel size.
ProfilerInformation gImageEffectsProfile("Camera.ImageEffects", kProfilerRender);
ProfilerInformation gBlitProfile("Graphics.Blit", kProfilerRender);

// The running chain, saved and restored around each chain so that a filter may run its own.
bool s_InsideFilterChain = false;
// The source the chain started with. It does not move along with the filters, because its depth
// surface is what the last target borrows.
RenderTexture* s_CurrentSrcRT = nullptr;
RenderTexture* s_CurrentFinalRT = nullptr;
// Held by reference so that a material destroyed with the loaded shaders is made again.
PPtr<Korva::Material> s_BlitMaterial;
// Keeps the error in Prepare from being logged again each frame.
bool s_ReportedNoRenderTextures = false;

const Tintcraft::FastPropertyName& MainTexName()
{
    static const Tintcraft::FastPropertyName name("_MainTex");
    return name;
}

bool CanUseImageFilters()
{
    // Prepare and DoRender both ask this, so a frame that was given no targets does not run a
    // chain either.
    return RenderTexture::IsEnabled() && GetGraphicsCaps().npotRT != 0;
}

// A component's place on its game object, -1 when it has none.
int ComponentOrderKey(Object* object)
{
    // Anything without a place gets -1 and so sorts ahead of a component at index 0.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kComponentClassID))
        return -1;
    Korva::Component* component = static_cast<Korva::Component*>(object);
    Korva::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return component->GetGameObjectPtr() != nullptr ? gameObject->GetComponentIndex(component) : -1;
}

RenderTexture* GetTemporaryRT(bool withDepth, bool hdr, bool linear, int antiAliasing)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const RenderTextureFormat format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    // In linear space an 8-bit target stores sRGB and converts on reading and writing; an HDR
    // target holds linear values and needs no conversion.
    const RenderTextureReadWrite readWrite = linear && !hdr ? kRTReadWriteSRGB : kRTReadWriteLinear;
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, withDepth ? kDepthFormat24 : kDepthFormatNone, format, 0, readWrite, antiAliasing);
    // Blit decides whether to flip by the sign of the vertical texel size, so it is set on each
    // texture handed out, which may have been used before.
    if (texture != nullptr)
        texture->CorrectVerticalTexelSize(true);
    return texture;
}

void ReleaseToPool(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(texture);
}

// A texture a filter may draw into: it exists on the device.
bool IsUsableTarget(RenderTexture* texture)
{
    // Create is tried only when the texture does not exist yet; a failure makes DoRender stop the
    // chain.
    return texture != nullptr && (texture->IsCreated() || texture->Create());
}

Korva::Material* GetBlitMaterial()
{
    if (Korva::Material* material = s_BlitMaterial)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr("Hidden/BlitCopy")) : nullptr;
    if (shader == nullptr)
    {
        // Blit returns silently on a null material, so this is where the failure gets reported.
        ErrorString("Graphics.Blit: the built-in shader \"Hidden/BlitCopy\" is missing; nothing is copied");
        return nullptr;
    }
    Korva::Material* material = Korva::Material::CreateMaterial(*shader, 13);
    s_BlitMaterial = material;
    return material;
}

// Makes dest the target for a blit, resolving a multisampled target left behind.
void SetBlitTarget(RenderTexture* dest, bool currentIsMultisampled)
{
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    ImageFilters::GetDestRenderTargetSurfaces(dest, color, depth);
    RenderTexture::SetActive(1, &color, depth, dest, 0, kCubeFaceUnknown, currentIsMultisampled ? 2u : 0u);
    // sRGB writing is device state, so it has to be matched again whenever the target changes.
    RenderTexture::FindAndSetSRGBWrite(dest);
}

void InsertOrdered(ImageFilters::Filters& filters, const ImageFilter& filter)
{
    const int key = ComponentOrderKey(filter.component);
    size_t position = 0;
    // Searches from the back for the last filter whose key is not greater and inserts after it, so
    // equal keys stay in the order they were added. With keys 1, 3, 3, 5 a new 3 goes to position
    // 3; if none is smaller or equal, or the list is empty, it goes to 0. The order is settled
    // here and not sorted again later.
    for (size_t i = filters.size(); i-- > 0;)
        if (ComponentOrderKey(filters[i].component) <= key)
        {
            position = i + 1;
            break;
        }
    filters.insert(filters.begin() + position, filter);
}

void RemoveFrom(ImageFilters::Filters& filters, const ImageFilter& filter)
{
    // Compacts in place, keeping the order and dropping each equal entry, not just the first:
    // removing A from A, B, A, C leaves B, C.
    size_t kept = 0;
    for (size_t i = 0; i < filters.size(); ++i)
        if (!(filters[i] == filter))
            filters[kept++] = filters[i];
    filters.resize_uninitialized(kept);
}
}

ImageFilters::ImageFilters()
    : m_OpaqueFilters(MemLabelId(kMemRendererId))
    , m_FinalFilters(MemLabelId(kMemRendererId))
    , m_TargetBeforeOpaque(nullptr)
    , m_TargetAfterOpaque(nullptr)
    , m_TargetFinal(nullptr)
{
}

ImageFilters::~ImageFilters()
{
    // Targets of a frame whose final chain never ran would otherwise stay taken from the pool.
    ReleaseTargets();
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    InsertOrdered(filter.afterOpaque ? m_OpaqueFilters : m_FinalFilters, filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // Both lists are searched whatever afterOpaque says; a filter found in neither changes
    // nothing.
    RemoveFrom(m_OpaqueFilters, filter);
    RemoveFrom(m_FinalFilters, filter);
}

void ImageFilters::Prepare(bool forceRT, bool hdr, int antiAliasing)
{
    // Targets a frame never gave back (its final chain did not run) go back to the pool first.
    ReleaseTargets();
    // The targets stay null here, which means that no intermediate texture is used.
    if (IsEmpty() && !forceRT)
        return;
    if (!CanUseImageFilters())
    {
        if (!s_ReportedNoRenderTextures)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_ReportedNoRenderTextures = true;
        return;
    }
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // A single converting filter is enough, since the chain does not go back to HDR after it. With
    // HDR on and one such filter, the first target is HDR and the second is not.
    bool opaqueToLDR = false;
    for (const ImageFilter& filter : m_OpaqueFilters)
        opaqueToLDR |= filter.transformsToLDR;
    // Only the first target gets a depth buffer. When the opaque chain writes to the second,
    // GetDestRenderTargetSurfaces attaches the first one's depth if the sizes match.
    m_TargetBeforeOpaque = GetTemporaryRT(true, hdr, linear, antiAliasing);
    m_TargetAfterOpaque = GetTemporaryRT(false, hdr && !opaqueToLDR, linear, antiAliasing);
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool forceRT, bool usesScreen) const
{
    // This has to agree with the condition by which DoRender sends the opaque chain to
    // m_TargetAfterOpaque. If the two differed, the final chain would read a texture nobody had
    // written. With opaque and final filters, usesScreen set and forceRT not, both choose against
    // it.
    if (!m_OpaqueFilters.empty() && (!m_FinalFilters.empty() || forceRT) && (!usesScreen || forceRT))
        return m_TargetAfterOpaque;
    return m_TargetBeforeOpaque;
}

RenderTexture* ImageFilters::SwitchTargetToLDR(RenderTexture* target, bool linear)
{
    // With no spare to replace, the caller takes a new texture itself, already in the LDR format.
    if (target == nullptr)
        return nullptr;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormatNone, GetGfxDevice().GetDefaultRTFormat(), 0, linear ? kRTReadWriteSRGB : kRTReadWriteLinear, 1) : nullptr;
    if (texture != nullptr)
        texture->CorrectVerticalTexelSize(true);
    // The member is moved to the replacement before the old texture goes back to the pool;
    // otherwise ReleaseTargets would release the old one a second time.
    if (target == m_TargetBeforeOpaque)
        m_TargetBeforeOpaque = texture;
    else if (target == m_TargetAfterOpaque)
        m_TargetAfterOpaque = texture;
    ReleaseToPool(target);
    return texture;
}

void ImageFilters::ReleaseTargetForLDR(RenderTexture* target)
{
    // Forgotten first for the same reason as in SwitchTargetToLDR: a texture may go back to the
    // pool only once.
    if (target == m_TargetBeforeOpaque)
        m_TargetBeforeOpaque = nullptr;
    if (target == m_TargetAfterOpaque)
        m_TargetAfterOpaque = nullptr;
    ReleaseToPool(target);
}

void ImageFilters::ReleaseTargets()
{
    // m_TargetFinal does not own its texture, so it must not go on pointing at one that is about
    // to return to the pool.
    if (m_TargetFinal == m_TargetAfterOpaque || m_TargetFinal == m_TargetBeforeOpaque)
        m_TargetFinal = nullptr;
    ReleaseToPool(m_TargetBeforeOpaque);
    ReleaseToPool(m_TargetAfterOpaque);
    m_TargetBeforeOpaque = nullptr;
    m_TargetAfterOpaque = nullptr;
}

void ImageFilters::ReleaseUnlessTarget(RenderTexture* texture)
{
    // The frame's own targets outlive a chain, since the final chain may still read what the
    // opaque chain left; ReleaseTargets gives them back.
    if (texture != m_TargetBeforeOpaque && texture != m_TargetAfterOpaque)
        ReleaseToPool(texture);
}

void ImageFilters::DoRender(RenderTexture* finalRT, bool forceRT, bool afterOpaque, bool usesScreen, bool hdr)
{
    if (!CanUseImageFilters())
        return;
    PROFILER_AUTO(gImageEffectsProfile, nullptr);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("Camera.ImageEffects");
    const int savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = 6;
    // Taken before any filter changes the active target; the final chain replaces it with finalRT
    // further down.
    m_TargetFinal = RenderTexture::GetActive();

    const Filters& filters = afterOpaque ? m_OpaqueFilters : m_FinalFilters;
    RenderTexture* source;
    RenderTexture* finalTarget = finalRT;
    if (afterOpaque)
    {
        source = m_TargetBeforeOpaque;
        // Otherwise the opaque chain writes straight to finalRT.
        if ((!m_FinalFilters.empty() && !usesScreen) || forceRT)
            finalTarget = m_TargetAfterOpaque;
    }
    else
        source = GetTargetAfterOpaque(forceRT, usesScreen);

    // A filter may start a chain of its own, so the statics are put back at the end to what they
    // were.
    const bool savedInside = s_InsideFilterChain;
    RenderTexture* const savedSrc = s_CurrentSrcRT;
    RenderTexture* const savedFinal = s_CurrentFinalRT;
    s_InsideFilterChain = false;
    s_CurrentSrcRT = source;
    s_CurrentFinalRT = finalTarget;

    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // Follows the format along the chain: it turns false at the first converting filter that is
    // not the last, and later temporaries are then LDR.
    bool chainHDR = hdr;
    RenderTexture* spare = nullptr;
    // A filter handed a missing texture would draw to the screen: the chain stops there and the
    // image reached so far is copied on.
    bool skipped = !filters.empty() && !IsUsableTarget(source);
    // Two textures take turns. With filters A, B, C and source S: A draws S into a new T, B draws
    // T back into S, and C draws S into the final target, so one extra texture serves the whole
    // chain.
    for (size_t i = 0; i < filters.size() && !skipped; ++i)
    {
        const ImageFilter& filter = filters[i];
        const bool last = i + 1 == filters.size();
        RenderTexture* destination;
        if (last)
            destination = finalTarget;
        else
        {
            // The spare is still HDR, so it is swapped for an LDR texture before the converting
            // filter writes to it.
            if (chainHDR && filter.transformsToLDR)
            {
                spare = SwitchTargetToLDR(spare, linear);
                chainHDR = false;
            }
            destination = spare != nullptr ? spare : GetTemporaryRT(false, chainHDR, linear, 1);
            if (!IsUsableTarget(destination))
            {
                // Only a texture taken just now is released here; the spare is released once,
                // after the loop.
                if (destination != spare)
                    ReleaseToPool(destination);
                skipped = true;
                break;
            }
        }
        // A null last destination is allowed: it stands for the back buffer.
        if (last && destination != nullptr && !IsUsableTarget(destination))
        {
            skipped = true;
            break;
        }

        {
            PROFILER_AUTO(gImageEffectsProfile, filter.component);
            s_InsideFilterChain = true;
            RenderSurfaceHandle color;
            RenderSurfaceHandle depth;
            // Looked up with the flag already set, so that the depth found is the one the filter
            // itself will be given.
            GetDestRenderTargetSurfaces(destination, color, depth);
            // The filter is expected to overwrite its target, so the old colour need not be kept;
            // the back buffer is left out.
            if (color.IsValid() && !color.object->backBuffer)
                device.DiscardContents(color);
            if (depth.IsValid())
            {
                // Depth shared with the source still holds what was drawn before and may be tested
                // by the filter, so it must not be discarded.
                const bool sourceDepth = source != nullptr && depth == source->GetDepthSurfaceHandle();
                if (sourceDepth || depth.object->backBuffer)
                    device.IgnoreNextUnresolveOnRS(depth);
                else
                    device.DiscardContents(depth);
            }
            filter.renderFunc(filter.component, source, destination);
            s_InsideFilterChain = false;
        }

        // The source may be in the old HDR format and is of no use as a spare, so it goes back at
        // once. The null leaves no spare, and the next filter gets a new texture.
        if (hdr && filter.transformsToLDR && !chainHDR)
        {
            ReleaseTargetForLDR(source);
            source = nullptr;
        }
        else if (source != nullptr)
            source->CorrectVerticalTexelSize(true);
        // The texture just read becomes the next one to write.
        spare = source;
        source = destination;
    }

    if (skipped)
    {
        ErrorString("Image effects skipped this frame: a temporary render texture could not be created");
        // source is the last image that was completed, so the frame shows the effects that did run
        // instead of nothing.
        if (source != nullptr && source != finalTarget && source->IsCreated())
            Blit(source, finalTarget);
    }
    else if (!afterOpaque && forceRT && filters.empty())
    {
        // No final filter would move the image out of the forced texture, so it is copied.
        Blit(source, finalRT);
        m_TargetFinal = finalRT;
    }
    else if (!afterOpaque && !filters.empty())
        m_TargetFinal = finalRT;

    // After a complete chain source is the final target, which the chain does not own and must not
    // release.
    if (source != finalTarget)
        ReleaseUnlessTarget(source);
    // Compared with source so that one texture is not released twice.
    if (spare != source)
        ReleaseUnlessTarget(spare);
    // After the opaque chain the targets are still needed; the final chain is their last reader.
    if (!afterOpaque)
        ReleaseTargets();

    device.SetSRGBWrite(false);
    s_InsideFilterChain = savedInside;
    s_CurrentSrcRT = savedSrc;
    s_CurrentFinalRT = savedFinal;
    g_CurrentGPUSection = savedSection;
    device.EndProfileEvent();
}

void ImageFilters::GetDestRenderTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    // No texture means the back buffer, with its own depth.
    if (texture == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        color = RenderSurfaceHandle(device.GetBackBufferColorSurface());
        depth = RenderSurfaceHandle(device.GetBackBufferDepthSurface());
        return;
    }
    if (!texture->IsCreated())
        texture->Create();
    color = texture->GetColorSurfaceHandle();
    depth = texture->GetDepthSurfaceHandle();
    // The last filter of a chain may keep testing against the depth the camera drew.
    RenderTexture* source = s_CurrentSrcRT;
    // The depth is borrowed only when the sizes agree, since colour and depth are bound together.
    // A 640 by 360 final target under a 1280 by 720 source keeps its own depth surface.
    if (s_InsideFilterChain && texture == s_CurrentFinalRT && source != nullptr && source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight())
    {
        if (!source->IsCreated())
            source->Create();
        depth = source->GetDepthSurfaceHandle();
    }
}

// Called from inside a filter with the chain's final target, this binds the borrowed depth as
// well.
void ImageFilters::SetCurrentRenderTarget(RenderTexture* texture, unsigned flags)
{
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    GetDestRenderTargetSurfaces(texture, color, depth);
    RenderTexture::SetActive(1, &color, depth, texture, 0, kCubeFaceUnknown, flags);
    RenderTexture::FindAndSetSRGBWrite(texture);
}

void ImageFilters::Blit(Texture* source, RenderTexture* dest, Korva::Material* material, int pass, bool setRT)
{
    if (material == nullptr)
        return;
    PROFILER_AUTO(gBlitProfile, material->GetShader());
    GfxDevice& device = GetGfxDevice();
    RenderTexture* current = RenderTexture::GetActive();
    const bool multisampled = current != nullptr && current->GetAntiAliasing() >= 2;
    // A multisampled target is left even when setRT is false, because it has to be resolved first.
    if (multisampled || setRT)
        SetBlitTarget(dest, multisampled);

    const bool setMainTex = source != nullptr && material->HasProperty(MainTexName());
    if (setMainTex)
        material->SetTexture(MainTexName(), source);
    const bool invertY = source != nullptr && source->GetTexelSizeY() < 0.0f;

    {
        DeviceMVPMatricesState savedMatrices;
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f);
        const int passCount = material->GetPassCount();
        // -1 draws each pass in order over the same target. Any other number outside the range
        // draws nothing, but the target has already been switched by then.
        if (pass == -1)
        {
            for (int i = 0; i < passCount; ++i)
            {
                material->SetPass(i);
                DrawQuadNoGPUTimestamp(device, invertY, 1.0f, 1.0f);
                GPUProfiler::GPUTimeSample();
            }
        }
        else if (pass >= 0 && pass < passCount)
        {
            material->SetPass(pass);
            DrawQuadNoGPUTimestamp(device, invertY, 1.0f, 1.0f);
            GPUProfiler::GPUTimeSample();
        }
        else
            ErrorString("Invalid pass number for Graphics.Blit");
    }
    // Materials outlive the blit, while the source may be a pooled texture, so the reference is
    // dropped.
    if (setMainTex)
        material->SetTexture(MainTexName(), nullptr);
}

void ImageFilters::Blit(Texture* source, RenderTexture* dest)
{
    // If the copy material is missing, the call ends before the target is touched.
    Blit(source, dest, GetBlitMaterial(), -1, true);
}

void ImageFilters::BlitMultiTap(Texture* source, RenderTexture* dest, Korva::Material* material, int count, const Vector2f* offsets)
{
    if (material == nullptr)
        return;
    PROFILER_AUTO(gBlitProfile, material->GetShader());
    GfxDevice& device = GetGfxDevice();
    RenderTexture* current = RenderTexture::GetActive();
    SetBlitTarget(dest, current != nullptr && current->GetAntiAliasing() >= 2);

    const bool setMainTex = source != nullptr && material->HasProperty(MainTexName());
    if (setMainTex)
        material->SetTexture(MainTexName(), source);
    const bool invertY = source != nullptr && source->GetTexelSizeY() < 0.0f;
    // Offsets are given in source texels: 1.5 on a texture 256 wide shifts u by 1.5 / 256, about
    // 0.0059. Without a source, or with a zero size, the shift is 0.
    const float tx = source != nullptr && source->GetDataWidth() > 0 ? 1.0f / (float)source->GetDataWidth() : 0.0f;
    const float ty = source != nullptr && source->GetDataHeight() > 0 ? 1.0f / (float)source->GetDataHeight() : 0.0f;
    // Without offsets the quad is still drawn, just with no texture coordinates sent.
    if (offsets == nullptr)
        count = 0;

    {
        DeviceMVPMatricesState savedMatrices;
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f);
        static const Tintcraft::FastPropertyName blurOffsets("_BlurOffsets");
        const float corners[4][2] = { { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f } };
        const int passCount = material->GetPassCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            const Vector2f first = count > 0 ? offsets[0] : Vector2f(0.0f, 0.0f);
            // The shader receives the first offset in x and y, unscaled, and the flip as 1 or 0 in
            // the last component.
            material->SetColor(blurOffsets, ColorRGBAf(first.x, first.y, 0.0f, invertY ? 1.0f : 0.0f));
            material->SetPass(pass);
            device.ImmediateBegin(kPrimitiveQuads);
            for (const float* corner : corners)
            {
                const float v = invertY ? 1.0f - corner[1] : corner[1];
                for (int k = 0; k < count; ++k)
                {
                    // The shift changes sign together with v, so a tap stays on the same side of
                    // the image. At corner 0 with dv 0.01 the flipped v is 1 - 0.01 = 0.99, the
                    // mirror of 0.01.
                    const float dv = offsets[k].y * ty;
                    // Tap k goes to texture coordinate set k, so one pass can sample all taps at
                    // once.
                    device.ImmediateTexCoord(k, corner[0] + offsets[k].x * tx, invertY ? v - dv : v + dv, 0.0f);
                }
                device.ImmediateVertex(corner[0], corner[1], 0.1f);
            }
            device.ImmediateEnd();
            GPUProfiler::GPUTimeSample();
        }
    }
    if (setMainTex)
        material->SetTexture(MainTexName(), nullptr);
}

void ImageFilters::DrawQuad(GfxDevice& device, bool invertY, float maxU, float maxV)
{
    DrawQuadNoGPUTimestamp(device, invertY, maxU, maxV);
    // The blits call the untimed form and take this sample themselves, once per pass.
    GPUProfiler::GPUTimeSample();
}

void ImageFilters::DrawQuadNoGPUTimestamp(GfxDevice& device, bool invertY, float maxU, float maxV)
{
    // Flipping swaps the v of the lower and upper edges, so maxV still limits the part that is
    // read: with maxV 0.5 the edges are 0.5 and 0.
    const float bottom = invertY ? maxV : 0.0f;
    const float top = invertY ? 0.0f : maxV;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    // In immediate mode a vertex takes the coordinates set before it, so each pair has to stay in
    // this order.
    device.ImmediateTexCoordAll(0.0f, bottom, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, top, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(maxU, top, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(maxU, bottom, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}
