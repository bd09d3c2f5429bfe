// TerrainManager: the heightmap operations, the height of a point over terrain data, the list of
// enabled terrains, and the per-camera culling that chooses, settles and queues every terrain's
// patches in passes, so neighbours see each other's choice before transitions are enforced.
#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cfloat>

namespace
{
// Owned here from InitializeClass to CleanupClass; other code reaches the same object through
// GetITerrainManager.
TerrainManager* gTerrainManager = nullptr;

PROFILER_INFORMATION(gFlushDirtyProfile, "TerrainInstance.FlushDirty", kProfilerRender);
PROFILER_INFORMATION(gRenderStep1Profile, "Terrain.Heightmap.RenderStep1", kProfilerRender);
PROFILER_INFORMATION(gRenderStep2Profile, "Terrain.Heightmap.RenderStep2", kProfilerRender);
PROFILER_INFORMATION(gRenderStep3Profile, "Terrain.Heightmap.RenderStep3", kProfilerRender);
PROFILER_INFORMATION(gDetailsRenderProfile, "Terrain.Details.Render", kProfilerRender);
PROFILER_INFORMATION(gTreesRenderProfile, "Terrain.Trees.Render", kProfilerRender);

bool Draws(const TerrainInstance& terrain, int flag)
{
    // True when the bit is among those the terrain has switched on; terrains start with all three
    // set.
    return (terrain.m_EditorRenderFlags & flag) != 0;
}

// The heightmap renderer a neighbouring terrain has for the current camera, if any.
TerrainRenderer* NeighborRenderer(TerrainInstance* neighbor)
{
    // Does not create anything: a neighbour this camera has not drawn gives null rather than
    // gaining renderers here.
    return neighbor != nullptr ? neighbor->GetTerrainRendererDontCreate() : nullptr;
}
}

void TerrainManager::InitializeClass()
{
    gTerrainManager = KORVA_NEW(TerrainManager, kMemTerrain)();
    SetITerrainManager(gTerrainManager);
}

void TerrainManager::CleanupClass()
{
    if (gTerrainManager == nullptr)
        return;
    // The lists only point at terrains, so clearing them destroys none.
    gTerrainManager->m_CulledTerrains.clear();
    gTerrainManager->m_ActiveTerrains.clear();
    gTerrainManager->m_ActiveTerrain = nullptr;
    // Unregistered before the delete, so a TerrainInstance destroyed later finds no manager
    // instead of a freed one. A different manager registered in the meantime is left in place.
    if (GetITerrainManager() == gTerrainManager)
        SetITerrainManager(nullptr);
    KORVA_DELETE(gTerrainManager, kMemTerrain);
    gTerrainManager = nullptr;
}

NxHeightField* TerrainManager::Heightmap_GetNxHeightField(Heightmap& heightmap)
{
    return heightmap.GetNxHeightField();
}

int TerrainManager::Heightmap_GetMaterialIndex(Heightmap& heightmap)
{
    return heightmap.GetMaterialIndex();
}

Vector3f TerrainManager::Heightmap_GetSize(Heightmap& heightmap)
{
    return heightmap.GetSize();
}

bool TerrainManager::GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position, float& height)
{
    // The static_cast below does no check of its own, so the class is tested first. Whenever this
    // returns false, height is left untouched.
    if (terrainData == nullptr || !IsDerivedFrom(terrainData->GetClassID(), kTerrainDataClassID))
        return false;
    const Heightmap& heightmap = static_cast<const TerrainData*>(terrainData)->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // Inclusive bounds; a terrain of no width or length (NaN or infinite fractions) holds nothing.
    const float u = (position.x - terrainPosition.x) * (1.0f / size.x);
    const float v = (position.z - terrainPosition.z) * (1.0f / size.z);
    // Written as a negated "inside" test because NaN fails every comparison and is thus rejected.
    // With the terrain at x = 100 and 256 wide, x = 356 gives u = 1 and still counts; x = 357 does
    // not.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    // Adding the terrain's y makes this a world height.
    height = heightmap.GetInterpolatedHeight(u, v) + terrainPosition.y;
    return true;
}

