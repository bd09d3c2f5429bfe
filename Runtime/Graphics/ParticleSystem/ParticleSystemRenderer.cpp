// ParticleSystemRenderer as a component: registration, stored form and its limits, the mesh cache
// and the meshes' user lists, the bounds the particle update hands it and the visibility it
// passes on. Drawing is in ParticleSystemRenderPass.cpp.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemDescendants.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemMeshGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Adapts the untyped message call to the member function: the receiver is the renderer and the
// data carries the mesh being deleted.
void ParticleSystemRendererDidDeleteMesh(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<ParticleSystemRenderer>(receiver).OnDidDeleteMesh(data.GetPointer<Mesh>());
}

// An index equal to the count is already out of range: with 3 vertices, 0 to 2 pass and 3 fails.
// An empty list passes.
bool AllIndicesBelow(const dynamic_array<uint16_t>& indices, unsigned int vertexCount)
{
    for (uint16_t index : indices)
        if (index >= vertexCount)
            return false;
    return true;
}

// World-space boxes are brought into the frame of the drawing renderer's transform, scale left
// out; local-space boxes are taken as they are.
void CombineBoundsInFrame(ParticleSystem& system, MinMaxAABB& bounds, bool first, const Transform* frame)
{
    // A descendant with a renderer of its own is drawn and bounded by that renderer.
    if (!first && HasOwnParticleRenderer(system))
        return;
    const MinMaxAABB& particleBounds = system.GetState().minMaxAABB;
    AABB box(particleBounds.GetCenter(), particleBounds.GetExtent());
    if (!system.GetReadOnlyState().moveWithTransform && frame != nullptr)
    {
        AABB local;
        InverseTransformAABB(box, frame->GetPosition(), frame->GetRotation(), local);
        box = local;
    }
    // The first system's box replaces whatever bounds held, so callers need not initialise it;
    // descendants can only enlarge it.
    if (first)
        bounds = MinMaxAABB(box.GetMin(), box.GetMax());
    else
    {
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
    }
    // Descendants get the same frame as the first system, not their own transform, since the
    // result must be one box in the drawing renderer's frame.
    ForEachChildParticleSystem(system, [&bounds, frame](ParticleSystem& child) { CombineBoundsInFrame(child, bounds, false, frame); });
}
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticleSystem, label, mode)
    , m_CachedMesh()
    , m_LocalBounds(AABB::zero)
{
    // The nodes are members of this object and carry it as their data, so that a mesh walking its
    // user list finds the renderer.
    for (ListNode<Object>& node : m_CachedMeshUserNode)
        node.SetData(this);
    // Until the game object is known to carry a particle system.
    SetVisible(false);
}

// The nodes may still be linked into the lists of living meshes. Leaving them there would have
// those lists point into freed memory.
ParticleSystemRenderer::~ParticleSystemRenderer()
{
    for (ListNode<Object>& node : m_CachedMeshUserNode)
        node.RemoveFromList();
}

void ParticleSystemRenderer::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kParticleSystemRendererClassID, kDidDeleteMesh, &ParticleSystemRendererDidDeleteMesh, kMeshClassID);
    // Batches are drawn through this static function, registered by renderer type; CleanupClass
    // takes it out again.
    SetRenderMultipleFunction(kRendererParticleSystem, &ParticleSystemRenderer::RenderMultiple);
}

void ParticleSystemRenderer::CleanupClass()
{
    SetRenderMultipleFunction(kRendererParticleSystem, nullptr);
}

// ---- stored form ----

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    // Only the settings and the bounds go back to their defaults here; the mesh slots and the mesh
    // cache stay as they are.
    m_Data = ParticleSystemRendererData();
    m_LocalBounds = AABB::zero;
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN fails both comparisons and ends at 0.
    m_Data.m_MaxParticleSize = m_Data.m_MaxParticleSize > 0.0f ? m_Data.m_MaxParticleSize : 0.0f;
    // Limited to 0 to 1: 1.5 ends at 1, and both -0.2 and NaN end at 0.
    m_Data.m_NormalDirection = m_Data.m_NormalDirection > 0.0f ? (m_Data.m_NormalDirection < 1.0f ? m_Data.m_NormalDirection : 1.0f) : 0.0f;
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Each reaches the vertices or, as the sorting fudge does, the order the renderers are drawn in.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        // A freshly built record supplies the default that goes with each checked field.
        const ParticleSystemRendererData defaults;
        CheckStoredFinite(*this, "m_MaxParticleSize", m_Data.m_MaxParticleSize, defaults.m_MaxParticleSize);
        CheckStoredFinite(*this, "m_CameraVelocityScale", m_Data.m_CameraVelocityScale, defaults.m_CameraVelocityScale);
        CheckStoredFinite(*this, "m_VelocityScale", m_Data.m_VelocityScale, defaults.m_VelocityScale);
        CheckStoredFinite(*this, "m_LengthScale", m_Data.m_LengthScale, defaults.m_LengthScale);
        CheckStoredFinite(*this, "m_SortingFudge", m_Data.m_SortingFudge, defaults.m_SortingFudge);
        CheckStoredFinite(*this, "m_NormalDirection", m_Data.m_NormalDirection, defaults.m_NormalDirection);
    }
    Super::AwakeFromLoad(mode);
    // Runs in every mode, not just after loading from disk, because the cache does not follow the
    // mesh slots by itself.
    UpdateCachedMesh();
}

// The stored order differs from the record's: the sort mode follows the normal direction.
template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings are the names under which the fields are stored, so renaming one would cut it
    // off from data already written.
    transfer.Transfer(m_Data.m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Data.m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Data.m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Data.m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_Data.m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_Data.m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Data.m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_Data.m_SortMode, "m_SortMode");
    // The array is stored as four separate fields, and the first carries no number.
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
}

