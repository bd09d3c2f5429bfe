// The renderer registry: adding and removing nodes (deferred while game code runs from
// culling), the frame-to-frame visibility bytes and their notifications, the queue of nodes
// whose bounds must be refreshed before the next cull, and the renderers' placements as culling
// copies them.
#include "Runtime/Camera/Scene.h"

#include <algorithm>
#include <cstring>

#include "External/OcclusionKit/OcclusionQuery.h"
#include "External/OcclusionKit/OcclusionTome.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
Korva::Scene* gScene = nullptr;

// The first index from start on whose byte equals value, or count. Nodes due a call are few
// among many: the bytes are compared eight at a time.
size_t FindVisibilityByte(const uint8_t* bytes, size_t start, size_t count, uint8_t value)
{
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t pattern = ones * value;
    size_t i = start;
    for (; i + 8 <= count; i += 8)
    {
        uint64_t word;
        memcpy(&word, bytes + i, sizeof(word));
        // A byte of word equals value exactly where a byte of the difference is zero.
        const uint64_t difference = word ^ pattern;
        if (((difference - ones) & ~difference & (ones << 7)) != 0)
            break;
    }
    for (; i < count; ++i)
        if (bytes[i] == value)
            return i;
    return count;
}
}

namespace Korva
{

Scene::Scene()
    : m_OcclusionQuery(nullptr)
    , m_GateStates(nullptr)
    , m_OcclusionData(nullptr)
    , m_PendingRemovals(kMemDynamicArray)
    , m_Nodes(kMemDynamicArray)
    , m_BoundingBoxes(kMemDynamicArray)
    , m_VisibilityBits(kMemDynamicArray)
    , m_Placements(kMemDynamicArray)
    , m_DirtyBounds(kMemDynamicArray)
    , m_StaticObjectCount(0)
    , m_PreventAddRemoveCount(0)
    , m_RebuildOcclusionRequested(false)
{
}

Scene::~Scene()
{
    m_IntermediateRenderers.Clear(0);
    CleanupUmbra();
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
    // A placeholder is never visible: its placement is never read.
    NodePlacement placement;
    if (renderer != nullptr)
    {
        placement.info = renderer->GetTransformInfo();
        placement.current = renderer->IsTransformInfoDirty() ? nullptr : renderer;
    }
    m_Placements.push_back(placement);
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
        m_Placements[index].current = nullptr;
        return removed;
    }

