// TerrainRenderer: the three per-frame steps over the patch quadtree (level choice, transitions
// across neighbouring renderers, queuing), node lookup, reloads, and the recycling of buffers.
#include "Runtime/Terrain/TerrainRenderer.h"

#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

// Without terrain data the patch array stays empty, and the three render steps then have nothing
// to walk. The splat materials are made in either case, so Cleanup and RenderStep3 use them
// without a null check.
TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position)
    , m_TerrainData(terrainData)
    , m_LightmapIndex(lightmapIndex)
{
    if (TerrainData* data = m_TerrainData)
        m_Levels = data->GetHeightmap().GetLevels();
    m_SplatMaterials = KORVA_NEW(SplatMaterials, kMemTerrain)(terrainData);
    RebuildNodes();
}

TerrainRenderer::~TerrainRenderer()
{
    KORVA_DELETE(m_SplatMaterials, kMemTerrain);
    // ReleaseNodeVBO only moves a buffer to the free list, so this loop has to run before the one
    // that deletes the list; the other way round the patches' buffers would leak.
    for (QuadTreeNode& node : m_Quadtree)
        ReleaseNodeVBO(node);
    for (VBO* vbo : m_FreeVBOs)
        GetGfxDevice().DeleteVBO(vbo);
    m_FreeVBOs.clear();
}

// Sets this renderer's side only; each neighbour needs its own call. The pointers aren't owned, a
// side without a terrain is null, and top means +z, bottom -z.
void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

// ---- nodes -------------------------------------------------------------------------------

void TerrainRenderer::RebuildNodes()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    // With 3 levels the array holds 64 + 16 + 4 + 1 = 85 patches. Nodes that exist already keep
    // their visibility, flags and buffer through the resize, which is why ReloadAll cleans up
    // first.
    m_Quadtree.resize((size_t)Heightmap::GetTotalPatchCount(m_Levels));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int patches = 1 << (m_Levels - level);
        for (int z = 0; z < patches; ++z)
        {
            for (int x = 0; x < patches; ++x)
            {
                QuadTreeNode& node = m_Quadtree[(size_t)heightmap.GetPatchIndex(x, z, level)];
                node.x = x;
                node.z = z;
                node.level = level;
                node.maxError = heightmap.GetMaximumHeightError(x, z, level);
                AABB bounds = heightmap.GetBounds(x, z, level);
                bounds.m_Center += m_Position;
                node.bounds = bounds;
            }
        }
    }
}

void TerrainRenderer::ReloadPrecomputedError()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    for (QuadTreeNode& node : m_Quadtree)
        node.maxError = heightmap.GetMaximumHeightError(node.x, node.z, node.level);
}

void TerrainRenderer::ReloadBounds()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    for (QuadTreeNode& node : m_Quadtree)
    {
        AABB bounds = heightmap.GetBounds(node.x, node.z, node.level);
        bounds.m_Center += m_Position;
        node.bounds = bounds;
    }
}

// Resets lastVisibility as well, so that the next RenderStep3 takes each drawn patch for a new one
// and has BuildRenderer request its vertices and indices. The buffers go to the free list and stay
// with the renderer.
void TerrainRenderer::CleanupMeshes()
{
    for (QuadTreeNode& node : m_Quadtree)
    {
        if (node.visibility == QuadTreeNode::kDrawn)
            ReleaseNodeVBO(node);
        node.visibility = QuadTreeNode::kHidden;
        node.lastVisibility = QuadTreeNode::kHidden;
    }
}

void TerrainRenderer::Cleanup()
{
    CleanupMeshes();
    m_SplatMaterials->Cleanup();
}

void TerrainRenderer::ReloadAll()
{
    Cleanup();
    if (TerrainData* data = m_TerrainData)
        m_Levels = data->GetHeightmap().GetLevels();
    KORVA_DELETE(m_SplatMaterials, kMemTerrain);
    m_SplatMaterials = KORVA_NEW(SplatMaterials, kMemTerrain)(m_TerrainData);
    // These came from the SplatMaterials object just deleted; the next RenderStep3 fetches them
    // again.
    m_Materials = nullptr;
    m_MaterialCount = 0;
    m_BaseMaterial = nullptr;
    RebuildNodes();
}

// ---- lookup ------------------------------------------------------------------------------

