// The render loop driver: per-frame preparation, the gathering of draw records from the visible
// nodes and the order of the stages.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"

namespace
{
ProfilerInformation gRenderPrepareProfile("Render.Prepare", kProfilerRender);
ProfilerInformation gRenderOpaqueProfile("Render.OpaqueGeometry", kProfilerRender);

// Queues above this are drawn with the transparent geometry.
const int kLastOpaqueQueue = 2500;
const int kTransparentQueueEnd = 5000;

// A renderer scaled to zero or with a broken transform has no usable inverse scale.
bool IsFiniteScale(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// The subshader of the replacement shader for a material's shader, -1 to skip the slot.
int ReplacementSubShader(const CullResults& cullResults, Shader* materialShader)
{
    const ShaderReplaceData& replace = cullResults.shaderReplaceData;
    if (!replace.replacementTagSet)
        return 0;
    Tintcraft::IntShader* runtime = materialShader != nullptr ? materialShader->GetShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    const int value = runtime->GetTag(replace.replacementTagID, true);
    if (value < 0)
        return -1;
    return replace.replacementShader->GetSubShaderWithTagValue(replace.replacementTagID, value);
}

void GatherObjects(RenderLoop& loop, CullResults& cullResults)
{
    RenderLoopContext& context = loop.context;
    Shader* replacement = cullResults.shaderReplaceData.replacementShader;
    for (VisibleNode& node : cullResults.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        const TransformInfo& info = renderer->GetTransformInfo();
        if (!IsFiniteScale(info.invScale))
            continue;
        const Vector3f center = info.worldAABB.m_Center;
        const Matrix4x4f& view = context.worldToCamera;
        const float z = view.Get(2, 0) * center.x + view.Get(2, 1) * center.y + view.Get(2, 2) * center.z + view.Get(2, 3);
        const float baseDistance = context.sortOrthographic ? z : -SqrMagnitude(center - context.cameraPosition);
        const float sortDistance = baseDistance - renderer->GetSortingFudge();

        const int materialCount = renderer->GetMaterialCount();
        for (int slot = 0; slot < materialCount; ++slot)
        {
            Korva::Material* material = renderer->GetMaterial(slot);
            // An empty slot has no shader of its own; a replacement shader may still draw it.
            Shader* materialShader = material != nullptr ? material->GetShader() : nullptr;
            int subShaderIndex = -1;
            Shader* shader = materialShader;
            if (replacement != nullptr)
            {
                subShaderIndex = ReplacementSubShader(cullResults, materialShader);
                if (subShaderIndex < 0)
                    continue;
                shader = replacement;
            }
            Tintcraft::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
            if (runtime == nullptr)
                continue;
            const int queue = runtime->GetRenderQueue(subShaderIndex >= 0 ? subShaderIndex : shader->GetActiveSubShaderIndex());

            RenderObjectData record;
            record.material = material;
            record.queue = (int16_t)queue;
            record.subsetIndex = (int16_t)renderer->GetSubsetIndex(slot);
            record.subShaderIndex = (int16_t)subShaderIndex;
            record.materialIndex = (uint16_t)slot;
            record.lightmapIndex = renderer->GetLightmapIndex();
            record.staticBatchIndex = renderer->GetStaticBatchIndex();
            record.sortDistance = sortDistance;
            record.viewDepth = -z;
            record.visibleNode = &node;
            record.shader = shader;
            record.sortingLayer = renderer->GetRenderSortingLayer();
            record.sortingOrder = renderer->GetRenderSortingOrder();
            (queue > kLastOpaqueQueue ? loop.transparentObjects : loop.opaqueObjects).push_back(record);
        }
    }
}
}

RenderLoop::RenderLoop()
    : opaqueObjects(MemLabelId(kMemDynamicArrayId))
    , transparentObjects(MemLabelId(kMemDynamicArrayId))
    , tempBufferCount(0)
{
    context.renderLoop = this;
    for (RenderTexture*& buffer : tempBuffers)
        buffer = nullptr;
}

void RenderLoop::PrepareFrame(bool hasReplacementShader)
{
    Camera& camera = *context.camera;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    context.cameraPosition = camera.GetPosition();
    context.renderRect = camera.GetRenderRectangle();
    const int sortMode = camera.GetSortMode();
    context.sortOrthographic = sortMode == Camera::kSortOrthographic || (sortMode == Camera::kSortDefault && camera.GetOrthographic());
    context.hasReplacementShader = hasReplacementShader;
    opaqueObjects.clear();
    transparentObjects.clear();
    tempBufferCount = 0;
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    RenderLoop* loop = KORVA_NEW(RenderLoop, kMemRenderer)();
    loop->context.camera = &camera;
    return loop;
}

void DeleteRenderLoop(RenderLoop* loop)
{
    KORVA_DELETE(loop, kMemRenderer);
}

void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults)
{
    (void)renderPath;
    RenderLoopContext& context = loop.context;
    context.cullResults = &cullResults;
    Camera& camera = *context.camera;
    {
        PROFILER_AUTO(gRenderPrepareProfile, &camera);
        loop.PrepareFrame(cullResults.shaderReplaceData.replacementShader != nullptr);
        GatherObjects(loop, cullResults);
    }
    GfxDevice& device = GetGfxDevice();
    {
        // Every path draws its opaque geometry through the forward loop until the vertex-lit
        // and deferred loops exist; the camera is cleared inside this stage.
        PROFILER_AUTO(gRenderOpaqueProfile, &camera);
        device.BeginProfileEvent("Render.OpaqueGeometry");
        context.queueStart = 0;
        context.queueEnd = kLastOpaqueQueue + 1;
        DoForwardShaderRenderLoop(context, loop.opaqueObjects, true, true);
        device.EndProfileEvent();
    }
    camera.RenderSkybox();
    context.queueStart = kLastOpaqueQueue + 1;
    context.queueEnd = kTransparentQueueEnd;
    context.cullResults = nullptr;
}

void CleanupAfterRenderLoop(RenderLoop& loop)
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        for (int i = 0; i < loop.tempBufferCount; ++i)
            pool->ReleaseTempBuffer(loop.tempBuffers[i]);
    loop.tempBufferCount = 0;
    Tintcraft::ClearGrabPassFrameState();
}
