// The forward loop: draws one list of draw records, opaque or transparent, with per-pixel
// lighting. Each object gets its block of lights, each usable pass of its subshader one small
// sortable entry; the sorted entries are drawn through the batch renderer with a cached state,
// so that consecutive objects of equal state share a batch. Shadowed lights get their maps
// rendered first; the main directional light's is collected into a screen-space texture.
#pragma once

#include <cstdint>

#include "Runtime/Camera/LightManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Math/Vector4.h"

class BaseRenderer;
class Camera;
class GfxDevice;
class Light;
class Object;
struct ActiveLight;
struct ActiveLights;
struct ShadowCameraData;
struct ShadowCullData;
struct VisibleNode;
struct ForwardLightsBlock;

// Read only while drawing; kept apart from the records the sort reads.
struct RenderObjectDataCold
{
    float invScale;
    float lodFade;
    // Where the object's ForwardLightsBlock starts in the light buffer.
    uint64_t lightsOffset;
    // The subshader actually drawn; -1 when the object is not drawn.
    int32_t subShaderIndex;
};

// One usable pass of one object: the entry the sort moves.
struct RenderPassData
{
    int32_t objectIndex;
    // Bits 0-7 pass index, 8-15 the pass's light mode, then the two flags below.
    uint32_t data;
};

enum
{
    kRenderPassIndexMask = 0xFF,
    kRenderPassLightModeShift = 8,
    kRenderPassFirstFlag = 1u << 24,
    kRenderPassMultiFlag = 1u << 25
};

// What a pass draws with; equal consecutive states set the pass once and may share a batch.
struct ForwardShaderRenderState
{
    int32_t rendererType;
    int32_t transformType;
    float invScale;
    float lodFade;
    Korva::Material* material;
    Shader* shader;
    int32_t subShaderIndex;
    int32_t lightMode;
    int32_t passIndex;
    // Null: no state yet.
    const ForwardLightsBlock* lights;
    int32_t receiveShadows;
    int32_t lightmapIndex;
    Vector4f lightmapST;
    uint32_t customPropertiesHash;

    bool operator==(const ForwardShaderRenderState& other) const;
};

// A shadowed light of the loop and its map, rendered before drawing.
struct ForwardShadowMap
{
    const ActiveLight* light = nullptr;
    // Null until rendered.
    RenderTexture* texture = nullptr;
    Matrix4x4f shadowMatrix = Matrix4x4f::identity;
    MinMaxAABB receiverBounds;
};

// The sort record of one shadow collector: pass hash, small mesh ID, transform type and
// quantized depth packed high to low.
struct CompactShadowCollectorSortData
{
    uint64_t key;
    int32_t objectIndex;
};

struct ForwardShaderRenderLoop
{
    ForwardShaderRenderLoop();

    // The orders of the two stages; both end in the object's index, so the order is total and
    // the unstable sort deterministic.
    template<bool opaque>
    struct RenderObjectSorter
    {
        const ForwardShaderRenderLoop* loop;
        bool operator()(const RenderPassData& a, const RenderPassData& b) const;
    };

    // The cold records, light blocks and pass entries of the list.
    void Prepare(bool opaque, const ActiveLights& activeLights);
    void Sort(bool opaque);
    // Lists an object inside the shadow range and grows the bounds of the lights it receives
    // shadows from.
    void AddShadowReceiver(int32_t objectIndex, const VisibleNode& node, const ForwardLightsBlock& block, bool fullForwardShadows, const ShadowCullData& shadowCullData);
    void PerformRendering(const ActiveLight* mainShadowLight, RenderTexture* precomputedShadowTexture, const ShadowCullData* shadowCullData, bool fromDeferred,
        bool sRGBWrite, bool clearFirst);

    // Renders the record's map into its texture and, for a directional light on a device that
    // collects shadows, replaces it by the screen-space shadow texture.
    void RenderLightShadowMaps(ForwardShadowMap& shadowMap, ShadowCameraData& cameraData, bool softShadows, bool dualLightmapsInForward, bool clearFirst);
    // Draws the receivers' shadow collector passes into a screen-sized texture, releasing the
    // shadow map; returns that texture (a temporary the caller releases).
    RenderTexture* CollectShadows(RenderTexture* shadowMap, const Light& light, const Matrix4x4f* shadowMatrices, const float* splitDistances,
        const Vector4f* splitSpheres, bool softShadows, bool dualLightmapsInForward, bool clearFirst);
    // The rendered map of an additive light, null when it has none.
    const ForwardShadowMap* FindShadowMap(const ActiveLight& light) const;
    // One record per receiver whose shader has a collector pass, sorted; returns their count.
    int SortShadowCollectorsCompact(CompactShadowCollectorSortData* outRecords);

    const ForwardLightsBlock& GetLights(int objectIndex) const
    {
        return *reinterpret_cast<const ForwardLightsBlock*>(lightData.data() + coldData[(size_t)objectIndex].lightsOffset);
    }

