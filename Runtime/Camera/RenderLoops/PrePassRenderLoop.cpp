// The deferred lighting loop: the object order, the lighting layers, the base pass with its
// stencil bits, the depth texture paths, the final pass and the depth-normals texture. The
// lighting pass between base and final pass lives in PrePassLightPass.cpp.
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ForwardLightSelection.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderState.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/Word.h"

namespace
{
ProfilerInformation gPrePassSortProfile("RenderPrePass.Sort", kProfilerRender);
ProfilerInformation gPrePassGeometryProfile("RenderPrePass.GeometryPass", kProfilerRender);
ProfilerInformation gPrePassFinalProfile("RenderPrePass.FinalPass", kProfilerRender);
ProfilerInformation gPrePassForwardToDepthProfile("RenderPrePass.ForwardObjectsToDepth", kProfilerRender);
ProfilerInformation gPrePassCombineProfile("RenderPrePass.CombineDepthNormals", kProfilerRender);

enum { kGPUSectionOpaque = 1, kGPUSectionDeferredPrePass = 4 };
// The deferred slot of a runtime shader's per-path subshaders.
const int kShaderPathPrePass = 3;
// Ambient added to the first SH coefficient: 2 sqrt(pi), the inverse of its basis constant.
const float kAmbientSHScale = 3.5449078f;

// Kept between calls so that CombineDepthNormalsTexture need not build a material each time. It is
// replaced there when the shader found by name is no longer the one the material uses.
PPtr<Korva::Material> s_CombineMaterial;
// Both names start out invalid and are initialised right before their first use, so new code that
// uses one has to repeat the IsValid test.
Tintcraft::FastPropertyName gLightBufferName;
Tintcraft::FastPropertyName gDepthNormalsTextureName;

// Takes a texture from the shared pool with linear read/write, so no sRGB conversion touches the
// values stored in it. The result is null when there is no pool or the pool has nothing to give.
// Creation is left to the caller: code that needs the surface handles at once calls Create() and
// checks it too.
RenderTexture* TakeTempTexture(int width, int height, DepthBufferFormat depth, RenderTextureFormat color, unsigned flags)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(width, height, depth, color, flags, kRTReadWriteLinear, 1) : nullptr;
    if (texture != nullptr)
        texture->SetFilterMode(0);
    return texture;
}

// Registered with the loop, or back to the pool when the loop has no room left.
void KeepForCamera(RenderLoopContext& context, RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // The caller gives up ownership here either way. If the loop accepts the texture it is held
    // with the loop's other temporary buffers; if not, it returns to the pool at once, where a
    // later request may receive it again.
    if (!AddRenderLoopTempBuffer(context.renderLoop, texture))
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(texture);
}

// Every fragment that passes the depth test replaces the stencil value with the object's
// reference, while a depth failure keeps the old one. After the base pass each pixel thus holds
// the bits of the nearest deferred surface.
DeviceStencilState* BasePassStencilState()
{
    GfxStencilState desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.stencilEnable = 1;
    desc.readMask = 0xFF;
    // 0xEF leaves out bit 4 (value 16), so whatever that bit held survives the base pass. A new
    // stencil flag placed on that bit would not be written by this state.
    desc.writeMask = 0xEF;
    desc.stencilFuncFront = desc.stencilFuncBack = prepass::kCompareAlways;
    desc.stencilPassOpFront = desc.stencilPassOpBack = prepass::kStencilReplace;
    desc.stencilFailOpFront = desc.stencilFailOpBack = prepass::kStencilKeep;
    desc.stencilZFailOpFront = desc.stencilZFailOpBack = prepass::kStencilKeep;
    return GetGfxDevice().CreateStencilState(desc);
}

// The object continues a run of statically batched objects of equal state.
bool ContinuesRun(const RenderObjectData& object, const RenderObjectData& first, const RenderObjectData& previous, int subShader, int firstSubShader)
{
    // An object joins when its drawing state matches the first object of the run. The two float
    // tests allow for rounding: inverse scales may differ by less than 0.000001 and LOD fades by
    // less than 1/16, so fades of 0.50 and 0.55 still share a run while 0.50 and 0.60 do not. The
    // custom property hash is compared with the previous object instead, which comes to the same
    // thing because equality carries along the run.
    const VisibleNode& node = *object.visibleNode;
    const VisibleNode& firstNode = *first.visibleNode;
    return node.renderer->GetStaticBatchIndex() != 0 && node.transformType == firstNode.transformType && object.shader == first.shader && object.material == first.material
        && subShader == firstSubShader && std::fabs(node.invScale - firstNode.invScale) < 1e-6f && std::fabs(node.lodFade - firstNode.lodFade) < 0.0625f
        && node.renderer->GetCustomPropertiesHash() == previous.visibleNode->renderer->GetCustomPropertiesHash();
}

