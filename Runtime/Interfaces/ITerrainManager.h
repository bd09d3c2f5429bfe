// ITerrainManager: what the core asks of the terrain module, installed by the terrain data's
// class initialize.
#pragma once

#include <cstdint>
#include <list>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

class Heightmap;
class NxHeightField;
class Object;
#include "Runtime/Geometry/AABB.h"
struct SceneNode;
class TerrainInstance;

class ITerrainManager
{
public:
    virtual NxHeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) = 0;
    virtual int Heightmap_GetMaterialIndex(Heightmap& heightmap) = 0;
    virtual Vector3f Heightmap_GetSize(Heightmap& heightmap) = 0;
    // The heightmap's interpolated height under position plus the terrain's y; false when the
    // object is not terrain data or the point lies outside the terrain. Asked from job threads.
    virtual bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position, float& height) = 0;
    virtual void CullAllTerrains(int cullingMask) = 0;
    virtual void SetLightmapIndexOnAllTerrains(int lightmapIndex) = 0;
    virtual void AddTerrainAndSetActive(TerrainInstance* terrain) = 0;
    virtual void RemoveTerrain(TerrainInstance* terrain) = 0;
    virtual TerrainInstance* GetActiveTerrain() = 0;
    virtual std::list<TerrainInstance*>& GetActiveTerrains() = 0;
    virtual void UnloadTerrainsFromGfxDevice() = 0;
    virtual void ReloadTerrainsToGfxDevice() = 0;
    virtual void CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>& sceneNodes, dynamic_array<AABB>& boundingBoxes) = 0;
};

ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* manager);
