// The skinned mesh renderer as a component: its stored form and life cycle, the mesh it tracks,
// bones and the cached animator binding, bone matrices and the bounds built from them, the
// placement culling sees, membership of the visible list, drawing, baking, and the blend-shape
// weights. The per-frame skinning lives in SkinnedMeshUpdate.cpp.
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Deformation/BlendshapePropertyBinding.h"
#include "Runtime/Filters/Deformation/MeshSkinning.h"
#include "Runtime/Filters/Mesh/ApplyBlendShapes.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Render opens this marker and, when it has to skin first, the next one inside it, so the cost of
// late skinning can be told from the cost of drawing.
PROFILER_INFORMATION(gSkinnedMeshRenderProfile, "MeshSkinning.Render", kProfilerRender);
PROFILER_INFORMATION(gSkinnedMeshUpdateImmediateProfile, "MeshSkinning.UpdateImmediate", kProfilerRender);

namespace
{
// The list links nodes held inside the renderers (m_VisibleListNode), so joining or leaving it
// moves no renderer and a renderer must leave it before it is destroyed.
typedef List<SkinnedMeshRenderer> SkinnedMeshRendererList;

// Exactly the renderers that are seen, enabled and on an active game object: what the per-frame
// update skins.
SkinnedMeshRendererList gActiveSkinnedMeshes;

// Scratch bone matrices: on the stack for the usual skeleton, in temporary memory above.
const size_t kSkinnedStackMatrices = 31;

// Holds one matrix per bone for the length of a calculation. Get() may point into the object
// itself, so the object must stay where it was built and outlive every use of the pointer. The
// heap matrices start uninitialized: fill them before reading.
class SkinnedScratchMatrices
{
public:
    explicit SkinnedScratchMatrices(size_t count) : m_Heap(kMemTempAlloc)
    {
        // 31 matrices still fit the stack array; 32 are the first to go to temporary memory. A
        // count of 0 also gets the stack array, so the pointer is not null.
        if (count > kSkinnedStackMatrices)
            m_Heap.resize_uninitialized(count);
        // Taken after the resize, because the resize is what gives the heap array its block.
        m_Matrices = count > kSkinnedStackMatrices ? m_Heap.data() : m_Stack;
    }
    Matrix4x4f* Get() { return m_Matrices; }

private:
    Matrix4x4f m_Stack[kSkinnedStackMatrices];
    dynamic_array<Matrix4x4f> m_Heap;
    Matrix4x4f* m_Matrices;
};

// Transform-change masks: position, rotation and scale; and those with the parent.
const int kSkinnedTransformMask = 1 | 2 | 8;
// The first mask is 1 + 2 + 8 = 11, and with the parent bit it is 43.
const int kSkinnedTransformAndParentMask = kSkinnedTransformMask | 32;
// Tolerance of the transform type computed for a rigid mesh's full matrix.
const float kSkinnedTransformTypeEpsilon = 0.00001f;

// Bone bounds are gathered as two corners, while m_AABB and the transform functions work with
// centre and extent.
AABB SkinnedBoxOf(const MinMaxAABB& box)
{
    return AABB(box.GetCenter(), box.GetExtent());
}
}

// The starting values matter: m_DirtyAABB makes the first placement work out a box, a quality of 0
// follows the quality level, and a null m_VBO makes the first Render skin before it draws. Both
// list nodes are given the renderer they stand for.
SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererSkinnedMesh, label, mode)
    , m_CachedMesh(nullptr)
    , m_Bones(kMemRenderer)
    , m_SkeletonIndices(kMemRenderer)
    , m_CachedAnimator(nullptr)
    , m_CachedBlendShapeCount(0)
    , m_BlendShapeWeights(kMemRenderer)
    , m_AABB(AABB::zero)
    , m_Quality(0)
    , m_UpdateWhenOffscreen(false)
    , m_DirtyAABB(true)
    , m_BecameVisible(false)
    , m_VBO(nullptr)
    , m_SkinnedVertices(kMemRenderer)
    , m_ChannelsInVBO(0)
    , m_SourceMeshDirty(false)
    , m_UpdateBeforeRendering(false)
    , m_Cloth(nullptr)
    , m_GPUSkinningInfo(nullptr)
    , m_MeshUsersNode(this)
    , m_VisibleListNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The nodes are part of this object and the animator holds this pointer as event data, so both
    // lists and the event registration have to be left before the memory goes.
    DeleteDeviceObjects();
    m_VisibleListNode.RemoveFromList();
    m_MeshUsersNode.RemoveFromList();
    ClearCachedAnimatorBinding();
}

