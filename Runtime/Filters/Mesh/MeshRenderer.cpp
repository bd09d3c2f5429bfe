// The mesh renderer: following its mesh (the cached pointer, the user list and the mesh's
// messages), its local bounds, the scaled copy drawn under a non-uniform scale, and drawing one
// submesh.
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Profiler/Profiler.h"

// Keeps a renderer in step with the mesh it draws and decides which mesh goes to the device.
// UpdateCachedMesh links the renderer into the mesh's user list, and from then on changes to the
// mesh arrive as messages through the handlers that InitializeClass registers. Those messages do
// no rebuilding: they set flags and announce changed bounds. GetMeshUsedForRendering reads the
// flags at the next draw and rebuilds the scaled copy if it has to. UpdateTransformInfo must agree
// with it on who carries a non-uniform scale, the copy's vertices or the world matrix.
PROFILER_INFORMATION(gMeshRendererRenderProfile, "MeshRenderer.Render", kProfilerRender);
PROFILER_INFORMATION(gMeshRendererScaledMeshProfile, "MeshRenderer.ComputeScaledMesh", kProfilerRender);

namespace
{
// Hide flags of the scaled copy: hidden and never saved.
const int kScaledMeshHideFlags = 13;
// A scale matrix within this of the one the copy was built with keeps the copy.
const float kScaledMeshTolerance = 0.00001f;

bool ScaleMatchesCopy(const Matrix4x4f& built, const Matrix4x4f& wanted)
{
    for (int i = 0; i < 16; ++i)
    {
        // Written as a negated less-than so that a NaN in either matrix counts as a difference.
        // The tolerance is absolute per element: 2.0 against 2.000001 keeps the copy, 2.0 against
        // 2.001 does not.
        if (!(std::fabs(built[i] - wanted[i]) < kScaledMeshTolerance))
            return false;
    }
    return true;
}

// The handlers are plain functions that turn the untyped receiver back into a MeshRenderer. This
// one also passes on the message's integer, the mask of what changed.
void MeshRendererTransformChanged(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<MeshRenderer>(receiver).TransformChanged((int)data.data);
}

void MeshRendererDidModifyMesh(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<MeshRenderer>(receiver).DidModifyMesh();
}

void MeshRendererDidModifyMeshBounds(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<MeshRenderer>(receiver).DidModifyMeshBounds();
}

void MeshRendererDidDeleteMesh(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<MeshRenderer>(receiver).DidDeleteMesh();
}
}

// The copy starts out dirty so that the first draw looks at the transform's scale.
MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererMesh, label, mode)
    , m_MeshNode(this)
    , m_CachedMesh(nullptr)
    , m_ScaledMesh(nullptr)
    , m_ScaledMeshDirty(true)
    , m_MeshWasModified(false)
{
}

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    // The node is a member of this object, so it has to leave the mesh's user list before the
    // memory goes.
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    FreeScaledMesh();
}

void MeshRenderer::SetSubsetIndex(int slot, int subset)
{
    Super::SetSubsetIndex(slot, subset);
    // For a static batch GetMeshUsedForRendering still returns an existing copy, so a copy left
    // here would be drawn in place of the combined mesh.
    FreeScaledMesh();
}

// Following the mesh.

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    // An unchanged mesh keeps its list link, its subset indices and its scaled copy.
    if (mesh == m_CachedMesh)
        return;
    // Subset indices name submeshes of the mesh they were made for: another mesh ends the
    // static batch.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    // Set before BoundsChanged, because UpdateLocalAABB reads the bounds from this pointer.
    m_CachedMesh = mesh;
    SetTransformDirty();
    BoundsChanged();
    // The node follows one mesh at a time, so it leaves the old list before joining the new one.
    // With a null mesh it stays unlinked.
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

void MeshRenderer::DidModifyMesh()
{
    // Both flags are needed: the first makes the next draw look again, the second stops it from
    // keeping the copy just because the scale still matches.
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    SetTransformDirty();
    BoundsChanged();
}

// The vertices did not change, so the scaled copy stays valid and just the boxes are refreshed.
void MeshRenderer::DidModifyMeshBounds()
{
    SetTransformDirty();
    BoundsChanged();
}

void MeshRenderer::DidDeleteMesh()
{
    // The mesh being destroyed unlinks the node itself.
    m_CachedMesh = nullptr;
}

void MeshRenderer::TransformChanged(int changeMask)
{
    // Moving or rotating leaves the copy alone. m_MeshWasModified is not set either, so a scale
    // that ends up where it was keeps the copy.
    if ((changeMask & kChangedScale) != 0)
        m_ScaledMeshDirty = true;
    Renderer::TransformChanged(changeMask);
}

int MeshRenderer::GetMeshStaticBatchIndex() const
{
    if (!IsPartOfStaticBatch() || m_CachedMesh == nullptr)
        return 0;
    return m_CachedMesh->GetInstanceID();
}

uint32_t MeshRenderer::GetMeshIDSmall() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetMeshIDSmall() : 0;
}