QuadTreeNode* TerrainRenderer::NodeAt(int x, int z, int level)
{
    // Patch index as the heightmap lays it out: the finest level first, rows of x.
    size_t index = 0;
    // Skips the finer levels, of 4 to the power (m_Levels - i) patches each. With 3 levels, patch
    // (1, 1) of level 2 is 64 + 16 + 1 + 1 * 2 = 83. Only the end of the array is checked: an x
    // past its row would land in the next row, so callers must keep x and z in range.
    for (int i = 0; i < level; ++i)
        index += (size_t)1 << (2 * (m_Levels - i));
    index += (size_t)x + (size_t)z * ((size_t)1 << (m_Levels - level));
    return index < m_Quadtree.size() ? &m_Quadtree[index] : nullptr;
}

// Child i of this renderer's node: 0 (2x, 2z), 1 (2x + 1, 2z), 2 (2x, 2z + 1), 3 (2x + 1, 2z + 1).
QuadTreeNode* TerrainRenderer::ChildAt(const QuadTreeNode& node, int i)
{
    return node.level > 0 ? NodeAt(2 * node.x + (i & 1), 2 * node.z + (i >> 1), node.level - 1) : nullptr;
}

// Takes a patch position that may lie one step outside this terrain. With 8 patches a side, (-1,
// 8) becomes (7, 8) in the left neighbour and then (7, 0) in that one's top neighbour. Positions
// further out, or beyond a side without a neighbour, give null, and owner is then left as it was.
QuadTreeNode* TerrainRenderer::GetNodeAndRenderer(int x, int z, int level, TerrainRenderer*& owner)
{
    TerrainRenderer* renderer = this;
    // Each crossing moves one terrain; x is settled before z, so at most two crossings.
    for (int crossings = 0; crossings < 3; ++crossings)
    {
        if (level < 0 || level > renderer->m_Levels)
            return nullptr;
        const int n = 1 << (renderer->m_Levels - level);
        if (x >= 0 && x < n && z >= 0 && z < n)
        {
            owner = renderer;
            return renderer->NodeAt(x, z, level);
        }
        if (x == -1 && renderer->m_LeftNeighbor != nullptr)
        {
            renderer = renderer->m_LeftNeighbor;
            x = n - 1;
        }
        else if (x == n && renderer->m_RightNeighbor != nullptr)
        {
            renderer = renderer->m_RightNeighbor;
            x = 0;
        }
        else if (z == n && renderer->m_TopNeighbor != nullptr)
        {
            renderer = renderer->m_TopNeighbor;
            z = 0;
        }
        else if (z == -1 && renderer->m_BottomNeighbor != nullptr)
        {
            renderer = renderer->m_BottomNeighbor;
            z = n - 1;
        }
        else
            return nullptr;
    }
    return nullptr;
}

QuadTreeNode* TerrainRenderer::GetNode(int x, int z, int level)
{
    TerrainRenderer* owner = nullptr;
    return GetNodeAndRenderer(x, z, level, owner);
}

QuadTreeNode* TerrainRenderer::FindChild(const QuadTreeNode& node, int child)
{
    return GetNode(2 * node.x + (child & 1), 2 * node.z + (child >> 1), node.level - 1);
}

namespace
{
// Left, right, top, bottom. The index into both tables is also the bit number in the edge mask, so
// the order can't change in one place alone.
const int kNeighborDX[4] = { -1, 1, 0, 0 };
const int kNeighborDZ[4] = { 0, 0, 1, -1 };
}

QuadTreeNode* TerrainRenderer::FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& owner)
{
    return GetNodeAndRenderer(node.x + kNeighborDX[direction], node.z + kNeighborDZ[direction], node.level, owner);
}

QuadTreeNode* TerrainRenderer::FindNeighbor(const QuadTreeNode& node, int direction)
{
    TerrainRenderer* owner = nullptr;
    return FindNeighborAndRenderer(node, direction, owner);
}

// A bit is set when the patch over that edge is drawn at this level, is split into finer ones, or
// doesn't exist; it is clear when a coarser patch covers that area. With only the left neighbour
// hidden the mask is 2 + 4 + 8 = 14. The result holds for the frame only once RenderStep2 has
// settled the levels.
int TerrainRenderer::CalculateEdgeMask(const QuadTreeNode& node)
{
    int mask = 0;
    for (int d = 0; d < 4; ++d)
    {
        const QuadTreeNode* neighbor = FindNeighbor(node, d);
        if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden)
            mask |= 1 << d;
    }
    return mask;
}

