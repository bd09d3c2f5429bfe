// TerrainManager: the three heightmap operations and the height of a point over terrain data;
// the rest answers that there are no terrains.
#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
TerrainManager* gTerrainManager = nullptr;
}

void TerrainManager::InitializeClass()
{
    gTerrainManager = KORVA_NEW(TerrainManager, kMemTerrain)();
    SetITerrainManager(gTerrainManager);
}

void TerrainManager::CleanupClass()
{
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
    if (terrainData == nullptr || !IsDerivedFrom(terrainData->GetClassID(), kTerrainDataClassID))
        return false;
    const Heightmap& heightmap = static_cast<const TerrainData*>(terrainData)->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // Inclusive bounds; a terrain of no width or length (NaN or infinite fractions) holds nothing.
    const float u = (position.x - terrainPosition.x) * (1.0f / size.x);
    const float v = (position.z - terrainPosition.z) * (1.0f / size.z);
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    height = heightmap.GetInterpolatedHeight(u, v) + terrainPosition.y;
    return true;
}

void TerrainManager::CullAllTerrains(int)
{
}

void TerrainManager::SetLightmapIndexOnAllTerrains(int)
{
}

void TerrainManager::AddTerrainAndSetActive(TerrainInstance*)
{
}

void TerrainManager::RemoveTerrain(TerrainInstance*)
{
}

TerrainInstance* TerrainManager::GetActiveTerrain()
{
    return nullptr;
}

std::list<TerrainInstance*>& TerrainManager::GetActiveTerrains()
{
    return m_ActiveTerrains;
}

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
}

void TerrainManager::CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>&, dynamic_array<AABB>&)
{
}