// Probe data without tetrahedra cannot be interpolated, so it counts as no probes at all.
bool LightProbesPresent()
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetTetrahedraCount() > 0;
}

// Without lightmap settings the mode is reported as 0, which the base pass does not treat as its
// special case of 1.
int LightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

bool IsLitByLightProbes(const BaseRenderer& renderer)
{
    // Intermediate renderers are ruled out by type before the cast. A true result also proves that
    // the object is a Renderer, which RenderFinalPass relies on for its static_cast.
    if (renderer.GetRendererType() == kRendererIntermediate)
        return false;
    const Renderer* real = dynamic_cast<const Renderer*>(&renderer);
    return real != nullptr && real->GetUseLightProbes();
}

// The base pass's stencil reference of one object.
int BasePassStencilRef(const BaseRenderer& renderer, bool probesAbsent, bool withinShadowDistance, const LightingLayers& layers)
{
    // Bits are collected step by step. The not-lightmapped bit needs both conditions: no lightmap,
    // and no light probes that could stand in for one. For example, an object without a lightmap
    // that uses probes gets the bit when probesAbsent is true and does without it otherwise.
    int ref = kStencilMaskDeferredObject;
    if (!renderer.IsLightmappedForRendering() && (probesAbsent || !IsLitByLightProbes(renderer)))
        ref |= kStencilMaskNotLightmapped;
    if (!withinShadowDistance)
        ref |= kStencilMaskBeyondShadowDistance;
    // The range test guards both the table lookup and the shift. A layer with entry -1 adds
    // nothing, since no stencil bit was assigned to it; a layer with entry 2 adds 1 << 2, which is
    // 4.
    const int layer = renderer.GetLayer();
    if (layer >= 0 && layer < 32 && layers.layerToStencil[layer] != -1)
        ref |= 1 << layers.layerToStencil[layer];
    return ref;
}

// Draws the deferred objects' PREPASSBASE passes into a depth texture of their own, for devices
// whose packed depth-stencil cannot be copied.
RenderTexture* RenderDepthOnly(RenderLoopContext& context, RenderObjectDataContainer& objects)
{
    // This texture replaces the camera's depth for the lighting pass, so it must be filled with
    // the same deferred geometry. A null result tells DoPrePassRenderLoop to stay with the
    // surfaces it already has.
    RenderTexture* depth = TakeTempTexture(-1, -1, (DepthBufferFormat)2, kRTFormatDepth, 0);
    if (depth == nullptr || !depth->Create())
        return nullptr;
    RenderTexture::SetActive(depth);
    KeepForCamera(context, depth);
    const float clearColor[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    GfxDevice& device = GetGfxDevice();
    // Depth starts at the far value 1, because the texture comes from the pool and may hold
    // another user's contents.
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    for (const RenderObjectData& object : objects)
    {
        Tintcraft::IntShader* runtime = object.shader != nullptr ? object.shader->GetShader() : nullptr;
        const int subShader = runtime != nullptr ? runtime->m_PathSubShader[kShaderPathPrePass] : -1;
        // An object whose shader has no deferred subshader is left out here. If it is needed in
        // the depth texture, DoPrePassRenderLoop draws it there afterwards with the other forward
        // objects.
        if (subShader < 0 || subShader >= runtime->GetSubShaderCount())
            continue;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        SetObjectScale(device, node.lodFade, node.invScale);
        renderer.ApplyCustomProperties(*object.material, object.shader, subShader);
        const Tintcraft::SubShader& sub = runtime->GetSubShader(subShader);
        for (int p = 0; p < sub.GetValidPassCount(); ++p)
        {
            if (sub.GetPass(p)->GetLightMode() != Tintcraft::kPassPrePassBase)
                continue;
            const ChannelAssigns* channels = object.material->SetPassWithShader(p, *object.shader, subShader);
            // Null channels mean the pass could not be set, so there is no vertex layout to draw
            // with.
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(node.worldMatrix, node.transformType);
            renderer.Render(object.subsetIndex, *channels);
        }
    }
    return depth;
}

// The depth and normals of the camera packed into one texture.
RenderTexture* CombineDepthNormalsTexture(RenderLoopContext& context)
{
    // A missing mapper, shader or texture ends in null, and the caller then hands out no
    // depth-normals texture. The function leaves its own texture as the active target, so the
    // caller has to set the camera target again afterwards.
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr("Hidden/Internal-CombineDepthNormals")) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Korva::Material* material = s_CombineMaterial;
    // The shader is compared as well as the pointer, since a lookup may return a different shader
    // object than the one the cached material was made from.
    if (material == nullptr || material->GetShader() != shader)
    {
        material = Korva::Material::CreateMaterial(*shader, 13);
        s_CombineMaterial = material;
    }
    RenderTexture* texture = TakeTempTexture(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0);
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    const float clearColor[4] = { 0.5f, 0.5f, 1.0f, 1.0f };
    GetGfxDevice().Clear(kGfxClearColor, clearColor, 1.0f, 0);
    ImageFilters::Blit(nullptr, texture, material, 0, false);
    KeepForCamera(context, texture);
    if (!gDepthNormalsTextureName.IsValid())
        gDepthNormalsTextureName.Init("_CameraDepthNormalsTexture");
    // Published globally so that later shaders can sample it by name without a material having to
    // set it.
    texture->SetGlobalProperty(gDepthNormalsTextureName);
    return texture;
}
}