// Both pointers end up null whether or not there is a device, so a second call finds nothing to
// delete.
void SkinnedMeshRenderer::DeleteDeviceObjects()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_GPUSkinningInfo != nullptr)
            device.DeleteGPUSkinningInfo(m_GPUSkinningInfo);
        if (m_VBO != nullptr)
            device.DeleteVBO(m_VBO);
    }
    m_GPUSkinningInfo = nullptr;
    m_VBO = nullptr;
}

// ---- life cycle ----

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Without a device the info stays null here; ReloadVBOToGfxDevice makes the same attempt
    // later.
    if (m_GPUSkinningInfo == nullptr && IsGfxDevice())
        m_GPUSkinningInfo = GetGfxDevice().CreateGPUSkinningInfo();
    // Objects of the old set-up carried their materials on a mesh renderer beside the skin.
    if (Korva::GameObject* gameObject = GetGameObjectPtr())
    {
        // The lookup is by exact class, which is what makes the static cast to Renderer below
        // valid.
        Korva::Component* meshRenderer = gameObject->QueryComponentExactTypeImplementation(kMeshRendererClassID);
        if (meshRenderer != nullptr)
        {
            const Renderer& old = *static_cast<Renderer*>(meshRenderer);
            // Copied before the base class wakes, so that it already finds the final materials.
            SetMaterialArray(old.GetMaterialArray(), old.GetSubsetIndices());
        }
    }
    Super::AwakeFromLoad(mode);
    // Has to come before the weights are resized at the end, as it sets m_CachedBlendShapeCount.
    // With 3 channels in the mesh and 5 stored weights, the last 2 go; with 1 stored weight, two
    // zeros are added.
    UpdateCachedMesh();
    UpdateVisibleSkinnedMeshQueue();
    // Reports every kind of change, the parent included, as no earlier placement can be relied on
    // after loading.
    TransformChanged(kSkinnedTransformAndParentMask);
    // Weights stored for channels the mesh does not have are dropped.
    m_BlendShapeWeights.resize_initialized((size_t)m_CachedBlendShapeCount, 0.0f);
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    // 0 is none of the counts GetBonesPerVertexCount accepts, so it means the current quality
    // level decides.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Nothing has to bring the binding back on activation: GetAnimator, GetSkeletonIndices and
    // CalculateAnimatedPoses each build it when they find it missing.
    ClearCachedAnimatorBinding();
    // Seen again only when a camera sees it after it is active again.
    m_BecameVisible = false;
    // Removed directly, so the result does not depend on whether the game object already reports
    // itself inactive.
    m_VisibleListNode.RemoveFromList();
}

// ---- mesh tracking ----

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    // This is the stored reference. The code that skins and draws uses m_CachedMesh, which
    // UpdateCachedMesh brings into line, so whoever assigns m_Mesh must call that next.
    return m_Mesh;
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::Setup(Mesh* mesh, const Bones& bones)
{
    // Bones are assigned before UpdateCachedMesh, which drops the animator binding on every call,
    // so no binding from the former set-up is used with the new bones.
    m_Bones = bones;
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    // Only a different mesh marks the skinned data dirty and moves the user node. The blend-shape
    // count and the binding below are renewed even for the same mesh, whose contents may have
    // changed since.
    if (mesh != m_CachedMesh)
    {
        m_SourceMeshDirty = true;
        m_CachedMesh = mesh;
        BoundsChanged();
        SetTransformDirty();
        // The node can be in one mesh's list at a time, so it leaves the former list first, and
        // also when the new mesh is null.
        m_MeshUsersNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshUsersNode);
    }
    m_CachedBlendShapeCount = mesh != nullptr ? (int)mesh->GetBlendShapeData().channels.size() : 0;
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    SkinnedMeshRenderer& renderer = Korva::MessageReceiver<SkinnedMeshRenderer>(receiver);
    // With the pointer null, Render, BakeMesh and the matrix functions return early instead of
    // following it to a mesh that is gone. A blend-shape count of 0 makes every weight read as 0.
    renderer.m_CachedMesh = nullptr;
    renderer.m_CachedBlendShapeCount = 0;
}

void SkinnedMeshRenderer::OnDidModifyMesh(void* receiver, int, MessageData&)
{
    // Only a flag is set, so several changes between two draws lead to one round of skinning at
    // the next Render.
    Korva::MessageReceiver<SkinnedMeshRenderer>(receiver).m_SourceMeshDirty = true;
}

// ---- bones and the animator binding ----

