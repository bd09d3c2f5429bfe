// TerrainManager: the terrain module's answer to the core, the physics module and navigation: the
// heightmap's kit height field, material index and size, and heights over terrain data. It keeps
// no terrains of its own yet: culling, trees and lightmaps find none.
#pragma once

#include "Runtime/Interfaces/ITerrainManager.h"

class TerrainManager : public ITerrainManager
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

private:
    std::list<TerrainInstance*> m_ActiveTerrains;
};
