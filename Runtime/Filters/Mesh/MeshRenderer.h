// MeshRenderer: the renderer (class ID 23) that draws the mesh its mesh filter (or text mesh)
// gives it, one submesh per material slot. It follows the mesh through the mesh's user list,
// bounds itself by the mesh (or, statically batched, by its submeshes of the combined mesh) and
// draws a private scaled copy of the mesh under a non-uniform scale; several at once it draws
// through static and dynamic batches (MeshRendererBatching.cpp). It stores nothing of its own:
// its stored form and type tree are the Renderer's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
struct BatchInstanceData;

class MeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(MeshRenderer, Renderer)
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;
    // A statically batched renderer never draws a scaled copy.
    void SetSubsetIndex(int slot, int subset) override;

    // The caller has loaded the world matrix.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetStaticBatchIndex() const override { return GetMeshStaticBatchIndex(); }
    uint32_t GetMeshIDSmall() const override;
    // Every renderer drawing out of one combined mesh answers that mesh's instance ID; 0 when
    // not statically batched or without a mesh.
    int GetMeshStaticBatchIndex() const;

    static void InitializeClass();
    static void CleanupClass();

    // The mesh to draw; not stored, the mesh filter or the text mesh sets it.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // Resolves the shared mesh and follows it as one of its users.
    void UpdateCachedMesh();
    // The cached mesh, or under a non-uniform scale its scaled copy, rebuilt when the scale or
    // the mesh changed.
    Mesh* GetMeshUsedForRendering();
    void FreeScaledMesh();

    // Mesh and transform messages.
    void TransformChanged(int changeMask);
    void DidModifyMesh();
    void DidModifyMeshBounds();
    void DidDeleteMesh();

    // Draws a run of mesh renderer instances sharing one channel assignment, cut into static
    // batches, dynamic batches and single draws.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    // Whether a submesh of that many vertices, read with that channel mask, may join a dynamic
    // batch.
    static bool CanUseDynamicBatching(const Mesh& mesh, unsigned int channelMask, unsigned int vertexCount);

private:
    // The private copy with the non-uniform part of the scale baked in.
    struct ScaledMesh
    {
        Matrix4x4f scaleMatrix;
        Mesh* mesh;
    };

    // True when the mesh drawn keeps the scale out of its vertices, so that the device matrix
    // must carry all of it.
    bool DrawsWithoutScaledCopy() const;

    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_Mesh;
    ScaledMesh* m_ScaledMesh;
    bool m_ScaledMeshDirty;
    bool m_MeshWasModified;
};
