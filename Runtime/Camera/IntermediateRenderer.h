// IntermediateRenderer: the renderers queued to draw one mesh submesh or one sprite for one frame
// or one camera, without a game object: one material on one layer and a placement fixed when
// they are made. They come from pools, live in an IntermediateRenderers list that destroys them
// after use, and hear from the drawn asset when it is deleted.
#pragma once

#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LinkedList.h"

class AABB;
class Camera;
class Mesh;
class Sprite;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_UserNode(this) {}
    ~IntermediateRenderer() override;

    // The placement is computed once, when the renderer is made.
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_DrawLayer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Korva::Material> GetMaterial(int) const override { return m_DrawMaterial; }

    virtual int GetLayerMask() const { return 1 << (m_DrawLayer % 32); }
    // The drawn asset is being destroyed: forget it and draw nothing from now on.
    virtual void OnAssetDeleted() = 0;
    // The placement is fixed when the renderer is made, so new bounds change nothing.
    virtual void OnAssetBoundsChanged() {}
    virtual void UpdateAABB() {}

    // The node the drawn asset's IntermediateUsers list holds.
    ListNode<IntermediateRenderer>& GetUserNode() { return m_UserNode; }

    // Per-draw properties: a copy is kept, so later changes to the caller's block do not reach
    // the queued draw.
    void SetPropertyBlock(const MaterialPropertyBlock& properties);

protected:
    // Material, layer (0 to 31, anything else is 0), shadow flags and the placement: the world
    // matrix with its transform type and the local and world bounds, marked clean for good.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows);
    // Applies the own property block to the next draw when there is one.
    void ApplyCustomProperties() const;

    ListNode<IntermediateRenderer> m_UserNode;
    PPtr<Korva::Material> m_DrawMaterial;
    MaterialPropertyBlock m_OwnProperties;
    int m_DrawLayer = 0;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    // Blocks come from the "MeshIntermediateRenderer" pool; the list's delete returns them.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // A submesh index outside the mesh's submeshes draws submesh 0.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows, int subMesh);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void OnAssetDeleted() override { m_DrawMesh = nullptr; }

    Mesh* GetMesh() const { return m_DrawMesh; }
    int GetSubMesh() const { return m_DrawSubMesh; }

private:
    Mesh* m_DrawMesh = nullptr;
    int m_DrawSubMesh = 0;
};

class SpriteIntermediateRenderer : public IntermediateRenderer
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // A material reference that names no object is replaced by the default sprite material.
    void Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds, PPtr<Korva::Material> material, int layer, const ColorRGBA32& color);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void OnAssetDeleted() override { m_DrawSprite = nullptr; }

    Sprite* GetSprite() const { return m_DrawSprite; }
    const ColorRGBAf& GetColor() const { return m_DrawColor; }

private:
    Sprite* m_DrawSprite = nullptr;
    ColorRGBAf m_DrawColor;
};

// Queue a draw for this frame: with a camera for that camera only, else for every camera. The
// forms without bounds take the mesh's or the sprite's own bounds (zero bounds for none).
IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows, int subMesh, Camera* camera);
IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Korva::Material> material, int layer, bool castShadows, bool receiveShadows, int subMesh, Camera* camera);
IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds, PPtr<Korva::Material> material, int layer, const ColorRGBA32& color, Camera* camera);
IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Korva::Material> material, int layer, const ColorRGBA32& color, Camera* camera);