// ---- step 1: level choice ----------------------------------------------------------------

void TerrainRenderer::RenderStep1(Camera* camera, int maximumLOD, float pixelError, float basemapDistance)
{
    if (camera == nullptr || m_Quadtree.empty())
        return;
    m_FinestLevel = maximumLOD < 0 ? 0 : std::min(maximumLOD, m_Levels);
    const float t = std::tan(camera->GetFov() * 0.5f / 360.0f * 2.0f * 3.14159265358979f);
    const float nearClip = camera->GetNear();
    // The near distance cancels out, leaving 1 / tan(half the field of view). At 90 degrees that
    // is 1; with a height of 600 and a pixelError of 5, m_LODScale becomes 1 / (10 / 600) = 60, so
    // a patch with an error of 2 splits up to 120 units away.
    const float c = nearClip / std::fabs(t * nearClip);
    const float height = camera->GetCameraRect(true).height;
    m_LODScale = c / ((pixelError + pixelError) / height);
    m_CameraPosition = camera->GetPosition();
    m_SqrBasemapDistance = basemapDistance * basemapDistance;
    RecursiveCalculateLod(m_Quadtree.back());
}

// Everything under a drawn patch is covered by it.
void TerrainRenderer::HideDescendants(QuadTreeNode& node)
{
    MarkChildVisibilityRecurse(node, QuadTreeNode::kHidden);
}

// A node that already has the value is skipped with everything below it. For kHidden this relies
// on a rule: below a hidden patch there are only hidden ones. Hiding a patch without its
// descendants would leave stale drawn patches that this walk no longer reaches.
void TerrainRenderer::MarkChildVisibilityRecurse(QuadTreeNode& node, int value)
{
    if (node.level == 0)
        return;
    for (int i = 0; i < 4; ++i)
    {
        QuadTreeNode* child = ChildAt(node, i);
        if (child == nullptr || child->visibility == value)
            continue;
        child->visibility = value;
        if (child->level == 0)
            continue;
        for (int j = 0; j < 4; ++j)
        {
            QuadTreeNode* grandchild = ChildAt(*child, j);
            if (grandchild == nullptr || grandchild->visibility == value)
                continue;
            grandchild->visibility = value;
            MarkChildVisibilityRecurse(*grandchild, value);
        }
    }
}

void TerrainRenderer::RecursiveCalculateLod(QuadTreeNode& node)
{
    const float sqrDistance = CalculateSqrDistance(m_CameraPosition, node.bounds);
    const float tolerance = m_LODScale * node.maxError;
    // An infinite error (pending recomputation) squares to infinity and always splits.
    if (sqrDistance <= tolerance * tolerance && node.level != m_FinestLevel && node.level > 0)
    {
        node.visibility = QuadTreeNode::kSplit;
        for (int i = 0; i < 4; ++i)
            if (QuadTreeNode* child = ChildAt(node, i))
                RecursiveCalculateLod(*child);
        return;
    }
    node.visibility = QuadTreeNode::kDrawn;
    if (sqrDistance < m_SqrBasemapDistance)
        node.flags |= QuadTreeNode::kNear;
    else
        node.flags &= (uint8_t)~QuadTreeNode::kNear;
    HideDescendants(node);
}

// ---- step 2: transitions -----------------------------------------------------------------

void TerrainRenderer::RenderStep2()
{
    // Reads and changes the neighbours' patches too, so RenderStep1 has to be finished on every
    // linked renderer first, and none may queue its patches before all have passed this step.
    if (!m_Quadtree.empty())
        EnforceLodTransitions(m_Quadtree.back());
}