void SkinnedMeshRenderer::SetBones(const Bones& bones)
{
    m_Bones = bones;
    // Explicit bones take precedence over the animator, so the binding is of no use then. With an
    // empty list it stays, because CalculateAnimatedPoses reads the pose through it.
    if (!m_Bones.empty())
        ClearCachedAnimatorBinding();
}

Transform* SkinnedMeshRenderer::GetRootBone() const
{
    return m_RootBone;
}

void SkinnedMeshRenderer::SetRootBone(Transform* rootBone)
{
    m_RootBone = rootBone;
    // The world matrix and both boxes are worked out relative to the root bone, so changing it
    // makes them stale.
    SetTransformDirty();
    BoundsChanged();
}

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    // The ID tells "no root bone set" without resolving the reference. A root bone that is set but
    // no longer resolves falls through to the renderer's own Transform, so callers get null only
    // when that is missing too.
    if (m_RootBone.GetInstanceID() != 0)
    {
        if (Transform* root = m_RootBone)
            return root;
    }
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

int SkinnedMeshRenderer::GetBonesPerVertexCount() const
{
    // A stored quality the skinning has no loop for follows the quality level instead.
    if (m_Quality == 1 || m_Quality == 2 || m_Quality == 4)
        return m_Quality;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // With no quality levels to ask, the value of a default-constructed setting is used. A stored
    // quality of 3, for example, ends up on this line.
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent().blendWeights : QualitySetting().blendWeights;
}

int SkinnedMeshRenderer::GetBindposeCount() const
{
    // This is the bone count that sizes the scratch matrices; 0 without a mesh.
    return m_CachedMesh != nullptr ? (int)m_CachedMesh->GetBindposes().size() : 0;
}

Animator* SkinnedMeshRenderer::GetAnimator()
{
    // The result can still be null after the attempt, and then each later call searches again.
    if (m_CachedAnimator == nullptr)
        CreateCachedAnimatorBinding();
    return m_CachedAnimator;
}

const dynamic_array<uint16_t>& SkinnedMeshRenderer::GetSkeletonIndices()
{
    if (m_CachedAnimator == nullptr)
        CreateCachedAnimatorBinding();
    // The reference is to the member itself, which ClearCachedAnimatorBinding empties. An empty
    // array means that no binding could be made.
    return m_SkeletonIndices;
}

void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    // The function and user data must be the same pair that AddEvent was given in
    // CreateCachedAnimatorBinding.
    if (m_CachedAnimator != nullptr)
        m_CachedAnimator->RemoveEvent(&SkinnedMeshRenderer::OnAnimatorEvent, this);
    m_SkeletonIndices.clear_dealloc();
    m_CachedAnimator = nullptr;
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, void*, int eventCode)
{
    // A destroyed animator must not stay cached either.
    if (eventCode == kAnimatorClearEvent || eventCode == kWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearCachedAnimatorBinding();
}

// Maps each mesh bone to its index in the animator's skeleton through the hashes of the bone
// paths. It can end with nothing cached, with an animator but no indices, or with both, so callers
// check the two separately.
void SkinnedMeshRenderer::CreateCachedAnimatorBinding()
{
    // Clearing first also removes the event, so a repeated call does not register this renderer
    // twice.
    ClearCachedAnimatorBinding();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    const size_t bindposeCount = mesh->GetBindposes().size();
    // Entry i of both arrays describes the same bone. With 40 bindposes and 38 hashes the pairing
    // is lost, and no binding is made.
    if (bindposeCount != mesh->GetBoneNameHashes().size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh);
        return;
    }
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Korva::Component* found = gameObject != nullptr ? FindAncestorComponentImpl(*gameObject, kAnimatorClassID) : nullptr;
    if (found == nullptr)
        return;
    // Registered as soon as the animator is cached: it may go away before a binding is made.
    m_CachedAnimator = static_cast<Animator*>(found);
    m_CachedAnimator->AddEvent(&SkinnedMeshRenderer::OnAnimatorEvent, this);
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || bindposeCount == 0)
        return;
    m_SkeletonIndices.resize_uninitialized(bindposeCount);
    // After a failure the array may hold unset entries, so it is emptied, which is how callers
    // recognize a missing binding.
    if (!animation->PathHashesToIndices(*m_CachedAnimator, mesh->GetBoneNameHashes().data(), bindposeCount, m_SkeletonIndices.data()))
        m_SkeletonIndices.clear_dealloc();
}

// ---- bone matrices and bounds ----

