// The render loop driver: per-frame preparation, the gathering of draw records from the visible
// nodes and the order of the stages.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Breaks the visible nodes of a culled camera into one record per material slot and feeds the
// opaque and transparent lists to the loop of the chosen path. The shared state is the RenderLoop
// and its context: CreateRenderLoop binds the camera, PrepareFrame refreshes the rest, and
// GatherObjects fills the lists the stages read. The deferred path hands back depth textures and a
// shadow map for later calls of the same frame; on the other paths they stay null.
// CleanupAfterRenderLoop has to run before the next frame, because PrepareFrame forgets registered
// temporary textures without releasing them.
ProfilerInformation gRenderPrepareProfile("Render.Prepare", kProfilerRender);
ProfilerInformation gRenderOpaqueProfile("Render.OpaqueGeometry", kProfilerRender);
ProfilerInformation gRenderTransparentProfile("Render.TransparentGeometry", kProfilerRender);
ProfilerInformation gAAResolveProfile("Camera.AAResolve", kProfilerRender);
ProfilerInformation gFwdObjectsIntoDepthProfile("RenderPrePass.FwdObjectsIntoDepth", kProfilerRender);
ProfilerInformation gFwdObjectsIntoDepthNormalsProfile("RenderPrePass.FwdObjectsIntoDepthNormals", kProfilerRender);

// One flag shared by the loops of all cameras. It does not count, so start and end pairs cannot be
// nested: after two starts, the first end already clears it.
bool s_InsideRenderLoop = false;

// A renderer scaled to zero or with a broken transform has no usable inverse scale.
bool IsFiniteScale(float value)
{
    // Infinity and NaN are the floats whose eight exponent bits are all set. 1.0f is 0x3F800000
    // and passes; 1/0 gives 0x7F800000 and fails, as does a NaN whatever its mantissa. Testing the
    // bits also holds under compiler settings that assume NaN never occurs.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// The subshader of the replacement shader for a material's shader, -1 to skip the slot.
int ReplacementSubShader(const ShaderReplaceData& replace, Shader* materialShader)
{
    // Without a tag the replacement applies to everything through its first subshader. The
    // material's shader is not looked at, so even a material without one is drawn.
    if (!replace.replacementTagSet)
        return 0;
    Tintcraft::IntShader* runtime = materialShader != nullptr ? materialShader->GetShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    const int value = runtime->GetTag(replace.replacementTagID, true);
    if (value < 0)
        return -1;
    // The match is by tag value: the material's shader supplies the value, and the replacement
    // must have a subshader carrying the same one. A negative result makes the caller skip the
    // slot.
    return replace.replacementShader->GetSubShaderWithTagValue(replace.replacementTagID, value);
}

// Appends to the two lists without clearing them, and reads the view matrix, camera position and
// sort mode from the context, so PrepareFrame must have run for this frame.
void GatherObjects(RenderLoop& loop, CullResults& cullResults)
{
    RenderLoopContext& context = loop.context;
    const ShaderReplaceData& replace = cullResults.shaderReplaceData;
    Shader* replacement = replace.replacementShader;
    const Matrix4x4f& view = context.worldToCamera;
    for (VisibleNode& node : cullResults.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IsFiniteScale(node.invScale))
            continue;
        const Vector3f center = node.worldAABB.m_Center;
        // Only the third row of the view matrix is needed for the depth. With an identity view,
        // the camera at the origin and a center of (3, 0, -4), z is -4 and viewDepth becomes 4.
        // The sort distance is -4 in orthographic mode, else -(9 + 16) = -25. A fudge of 10 turns
        // that into -35, so the renderer sorts as if it were farther away.
        const float z = view.Get(2, 0) * center.x + view.Get(2, 1) * center.y + view.Get(2, 2) * center.z + view.Get(2, 3);
        const float baseDistance = context.sortOrthographic ? z : -SqrMagnitude(center - context.cameraPosition);
        const float sortDistance = baseDistance - renderer->GetSortingFudge();
        const int materialCount = renderer->GetMaterialCount();
        const uint16_t lightmapIndex = renderer->GetLightmapIndex();
        const int32_t staticBatchIndex = renderer->GetStaticBatchIndex();

        for (int slot = 0; slot < materialCount; ++slot)
        {
            // An empty slot still yields a record, drawn with the default material.
            Korva::Material* material = renderer->GetMaterial(slot);
            if (material == nullptr)
                material = Korva::Material::GetDefault();
            Shader* materialShader = material->GetShader();
            int subShaderIndex = -1;
            Shader* shader = materialShader;
            // The replacement decides per slot, so one renderer can keep some of its materials and
            // lose others.
            if (replacement != nullptr)
            {
                subShaderIndex = ReplacementSubShader(replace, materialShader);
                if (subShaderIndex < 0)
                    continue;
                shader = replacement;
            }
            Tintcraft::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
            if (runtime == nullptr)
                continue;
            // A queue set on the material wins over the shader's. Otherwise it comes from the
            // subshader that will be drawn: the matched one of the replacement, or the active one
            // of the material's own shader, where subShaderIndex is still -1 and cannot be used as
            // an index.
            int queue = material->GetCustomRenderQueue();
            if (queue < 0)
                queue = replacement != nullptr ? runtime->GetRenderQueue(subShaderIndex) : shader->GetShader()->GetRenderQueue(shader->GetActiveSubShaderIndex());

            RenderObjectData record;
            record.material = material;
            record.queue = (int16_t)queue;
            record.subsetIndex = (int16_t)renderer->GetSubsetIndex(slot);
            record.subShaderIndex = (int16_t)subShaderIndex;
            record.materialIndex = (uint16_t)slot;
            record.lightmapIndex = lightmapIndex;
            record.staticBatchIndex = staticBatchIndex;
            record.sortDistance = sortDistance;
            record.viewDepth = -z;
            // This is the address of the element in cullResults.nodes, not of a copy. The array
            // must not be resized or freed while the records are in use.
            record.visibleNode = &node;
            record.shader = shader;
            record.sortingLayer = renderer->GetRenderSortingLayer();
            record.sortingOrder = renderer->GetRenderSortingOrder();
            (queue > kLastOpaqueRenderQueue ? loop.transparentObjects : loop.opaqueObjects).push_back(record);
        }
    }
}

