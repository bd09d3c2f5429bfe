// ParticleSystemRenderer's drawing during camera rendering: one renderer alone, runs of renderers
// in batches that share one chunk of the dynamic vertex buffer, the gathering of renderer-less
// descendants into one scratch storage, and the per-draw set-up of sort, render-time modules and
// frame constants before the quads or meshes are written.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemDescendants.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemMeshGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSort.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Profiler/Profiler.h"

PROFILER_INFORMATION(gParticleSystemRenderSingleProfile, "ParticleSystem.RenderSingle", kProfilerParticles);
PROFILER_INFORMATION(gParticleSystemRenderBatchProfile, "ParticleSystem.RenderBatch", kProfilerParticles);

namespace
{
ParticleSystemRenderer& AsParticleSystemRenderer(const BatchInstanceData& instance)
{
    // The collector's runs hold one renderer type, and type 8 is only this class.
    return *static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(instance.renderer));
}

ParticleSystem* SystemOf(const ParticleSystemRenderer& renderer)
{
    Korva::GameObject* gameObject = renderer.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<ParticleSystem>() : nullptr;
}

bool HasCurrentCamera()
{
    return GetRenderManager().GetCurrentCameraPtr() != nullptr;
}

// The particles an instance adds to a batch of quads: none for a renderer that draws meshes or a
// mode that draws nothing, whose share of the chunk would otherwise be drawn unwritten.
unsigned int QuadParticleCount(const ParticleSystemRenderer& renderer, ParticleSystem& system)
{
    if (!IsQuadRenderMode(renderer.GetData().m_RenderMode))
        return 0;
    unsigned int total = 0;
    ParticleSystemRenderer::CalculateTotalParticleCount(total, system, true);
    return total;
}

// The renderer and its descendants without a target: slices of quads, or meshes.
void RenderAlone(ParticleSystem& system, ParticleSystemRenderer& renderer, const ChannelAssigns& channels)
{
    PROFILER_AUTO(gParticleSystemRenderSingleProfile, &renderer);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("ParticleSystem.RenderSingle");
    unsigned int total = 0;
    ParticleSystemRenderer::CalculateTotalParticleCount(total, system, true);
    if (total > 0)
        ParticleSystemRenderer::RenderInternal(system, renderer, channels, nullptr, total);
    device.EndProfileEvent();
}

// The sort shows in the device's frame capture as well as in the profiler.
void SortForDrawing(const Matrix4x4f& matrix, ParticleSystemParticles& particles, ParticleSystemSortMode mode, ParticleSystemParticlesTempData* temp, bool swapTemp)
{
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("ParticleSystem.Sort");
    Sort(matrix, particles, mode, temp, swapTemp);
    device.EndProfileEvent();
}

template<class T>
T* AllocateScratch(size_t count)
{
    return static_cast<T*>(KORVA_MALLOC_ALIGNED(kMemTempAlloc, std::max<size_t>(count, 1) * sizeof(T), 16));
}

void FreeScratch(void* memory)
{
    if (memory != nullptr)
        KORVA_FREE(kMemTempAlloc, memory);
}

// The quads of count particles in slices of at most one batch each; a slice the device refuses
// ends the drawing of this renderer for the frame.
void DrawQuadSlices(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRenderer& renderer, const Matrix4x4f& modelView, const Matrix4x4f& inverseView,
    const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp, size_t count, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (size_t start = 0; start < count;)
    {
        const size_t slice = std::min<size_t>(count - start, kParticleBatchLimit);
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.GetChunk(kParticleQuadChannelMask, (unsigned int)slice * 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices))
            return;
        DrawParticlesInternal(constants, renderer.GetData(), modelView, inverseView, particles, temp, static_cast<ParticleSystemVertex*>(vertices), start, slice, renderer.GetData().m_RenderMode);
        vbo.ReleaseChunk((unsigned int)slice * 4, 0);
        // Quads are in view space.
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        SubmitCameraSpaceChunk(channels, &renderer);
        device.SetViewMatrix(constants.viewMatrix.GetPtr());
        start += slice;
    }
}