bool SkinnedMeshRenderer::CalculateAnimatedPoses(Matrix4x4f* poses, size_t count)
{
    // Fills poses with bone-to-world matrices. Explicit bones are read from their transforms;
    // without them, a mesh with bindposes gets its pose from the animator. When it returns false
    // the contents of poses must not be used.
    if (m_Bones.empty() && m_CachedMesh != nullptr && !m_CachedMesh->GetBindposes().empty())
    {
        if (m_SkeletonIndices.empty())
            CreateCachedAnimatorBinding();
        IAnimation* animation = GetAnimationInterface();
        // The indices are tested again because building the binding can fail. The count test keeps
        // the animation code from reading past the end of the index array.
        if (m_SkeletonIndices.empty() || m_CachedAnimator == nullptr || animation == nullptr || count > m_SkeletonIndices.size())
            return false;
        return animation->CalculateWorldSpaceMatricesMainThread(*m_CachedAnimator, m_SkeletonIndices.data(), count, poses);
    }
    // Extra bones are allowed: with a count of 48, a list of 50 uses its first 48 and a list of 40
    // fails.
    if (m_Bones.size() < count || count == 0)
        return false;
    bool anyResolved = false;
    for (size_t i = 0; i < count; ++i)
    {
        // One missing bone does not stop the mesh from being skinned: it gets the identity matrix.
        // Only when no bone resolves at all does the call fail.
        Transform* bone = m_Bones[i];
        if (bone != nullptr)
        {
            poses[i] = bone->GetLocalToWorldMatrix();
            anyResolved = true;
        }
        else
            poses[i].SetIdentity();
    }
    return anyResolved;
}

// Each result is base * pose * bindpose: the bindpose takes a vertex from mesh space to bone
// space, the pose takes it to the world, and base takes it to the space the caller wants.
bool SkinnedMeshRenderer::CalculateSkinningMatrices(const Matrix4x4f& base, Matrix4x4f* matrices, size_t count)
{
    // The checks run from left to right, so the mesh is known to exist before its bindposes are
    // counted, and there is a bindpose for every matrix before the loop reads them.
    if (m_CachedMesh == nullptr || count > m_CachedMesh->GetBindposes().size() || !CalculateAnimatedPoses(matrices, count))
        return false;
    const Matrix4x4f* bindposes = m_CachedMesh->GetBindposes().data();
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f posed;
        // The matrices array is both input and output, so the first product goes into a temporary
        // instead of over its own operand.
        MultiplyMatrices4x4(&base, &matrices[i], &posed);
        MultiplyMatrices4x4(&posed, &bindposes[i], &matrices[i]);
    }
    return true;
}

// Unlike CalculateSkinningMatrices it leaves the bindposes out, so the results start from bone
// space, which is the space of the boxes CalculateBoneBasedBounds moves.
bool SkinnedMeshRenderer::CalculateAnimatedPosesWithRoot(const Matrix4x4f& base, Matrix4x4f* poses, size_t count)
{
    if (!CalculateAnimatedPoses(poses, count))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        // Copied because the product is written over the pose it is made from.
        const Matrix4x4f pose = poses[i];
        MultiplyMatrices4x4(&base, &pose, &poses[i]);
    }
    return true;
}

