// The render loop every camera owns: it turns the visible renderers of a cull into per-material
// draw records, opaque and transparent, and runs a frame's stages in order. So far the opaque
// stage goes through the forward loop for every path and the sky follows it; transparent
// geometry, lighting and image effects come with the full loops.
#pragma once

#include <cstdint>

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
struct RenderLoop;
struct VisibleNode;

// What every path reads of the frame being rendered.
struct RenderLoopContext
{
    Camera* camera = nullptr;
    // Null outside DoRenderLoop.
    CullResults* cullResults = nullptr;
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
    uint16_t lightmapIndex;
    int32_t staticBatchIndex;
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

    // The per-frame context fields; the object lists and temporary buffers emptied.
    void PrepareFrame(bool hasReplacementShader);

    RenderLoopContext context;
    RenderObjectDataContainer opaqueObjects;
    RenderObjectDataContainer transparentObjects;
    RenderTexture* tempBuffers[kMaxTempBuffers];
    int tempBufferCount;
};

RenderLoop* CreateRenderLoop(Camera& camera);
// Null is allowed.
void DeleteRenderLoop(RenderLoop* loop);
// Renders one culled camera along the path it resolved (0 vertex lit, 1 forward, 2 deferred).
void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults);
// Returns the frame's temporary textures to the pool and forgets the frame's grab passes.
void CleanupAfterRenderLoop(RenderLoop& loop);
