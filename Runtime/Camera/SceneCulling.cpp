// The frustum kernel in two passes over each group, the plane test and then the per-node test,
// both writing into the group's preallocated index list; and a camera's whole cull around it,
// in the order that lets game code run from culling change what this frame draws.
#include "Runtime/Camera/SceneCulling.h"

#include <algorithm>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/NodePlacement.h"
#include "Runtime/Camera/OcclusionCulling.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
// The nodes that pass the plane test lie scattered through their group's array, so the passes
// over them fetch each node this many entries ahead: they wait on memory once per run of
// nodes rather than once per node. A scene of a hundred thousand renderers and more is read
// from memory, not from the cache: sixteen ahead left part of that wait in place.
const int32_t kNodesAhead = 48;

PROFILER_INFORMATION(gCullSceneProfile, "Culling", kProfilerRender);
PROFILER_INFORMATION(gCullSceneObjectsProfile, "CullSceneObjects", kProfilerRender);
PROFILER_INFORMATION(gCacheTransformInfoProfile, "CacheTransformInfo.", kProfilerRender);

// Only the registry's nodes can be removed by game code while culling runs, and the registry
// keeps them in place (marked pending) until it is unblocked. The per-frame lists may even grow
// meanwhile (a receiver queueing a mesh to draw), so their node arrays are not read again.
bool IsRegistryGroup(int group)
{
    return group == kStaticRenderers || group == kDynamicRenderers;
}

// Per-frame renderers have no game object to send a message to.
bool CanReceiveCullCallback(int group)
{
    return group != kSceneIntermediate && group != kCameraIntermediate;
}

// Makes room for a visible node per listed index, group by group and in list order. The entries
// of groups with placements beside their nodes (the registry's, which stays in place until the
// cull is done) are written whole, renderer and placement, by the placement copy that ends the
// cull; the other groups' nodes may move while game code runs, so their renderers are taken
// here. With callbackNodes, also collects the listed nodes whose game objects want
// "OnWillRenderObject" (the frustum pass collects them itself).
void CollectVisibleNodes(const SceneCullingParameters& parameters, CullResults& results, dynamic_array<const SceneNode*>* callbackNodes)
{
    size_t total = 0;
    for (const IndexList& list : results.output.visible)
        total += (size_t)std::max(list.size, 0);
    const size_t first = results.nodes.size();
    results.nodes.resize_uninitialized(first + total);
    VisibleNode* entries = results.nodes.data() + first;
    for (int group = 0; group < kVisibleListCount; ++group)
    {
        const IndexList& list = results.output.visible[group];
        const SceneNode* nodes = parameters.nodeGroups[group].nodes;
        const bool writtenByCopy = parameters.nodeGroups[group].placements != nullptr;
        if (writtenByCopy && callbackNodes == nullptr)
        {
            entries += std::max(list.size, 0);
            continue;
        }
        for (int32_t i = 0; i < list.size; ++i, ++entries)
        {
            if (i + kNodesAhead < list.size)
                __builtin_prefetch(&nodes[list.indices[i + kNodesAhead]]);
            const SceneNode& node = nodes[list.indices[i]];
            if (callbackNodes != nullptr && node.needsCullCallback && CanReceiveCullCallback(group))
                callbackNodes->push_back(&node);
            if (!writtenByCopy)
                entries->renderer = node.renderer;
        }
    }
}

// Each renderer lives elsewhere on the heap: its placement is fetched well ahead, so the copies
// wait on memory once per group of renderers rather than once per renderer. A large scene's
// renderers miss the shared cache: eight ahead left most of that wait in place.
void CopyRendererPlacements(VisibleNode* nodes, size_t count)
{
    const size_t kAhead = 32;
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kAhead < count)
        {
            // The dirty flags sit just before the placement.
            const char* ahead = reinterpret_cast<const char*>(&nodes[i + kAhead].renderer->GetTransformInfo()) - 2;
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 1 + sizeof(TransformInfo));
        }
        nodes[i].renderer->RefreshTransformInfoIfDirty();
        static_cast<TransformInfo&>(nodes[i]) = nodes[i].renderer->GetTransformInfo();
        nodes[i].lodFade = 0.0f;
    }
}

// The registry keeps each renderer's placement, and the renderer it belongs to, beside its node:
// only a renderer whose placement changed since it was last worked out (moved by game code run
// from this cull, or a skinned renderer just seen) is reached through its node and read itself.
// The listed indices ascend a few entries apart, too far for the hardware to guess: each entry's
// two lines are fetched well ahead.
void CopyListedPlacements(const NodePlacement* placements, const SceneNode* sceneNodes, const int32_t* indices, size_t count, VisibleNode* nodes)
{
    const size_t kAhead = 32;
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kAhead < count)
        {
            const char* ahead = reinterpret_cast<const char*>(&placements[indices[i + kAhead]]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        const int32_t index = indices[i];
        const NodePlacement& placement = placements[index];
        VisibleNode& visible = nodes[i];
        visible.lodFade = 0.0f;
        if (placement.current != nullptr)
        {
            visible.renderer = placement.current;
            static_cast<TransformInfo&>(visible) = placement.info;
            continue;
        }
        BaseRenderer* renderer = sceneNodes[index].renderer;
        visible.renderer = renderer;
        renderer->RefreshTransformInfoIfDirty();
        static_cast<TransformInfo&>(visible) = renderer->GetTransformInfo();
    }
}