void TerrainManager::CullAllTerrains(int cullingMask)
{
    // Runs for the current camera in four loops, each finished for all terrains before the next
    // starts: prepare renderers and run RenderStep1, link neighbours, run RenderStep2, then run
    // RenderStep3 with details and trees. Merging loops would let a terrain work with a neighbour
    // that has not yet reached the same stage.
    m_CulledTerrains.clear();
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        if ((cullingMask & (1 << (terrain->GetLayer() & 31))) == 0)
            continue;
        m_CulledTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        // Renderers are built for one position: a moved terrain (or a NaN) starts again.
        if (!(position.x == terrain->m_LastPosition.x && position.y == terrain->m_LastPosition.y && position.z == terrain->m_LastPosition.z))
        {
            terrain->m_LastPosition = position;
            // Drops the renderers of every camera, not just this one, since all were built for the
            // old position. A NaN coordinate never equals itself, so such a terrain is flushed on
            // each pass.
            terrain->Flush();
        }
        // Comes before GetRenderer, so this camera's own entry can be dropped for age and rebuilt
        // a few lines below.
        terrain->GarbageCollectRenderers();
        {
            PROFILER_AUTO(gFlushDirtyProfile, nullptr);
            // Pending changes are applied before drawing; an entry built afterwards already starts
            // from the current data.
            terrain->FlushDirty();
        }
        PROFILER_AUTO(gRenderStep1Profile, nullptr);
        TerrainInstance::CameraRenderers* renderers = terrain->GetRenderer();
        // The terrain has no data, or there is no current camera that draws its layer. It stays in
        // m_CulledTerrains, which is why the later loops test for null again.
        if (renderers == nullptr)
            continue;
        if (TerrainData* data = terrain->GetTerrainData())
            data->GetSplatDatabase().RecalculateBasemapIfDirty();
        if (Draws(*terrain, TerrainInstance::kRenderHeightmap))
        {
            // Compares the whole value, not one bit: flags of 1 (heightmap alone) push the basemap
            // distance to FLT_MAX, while 3 (heightmap and trees) keeps the terrain's own distance.
            const float basemapDistance = terrain->m_EditorRenderFlags == TerrainInstance::kRenderHeightmap ? FLT_MAX : terrain->m_BasemapDistance;
            renderers->terrain->RenderStep1(renderers->camera, terrain->m_HeightmapMaximumLOD, terrain->m_HeightmapPixelError, basemapDistance);
        }
    }

    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        // Linking waits until the first loop is done because that loop can flush or create
        // renderers: done earlier, a terrain could be linked to one about to be destroyed, or miss
        // a neighbour that comes later in the list.
        TerrainRenderer* renderer = terrain->GetTerrainRendererDontCreate();
        if (renderer != nullptr && Draws(*terrain, TerrainInstance::kRenderHeightmap))
            renderer->SetNeighbors(NeighborRenderer(terrain->m_LeftNeighbor), NeighborRenderer(terrain->m_TopNeighbor), NeighborRenderer(terrain->m_RightNeighbor), NeighborRenderer(terrain->m_BottomNeighbor));
    }

    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        // By now each drawn heightmap has its neighbour links, whatever its place in the list.
        TerrainRenderer* renderer = terrain->GetTerrainRendererDontCreate();
        PROFILER_AUTO(gRenderStep2Profile, nullptr);
        if (renderer != nullptr && Draws(*terrain, TerrainInstance::kRenderHeightmap))
            renderer->RenderStep2();
    }

    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        // Normally finds the entry the first loop made.
        TerrainInstance::CameraRenderers* renderers = terrain->GetRenderer();
        if (renderers == nullptr)
            continue;
        const int layer = terrain->GetLayer();
        // Only directional lights for the terrain's layer are gathered, and only the tree renderer
        // receives them.
        const dynamic_array<Light*> lights = GetLightManager().GetLights(kLightDirectional, layer);
        {
            PROFILER_AUTO(gRenderStep3Profile, nullptr);
            if (Draws(*terrain, TerrainInstance::kRenderHeightmap))
                renderers->terrain->RenderStep3(renderers->camera, layer, terrain->m_CastShadows, terrain->GetMaterialTemplate());
        }
        {
            PROFILER_AUTO(gDetailsRenderProfile, nullptr);
            // A distance of 0.001 or less, or NaN, turns details off, as does
            // m_DrawTreesAndFoliage; the heightmap above depends on neither.
            if (Draws(*terrain, TerrainInstance::kRenderDetails) && terrain->m_DrawTreesAndFoliage && (double)terrain->m_DetailObjectDistance > 0.001)
                renderers->details->Render(renderers->camera, terrain->m_DetailObjectDistance, layer, terrain->m_DetailObjectDensity);
        }
        {
            PROFILER_AUTO(gTreesRenderProfile, nullptr);
            if (Draws(*terrain, TerrainInstance::kRenderTrees) && terrain->m_DrawTreesAndFoliage && (double)terrain->m_TreeDistance > 0.001)
                renderers->trees->Render(*renderers->camera, lights, terrain->m_TreeBillboardDistance, terrain->m_TreeDistance, terrain->m_TreeCrossFadeLength, terrain->m_TreeMaximumFullLODCount, layer);
        }
    }
}

