// The vertex-lit loop of rendering path 0: every object lit by fixed-function vertex lights and
// its lightmap, no per-pixel lights and no shadows. Each usable pass of an object becomes one
// small sortable entry; the sorted entries are drawn through the batch renderer with a cached
// state, so that consecutive objects of equal state share a batch.
#pragma once

#include <cstdint>

#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Math/Vector4.h"

struct ActiveLights;

// Read only while drawing; kept apart from the records the sort reads.
struct RODataVLit
{
    float invScale;
    float lodFade;
    // Where the object's VertexLightsBlock starts in the light buffer.
    uint64_t lightsOffset;
    // The subshader drawn; -1 when the object is not drawn.
    int32_t subShaderIndex;
};

// One usable pass of one object.
struct RPDataVLit
{
    int32_t objectIndex;
    // Bits 0-7 pass index, then the two flags below.
    uint32_t data;
};

enum
{
    kVLitPassIndexMask = 0xFF,
    kVLitPassFirstFlag = 1u << 16,
    kVLitPassMultiFlag = 1u << 17
};

// What a pass draws with; equal consecutive states set the pass once and may share a batch.
struct ForwardVertexRenderState
{
    int32_t rendererType;
    int32_t transformType;
    float invScale;
    float lodFade;
    Korva::Material* material;
    Shader* shader;
    int32_t subShaderIndex;
    int32_t passIndex;
    // Null: no state yet.
    const VertexLightsBlock* lights;
    int32_t lightmapIndex;
    Vector4f lightmapST;
    uint32_t customPropertiesHash;

    bool operator==(const ForwardVertexRenderState& other) const;
};

struct ForwardVertexRenderLoop
{
    ForwardVertexRenderLoop();

    // The orders of the two stages; both end in the object's index, so the order is total and
    // the unstable sort deterministic.
    template<bool opaque>
    struct RenderObjectSorter
    {
        const ForwardVertexRenderLoop* loop;
        bool operator()(const RPDataVLit& a, const RPDataVLit& b) const;
    };

    void Prepare(const ActiveLights& activeLights);
    void Sort(bool opaque);
    void PerformRendering(bool sRGBWrite, bool clearFirst);

    const VertexLightsBlock& GetLights(int objectIndex) const
    {
        return *reinterpret_cast<const VertexLightsBlock*>(lightData.data() + coldData[(size_t)objectIndex].lightsOffset);
    }

    RenderLoopContext* context;
    RenderObjectDataContainer* objects;
    dynamic_array<RODataVLit> coldData;
    LightBuffer lightData;
    dynamic_array<RPDataVLit> passes;
};

// Heap loops for callers that keep one; the render loop driver draws with one on the stack.
ForwardVertexRenderLoop* CreateForwardVertexRenderLoop();
// Null is allowed.
void DeleteForwardVertexRenderLoop(ForwardVertexRenderLoop* loop);

void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, const ActiveLights& activeLights, bool linear, bool clearFirst);