// Moves each bone's box by that bone's matrix and joins the results. The matrices decide the space
// of the answer: world poses give a world box, poses with a root give a box in the root's space.
bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* matrices, size_t count, MinMaxAABB& bounds)
{
    Mesh* mesh = m_CachedMesh;
    // With 20 matrices the highest bone index may be 19. The cast turns a negative index into a
    // huge number, so that is refused as well, and so is a count of 0.
    if (mesh == nullptr || (size_t)mesh->GetMaxBoneIndex() >= count)
        return false;
    const Mesh::BonesBoundsContainer& boneBounds = mesh->GetCachedBonesBounds();
    if (boneBounds.size() < count)
        return false;
    bounds.Init();
    for (size_t i = 0; i < count; ++i)
    {
        // A bone that no vertex follows has an empty box.
        const MinMaxAABB& boneBox = boneBounds[i];
        // Its corners are still infinite, and moving them would spoil the joined box.
        if (boneBox.m_Min == Vector3f::infinityVec || boneBox.m_Max == -Vector3f::infinityVec)
            continue;
        AABB moved;
        TransformAABB(SkinnedBoxOf(boneBox), matrices[i], moved);
        bounds.Encapsulate(moved.GetMin());
        bounds.Encapsulate(moved.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalSpaceBounds(MinMaxAABB& bounds)
{
    const size_t count = (size_t)GetBindposeCount();
    Transform* root = GetActualRootBone();
    if (root == nullptr)
        return false;
    SkinnedScratchMatrices poses(count);
    // The full inverse is used, scale included, so the box is in the root's own space and can be
    // kept while the root moves or is scaled.
    if (!CalculateAnimatedPosesWithRoot(root->GetWorldToLocalMatrix(), poses.Get(), count))
        return false;
    return CalculateBoneBasedBounds(poses.Get(), count, bounds);
}

// Works out the matrix to draw with and the boxes for culling. The box comes from the current
// bones when m_UpdateWhenOffscreen is set and the poses can be had, and otherwise from m_AABB,
// which is computed only while it is dirty.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* root = GetActualRootBone();
    if (root == nullptr)
    {
        info.worldMatrix.SetIdentity();
        info.transformType = kScaleIdentity;
        info.invScale = 1.0f;
        info.localAABB = info.worldAABB = AABB::zero;
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    const TransformType rootType = root->GetPositionAndRotationWithTransformType(position, rotation);
    Mesh* mesh = m_CachedMesh;
    // A missing mesh counts as skinned, so the branches that ask the mesh for its own bounds are
    // reached only when there is one.
    const bool meshSkinned = mesh == nullptr || !mesh->GetSkin().empty();

    TransformType type = rootType;
    bool rigid = false;
    if (mesh != nullptr && !meshSkinned && rootType != kScaleIdentity)
    {
        // A rigid mesh under a scaled transform is drawn with the full matrix.
        info.worldMatrix = root->GetLocalToWorldMatrix();
        float uniformScale = 1.0f;
        type = ComputeTransformType(info.worldMatrix, uniformScale, kSkinnedTransformTypeEpsilon);
        info.transformType = type;
        // A uniform scale of 2 gives 0.5; a scale of 0 gives 1 instead of a division by zero.
        info.invScale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
        rigid = true;
    }
    else
    {
        // Skinned vertices carry the root's scale themselves.
        info.worldMatrix.SetTR(position, rotation);
        // Only the mirroring bit is kept, since a mirrored root still turns the winding of the
        // triangles although the matrix has no scale.
        info.transformType = (TransformType)(rootType & kScaleOddNegative);
        info.invScale = 1.0f;
        if (m_UpdateWhenOffscreen && meshSkinned)
        {
            const size_t count = (size_t)GetBindposeCount();
            SkinnedScratchMatrices poses(count);
            MinMaxAABB worldBox;
            // No root matrix is applied to these poses, so the joined box is already in world
            // space. If either step fails, the code goes on to the stored box.
            if (CalculateAnimatedPoses(poses.Get(), count) && CalculateBoneBasedBounds(poses.Get(), count, worldBox))
            {
                info.worldAABB = SkinnedBoxOf(worldBox);
                // Undoes position and rotation only, to match the world matrix set above.
                InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
                return;
            }
        }
    }

    // The box is taken from the pose at this moment and then kept. If it can't be computed the
    // flag stays set, so the next update tries again, with a zero box until then.
    if (m_DirtyAABB)
    {
        bool computed = false;
        if (rigid || (mesh != nullptr && !meshSkinned))
        {
            // Vertices without skin weights follow no bone, so the mesh's own bounds serve.
            m_AABB = mesh->GetBounds();
            computed = true;
        }
        else
        {
            MinMaxAABB box;
            computed = CalculateRootLocalSpaceBounds(box);
            if (computed)
                m_AABB = SkinnedBoxOf(box);
        }
        if (computed)
            m_DirtyAABB = false;
        else
            m_AABB = AABB::zero;
    }

    if (type == kScaleIdentity)
    {
        // Without scale the root's local space and the space of the drawing matrix are the same,
        // so the box is used unchanged.
        info.localAABB = m_AABB;
        TransformAABB(m_AABB, position, rotation, info.worldAABB);
        return;
    }
    const Matrix4x4f full = root->GetLocalToWorldMatrix();
    TransformAABB(m_AABB, full, info.worldAABB);
    Matrix4x4f inverseUnscaled;
    inverseUnscaled.SetTRInverse(position, rotation);
    Matrix4x4f toLocal;
    // Position and rotation cancel out and the root's scale is left. For a skinned mesh under a
    // scale of 2, a box centred at (1, 0, 0) becomes one centred at (2, 0, 0) and twice as large.
    MultiplyMatrices4x4(&inverseUnscaled, &full, &toLocal);
    TransformAABB(m_AABB, toLocal, info.localAABB);
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    UpdateManagerState(gameObject != nullptr && gameObject->IsActive());
    // The flag changes where the box comes from, so the present one no longer counts.
    BoundsChanged();
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // Clearing the flag keeps UpdateTransformInfo from replacing the given box with a computed
    // one.
    m_DirtyAABB = false;
}

void SkinnedMeshRenderer::GetSkinnedMeshLocalAABB(AABB& result)
{
    // Comes first because both boxes below are worked out with the transform info. In offscreen
    // mode m_AABB is not the box in use, so the per-frame one is returned.
    RefreshTransformInfoIfDirty();
    result = m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

// ---- visibility ----

void SkinnedMeshRenderer::OnBecameVisibleMessage(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<SkinnedMeshRenderer>(receiver).BecameVisible();
}

void SkinnedMeshRenderer::OnBecameInvisibleMessage(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<SkinnedMeshRenderer>(receiver).BecameInvisible();
}

void SkinnedMeshRenderer::BecameVisible()
{
    // Set before the queue is updated, since UpdateVisibleSkinnedMeshQueue reads it.
    m_BecameVisible = true;
    // In these two cases the placement depends on other transforms, which may have moved unnoticed
    // while the renderer was out of sight.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        SetTransformDirty();
    UpdateVisibleSkinnedMeshQueue();
    // The buffer holds the pose of the last frame it was seen in.
    m_UpdateBeforeRendering = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_BecameVisible = false;
    UpdateVisibleSkinnedMeshQueue();
}

// Brings list membership in line with the current state. The IsInList tests make repeated calls
// harmless, so it can be called after any change to visibility, enabling or activity.
void SkinnedMeshRenderer::UpdateVisibleSkinnedMeshQueue()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    const bool belongs = m_BecameVisible && GetEnabled() && gameObject != nullptr && gameObject->IsActive();
    if (belongs && !m_VisibleListNode.IsInList())
        gActiveSkinnedMeshes.push_back(m_VisibleListNode);
    else if (!belongs && m_VisibleListNode.IsInList())
        m_VisibleListNode.RemoveFromList();
}

void SkinnedMeshRenderer::UpdateRenderer()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    const bool active = GetEnabled() && gameObject != nullptr && gameObject->IsActive();
    // Bones are other transforms, whose moves this renderer is not told of: its placement and
    // bounds are worked out again every frame.
    if (active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        UpdateManagerState(true);
        TransformChanged(kSkinnedTransformMask);
    }
    // Called in every case, so a renderer that was disabled or whose game object became inactive
    // also leaves the list here.
    UpdateVisibleSkinnedMeshQueue();
    Super::UpdateRenderer();
}

int SkinnedMeshRenderer::GetVisibleSkinnedMeshRendererCount()
{
    return (int)gActiveSkinnedMeshes.size();
}

List<SkinnedMeshRenderer>& SkinnedMeshRenderer::ActiveSkinnedMeshes()
{
    // This is the live list, not a copy: a renderer shown, hidden or deactivated during a walk
    // over it changes it.
    return gActiveSkinnedMeshes;
}

// ---- drawing ----

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    PROFILER_AUTO(gSkinnedMeshRenderProfile, this);
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    // Either kind of data is enough: a mesh with blend shapes but no bone weights passes.
    if (mesh->GetSkin().empty() && !mesh->HasBlendShapes())
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.", this);
        return;
    }
    unsigned int channelMask = channels.GetSourceMap();
    // Cloth needs normals even when the shader does not read them, so the channel is added to what
    // gets skinned.
    if (m_Cloth != nullptr)
        channelMask |= 1u << kShaderChannelNormal;
    // The per-frame update has normally filled the buffer by now. It is skinned here when the
    // renderer has just come into view, the mesh changed, or the buffer is missing or lost.
    if (m_UpdateBeforeRendering || m_SourceMeshDirty || m_VBO == nullptr || m_VBO->IsVertexBufferLost())
    {
        PROFILER_AUTO(gSkinnedMeshUpdateImmediateProfile, this);
        if (!SkinMeshImmediate(channelMask))
            return;
    }
    // Tested again because the check above also lets a null buffer in, and skinning need not have
    // produced one.
    if (m_VBO == nullptr || !IsGfxDevice())
        return;
    // Has to precede the draw call, which uses the properties set on the device.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawVBOMeshRaw(*m_VBO, *mesh, channels, subsetIndex, m_ChannelsInVBO);
}