// Sets the global GPU section for the lifetime of the object and remembers the one before it.
// Sections can therefore be nested, and an early return such as the one in RenderBasePass still
// restores the outer value.
PrePassGPUSection::PrePassGPUSection(int section)
    : m_Saved(g_CurrentGPUSection)
{
    g_CurrentGPUSection = section;
}

PrePassGPUSection::~PrePassGPUSection()
{
    g_CurrentGPUSection = m_Saved;
}

// A null target stands for the back buffer. The base pass and the later depth steps both ask here,
// so they work on the same depth and stencil surface.
RenderSurfaceHandle PrePassTargetDepthSurface(RenderTexture* cameraTarget)
{
    return cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : RenderSurfaceHandle(GetGfxDevice().GetBackBufferDepthSurface());
}

// Finds the layers that at least one light leaves out and gives them stencil bits, from the
// highest lighting bit downwards. Layers lit by every light need no bit, as no light has to tell
// them apart. With masks 0xFFFFFFFF and 0xFFFFFEFF the common part is 0xFFFFFEFF, so
// lightingLayerMask is 0x100 and layer 8 gets bit kMaxStencilLightingLayers - 1.
LightingLayers LightingLayers::FromLightMasks(const uint32_t* cullingMasks, int count)
{
    uint32_t allLit = 0xFFFFFFFFu;
    // A mask of 0 lights nothing. It is treated as all ones, because otherwise a single such light
    // would clear allLit and mark all 32 layers as needing a bit.
    for (int i = 0; i < count; ++i)
        allLit &= cullingMasks[i] == 0 ? 0xFFFFFFFFu : cullingMasks[i];
    LightingLayers layers;
    layers.lightingLayerMask = ~allLit;
    int nextBit = kMaxStencilLightingLayers - 1;
    for (int layer = 0; layer < 32; ++layer)
    {
        layers.layerToStencil[layer] = -1;
        if ((layers.lightingLayerMask & (1u << layer)) == 0)
            continue;
        // Counted before a bit is looked for, so the count can exceed the number of bits. Layers
        // that come after the bits have run out keep -1 and add no lighting bit to the base pass
        // reference.
        ++layers.lightLayerCount;
        if (nextBit >= 0)
            layers.layerToStencil[layer] = nextBit--;
    }
    return layers;
}

// Orders first by what must not be mixed, then by what is costly to change, so that ContinuesRun
// finds equal objects next to each other. Each step decides only when the two values differ, and
// equal objects yield false, as std::sort requires of a strict ordering.
bool RenderPrePassObjectSorter::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    const int byLayer = CompareLayerOrderAndQueue(a, b);
    if (byLayer != 0)
        return byLayer < 0;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    // Descending, which puts objects with a positive batch index ahead of the unbatched ones with
    // index 0.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    if (a.material != b.material)
    {
        // Instance IDs are compared instead of addresses, so the order does not depend on where
        // the materials lie in memory.
        const int idA = SortInstanceID(a.material);
        const int idB = SortInstanceID(b.material);
        if (idA != idB)
            return idA < idB;
    }
    return CompareSortDistance(a.sortDistance, b.sortDistance, false) < 0;
}

