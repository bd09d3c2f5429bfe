// TerrainRenderer: draws one terrain's heightmap for one camera as patches of 17 x 17 vertices.
// This holds what the patch renderers need of it: the patch nodes' buffers and rebuild flags,
// the neighbouring terrains' renderers, the terrain data, its splat materials and the free list
// of vertex buffers that patches reuse.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Vector3.h"

class SplatMaterials;
class TerrainData;
class VBO;

// One heightmap patch as its renderer draws it.
struct QuadTreeNode
{
    enum Flags
    {
        kNear = 1,
        kRebuildVertices = 2,
        kRebuildIndices = 4
    };
    // Visibility values.
    enum
    {
        kHidden = 0,
        kSplit = 1,
        kDrawn = 2
    };

    VBO* vbo = nullptr;
    SubMesh subMesh;
    int edgeMask = -1;
    float maxError = 1.0f;
    int visibility = kHidden;
    int lastVisibility = kHidden;
    int x = 0;
    int z = 0;
    int level = 0;
    AABB bounds = AABB::zero;
    uint8_t flags = 0;
};

class TerrainRenderer
{
public:
    TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    TerrainRenderer* GetLeftNeighbor() const { return m_LeftNeighbor; }
    TerrainRenderer* GetRightNeighbor() const { return m_RightNeighbor; }
    TerrainRenderer* GetTopNeighbor() const { return m_TopNeighbor; }
    TerrainRenderer* GetBottomNeighbor() const { return m_BottomNeighbor; }

    // The buffer a patch fills: the last one released (last in, first out), else a new one.
    VBO* CreateVBO();
    void ReclaimVBO(VBO* vbo);
    // Gives the node's buffer back to the free list; the node must rebuild when drawn again.
    void ReleaseNodeVBO(QuadTreeNode& node);

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    const Vector3f& GetPosition() const { return m_Position; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    SplatMaterials& GetSplatMaterials() { return *m_SplatMaterials; }
    size_t GetFreeVBOCount() const { return m_FreeVBOs.size(); }

private:
    TerrainRenderer* m_TopNeighbor = nullptr;
    TerrainRenderer* m_RightNeighbor = nullptr;
    TerrainRenderer* m_BottomNeighbor = nullptr;
    TerrainRenderer* m_LeftNeighbor = nullptr;
    SplatMaterials* m_SplatMaterials = nullptr;
    Vector3f m_Position;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex;
    std::vector<VBO*> m_FreeVBOs;
};
