// The deferred lighting loop (a light pre-pass): a base pass writes normals and depth with
// per-pixel stencil bits, a lighting pass draws one shape per light into a light buffer, and a
// final pass draws the objects again combining that buffer with their materials, lightmaps and
// light probes. Objects without a deferred subshader are handed back for the forward loop.
#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"

class DeviceMVPMatricesState;
struct ActiveLight;
struct ActiveLights;
struct DeviceStencilState;
struct ShadowCullData;

// Stencil bits the base pass writes, one byte per pixel.
enum
{
    kStencilMaskDeferredObject = 0x80,
    // Neither lightmapped nor lit by light probes.
    kStencilMaskNotLightmapped = 0x40,
    kStencilMaskBeyondShadowDistance = 0x20,
    // Scratch bit of the light-volume test; the base pass never writes it.
    kStencilMaskLightVolume = 0x10,
    // Bits 0-3: the first four layers some light leaves out.
    kStencilMaskLayers = 0x0F,
    kMaxStencilLightingLayers = 4
};

// The device's codes of the states the deferred passes build by hand.
namespace prepass
{
enum
{
    kCompareLess = 2,
    kCompareEqual = 3,
    kCompareLessEqual = 4,
    kCompareGreater = 5,
    kCompareNotEqual = 6,
    kCompareAlways = 8,
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilReplace = 2,
    kStencilInvert = 5,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2
};
}

// The layers that at least one light leaves out, the first four with a stencil bit each.
struct LightingLayers
{
    // From every enabled light's culling mask (a mask of 0 counts as all layers).
    static LightingLayers FromLightMasks(const uint32_t* cullingMasks, int count);

    uint32_t lightingLayerMask = 0;
    // The stencil bit (0 to 3) of each layer's objects, or -1.
    int layerToStencil[32];
    // May exceed four; only the first four layers have bits.
    int lightLayerCount = 0;
};

// One 32-bit index into the sorted object list.
struct PrePassRenderData
{
    uint32_t index;
};

// The strict weak order of the deferred object list.
struct RenderPrePassObjectSorter
{
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// Lives for one DoPrePassRenderLoop call.
struct PrePassRenderLoop
{
    PrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects);

    RenderTexture* RenderBasePass(RenderTexture* cameraTarget, const LightingLayers& layers, RenderObjectDataContainer& forwardObjects, MinMaxAABB& receiverBounds);
    // Always leaves a light buffer in lightBuffer; the main light's screen-space shadow through
    // mainShadowMap when it had one.
    void RenderLighting(const ActiveLights& activeLights, RenderTexture* cameraTarget, TextureID depthTextureID, RenderTexture* normalsBuffer, RenderTexture*& lightBuffer,
        const Vector4f& lightFade, const LightingLayers& layers, MinMaxAABB& receiverBounds, RenderTexture** mainShadowMap);
    void RenderFinalPass(RenderTexture* cameraTarget, RenderTexture* lightBuffer, bool hdr, bool linear);

    RenderLoopContext* context;
    RenderObjectDataContainer* objects;
    BatchRenderer batchRenderer;
    dynamic_array<PrePassRenderData> renderData;
};

// Books the GPU time of one step to a profiler section, restoring the previous one after.
class PrePassGPUSection
{
public:
    explicit PrePassGPUSection(int section);
    ~PrePassGPUSection();
    PrePassGPUSection(const PrePassGPUSection&) = delete;
    PrePassGPUSection& operator=(const PrePassGPUSection&) = delete;

private:
    int m_Saved;
};

// The depth surface of the camera's target (the back buffer's without one).
RenderSurfaceHandle PrePassTargetDepthSurface(RenderTexture* cameraTarget);

// Renders the opaque objects with deferred lighting; the objects it cannot draw go to
// forwardObjects. The out-textures are registered with the camera's render loop.
void DoPrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, RenderObjectDataContainer& forwardObjects, RenderTexture*& outDepthTexture,
    RenderTexture*& outDepthNormalsTexture, RenderTexture*& outMainShadowMap, const ActiveLights& activeLights, bool linear, bool* outDepthWasCopied);

// The subshader the deferred path draws an object with, -1 for none.
int PrePassSubShaderIndex(const RenderObjectData& object);

// The built-in shaders and meshes the light pass draws with; false, with an error naming the
// first one missing, when any is absent. Loaded once and looked up again when unloaded.
bool PrepareDeferredLightPassResources();
// Forgets the cached materials and meshes (tests that destroy every shader between cases).
void CleanupDeferredLightPassResources();