// The forward objects drawn into one of the camera's depth textures with the shader's
// "RenderType" subshaders, the camera restored afterwards.
void RenderObjectsIntoDepthTexture(Camera& camera, RenderTexture* colorTexture, bool wholeTarget, RenderObjectDataContainer& objects, Shader* shader, int restoreFlags)
{
    // A whole-target draw uses the texture with its own depth buffer. Otherwise only its color
    // surface is bound, together with the depth of the camera's current target, or of the back
    // buffer when there is none, so that the objects are tested against the depth the camera has
    // already drawn.
    if (wholeTarget)
        RenderTexture::SetActive(colorTexture);
    else
    {
        RenderSurfaceHandle color = colorTexture->GetColorSurfaceHandle();
        RenderTexture* target = camera.GetCurrentTargetTexture();
        RenderSurfaceHandle depth = target != nullptr ? target->GetDepthSurfaceHandle() : RenderSurfaceHandle(GetGfxDevice().GetBackBufferDepthSurface());
        RenderTexture::SetActive(1, &color, depth, colorTexture);
    }
    RenderSceneShaderReplacement(objects, shader, KorvaStr("RenderType"));
    // The calls above changed the active render target, so the camera's own setup has to be
    // applied again before anything else is drawn.
    camera.SetupRender(restoreFlags);
}
}

RenderLoop::RenderLoop()
    : opaqueObjects(MemLabelId(kMemDynamicArrayId))
    , transparentObjects(MemLabelId(kMemDynamicArrayId))
    , tempBufferCount(0)
    , forwardLoop(CreateForwardShaderRenderLoop())
{
    // Lets code that receives only the context reach the loop that owns it. The pointer stays
    // right because the loop cannot be copied.
    context.renderLoop = this;
    for (RenderTexture*& buffer : tempBuffers)
        buffer = nullptr;
}

RenderLoop::~RenderLoop()
{
    DeleteForwardShaderRenderLoop(forwardLoop);
}

void RenderLoop::PrepareFrame(bool hasReplacementShader)
{
    Camera& camera = *context.camera;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    context.cameraPosition = camera.GetPosition();
    context.renderRect = camera.GetRenderRectangle();
    const int sortMode = camera.GetSortMode();
    // The default mode follows the projection, while an explicit orthographic mode sorts by depth
    // even for a perspective camera.
    context.sortOrthographic = sortMode == Camera::kSortOrthographic || (sortMode == Camera::kSortDefault && camera.GetOrthographic());
    context.hasReplacementShader = hasReplacementShader;
    opaqueObjects.clear();
    transparentObjects.clear();
    // Only the count is reset. Textures still registered here would never go back to the pool.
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
    // The memory label must be the one CreateRenderLoop allocated with.
    KORVA_DELETE(loop, kMemRenderer);
}

