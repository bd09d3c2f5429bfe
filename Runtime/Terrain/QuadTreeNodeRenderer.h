// QuadTreeNodeRenderer: the per-frame renderer of one terrain patch and one material pass. It
// lives in a camera's list of intermediate renderers for one frame and, when drawn, fills the
// patch's vertex buffer as the node's flags ask, then draws it. Blocks come from a pool of its
// own, "QuadTreeNodeRenderer".
#pragma once

#include "Runtime/Camera/IntermediateRenderer.h"

class Camera;
class MemoryPool;
class TerrainRenderer;
struct QuadTreeNode;

class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* block);

    QuadTreeNodeRenderer() = default;
    ~QuadTreeNodeRenderer() override = default;

    void Setup(TerrainRenderer* terrainRenderer, QuadTreeNode* node)
    {
        m_TerrainRenderer = terrainRenderer;
        m_QuadTreeNode = node;
    }
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    static void StaticInitialize();
    static void StaticDestroy();
    // Null before StaticInitialize and after StaticDestroy.
    static MemoryPool* GetPool() { return s_PoolAllocator; }

    static MemoryPool* s_PoolAllocator;
    static const int s_PoolSize = 65536;

private:
    TerrainRenderer* m_TerrainRenderer = nullptr;
    QuadTreeNode* m_QuadTreeNode = nullptr;
};

// A patch renderer for this frame, in the camera's list (the scene's without a camera), which
// owns it from now on.
QuadTreeNodeRenderer* AddQuadTreeNodeRenderer(const Matrix4x4f& matrix, const AABB& bounds, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows, Camera* camera);