// Takes the registry nodes that became pending removals (their renderers disabled or destroyed
// by became-visible calls or "OnWillRenderObject" receivers) out of the visible lists, the
// visible nodes and the per-object light lists, keeping all three aligned.
void DropNodesRemovedDuringCallbacks(const SceneCullingParameters& parameters, CullResults& results)
{
    const bool hasLightLists = results.perObjectLightOffsets.size() == results.nodes.size() + 1;
    size_t nodeIndex = 0;
    size_t keptNodes = 0;
    uint32_t keptLights = 0;
    for (int group = 0; group < kVisibleListCount; ++group)
    {
        IndexList& list = results.output.visible[group];
        const SceneNode* nodes = parameters.nodeGroups[group].nodes;
        int32_t keptInList = 0;
        for (int32_t i = 0; i < list.size; ++i, ++nodeIndex)
        {
            const int32_t index = list.indices[i];
            if (IsRegistryGroup(group) && nodes[index].pendingRemoval)
                continue;
            list.indices[keptInList++] = index;
            if (hasLightLists)
            {
                const uint32_t begin = results.perObjectLightOffsets[nodeIndex];
                const uint32_t end = results.perObjectLightOffsets[nodeIndex + 1];
                results.perObjectLightOffsets[keptNodes] = keptLights;
                for (uint32_t light = begin; light < end; ++light)
                    results.perObjectLightIndices[keptLights++] = results.perObjectLightIndices[light];
            }
            // Every entry is written whole by the placement copy that follows, except the
            // renderers of groups without placements, taken before game code ran.
            if (parameters.nodeGroups[group].placements == nullptr)
                results.nodes[keptNodes].renderer = results.nodes[nodeIndex].renderer;
            ++keptNodes;
        }
        list.size = keptInList;
    }
    results.nodes.resize_uninitialized(keptNodes);
    if (hasLightLists)
    {
        results.perObjectLightOffsets[keptNodes] = keptLights;
        results.perObjectLightOffsets.resize_uninitialized(keptNodes + 1);
        results.perObjectLightIndices.resize_uninitialized(keptLights);
    }
}

// The plane test and then the per-node rules over one group, both writing into its list. With
// callbackNodes, the kept nodes whose game objects want "OnWillRenderObject" are collected too,
// in list order, while their nodes are at hand.
void CullGroupWithoutUmbra(const SceneCullingParameters& parameters, int group, IndexList& visible, dynamic_array<const SceneNode*>* callbackNodes)
{
    const RendererCullData& nodes = parameters.nodeGroups[group];
    visible.size = 0;
    // The list was sized to the group when the output was made.
    const int32_t count = (int32_t)std::min(nodes.size, (size_t)visible.reservedSize);
    if (count == 0)
        return;

    const int planeCount = std::clamp((int)parameters.cullingPlaneCount, 0, (int)CullingParameters::kMaxCullingPlanes);
    const int32_t passed = CollectAABBsInsidePlanes(nodes.bounds, count, parameters.cullingPlanes, planeCount, visible.indices);

    // Only the layer distance rules read a node's bounds again.
    const bool readsBounds = parameters.layerCull == kLayerCullPlanar || parameters.layerCull == kLayerCullSpherical;
    int32_t kept = 0;
    for (int32_t i = 0; i < passed; ++i)
    {
        if (i + kNodesAhead < passed)
        {
            const int32_t ahead = visible.indices[i + kNodesAhead];
            __builtin_prefetch(&nodes.nodes[ahead]);
            if (readsBounds)
                __builtin_prefetch(&nodes.bounds[ahead]);
        }
        const int32_t index = visible.indices[i];
        const SceneNode& node = nodes.nodes[index];
        if (!IsNodeVisible(node, nodes.bounds[index], parameters))
            continue;
        visible.indices[kept++] = index;
        if (callbackNodes != nullptr && node.needsCullCallback)
            callbackNodes->push_back(&node);
    }
    visible.size = kept;
}
}

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    // Layers index 32-entry tables: a layer outside 0..31 is taken modulo 32, never past them.
    const uint32_t layer = (uint32_t)node.layer & 31u;
    if ((parameters.cullingMask & (1u << layer)) == 0 || node.renderer == nullptr || node.pendingRemoval)
        return false;

    if (node.lodIndexMask != 0)
    {
        // A group index this cull has no mask for selects nothing.
        if (parameters.lodMasks == nullptr || node.lodGroupIndex >= parameters.lodGroupCount)
            return false;
        if ((node.lodIndexMask & parameters.lodMasks[node.lodGroupIndex]) == 0)
            return false;
    }

    switch (parameters.layerCull)
    {
        case kLayerCullPlanar:
        {
            const Plane layerFar(parameters.cullingPlanes[5].normal, parameters.layerCullDistances[layer]);
            return IntersectAABBPlaneBounds(bounds, &layerFar, 1);
        }
        case kLayerCullSpherical:
        {
            const float distance = parameters.layerCullDistances[layer];
            if (distance == 0.0f)
                return true;
            return SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
        }
        default:
            return true;
    }
}