void DrawCachedMeshes(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRenderer& renderer, const ParticleSystemParticles& particles,
    const ParticleSystemParticlesTempData& temp, const Matrix4x4f& world, const ChannelAssigns& channels)
{
    Mesh* meshes[kMaxParticleMeshes];
    for (int i = 0; i < kMaxParticleMeshes; ++i)
        meshes[i] = renderer.GetCachedMesh(i);
    ParticleMeshData records[kMaxParticleMeshes];
    const int meshCount = BuildParticleMeshData(records, meshes, constants.meshIndices, constants.meshIndexCounts);
    DrawMeshParticles(records, meshCount, particles, temp, constants.viewMatrix, world, channels, &renderer);
}
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    ParticleSystem* system = SystemOf(*this);
    if (system == nullptr || !HasCurrentCamera())
        return;
    RenderAlone(*system, *this, channels);
}

void ParticleSystemRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    // The quads are built from the current camera's view: without one there is nothing to draw.
    if (!HasCurrentCamera())
        return;
    size_t batchStart = 0;
    unsigned int pending = 0;
    for (size_t i = 0; i < count;)
    {
        ParticleSystemRenderer& renderer = AsParticleSystemRenderer(instances[i]);
        ParticleSystem* system = SystemOf(renderer);
        // Stays inside the batch range and adds nothing.
        if (system == nullptr)
        {
            ++i;
            continue;
        }
        if (!IsQuadRenderMode(renderer.GetData().m_RenderMode))
        {
            // The collector draws mesh particles on their own; should one reach a run all the
            // same, it draws alone, in order, between the batches.
            if (pending > 0)
                RenderBatch(instances + batchStart, i - batchStart, pending, channels);
            pending = 0;
            RenderAlone(*system, renderer, channels);
            batchStart = ++i;
            continue;
        }
        const unsigned int particles = QuadParticleCount(renderer, *system);
        if (pending + particles <= kParticleBatchLimit)
        {
            pending += particles;
            ++i;
        }
        else if (pending > 0)
        {
            // This instance starts the next batch.
            RenderBatch(instances + batchStart, i - batchStart, pending, channels);
            pending = 0;
            batchStart = i;
        }
        else
        {
            // Too many for one chunk: drawn alone, in slices.
            RenderBatch(instances + i, 1, particles, channels);
            batchStart = ++i;
        }
    }
    if (batchStart < count && pending > 0)
        RenderBatch(instances + batchStart, count - batchStart, pending, channels);
}

void ParticleSystemRenderer::RenderBatch(const BatchInstanceData* instances, size_t count, size_t totalParticles, const ChannelAssigns& channels)
{
    if (count == 0 || totalParticles == 0 || !HasCurrentCamera())
        return;
    GfxDevice& device = GetGfxDevice();
    // One block stands for the whole batch.
    if (const MaterialPropertyBlock* block = instances[0].renderer->GetCustomProperties())
        device.SetMaterialProperties(*block);
    const Matrix4x4f view(device.GetViewMatrix());
    DynamicVBO& vbo = device.GetDynamicVBO();
    ParticleSystemVertex* chunk = nullptr;
    if (totalParticles <= kParticleBatchLimit)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.GetChunk(kParticleQuadChannelMask, (unsigned int)totalParticles * 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices))
            return;
        chunk = static_cast<ParticleSystemVertex*>(vertices);
    }

    PROFILER_AUTO(gParticleSystemRenderBatchProfile, nullptr);
    device.BeginProfileEvent("ParticleSystem.RenderBatch");
    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = AsParticleSystemRenderer(instances[i]);
        ParticleSystem* system = SystemOf(renderer);
        if (system == nullptr)
            continue;
        unsigned int particles = 0;
        if (chunk != nullptr)
            particles = QuadParticleCount(renderer, *system);
        else
            CalculateTotalParticleCount(particles, *system, true);
        // Never past the room the chunk was taken for.
        if (chunk != nullptr && written + particles > totalParticles)
            break;
        if (particles > 0)
            RenderInternal(*system, renderer, channels, chunk != nullptr ? chunk + written * 4 : nullptr, particles);
        written += particles;
    }
    if (chunk != nullptr)
    {
        vbo.ReleaseChunk((unsigned int)written * 4, 0);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        SubmitCameraSpaceChunk(channels, nullptr);
        if (count >= 2)
            device.AddBatchingStats((int)written * 2, (int)written * 4, (int)count);
        device.SetViewMatrix(view.GetPtr());
    }
    device.EndProfileEvent();
}

