// What one camera's cull produces and keeps for its render: a visible-index list per node group,
// the visible nodes group by group, the active lights with the per-object light lists and shadow
// records, this camera's LOD masks and fades, the terrain trees handed to it, the shadow culling
// set-up and the replacement shader of the render. Built fresh for every camera render.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Geometry/AABB.h"

class Shader;
struct ShadowCullData;

namespace Umbra
{
class IndexList;
class OcclusionBuffer;
class Tome;
class Visibility;
}

// Node indices of one group; the storage is sized once and never grows.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t reservedSize = 0;
};

// Room for reservedSize indices (temporary memory), size 0.
void InitIndexList(IndexList& list, int32_t reservedSize);
void DestroyIndexList(IndexList& list);

struct CullingOutput
{
    IndexList visible[kVisibleListCount];
    // The occlusion kit's visibility record; null without occlusion data.
    Umbra::Visibility* umbraVisibility = nullptr;
};

// List g gets room for the nodes of group g.
void CreateCullingOutput(const RendererCullData groups[kVisibleListCount], CullingOutput& output);
void DestroyCullingOutput(CullingOutput& output);

struct UmbraTomeData
{
    const Umbra::Tome* tome = nullptr;
};

// A visible renderer with its placement as it was when the cull ended, after the
// "OnWillRenderObject" receivers ran.
struct VisibleNode : TransformInfo
{
    BaseRenderer* renderer = nullptr;
    // Culling always stores 0: no renderer draws LOD cross-fades.
    float lodFade = 0.0f;
};

struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
};

struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // The five index lists for these groups; the occlusion record comes with the occlusion data.
    // The record's objects list is the static list's own buffer: the kit writes straight into it.
    void Init(const UmbraTomeData& tome, const RendererCullData groups[kVisibleListCount]);

    CullingOutput output;
    dynamic_array<VisibleNode> nodes;
    ActiveLights activeLights;
    // Node i's lights are perObjectLightIndices[perObjectLightOffsets[i] .. perObjectLightOffsets[i + 1]).
    dynamic_array<uint32_t> perObjectLightIndices;
    dynamic_array<uint32_t> perObjectLightOffsets;
    // Reserved before the first record is added: active lights point into it.
    dynamic_array<ShadowedLight> shadowedLights;
    SceneCullingParameters sceneCullParameters;
    dynamic_array<uint8_t> lodMaskStorage;
    dynamic_array<float> lodFadeStorage;
    dynamic_array<SceneNode> treeSceneNodes;
    dynamic_array<AABB> treeBoundingBoxes;
    // Owned (temporary memory); made by the camera when it culls lights.
    ShadowCullData* shadowCullData = nullptr;
    ShaderReplaceData shaderReplaceData;

    // What the occlusion record is made of (temporary memory), with the data only.
    Umbra::IndexList* umbraObjects = nullptr;
    Umbra::OcclusionBuffer* umbraOcclusionBuffer = nullptr;
    Umbra::IndexList* umbraClusters = nullptr;
    int32_t* umbraClusterBuffer = nullptr;

private:
    void DestroyUmbraRecords();
};