    RenderLoopContext* context;
    RenderObjectDataContainer* objects;
    dynamic_array<RenderObjectDataCold> coldData;
    LightBuffer lightData;
    dynamic_array<RenderPassData> passes;
    // The main directional light's receivers; starts empty.
    MinMaxAABB receiverBounds;
    dynamic_array<ForwardShadowMap> shadowMaps;
    // Objects inside the shadow range, for the screen-space collection.
    dynamic_array<int32_t> shadowReceivers;
    const ActiveLight* mainShadowLight;
};

// The collector sort records of this many receivers live on the stack (124 of them), larger
// lists on the heap.
inline bool ShadowCollectorsFitOnStack(size_t receiverCount)
{
    return receiverCount * sizeof(CompactShadowCollectorSortData) + 15 <= 1999;
}

// The values through which a pass reads a shadow map: the matrix and texture, the light's range
// for point lights, the fade, and the half-texel offsets of the soft filter.
void SetLightShadowProps(const Camera& camera, const Light& light, RenderTexture* texture, const Matrix4x4f& shadowMatrix, bool dualLightmaps);

ForwardShaderRenderLoop* CreateForwardShaderRenderLoop();
// Null is allowed.
void DeleteForwardShaderRenderLoop(ForwardShaderRenderLoop* loop);

// Prepares, sorts and draws the list. fromDeferred: the objects the deferred path could not
// draw, with the main light's screen-space shadow texture it made (or null).
void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, bool fromDeferred, RenderTexture* precomputedShadowTexture,
    const ActiveLights& activeLights, bool linear, bool clearFirst);

// The device's inverse scale, korva_Scale = (0, 0, LOD fade, inverse scale), and "ENABLE_LOD_FADE"
// unless the fade is 0.999, the value of an object that is not fading.
void SetObjectScale(GfxDevice& device, float lodFade, float invScale);

// The sorters' last keys before the object index: instance IDs, 0 for null.
int SortInstanceID(const Object* object);
int SortInstanceID(const Korva::Material* material);
// Inline: the sorters call these for every comparison.
// The keys both forward sorters begin with, -1 when a comes first, 0 when tied, 1 when b does:
// sorting layer, order and queue; transparent objects farthest first (NaN last); an object's
// first pass before its others (firstA, firstB); the lightmap index.
inline int CompareForwardSortLead(const RenderObjectData& a, const RenderObjectData& b, bool opaque, bool firstA, bool firstB)
{
    const int byLayer = CompareLayerOrderAndQueue(a, b);
    if (byLayer != 0)
        return byLayer;
    if (!opaque)
    {
        const int byDistance = CompareSortDistance(a.sortDistance, b.sortDistance, true);
        if (byDistance != 0)
            return byDistance;
    }
    if (firstA != firstB)
        return firstA ? -1 : 1;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex ? -1 : 1;
    return 0;
}
// The keys they end with, true when a comes first: the material's instance ID, the pass index,
// opaque objects nearest first (NaN last), then the object index.
inline bool ForwardSortTailLess(const RenderObjectData& a, const RenderObjectData& b, bool opaque, uint32_t passA, uint32_t passB, int32_t objectA, int32_t objectB)
{
    if (a.material != b.material)
    {
        const int idA = SortInstanceID(a.material);
        const int idB = SortInstanceID(b.material);
        if (idA != idB)
            return idA < idB;
    }
    if (passA != passB)
        return passA < passB;
    if (opaque)
    {
        const int byDistance = CompareSortDistance(a.sortDistance, b.sortDistance, false);
        if (byDistance != 0)
            return byDistance < 0;
    }
    return objectA < objectB;
}
// The state fields both forward loops take from an object, its cold data and its renderer alike.
template<class RenderState, class ColdData>
void SetObjectRenderState(RenderState& state, const RenderObjectData& object, const ColdData& cold);
// (1, 1, 0, 0) for a statically batched renderer (its lightmap placement is in its mesh), else
// the renderer's own lightmap tiling and offset.
Vector4f ObjectLightmapST(const BaseRenderer& renderer);
// The scene's ambient light and an object's lightmaps, nothing without the scene's settings.
void SetupAmbient();
void SetupLightmaps(unsigned int lightmapIndex, const Vector4f& lightmapST, bool vertexLit);

// The lights the culling listed for the node; none when it made no per-object lists.
void GetObjectLightList(const CullResults& cullResults, const VisibleNode* node, const uint32_t*& indices, uint32_t& count);
// Whether a pass of the light mode draws in a vertex-lit subshader: Always; Vertex without a
// lightmap; with one, VertexLM or, on devices that prefer them, VertexLMRGBM.
bool IsVertexLitPassUsable(int mode, bool lightmapped, bool preferRGBM);

// The camera renderables (projectors, halos) of a stage, drawn as the stage's objects reach
// their queues.
class CameraRenderableWalker
{
public:
    CameraRenderableWalker(const CullResults& cullResults, int queueStart);
    // Every renderable not drawn yet whose queue is at most the given one (at most queueEnd - 1
    // for the end of the stage).
    void RenderUpTo(int queue);

private:
    const CullResults& m_CullResults;
    int m_NextQueue;
};
