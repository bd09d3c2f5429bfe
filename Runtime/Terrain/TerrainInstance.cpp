// TerrainInstance: per-camera renderer entries (made, refreshed, aged out, flushed), the change
// flags the terrain data sends and when they are applied, and the height and tree edits that
// reach every camera's renderers.
#include "Runtime/Terrain/TerrainInstance.h"

#include <algorithm>
#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Scripts hand back raw addresses; only those of live instances are acted on.
std::set<const TerrainInstance*>& LiveInstances()
{
    // Built on the first call, so it exists whenever the first instance is constructed. It stores
    // addresses without owning the instances.
    static std::set<const TerrainInstance*> live;
    return live;
}

int RenderedFrameCount()
{
    // Without a time manager each frame reads as 0, so entries stamped 0 never age in
    // GarbageCollectRenderers.
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRenderFrameCount() : 0;
}

Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}
}

TerrainInstance::TerrainInstance(Korva::GameObject* gameObject)
    : m_GameObject(gameObject)
    , m_Renderers(MemLabelId(kMemDynamicArrayId))
{
    LiveInstances().insert(this);
}

TerrainInstance::~TerrainInstance()
{
    // Normally disabled (and so flushed and out of the manager's list) before it goes.
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(this);
    Flush();
    LiveInstances().erase(this);
}

bool TerrainInstance::IsLive(const TerrainInstance* instance)
{
    // Looks the address up without dereferencing it, so a handle to an already destroyed instance
    // can be passed.
    return instance != nullptr && LiveInstances().count(instance) != 0;
}

void TerrainInstance::SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom)
{
    // The links are one-way and not owned: the neighbours' own links stay as they are, so both
    // terrains of a pair must be told. TerrainManager turns them into renderer links on each
    // culling pass.
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

void TerrainInstance::SetLightmapIndex(int index)
{
    // Kept for renderers made later; the loop updates those that already exist, so no rebuild is
    // needed.
    m_LightmapIndex = index;
    for (CameraRenderers& entry : m_Renderers)
    {
        entry.terrain->SetLightmapIndex(index);
        entry.trees->SetLightmapIndex(index);
        entry.details->SetLightmapIndex(index);
    }
}

void TerrainInstance::SetDetailObjectDensity(float density)
{
    density = std::clamp(density, 0.0f, 1.0f);
    // Compared after clamping, so setting 1.5 while the density is 1 changes nothing and spares
    // every camera a full detail reload.
    if (density == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = density;
    for (CameraRenderers& entry : m_Renderers)
        entry.details->ReloadAllDetails();
}

Vector3f TerrainInstance::GetPosition() const
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetComponentT<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

int TerrainInstance::GetLayer() const
{
    return m_GameObject != nullptr ? m_GameObject->GetLayer() : 0;
}

TerrainData* TerrainInstance::GetTerrainData() const
{
    // An ID of 0 means no data was assigned, and the pointer is then not resolved at all. Callers
    // must handle null.
    return m_TerrainData.GetInstanceID() != 0 ? (TerrainData*)m_TerrainData : nullptr;
}

Korva::Material* TerrainInstance::GetMaterialTemplate() const
{
    return m_MaterialTemplate.GetInstanceID() != 0 ? (Korva::Material*)m_MaterialTemplate : nullptr;
}

float TerrainInstance::SampleHeight(const Vector3f& worldPosition) const
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return 0.0f;
    // Turns the point into fractions of the terrain's size: with the terrain at x = 100 and 200
    // wide, world x = 150 gives 50 / 200 = 0.25. The range is not checked here and the terrain's y
    // is not added, unlike in TerrainManager::GetInterpolatedHeight.
    const Vector3f local = worldPosition - GetPosition();
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    return heightmap.GetInterpolatedHeight(local.x / size.x, local.z / size.z);
}

void TerrainInstance::AddTreeInstance(const TreeInstance& tree)
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    TreeDatabase& database = data->GetTreeDatabase();
    // Must be read before AddTree, after which the database is no longer empty.
    const bool wasEmpty = database.GetInstances().empty();
    database.AddTree(tree);
    const Vector3f position = GetPosition();
    for (CameraRenderers& entry : m_Renderers)
    {
        if (wasEmpty)
        {
            KORVA_DELETE(entry.trees, kMemTerrain);
            // The first tree replaces each camera's tree renderer with one built from the
            // database, which already holds the tree, so it is not injected as well. Later trees
            // go into the existing renderers.
            entry.trees = KORVA_NEW(TreeRenderer, kMemTerrain)(database, position, m_LightmapIndex);
        }
        else
            entry.trees->InjectTree(database.GetInstances().back());
    }
}

