// The forward loop's shadows: the maps of its shadowed lights, the main directional light's map
// collected into a screen-space texture by drawing the receivers' collector passes in packed-key
// order, and the shader values through which passes read a shadow map.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <alloca.h>

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace
{
ProfilerInformation gCollectShadowsProfile("RenderForwardOpaque.CollectShadows", kProfilerRender);

// Compares the packed key alone, unlike the sorters of the main loop, which end in the object
// index. Records with equal keys may therefore come out of std::sort in either order.
struct CollectorKeySorter
{
    bool operator()(const CompactShadowCollectorSortData& a, const CompactShadowCollectorSortData& b) const { return a.key < b.key; }
};

// Works out only rows 2 and 3 of the transform, with the point's own w taken as 1, since the sort
// needs no x or y. Clip z 8 and w 10 give 0.8.
float ClipDepth(const Matrix4x4f& worldToClip, const Vector3f& point)
{
    const float z = worldToClip.Get(2, 0) * point.x + worldToClip.Get(2, 1) * point.y + worldToClip.Get(2, 2) * point.z + worldToClip.Get(2, 3);
    const float w = worldToClip.Get(3, 0) * point.x + worldToClip.Get(3, 1) * point.y + worldToClip.Get(3, 2) * point.z + worldToClip.Get(3, 3);
    return z / w;
}
}

// Writes device-wide and global shader values, so the values of one light stay in place until the
// next call. It has to run for a light before the passes that read its map are set.
void SetLightShadowProps(const Camera& camera, const Light& light, RenderTexture* texture, const Matrix4x4f& shadowMatrix, bool dualLightmaps)
{
    static const Tintcraft::FastPropertyName shadowMapName("_ShadowMapTexture");
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    params.SetMatrixParam(kShaderMatWorldToShadow, shadowMatrix);
    Tintcraft::g_GlobalProperties->SetTexture(shadowMapName, texture);
    // The w component holds the reciprocal of the range, so a range of 10 is stored as 0.1. For
    // other light types the parameter keeps whatever it held before.
    if (light.GetType() == kLightPoint)
        params.SetVectorParam(kShaderVecLightPositionRange, Vector4f(light.GetWorldPosition(), 1.0f / light.GetRange()));

    Vector4f fade;
    Vector4f fadeCenter;
    CalculateLightShadowFade(camera, light.GetShadowSettings().m_Strength, fade, fadeCenter);
    // Has to be sent before the dual-lightmap branch zeroes z and w: the lightmap fade keeps the
    // real values while the shadow data below gets the zeroed ones.
    params.SetVectorParam(kShaderVecLightmapFade, fade);
    // With dual lightmaps the near lightmap holds the static shadows: the map's shadows do not
    // fade out.
    if (dualLightmaps)
        fade.z = fade.w = 0.0f;
    params.SetVectorParam(kShaderVecLightShadowData, fade);
    params.SetVectorParam(kShaderVecShadowFadeCenterAndType, fadeCenter);

    // Half a texel in texture coordinates: a map 1024 wide gives 0.5 / 1024, about 0.00049. A null
    // texture or a zero size gives 0, which avoids the division and makes the four corner offsets
    // below coincide.
    const float hx = texture != nullptr && texture->GetWidth() > 0 ? 0.5f / (float)texture->GetWidth() : 0.0f;
    const float hy = texture != nullptr && texture->GetHeight() > 0 ? 0.5f / (float)texture->GetHeight() : 0.0f;
    params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowOffset0 + 0), Vector4f(-hx, -hy, 0.0f, 0.0f));
    params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowOffset0 + 1), Vector4f(hx, -hy, 0.0f, 0.0f));
    params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowOffset0 + 2), Vector4f(-hx, hy, 0.0f, 0.0f));
    params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowOffset0 + 3), Vector4f(hx, hy, 0.0f, 0.0f));
}

// The record's light must be set and its receiver bounds complete before the call, as both are
// read here. Shadow keywords are left on only after a directional map went through the collection;
// every other outcome turns them off.
void ForwardShaderRenderLoop::RenderLightShadowMaps(ForwardShadowMap& shadowMap, ShadowCameraData& cameraData, bool softShadows, bool dualLightmapsInForward,
    bool clearFirst)
{
    const ActiveLight& activeLight = *shadowMap.light;
    const Light& light = *activeLight.light;
    const LightType type = (LightType)activeLight.lightType;
    SetShadowsKeywords(type, light.GetShadows(), false, softShadows);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(context->worldToCamera.GetPtr());

    Matrix4x4f matrices[kMaxShadowCascades];
    shadowMap.texture = RenderShadowMaps(cameraData, activeLight, shadowMap.receiverBounds, false, matrices);
    // A pass that reads the map directly gets this first matrix only. The whole array is needed
    // just for the collection below, so it stays local.
    shadowMap.shadowMatrix = matrices[0];
    if (GetGraphicsCaps().hasShadowCollectorPass && shadowMap.texture != nullptr && type == kLightDirectional)
    {
        // Set again because a whole map rendering ran since the first call; the collector passes
        // must find this light's keywords whatever that rendering left behind.
        SetShadowsKeywords(type, light.GetShadows(), false, softShadows);
        // The old pointer must be overwritten: CollectShadows gives the map back to the pool on
        // success and on failure alike. After a failure the record holds null, the same as a light
        // without a map.
        shadowMap.texture = CollectShadows(shadowMap.texture, light, matrices, cameraData.splitDistances, cameraData.splitSphereCentersAndSquaredRadii, softShadows,
            dualLightmapsInForward, clearFirst);
    }
    else
        SetNoShadowsKeywords();
}