void ParticleSystemRenderer::CalculateTotalParticleCount(unsigned int& total, ParticleSystem& system, bool first)
{
    if (!first && HasOwnParticleRenderer(system))
        return;
    total += (unsigned int)system.GetParticleCount();
    ForEachChildParticleSystem(system, [&total](ParticleSystem& child) { CalculateTotalParticleCount(total, child, false); });
}

void ParticleSystemRenderer::CombineParticleBuffersRec(int& offset, ParticleSystemParticles& out, ParticleSystemParticlesTempData& temp, ParticleSystem& system, bool first,
    bool mergeAxisOfRotation)
{
    if (!first && HasOwnParticleRenderer(system))
        return;
    const ParticleSystemParticles& particles = system.GetParticles();
    const size_t count = particles.array_size();
    // The scratch storage was sized from the counts; a system that does not fit would have its
    // render-time values written past the side arrays.
    if ((size_t)offset + count > out.array_size())
        return;
    out.array_merge_preallocated(particles, offset, mergeAxisOfRotation, false);
    const size_t end = (size_t)offset + count;
    if (system.GetReadOnlyState().moveWithTransform)
    {
        // Gathered particles are all in world space.
        Matrix4x4f localToWorld;
        if (const Transform* transform = ParticleSystemTransform(system))
            transform->GetLocalToWorldMatrixNoScale(localToWorld);
        else
            localToWorld = Matrix4x4f::identity;
        for (size_t i = (size_t)offset; i < end; ++i)
        {
            out.position[i] = localToWorld.MultiplyPoint3(out.position[i]);
            out.velocity[i] = localToWorld.MultiplyVector3(out.velocity[i]);
            out.animatedVelocity[i] = localToWorld.MultiplyVector3(out.animatedVelocity[i]);
        }
        if (out.usesAxisOfRotation)
            for (size_t i = (size_t)offset; i < end; ++i)
                out.axisOfRotation[i] = localToWorld.MultiplyVector3(out.axisOfRotation[i]);
    }
    ParticleSystem::UpdateModulesNonIncremental(system, out, temp, (size_t)offset, end);
    offset = (int)end;
    ForEachChildParticleSystem(system, [&](ParticleSystem& child) { CombineParticleBuffersRec(offset, out, temp, child, false, mergeAxisOfRotation); });
}