// ---- baking ----

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (source == nullptr)
        return;
    // The target is resized while the source's vertices are still being read, so the two can't be
    // one mesh.
    if (&target == source)
    {
        ErrorStringObject("BakeMesh: the target is the renderer's own mesh; bake into another mesh.", this);
        return;
    }
    // The renderer's own Transform is the root while baking; the buffer is not touched, so it
    // still needs skinning before it is drawn when it did before.
    const PPtr<Transform> rootBone = m_RootBone;
    const bool updateBeforeRendering = m_UpdateBeforeRendering;
    // With the reference empty, GetActualRootBone falls back to the renderer's own Transform. It
    // must stay empty until the bounds at the end are computed.
    m_RootBone = PPtr<Transform>();
    SkinMeshInfo info;
    if (PrepareSkin(source->GetAvailableChannels(), kPrepareNoDeviceBuffer, info, nullptr))
    {
        const VertexData& sourceVertices = source->GetVertexData();
        const unsigned int vertexCount = source->GetVertexCount();
        // The render thread may still be reading the target's vertices, so this comes before
        // anything in it changes.
        target.WaitOnRenderThreadUse();
        // The baked vertices are already posed, so the target must not carry weights that would
        // deform them again.
        target.SetBoneWeights(nullptr, 0);
        target.ResizeVertices(vertexCount, m_ChannelsInVBO, sourceVertices.GetStreamsLayout(), sourceVertices.GetChannelsLayout());
        VertexData& targetVertices = target.GetVertexData();
        uint8_t* targetData = targetVertices.GetDataPtr();
        // Deforming writes at the stride of the source's first stream, so a target with another
        // stride, or without data, is not written to.
        if (targetData != nullptr && targetVertices.GetStream(0).stride == sourceVertices.GetStream(0).stride)
        {
            info.outVertices = targetData + targetVertices.GetStream(0).offset;
            DeformSkinnedMesh(info);
            // The other streams are not skinned: they are the source's as they are.
            for (int stream = 1; stream < VBO::kMaxVertexStreams; ++stream)
            {
                const StreamInfo& from = sourceVertices.GetStream(stream);
                const StreamInfo& to = targetVertices.GetStream(stream);
                const size_t bytes = (size_t)from.stride * vertexCount;
                // Skips streams that are absent, differ in stride or would run past either buffer.
                // With 100 vertices of 8 bytes at offset 3200, both buffers must hold at least
                // 4000 bytes.
                if (from.channelMask == 0 || from.stride != to.stride || from.offset + bytes > sourceVertices.GetDataSize() || to.offset + bytes > targetVertices.GetDataSize())
                    continue;
                memcpy(targetData + to.offset, sourceVertices.GetDataPtr() + from.offset, bytes);
            }
        }
        // Needed after every successful PrepareSkin, even when the vertices were not written.
        info.Release();
        target.CopyIndicesAndSubMeshes(*source);
        target.SetChannelsDirty(target.GetAvailableChannels(), true);

        Transform* root = GetActualRootBone();
        const size_t count = (size_t)GetBindposeCount();
        SkinnedScratchMatrices poses(count);
        MinMaxAABB bounds;
        // The inverse leaves scale out because the baked vertices carry it themselves, so the box
        // matches them.
        if (root != nullptr && CalculateAnimatedPosesWithRoot(root->GetWorldToLocalMatrixNoScale(), poses.Get(), count) && CalculateBoneBasedBounds(poses.Get(), count, bounds))
            target.SetBounds(SkinnedBoxOf(bounds));
    }
    // Reached whether or not the preparation succeeded, so baking leaves no trace in the
    // renderer's root bone or its update flag.
    m_RootBone = rootBone;
    m_UpdateBeforeRendering = updateBeforeRendering;
}

