// TerrainManager: the three heightmap operations; the rest answers that there are no terrains.
#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Terrain/Heightmap.h"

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

bool TerrainManager::GetInterpolatedHeight(const Object*, const Vector3f&, const Vector3f&, float&)
{
    return false;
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