int TerrainInstance::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return 0;
    const int count = data->GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex);
    // The database decides what goes; when nothing matched, the renderers are left alone.
    if (count != 0)
        for (CameraRenderers& entry : m_Renderers)
            entry.trees->RemoveTrees(Vector3f(position.x, position.y, 0.0f), radius, prototypeIndex);
    return count;
}

void TerrainInstance::ApplyDelayedHeightmapModification()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    std::vector<int> recomputed;
    data->GetHeightmap().RecomputeInvalidPatches(recomputed);
    // No patch was invalid, so the heights are as before and the reloads below would be wasted.
    if (recomputed.empty())
        return;
    // Has to follow the recomputation, so that trees are placed with the heightmap's patches up to
    // date.
    data->GetTreeDatabase().RecalculateTreePositions();
    for (CameraRenderers& entry : m_Renderers)
    {
        entry.terrain->ReloadPrecomputedError();
        entry.terrain->ReloadBounds();
        entry.details->ReloadAllDetails();
    }
}

void TerrainInstance::OnTerrainChanged(int flags)
{
    // Dirty details are reloaded at once, while the remaining changes wait in m_DirtyFlags for
    // FlushDirty.
    if ((flags & TerrainData::kDetailLayerChanged) != 0)
        for (CameraRenderers& entry : m_Renderers)
            entry.details->ReloadDirtyDetails();
    if ((flags & TerrainData::kPrototypesChanged) != 0)
    {
        // The flags of this call need not be stored: with all renderers destroyed, GetRenderer
        // builds new ones from the current data.
        Flush();
        return;
    }
    m_DirtyFlags |= flags;
}

void TerrainInstance::FlushDirty()
{
    // CullAllTerrains calls this before it asks for a renderer. A delayed height change reloads
    // only the precomputed error, a tree change only the trees, and a full height change trees,
    // details and terrain. Flags gathered over several edits are handled in one go, then cleared
    // even if there are no renderers.
    const int flags = m_DirtyFlags;
    if ((flags & TerrainData::kHeightmapChangedDelayed) != 0)
        for (CameraRenderers& entry : m_Renderers)
            entry.terrain->ReloadPrecomputedError();
    if ((flags & (TerrainData::kHeightmapChanged | TerrainData::kTreeInstancesChanged)) != 0)
        for (CameraRenderers& entry : m_Renderers)
            entry.trees->ReloadTrees();
    if ((flags & TerrainData::kHeightmapChanged) != 0)
    {
        for (CameraRenderers& entry : m_Renderers)
            entry.details->ReloadAllDetails();
        for (CameraRenderers& entry : m_Renderers)
            entry.terrain->ReloadAll();
    }
    m_DirtyFlags = 0;
}

void TerrainInstance::DestroyEntry(CameraRenderers& entry)
{
    // Frees the renderers but leaves the entry in the array with the caller, which must drop or
    // overwrite it.
    KORVA_DELETE(entry.trees, kMemTerrain);
    KORVA_DELETE(entry.terrain, kMemTerrain);
    KORVA_DELETE(entry.details, kMemTerrain);
}

void TerrainInstance::Flush()
{
    for (CameraRenderers& entry : m_Renderers)
        DestroyEntry(entry);
    // Any CameraRenderers pointer obtained from GetRenderer is invalid from here on.
    m_Renderers.clear_dealloc();
}

bool TerrainInstance::CullsLayer(const Camera* camera) const
{
    // True when the camera's mask includes the terrain's layer, that is, when the camera draws it:
    // layer 8 tests bit 0x100. The & 31 keeps the shift within the 32-bit mask.
    return camera != nullptr && (camera->GetCullingMask() & (1u << (GetLayer() & 31))) != 0;
}