void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults)
{
    RenderLoopContext& context = loop.context;
    context.cullResults = &cullResults;
    context.shadowCullData = cullResults.shadowCullData;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    // Kept so that the state found on entry can be put back after the last stage.
    const bool wireframe = device.GetWireframe();
    {
        PROFILER_AUTO(gRenderPrepareProfile, &camera);
        loop.PrepareFrame(cullResults.shaderReplaceData.replacementShader != nullptr);
        GatherObjects(loop, cullResults);
    }
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const ActiveLights& lights = cullResults.activeLights;
    // Made by the deferred path; the forward objects drawn after it add to them.
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    RenderTexture* mainShadowMap = nullptr;

    {
        PROFILER_AUTO(gRenderOpaqueProfile, &camera);
        // The profiler sample ends with its scope, but the device event does not: each begin needs
        // its own end on every way out of the block.
        device.BeginProfileEvent("Render.OpaqueGeometry");
        // The range is half-open, so queue 2500 still belongs to this stage and 2501 is the first
        // of the transparent one. This matches the split made in GatherObjects.
        context.queueStart = 0;
        context.queueEnd = kLastOpaqueRenderQueue + 1;
        if (renderPath == kRenderPathPrePass)
        {
            // Receives the opaque objects the deferred path leaves to forward drawing. The extra
            // parentheses matter: without them the line would declare a function instead of a
            // container.
            RenderObjectDataContainer forwardObjects((MemLabelId(kMemDynamicArrayId)));
            bool depthWasCopied = false;
            DoPrePassRenderLoop(context, loop.opaqueObjects, forwardObjects, depthTexture, depthNormalsTexture, mainShadowMap, lights, linear, &depthWasCopied);
            if (!forwardObjects.empty())
            {
                DoForwardShaderRenderLoop(context, forwardObjects, true, true, mainShadowMap, lights, linear, false);
                // The depth pass is skipped for these objects, so at most the depth-normals
                // texture is drawn into here.
                UpdateCameraDepthTextures(camera, depthTexture, depthNormalsTexture, forwardObjects, depthWasCopied, true, true);
            }
        }
        else if (renderPath == kRenderPathVertex)
            DoForwardVertexRenderLoop(context, loop.opaqueObjects, true, lights, linear, true);
        else
            DoForwardShaderRenderLoop(context, loop.opaqueObjects, true, false, nullptr, lights, linear, true);
        device.EndProfileEvent();
    }

    // In linear color space the sky's output must be encoded to sRGB when written. The switch goes
    // off again right after, so that later draws do not inherit it.
    device.SetSRGBWrite(linear);
    camera.RenderSkybox();
    device.SetSRGBWrite(false);

    // Runs before the transparent stage because it may move the camera to another target, which
    // the transparent objects must then be drawn into.
    RenderImageFilters(loop, camera.GetTargetTexture(), true);

    {
        PROFILER_AUTO(gRenderTransparentProfile, &camera);
        device.BeginProfileEvent("Render.TransparentGeometry");
        context.queueStart = kLastOpaqueRenderQueue + 1;
        context.queueEnd = kRenderQueueEnd;
        // Transparent objects of the deferred path go through the forward loop as well.
        if (renderPath == kRenderPathVertex)
            DoForwardVertexRenderLoop(context, loop.transparentObjects, false, lights, linear, false);
        else
            DoForwardShaderRenderLoop(context, loop.transparentObjects, false, false, nullptr, lights, linear, false);
        // Only the deferred path makes depth textures that forward objects must be added to.
        UpdateCameraDepthTextures(camera, depthTexture, depthNormalsTexture, loop.transparentObjects, false, false, false);
        device.EndProfileEvent();
    }

    // The culling results belong to the caller and may be gone after the return. The records
    // remain in the lists until the next PrepareFrame, but their node pointers are good only as
    // long as those results are.
    context.cullResults = nullptr;
    context.shadowCullData = nullptr;
    device.SetWireframe(wireframe);
}

void RenderImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaque)
{
    Camera& camera = *loop.context.camera;
    ImageFilters& filters = loop.imageFilters;
    const bool needsRT = camera.CalculateNeedsToRenderIntoRT();
    const bool usesScreen = !filters.IsEmpty() && camera.GetUsesScreenForCompositing(needsRT);
    GfxDevice& device = GetGfxDevice();
    if (usesScreen)
    {
        // The camera drew into the multisampled back buffer: its pixels become the chain's source.
        RenderTexture* source = afterOpaque ? filters.GetTargetBeforeOpaque() : filters.GetTargetAfterOpaque(needsRT, true);
        if (source != nullptr)
        {
            PROFILER_AUTO(gAAResolveProfile, &camera);
            device.BeginProfileEvent("Camera.AAResolve");
            // The section is a global, so it is saved and put back to keep later work from being
            // counted under this one.
            const int savedSection = g_CurrentGPUSection;
            g_CurrentGPUSection = 6;
            device.IgnoreNextUnresolveOnCurrentRenderTarget();
            // The camera may cover just a part of the back buffer, so the grab is limited to its
            // own rectangle.
            int viewport[4];
            RectfToViewport(camera.GetCameraRect(false), viewport);
            source->GrabPixels(viewport[0], viewport[1], viewport[2], viewport[3]);
            source->CorrectVerticalTexelSize(false);
            g_CurrentGPUSection = savedSection;
            device.EndProfileEvent();
        }
    }
    filters.DoRender(targetTexture, needsRT, afterOpaque, usesScreen, camera.GetUsingHDR());
    // Without targets of its own the chain ran nothing, and the camera keeps drawing where it was.
    RenderTexture* afterOpaqueTarget = filters.GetTargetAfterOpaque(needsRT, false);
    // Only the opaque-only list redirects the camera, since more drawing follows it. When the
    // chain works from the screen, the camera stays on the back buffer.
    if (afterOpaque && !usesScreen && afterOpaqueTarget != nullptr)
        camera.SetCurrentTargetTexture(afterOpaqueTarget);
}

void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture, RenderObjectDataContainer& objects,
    bool depthWasCopied, bool skipDepth, bool fromOpaqueStage)
{
    // The depth texture decides for both: without it the depth-normals texture is not touched
    // either.
    if (depthTexture == nullptr || objects.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const int restoreFlags = fromOpaqueStage ? 2 : 18;
    const int mode = camera.GetDepthTextureMode();
    Shader* depthShader = Camera::GetCameraDepthTextureShader();
    if (!skipDepth && GetGraphicsCaps().hasNativeDepthTexture && (mode & Camera::kDepthTextureDepth) != 0 && depthShader != nullptr)
    {
        PROFILER_AUTO(gFwdObjectsIntoDepthProfile, &camera);
        device.BeginProfileEvent("RenderPrePass.FwdObjectsIntoDepth");
        RenderObjectsIntoDepthTexture(camera, depthTexture, depthWasCopied, objects, depthShader, restoreFlags);
        device.EndProfileEvent();
    }
    Shader* normalsShader = Camera::GetCameraDepthNormalsTextureShader();
    // Independent of the depth pass above: this one ignores skipDepth and runs even when the first
    // was left out.
    if (depthNormalsTexture != nullptr && (mode & Camera::kDepthTextureDepthNormals) != 0 && normalsShader != nullptr)
    {
        PROFILER_AUTO(gFwdObjectsIntoDepthNormalsProfile, &camera);
        device.BeginProfileEvent("RenderPrePass.FwdObjectsIntoDepthNormals");
        RenderObjectsIntoDepthTexture(camera, depthNormalsTexture, false, objects, normalsShader, restoreFlags);
        device.EndProfileEvent();
    }
}

bool AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture)
{
    if (loop == nullptr || texture == nullptr)
        return false;
    // With a limit of 8, the eighth texture takes index 7 and the ninth is refused before anything
    // is written.
    if (loop->tempBufferCount >= RenderLoop::kMaxTempBuffers)
    {
        ErrorString(Format("A camera registered more than %d temporary render textures in one frame; the caller keeps the last one", (int)RenderLoop::kMaxTempBuffers));
        return false;
    }
    loop->tempBuffers[loop->tempBufferCount++] = texture;
    return true;
}

void CleanupAfterRenderLoop(RenderLoop& loop)
{
    // The pool can be absent, in which case nothing is released. The count is cleared regardless,
    // so a second call releases nothing twice.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        for (int i = 0; i < loop.tempBufferCount; ++i)
            pool->ReleaseTempBuffer(loop.tempBuffers[i]);
    loop.tempBufferCount = 0;
    Tintcraft::ClearGrabPassFrameState();
}

void StartRenderLoop()
{
    s_InsideRenderLoop = true;
}

void EndRenderLoop()
{
    s_InsideRenderLoop = false;
}

bool IsInsideRenderLoop()
{
    return s_InsideRenderLoop;
}
