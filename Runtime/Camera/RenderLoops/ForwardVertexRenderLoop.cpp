// The vertex-lit loop: per object its vertex-lit subshader, its vertex lights and lightmap, and
// one entry per pass of its light modes; the entries sorted and drawn through the batch
// renderer inside the render-loop bracket, with the camera renderables met on the way.
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
// A block of up to eight light pointers after its count, per object.
const size_t kVertexLightBytesPerObject = 28;

// The object has a lightmap of the scene's lightmap list to draw with.
bool HasUsableLightmap(const LightmapSettings* settings, unsigned int lightmapIndex)
{
    // The size test must come before the element is read. With three lightmaps, index 3 already
    // fails, and a negative index turned unsigned becomes huge and fails too. A slot whose texture
    // has instance ID 0 counts as no lightmap.
    return settings != nullptr && lightmapIndex < settings->GetLightmaps().size() && settings->GetLightmaps()[lightmapIndex].m_Lightmap.GetInstanceID() != 0;
}
}

// Decides whether an entry can go on with the pass and batch of the one before. Each test can only
// reject, so a field added to the state needs its own test here, or objects that differ in it
// would be merged.
bool ForwardVertexRenderState::operator==(const ForwardVertexRenderState& other) const
{
    if (this == &other)
        return true;
    if (rendererType != other.rendererType || transformType != other.transformType || material != other.material || shader != other.shader)
        return false;
    // A state without lights equals nothing but itself. The zeroed state that PerformRendering
    // starts from therefore never matches, and the first entry always sets its pass.
    if (lights == nullptr || other.lights == nullptr || lights->lightCount != other.lights->lightCount)
        return false;
    // Compares the light pointers in order, so the same lights in another order count as
    // different. Two blocks of no lights match.
    if (lights != other.lights && std::memcmp(lights->GetLights(), other.lights->GetLights(), sizeof(const ActiveLight*) * (size_t)lights->lightCount) != 0)
        return false;
    if (subShaderIndex != other.subShaderIndex || passIndex != other.passIndex)
        return false;
    // Written as a negated less-than so that a NaN counts as different. Fades of 0.5 and 0.55
    // match, while 0.5 and 0.5625 are exactly 0.0625 apart and do not.
    if (!(std::fabs(invScale - other.invScale) < 1e-6f) || !(std::fabs(lodFade - other.lodFade) < 0.0625f))
        return false;
    if (lightmapIndex != other.lightmapIndex)
        return false;
    // Compared bit by bit: 0.0 and -0.0 differ here, which costs at most an extra state change.
    if (std::memcmp(&lightmapST, &other.lightmapST, sizeof(lightmapST)) != 0)
        return false;
    return customPropertiesHash == other.customPropertiesHash;
}

// Context and objects start null and must be set before Prepare, which reads both without a check.
ForwardVertexRenderLoop::ForwardVertexRenderLoop()
    : context(nullptr)
    , objects(nullptr)
    , coldData(kMemTempAlloc)
    , lightData(kMemTempAlloc)
    , passes(kMemTempAlloc)
{
}

