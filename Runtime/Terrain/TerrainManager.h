// TerrainManager: the terrain module's answer to the core, the physics module and navigation: the
// heightmap's kit height field, material index and size, heights over terrain data, and the list
// of enabled terrains that camera culling draws and the device's loss and recreation reach.
#pragma once

#include "Runtime/Interfaces/ITerrainManager.h"

class TerrainManager final : public ITerrainManager
{
public:
    // Makes the manager and installs it as the terrain module's interface; the clean-up removes
    // and frees it.
    static void InitializeClass();
    static void CleanupClass();

    NxHeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) override;
    int Heightmap_GetMaterialIndex(Heightmap& heightmap) override;
    Vector3f Heightmap_GetSize(Heightmap& heightmap) override;
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position, float& height) override;
    void CullAllTerrains(int cullingMask) override;
    void SetLightmapIndexOnAllTerrains(int lightmapIndex) override;
    void AddTerrainAndSetActive(TerrainInstance* terrain) override;
    void RemoveTerrain(TerrainInstance* terrain) override;
    TerrainInstance* GetActiveTerrain() override;
    std::list<TerrainInstance*>& GetActiveTerrains() override;
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;
    void CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>& sceneNodes, dynamic_array<AABB>& boundingBoxes) override;

    const std::list<TerrainInstance*>& GetCulledTerrains() const { return m_CulledTerrains; }

private:
    std::list<TerrainInstance*> m_CulledTerrains;
    std::list<TerrainInstance*> m_ActiveTerrains;
    TerrainInstance* m_ActiveTerrain = nullptr;
};
