// Renderer: the abstract component base (class ID 25) of every renderer on a game object. It
// joins Component (ownership, stored form, messages) and BaseRenderer (what culling and the
// render loops see), stores the settings all renderers share, keeps itself in the renderer
// registry exactly while it is enabled, shown and its game object active (through one deferred
// update list drained once per frame), and owns the per-renderer property block.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Utilities/LinkedList.h"

class LODGroup;
class Transform;

class Renderer : public Korva::Component, public BaseRenderer
{
    REGISTER_DERIVED_CLASS(Renderer, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<PPtr<Korva::Material> > Materials;
    typedef dynamic_array<uint32_t> SubsetIndices;

    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);
    ~Renderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void SmartReset() override;
    void SupportedMessagesDidChange(int supportedMessages) override;
    void Deactivate(DeactivateOperation operation) override;

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    // Subclasses compute their local bounds into m_TransformInfo.localAABB.
    virtual void UpdateLocalAABB() {}
    int GetMaterialCount() const override { return (int)m_Materials.size(); }
    PPtr<Korva::Material> GetMaterial(int slot) const override;
    int GetSubsetIndex(int slot) const override;
    // Turns the renderer into a statically batched one when it was not; an invalid slot is
    // refused with an error.
    virtual void SetSubsetIndex(int slot, int subset);
    // Brings the registration and the scene node up to date; only the drain calls it.
    virtual void UpdateRenderer();

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // Registration.
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    // Drains the deferred update list: the most recently queued renderer first.
    static void UpdateAllRenderersInternal();
    // True queues the renderer (at the end) unless it is queued; false takes it off the list.
    void UpdateManagerState(bool queued);
    bool IsQueuedForUpdate() const { return m_RenderersListNode.IsInList(); }
    void UpdateSceneHandle();
    void UpdateLODGroup();
    void RemoveFromScene();
    void NotifySceneHandleChange(SceneHandle handle) { m_SceneHandle = handle; }
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }

    // Bounds and transform.
    void TransformChanged(int changeMask);
    // Subclasses call it whenever their local bounds change.
    void BoundsChanged();
    void LayerChanged();
    // The transform drawn with: the own one, or for a statically batched renderer its batch
    // root (the identity transform without one).
    Transform* GetTransform() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;

    // Materials and subsets.
    // An invalid slot is refused with an error.
    void SetMaterial(PPtr<Korva::Material> material, int slot);
    void SetMaterialCount(int count);
    void SetMaterialArray(const Materials& materials, const SubsetIndices& subsetIndices);
    const Materials& GetMaterialArray() const { return m_Materials; }
    const SubsetIndices& GetSubsetIndices() const { return m_SubsetIndices; }
    void ClearSubsetIndices();
    void HealSubsetIndices();
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    // The slot's private copy of its material, made on first use; the list grows to hold it.
    Korva::Material* GetAndAssignInstantiatedMaterial(int slot, bool allowInEditMode);

    // The property block; a caller that changes the block taken here recomputes the hash.
    MaterialPropertyBlock& GetPropertyBlockRememberToUpdateHash();
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void ClearPropertyBlock();
    // A copy of the renderer's block; an empty block when it has none.
    void GetPropertyBlock(MaterialPropertyBlock& outBlock) const;

    // Lightmaps and light probes.
    void SetLightmapIndexInt(int index) { SetLightmapIndexIntNoDirty(index); }
    void SetLightmapST(const Vector4f& scaleOffset);
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    Vector3f GetLightProbeInterpolationPosition();
    Vector3f GetLightProbeInterpolationPosition(const AABB& worldBounds);
    // The light-probe cell the last interpolation ended in; -1 for none.
    int GetLastLightProbeTetIndex() const { return m_LastProbeTetrahedron; }
    void SetLastLightProbeTetIndex(int index) { m_LastProbeTetrahedron = index; }

    // LOD group membership, set and cleared by the group.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

    // Sorting.
    int GetSortingLayer() const { return m_SortingLayer; }
    int GetSortingOrder() const { return m_SortingOrder; }
    uint32_t GetSortingLayerUserID() const;
    KorvaStr GetSortingLayerName() const;
    void SetSortingLayerUserID(uint32_t id);
    void SetSortingLayerName(const KorvaStr& name);
    void SetSortingOrder(int16_t order);
    void SetupSortingOverride();

protected:
    // The registry's copy of the placement follows the renderer's.
    void TransformInfoDirtied() override;
    void TransformInfoRefreshed() override;

private:
    // Out of the registry now; tells the renderer it is no longer seen when it was.
    void LeaveScene();
    bool WantsToBeInScene() const;
    void QueueBoundsRefresh();

    SceneHandle m_SceneHandle;
    ListNode<Renderer> m_RenderersListNode;
    Materials m_Materials;
    SubsetIndices m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup;
    bool m_Enabled;
    bool m_Visible;
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LastProbeTetrahedron;
    int16_t m_SortingLayer;
    int16_t m_SortingOrder;
};

// The transform of statically batched renderers without a batch root.
Transform* GetIdentityTransform();

// Renderer::Transfer is instantiated for every transfer function in Renderer.cpp, so that the
// classes its stored references name need not be complete here.
