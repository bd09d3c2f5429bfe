// The renderer registry: adding and removing nodes (deferred while game code runs from
// culling), the frame-to-frame visibility bytes and their notifications, and the queue of
// nodes whose bounds must be refreshed before the next cull.
#include "Runtime/Camera/Scene.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
Korva::Scene* gScene = nullptr;
}

namespace Korva
{

Scene::Scene()
    : m_PendingRemovals(kMemDynamicArray)
    , m_Nodes(kMemDynamicArray)
    , m_BoundingBoxes(kMemDynamicArray)
    , m_VisibilityBits(kMemDynamicArray)
    , m_DirtyBounds(kMemDynamicArray)
    , m_PreventAddRemoveCount(0)
    , m_RebuildOcclusionRequested(false)
{
}

Scene::~Scene()
{
    m_IntermediateRenderers.Clear(0);
}

void Scene::InitializeClass()
{
    if (gScene == nullptr)
        gScene = KORVA_NEW(Scene, kMemRenderer)();
}

void Scene::CleanupClass()
{
    if (gScene == nullptr)
        return;
    gScene->CleanupUmbra();
    KORVA_DELETE(gScene, kMemRenderer);
}

SceneHandle Scene::AddRenderer(Renderer* renderer)
{
    if (m_PreventAddRemoveCount != 0 || renderer == nullptr)
        return kInvalidSceneHandle;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    return AddRendererInternal(renderer, renderer->GetLayer(), bounds);
}

SceneHandle Scene::AddRendererInternal(Renderer* renderer, int layer, const AABB& bounds)
{
    const SceneHandle handle = (SceneHandle)m_Nodes.size();
    m_Nodes.push_back(SceneNode(renderer, layer));
    m_BoundingBoxes.push_back(bounds);
    m_VisibilityBits.push_back(0);
    return handle;
}

BaseRenderer* Scene::RemoveRenderer(SceneHandle handle)
{
    if (!IsValidHandle(handle))
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    if (m_PreventAddRemoveCount != 0)
    {
        // The node keeps its place (and its renderer pointer, which may soon dangle) until the
        // game code is done; nothing dereferences a pending node's renderer meanwhile.
        SceneNode& node = m_Nodes[(size_t)handle];
        if (!node.pendingRemoval)
        {
            node.pendingRemoval = true;
            m_PendingRemovals.push_back(handle);
        }
        return node.renderer;
    }
    return RemoveRendererNow(handle);
}

BaseRenderer* Scene::RemoveRendererNow(SceneHandle handle)
{
    const size_t index = (size_t)handle;
    BaseRenderer* removed = m_Nodes[index].renderer;
    if (index < GetStaticObjectCount())
    {
        // Static slots stay, so that the occlusion data's object indices remain node indices.
        SceneNode& node = m_Nodes[index];
        node.renderer = nullptr;
        node.dirtyBounds = false;
        node.pendingRemoval = false;
        m_VisibilityBits[index] = 0;
        return removed;
    }

    const size_t last = m_Nodes.size() - 1;
    if (last != index)
    {
        m_Nodes[index] = m_Nodes[last];
        m_BoundingBoxes[index] = m_BoundingBoxes[last];
        // The moved node counts as seen this frame: a notification due for it is delayed a
        // frame rather than lost.
        m_VisibilityBits[index] = m_VisibilityBits[last] != 0 ? kVisibleThisFrame : 0;
        // Its entry under the old index lies beyond the end from now on and is skipped.
        if (m_Nodes[index].dirtyBounds)
            m_DirtyBounds.push_back(handle);
        if (m_Nodes[index].renderer != nullptr)
            static_cast<Renderer*>(m_Nodes[index].renderer)->NotifySceneHandleChange(handle);
    }
    m_Nodes.resize_uninitialized(last);
    m_BoundingBoxes.resize_uninitialized(last);
    m_VisibilityBits.resize_uninitialized(last);
    return removed;
}

void Scene::SetPreventAddRemoveRenderer(bool prevent)
{
    if (prevent)
    {
        ++m_PreventAddRemoveCount;
        return;
    }
    if (m_PreventAddRemoveCount == 0)
    {
        AssertMsg(false, "SetPreventAddRemoveRenderer(false) without a matching SetPreventAddRemoveRenderer(true)");
        return;
    }
    // Carried out at once, not at the end of the camera: a removal asked for during an
    // off-screen camera, a shadow cull or a script render must not wait for the next on-screen
    // camera while its node points at a renderer that may be gone.
    if (--m_PreventAddRemoveCount == 0)
        CarryOutPendingRemovals();
}

void Scene::CarryOutPendingRemovals()
{
    if (m_PendingRemovals.empty() || m_PreventAddRemoveCount != 0)
        return;
    // Highest handle first: moving the last node into a freed slot then never moves a node that
    // is still to be removed.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
    {
        const SceneHandle handle = m_PendingRemovals[i];
        if (IsValidHandle(handle) && m_Nodes[(size_t)handle].pendingRemoval)
            RemoveRendererNow(handle);
    }
    m_PendingRemovals.clear();
}

void Scene::SetDirtyBounds(SceneHandle handle)
{
    if (!IsValidHandle(handle))
        return;
    SceneNode& node = m_Nodes[(size_t)handle];
    if (node.dirtyBounds)
        return;
    node.dirtyBounds = true;
    m_DirtyBounds.push_back(handle);
}

void Scene::NotifyVisible(const CullingOutput& output)
{
    const size_t staticCount = GetStaticObjectCount();
    const size_t nodeCount = m_Nodes.size();
    const IndexList& visibleStatic = output.visible[kStaticRenderers];
    for (int32_t i = 0; i < visibleStatic.size; ++i)
    {
        const int32_t index = visibleStatic.indices[i];
        if (index >= 0 && (size_t)index < staticCount)
            m_VisibilityBits[(size_t)index] |= kVisibleThisFrame;
    }
    const IndexList& visibleDynamic = output.visible[kDynamicRenderers];
    for (int32_t i = 0; i < visibleDynamic.size; ++i)
    {
        const int32_t index = visibleDynamic.indices[i];
        if (index >= 0 && (size_t)index + staticCount < nodeCount)
            m_VisibilityBits[(size_t)index + staticCount] |= kVisibleThisFrame;
    }

    // Became-visible calls run game code: the arrays stay as they are until it is done.
    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        if (m_VisibilityBits[i] != kVisibleThisFrame)
            continue;
        m_VisibilityBits[i] |= kBecameVisibleCalled;
        const SceneNode& node = m_Nodes[i];
        if (node.renderer != nullptr && !node.pendingRemoval)
            node.renderer->RendererBecameVisible();
    }
    SetPreventAddRemoveRenderer(false);
}