    const size_t last = m_Nodes.size() - 1;
    if (last != index)
    {
        m_Nodes[index] = m_Nodes[last];
        m_BoundingBoxes[index] = m_BoundingBoxes[last];
        m_Placements[index] = m_Placements[last];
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
    m_Placements.resize_uninitialized(last);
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

void Scene::SetPlacementStale(SceneHandle handle)
{
    if (IsValidHandle(handle))
        m_Placements[(size_t)handle].current = nullptr;
}

void Scene::SetPlacement(SceneHandle handle, const TransformInfo& placement)
{
    if (!IsValidHandle(handle))
        return;
    NodePlacement& entry = m_Placements[(size_t)handle];
    entry.info = placement;
    entry.current = m_Nodes[(size_t)handle].renderer;
}

RendererCullData Scene::GetCullData(size_t first, size_t count) const
{
    RendererCullData group;
    group.bounds = m_BoundingBoxes.data() + first;
    group.nodes = m_Nodes.data() + first;
    group.size = count;
    group.placements = m_Placements.data() + first;
    return group;
}

RendererCullData Scene::GetStaticCullData() const
{
    return GetCullData(0, GetStaticObjectCount());
}

RendererCullData Scene::GetDynamicCullData() const
{
    return GetCullData(GetStaticObjectCount(), GetDynamicObjectCount());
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
    for (size_t i = FindVisibilityByte(m_VisibilityBits.data(), 0, m_VisibilityBits.size(), kVisibleThisFrame); i < m_VisibilityBits.size();
         i = FindVisibilityByte(m_VisibilityBits.data(), i + 1, m_VisibilityBits.size(), kVisibleThisFrame))
    {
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
    for (size_t i = FindVisibilityByte(m_VisibilityBits.data(), 0, m_VisibilityBits.size(), kVisibleLastFrame); i < m_VisibilityBits.size();
         i = FindVisibilityByte(m_VisibilityBits.data(), i + 1, m_VisibilityBits.size(), kVisibleLastFrame))
    {
        const SceneNode& node = m_Nodes[i];
        if (node.renderer != nullptr && !node.pendingRemoval)
            node.renderer->RendererBecameInvisible();
    }
    uint8_t* bits = m_VisibilityBits.data();
    const size_t count = m_VisibilityBits.size();
    for (size_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & kVisibleThisFrame) != 0 ? kVisibleLastFrame : 0;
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
    // The rebuild moves nodes, so it waits while game code run from culling holds handles.
    if (!m_RebuildOcclusionRequested || m_PreventAddRemoveCount != 0)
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
    const SceneSettings* settings = GetSceneSettingsPtr();
    const Umbra::Tome* data = settings != nullptr ? settings->GetUmbraTome() : nullptr;
    if (data == nullptr || data->getStatus() != 0)
        return;

    // Every object of the data gets a node of its own. One whose user ID names no loaded
    // renderer of the table, or a renderer another object already took, gets a placeholder,
    // so that the static part stays exactly as long as the data's object list.
    const SceneSettings::RendererTable& renderers = settings->GetPVSObjectsArray();
    const int objectCount = data->getObjectCount();
    for (int object = 0; object < objectCount; ++object)
    {
        const int userID = data->getObjectUserID(object);
        SceneHandle handle = kInvalidSceneHandle;
        if (userID >= 0 && (size_t)userID < renderers.size())
        {
            Object* found = Object::IDToPointerNoThreadCheck(renderers[(size_t)userID].GetInstanceID());
            const Renderer* renderer = ClassTestedCast<Renderer>(found);
            if (renderer != nullptr && IsValidHandle(renderer->GetSceneHandle()))
            {
                const SceneNode& node = m_Nodes[(size_t)renderer->GetSceneHandle()];
                if (node.renderer == renderer && node.occlusionIndex == -1 && !node.pendingRemoval)
                    handle = renderer->GetSceneHandle();
            }
        }
        if (handle == kInvalidSceneHandle)
            handle = AddRendererInternal(nullptr, 0, AABB::zero);
        m_Nodes[(size_t)handle].occlusionIndex = object;
    }

    // Node i becomes the node of object i; the rest follow as dynamic nodes.
    for (size_t slot = 0; slot < m_Nodes.size(); ++slot)
    {
        for (;;)
        {
            const int32_t target = m_Nodes[slot].occlusionIndex;
            if (target == -1 || (size_t)target == slot)
                break;
            SwapNodes(slot, (size_t)target);
        }
    }
    m_StaticObjectCount = (size_t)objectCount;
    m_OcclusionData = data;
    m_OcclusionQuery = KORVA_NEW(Umbra::QueryExt, kMemCulling)(data);
    BindPortalsToGates(*settings);
}

void Scene::SwapNodes(size_t a, size_t b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_BoundingBoxes[a], m_BoundingBoxes[b]);
    std::swap(m_VisibilityBits[a], m_VisibilityBits[b]);
    std::swap(m_Placements[a], m_Placements[b]);
    if (m_Nodes[a].renderer != nullptr)
        static_cast<Renderer*>(m_Nodes[a].renderer)->NotifySceneHandleChange((SceneHandle)a);
    if (m_Nodes[b].renderer != nullptr)
        static_cast<Renderer*>(m_Nodes[b].renderer)->NotifySceneHandleChange((SceneHandle)b);
}

void Scene::BindPortalsToGates(const SceneSettings& settings)
{
    const SceneSettings::PortalTable& portals = settings.GetPVSPortalsArray();
    // A portal bound by earlier data that this data does not reference must not drive
    // whichever gate now has its old index.
    for (const PPtr<OcclusionPortal>& entry : portals)
        if (OcclusionPortal* portal = ClassTestedCast<OcclusionPortal>(Object::IDToPointerNoThreadCheck(entry.GetInstanceID())))
            portal->SetPortalIndex(-1);
    const int gateCount = m_OcclusionData->getGateCount();
    if (gateCount == 0 || portals.empty())
        return;
    // Gates start closed: one whose portal is missing stays closed.
    const size_t stateSize = (size_t)m_OcclusionData->getGateStateSize();
    m_GateStates = (uint8_t*)KORVA_MALLOC_ALIGNED(kMemCulling, stateSize, 16);
    memset(m_GateStates, 0, stateSize);
    const Umbra::GateStateVector states(m_GateStates, 0, false);
    m_OcclusionQuery->setGateStates(&states);

    const int64_t rendererCount = (int64_t)settings.GetPVSObjectsArray().size();
    for (int gate = 0; gate < gateCount; ++gate)
    {
        const int64_t portalIndex = (int64_t)m_OcclusionData->getGateUserID(gate) - rendererCount;
        if (portalIndex < 0 || portalIndex >= (int64_t)portals.size())
            continue;
        Object* found = Object::IDToPointerNoThreadCheck(portals[(size_t)portalIndex].GetInstanceID());
        OcclusionPortal* portal = ClassTestedCast<OcclusionPortal>(found);
        if (portal == nullptr)
            continue;
        portal->SetPortalIndex(gate);
        SetOcclusionPortalEnabled((uint32_t)gate, portal->CalculatePortalEnabled());
    }
}

void Scene::SetOcclusionPortalEnabled(uint32_t gate, bool open)
{
    if (m_OcclusionQuery == nullptr)
        return;
    if (gate >= (uint32_t)m_OcclusionData->getGateCount())
    {
        ErrorString("Invalid portal index");
        return;
    }
    if (m_GateStates == nullptr)
        return;
    Umbra::GateStateVector states(m_GateStates, 0, false);
    states.setState((int)gate, open);
}

void Scene::CleanupUmbra()
{
    m_OcclusionData = nullptr;
    m_StaticObjectCount = 0;
    if (m_OcclusionQuery != nullptr)
        KORVA_DELETE(m_OcclusionQuery, kMemCulling);
    if (m_GateStates != nullptr)
    {
        KORVA_FREE(kMemCulling, m_GateStates);
        m_GateStates = nullptr;
    }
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