void TerrainManager::SetLightmapIndexOnAllTerrains(int lightmapIndex)
{
    // Reaches enabled terrains only; one added later keeps the index it already has.
    for (TerrainInstance* terrain : m_ActiveTerrains)
        terrain->SetLightmapIndex(lightmapIndex);
}

void TerrainManager::AddTerrainAndSetActive(TerrainInstance* terrain)
{
    // A terrain must be listed once: a second entry would draw it twice, and RemoveTerrain erases
    // a single one. Adding a listed terrain again still makes it the active one.
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

void TerrainManager::RemoveTerrain(TerrainInstance* terrain)
{
    const auto found = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain);
    if (found != m_ActiveTerrains.end())
        m_ActiveTerrains.erase(found);
    // Also taken out of the last culling result, which would otherwise keep a pointer to a terrain
    // about to be destroyed. A terrain in neither list passes through without effect, as when a
    // disabled one is destroyed.
    m_CulledTerrains.remove(terrain);
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
}

TerrainInstance* TerrainManager::GetActiveTerrain()
{
    return m_ActiveTerrain;
}

std::list<TerrainInstance*>& TerrainManager::GetActiveTerrains()
{
    return m_ActiveTerrains;
}

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        // The copy holds the same renderer pointers, not new renderers. Each camera has its own
        // heightmap renderer, so all entries are visited, not just the current camera's.
        const dynamic_array<TerrainInstance::CameraRenderers> renderers = terrain->GetRenderers();
        for (const TerrainInstance::CameraRenderers& entry : renderers)
            entry.terrain->UnloadVBOFromGfxDevice();
    }
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        // Visits the same entries as UnloadTerrainsFromGfxDevice, its counterpart.
        const dynamic_array<TerrainInstance::CameraRenderers> renderers = terrain->GetRenderers();
        for (const TerrainInstance::CameraRenderers& entry : renderers)
            entry.terrain->ReloadVBOToGfxDevice();
    }
}

void TerrainManager::CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>& sceneNodes, dynamic_array<AABB>& boundingBoxes)
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        // The same conditions under which CullAllTerrains draws trees, so terrains with trees
        // switched off add nothing. The negated comparison also skips a NaN distance.
        if (!Draws(*terrain, TerrainInstance::kRenderTrees) || !terrain->m_DrawTreesAndFoliage || !((double)terrain->m_TreeDistance > 0.001))
            continue;
        // Goes through all enabled terrains rather than the last culling result, so this can build
        // an entry for the current camera; it gives null when that camera does not draw the
        // terrain's layer.
        TerrainInstance::CameraRenderers* renderers = terrain->GetRenderer();
        if (renderers != nullptr && renderers->trees != nullptr)
            renderers->trees->CollectTreeRenderers(sceneNodes, boundingBoxes);
    }
}
