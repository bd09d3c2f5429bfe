// The forward loop: per object its subshader, light block and usable passes; the sort of the
// pass entries; and the drawing with the state cache, the per-light additive passes and the
// camera renderables met on the way.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ForwardLightSelection.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
// Draws the visible objects of a queue range with forward lighting. DoForwardShaderRenderLoop runs
// three steps on one loop object: Prepare picks a subshader and lights per object and writes an
// entry per usable pass, Sort orders the entries, and PerformRendering renders the shadow maps and
// walks the entries. The cold data is indexed like the objects and finds its light block by an
// offset into a shared byte buffer. Renderers of equal state are collected into a batch that is
// flushed when the state changes; additive passes go past the batch and draw once per light.
ProfilerInformation gForwardOpaquePrepareProfile("RenderForwardOpaque.Prepare", kProfilerRender);
ProfilerInformation gForwardAlphaPrepareProfile("RenderForwardAlpha.Prepare", kProfilerRender);
ProfilerInformation gForwardOpaqueSortProfile("RenderForwardOpaque.Sort", kProfilerRender);
ProfilerInformation gForwardAlphaSortProfile("RenderForwardAlpha.Sort", kProfilerRender);
ProfilerInformation gForwardOpaqueRenderProfile("RenderForwardOpaque.Render", kProfilerRender);
ProfilerInformation gForwardAlphaRenderProfile("RenderForwardAlpha.Render", kProfilerRender);

// The per-path subshader slots of a runtime shader.
enum { kShaderPathVertex = 0, kShaderPathVertexLightmapped = 1, kShaderPathForward = 2 };
// The light block reserve per object.
const size_t kLightBytesPerObject = 160;

// An additive pass of an object without additive lights would loop over no lights, so it gets no
// entry. With fallback the subshader came from a vertex-lit slot, and the vertex-lit rule decides.
bool IsPassUsable(int mode, bool fallback, bool lightmapped, bool preferRGBM, bool hasAddLights)
{
    if (!fallback)
        return mode == Tintcraft::kPassAlways || mode == Tintcraft::kPassForwardBase || (mode == Tintcraft::kPassForwardAdd && hasAddLights);
    return IsVertexLitPassUsable(mode, lightmapped, preferRGBM);
}

void GrowBounds(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}

// Empty bounds are left alone: there is no box to widen, and they have to stay invalid to be known
// as empty.
void GrowBounds(MinMaxAABB& bounds, float margin)
{
    if (!bounds.IsValid())
        return;
    bounds.m_Min -= Vector3f(margin, margin, margin);
    bounds.m_Max += Vector3f(margin, margin, margin);
}

bool IsVertexLitMode(int mode)
{
    return mode == Tintcraft::kPassVertex || mode == Tintcraft::kPassVertexLM || mode == Tintcraft::kPassVertexLMRGBM;
}

}

