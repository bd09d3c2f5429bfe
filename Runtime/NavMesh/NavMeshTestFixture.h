// Test support for the navigation classes: a data folder (LoadingFixture), the layers manager
// with its defaults in its slot, and a terrain module whose terrains are flat analytic
// heightfields, answering only for the objects registered as their data; and for agents, a
// playing world whose frames run the navigation slot on an injected clock over a bound mesh.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <memory>
#include <vector>

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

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

// The navigation manager with a time manager on a clock the test advances, the world playing, and
// a fixture mesh bound once Bind is called. Frames run the player loop's navigation slot.
class NavMeshAgentFixture : public NavMeshFixture
{
protected:
    void SetUp() override
    {
        NavMeshFixture::SetUp();
        InitializeNavMeshManager();
        s_Clock = 0.0;
        SetTimeSinceStartupSource(&Clock);
        m_Time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->ResetTime();
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
    }

    void TearDown() override
    {
        // Agents leave the crowd before the mesh under it is freed.
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->CleanupMeshDependencies();
        SetIsWorldPlaying(m_WasPlaying);
        NavMeshFixture::TearDown();
        SetTimeSinceStartupSource(nullptr);
        m_Mesh.reset();
    }

    void Bind(const std::vector<uint8_t>& set)
    {
        m_Mesh = std::make_unique<NavMeshFixtureMesh>(set);
        ASSERT_NE(m_Mesh->mesh, nullptr);
        GetNavMeshManager().Initialize(m_Mesh->mesh, nullptr);
        ASSERT_NE(GetNavMeshManager().GetCrowdSystem(), nullptr);
    }

    // The level's own path: settings in their slot naming an asset of the set; waking them binds
    // the manager to the asset's mesh.
    NavMesh* BindLevel(const std::vector<uint8_t>& set)
    {
        NavMeshSettings* settings = static_cast<NavMeshSettings*>(CreateGameManager(kNavMeshSettingsClassID));
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, settings);
        NavMesh* asset = static_cast<NavMesh*>(Produce(kNavMeshClassID));
        asset->SetData(set.data(), (uint32_t)set.size());
        settings->SetNavMesh(asset);
        asset->AwakeFromLoad(kAwakeLoadedFromDisk);
        settings->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_NE(GetNavMeshManager().GetCrowdSystem(), nullptr);
        return asset;
    }

    // Reset, added to an active game object at the position and so placed when a mesh is bound.
    NavMeshAgent* MakeAgent(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        return AddReset<NavMeshAgent>(*MakeTransform(name, position, parent), kNavMeshAgentClassID);
    }

    static Transform& TransformOf(const NavMeshAgent& agent) { return *agent.GetGameObjectPtr()->GetComponentT<Transform>(); }

    // Frames of the given length, each a time update and the navigation slot.
    void Frames(int count, double seconds = 0.02)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            s_Clock += seconds;
            m_Time->Update();
            gPlayerLoopCallbacks.NavMeshUpdate();
        }
    }

    static double Clock() { return s_Clock; }

    static inline double s_Clock = 0.0;
    TimeManager* m_Time = nullptr;
    bool m_WasPlaying = false;
    std::unique_ptr<NavMeshFixtureMesh> m_Mesh;
};