void ParticleSystemRenderer::RenderInternal(ParticleSystem& system, ParticleSystemRenderer& renderer, const ChannelAssigns& channels, ParticleSystemVertex* target, unsigned int particleCount)
{
    const ParticleSystemRendererData& data = renderer.GetData();
    const int renderMode = data.m_RenderMode;
    const bool meshMode = renderMode == kParticleRenderModeMesh;
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if ((!meshMode && !IsQuadRenderMode(renderMode)) || camera == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view(device.GetViewMatrix());

    ParticleSystemParticles& own = system.GetParticles();
    const bool gathered = particleCount > own.array_size();
    const size_t count = gathered ? particleCount : own.array_size();
    if (count == 0)
        return;
    if (meshMode)
        SetUsesAxisOfRotationRec(system, true);
    ParticleSystemParticles scratch;
    float* scratchBlock = nullptr;
    if (gathered)
    {
        scratchBlock = AllocateScratch<float>(count * ParticleSystemParticles::GetParticleSize() / sizeof(float));
        if (meshMode)
            scratch.SetUsesAxisOfRotation();
        scratch.array_assign_external(scratchBlock, (int)count);
    }
    ParticleSystemParticles& particles = gathered ? scratch : own;

    Matrix4x4f world = Matrix4x4f::identity;
    if (system.GetReadOnlyState().moveWithTransform && !gathered)
        if (const Transform* transform = ParticleSystemTransform(system))
            transform->GetLocalToWorldMatrixNoScale(world);

    ParticleSystemParticlesTempData temp;
    temp.color = AllocateScratch<ColorRGBA32>(count);
    temp.size = AllocateScratch<float>(count);
    temp.particleCount = count;
    const ParticleSystemSortMode sortMode = SanitizedSortMode(data.m_SortMode);
    if (gathered)
    {
        int offset = 0;
        CombineParticleBuffersRec(offset, scratch, temp, system, true, meshMode);
        // Whatever a shrunken system left unfilled is not drawn.
        if ((size_t)offset < count)
            scratch.array_resize((size_t)offset);
        if (sortMode != kParticleSortModeNone)
            SortForDrawing(view, scratch, sortMode, &temp, true);
    }
    else
    {
        if (system.GetUVModule().enabled)
        {
            temp.sheetIndex = AllocateScratch<float>(count);
            std::fill(temp.sheetIndex, temp.sheetIndex + count, 0.0f);
        }
        if (sortMode != kParticleSortModeNone)
        {
            // This reorders the system's live particles until its next update moves them.
            Matrix4x4f modelView;
            MultiplyMatrices3x4(view, world, modelView);
            SortForDrawing(modelView, own, sortMode, nullptr, false);
        }
        ParticleSystem::UpdateModulesNonIncremental(system, own, temp, 0, count);
    }
    const size_t drawn = particles.array_size();

    Matrix4x4f inverseView;
    InvertMatrix4x4_General3D(view.GetPtr(), inverseView.GetPtr());
    const Matrix4x4f modelView = MultiplyMatrices4x4(view, world);
    const ParticleCameraInfo cameraInfo = { camera->GetVelocity(), camera->GetOrthographic(), camera->GetFar(), camera->CalculateFarPlaneWorldSpaceLength() };
    int tilesX = 1;
    int tilesY = 1;
    system.GetNumTiles(tilesX, tilesY);
    ParticleSystemGeomConstInputData constants;
    CalculateParticleGeomConstants(constants, view, inverseView, cameraInfo, data, tilesX, tilesY, temp.sheetIndex != nullptr);
    constants.renderer = &renderer;
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        // A count of 0 past the last cached mesh ends the list of mesh records.
        constants.meshIndices[i] = renderer.m_CachedMeshIndices[i].data();
        constants.meshIndexCounts[i] = renderer.m_CachedMesh[i] != nullptr ? (int32_t)renderer.m_CachedMeshIndices[i].size() : 0;
    }

    if (meshMode)
        DrawCachedMeshes(constants, renderer, particles, temp, world, channels);
    else if (target != nullptr)
    {
        DrawParticlesInternal(constants, data, modelView, inverseView, particles, temp, target, 0, drawn, renderMode);
        // Quads of a system that shrank while being gathered still get their room written.
        if (drawn < count)
            memset(static_cast<void*>(target + drawn * 4), 0, (count - drawn) * 4 * sizeof(ParticleSystemVertex));
    }
    else
        DrawQuadSlices(constants, renderer, modelView, inverseView, particles, temp, drawn, channels);

    FreeScratch(temp.color);
    FreeScratch(temp.size);
    FreeScratch(temp.sheetIndex);
    FreeScratch(scratchBlock);
}