// Reads the objects through the loop by index, so the object list must stay as it was in Prepare
// until drawing ends.
template<bool opaque>
bool ForwardVertexRenderLoop::RenderObjectSorter<opaque>::operator()(const RPDataVLit& pa, const RPDataVLit& pb) const
{
    const RenderObjectData& a = (*loop->objects)[(size_t)pa.objectIndex];
    const RenderObjectData& b = (*loop->objects)[(size_t)pb.objectIndex];
    // The sign of the result decides, and zero passes the choice on to the keys below. The
    // first-pass flags go in as plain booleans, apart from the pass index.
    const int byLead = CompareForwardSortLead(a, b, opaque, (pa.data & kVLitPassFirstFlag) != 0, (pb.data & kVLitPassFirstFlag) != 0);
    if (byLead != 0)
        return byLead < 0;
    // Unlike the forward loop, static batches ascending and the shader no key.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex < b.staticBatchIndex;
    // The material index counts only between two objects outside static batches; inside a batch
    // the tail decides.
    if (a.staticBatchIndex == 0 && b.staticBatchIndex == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    // The masks strip the flag bits, so the tail compares bare pass numbers.
    return ForwardSortTailLess(a, b, opaque, pa.data & kVLitPassIndexMask, pb.data & kVLitPassIndexMask, pa.objectIndex, pb.objectIndex);
}

// The header only declares the operator, so both variants are instantiated here for other sources
// to link against.
template struct ForwardVertexRenderLoop::RenderObjectSorter<true>;
template struct ForwardVertexRenderLoop::RenderObjectSorter<false>;

// Builds the three lists that sorting and drawing read. Cold records run parallel to the objects,
// one for each, even for objects that are not drawn; passes hold entries only for what is drawn.
// Starting from empty lists lets a loop that is kept be prepared again.
void ForwardVertexRenderLoop::Prepare(const ActiveLights& activeLights)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool preferRGBM = caps.maxTexUnits > 2 && caps.hasLightmapDecoding;
    const uint32_t renderOptions = (uint32_t)GetCurrentRenderOptions();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const CullResults& cullResults = *context->cullResults;
    LightManager& lightManager = GetLightManager();
    const size_t count = objects->size();
    coldData.resize_uninitialized(0);
    coldData.reserve(count);
    lightData.resize_uninitialized(0);
    lightData.reserve(count * kVertexLightBytesPerObject);
    passes.resize_uninitialized(0);
    passes.reserve(count);

    for (size_t i = 0; i < count; ++i)
    {
        const RenderObjectData& object = (*objects)[i];
        const VisibleNode& node = *object.visibleNode;
        RODataVLit& cold = coldData.emplace_back();
        cold.invScale = node.invScale;
        cold.lodFade = node.lodFade;
        // The offset is taken before the light block is appended. An offset stays valid when the
        // buffer grows and moves, which a pointer would not.
        cold.lightsOffset = lightData.size();
        cold.subShaderIndex = -1;
        const uint32_t* lightIndices;
        uint32_t lightCount;
        GetObjectLightList(cullResults, object.visibleNode, lightIndices, lightCount);
        // Runs before the shader checks, so every object has a light block even if it is skipped
        // below.
        lightManager.FindVertexLightsForObject(lightData, lightIndices, lightCount, activeLights, node);

        Tintcraft::IntShader* runtime = object.shader != nullptr ? object.shader->GetShader() : nullptr;
        // The cold record keeps subshader -1 and no entry is added, so drawing never comes to this
        // object.
        if (runtime == nullptr)
            continue;
        const bool lightmapped = HasUsableLightmap(lightmaps, object.lightmapIndex);
        // A subshader already chosen for the object wins; otherwise the shader's choice for
        // lightmapped or unlit-by-lightmap objects is used. Either may be out of range, which the
        // next test catches.
        const int subShaderIndex = object.subShaderIndex != -1 ? object.subShaderIndex : runtime->m_PathSubShader[lightmapped ? 1 : 0];
        if (subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        cold.subShaderIndex = subShaderIndex;
        const Tintcraft::SubShader& subShader = runtime->GetSubShader(subShaderIndex);
        const int passCount = subShader.GetValidPassCount();

        // Counting stops at two, because the flag only needs to tell one usable pass from several.
        // It takes a loop of its own since the first entry must already carry the flag.
        int usable = 0;
        for (int p = 0; p < passCount && usable < 2; ++p)
        {
            const Tintcraft::Pass& pass = *subShader.GetPass(p);
            // The low 16 bits are options that must all be on for the pass to draw; a pass that
            // asks for none always qualifies.
            const uint32_t required = pass.GetPassOptions() & 0xFFFFu;
            if ((required & renderOptions) == required && IsVertexLitPassUsable(pass.GetLightMode(), lightmapped, preferRGBM))
                ++usable;
        }
        bool first = true;
        for (int p = 0; p < passCount; ++p)
        {
            const Tintcraft::Pass& pass = *subShader.GetPass(p);
            const uint32_t required = pass.GetPassOptions() & 0xFFFFu;
            if ((required & renderOptions) != required || !IsVertexLitPassUsable(pass.GetLightMode(), lightmapped, preferRGBM))
                continue;
            RPDataVLit& entry = passes.emplace_back();
            entry.objectIndex = (int32_t)i;
            // The first flag marks the first usable pass, which need not be pass 0. If passes 1
            // and 3 are usable, the entries are 0x30001 and 0x20003.
            entry.data = (uint32_t)p | (first ? (uint32_t)kVLitPassFirstFlag : 0u) | (usable >= 2 ? (uint32_t)kVLitPassMultiFlag : 0u);
            first = false;
        }
    }
}

void ForwardVertexRenderLoop::Sort(bool opaque)
{
    // The stage is a template argument, so it is chosen once here and not in each comparison.
    if (opaque)
        std::sort(passes.begin(), passes.end(), RenderObjectSorter<true>{ this });
    else
        std::sort(passes.begin(), passes.end(), RenderObjectSorter<false>{ this });
}

// Draws the sorted entries, so Prepare and Sort must have run. State is set on the device only
// when an entry differs from the last one set; otherwise the object joins the open batch.
void ForwardVertexRenderLoop::PerformRendering(bool sRGBWrite, bool clearFirst)
{
    BatchRenderer batchRenderer;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context->camera;
    device.SetViewMatrix(context->worldToCamera.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    // The clear comes before the render loop opens and before anything is drawn.
    if (clearFirst)
        camera.ClearNoSkybox(false);
    StartRenderLoop();
    CameraRenderableWalker renderables(*context->cullResults, context->queueStart);
    int lastQueue = context->queueStart;
    ForwardVertexRenderState previous;
    std::memset(&previous, 0, sizeof(previous));
    const ChannelAssigns* channels = nullptr;

    for (const RPDataVLit& entry : passes)
    {
        const int objectIndex = entry.objectIndex;
        const RenderObjectData& object = (*objects)[(size_t)objectIndex];
        const RODataVLit& cold = coldData[(size_t)objectIndex];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        if (object.queue > lastQueue)
        {
            // Pending batches are drawn before the loop closes, so that objects of lower queues
            // come before the renderables.
            batchRenderer.Flush();
            EndRenderLoop();
            renderables.RenderUpTo(object.queue);
            StartRenderLoop();
            lastQueue = object.queue;
        }

        const VertexLightsBlock& lights = GetLights(objectIndex);
        ForwardVertexRenderState state;
        SetObjectRenderState(state, object, cold);
        // The pass and the lights belong to the entry, so they are filled in after the state
        // shared with the object.
        state.passIndex = (int)(entry.data & kVLitPassIndexMask);
        state.lights = &lights;

        // An object outside static batches with several usable passes always starts anew, even
        // when its state equals the previous one, so it never joins the batch before it.
        const bool multiPass = renderer.GetStaticBatchIndex() == 0 && (entry.data & kVLitPassMultiFlag) != 0;
        const bool stateChange = multiPass || !(state == previous);
        if (stateChange)
        {
            // The flush has to come before any device state changes below, or the waiting objects
            // would be drawn with this entry's state. The previous state is replaced only here, so
            // small differences in fade are measured from the state that was set and cannot add up
            // along a run.
            batchRenderer.Flush();
            previous = state;
        }

        // The object's own matrix goes to the batch renderer with Add, so the device is given
        // identity.
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        SetupAmbient();
        SetObjectScale(device, cold.lodFade, cold.invScale);
        renderer.ApplyCustomProperties(*object.material, object.shader, cold.subShaderIndex);
        if (stateChange)
        {
            SetupLightmaps(object.lightmapIndex, state.lightmapST, true);
            LightManager::SetupVertexLights(lights.lightCount, lights.GetLights());
            channels = object.material->SetPassWithShader(state.passIndex, *object.shader, cold.subShaderIndex);
        }
        // Channels carry over while the state stays the same. If setting the pass gave null, every
        // entry that follows with that state is skipped too, until a change sets a pass again.
        if (channels != nullptr)
            batchRenderer.Add(&renderer, object.subsetIndex, channels, node.worldMatrix, node.transformType);
    }

    // The last batch is still waiting when the entries run out and must be drawn inside the
    // bracket.
    batchRenderer.Flush();
    EndRenderLoop();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context->worldToCamera.GetPtr());
    // The end of the queue range is exclusive: for an end of 2500 the walker is asked to go up to
    // 2499. This runs even when there are no entries, so the renderables do not depend on objects
    // being drawn.
    renderables.RenderUpTo(context->queueEnd - 1);
}

ForwardVertexRenderLoop* CreateForwardVertexRenderLoop()
{
    // Allocated under the same memory label that the delete function below passes, so the two
    // belong together.
    return KORVA_NEW(ForwardVertexRenderLoop, kMemRenderer)();
}

void DeleteForwardVertexRenderLoop(ForwardVertexRenderLoop* loop)
{
    KORVA_DELETE(loop, kMemRenderer);
}

void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, const ActiveLights& activeLights, bool linear, bool clearFirst)
{
    // The GPU section is global, so the caller's value is kept and put back after drawing.
    const int savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = opaque ? 1 : 2;
    ForwardVertexRenderLoop loop;
    loop.context = &context;
    loop.objects = &objects;
    loop.Prepare(activeLights);
    loop.Sort(opaque);
    const RenderTexture* target = context.camera->GetCurrentTargetTexture();
    // Writes are converted to sRGB only in linear rendering, and then only to the screen or to a
    // texture marked sRGB. Linear rendering into a texture without that mark writes values
    // unconverted.
    loop.PerformRendering(linear && (target == nullptr || target->GetSRGBReadWrite()), clearFirst);
    g_CurrentGPUSection = savedSection;
}
