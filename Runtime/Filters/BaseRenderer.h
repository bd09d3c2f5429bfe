// BaseRenderer: the part of everything that draws which culling and the render loops see: its
// renderer type, lightmap, shadow flags, whether a camera sees it, its cached placement (world
// matrix, world and local bounds, refreshed lazily) and its optional per-renderer property block.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class ChannelAssigns;
namespace Korva
{
class Material;
}
class MaterialPropertyBlock;
class Shader;

// Which concrete renderer a BaseRenderer is; batching picks the multiple-draw function by it.
enum RendererType
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9
};

// The cached placement of one renderer, as the device and culling receive it.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    // Handed to the device with the matrix: 1 / the uniform scale left in worldMatrix.
    float invScale;
    TransformType transformType;
};

class BaseRenderer
{
public:
    // Lightmap indices 254 and 255 name no lightmap of the scene's table: 254 is lit through a
    // terrain (lightmapped for shadows only), 255 is not lightmapped at all.
    enum
    {
        kLightmapIndexTerrain = 254,
        kLightmapIndexNone = 255
    };

    explicit BaseRenderer(RendererType rendererType);
    virtual ~BaseRenderer();

    // Draws one subset with the channel assignment of the current pass.
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    // Recomputes m_TransformInfo; the callers clear the dirty flags.
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    // A distance added when sorting transparent objects.
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Korva::Material> GetMaterial(int index) const = 0;
    // The mesh subset the material at that index draws.
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint32_t GetMeshIDSmall() const { return 0; }
    // A particle-system renderer's render mode (4 draws meshes per particle); 0 for the others.
    virtual int GetParticleRenderMode() const { return 0; }

    RendererType GetRendererType() const { return (RendererType)m_RendererType; }

    // The hot path of culling: the virtual refresh runs only when something changed.
    void GetLocalAABB(AABB& result)
    {
        RefreshTransformInfoIfDirty();
        result = m_TransformInfo.localAABB;
    }
    void GetWorldAABB(AABB& result)
    {
        RefreshTransformInfoIfDirty();
        result = m_TransformInfo.worldAABB;
    }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    bool IsTransformInfoDirty() const { return m_TransformDirty || m_BoundsDirty; }
    void RefreshTransformInfoIfDirty()
    {
        if (m_TransformDirty || m_BoundsDirty)
        {
            UpdateTransformInfo();
            m_TransformDirty = false;
            m_BoundsDirty = false;
            TransformInfoRefreshed();
        }
    }

    // 255 reads as -1.
    int GetLightmapIndexInt() const { return m_LightmapIndex == kLightmapIndexNone ? -1 : (int)m_LightmapIndex; }
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }
    // -1 stores 255; an index outside -1..255 stores 255 with an error.
    void SetLightmapIndexIntNoDirty(int index);
    bool IsLightmappedForRendering() const { return m_LightmapIndex < kLightmapIndexTerrain; }
    bool IsLightmappedForShadows() const { return m_LightmapIndex != kLightmapIndexNone; }
    const Vector4f& GetLightmapST() const { return m_LightmapTilingOffset; }

    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool castShadows) { m_CastShadows = castShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receiveShadows) { m_ReceiveShadows = receiveShadows; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }

    const MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    // The render loops end a batch where the hash of consecutive renderers differs.
    uint32_t GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }
    // Covers the block's values, texture IDs and property names and shapes: blocks that differ in
    // any of them must never share a batch. 0 without a block.
    void ComputeCustomPropertiesHash();
    // The renderer's property block (or none) as the device's per-object material properties,
    // for the pass of the shader's subshader about to be set.
    void ApplyCustomProperties(Korva::Material& material, Shader* shader, int subShaderIndex) const;

    int16_t GetRenderSortingLayer() const { return m_RenderSortingLayer; }
    int16_t GetRenderSortingOrder() const { return m_RenderSortingOrder; }

protected:
    // The placement's inputs change only through these two, so that the registry's copy of the
    // placement (which culling reads in place of the renderer's) learns it is out of date.
    void SetTransformDirty()
    {
        const bool wasCurrent = !IsTransformInfoDirty();
        m_TransformDirty = true;
        if (wasCurrent)
            TransformInfoDirtied();
    }
    void SetBoundsDirty()
    {
        const bool wasCurrent = !IsTransformInfoDirty();
        m_BoundsDirty = true;
        if (wasCurrent)
            TransformInfoDirtied();
    }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }
    // For a renderer that writes m_TransformInfo itself rather than in UpdateTransformInfo.
    void SetTransformInfoCurrent()
    {
        m_TransformDirty = false;
        m_BoundsDirty = false;
        TransformInfoRefreshed();
    }
    // Told when the placement goes out of date (once until it is refreshed) and each time it has
    // been recomputed.
    virtual void TransformInfoDirtied() {}
    virtual void TransformInfoRefreshed() {}

    Vector4f m_LightmapTilingOffset;
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisibleInScene;

private:
    bool m_TransformDirty;
    bool m_BoundsDirty;

protected:
    TransformInfo m_TransformInfo;
    // Owned by the renderer component, which sets and frees it.
    MaterialPropertyBlock* m_CustomProperties;
    uint32_t m_CustomPropertiesHash;
    int16_t m_RenderSortingLayer;
    int16_t m_RenderSortingOrder;
};

// The hash a property block gets (the one ComputeCustomPropertiesHash stores).
uint32_t ComputePropertyBlockHash(const MaterialPropertyBlock& block);