// Keeps drawn patches that share an edge within one level of each other. Only coarser neighbours
// are dealt with here; a split neighbour's finer patches test the same edge when their own turn
// comes.
void TerrainRenderer::EnforceLodTransitions(QuadTreeNode& node)
{
    if (node.visibility == QuadTreeNode::kHidden)
        return;
    if (node.visibility == QuadTreeNode::kSplit)
    {
        for (int i = 0; i < 4; ++i)
            if (QuadTreeNode* child = ChildAt(node, i))
                EnforceLodTransitions(*child);
        return;
    }
    for (int d = 0; d < 4; ++d)
    {
        TerrainRenderer* owner = nullptr;
        QuadTreeNode* neighbor = FindNeighborAndRenderer(node, d, owner);
        if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden || neighbor->level >= owner->m_Levels)
            continue;
        QuadTreeNode* parent = owner->NodeAt(neighbor->x / 2, neighbor->z / 2, neighbor->level + 1);
        // The patch covering the neighbour is at least two levels coarser than this one.
        if (parent != nullptr && parent->visibility == QuadTreeNode::kHidden)
            owner->ForceSplitParent(*parent);
    }
}

// Makes the given hidden patch drawn by splitting what covers it. For a level 1 patch under a
// drawn level 3 patch, the recursion first splits level 3 into level 2 patches and then, on the
// way back, the level 2 parent into level 1 patches.
void TerrainRenderer::ForceSplitParent(QuadTreeNode& node)
{
    QuadTreeNode* parent = NodeAt(node.x / 2, node.z / 2, node.level + 1);
    if (parent == nullptr)
        return;
    if (parent->visibility == QuadTreeNode::kHidden)
        ForceSplitParent(*parent);
    if (parent->visibility != QuadTreeNode::kDrawn)
        return;
    QuadTreeNode* children[4];
    for (int i = 0; i < 4; ++i)
    {
        children[i] = ChildAt(*parent, i);
        QuadTreeNode& child = *children[i];
        child.visibility = QuadTreeNode::kDrawn;
        // The near flag may date from an earlier frame, because RenderStep1 sets it on the patches
        // it draws and not on hidden ones.
        if (CalculateSqrDistance(m_CameraPosition, child.bounds) < m_SqrBasemapDistance)
            child.flags |= QuadTreeNode::kNear;
        else
            child.flags &= (uint8_t)~QuadTreeNode::kNear;
        HideDescendants(child);
    }
    // The new patches are finer than the old one, so their own neighbours may now be two levels
    // coarser and have to be split in turn, across terrains if need be.
    for (QuadTreeNode* child : children)
        EnforceLodTransitions(*child);
    parent->visibility = QuadTreeNode::kSplit;
}

// ---- step 3: queuing ---------------------------------------------------------------------

void TerrainRenderer::RenderStep3(Camera* camera, int layer, bool castShadows, Korva::Material* templateMaterial)
{
    m_Layer = layer;
    m_Camera = camera;
    m_CastShadows = castShadows;
    m_Materials = m_SplatMaterials->GetMaterials(templateMaterial, m_MaterialCount);
    m_BaseMaterial = m_SplatMaterials->GetSplatBaseMaterial(templateMaterial);
    if (!m_Quadtree.empty())
        RecursiveRenderMeshes(m_Quadtree.back());
}

void TerrainRenderer::BuildRenderer(QuadTreeNode& node, int edgeMask)
{
    // Releasing clears both rebuild flags, so it has to come before they are set below.
    if (node.vbo != nullptr)
        ReleaseNodeVBO(node);
    if (TerrainData* data = m_TerrainData)
        node.subMesh.localAABB = data->GetHeightmap().GetBounds(node.x, node.z, node.level);
    node.flags |= QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices;
    node.edgeMask = edgeMask;
}