// ---- blend-shape weights ----

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The two sizes can differ, since weights are stored only once one is set. With 5 channels and
    // 3 weights, index 3 reads as 0.
    const size_t count = std::min((size_t)m_CachedBlendShapeCount, m_BlendShapeWeights.size());
    return index < count ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float weight)
{
    if (index >= (uint32_t)m_CachedBlendShapeCount)
    {
        ErrorStringObject(Format("Array index (%d) is out of bounds (size=%d)", (int)index, (int)m_BlendShapeWeights.size()), this);
        return;
    }
    // The first weight set makes room for all channels: setting index 2 on a mesh with 5 stores
    // five weights, four of them 0.
    if (m_BlendShapeWeights.size() < (size_t)index + 1)
        m_BlendShapeWeights.resize_initialized((size_t)m_CachedBlendShapeCount, 0.0f);
    m_BlendShapeWeights[index] = weight;
}

int SkinnedMeshRenderer::GetValidBlendShapeWeightCount() const
{
    const size_t count = std::min((size_t)m_CachedBlendShapeCount, m_BlendShapeWeights.size());
    // Searches from the end, so zeros before the last active weight are counted: weights of 0, 30,
    // 0, 0 give 2.
    for (size_t i = count; i > 0; --i)
    {
        if (m_BlendShapeWeights[i - 1] > kBlendShapeWeightEpsilon)
            return (int)i;
    }
    return 0;
}