// Null counts as 0, so an object without a shader still has a definite place in the sort.
int SortInstanceID(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

int SortInstanceID(const Korva::Material* material)
{
    return SortInstanceID(static_cast<const Object*>(material));
}

// Fills the part that the forward and the vertex-lit state have in common. The light mode, pass
// index, lights and shadow flag are left unset for the caller. ColdData has to offer invScale,
// lodFade and subShaderIndex.
template<class RenderState, class ColdData>
void SetObjectRenderState(RenderState& state, const RenderObjectData& object, const ColdData& cold)
{
    const VisibleNode& node = *object.visibleNode;
    const BaseRenderer& renderer = *node.renderer;
    state.rendererType = renderer.GetRendererType();
    state.transformType = node.transformType;
    state.invScale = cold.invScale;
    state.lodFade = cold.lodFade;
    state.material = object.material;
    state.shader = object.shader;
    state.subShaderIndex = cold.subShaderIndex;
    state.lightmapIndex = object.lightmapIndex;
    state.lightmapST = ObjectLightmapST(renderer);
    state.customPropertiesHash = renderer.GetCustomPropertiesHash();
}

// The body is in this source file, so a pair of types used from another file must be listed here
// to link.
template void SetObjectRenderState(ForwardShaderRenderState&, const RenderObjectData&, const RenderObjectDataCold&);
template void SetObjectRenderState(ForwardVertexRenderState&, const RenderObjectData&, const RODataVLit&);

// A renderer in a static batch gets scale 1 and offset 0 whatever its own values are, so these do
// not make two otherwise equal states differ.
Vector4f ObjectLightmapST(const BaseRenderer& renderer)
{
    return renderer.GetStaticBatchIndex() != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapST();
}

// Without RenderSettings nothing is set, and the ambient values from before stay in force.
void SetupAmbient()
{
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
}

void SetupLightmaps(unsigned int lightmapIndex, const Vector4f& lightmapST, bool vertexLit)
{
    if (const LightmapSettings* settings = GetLightmapSettingsPtr())
        SetupObjectLightmaps(*settings, lightmapIndex, lightmapST, vertexLit);
}

// Tells whether two entries can share one state set-up and one batch. The floats are tested as not
// being closer than the tolerance, so a NaN makes the states differ.
bool ForwardShaderRenderState::operator==(const ForwardShaderRenderState& other) const
{
    if (this == &other)
        return true;
    if (rendererType != other.rendererType || transformType != other.transformType || material != other.material || shader != other.shader)
        return false;
    // A null light block marks a state that matches no other. PerformRendering uses this to force
    // a full set-up for the first entry and after an additive pass.
    if (lights == nullptr || other.lights == nullptr)
        return false;
    if (subShaderIndex != other.subShaderIndex || lightMode != other.lightMode || passIndex != other.passIndex)
        return false;
    // A fade difference under 1 / 16 still counts as equal: 0.50 and 0.55 share a state, 0.50 and
    // 0.60 do not.
    if (!(std::fabs(invScale - other.invScale) < 1e-6f) || !(std::fabs(lodFade - other.lodFade) < 0.0625f))
        return false;
    if (receiveShadows != other.receiveShadows || lightmapIndex != other.lightmapIndex)
        return false;
    if (lightmapST.x != other.lightmapST.x || lightmapST.y != other.lightmapST.y || lightmapST.z != other.lightmapST.z || lightmapST.w != other.lightmapST.w)
        return false;
    if (customPropertiesHash != other.customPropertiesHash)
        return false;
    // The light blocks last: they are the dearest to compare.
    if (lights == other.lights)
        return true;
    const ForwardLightsBlock& a = *lights;
    const ForwardLightsBlock& b = *other.lights;
    if (a.mainLight != b.mainLight || a.addLightCount != b.addLightCount || a.vertexLightCount != b.vertexLightCount)
        return false;
    if (!(std::fabs(a.lastAddLightFade - b.lastAddLightFade) < 1e-6f) || !(std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) < 1e-6f))
        return false;
    // Compares the pointers, so the same lights in another order count as different. The counts
    // were found equal above, which makes both lists the same length.
    if (std::memcmp(a.GetLights(), b.GetLights(), sizeof(const ActiveLight*) * (size_t)(a.addLightCount + a.vertexLightCount)) != 0)
        return false;
    // Compared bit by bit: the coefficients must match exactly, and even 0 and -0 differ.
    return std::memcmp(a.sh, b.sh, sizeof(a.sh)) == 0;
}

ForwardShaderRenderLoop::ForwardShaderRenderLoop()
    : context(nullptr)
    , objects(nullptr)
    , coldData(MemLabelId(kMemRendererId))
    , lightData(MemLabelId(kMemRendererId))
    , passes(MemLabelId(kMemRendererId))
    , shadowMaps(MemLabelId(kMemRendererId))
    , shadowReceivers(MemLabelId(kMemRendererId))
    , mainShadowLight(nullptr)
{
}