void Scene::NotifyInvisible()
{
    // Indexed afresh after every call: a script told here may remove renderers, which moves
    // nodes.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        if (m_VisibilityBits[i] != kVisibleLastFrame)
            continue;
        const SceneNode& node = m_Nodes[i];
        if (node.renderer != nullptr && !node.pendingRemoval)
            node.renderer->RendererBecameInvisible();
    }
    for (size_t i = 0; i < m_VisibilityBits.size(); ++i)
        m_VisibilityBits[i] = (m_VisibilityBits[i] & kVisibleThisFrame) != 0 ? kVisibleLastFrame : 0;
}

void Scene::RecalculateDirtyBounds()
{
    for (size_t i = 0; i < m_DirtyBounds.size(); ++i)
    {
        const SceneHandle handle = m_DirtyBounds[i];
        if (!IsValidHandle(handle))
            continue;
        SceneNode& node = m_Nodes[(size_t)handle];
        if (!node.dirtyBounds)
            continue;
        node.dirtyBounds = false;
        if (node.renderer != nullptr && !node.pendingRemoval)
            node.renderer->GetWorldAABB(m_BoundingBoxes[(size_t)handle]);
    }
    m_DirtyBounds.clear();
}

void Scene::BeginCameraRender()
{
    if (!m_RebuildOcclusionRequested)
        return;
    m_RebuildOcclusionRequested = false;
    InitializeUmbra();
}

void Scene::EndCameraRender()
{
    CarryOutPendingRemovals();
}

void Scene::InitializeUmbra()
{
    RecalculateDirtyBounds();
    CleanupUmbra();
    // Without occlusion data every node stays dynamic.
}

void Scene::CleanupUmbra()
{
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    // Placeholders go; renderer-holding nodes move down into their slots.
    for (size_t i = 0; i < m_Nodes.size();)
    {
        if (m_Nodes[i].renderer == nullptr && m_PreventAddRemoveCount == 0)
            RemoveRendererNow((SceneHandle)i);
        else
            ++i;
    }
}

void Scene::CleanupPVSAndRequestRebuild()
{
    CleanupUmbra();
    m_RebuildOcclusionRequested = true;
}

Scene& GetScene()
{
    return *gScene;
}

Scene* GetScenePtr()
{
    return gScene;
}

} // namespace Korva