// ---- device loss ----

void SkinnedMeshRenderer::UnloadVBOFromGfxDevice()
{
    // The null buffer and the dirty flag each make the next Render skin again, so nothing relies
    // on data of the former device.
    DeleteDeviceObjects();
    m_SourceMeshDirty = true;
}

void SkinnedMeshRenderer::ReloadVBOToGfxDevice()
{
    // Only the skinning info is made anew here. The vertex buffer stays null until the renderer is
    // next skinned.
    if (m_GPUSkinningInfo == nullptr && IsGfxDevice())
        m_GPUSkinningInfo = GetGfxDevice().CreateGPUSkinningInfo();
}

void SkinnedMeshRenderer::UnloadAllSkins()
{
    dynamic_array<Object*, alignof(Object*)> renderers(kMemTempAlloc);
    // Goes over the renderers by class and not through gActiveSkinnedMeshes, because those out of
    // view can hold device objects too.
    Object::FindObjectsOfType(kSkinnedMeshRendererClassID, &renderers, false);
    for (Object* renderer : renderers)
        static_cast<SkinnedMeshRenderer*>(renderer)->UnloadVBOFromGfxDevice();
}

void SkinnedMeshRenderer::LoadAllSkins()
{
    dynamic_array<Object*, alignof(Object*)> renderers(kMemTempAlloc);
    Object::FindObjectsOfType(kSkinnedMeshRendererClassID, &renderers, false);
    for (Object* renderer : renderers)
        static_cast<SkinnedMeshRenderer*>(renderer)->ReloadVBOToGfxDevice();
}

namespace
{
// These static objects register the two halves of a device reset: the first gives up the device
// objects, the second makes the skinning infos again.
RegisterGfxDeviceResetCallback s_SkinUnloadOnDeviceReset(kGfxResetUnloadSkins, &SkinnedMeshRenderer::UnloadAllSkins);
RegisterGfxDeviceResetCallback s_SkinReloadOnDeviceReset(kGfxResetReloadSkins, &SkinnedMeshRenderer::LoadAllSkins);
}

// ---- class set-up and stored form ----

void SkinnedMeshRenderer::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kSkinnedMeshRendererClassID, kBecameVisible, &OnBecameVisibleMessage, kMessageParamNone);
    Korva::GameObject::RegisterMessageHandler(kSkinnedMeshRendererClassID, kBecameInvisible, &OnBecameInvisibleMessage, kMessageParamNone);
    Korva::GameObject::RegisterMessageHandler(kSkinnedMeshRendererClassID, kDidDeleteMesh, &OnDidDeleteMesh, kMeshClassID);
    Korva::GameObject::RegisterMessageHandler(kSkinnedMeshRendererClassID, kDidModifyMesh, &OnDidModifyMesh, kMessageParamNone);
    // Lets data that stored the mesh under the former name be read into m_Mesh.
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    // Paired with the cleanup in CleanupClass.
    InitializeBlendshapePropertyBinding();
}

void SkinnedMeshRenderer::CleanupClass()
{
    CleanupBlendshapePropertyBinding();
}

// The order of these calls is the layout of the binary form, which carries no field names, so
// adding, removing or moving one changes what stored data means.
template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", (TransferMetaFlags)0x800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", (TransferMetaFlags)0x800);
    // Pads the stream after the single-byte flag, so that the next field starts on an aligned
    // position. Reading and writing both pass here and stay in step.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kMetaHiddenField);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    // Stored beside the box, so that a box set through SetLocalAABB is not computed again after
    // loading.
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kMetaHiddenField);
    transfer.Align();
}

// The template's body is in this source file, so each transfer type has to be instantiated here; a
// new one needs its own line.
template void SkinnedMeshRenderer::Transfer(StreamedBinaryWrite<false>&);
template void SkinnedMeshRenderer::Transfer(StreamedBinaryWrite<true>&);
template void SkinnedMeshRenderer::Transfer(StreamedBinaryRead<false>&);
template void SkinnedMeshRenderer::Transfer(StreamedBinaryRead<true>&);
template void SkinnedMeshRenderer::Transfer(RemapPPtrTransfer&);
template void SkinnedMeshRenderer::Transfer(ProxyTransfer&);
template void SkinnedMeshRenderer::Transfer(SafeBinaryRead&);

IMPLEMENT_CLASS(SkinnedMeshRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

IMPLEMENT_REGISTER_CLASS(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass)