// Acts as the less-than of std::sort, which needs a consistent strict order. Each step decides
// just when its values differ and otherwise leaves the choice to the next; the pass and object
// indexes go into the tail comparison at the end.
template<bool opaque>
bool ForwardShaderRenderLoop::RenderObjectSorter<opaque>::operator()(const RenderPassData& pa, const RenderPassData& pb) const
{
    const RenderObjectData& a = (*loop->objects)[(size_t)pa.objectIndex];
    const RenderObjectData& b = (*loop->objects)[(size_t)pb.objectIndex];
    const int byLead = CompareForwardSortLead(a, b, opaque, (pa.data & kRenderPassFirstFlag) != 0, (pb.data & kRenderPassFirstFlag) != 0);
    if (byLead != 0)
        return byLead < 0;
    // The higher index goes first. That puts renderers of one static batch side by side, and those
    // with index 0, which are not batched, after the positive ones.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    // Both batch indexes are equal by now, so testing one of them covers both.
    if (a.staticBatchIndex == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (a.shader != b.shader)
    {
        // Ordered by instance ID and not by address, so the result does not depend on where the
        // shaders lie in memory. Equal IDs fall through to the tail.
        const int idA = SortInstanceID(a.shader);
        const int idB = SortInstanceID(b.shader);
        if (idA != idB)
            return idA < idB;
    }
    return ForwardSortTailLess(a, b, opaque, pa.data & kRenderPassIndexMask, pb.data & kRenderPassIndexMask, pa.objectIndex, pb.objectIndex);
}

template struct ForwardShaderRenderLoop::RenderObjectSorter<true>;
template struct ForwardShaderRenderLoop::RenderObjectSorter<false>;

// Empties the lists of the last run, then walks the objects once. A cold record is added for every
// object, even one that is skipped, so that coldData[i] belongs to objects[i]. A skipped object
// gets no pass entry, and PerformRendering reaches the cold records through the entries alone.
void ForwardShaderRenderLoop::Prepare(bool opaque, const ActiveLights& activeLights)
{
    ProfilerInformation& sample = opaque ? gForwardOpaquePrepareProfile : gForwardAlphaPrepareProfile;
    PROFILER_AUTO(sample, context->camera);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool preferRGBM = caps.maxTexUnits > 2 && caps.hasLightmapDecoding;
    const uint32_t renderOptions = (uint32_t)GetCurrentRenderOptions();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const int pixelLightCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    const ColorRGBAf ambient = GammaToActiveColorSpace(settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    LightManager& lightManager = GetLightManager();
    const CullResults& cullResults = *context->cullResults;
    const ShadowCullData* shadowCullData = context->shadowCullData;
    // A transparent run collects no shadow receivers, so its mainShadowLight stays null and its
    // shadowMaps empty.
    const bool shadowsOn = opaque && shadowCullData != nullptr && quality != nullptr && CheckPlatformSupportsShadows() && quality->GetCurrent().shadows != 0
        && quality->GetShadowDistanceForRendering() > 0.0f;
    receiverBounds.Init();
    shadowMaps.resize_uninitialized(0);
    shadowReceivers.resize_uninitialized(0);
    mainShadowLight = nullptr;

    const size_t count = objects->size();
    coldData.resize_uninitialized(0);
    coldData.reserve(count);
    lightData.resize_uninitialized(0);
    // Just a first estimate: the blocks differ in size with the number of lights, and the buffer
    // can grow past it.
    lightData.reserve(count * kLightBytesPerObject);
    passes.resize_uninitialized(0);
    passes.reserve(count);

    for (size_t i = 0; i < count; ++i)
    {
        const RenderObjectData& object = (*objects)[i];
        const VisibleNode& node = *object.visibleNode;
        const BaseRenderer& renderer = *node.renderer;
        const bool lightmapped = renderer.IsLightmappedForRendering();
        RenderObjectDataCold& cold = coldData.emplace_back();
        cold.invScale = node.invScale;
        cold.lodFade = node.lodFade;
        // Taken before FindForwardLightsForObject appends the block, so it marks where the block
        // starts. An offset stays right when the growing buffer moves; a pointer would not.
        cold.lightsOffset = lightData.size();
        cold.subShaderIndex = -1;

        Tintcraft::IntShader* runtime = object.shader != nullptr ? object.shader->GetShader() : nullptr;
        if (runtime == nullptr)
            continue;
        int subShaderIndex = object.subShaderIndex;
        bool fallback = false;
        // Here -1 means that no subshader was chosen beforehand. The forward slot is tried first,
        // then the vertex-lit slot that fits the object's lightmapping. Just the second choice
        // counts as a fallback, which changes both the light selection and the pass rule.
        if (subShaderIndex == -1)
        {
            subShaderIndex = runtime->m_PathSubShader[kShaderPathForward];
            if (subShaderIndex == -1)
            {
                subShaderIndex = runtime->m_PathSubShader[lightmapped ? kShaderPathVertexLightmapped : kShaderPathVertex];
                fallback = true;
            }
        }
        // Also catches a path slot that is itself -1, which leaves the object without passes.
        if (subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        cold.subShaderIndex = subShaderIndex;
        const Tintcraft::SubShader& subShader = runtime->GetSubShader(subShaderIndex);
        // Additive lights are drawn one by one in an additive pass. Where the chosen forward
        // subshader has none, the selection is told not to hand out such lights.
        const bool disableAddLights = !fallback && !subShader.m_HasForwardAddPass;

        const uint32_t* lightIndices;
        uint32_t lightCount;
        GetObjectLightList(cullResults, object.visibleNode, lightIndices, lightCount);
        lightManager.FindForwardLightsForObject(lightData, lightIndices, lightCount, activeLights, node, lightmapped, dualLightmaps, fallback, pixelLightCount,
            disableAddLights, ambient);
        // Read after the call, since appending can move the buffer. For the same reason the
        // reference is good only until the next object's block is appended.
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(lightData.data() + cold.lightsOffset);
        const bool hasAddLights = block.addLightCount > 0;
        if (shadowsOn && IsObjectWithinShadowRange(*shadowCullData, node.worldAABB))
            AddShadowReceiver((int32_t)i, node, block, subShader.m_ForwardAddFullShadows, *shadowCullData);

        // The pass index shares entry.data with the light mode and the flags, so it has to fit
        // into kRenderPassIndexMask. Passes beyond that are dropped.
        const int passCount = std::min(subShader.GetValidPassCount(), (int)kRenderPassIndexMask + 1);
        int usable = 0;
        // Counting stops at 2, as the flag just says whether there is more than one pass. It has
        // to be known before the first entry is written. The test must stay the same as in the
        // loop below, or the flag would not fit the entries made there.
        for (int p = 0; p < passCount && usable < 2; ++p)
        {
            const Tintcraft::Pass& pass = *subShader.GetPass(p);
            // The low 16 bits are render options that must all be on. A pass that asks for 3 is
            // used with options 7 but not with options 1, because 1 & 3 is 1.
            const uint32_t required = pass.GetPassOptions() & 0xFFFFu;
            if ((required & renderOptions) == required && IsPassUsable(pass.GetLightMode(), fallback, lightmapped, preferRGBM, hasAddLights))
                ++usable;
        }
        bool first = true;
        for (int p = 0; p < passCount; ++p)
        {
            const Tintcraft::Pass& pass = *subShader.GetPass(p);
            const uint32_t required = pass.GetPassOptions() & 0xFFFFu;
            const Tintcraft::ShaderPassType mode = pass.GetLightMode();
            if ((required & renderOptions) != required || !IsPassUsable(mode, fallback, lightmapped, preferRGBM, hasAddLights))
                continue;
            RenderPassData& entry = passes.emplace_back();
            entry.objectIndex = (int32_t)i;
            // The first flag goes to the first usable pass, which need not be pass 0. If passes 1
            // and 2 are usable, the entry of 1 carries the first and the multi flag and that of 2
            // just the multi flag. If pass 1 alone is usable, its entry carries just the first
            // flag.
            entry.data = (uint32_t)p | ((uint32_t)mode << kRenderPassLightModeShift) | (first ? (uint32_t)kRenderPassFirstFlag : 0u) | (usable >= 2 ? (uint32_t)kRenderPassMultiFlag : 0u);
            first = false;
        }
    }
}

// Prepare calls this for objects within shadow range. It grows the receiver bounds of the main
// shadow light and, where the subshader has full forward shadows, those of the object's shadowed
// additive lights. RenderLightShadowMaps gets these bounds later.
void ForwardShaderRenderLoop::AddShadowReceiver(int32_t objectIndex, const VisibleNode& node, const ForwardLightsBlock& block, bool fullForwardShadows,
    const ShadowCullData& shadowCullData)
{
    shadowReceivers.push_back(objectIndex);
    if (!node.renderer->GetReceiveShadows())
        return;
    const ActiveLight* mainLight = block.mainLight;
    if (mainLight != nullptr && mainLight->light->GetShadows() != kShadowNone)
    {
        // The first shadowed main light met becomes the main shadow light of the whole run. An
        // object with another main light does not grow its bounds, and gets no main light shadow
        // in PerformRendering either.
        if (mainShadowLight == nullptr)
            mainShadowLight = mainLight;
        if (mainLight == mainShadowLight)
            GrowBounds(receiverBounds, node.worldAABB);
    }
    if (!fullForwardShadows)
        return;
    const ActiveLight* const* addLights = block.GetAddLights();
    for (int k = 0; k < block.addLightCount; ++k)
    {
        const ActiveLight* light = addLights[k];
        if (light->light->GetShadows() == kShadowNone)
            continue;
        ForwardShadowMap* existing = nullptr;
        for (ForwardShadowMap& shadowMap : shadowMaps)
            if (shadowMap.light == light)
                existing = &shadowMap;
        // A light has one map entry however many objects it lights; their boxes are joined in its
        // bounds.
        if (existing != nullptr)
        {
            GrowBounds(existing->receiverBounds, node.worldAABB);
            continue;
        }
        if (light->lightType != kLightDirectional)
        {
            const Vector3f inCamera = context->worldToCamera.MultiplyPoint3(light->light->GetWorldPosition());
            // The camera looks along negative z, so -inCamera.z is the distance ahead. A light 50
            // ahead with range 10 reaches back to 40: it gets no map at a shadow distance of 30,
            // but does at 45. A directional light has no such position and is not tested.
            if (-inCamera.z - light->light->GetRange() > shadowCullData.shadowDistance)
                continue;
        }
        ForwardShadowMap& added = shadowMaps.emplace_back();
        added = ForwardShadowMap();
        added.light = light;
        added.receiverBounds = MinMaxAABB(node.worldAABB.GetMin(), node.worldAABB.GetMax());
    }
}

// An entry whose texture is null counts as no map, and the caller then draws the light without
// shadows.
const ForwardShadowMap* ForwardShaderRenderLoop::FindShadowMap(const ActiveLight& light) const
{
    for (const ForwardShadowMap& shadowMap : shadowMaps)
        if (shadowMap.light == &light)
            return shadowMap.texture != nullptr ? &shadowMap : nullptr;
    return nullptr;
}

// The comparator looks up objects by index through the loop, so objects must still be the
// container that Prepare ran on.
void ForwardShaderRenderLoop::Sort(bool opaque)
{
    ProfilerInformation& sample = opaque ? gForwardOpaqueSortProfile : gForwardAlphaSortProfile;
    PROFILER_AUTO(sample, context->camera);
    if (opaque)
        std::sort(passes.begin(), passes.end(), RenderObjectSorter<true>{ this });
    else
        std::sort(passes.begin(), passes.end(), RenderObjectSorter<false>{ this });
}

// The shadow maps are rendered first, then the camera's target is set again, the sorted entries
// are drawn and the shadow textures go back to the pool. The scissor state found at the start is
// kept for ClearScissorRect, which runs after each light that is not directional and once at the
// end.
void ForwardShaderRenderLoop::PerformRendering(const ActiveLight* mainShadowLightIn, RenderTexture* precomputedShadowTexture, const ShadowCullData* shadowCullData,
    bool fromDeferred, bool sRGBWrite, bool clearFirst)
{
    // Its instance list lives on the temporary stack of this call.
    BatchRenderer batchRenderer;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context->camera;
    SetNoShadowsKeywords();
    const bool scissorWasOn = device.IsScissorEnabled();
    int savedScissor[4] = { 0, 0, 0, 0 };
    device.GetScissorRect(savedScissor);
    const bool softShadows = GetSoftShadowsEnabled();

    // The maps of the shadowed lights, before anything of the camera is drawn.
    const ActiveLight* shadowLight = mainShadowLightIn;
    ForwardShadowMap mainShadowMap;
    const bool shadowsInvolved = shadowCullData != nullptr && (shadowLight != nullptr || !shadowMaps.empty());
    if (shadowsInvolved)
    {
        ShadowCameraData cameraData(*shadowCullData);
        if (shadowLight != nullptr)
        {
            // The deferred path hands over a finished texture. It stays the caller's, which is why
            // the release at the end leaves it out.
            if (fromDeferred)
                mainShadowMap.texture = precomputedShadowTexture;
            else
            {
                mainShadowMap.receiverBounds = receiverBounds;
                // The small margin gives the box of a flat receiver some thickness and keeps its
                // edges inside. Bounds that no receiver has grown stay empty.
                GrowBounds(mainShadowMap.receiverBounds, 0.01f);
                mainShadowMap.light = shadowLight;
                const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
                RenderLightShadowMaps(mainShadowMap, cameraData, softShadows, lightmaps != nullptr && lightmaps->GetUseDualLightmapsInForward(), clearFirst);
            }
            // Without a texture there is no main shadow in this run: mainShadowLightActive becomes
            // false, and the base pass leaves out its shadow set-up.
            if (mainShadowMap.texture == nullptr)
                shadowLight = nullptr;
        }
        for (ForwardShadowMap& shadowMap : shadowMaps)
        {
            GrowBounds(shadowMap.receiverBounds, 0.01f);
            RenderLightShadowMaps(shadowMap, cameraData, softShadows, false, clearFirst);
        }
        // Shadow maps are drawn into targets of their own, so the camera's target has to be set
        // again before the clear and the first object.
        camera.SetupRender(Camera::kRenderFlagSetRenderTarget);
        SetNoShadowsKeywords();
    }
    const bool mainShadowLightActive = shadowLight != nullptr;

    device.SetViewMatrix(context->worldToCamera.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    if (clearFirst)
        camera.ClearNoSkybox(false);
    else
        device.IgnoreNextUnresolveOnCurrentRenderTarget();

    const bool intoRenderTexture = camera.GetCurrentTargetTexture() != nullptr;
    CameraRenderableWalker renderables(*context->cullResults, context->queueStart);
    int lastQueue = context->queueStart;
    ForwardShaderRenderState previous;
    std::memset(&previous, 0, sizeof(previous));
    const ChannelAssigns* channels = nullptr;

    for (const RenderPassData& entry : passes)
    {
        const int objectIndex = entry.objectIndex;
        const RenderObjectData& object = (*objects)[(size_t)objectIndex];
        const RenderObjectDataCold& cold = coldData[(size_t)objectIndex];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        // Camera renderables are drawn between the objects by queue. On the step from queue 2000
        // to 2450 the waiting batch is drawn, then the renderables up to and including 2450, and
        // then the objects of 2450.
        if (object.queue > lastQueue)
        {
            batchRenderer.Flush();
            renderables.RenderUpTo(object.queue);
            lastQueue = object.queue;
        }

        const ForwardLightsBlock& lights = GetLights(objectIndex);
        const int passIndex = (int)(entry.data & kRenderPassIndexMask);
        const int lightMode = (int)((entry.data >> kRenderPassLightModeShift) & 0xFFu);
        ForwardShaderRenderState state;
        SetObjectRenderState(state, object, cold);
        state.lightMode = lightMode;
        state.passIndex = passIndex;
        state.lights = &lights;
        const bool receiveShadows = shadowsInvolved && renderer.GetReceiveShadows() && IsObjectWithinShadowRange(*shadowCullData, node.worldAABB);
        state.receiveShadows = receiveShadows ? 1 : 0;

        const bool staticBatched = renderer.GetStaticBatchIndex() != 0;
        const bool multiPass = (entry.data & kRenderPassMultiFlag) != 0;
        // Keeps a renderer from joining the batch before it even if the state is equal. Statically
        // batched renderers are exempt. For others it holds when the object has several usable
        // passes, when the run follows the deferred path, or when the renderer casts shadows while
        // the main shadow light is active.
        const bool breakBatch = !staticBatched && ((multiPass || fromDeferred) || (mainShadowLightActive && renderer.GetCastShadows()));

        SetupAmbient();
        SetObjectScale(device, cold.lodFade, cold.invScale);
        renderer.ApplyCustomProperties(*object.material, object.shader, cold.subShaderIndex);

        if (lightMode == Tintcraft::kPassForwardAdd)
        {
            // This pass draws at once and not through the batch, so the renderers collected so far
            // must be drawn first to keep the sorted order.
            batchRenderer.Flush();
            previous = state;
            const ActiveLight* const* addLights = lights.GetAddLights();
            for (int k = 0; k < lights.addLightCount; ++k)
            {
                const ActiveLight& light = *addLights[k];
                // Just the last light in the list is faded: with three lights the factors are 1, 1
                // and lastAddLightFade.
                const float fade = k == lights.addLightCount - 1 ? lights.lastAddLightFade : 1.0f;
                LightManager::SetupForwardAddLight(light.light, fade);
                const bool directional = light.lightType == kLightDirectional;
                // A light with a limited range touches just a part of the screen, so drawing is
                // cut to its rectangle. A directional light reaches everything and needs no
                // scissor.
                if (!directional)
                    SetLightScissorRect(light.screenRect, context->renderRect, intoRenderTexture, device);
                const ForwardShadowMap* lightShadow = receiveShadows && light.light->GetShadows() != kShadowNone ? FindShadowMap(light) : nullptr;
                if (lightShadow != nullptr)
                {
                    SetLightShadowProps(camera, *light.light, lightShadow->texture, lightShadow->shadowMatrix, false);
                    SetShadowsKeywords((LightType)light.lightType, light.light->GetShadows(), directional, softShadows);
                }
                // Set again for each light, after its constants and shadow keywords, so that the
                // pass is set up with them.
                const ChannelAssigns* addChannels = object.material->SetPassWithShader(passIndex, *object.shader, cold.subShaderIndex);
                if (addChannels != nullptr)
                {
                    SetupObjectMatrix(node.worldMatrix, node.transformType);
                    renderer.Render(object.subsetIndex, *addChannels);
                }
                // Cleared at once, or the next light without a map would be drawn with this
                // light's shadow keywords.
                if (lightShadow != nullptr)
                    SetNoShadowsKeywords();
                if (!directional)
                    ClearScissorRect(scissorWasOn, savedScissor, device);
            }
            // The next pass sets its state again: the light set-up above is per light.
            previous.lights = nullptr;
            continue;
        }

        // With an equal state the pass set for an earlier entry still holds, and so does channels;
        // the renderer just has to be added.
        if (state == previous)
        {
            if (breakBatch)
                batchRenderer.Flush();
        }
        else
        {
            // The collected renderers belong to the previous state, so they are drawn before the
            // lights, lightmaps and pass change.
            batchRenderer.Flush();
            previous = state;
            device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
            if (lightMode == Tintcraft::kPassForwardBase)
            {
                LightManager::SetupForwardBaseLights(lights);
                SetupLightmaps(object.lightmapIndex, state.lightmapST, false);
                // The map belongs to one light, so receiving shadows is not enough: the object
                // must have that very light as its main light.
                if (receiveShadows && mainShadowLightActive && lights.mainLight == shadowLight)
                {
                    const Light& light = *shadowLight->light;
                    SetLightShadowProps(camera, light, mainShadowMap.texture, mainShadowMap.shadowMatrix, false);
                    SetShadowsKeywords((LightType)shadowLight->lightType, light.GetShadows(), true, softShadows);
                }
            }
            else if (IsVertexLitMode(lightMode))
            {
                SetupLightmaps(object.lightmapIndex, state.lightmapST, true);
                LightManager::SetupVertexLights(lights.vertexLightCount, lights.GetLights());
            }
            else
            {
                // A pass that takes no lighting must not see what an earlier one left behind, so
                // the lights are turned off and the spherical harmonics set to zero.
                device.DisableLights(0);
                const float zeroSH[kSHCoefficientCount][3] = {};
                SetSHConstants(zeroSH, device.GetBuiltinParamValues());
                SetupLightmaps(object.lightmapIndex, state.lightmapST, false);
            }
            // A null result leaves out this entry and also the following entries of equal state,
            // because channels keeps the null until the state changes.
            channels = object.material->SetPassWithShader(passIndex, *object.shader, cold.subShaderIndex);
            // The shadow keywords matter while the pass is being set. Clearing them right after
            // keeps them out of the next pass.
            if (lightMode == Tintcraft::kPassForwardBase)
                SetNoShadowsKeywords();
        }
        if (channels != nullptr)
            batchRenderer.Add(&renderer, object.subsetIndex, channels, node.worldMatrix, node.transformType);
    }

    // The last batch has to be drawn while the shadow textures it may sample are still held; they
    // go back to the pool below.
    batchRenderer.Flush();
    SetNoShadowsKeywords();
    ClearScissorRect(scissorWasOn, savedScissor, device);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool != nullptr)
    {
        if (mainShadowMap.texture != nullptr && mainShadowMap.texture != precomputedShadowTexture)
            pool->ReleaseTempBuffer(mainShadowMap.texture);
        for (ForwardShadowMap& shadowMap : shadowMaps)
            if (shadowMap.texture != nullptr)
                pool->ReleaseTempBuffer(shadowMap.texture);
    }
    // The entries still name textures that were given back, so the list is emptied.
    shadowMaps.resize_uninitialized(0);
    // queueEnd itself is not part of the range, hence the - 1. This draws the renderables that
    // come after the last object, or the whole range if there were no objects.
    renderables.RenderUpTo(context->queueEnd - 1);
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context->worldToCamera.GetPtr());
}

// Pairs with DeleteForwardShaderRenderLoop, which has to free with the same memory label.
ForwardShaderRenderLoop* CreateForwardShaderRenderLoop()
{
    return KORVA_NEW(ForwardShaderRenderLoop, kMemRenderer)();
}

void DeleteForwardShaderRenderLoop(ForwardShaderRenderLoop* loop)
{
    KORVA_DELETE(loop, kMemRenderer);
}

// Runs the steps in the order they depend on each other. The context's loop is reused if there is
// one, so its arrays can serve again; otherwise a loop is made for this call alone. The GPU
// section is saved first and put back at the end.
void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, bool fromDeferred, RenderTexture* precomputedShadowTexture,
    const ActiveLights& activeLights, bool linear, bool clearFirst)
{
    const int savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = opaque ? 1 : 2;
    ForwardShaderRenderLoop* loop = context.renderLoop != nullptr ? context.renderLoop->forwardLoop : nullptr;
    ForwardShaderRenderLoop* owned = nullptr;
    if (loop == nullptr)
        loop = owned = CreateForwardShaderRenderLoop();
    loop->context = &context;
    loop->objects = &objects;
    loop->Prepare(opaque, activeLights);
    loop->Sort(opaque);
    {
        ProfilerInformation& sample = opaque ? gForwardOpaqueRenderProfile : gForwardAlphaRenderProfile;
        PROFILER_AUTO(sample, context.camera);
        GfxDevice& device = GetGfxDevice();
        const char* name = opaque ? "RenderForwardOpaque.Render" : "RenderForwardAlpha.Render";
        device.BeginProfileEvent(name);
        const RenderTexture* target = context.camera->GetCurrentTargetTexture();
        // Linear rendering needs the conversion on write, except into a render texture that is not
        // sRGB, which takes the linear values as they are. With no target texture the conversion
        // is on.
        const bool sRGBWrite = linear && (target == nullptr || target->GetSRGBReadWrite());
        loop->PerformRendering(loop->mainShadowLight, precomputedShadowTexture, context.shadowCullData, fromDeferred, sRGBWrite, clearFirst);
        device.EndProfileEvent();
    }
    // The container belongs to the caller and may be gone by the time the loop is used again.
    loop->objects = nullptr;
    // owned is null if the loop came from the context, and that loop is kept.
    DeleteForwardShaderRenderLoop(owned);
    g_CurrentGPUSection = savedSection;
}

void SetObjectScale(GfxDevice& device, float lodFade, float invScale)
{
    device.SetInverseScale(invScale);
    device.GetBuiltinParamValues().SetInstanceVectorParam(kShaderInstanceVecScale, Vector4f(0.0f, 0.0f, lodFade, invScale));
    // Looked up each time: the keyword table may be rebuilt between frames.
    const ShaderKeyword lodFadeKeyword = keywords::Create("ENABLE_LOD_FADE");
    // Exactly 0.999 stands for no fade. The comparison has no tolerance, so any other value, 1.0
    // included, turns the keyword on, and the constant must reach this point unchanged.
    if (lodFade != 0.999f)
        g_ShaderKeywords.Enable(lodFadeKeyword);
    else
        g_ShaderKeywords.Disable(lodFadeKeyword);
}

// A node's list runs from its own offset to the next one. With offsets 0, 2, 5, node 1 gets begin
// 2, end 5 and so 3 lights, while a node 2 would have no end and gets an empty list. The node has
// to be an element of cullResults.nodes, as its index is found from its address.
void GetObjectLightList(const CullResults& cullResults, const VisibleNode* node, const uint32_t*& indices, uint32_t& count)
{
    indices = nullptr;
    count = 0;
    const size_t nodeIndex = (size_t)(node - cullResults.nodes.data());
    if (nodeIndex >= cullResults.nodes.size() || nodeIndex + 1 >= cullResults.perObjectLightOffsets.size())
        return;
    const uint32_t begin = cullResults.perObjectLightOffsets[nodeIndex];
    const uint32_t end = cullResults.perObjectLightOffsets[nodeIndex + 1];
    // Offsets that do not fit together give an empty list instead of a read outside the index
    // array.
    if (begin > end || end > cullResults.perObjectLightIndices.size())
        return;
    indices = cullResults.perObjectLightIndices.data() + begin;
    count = end - begin;
}

// Of the three vertex-lit modes exactly one fits a given object: kPassVertex without a lightmap,
// otherwise one of the two lightmap modes, chosen by preferRGBM. A shader that has all three is
// thus not drawn three times over.
bool IsVertexLitPassUsable(int mode, bool lightmapped, bool preferRGBM)
{
    switch (mode)
    {
        case Tintcraft::kPassAlways: return true;
        case Tintcraft::kPassVertex: return !lightmapped;
        case Tintcraft::kPassVertexLM: return lightmapped && !preferRGBM;
        case Tintcraft::kPassVertexLMRGBM: return lightmapped && preferRGBM;
        default: return false;
    }
}

CameraRenderableWalker::CameraRenderableWalker(const CullResults& cullResults, int queueStart)
    : m_CullResults(cullResults)
    , m_NextQueue(queueStart)
{
}

// Moves forward only. After a call with 2450 the next start is 2451, so a later call with 2450 or
// less does nothing and no queue is drawn twice. lower_bound also skips queues below the start of
// the range.
void CameraRenderableWalker::RenderUpTo(int queue)
{
    if (queue < m_NextQueue)
        return;
    const RenderManager::Renderables& renderables = GetRenderManager().GetRenderables();
    for (RenderManager::Renderables::const_iterator it = renderables.lower_bound(m_NextQueue); it != renderables.end() && it->first <= queue; ++it)
        it->second->RenderRenderable(m_CullResults);
    m_NextQueue = queue + 1;
}
