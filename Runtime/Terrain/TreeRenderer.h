// TreeRenderer: draws one terrain's trees for one camera, meshes near it and billboards beyond.
// Every tree gets its mesh renderers once, kept in one linear allocator so that a reload frees
// them at once; the per-camera pass chooses which trees draw as meshes.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/ForwardLinearAllocator.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

class Camera;
class ImposterRenderTexture;
class Light;
class Mesh;
class Plane;
class TreeDatabase;
struct TreeBinaryTree;
struct TreeInstance;
namespace Korva { class Material; }

// One corner of a billboard: four per tree, 32 bytes each (position, colour, texture coordinates
// 0 and 1; channel mask 29).
struct TreeBillboardVertex
{
    Vector3f position;
    ColorRGBA32 color;
    // u on the prototype's atlas strip, then the half size (negative at the bottom).
    Vector2f uv0;
    // The corner's offset from the tree in billboard space: horizontal, then vertical.
    Vector2f uv1;
};
static_assert(sizeof(TreeBillboardVertex) == 32, "billboard vertices are 32 bytes");
constexpr uint32_t kTreeBillboardChannelMask = 29;
// Past this many trees a billboard mesh's corners no longer fit 16-bit indices.
constexpr size_t kMaxTreesWith16BitIndices = 16384;

// The size of a tree's prototype as measured from its mesh.
struct TreeBillboardSize
{
    float width;
    float height;
    float visibleHeight;
};

// The tree's colour times its lightmap colour, channel by channel, rounded to bytes.
ColorRGBA32 TreeBillboardColor(ColorRGBA32 color, ColorRGBA32 lightmapColor);
// The four corners of one tree at the world position, scaled, showing the atlas strip.
void WriteTreeBillboardVertices(TreeBillboardVertex* corners, const Vector3f& position, const TreeBillboardSize& size, float widthScale, float heightScale, ColorRGBA32 color, const Rectf& strip);
// The world box a billboard covers.
AABB TreeBillboardBounds(const Vector3f& position, const TreeBillboardSize& size, float widthScale, float heightScale);
// Two triangles per listed tree (the tree's place in the vertex list), in list order.
void BuildTreeBillboardIndices(const std::vector<int>& vertexOrder, std::vector<uint32_t>& indices);
// A tree mesh's local bounds under its scales: the bottom stays while the height scales.
AABB ScaledTreeMeshBounds(const AABB& meshBounds, float widthScale, float heightScale);