// The caller provides room for shadowReceivers.size() records. Receivers without a shader,
// material or collector pass are skipped and the rest are packed to the front, so only the
// returned number of entries is initialized.
int ForwardShaderRenderLoop::SortShadowCollectorsCompact(CompactShadowCollectorSortData* outRecords)
{
    const Matrix4x4f& worldToClip = context->camera->GetWorldToClipMatrix();
    int count = 0;
    for (const int32_t objectIndex : shadowReceivers)
    {
        const RenderObjectData& object = (*objects)[(size_t)objectIndex];
        if (object.shader == nullptr || object.material == nullptr || object.shader->GetShadowCollectorPass() == nullptr)
            continue;
        BaseRenderer& renderer = *object.visibleNode->renderer;
        renderer.RefreshTransformInfoIfDirty();
        object.material->GetProperties();
        const VisibleNode& node = *object.visibleNode;
        const uint32_t depthBits = QuantizeShadowSortDepth(ClipDepth(worldToClip, node.worldAABB.m_Center));
        CompactShadowCollectorSortData& record = outRecords[count++];
        // With the pass hash on top, receivers that can share a pass and a batch become
        // neighbours. Depth sits in the lowest bits, so it only orders receivers whose other
        // fields are equal.
        record.key = MakeShadowSortKey(object.material->GetShadowCollectorHash(), renderer.GetMeshIDSmall(), node.transformType, depthBits);
        record.objectIndex = objectIndex;
    }
    std::sort(outRecords, outRecords + count, CollectorKeySorter());
    return count;
}