// Decides whether an object is deferred: -1 sends it to the forward list, any other value is the
// subshader to draw. The base and the final pass both rely on this answer, so an object is either
// drawn in both or skipped in both. An explicit subShaderIndex takes precedence over the shader's
// own deferred slot.
int PrePassSubShaderIndex(const RenderObjectData& object)
{
    Tintcraft::IntShader* runtime = object.shader != nullptr ? object.shader->GetShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    const int index = object.subShaderIndex != -1 ? object.subShaderIndex : runtime->m_PathSubShader[kShaderPathPrePass];
    if (index < 0 || index >= runtime->GetSubShaderCount())
        return -1;
    // A replacement subshader without deferred passes cannot be drawn here either.
    return (runtime->GetSubShader(index).m_SupportedPaths & (1u << kShaderPathPrePass)) != 0 ? index : -1;
}

// The context and the object list are kept by pointer and must outlive the loop. renderData holds
// indices into that list, so the list must not shrink while the passes run.
PrePassRenderLoop::PrePassRenderLoop(RenderLoopContext& loopContext, RenderObjectDataContainer& objectList)
    : context(&loopContext)
    , objects(&objectList)
    , renderData(kMemTempAlloc)
{
}

RenderTexture* PrePassRenderLoop::RenderBasePass(RenderTexture* cameraTarget, const LightingLayers& layers, RenderObjectDataContainer& forwardObjects, MinMaxAABB& receiverBounds)
{
    PROFILER_AUTO(gPrePassGeometryProfile, context->camera);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("RenderPrePass.GeometryPass");
    PrePassGPUSection section(kGPUSectionDeferredPrePass);
    Camera& camera = *context->camera;

    // Without shadow culling data the distance is 0, so objects lying wholly in front of the
    // camera count as beyond it and get the matching stencil bit.
    const float shadowDistance = context->shadowCullData != nullptr ? context->shadowCullData->shadowDistance : 0.0f;
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    DeviceStencilState* stencilState = BasePassStencilState();

    RenderTexture* normals = TakeTempTexture(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0);
    if (normals == nullptr || !normals->Create())
    {
        // Nothing can be drawn here; the forward loop still gets what it draws.
        for (const PrePassRenderData& entry : renderData)
            if (PrePassSubShaderIndex((*objects)[entry.index]) == -1)
                forwardObjects.push_back((*objects)[entry.index]);
        device.EndProfileEvent();
        return nullptr;
    }
    RenderSurfaceHandle color = normals->GetColorSurfaceHandle();
    const bool keepDepth = camera.GetClearFlags() == Camera::kDontClear;
    // The texture supplies the colour, but depth and stencil go to the camera's own surface. That
    // is how the final pass and the forward objects can test against the depth laid down here. A
    // camera that does not clear keeps its earlier depth, so in that case just the colour is
    // cleared below.
    RenderTexture::SetActive(1, &color, PrePassTargetDepthSurface(cameraTarget), normals, 0, kCubeFaceUnknown, keepDepth ? 4u : 12u);
    const float clearColor[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    device.Clear(keepDepth ? kGfxClearColor : kGfxClearAll, clearColor, 1.0f, 0);
    KeepForCamera(*context, normals);
    device.SetViewMatrix(context->worldToCamera.GetPtr());

    // Lightmaps mode 1 counts as having no probes, even if probe data is loaded.
    const bool probesAbsent = !LightProbesPresent() || LightmapsMode() == 1;
    const Matrix4x4f& view = context->worldToCamera;
    // The absolute values of the view matrix's third row. Their dot product with a box's half
    // extents gives how far the box reaches from its centre along the view direction.
    const Vector3f viewAxis(std::fabs(view.Get(2, 0)), std::fabs(view.Get(2, 1)), std::fabs(view.Get(2, 2)));

    forwardObjects.reserve(objects->size() / 16);
    const ChannelAssigns* channels = nullptr;
    int previousPass = -1;
    int previousRef = -1;
    int runCount = 0;
    const RenderObjectData* runFirst = nullptr;
    int runFirstSubShader = -1;
    const RenderObjectData* previous = nullptr;
    for (const PrePassRenderData& entry : renderData)
    {
        const RenderObjectData& object = (*objects)[entry.index];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const int subShader = PrePassSubShaderIndex(object);
        const Vector3f& extent = node.worldAABB.m_Extent;
        const float depthExtent = viewAxis.x * extent.x + viewAxis.y * extent.y + viewAxis.z * extent.z;
        // The nearest part of the box decides, not its centre. With a shadow distance of 50, an
        // object at depth 52 that reaches 5 along the view axis starts at 47 and is within; one
        // that reaches just 1 starts at 51 and is not.
        const bool withinShadowDistance = object.viewDepth <= shadowDistance || object.viewDepth - depthExtent <= shadowDistance;
        // Forward objects are collected, not drawn. They still widen the receiver bounds if they
        // can show shadows, because the main shadow map must cover them as well. The open run is
        // left as it is, since no device state has changed.
        if (subShader == -1)
        {
            if (withinShadowDistance && renderer.GetReceiveShadows())
                receiverBounds.Encapsulate(node.worldAABB.GetMin()), receiverBounds.Encapsulate(node.worldAABB.GetMax());
            forwardObjects.push_back(object);
            continue;
        }

        if (runFirst != nullptr && ContinuesRun(object, *runFirst, *previous, subShader, runFirstSubShader))
            ++runCount;
        else
        {
            // Queued objects have to be drawn before any state for the next one is set, otherwise
            // they would be drawn with the wrong material or scale.
            batchRenderer.Flush();
            runCount = 0;
            // A pointer into the object list, which stays valid because the loop adds to
            // forwardObjects and leaves the list itself alone.
            runFirst = &object;
            runFirstSubShader = subShader;
        }
        previous = &object;

        SetObjectScale(device, node.lodFade, node.invScale);
        renderer.ApplyCustomProperties(*object.material, object.shader, subShader);
        const int stencilRef = BasePassStencilRef(renderer, probesAbsent, withinShadowDistance, layers);
        const Tintcraft::SubShader& sub = object.shader->GetShader()->GetSubShader(subShader);
        for (int p = 0; p < sub.GetValidPassCount(); ++p)
        {
            if (sub.GetPass(p)->GetLightMode() != Tintcraft::kPassPrePassBase)
                continue;
            // The stencil reference is device state, so two objects of one run on layers with
            // different stencil bits cannot share a batch. The flush comes first, and the count
            // restarts so that the next object sets its state again.
            if (p != previousPass || stencilRef != previousRef)
            {
                batchRenderer.Flush();
                runCount = 0;
                device.SetStencilState(stencilState, stencilRef);
                channels = object.material->SetPassWithShader(p, *object.shader, subShader);
            }
            else if (runCount < 2)
            {
                device.SetStencilState(stencilState, stencilRef);
                channels = object.material->SetPassWithShader(p, *object.shader, subShader);
            }
            previousPass = p;
            previousRef = stencilRef;
            receiverBounds.Encapsulate(node.worldAABB.GetMin());
            receiverBounds.Encapsulate(node.worldAABB.GetMax());
            if (channels != nullptr)
                batchRenderer.Add(&renderer, object.subsetIndex, channels, node.worldMatrix, node.transformType);
        }
    }
    // The last run has no successor to flush it, so it is drawn here, while the base pass target
    // is still active.
    batchRenderer.Flush();
    device.EndProfileEvent();
    return normals;
}

void PrePassRenderLoop::RenderFinalPass(RenderTexture* cameraTarget, RenderTexture* lightBuffer, bool hdr, bool linear)
{
    PROFILER_AUTO(gPrePassFinalProfile, context->camera);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("RenderPrePass.FinalPass");
    PrePassGPUSection section(kGPUSectionOpaque);
    Camera& camera = *context->camera;

    device.SetNormalizationBackface(kNormalizationDisabled, false);
    RenderTexture::SetActive(cameraTarget);
    const bool sRGBTarget = cameraTarget == nullptr || cameraTarget->GetSRGBReadWrite();
    // Conversion on write is wanted just for linear rendering without HDR into an sRGB target,
    // with the back buffer counted as one. It is set ahead of the clear, so the clear colour goes
    // through the same conversion, and it is switched off again at the end of the pass.
    device.SetSRGBWrite(!hdr && linear && sRGBTarget);
    camera.ClearNoSkybox(true);

    if (!gLightBufferName.IsValid())
        gLightBufferName.Init("_LightBuffer");
    // With no light buffer a constant texture is bound in its place, black for HDR and white
    // otherwise, so the final passes do not sample whatever the global name referred to before.
    if (lightBuffer != nullptr)
        lightBuffer->SetGlobalProperty(gLightBufferName);
    else if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetTextureWithPlacement(gLightBufferName, hdr ? builtintex::GetBlackTexture() : builtintex::GetWhiteTexture(), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));

    // The keyword is set both ways on each call, because it is global and would otherwise keep the
    // choice of the camera rendered before.
    const ShaderKeyword hdrKeyword = keywords::Create("HDR_LIGHT_PREPASS_ON");
    if (hdr)
        g_ShaderKeywords.Enable(hdrKeyword);
    else
        g_ShaderKeywords.Disable(hdrKeyword);

    const LightProbes* probes = GetLightProbes();
    const bool useProbes = probes != nullptr && probes->GetTetrahedraCount() > 0;
    const RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = GammaToActiveColorSpace(settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));

    const ChannelAssigns* channels = nullptr;
    int previousPass = -1;
    int runCount = 0;
    const RenderObjectData* runFirst = nullptr;
    int runFirstSubShader = -1;
    Vector4f runFirstST(1.0f, 1.0f, 0.0f, 0.0f);
    const RenderObjectData* previous = nullptr;
    for (const PrePassRenderData& entry : renderData)
    {
        const RenderObjectData& object = (*objects)[entry.index];
        const int subShader = PrePassSubShaderIndex(object);
        if (subShader == -1)
            continue;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const Vector4f lightmapST = ObjectLightmapST(renderer);

        // The final pass samples lightmaps, so a run must also share the lightmap index and the
        // exact scale and offset. The base pass has no need of this test.
        const bool sameLightmap = runFirst != nullptr && object.lightmapIndex == runFirst->lightmapIndex && lightmapST.x == runFirstST.x && lightmapST.y == runFirstST.y
            && lightmapST.z == runFirstST.z && lightmapST.w == runFirstST.w;
        if (sameLightmap && ContinuesRun(object, *runFirst, *previous, subShader, runFirstSubShader))
            ++runCount;
        else
        {
            batchRenderer.Flush();
            runCount = 0;
            runFirst = &object;
            runFirstSubShader = subShader;
            runFirstST = lightmapST;
        }
        previous = &object;

        SetObjectScale(device, node.lodFade, node.invScale);
        renderer.ApplyCustomProperties(*object.material, object.shader, subShader);
        const Tintcraft::SubShader& sub = object.shader->GetShader()->GetSubShader(subShader);
        for (int p = 0; p < sub.GetValidPassCount(); ++p)
        {
            if (sub.GetPass(p)->GetLightMode() != Tintcraft::kPassPrePassFinal)
                continue;
            if (p != previousPass)
            {
                batchRenderer.Flush();
                runCount = 0;
            }
            // Lightmaps, spherical harmonics and the pass are set for the first two objects of a
            // run and after a pass change. Later objects reuse them, which is why the lightmap has
            // to match across the run.
            if (p != previousPass || runCount <= 1)
            {
                SetupLightmaps(object.lightmapIndex, lightmapST, false);
                float sh[kSHCoefficientCount][3] = {};
                if (useProbes && IsLitByLightProbes(renderer))
                {
                    Renderer& real = static_cast<Renderer&>(renderer);
                    float coefficients[kLightProbeCoefficientCount] = {};
                    int tetIndex = -1;
                    Vector4f weights;
                    float t = 0.0f;
                    probes->GetInterpolatedLightProbe(real.GetLightProbeInterpolationPosition(node.worldAABB), &real, coefficients, tetIndex, weights, t);
                    // The coefficients are stored interleaved by colour: coefficient 2 of the
                    // green channel is at 2 * 3 + 1 = 7.
                    for (int i = 0; i < kSHCoefficientCount; ++i)
                        for (int channel = 0; channel < 3; ++channel)
                            sh[i][channel] = coefficients[i * 3 + channel];
                }
                // Ambient goes in as a constant term and is added for objects without probes too.
                // The scale cancels the basis constant of about 0.2821: a red ambient of 0.2 adds
                // about 0.709, which evaluates to 0.2 again in every direction.
                sh[0][0] += ambient.r * kAmbientSHScale;
                sh[0][1] += ambient.g * kAmbientSHScale;
                sh[0][2] += ambient.b * kAmbientSHScale;
                SetSHConstants(sh, device.GetBuiltinParamValues());
                channels = object.material->SetPassWithShader(p, *object.shader, subShader);
            }
            previousPass = p;
            if (channels != nullptr)
                batchRenderer.Add(&renderer, object.subsetIndex, channels, node.worldMatrix, node.transformType);
        }
    }
    batchRenderer.Flush();
    device.SetSRGBWrite(false);
    device.EndProfileEvent();
}

