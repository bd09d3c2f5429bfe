// TerrainRenderer: draws one terrain's heightmap for one camera as patches of 17 x 17 vertices.
// It mirrors the heightmap's patch quadtree with one node per patch; each frame it picks the
// coarsest patches whose error stays under the pixel tolerance (step 1), splits patches so that
// drawn neighbours, here and in the neighbouring terrains, differ by at most one level (step 2),
// and queues one patch renderer per drawn patch and material pass (step 3). Patch buffers are
// recycled last in, first out.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class SplatMaterials;
class TerrainData;
class VBO;
namespace Korva
{
class Material;
}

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

    // Chooses the levels of detail for the camera; maximum LOD n skips the n finest levels.
    void RenderStep1(Camera* camera, int maximumLOD, float pixelError, float basemapDistance);
    // Splits patches next to patches two or more levels finer, across terrain borders too.
    void RenderStep2();
    // Queues the drawn patches on the camera with the texture-layer or base-map materials.
    void RenderStep3(Camera* camera, int layer, bool castShadows, Korva::Material* templateMaterial);

    void ReloadPrecomputedError();
    void ReloadBounds();
    // Releases every buffer and rebuilds the nodes and splat materials for the current heightmap.
    void ReloadAll();
    void RebuildNodes();
    void Cleanup();
    void CleanupMeshes();

    // The buffer a patch fills: the last one released (last in, first out), else a new one.
    VBO* CreateVBO();
    void ReclaimVBO(VBO* vbo);
    // Gives the node's buffer back to the free list; the node must rebuild when drawn again.
    void ReleaseNodeVBO(QuadTreeNode& node);
    // Device loss: every buffer goes; drawn patches fill new ones at their next draw.
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice() {}

    // Node lookup, crossing into neighbouring renderers past this terrain's borders.
    QuadTreeNode* GetNode(int x, int z, int level);
    QuadTreeNode* GetNodeAndRenderer(int x, int z, int level, TerrainRenderer*& owner);
    QuadTreeNode* FindChild(const QuadTreeNode& node, int child);
    // Direction 0 towards -x, 1 +x, 2 +z, 3 -z.
    QuadTreeNode* FindNeighbor(const QuadTreeNode& node, int direction);
    QuadTreeNode* FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& owner);
    // Bit 2^d set when neighbour d is missing, split or drawn; clear when a coarser patch covers it.
    int CalculateEdgeMask(const QuadTreeNode& node);

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    const Vector3f& GetPosition() const { return m_Position; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    SplatMaterials& GetSplatMaterials() { return *m_SplatMaterials; }
    size_t GetFreeVBOCount() const { return m_FreeVBOs.size(); }
    int GetLevels() const { return m_Levels; }
    int GetFinestLevel() const { return m_FinestLevel; }
    float GetLODScale() const { return m_LODScale; }
    std::vector<QuadTreeNode>& GetNodes() { return m_Quadtree; }

private:
    QuadTreeNode* NodeAt(int x, int z, int level);
    QuadTreeNode* ChildAt(const QuadTreeNode& node, int child);
    void RecursiveCalculateLod(QuadTreeNode& node);
    void HideDescendants(QuadTreeNode& node);
    void MarkChildVisibilityRecurse(QuadTreeNode& node, int value);
    void EnforceLodTransitions(QuadTreeNode& node);
    void ForceSplitParent(QuadTreeNode& node);
    void RecursiveRenderMeshes(QuadTreeNode& node);
    void RecursiveRemoveMeshes(QuadTreeNode& node);
    void BuildRenderer(QuadTreeNode& node, int edgeMask);
    void RenderNode(QuadTreeNode& node);

    TerrainRenderer* m_TopNeighbor = nullptr;
    TerrainRenderer* m_RightNeighbor = nullptr;
    TerrainRenderer* m_BottomNeighbor = nullptr;
    TerrainRenderer* m_LeftNeighbor = nullptr;
    std::vector<QuadTreeNode> m_Quadtree;
    int m_Levels = 0;
    SplatMaterials* m_SplatMaterials = nullptr;
    Vector3f m_Position;
    bool m_CastShadows = true;
    Vector3f m_CameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int m_FinestLevel = 0;
    float m_LODScale = 0.0f;
    float m_SqrBasemapDistance = 0.0f;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Korva::Material* m_BaseMaterial = nullptr;
    int m_MaterialCount = 0;
    Korva::Material** m_Materials = nullptr;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex;
    std::vector<VBO*> m_FreeVBOs;
};