// Takes over the shadow map, which the caller must not use afterwards. Returns null when no target
// could be created.
RenderTexture* ForwardShaderRenderLoop::CollectShadows(RenderTexture* shadowMap, const Light& light, const Matrix4x4f* shadowMatrices, const float* splitDistances,
    const Vector4f* splitSpheres, bool softShadows, bool dualLightmapsInForward, bool clearFirst)
{
    PROFILER_AUTO(gCollectShadowsProfile, context->camera);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("RenderForwardOpaque.CollectShadows");
    // This is a global, so both exits of the function have to put the saved value back.
    const int savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = 3;
    RenderBufferManager& pool = GetRenderBufferManager();

    const size_t receiverCount = shadowReceivers.size();
    dynamic_array<CompactShadowCollectorSortData> heapRecords(kMemTempAlloc);
    CompactShadowCollectorSortData* records;
    // A record takes 16 bytes, so 124 receivers give 124 * 16 + 15 = 1999 and fit, while 125 give
    // 2015 and go to the heap. The alloca must stay in this function, because its memory is gone
    // once the calling function returns.
    if (ShadowCollectorsFitOnStack(receiverCount))
        records = static_cast<CompactShadowCollectorSortData*>(alloca(receiverCount * sizeof(CompactShadowCollectorSortData) + 1));
    else
    {
        // Leaving the memory uninitialized is fine, because the sort step fills each record before
        // reading it and the loop below stops at its count.
        heapRecords.resize_uninitialized(receiverCount);
        records = heapRecords.data();
    }
    // May be 0 even with receivers listed. The drawing loop then does nothing and the result is
    // the cleared white texture.
    const int count = SortShadowCollectorsCompact(records);

    Camera& camera = *context->camera;
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    // The camera's own depth can serve only when it renders to a texture that has depth and is not
    // multisampled, as color and depth surfaces bound together need matching sample counts.
    bool reuseDepth = cameraTarget != nullptr && cameraTarget->GetDepthFormat() != kDepthFormatNone && cameraTarget->GetAntiAliasing() <= 1;
    // The depth surface handle is taken further down, so the target has to exist by then. If it
    // cannot be created, the collection falls back to a depth buffer of its own.
    if (reuseDepth && !cameraTarget->IsCreated() && !cameraTarget->Create())
        reuseDepth = false;

    RenderTexture* result = pool.GetTempBuffer(-1, -1, reuseDepth ? kDepthFormatNone : kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    // This exit undoes all that was begun above: the unusable target and the shadow map go back to
    // the pool, the GPU section is restored and the profile event is closed.
    if (result == nullptr || (!result->IsCreated() && !result->Create()))
    {
        if (result != nullptr)
            pool.ReleaseTempBuffer(result);
        pool.ReleaseTempBuffer(shadowMap);
        g_CurrentGPUSection = savedSection;
        device.EndProfileEvent();
        return nullptr;
    }
    if (reuseDepth)
    {
        RenderSurfaceHandle color = result->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, cameraTarget->GetDepthSurfaceHandle(), result);
    }
    else
        RenderTexture::SetActive(result);

    const float white[4] = { 1.0f, 1.0f, 1.0f, 0.0f };
    // Borrowed depth that already has the camera's contents must survive, since the receivers are
    // drawn against it, so only color is cleared. With clearFirst, or with the collection's own
    // depth buffer, depth holds nothing to keep and is cleared as well.
    if (reuseDepth && !clearFirst)
    {
        device.Clear(kGfxClearColor, white, 1.0f, 0);
        device.IgnoreNextUnresolveOnCurrentRenderTarget();
    }
    else
        device.Clear(kGfxClearAll, white, 1.0f, 0);

    camera.SetupRender(0);
    // Passes the first cascade's matrix only; the next call supplies the matrices, split distances
    // and spheres of the whole set.
    SetLightShadowProps(camera, light, shadowMap, shadowMatrices[0], dualLightmapsInForward);
    SetCascadedShadowShaderParams(shadowMatrices, splitDistances, splitSpheres);
    light.SetPropsToTintcraft(1.0f);
    device.SetViewMatrix(context->worldToCamera.GetPtr());
    device.SetInverseScale(1.0f);

    BatchRenderer batchRenderer;
    // Null when the pass could not be set up; the receivers that would use it are then skipped.
    const ChannelAssigns* channels = nullptr;
    uint64_t previousKey = 0;
    uint32_t previousHash = 0;
    for (int i = 0; i < count; ++i)
    {
        const CompactShadowCollectorSortData& record = records[i];
        const RenderObjectData& object = (*objects)[(size_t)record.objectIndex];
        const int subShaderIndex = coldData[(size_t)record.objectIndex].subShaderIndex;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        if (i == 0)
            channels = object.material->SetShadowCollectorPassWithShader(*object.shader, subShaderIndex);
        renderer.RefreshTransformInfoIfDirty();
        renderer.ApplyCustomProperties(*object.material, object.shader, subShaderIndex);
        // Depth must not split batches: two receivers that differ only in their depth bits compare
        // equal here. The mask is widened before the complement so that the key's upper bits are
        // kept.
        const uint64_t key = record.key & ~(uint64_t)kShadowSortDepthMask;
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        if ((i > 0 && hash != previousHash) || reuseDepth)
        {
            // Per-renderer values cannot share a batch; drawing over the camera's depth draws
            // each receiver on its own.
            batchRenderer.Flush();
            channels = object.material->SetShadowCollectorPassWithShader(*object.shader, subShaderIndex);
            if (channels != nullptr)
            {
                const TransformInfo& info = renderer.GetTransformInfo();
                SetupObjectMatrix(info.worldMatrix, info.transformType);
                renderer.Render(object.subsetIndex, *channels);
            }
        }
        else
        {
            // For three receivers with equal property hashes and masked keys A, A, B, the first
            // two are queued under one pass, and the third flushes them and sets its own.
            if (i > 0 && key != previousKey)
            {
                // Has to come before the new pass is set, or the queued receivers would be drawn
                // with the state of the next one.
                batchRenderer.Flush();
                channels = object.material->SetShadowCollectorPassWithShader(*object.shader, subShaderIndex);
            }
            if (channels != nullptr)
            {
                const TransformInfo& info = renderer.GetTransformInfo();
                batchRenderer.Add(&renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
            }
        }
        // Updated on both paths, so a receiver that follows an individually drawn one with equal
        // key and hash can go on with the pass set there.
        previousKey = key;
        previousHash = hash;
    }
    // The last batch is still queued when the loop ends. It must be drawn before the shadow map it
    // reads is released below.
    batchRenderer.Flush();

    pool.ReleaseTempBuffer(shadowMap);
    const ShadowSettings& settings = light.GetShadowSettings();
    // Blurs only when the light asks for soft shadows and the caller allows them. The blur may
    // hand back a different texture, so its return value replaces the result.
    if (light.GetShadows() == kShadowSoft && softShadows)
        result = BlurScreenShadowMap(result, light.GetShadows(), camera.GetFar(), settings.m_Softness, settings.m_SoftnessFade);
    g_CurrentGPUSection = savedSection;
    device.EndProfileEvent();
    return result;
}
