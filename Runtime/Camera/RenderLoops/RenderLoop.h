// The render loop every camera owns: it turns the visible renderers of a cull into per-material
// draw records, opaque (queues up to 2500) and transparent, and runs a frame's stages in order:
// opaque geometry through the camera's path, the sky, the opaque-only image effects, transparent
// geometry and the forward objects' share of the camera depth textures.
#pragma once

#include <cstdint>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Camera;
namespace Korva
{
class Material;
}
class RenderTexture;
class Shader;
struct CullResults;
struct ForwardShaderRenderLoop;
struct ShadowCullData;
struct RenderLoop;
struct VisibleNode;

// Queues up to this one are drawn with the opaque geometry, the ones above with the transparent.
enum
{
    kLastOpaqueRenderQueue = 2500,
    kRenderQueueEnd = 5000
};

// What every path reads of the frame being rendered.
struct RenderLoopContext
{
    Camera* camera = nullptr;
    // Null outside DoRenderLoop.
    CullResults* cullResults = nullptr;
    // The shadow culling data held in cullResults; null outside DoRenderLoop.
    ShadowCullData* shadowCullData = nullptr;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    Rectf renderRect;
    Vector3f cameraPosition = Vector3f::zero;
    // By view-space depth, else by squared distance to the camera.
    bool sortOrthographic = false;
    bool hasReplacementShader = false;
    // The half-open render-queue range of the stage being drawn.
    int32_t queueStart = 0;
    int32_t queueEnd = 0;
    RenderLoop* renderLoop = nullptr;
};

// One visible renderer with one of its materials; the pointers hold for the frame only.
struct RenderObjectData
{
    Korva::Material* material;
    int16_t queue;
    int16_t subsetIndex;
    // -1 without a replacement shader.
    int16_t subShaderIndex;
    uint16_t materialIndex;
    // 255 none, 254 lit through a terrain.
    uint16_t lightmapIndex;
    int32_t staticBatchIndex;
    // Larger for nearer objects: the view-space z, or minus the squared distance to the camera.
    float sortDistance;
    float viewDepth;
    VisibleNode* visibleNode;
    // The replacement shader when there is one, else the material's.
    Shader* shader;
    int16_t sortingLayer;
    int16_t sortingOrder;
};

typedef dynamic_array<RenderObjectData> RenderObjectDataContainer;

struct RenderLoop
{
    enum { kMaxTempBuffers = 8 };

    RenderLoop();
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // The per-frame context fields; the object lists and temporary buffers emptied.
    void PrepareFrame(bool hasReplacementShader);

    RenderLoopContext context;
    // Keep their capacity from frame to frame.
    RenderObjectDataContainer opaqueObjects;
    RenderObjectDataContainer transparentObjects;
    // The camera's image effects and the targets they work on.
    ImageFilters imageFilters;
    RenderTexture* tempBuffers[kMaxTempBuffers];
    int tempBufferCount;
    // The forward loop's working arrays, kept between frames so that a frame allocates nothing.
    ForwardShaderRenderLoop* forwardLoop;
};

RenderLoop* CreateRenderLoop(Camera& camera);
// Null is allowed.
void DeleteRenderLoop(RenderLoop* loop);
// Renders one culled camera along the path it resolved (0 vertex lit, 1 forward, 2 deferred).
void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults);
inline ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return loop.imageFilters;
}
inline const ImageFilters& GetRenderLoopImageFilters(const RenderLoop& loop)
{
    return loop.imageFilters;
}
// One of the camera's two image-effect lists: the opaque-only one or the final one.
void RenderImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaque);
// Draws forward-drawn objects into the depth textures the deferred path made; nothing without a
// depth texture or objects.
void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture, RenderObjectDataContainer& objects,
    bool depthWasCopied, bool skipDepth, bool fromOpaqueStage);
// Keeps a temporary texture until CleanupAfterRenderLoop. False, with an error, when the frame
// has registered kMaxTempBuffers already: the caller still owns the texture then.
bool AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture);
// Returns the frame's temporary textures to the pool and forgets the frame's grab passes.
void CleanupAfterRenderLoop(RenderLoop& loop);

// Set while the vertex-lit loop draws.
void StartRenderLoop();
void EndRenderLoop();
bool IsInsideRenderLoop();

// The first keys of every stage sorter: sorting layer, sorting order, queue. -1 when a comes
// first, 0 when tied, 1 when b does.
inline int CompareLayerOrderAndQueue(const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer ? -1 : 1;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder ? -1 : 1;
    if (a.queue != b.queue)
        return a.queue < b.queue ? -1 : 1;
    return 0;
}

// The distance order of the sorters: -1 when a comes first, 0 when tied, 1 when b does. NaN
// comes after every number in either direction, so the order stays strict and weak.
inline int CompareSortDistance(float a, float b, bool ascending)
{
    const bool aIsNaN = a != a;
    const bool bIsNaN = b != b;
    if (aIsNaN || bIsNaN)
        return aIsNaN == bIsNaN ? 0 : (aIsNaN ? 1 : -1);
    if (a == b)
        return 0;
    return (a < b) == ascending ? -1 : 1;
}