TerrainInstance::CameraRenderers* TerrainInstance::GetRenderer()
{
    // Finds or builds the current camera's entry and stamps it as used. The pointer holds only
    // until the array next changes: a flush, a garbage collection or another camera's first use
    // can move or free it.
    Camera* camera = CurrentCamera();
    if (!CullsLayer(camera))
        return nullptr;
    const int frame = RenderedFrameCount();
    for (CameraRenderers& entry : m_Renderers)
    {
        if (entry.camera != camera)
            continue;
        // Asks for the data the renderer was built with, which may differ from m_TerrainData by
        // now.
        const int dataID = entry.terrain->GetTerrainData().GetInstanceID();
        if (dataID != 0 && Object::IDToPointer(dataID) != nullptr)
        {
            entry.lastUsedFrame = frame;
            return &entry;
        }
        // The terrain data this camera's renderers draw is gone: every camera starts again.
        Flush();
        // Flush has emptied the array this loop walks, so it must stop; a new entry is built
        // below.
        break;
    }

    const bool pushedRoot = push_allocation_root(m_GameObject, false);
    CameraRenderers* result = nullptr;
    // Without terrain data the result stays null, but control still reaches the pop that matches
    // the push above.
    if (TerrainData* data = GetTerrainData())
    {
        const Vector3f position = GetPosition();
        CameraRenderers entry;
        entry.camera = camera;
        entry.terrain = KORVA_NEW(TerrainRenderer, kMemTerrain)(m_TerrainData, position, m_LightmapIndex);
        entry.trees = KORVA_NEW(TreeRenderer, kMemTerrain)(data->GetTreeDatabase(), position, m_LightmapIndex);
        entry.details = KORVA_NEW(DetailRenderer, kMemTerrain)(m_TerrainData, position, m_LightmapIndex);
        entry.lastUsedFrame = frame;
        // Grows by exactly one: a terrain is drawn by few cameras.
        m_Renderers.reserve(m_Renderers.size() + 1);
        m_Renderers.push_back(entry);
        // Taken only after push_back, as growing the array can move the entries.
        result = &m_Renderers.back();
    }
    if (pushedRoot)
        pop_allocation_root();
    return result;
}

TerrainRenderer* TerrainInstance::GetTerrainRendererDontCreate()
{
    // A plain lookup: it neither builds an entry nor renews lastUsedFrame, so asking for a
    // neighbour's renderer does not keep it alive.
    Camera* camera = CurrentCamera();
    if (!CullsLayer(camera))
        return nullptr;
    for (CameraRenderers& entry : m_Renderers)
        if (entry.camera == camera)
            return entry.terrain;
    return nullptr;
}

void TerrainInstance::GarbageCollectRenderers()
{
    const uint32_t frame = (uint32_t)RenderedFrameCount();
    size_t kept = 0;
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        CameraRenderers& entry = m_Renderers[i];
        // Unsigned: a frame count that went backwards gives a huge age and drops the entry.
        if (frame - (uint32_t)entry.lastUsedFrame > 100u || entry.camera == nullptr)
        {
            DestroyEntry(entry);
            continue;
        }
        // Closes the gaps in place. kept never exceeds i, so no unread entry is overwritten: if B
        // of A, B, C is too old, C moves to slot 1 and the size becomes 2. An entry last used in
        // frame 50 survives frame 150 (age 100) and goes in frame 151.
        m_Renderers[kept++] = entry;
    }
    // The tail holds only copies of moved or destroyed entries, whose renderers must not be
    // deleted again.
    m_Renderers.resize_uninitialized(kept);
}

void TerrainInstance::OnEnable()
{
    // Registers the game object with the terrain data; OnDisable takes it off again. Both do
    // nothing without data.
    if (TerrainData* data = GetTerrainData())
        data->AddUser(m_GameObject);
}

void TerrainInstance::OnDisable()
{
    if (TerrainData* data = GetTerrainData())
        data->RemoveUser(m_GameObject);
}
