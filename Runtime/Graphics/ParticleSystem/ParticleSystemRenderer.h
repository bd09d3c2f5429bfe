// ParticleSystemRenderer: the renderer component (class ID 199) that draws the particles of the
// system on its game object together with those of every descendant system without a renderer of
// its own. It stores the drawing settings, keeps up to four meshes ready for mesh particles (in
// their user lists), reports the bounds the particle update hands it, forwards visibility to the
// system's culling, and draws alone, in batches of several renderers, or as meshes.
#pragma once

#include <cstddef>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRendererData.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
class ParticleSystem;
class ParticleSystemParticles;
struct BatchInstanceData;
struct ParticleSystemParticlesTempData;
struct ParticleSystemVertex;

class ParticleSystemRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleSystemRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kMaxMeshes = 4 };

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    void Reset() override;
    // Brings the stored settings into range.
    void CheckConsistency() override;
    // Builds the mesh cache.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();
    static void CleanupClass();

    const ParticleSystemRendererData& GetData() const { return m_Data; }
    ParticleSystemRendererData& GetData() { return m_Data; }
    int GetParticleRenderMode() const override { return m_Data.m_RenderMode; }
    float GetSortingFudge() const override { return m_Data.m_SortingFudge; }

    // ---- meshes of mesh particles ----
    // Slot 0 is "m_Mesh", slots 1 to 3 "m_Mesh1" to "m_Mesh3"; the cache follows a change only
    // when UpdateCachedMesh runs.
    PPtr<Mesh> GetMesh(int slot) const;
    void SetMesh(int slot, PPtr<Mesh> mesh);
    // The usable meshes packed to the front, in slot order, each with the triangle list of its
    // one submesh.
    void UpdateCachedMesh();
    // Forgets a cached mesh being destroyed; the slots keep their references.
    void OnDidDeleteMesh(Mesh* mesh);
    Mesh* GetCachedMesh(int index) const { return m_CachedMesh[index]; }
    const dynamic_array<uint16_t>& GetCachedMeshIndices(int index) const { return m_CachedMeshIndices[index]; }

    // ---- bounds and visibility ----
    // Takes the bounds of every particle it draws, in the frame of its transform without scale,
    // and queues itself for the renderers' update.
    void Update(const AABB& bounds);
    const AABB& GetLocalAABB() const { return m_LocalBounds; }
    // The local bounds placed by the transform's position and rotation, its scale left out.
    AABB GetWorldAABB() const;
    void UpdateLocalAABB() override;
    // Visible and in the scene while the game object has a particle system, out of the update
    // list otherwise.
    void UpdateRenderer() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // Gathers into bounds the particle bounds of system and of its descendants that have no
    // renderer of their own; first is true for the system that carries this renderer.
    static void CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool first);
    // Every system of that set keeps an axis of rotation per particle.
    static void SetUsesAxisOfRotationRec(ParticleSystem& system, bool first);

    // ---- drawing, on the main thread while a camera renders ----
    // This renderer alone, after the particle jobs are done; subsetIndex is not used.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // A run of particle renderers sharing a material pass, in batches of up to 5333 particles
    // drawn with one chunk each.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    // One batch of totalParticles; a single instance above the limit draws itself in slices.
    static void RenderBatch(const BatchInstanceData* instances, size_t count, size_t totalParticles, const ChannelAssigns& channels);
    // Adds the particles of system and of its renderer-less descendants to total.
    static void CalculateTotalParticleCount(unsigned int& total, ParticleSystem& system, bool first);
    // Copies the particles of that set into out from offset on (moving offset past them), in
    // world space, with their render-time colours, sizes and sheet frames in temp.
    static void CombineParticleBuffersRec(int& offset, ParticleSystemParticles& out, ParticleSystemParticlesTempData& temp, ParticleSystem& system, bool first, bool mergeAxisOfRotation);
    // Sorts, colours and draws the particleCount particles of renderer's set; with a target, only
    // writes their quads there for the caller to draw.
    static void RenderInternal(ParticleSystem& system, ParticleSystemRenderer& renderer, const ChannelAssigns& channels, ParticleSystemVertex* target, unsigned int particleCount);

private:
    ParticleSystemRendererData m_Data;
    Mesh* m_CachedMesh[kMaxMeshes];
    ListNode<Object> m_CachedMeshUserNode[kMaxMeshes];
    dynamic_array<uint16_t> m_CachedMeshIndices[kMaxMeshes];
    PPtr<Mesh> m_Meshes[kMaxMeshes];
    AABB m_LocalBounds;
};