// Runs the passes in a fixed order: sort, base pass, forward objects into depth, depth resolve,
// lighting, final pass, depth-normals. Outputs are cleared first, so a step that is skipped or
// fails leaves null. The object list is sorted in place, and the caller sees the new order.
void DoPrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, RenderObjectDataContainer& forwardObjects, RenderTexture*& outDepthTexture,
    RenderTexture*& outDepthNormalsTexture, RenderTexture*& outMainShadowMap, const ActiveLights& activeLights, bool linear, bool* outDepthWasCopied)
{
    outDepthTexture = nullptr;
    outDepthNormalsTexture = nullptr;
    outMainShadowMap = nullptr;
    if (outDepthWasCopied != nullptr)
        *outDepthWasCopied = false;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();

    PrePassRenderLoop loop(context, objects);
    {
        PROFILER_AUTO(gPrePassSortProfile, &camera);
        loop.renderData.resize_uninitialized(objects.size());
        // Entry i refers to position i, not to a particular object, so filling the indices before
        // the sort still yields the sorted order.
        for (size_t i = 0; i < objects.size(); ++i)
            loop.renderData[i].index = (uint32_t)i;
        std::sort(objects.begin(), objects.end(), RenderPrePassObjectSorter());
    }

    Vector4f lightFade;
    Vector4f fadeCenterAndType;
    CalculateLightShadowFade(camera, 1.0f, lightFade, fadeCenterAndType);
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    params.SetVectorParam(kShaderVecLightmapFade, lightFade);
    params.SetVectorParam(kShaderVecShadowFadeCenterAndType, fadeCenterAndType);
    const RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = GammaToActiveColorSpace(settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    params.SetVectorParam(kShaderVecKorvaAmbient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));

    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    // The target's depth surface is requested right after this, so the texture has to exist first.
    if (cameraTarget != nullptr && !cameraTarget->IsCreated())
        cameraTarget->Create();

    // Masks are taken from all lights of the manager, not just from the active ones passed in.
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    const LightManager::Lights& allLights = GetLightManager().GetAllLights();
    for (const ListNode<Light>* node = allLights.begin(); node != allLights.end(); node = node->GetNext())
        masks.push_back(node->GetData()->GetCullingMask());
    const LightingLayers layers = LightingLayers::FromLightMasks(masks.data(), (int)masks.size());

    // From here until the lighting is done the stencil belongs to this loop: the base pass writes
    // bits that the lighting still needs. A return added in between would leave the flag false for
    // everything rendered later.
    Tintcraft::g_GlobalAllowShaderStencil = false;

    MinMaxAABB receiverBounds;
    RenderTexture* normals = loop.RenderBasePass(cameraTarget, layers, forwardObjects, receiverBounds);
    TextureID depthTextureID = cameraTarget != nullptr ? cameraTarget->GetTextureID() : TextureID();
    RenderSurfaceHandle depthSurface = PrePassTargetDepthSurface(cameraTarget);
    RenderSurfaceHandle colorSurface = normals != nullptr ? normals->GetColorSurfaceHandle() : RenderSurfaceHandle();
    RenderTexture* depthTexture = normals;
    RenderTexture* colorOwner = normals;

    // Texture, ID, surfaces and colour owner are exchanged together, so that the forward objects
    // below are drawn into the same depth that the lighting then reads. If the separate texture
    // cannot be made, all of them keep their earlier values.
    if (device.GetRenderer() == kGfxRendererOpenGL && caps.buggyPackedDepthStencil)
    {
        if (RenderTexture* separate = RenderDepthOnly(context, objects))
        {
            depthTexture = separate;
            depthTextureID = separate->GetTextureID();
            colorSurface = separate->GetColorSurfaceHandle();
            depthSurface = separate->GetDepthSurfaceHandle();
            colorOwner = separate;
            if (outDepthWasCopied != nullptr)
                *outDepthWasCopied = true;
        }
    }

    const int depthMode = camera.GetDepthTextureMode();
    const bool wantsDepth = (depthMode & Camera::kDepthTextureDepth) != 0;
    const bool mainShadowed = !activeLights.lights.empty() && activeLights.hasMainLight && activeLights.lights[0].lightType == kLightDirectional
        && activeLights.lights[0].light != nullptr && activeLights.lights[0].light->GetShadows() != kShadowNone;
    // Forward objects are missing from the depth so far. They are added when the camera asks for a
    // depth texture, or when the first light is a shadowed directional main light, whose shadows
    // need the depth of the receivers. This has to come before the resolve below, or the copy
    // would lack them.
    if (caps.hasNativeDepthTexture && (wantsDepth || mainShadowed) && !forwardObjects.empty())
    {
        PROFILER_AUTO(gPrePassForwardToDepthProfile, &camera);
        device.BeginProfileEvent("RenderPrePass.ForwardObjectsToDepth");
        PrePassGPUSection section(kGPUSectionOpaque);
        if (Shader* depthShader = Camera::GetCameraDepthTextureShader())
        {
            RenderObjectDataContainer receivers(kMemTempAlloc);
            RenderObjectDataContainer* drawn = &forwardObjects;
            // When the depth serves the shadows alone, objects that do not receive them are
            // skipped, as are those whose shader has no subshader in slot 2.
            if (!wantsDepth)
            {
                receivers.reserve(forwardObjects.size() / 4);
                for (const RenderObjectData& object : forwardObjects)
                {
                    Tintcraft::IntShader* runtime = object.shader != nullptr ? object.shader->GetShader() : nullptr;
                    if (object.visibleNode->renderer->GetReceiveShadows() && runtime != nullptr && runtime->m_PathSubShader[2] != -1)
                        receivers.push_back(object);
                }
                drawn = &receivers;
            }
            if (!drawn->empty())
            {
                RenderTexture::SetActive(1, &colorSurface, depthSurface, colorOwner);
                RenderSceneShaderReplacement(*drawn, depthShader, KorvaStr("RenderType"));
            }
        }
        device.EndProfileEvent();
    }

    if (device.GetRenderer() == kGfxRendererOpenGL && !caps.buggyPackedDepthStencil)
    {
        // The copy takes the depth format of its source, with 24 bits assumed for the back buffer.
        const DepthBufferFormat format = cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : kDepthFormat24;
        RenderTexture* resolved = TakeTempTexture(-1, -1, format, kRTFormatDepth, kTempBufferDepthResolve);
        if (resolved != nullptr && resolved->Create())
        {
            KeepForCamera(context, resolved);
            device.ResolveDepthIntoTexture(resolved->GetColorSurfaceHandle(), resolved->GetDepthSurfaceHandle());
            depthTexture = resolved;
            depthTextureID = resolved->GetTextureID();
            if (outDepthWasCopied != nullptr)
                *outDepthWasCopied = true;
        }
    }

    RenderTexture* lightBuffer = nullptr;
    loop.RenderLighting(activeLights, cameraTarget, depthTextureID, normals, lightBuffer, lightFade, layers, receiverBounds, &outMainShadowMap);

    // The stencil bits have been used by now, so shaders may use the stencil themselves again in
    // the final pass. The optional clear removes the leftover bits for them.
    Tintcraft::g_GlobalAllowShaderStencil = true;
    if (camera.GetClearStencilAfterLightingPass())
    {
        const float clearColor[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        device.Clear(kGfxClearStencil, clearColor, 1.0f, 0);
    }

    loop.RenderFinalPass(cameraTarget, lightBuffer, camera.GetUsingHDR(), linear);

    if (lightBuffer != nullptr)
    {
        device.SetSurfaceFlags(lightBuffer->GetColorSurfaceHandle(), 0, ~3u);
        device.SetSurfaceFlags(lightBuffer->GetDepthSurfaceHandle(), 0, ~3u);
        // Handed over after the final pass has sampled it, since KeepForCamera may return it to
        // the pool.
        KeepForCamera(context, lightBuffer);
    }

    if ((depthMode & Camera::kDepthTextureDepthNormals) != 0)
    {
        PROFILER_AUTO(gPrePassCombineProfile, &camera);
        device.BeginProfileEvent("RenderPrePass.CombineDepthNormals");
        outDepthNormalsTexture = CombineDepthNormalsTexture(context);
        // The combine step made its own texture the active target, so the camera's target is set
        // again, even when that step returned null.
        RenderTexture::SetActive(cameraTarget);
        device.EndProfileEvent();
    }
    outDepthTexture = depthTexture;

    // The passes above change device state, so the camera's view matrix and the normalisation mode
    // are put back for whatever renders next.
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    device.SetNormalizationBackface(kNormalizationDisabled, false);
}