void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output)
{
    for (int group = 0; group < kVisibleListCount; ++group)
        CullGroupWithoutUmbra(parameters, group, output.visible[group], nullptr);
}

void CacheTransformInfo(const SceneCullingParameters& parameters, CullResults& results)
{
    PROFILER_AUTO(gCacheTransformInfoProfile, nullptr);
    const size_t count = results.nodes.size();
    VisibleNode* nodes = results.nodes.data();
    size_t listed = 0;
    for (int group = 0; group < kVisibleListCount && listed < count; ++group)
    {
        const IndexList& list = results.output.visible[group];
        const size_t inGroup = std::min((size_t)std::max(list.size, 0), count - listed);
        const NodePlacement* placements = parameters.nodeGroups[group].placements;
        if (placements != nullptr)
            CopyListedPlacements(placements, parameters.nodeGroups[group].nodes, list.indices, inGroup, nodes + listed);
        else
            CopyRendererPlacements(nodes + listed, inGroup);
        listed += inGroup;
    }
    CopyRendererPlacements(nodes + listed, count - listed);
}

void InvokeOnWillRenderObject(const dynamic_array<const SceneNode*>& nodes)
{
    if (nodes.empty())
        return;
    Korva::Scene* scene = Korva::GetScenePtr();
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(true);
    for (const SceneNode* node : nodes)
    {
        // A receiver that destroys or disables a renderer later in the list leaves its node in
        // place, pending, with a pointer that may no longer be read.
        if (node->renderer == nullptr || node->pendingRemoval || node->renderer->GetRendererType() == kRendererIntermediate)
            continue;
        MessageData data;
        static_cast<Renderer*>(node->renderer)->SendMessageAny(kOnWillRenderObject, data);
    }
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(false);
}

void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    PROFILER_AUTO(gCullSceneProfile, nullptr);
    dynamic_array<const SceneNode*> callbackNodes(kMemTempAlloc);
    // The frustum pass has each kept node at hand: it collects the message's receivers itself.
    const bool occlusion = parameters.useOcclusionCulling;
    {
        PROFILER_AUTO(gCullSceneObjectsProfile, nullptr);
        if (occlusion)
            CullSceneWithUmbra(parameters, results.output);
        else
            for (int group = 0; group < kVisibleListCount; ++group)
                CullGroupWithoutUmbra(parameters, group, results.output.visible[group], CanReceiveCullCallback(group) ? &callbackNodes : nullptr);
    }
    CollectVisibleNodes(parameters, results, occlusion ? &callbackNodes : nullptr);
    if (parameters.cullLights)
        CullLights(parameters, results);

    // Visibility is merged before "OnWillRenderObject" is sent and placements are copied after
    // it, so that what the receivers change reaches this frame's draw. The registry stays
    // blocked until the copy is done: removals asked for by game code in between wait, their
    // nodes stay in place marked pending, and they are dropped from the result before any of
    // their renderers, which may be gone, is touched.
    Korva::Scene* scene = Korva::GetScenePtr();
    if (scene != nullptr)
    {
        scene->SetPreventAddRemoveRenderer(true);
        scene->NotifyVisible(results.output);
    }
    InvokeOnWillRenderObject(callbackNodes);
    if (scene != nullptr && scene->GetPendingRemovalCount() != 0)
        DropNodesRemovedDuringCallbacks(parameters, results);
    CacheTransformInfo(parameters, results);
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(false);
}

void CullIntermediateRenderersOnly(const SceneCullingParameters& parameters, CullResults& results)
{
    const RendererCullData& group = parameters.nodeGroups[kCameraIntermediate];
    results.nodes.reserve(results.nodes.size() + group.size);
    for (size_t i = 0; i < group.size; ++i)
    {
        if (group.nodes[i].renderer == nullptr)
            continue;
        VisibleNode visible;
        visible.renderer = group.nodes[i].renderer;
        visible.lodFade = 0.0f;
        results.nodes.push_back(visible);
    }
    CacheTransformInfo(parameters, results);
    if (parameters.cullLights)
        CullLights(parameters, results);
}