IMPLEMENT_CLASS(ParticleSystemRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

IMPLEMENT_REGISTER_CLASS(ParticleSystemRenderer, &ParticleSystemRenderer::InitializeClass, nullptr, &ParticleSystemRenderer::CleanupClass)

// ---- meshes ----

PPtr<Mesh> ParticleSystemRenderer::GetMesh(int slot) const
{
    // A slot outside 0 to 3 yields a null reference, and SetMesh ignores such a slot.
    return slot >= 0 && slot < kMaxMeshes ? m_Meshes[slot] : PPtr<Mesh>();
}

void ParticleSystemRenderer::SetMesh(int slot, PPtr<Mesh> mesh)
{
    if (slot >= 0 && slot < kMaxMeshes)
        m_Meshes[slot] = mesh;
}

// Usable meshes move up over the slots that have none. With mesh A, nothing, a mesh of two
// submeshes and mesh C in the slots, the cache becomes A, C, null, null. An entry counts as filled
// by its pointer, not by its index list, which an empty slot leaves as it was.
void ParticleSystemRenderer::UpdateCachedMesh()
{
    int packed = 0;
    for (int slot = 0; slot < kMaxMeshes; ++slot)
    {
        // Clearing inside the loop cannot undo an entry filled in this pass: packed is never
        // greater than slot, and filled entries lie below packed.
        m_CachedMesh[slot] = nullptr;
        m_CachedMeshUserNode[slot].RemoveFromList();
        Mesh* mesh = m_Meshes[slot];
        if (mesh == nullptr)
            continue;
        if (mesh->GetSubMeshCount() != 1)
        {
            m_CachedMeshIndices[slot].resize_uninitialized(0);
            continue;
        }
        // The triangles are written to the packed entry before the mesh is accepted. If the check
        // then fails, packed stays put and the next usable mesh overwrites them.
        dynamic_array<uint16_t>& triangles = m_CachedMeshIndices[packed];
        CopySubMeshTriangles(*mesh, triangles);
        // Meshes from files are not trusted: one whose indices reach past its vertices would have
        // the device read past the particle's copy.
        if (!AllIndicesBelow(triangles, mesh->GetVertexCount()))
        {
            ErrorStringObject(Format("Mesh '%s' has indices beyond its %u vertices and is not used for mesh particles", mesh->GetName(), mesh->GetVertexCount()), this);
            triangles.resize_uninitialized(0);
            continue;
        }
        m_CachedMesh[packed] = mesh;
        m_CachedMeshUserNode[packed].RemoveFromList();
        // The link into the mesh's user list ties this entry to the mesh's lifetime;
        // OnDidDeleteMesh and the destructor undo it.
        mesh->AddObjectUser(m_CachedMeshUserNode[packed]);
        ++packed;
    }
}

// The loop goes on after a match because the same mesh may sit in several slots. Later entries are
// not moved up, so a null can stand between cached meshes until UpdateCachedMesh runs again.
void ParticleSystemRenderer::OnDidDeleteMesh(Mesh* mesh)
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        if (m_CachedMesh[i] != mesh)
            continue;
        m_CachedMesh[i] = nullptr;
        m_CachedMeshUserNode[i].RemoveFromList();
    }
}

// ---- bounds and visibility ----

void ParticleSystemRenderer::Update(const AABB& bounds)
{
    m_LocalBounds = bounds;
    // The bounds are stored first, so that the queued update finds the new ones.
    UpdateManagerState(true);
}

// Without a game object or transform the local box is returned unchanged. Otherwise, for an
// unrotated transform at (0, 2, 10), a box centred at (0, 0, 1) ends up centred at (0, 2, 11),
// whatever the scale.
AABB ParticleSystemRenderer::GetWorldAABB() const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
    if (transform == nullptr)
        return m_LocalBounds;
    AABB world;
    TransformAABB(m_LocalBounds, transform->GetPosition(), transform->GetRotation(), world);
    return world;
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    // Copies the bounds into the transform info inherited from the base class, which does not see
    // m_LocalBounds.
    m_TransformInfo.localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::UpdateRenderer()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->GetComponentT<ParticleSystem>() != nullptr)
    {
        // Lifts the invisibility set in the constructor, now that a particle system is known to be
        // there.
        SetVisible(true);
        BoundsChanged();
    }
    else
        UpdateManagerState(false);
    Super::UpdateRenderer();
}

// The system is looked up on each call and not kept, so there is no pointer to go stale when the
// component is removed. A game object without one is skipped.
void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (ParticleSystem* system = gameObject != nullptr ? gameObject->GetComponentT<ParticleSystem>() : nullptr)
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (ParticleSystem* system = gameObject != nullptr ? gameObject->GetComponentT<ParticleSystem>() : nullptr)
        system->RendererBecameInvisible();
}

void ParticleSystemRenderer::CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool first)
{
    // The frame is fixed once, from the system the walk starts at. If that system has no
    // transform, world-space boxes stay in world space.
    CombineBoundsInFrame(system, bounds, first, ParticleSystemTransform(system));
}

void ParticleSystemRenderer::SetUsesAxisOfRotationRec(ParticleSystem& system, bool first)
{
    // Stopping here leaves out the whole branch below as well, since those systems belong to the
    // set of the renderer found here.
    if (!first && HasOwnParticleRenderer(system))
        return;
    system.SetUsesAxisOfRotation();
    ForEachChildParticleSystem(system, [](ParticleSystem& child) { SetUsesAxisOfRotationRec(child, false); });
}