// Compares this frame's visibility with lastVisibility, the state the buffers belong to. A patch
// newly drawn is built, one still drawn is updated only where needed, and one no longer drawn
// gives its buffer back.
void TerrainRenderer::RecursiveRenderMeshes(QuadTreeNode& node)
{
    QuadTreeNode* children[4] = {};
    if (node.level > 0)
        for (int i = 0; i < 4; ++i)
            children[i] = ChildAt(node, i);

    if (node.visibility == QuadTreeNode::kDrawn)
    {
        const int mask = CalculateEdgeMask(node);
        if (node.lastVisibility != QuadTreeNode::kDrawn)
            BuildRenderer(node, mask);
        else if (node.maxError >= std::numeric_limits<float>::infinity())
        {
            // While the error is pending the heights may still be changing, so the vertices are
            // rebuilt on each pass.
            node.flags |= QuadTreeNode::kRebuildVertices;
            if (mask != node.edgeMask)
            {
                node.flags |= QuadTreeNode::kRebuildIndices;
                node.edgeMask = mask;
            }
        }
        else if (mask != node.edgeMask)
        {
            node.flags |= QuadTreeNode::kRebuildIndices;
            node.edgeMask = mask;
        }
        RenderNode(node);
        if (node.lastVisibility == QuadTreeNode::kSplit)
            for (QuadTreeNode* child : children)
                if (child != nullptr)
                    RecursiveRemoveMeshes(*child);
    }
    else if (node.visibility == QuadTreeNode::kSplit)
    {
        if (node.lastVisibility == QuadTreeNode::kDrawn)
            ReleaseNodeVBO(node);
        for (QuadTreeNode* child : children)
            if (child != nullptr)
                RecursiveRenderMeshes(*child);
    }
    else
    {
        if (node.lastVisibility == QuadTreeNode::kDrawn)
            ReleaseNodeVBO(node);
        else if (node.lastVisibility == QuadTreeNode::kSplit)
            for (QuadTreeNode* child : children)
                if (child != nullptr)
                    RecursiveRemoveMeshes(*child);
    }
    // Set last, because the branches above and RecursiveRemoveMeshes decide by the old value.
    node.lastVisibility = node.visibility;
}

// Goes by lastVisibility, since visibility already holds the new choice. Below a patch that was
// drawn nothing holds a buffer, so the descent ends there.
void TerrainRenderer::RecursiveRemoveMeshes(QuadTreeNode& node)
{
    if (node.lastVisibility == QuadTreeNode::kHidden)
        return;
    if (node.lastVisibility == QuadTreeNode::kDrawn)
        ReleaseNodeVBO(node);
    else if (node.level > 0)
        for (int i = 0; i < 4; ++i)
            if (QuadTreeNode* child = ChildAt(node, i))
                RecursiveRemoveMeshes(*child);
    node.lastVisibility = QuadTreeNode::kHidden;
}

void TerrainRenderer::RenderNode(QuadTreeNode& node)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const AABB& bounds = node.subMesh.localAABB;
    // A far patch gets one renderer with the base material; a near one gets one per layer
    // material, so with a material count of 0 it queues nothing.
    if ((node.flags & QuadTreeNode::kNear) == 0)
    {
        QuadTreeNodeRenderer* renderer = AddQuadTreeNodeRenderer(matrix, bounds, PPtr<Korva::Material>(m_BaseMaterial), m_Layer, m_CastShadows, true, m_Camera);
        renderer->Setup(this, &node);
        renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
        return;
    }
    for (int i = 0; i < m_MaterialCount; ++i)
    {
        QuadTreeNodeRenderer* renderer = AddQuadTreeNodeRenderer(matrix, bounds, PPtr<Korva::Material>(m_Materials[i]), m_Layer, m_CastShadows, true, m_Camera);
        renderer->Setup(this, &node);
        renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
    }
}

// ---- buffers -----------------------------------------------------------------------------

VBO* TerrainRenderer::CreateVBO()
{
    if (m_FreeVBOs.empty())
        return GetGfxDevice().CreateVBO();
    VBO* vbo = m_FreeVBOs.back();
    m_FreeVBOs.pop_back();
    return vbo;
}

void TerrainRenderer::ReclaimVBO(VBO* vbo)
{
    if (vbo != nullptr)
        m_FreeVBOs.push_back(vbo);
}

void TerrainRenderer::ReleaseNodeVBO(QuadTreeNode& node)
{
    ReclaimVBO(node.vbo);
    node.vbo = nullptr;
    node.flags &= (uint8_t)~(QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices);
}

void TerrainRenderer::UnloadVBOFromGfxDevice()
{
    for (QuadTreeNode& node : m_Quadtree)
    {
        ReleaseNodeVBO(node);
        // Set after the release, which clears them. Visibility stays as it is, so RenderStep3 can
        // find these patches still drawn and then doesn't call BuildRenderer; the flags are what
        // asks for their buffers to be filled again.
        node.flags |= QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices;
    }
    for (VBO* vbo : m_FreeVBOs)
        GetGfxDevice().DeleteVBO(vbo);
    m_FreeVBOs.clear();
}
