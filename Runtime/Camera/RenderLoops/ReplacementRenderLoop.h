// Drawing with a replacement shader: each material slot picks the replacement subshader whose tag
// value matches its own shader's (subshader 0 without a tag) and draws every pass of it, sorted
// by sorting layer, order, subshader and distance. No lighting, batching or state caching.
#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"

class Shader;
struct ShaderReplaceData;
struct VisibleNode;

struct RODataReplacement
{
    // Larger for nearer objects.
    float sortDistance;
    int32_t subShaderIndex;
    // Never null.
    Korva::Material* material;
    const VisibleNode* visibleNode;
    Shader* shader;
    int32_t materialIndex;
    int16_t sortingLayer;
    int16_t sortingOrder;
};

typedef dynamic_array<RODataReplacement> RenderObjectsReplacement;

// Orders positions in a record list: sorting layer, order and subshader ascending, then nearest
// first with NaN distances last; the position breaks ties.
struct ROSorterReplacement
{
    const RODataReplacement* records;
    bool operator()(uint32_t a, uint32_t b) const;
};

void RenderSceneShaderReplacement(const RenderObjectDataContainer& objects, Shader* shader, const KorvaStr& tag);
void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const KorvaStr& tag);
void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& shaderReplace);

// Appends the slot's record, or nothing when the material's shader lacks the tag or no
// replacement subshader has its value. A null material draws as the default material.
void AddReplacementObject(RenderObjectsReplacement& records, Korva::Material* material, Shader* replacement, bool noTag, int tagID, const VisibleNode* node,
    float distance, int materialIndex, int16_t sortingLayer, int16_t sortingOrder);
// Sorts and draws with the given view matrix.
void PerformRenderingReplacement(const Matrix4x4f& worldToCamera, RenderObjectsReplacement& records);
