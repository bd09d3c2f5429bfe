// Korva::Scene: the one registry of every renderer that culling walks. Each registered renderer
// owns one scene node, one world box and one copy of its placement in parallel arrays,
// addressed by its SceneHandle; the registry turns culling results into became-visible and
// became-invisible calls, queues bounds refreshes, and holds the scene-wide per-frame
// renderers. While culling runs game code it refuses additions and defers removals.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/NodePlacement.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"

class BaseRenderer;
class Renderer;
class SceneSettings;
struct CullingOutput;
struct RendererCullData;

namespace Umbra
{
class QueryExt;
class Tome;
}

namespace Korva
{
class Scene
{
public:
    // The visibility byte each node keeps across frames.
    enum
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleCalled = 4
    };

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static void InitializeClass();
    static void CleanupClass();

    // The new handle; -1 (nothing added) while game code runs from culling.
    SceneHandle AddRenderer(Renderer* renderer);
    // Appends a node without checking the blocking counter; the handle is the old node count.
    SceneHandle AddRendererInternal(Renderer* renderer, int layer, const AABB& bounds);
    // The renderer the node held; null (with an error) for an invalid handle. While blocked the
    // removal is deferred and the node marked pending.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    // Nests: true adds one to the blocking counter, false takes one off. Removals deferred while
    // it was non-zero are carried out as soon as it is zero again.
    void SetPreventAddRemoveRenderer(bool prevent);
    bool IsPreventAddRemoveRenderer() const { return m_PreventAddRemoveCount != 0; }

    // Merges one culling output (a camera's or a shadow caster cull's) into this frame's
    // visibility and tells renderers that just became visible.
    void NotifyVisible(const CullingOutput& output);
    // Closes a frame: renderers seen last frame and not since are told, and the bytes age.
    void NotifyInvisible();
    // Writes the current world bounds of every node queued for a refresh.
    void RecalculateDirtyBounds();

    // Bracket each on-screen camera: the first rebuilds the occlusion set-up when asked to, the
    // second carries out removals still deferred.
    void BeginCameraRender();
    void EndCameraRender();
    // Without occlusion data every node is dynamic. The occlusion set-up makes node i the node of
    // the data's object i (a placeholder where no loaded renderer answers for it), builds the
    // query and binds the scene's portals to their gates.
    void InitializeUmbra();
    // Forgets the data, drops the placeholders and leaves every node dynamic.
    void CleanupUmbra();
    void CleanupPVSAndRequestRebuild();
    bool IsOcclusionRebuildRequested() const { return m_RebuildOcclusionRequested; }
    // Opens or closes a gate of the occlusion query; ignored without one.
    void SetOcclusionPortalEnabled(uint32_t gate, bool open);

    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

    // The owner of a node reads and rewrites it; the handle must be one the registry gave out.
    SceneNode& GetRendererNode(SceneHandle handle) { return m_Nodes[(size_t)handle]; }
    const AABB& GetRendererAABB(SceneHandle handle) const { return m_BoundingBoxes[(size_t)handle]; }
    void SetRendererAABB(SceneHandle handle, const AABB& bounds) { m_BoundingBoxes[(size_t)handle] = bounds; }
    // Queues the node's bounds for the next refresh, once.
    void SetDirtyBounds(SceneHandle handle);
    // The renderer tells its node when its placement goes out of date and when it has been
    // recomputed; culling copies the visible nodes' placements from here.
    void SetPlacementStale(SceneHandle handle);
    void SetPlacement(SceneHandle handle, const TransformInfo& placement);
    uint8_t GetVisibilityBits(SceneHandle handle) const { return m_VisibilityBits[(size_t)handle]; }

    // Views for culling.
    size_t GetNodeCount() const { return m_Nodes.size(); }
    // The occlusion data's object count; 0 without occlusion data.
    size_t GetStaticObjectCount() const { return m_StaticObjectCount; }
    size_t GetDynamicObjectCount() const { return m_Nodes.size() - GetStaticObjectCount(); }
    size_t GetIntermediateObjectCount() const { return m_IntermediateRenderers.GetRendererCount(); }
    const SceneNode* GetStaticSceneNodes() const { return m_Nodes.data(); }
    const AABB* GetStaticBoundingBoxes() const { return m_BoundingBoxes.data(); }
    const SceneNode* GetDynamicSceneNodes() const { return m_Nodes.data() + GetStaticObjectCount(); }
    const AABB* GetDynamicBoundingBoxes() const { return m_BoundingBoxes.data() + GetStaticObjectCount(); }
    // The static and the dynamic group as a camera hands them to culling.
    RendererCullData GetStaticCullData() const;
    RendererCullData GetDynamicCullData() const;
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }

    IntermediateRenderers m_IntermediateRenderers;
    // The occlusion objects, present together once the set-up found occlusion data. The data
    // belongs to the scene's SceneSettings.
    Umbra::QueryExt* m_OcclusionQuery;
    uint8_t* m_GateStates;
    const Umbra::Tome* m_OcclusionData;

private:
    void SwapNodes(size_t a, size_t b);
    void BindPortalsToGates(const SceneSettings& settings);

    bool IsValidHandle(SceneHandle handle) const { return handle >= 0 && (size_t)handle < m_Nodes.size(); }
    BaseRenderer* RemoveRendererNow(SceneHandle handle);
    void CarryOutPendingRemovals();

    dynamic_array<int32_t> m_PendingRemovals;
    // The nodes from first on, as culling takes a group.
    RendererCullData GetCullData(size_t first, size_t count) const;

    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_BoundingBoxes;
    dynamic_array<uint8_t> m_VisibilityBits;
    dynamic_array<NodePlacement> m_Placements;
    dynamic_array<int32_t> m_DirtyBounds;
    size_t m_StaticObjectCount;
    int32_t m_PreventAddRemoveCount;
    bool m_RebuildOcclusionRequested;
};

Scene& GetScene();
// Null before the class is initialised and after it is cleaned up.
Scene* GetScenePtr();
}
