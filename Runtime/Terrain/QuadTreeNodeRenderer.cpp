// QuadTreeNodeRenderer: its pool, queuing a patch on a camera, and the lazy fill and draw of the
// patch's buffer.
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// Draws terrain patches through short-lived renderers that share one buffer per quadtree node.
// AddQuadTreeNodeRenderer takes a renderer from the pool and hands it to a camera's or the scene's
// list; the caller then has to give it its terrain and node through Setup before it is drawn.
// Render creates the node's buffer on first use, refills what the node's flags mark as stale, and
// draws. Because buffer and flags live in the node, several material passes of one patch cost a
// single upload.
MemoryPool* QuadTreeNodeRenderer::s_PoolAllocator = nullptr;

namespace
{
RegisterRuntimeInitializeAndCleanup s_QuadTreeNodeRendererPoolCallbacks(&QuadTreeNodeRenderer::StaticInitialize, &QuadTreeNodeRenderer::StaticDestroy, 0);
}

void QuadTreeNodeRenderer::StaticInitialize()
{
    // Both the start-up callback and operator new come through here, so a second call must leave
    // the existing pool alone.
    if (s_PoolAllocator == nullptr)
        s_PoolAllocator = KORVA_NEW(MemoryPool, kMemPoolAlloc)(true, "QuadTreeNodeRenderer", (int)sizeof(QuadTreeNodeRenderer), s_PoolSize, kMemPoolAlloc);
}

void QuadTreeNodeRenderer::StaticDestroy()
{
    if (s_PoolAllocator != nullptr)
        KORVA_DELETE(s_PoolAllocator, kMemPoolAlloc);
}

void* QuadTreeNodeRenderer::operator new(size_t size)
{
    // A patch queued before start-up (a tool, a test) makes the pool on first use.
    StaticInitialize();
    return s_PoolAllocator->Allocate(size);
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    if (s_PoolAllocator != nullptr)
        s_PoolAllocator->Deallocate(block);
}

void QuadTreeNodeRenderer::Render(int, const ChannelAssigns& channels)
{
    // True for a renderer that was queued but never given to Setup.
    if (m_TerrainRenderer == nullptr || m_QuadTreeNode == nullptr)
        return;
    QuadTreeNode& node = *m_QuadTreeNode;
    if (node.vbo == nullptr)
        node.vbo = m_TerrainRenderer->CreateVBO();
    // Without a buffer the flags are left set, so a later call tries again and still uploads
    // everything.
    if (node.vbo == nullptr)
        return;
    // The first pass of the frame fills the buffer; later passes find the flags clear.
    if ((node.flags & QuadTreeNode::kRebuildVertices) != 0)
    {
        // The terrain renderer goes along so that normals on the terrain's border can use the
        // neighbouring terrain's heights.
        if (TerrainData* data = m_TerrainRenderer->GetTerrainData())
            data->GetHeightmap().UpdatePatchMesh(*node.vbo, node.subMesh, node.x, node.z, node.level, node.edgeMask, m_TerrainRenderer);
        node.flags &= (uint8_t)~QuadTreeNode::kRebuildVertices;
    }
    // Separate from the vertices because a new edge mask changes only which of the 289 vertices
    // are joined.
    if ((node.flags & QuadTreeNode::kRebuildIndices) != 0)
    {
        if (TerrainData* data = m_TerrainRenderer->GetTerrainData())
            data->GetHeightmap().UpdatePatchIndices(*node.vbo, node.subMesh, node.x, node.z, node.level, node.edgeMask);
        node.flags &= (uint8_t)~QuadTreeNode::kRebuildIndices;
    }
    ApplyCustomProperties();
    // Read after the updates above, which fill in the ranges drawn here.
    const SubMesh& subMesh = node.subMesh;
    node.vbo->DrawVBO(channels, subMesh.firstByte, subMesh.indexCount, subMesh.topology, subMesh.firstVertex, subMesh.vertexCount);
    gpu_time_sample();
}

QuadTreeNodeRenderer* AddQuadTreeNodeRenderer(const Matrix4x4f& matrix, const AABB& bounds, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows, Camera* camera)
{
    QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer();
    // No mesh is passed: the geometry comes from the node's buffer.
    renderer->Initialize(matrix, nullptr, bounds, material, layer, castShadows, receiveShadows, 0);
    IntermediateRenderers& list = camera != nullptr ? camera->GetIntermediateRenderers() : Korva::GetScene().m_IntermediateRenderers;
    // Uses the renderer's own layer, not the argument, as Initialize turns one outside 0 to 31
    // into 0.
    list.Add(renderer, renderer->GetLayer());
    return renderer;
}