// Bounds and placement.

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB::zero;
        return;
    }
    if (!IsPartOfStaticBatch())
    {
        local = m_CachedMesh->GetBounds();
        return;
    }
    // The combined mesh's vertices, and so its submesh boxes, are in the batch root's space.
    const unsigned int subMeshCount = m_CachedMesh->GetSubMeshCount();
    if (GetMaterialCount() == 1)
    {
        // As an unsigned number a negative subset index becomes very large, so the one range test
        // catches it too and gives a zero box.
        const unsigned int subset = (unsigned int)GetSubsetIndex(0);
        local = subset < subMeshCount ? m_CachedMesh->GetBounds(subset) : AABB::zero;
        return;
    }
    MinMaxAABB enclosing;
    for (int slot = 0; slot < GetMaterialCount(); ++slot)
    {
        const unsigned int subset = (unsigned int)GetSubsetIndex(slot);
        if (subset >= subMeshCount)
            continue;
        const AABB& box = m_CachedMesh->GetBounds(subset);
        enclosing.Encapsulate(box.GetMin());
        enclosing.Encapsulate(box.GetMax());
    }
    // Boxes spanning 0 to 1 and 3 to 5 on an axis join to center 2.5 and extent 2.5. With no
    // material, or no subset in range, nothing was enclosed and the box is zero.
    local = enclosing.IsValid() ? AABB(enclosing.GetCenter(), enclosing.GetExtent()) : AABB::zero;
}

bool MeshRenderer::DrawsWithoutScaledCopy() const
{
    return m_CachedMesh != nullptr && (IsPartOfStaticBatch() || m_CachedMesh->GetVertexData().GetDataPtr() == nullptr);
}

void MeshRenderer::UpdateTransformInfo()
{
    // Runs first because it fills in the transform type tested below.
    Renderer::UpdateTransformInfo();
    // The base keeps a non-uniform scale out of the matrix for the scaled copy to carry. A mesh
    // drawn without a copy (its CPU vertices released, or a static batch) would lose that scale:
    // it gets the whole matrix, and its bounds stay unscaled under it.
    TransformInfo& info = m_TransformInfo;
    if ((info.transformType & kScaleNonUniform) == 0 || !DrawsWithoutScaledCopy())
        return;
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return;
    info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    info.invScale = 1.0f;
    // The local box has to be unscaled before the next line, since the whole matrix now applies
    // the scale. A box already scaled by 2 would come out scaled by 4.
    UpdateLocalAABB();
    TransformAABB(info.localAABB, info.worldMatrix, info.worldAABB);
}

// The scaled copy.

Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // With nothing changed the last decision stands: the copy if there is one, otherwise the mesh
    // itself.
    if (!m_ScaledMeshDirty || IsPartOfStaticBatch())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;

    m_ScaledMeshDirty = false;
    Transform* transform = GetTransform();
    Matrix4x4f rigid;
    Matrix4x4f scaleMatrix;
    float uniformScale = 1.0f;
    const TransformType type = transform != nullptr ? transform->CalculateTransformMatrixDisableNonUniformScale(rigid, scaleMatrix, uniformScale) : kScaleIdentity;
    // Without CPU vertices there is nothing to copy from. This is the case in which
    // UpdateTransformInfo puts the full scale into the matrix. A missing transform also ends here,
    // as an identity scale.
    if ((type & kScaleNonUniform) == 0 || m_CachedMesh->GetVertexData().GetDataPtr() == nullptr)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    // Reached, for example, when the scale goes from 2 to 3 and back to 2 between two draws.
    if (m_ScaledMesh != nullptr && !m_MeshWasModified && ScaleMatchesCopy(m_ScaledMesh->scaleMatrix, scaleMatrix))
        return m_ScaledMesh->mesh;

    PROFILER_AUTO(gMeshRendererScaledMeshProfile, this);
    if (m_ScaledMesh == nullptr)
    {
        // Made once and refilled by later rebuilds, until FreeScaledMesh destroys it.
        Mesh* copy = CreateObjectFromCode<Mesh>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
        if (copy == nullptr)
            return m_CachedMesh;
        copy->SetHideFlags(kScaledMeshHideFlags);
        m_ScaledMesh = KORVA_NEW(ScaledMesh, kMemRenderer)();
        m_ScaledMesh->mesh = copy;
    }
    m_MeshWasModified = false;
    // The matrix is stored with the vertices built from it, so that ScaleMatchesCopy compares
    // against what the copy really holds.
    m_ScaledMesh->scaleMatrix = scaleMatrix;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleMatrix);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    // The mesh goes first, because its pointer is kept in the record deleted next.
    DestroySingleObject(m_ScaledMesh->mesh);
    KORVA_DELETE(m_ScaledMesh, kMemRenderer);
    m_ScaledMesh = nullptr;
    m_ScaledMeshDirty = false;
}

// Drawing.

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    PROFILER_AUTO(gMeshRendererRenderProfile, this);
    Mesh* mesh = GetMeshUsedForRendering();
    if (mesh == nullptr)
        return;
    // Per-renderer properties have to reach the device before the draw call that uses them.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *mesh, subsetIndex);
}

// Class set-up.

void MeshRenderer::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kMeshRendererClassID, kTransformChanged, &MeshRendererTransformChanged, kMessageParamInt);
    Korva::GameObject::RegisterMessageHandler(kMeshRendererClassID, kDidModifyBounds, &MeshRendererDidModifyMeshBounds, kMessageParamNone);
    Korva::GameObject::RegisterMessageHandler(kMeshRendererClassID, kDidDeleteMesh, &MeshRendererDidDeleteMesh, kMeshClassID);
    Korva::GameObject::RegisterMessageHandler(kMeshRendererClassID, kDidModifyMesh, &MeshRendererDidModifyMesh, kMessageParamNone);
    // Lets runs of mesh renderers be drawn together through RenderMultiple; CleanupClass takes the
    // function out again.
    SetRenderMultipleFunction(kRendererMesh, &MeshRenderer::RenderMultiple);
}

void MeshRenderer::CleanupClass()
{
    SetRenderMultipleFunction(kRendererMesh, nullptr);
}

IMPLEMENT_CLASS(MeshRenderer)

IMPLEMENT_REGISTER_CLASS(MeshRenderer, &MeshRenderer::InitializeClass, nullptr, &MeshRenderer::CleanupClass)