// The distances of one pass: billboards from `billboard` on, meshes fading over `crossFade`
// beyond it, nothing beyond `tree`. Without billboards nothing is drawn past the billboard distance.
struct TreePassDistances
{
    float billboard;
    float crossFade;
    float tree;
};
TreePassDistances ComputeTreePassDistances(bool billboardsSupported, float billboardDistance, float treeDistance, float crossFadeLength);
// Squared distance from the point to the box over x and z only: height never counts.
float SqrHorizontalDistance(const Vector3f& point, const AABB& box);
// Which of the nine cells around the leaf the camera is in (4: above it); picks the leaf's
// back-to-front order.
int TreeLeafSortIndex(const Vector3f& camera, const AABB& leafBounds);
namespace SortUtility
{
// From a leaf towards the camera's cell, by cell index.
extern const Vector3f sortDirections[9];
}
// The leaf's places (0 to n - 1 in its list) back to front for the camera cell: by the trees'
// relative positions along the cell's direction, smallest first; above the leaf in list order.
void OrderBillboardsBackToFront(const std::vector<TreeInstance>& instances, const std::vector<int>& leafInstances, int sortIndex, std::vector<int>& order);
// A mesh tree's fade: 1 up to the billboard distance, falling smoothly to 0 across the band.
float TreeCrossFade(float sqrDistance, float billboardDistance, float crossFadeLength);
// The wind's lean towards its direction times the noise sway of the tree at the centre.
Quaternionf ComputeTreeBendRotation(float bend, const Vector4f& wind, const Vector3f& centre, float time);
// The tree colour under its lightmap colour, as 8-bit products in 0 to 1.
ColorRGBAf TreeTintColor(ColorRGBA32 color, ColorRGBA32 lightmapColor);

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void ReloadTrees(int maxLeafSize = kDefaultMaxLeafSize);
    void InjectTree(const TreeInstance& tree);
    void RemoveTrees(const Vector3f& position, float radius, int prototypeIndex);
    // The pass of one camera: which trees draw as meshes, batches or single billboards, and the
    // shader properties of each. maximumMeshTrees is not used.
    void Render(Camera& camera, const dynamic_array<Light*>& lights, float billboardDistance, float treeDistance, float crossFadeLength, int maximumMeshTrees, int layer);
    void CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>& sceneNodes, dynamic_array<AABB>& boundingBoxes) const;
    // Fills the mesh with the listed trees' billboards, in list order; indices too when asked.
    // A list past kMaxTreesWith16BitIndices is cut there, with an error.
    void GenerateBillboardMesh(Mesh& mesh, const std::vector<int>& trees, bool buildIndices);
    // Destroys the batch meshes drawn in the last pass and the single-billboard meshes.
    void CleanupBillboardMeshes();
    void UpdateShaderProps(const Camera& camera);

    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    // Null when no prototype had a usable material: such a renderer draws nothing.
    TreeDatabase* GetDatabase() const { return m_Database; }
    const Vector3f& GetPosition() const { return m_Position; }
    // The tree's world position.
    Vector3f GetPosition(const TreeInstance& tree) const;
    TreeBinaryTree* GetBinaryTree() const { return m_TreeBinaryTree; }
    ImposterRenderTexture* GetImposterRenderTexture() const { return m_ImposterRenderTexture; }
    Korva::Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    // Per instance: its first scene node and its number of mesh renderers; (-1, 0) for none.
    struct InstanceRenderers
    {
        int first;
        int count;
    };
    const dynamic_array<InstanceRenderers>& GetInstanceRenderers() const { return m_InstanceRenderers; }
    const dynamic_array<SceneNode, alignof(void*)>& GetTreeSceneNodes() const { return m_TreeSceneNodes; }
    const dynamic_array<AABB>& GetTreeBoundingBoxes() const { return m_TreeBoundingBoxes; }
    const std::vector<int>& GetFullTrees() const { return m_FullTrees; }
    const std::vector<TreeBinaryTree*>& GetRenderedBatches() const { return m_RenderedBatches; }
    // The single billboards of the last pass: the first mesh, then one more per 16384 trees.
    Mesh* GetBillboardMesh() const { return m_BillboardMesh; }
    const std::vector<Mesh*>& GetOverflowBillboardMeshes() const { return m_OverflowBillboardMeshes; }
    const MaterialPropertyBlock& GetPropertyBlock() const { return m_PropertyBlock; }
    float GetSqrTreeDistance() const { return m_SqrTreeDistance; }
    float GetSqrBillboardTreeDistance() const { return m_SqrBillboardTreeDistance; }
    float GetCrossFadeLength() const { return m_CrossFadeLength; }
    float GetSqrCrossFadeEndDistance() const { return m_SqrCrossFadeEndDistance; }

    static constexpr int kDefaultMaxLeafSize = 500;

private:
    void CreateTreeRenderer(int instance);
    void DeleteTreeRenderers();
    void DeleteBinaryTree();
    void RenderRecurse(TreeBinaryTree* node, const Plane* planes, std::vector<int>& singleBillboards, const Vector3f& cameraPosition);
    void RenderBatch(TreeBinaryTree& leaf, float unused);
    void SetBatchIndices(TreeBinaryTree& leaf, int sortIndex);
    void QueueBillboards(Camera& camera, Mesh& mesh, int layer);
    void RenderSingleBillboards(Camera& camera, const std::vector<int>& sortedTrees, int layer);
    void UpdateMeshTrees(const Vector3f& forward, int layer);
    bool BillboardsSupported() const;

    MaterialPropertyBlock m_PropertyBlock;
    TreeDatabase* m_Database = nullptr;
    Korva::Material* m_BillboardMaterial = nullptr;
    Vector3f m_TerrainSize;
    Vector3f m_Position;
    TreeBinaryTree* m_TreeBinaryTree = nullptr;
    float m_SqrTreeDistance = 0.0f;
    float m_SqrBillboardTreeDistance = 0.0f;
    float m_CrossFadeLength = 0.0f;
    float m_SqrCrossFadeEndDistance = 0.0f;
    int m_LightmapIndex;
    Mesh* m_BillboardMesh = nullptr;
    // Single billboards past the first 16384 trees, which 16-bit indices cannot reach.
    std::vector<Mesh*> m_OverflowBillboardMeshes;
    std::vector<int> m_FullTrees;
    std::vector<TreeBinaryTree*> m_RenderedBatches;
    ImposterRenderTexture* m_ImposterRenderTexture = nullptr;
    ForwardLinearAllocator m_RendererAllocator;
    dynamic_array<SceneNode, alignof(void*)> m_TreeSceneNodes;
    dynamic_array<AABB> m_TreeBoundingBoxes;
    dynamic_array<InstanceRenderers> m_InstanceRenderers;
};
