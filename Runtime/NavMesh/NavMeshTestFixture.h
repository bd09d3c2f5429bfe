// Test support for the navigation classes: a data folder (LoadingFixture), the layers manager
// with its defaults in its slot, and a terrain module whose terrains are flat analytic
// heightfields, answering only for the objects registered as their data.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <vector>

#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"

class AnalyticTerrainManager : public ITerrainManager
{
public:
    // A terrain of the given size along x and z from its position, at height above its y.
    struct Terrain
    {
        const Object* data;
        float width;
        float length;
        float height;
    };

    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position, float& height) override
    {
        ++asked;
        for (const Terrain& terrain : terrains)
        {
            if (terrain.data != terrainData)
                continue;
            const float x = position.x - terrainPosition.x, z = position.z - terrainPosition.z;
            if (x < 0.0f || z < 0.0f || x > terrain.width || z > terrain.length)
                return false;
            height = terrainPosition.y + terrain.height;
            return true;
        }
        return false;
    }
    NxHeightField* Heightmap_GetNxHeightField(Heightmap&) override { return nullptr; }
    int Heightmap_GetMaterialIndex(Heightmap&) override { return 0; }
    Vector3f Heightmap_GetSize(Heightmap&) override { return Vector3f::zero; }
    void CullAllTerrains(int) override {}
    void SetLightmapIndexOnAllTerrains(int) override {}
    void AddTerrainAndSetActive(TerrainInstance*) override {}
    void RemoveTerrain(TerrainInstance*) override {}
    TerrainInstance* GetActiveTerrain() override { return nullptr; }
    std::list<TerrainInstance*>& GetActiveTerrains() override { return active; }
    void UnloadTerrainsFromGfxDevice() override {}
    void ReloadTerrainsToGfxDevice() override {}
    void CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>&, dynamic_array<AABB>&) override {}

    std::vector<Terrain> terrains;
    std::atomic<int> asked { 0 };
    std::list<TerrainInstance*> active;
};

class NavMeshFixture : public LoadingFixture
{
protected:
    void SetUp() override
    {
        LoadingFixture::SetUp();
        m_PreviousTerrainManager = GetITerrainManager();
        SetITerrainManager(&m_Terrain);
        m_Layers = static_cast<NavMeshLayers*>(CreateGameManager(kNavMeshLayersClassID));
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, m_Layers);
    }

    void TearDown() override
    {
        // The context's managers go with the objects.
        LoadingFixture::TearDown();
        SetITerrainManager(m_PreviousTerrainManager);
        CleanupNavMeshManager();
    }

    // An object standing for a terrain's data: the analytic terrain module knows it.
    Object* MakeTerrainData(float width, float length, float height)
    {
        Object* data = Produce(RecordingObject::kTestClassID);
        m_Terrain.terrains.push_back({ data, width, length, height });
        return data;
    }

    AnalyticTerrainManager m_Terrain;
    ITerrainManager* m_PreviousTerrainManager = nullptr;
    NavMeshLayers* m_Layers = nullptr;
};
