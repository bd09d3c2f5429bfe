// TerrainRenderer: neighbours, the splat materials it owns and the recycling of patch buffers.
#include "Runtime/Terrain/TerrainRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position)
    , m_TerrainData(terrainData)
    , m_LightmapIndex(lightmapIndex)
{
    m_SplatMaterials = KORVA_NEW(SplatMaterials, kMemTerrain)(terrainData);
}

TerrainRenderer::~TerrainRenderer()
{
    KORVA_DELETE(m_SplatMaterials, kMemTerrain);
    for (VBO* vbo : m_FreeVBOs)
        GetGfxDevice().DeleteVBO(vbo);
    m_FreeVBOs.clear();
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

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
