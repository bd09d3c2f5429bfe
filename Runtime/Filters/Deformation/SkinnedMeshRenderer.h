// SkinnedMeshRenderer: the renderer (class ID 137) of a mesh whose vertices follow a skeleton and
// blend shapes. It tracks its shared mesh, finds its bone matrices (from its bone Transforms or an
// Animator above it), keeps its bounds, joins the list of visible skinned renderers that the
// per-frame update skins, draws from a device buffer of its own, and bakes its pose into a mesh.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

class Animator;
class GPUSkinningInfo;
class Mesh;
class MinMaxAABB;
class SkinnedCloth;
class VBO;
struct CalculateSkinMatricesTask;
struct SkinMeshInfo;

class SkinnedMeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<PPtr<Transform> > Bones;

    // Which renderers a pass of the per-frame update skins.
    enum UpdateType
    {
        // Renderers whose skinned vertices feed a cloth, while the world plays.
        kUpdateCloth = 0,
        // Every other renderer; the player loop's pass.
        kUpdateNonCloth = 1
    };

    // Preparation flags.
    enum
    {
        // Neither create nor refill the device buffer (baking).
        kPrepareNoDeviceBuffer = 1,
        // Skin into m_SkinnedVertices instead of the device buffer (cloth input).
        kPrepareToCPUBuffer = 2,
        // Skin relative to the root's world position only, not into its space.
        kPrepareRootPositionOnly = 4,
        kPrepareAllowGPUSkinning = 8
    };

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    virtual void BecameVisible();
    virtual void BecameInvisible();
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    static void InitializeClass();
    static void CleanupClass();

    // Mesh and bones.
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    void Setup(Mesh* mesh, const Bones& bones);
    const Bones& GetBones() const { return m_Bones; }
    void SetBones(const Bones& bones);
    Transform* GetRootBone() const;
    void SetRootBone(Transform* rootBone);
    // The root bone, or the renderer's own Transform when none is set or it does not resolve.
    Transform* GetActualRootBone() const;
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    int GetBonesPerVertexCount() const;
    int GetBindposeCount() const;

    // Bounds.
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    void SetLocalAABB(const AABB& bounds);
    // The bounds culling works with, in the root bone's space.
    void GetSkinnedMeshLocalAABB(AABB& result);

    // Blend-shape weights, one per channel of the mesh.
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float weight);
    // One past the last weight above the application threshold; the skinning passes no more.
    int GetValidBlendShapeWeightCount() const;

    // The animator binding, made on first need.
    Animator* GetAnimator();
    const dynamic_array<uint16_t>& GetSkeletonIndices();

    // The world matrix of every bone (or, with an animator, of the bound skeleton bones);
    // false when none can be had.
    bool CalculateAnimatedPoses(Matrix4x4f* poses, size_t count);
    // base × pose × bind pose, and base × pose.
    bool CalculateSkinningMatrices(const Matrix4x4f& base, Matrix4x4f* matrices, size_t count);
    bool CalculateAnimatedPosesWithRoot(const Matrix4x4f& base, Matrix4x4f* poses, size_t count);
    // The union of the bones' bind-pose boxes moved by the matrices.
    bool CalculateBoneBasedBounds(const Matrix4x4f* matrices, size_t count, MinMaxAABB& bounds);
    bool CalculateRootLocalSpaceBounds(MinMaxAABB& bounds);

    // Writes the current skinned pose into another mesh.
    void BakeMesh(Mesh& target);

    // Device loss and re-creation.
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice();
    static void UnloadAllSkins();
    static void LoadAllSkins();

    // The cloth that takes this renderer's skinned vertices; the cloth sets and clears it.
    SkinnedCloth* GetCloth() const { return m_Cloth; }
    void SetCloth(SkinnedCloth* cloth) { m_Cloth = cloth; }

    // The per-frame update: skins every renderer of the visible list that takes part in the pass;
    // the output list (when given and something was skinned) receives the skinned renderers.
    static void UpdateAllSkinnedMeshes(UpdateType type, dynamic_array<SkinnedMeshRenderer*>* outRenderers);
    // Copies the cloth-modified vertices of each renderer into its device buffer.
    static void UploadSkinnedClothes(const dynamic_array<SkinnedMeshRenderer*>& renderers);
    static int GetVisibleSkinnedMeshRendererCount();

    // The preparation of one skinning record; true when it can be handed to the device. A task
    // that is filled (its skeleton pose set) must run before the record is handed over.
    bool PrepareSkin(unsigned int channels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task);
    bool PrepareSkinGPU(unsigned int channels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task);
    bool PrepareSkinCommon(unsigned int channels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task);
    // Hands one prepared record to the device.
    bool SkinMesh(SkinMeshInfo& info, bool lastGPUSkin, unsigned int fence, int flags);
    // Prepares and skins this renderer at once.
    bool SkinMeshImmediate(unsigned int channels);

    // What the per-frame update and drawing leave behind, for those who look.
    bool IsInVisibleList() const { return m_VisibleListNode.IsInList(); }
    VBO* GetDeviceBuffer() const { return m_VBO; }
    GPUSkinningInfo* GetGPUSkinningInfo() const { return m_GPUSkinningInfo; }
    unsigned int GetChannelsInVBO() const { return m_ChannelsInVBO; }
    const dynamic_array<uint8_t>& GetSkinnedVertices() const { return m_SkinnedVertices; }

private:
    // The renderers that are seen, enabled and on an active game object.
    static List<SkinnedMeshRenderer>& ActiveSkinnedMeshes();
    static void OnDidDeleteMesh(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyMesh(void* receiver, int messageID, MessageData& data);
    static void OnBecameVisibleMessage(void* receiver, int messageID, MessageData& data);
    static void OnBecameInvisibleMessage(void* receiver, int messageID, MessageData& data);
    static void OnAnimatorEvent(void* userData, void* sender, int eventCode);

    void UpdateCachedMesh();
    void UpdateVisibleSkinnedMeshQueue();
    void CreateCachedAnimatorBinding();
    void ClearCachedAnimatorBinding();
    bool PrepareVBO(bool skinned, bool blend, bool gpu, int flags);
    void ReadSkinningDataForCloth(const SkinMeshInfo& info);
    void DeleteDeviceObjects();

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh;
    Bones m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<uint16_t> m_SkeletonIndices;
    Animator* m_CachedAnimator;
    int m_CachedBlendShapeCount;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB;
    int m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_DirtyAABB;
    bool m_BecameVisible;
    VBO* m_VBO;
    dynamic_array<uint8_t> m_SkinnedVertices;
    uint32_t m_ChannelsInVBO;
    bool m_SourceMeshDirty;
    bool m_UpdateBeforeRendering;
    SkinnedCloth* m_Cloth;
    GPUSkinningInfo* m_GPUSkinningInfo;
    ListNode<Object> m_MeshUsersNode;
    ListNode<SkinnedMeshRenderer> m_VisibleListNode;
};

// SkinnedMeshRenderer::Transfer is instantiated for every transfer function in
// SkinnedMeshRenderer.cpp, so that Mesh need not be complete here.
