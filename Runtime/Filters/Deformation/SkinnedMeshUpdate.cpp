// The per-frame skinning of the visible skinned renderers: one walk that prepares a skinning
// record per renderer (bone matrices, blend-shape weights, the device buffer made or refreshed),
// the animator's skin-matrix jobs, the hand-over of every record to the device between
// BeginSkinning and EndSkinning, the cloth pass, and the skinning of one renderer at draw time.
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/CalculateSkinMatricesTask.h"
#include "Runtime/Filters/Deformation/MeshSkinning.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Turns a renderer's mesh, bones and shape weights into a SkinMeshInfo record, and the record into
// skinned vertices in a device buffer or in m_SkinnedVertices. PrepareSkinGPU calls
// PrepareSkinCommon, which picks the CPU or GPU route, gets a matching buffer from PrepareVBO and
// sets info.memExport, the field SkinMesh later branches on. m_SourceMeshDirty and m_ChannelsInVBO
// last between frames and decide when mesh data is copied again. In the frame update the matrix
// jobs must finish before the first SkinMesh call, and cloth data is read after EndSkinning.
// UploadSkinnedClothes is a separate, later copy into the device buffers.
PROFILER_INFORMATION(gSkinnedMeshUpdateProfile, "MeshSkinning.Update", kProfilerRender);
PROFILER_INFORMATION(gSkinnedMeshPrepareProfile, "MeshSkinning.Prepare", kProfilerRender);
PROFILER_INFORMATION(gSkinnedMeshWaitProfile, "MeshSkinning.WaitForSkinThreads", kProfilerRender);
PROFILER_INFORMATION(gSkinnedMeshSkinOnGPUProfile, "MeshSkinning.SkinOnGPU", kProfilerRender);

namespace
{
const unsigned int kSkinnedStreamChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

// One skin-matrix job: the animation module's function and the task it fills.
struct SkinMatricesJob
{
    IAnimation::CalculateAnimatorSkinMatricesFunc* calculate;
    CalculateSkinMatricesTask* task;
};

// Returns nothing useful: the matrices reach the caller through task->outPose, which points into
// the renderer's record.
void* RunSkinMatricesJob(void* userData)
{
    SkinMatricesJob& job = *static_cast<SkinMatricesJob*>(userData);
    job.calculate(job.task);
    return nullptr;
}

// A GPU skinning target keeps stream 0 in the default mode; a CPU one is dynamic.
bool IsGPUSkinningBuffer(const VBO& vbo)
{
    return vbo.GetVertexStreamMode(0) == VBO::kStreamModeNoAccess;
}

bool IsChannelInStream0(const VertexData& vertices, ShaderChannel channel)
{
    return vertices.HasChannel(channel) && vertices.GetChannel(channel).stream == 0;
}

// Skinning reads and writes stream 0 as floats: the position, and the normal and tangent where
// stream 0 holds them. Anything else would be read as the wrong type or past the vertex.
bool IsStream0SkinnableAsFloats(const VertexData& vertices)
{
    // Positions must be in stream 0, while a normal or tangent held in another stream is skipped
    // below and stays unskinned.
    if (vertices.GetDataPtr() == nullptr || !IsChannelInStream0(vertices, kShaderChannelVertex))
        return false;
    const ShaderChannel channels[3] = { kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent };
    const int dimensions[3] = { 3, 3, 4 };
    for (int i = 0; i < 3; ++i)
    {
        if (!IsChannelInStream0(vertices, channels[i]))
            continue;
        const ChannelInfo& info = vertices.GetChannel(channels[i]);
        // The channel must end within the stride. With position, normal and tangent packed, the
        // tangent starts at 24 and ends at 24 + 4 * 4 = 40, which fits a stride of 40; starting at
        // 28 it would end at 44 and be refused.
        if (info.format != kChannelFormatFloat || info.dimension != dimensions[i] || (int)info.offset + dimensions[i] * (int)sizeof(float) > (int)vertices.GetStream(0).stride)
            return false;
    }
    return true;
}
}

bool SkinnedMeshRenderer::PrepareSkin(unsigned int channels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task)
{
    return PrepareSkinGPU(channels, flags, info, task);
}

// Fills the record for either route. The early returns come before info.Allocate, and the failures
// after it release the record, so a false result leaves the caller nothing to free. A true result
// means the record is ready, except that matrices left to the task are not there until its job has
// run.
bool SkinnedMeshRenderer::PrepareSkinCommon(unsigned int channels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task)
{
    // Cleared before the checks, so a renderer that cannot be skinned loses the request as well.
    m_UpdateBeforeRendering = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;

    const int bindposeCount = (int)mesh->GetBindposes().size();
    const int weightCount = GetValidBlendShapeWeightCount();
    const bool hasBoneWeights = !mesh->GetSkin().empty();
    bool skinned = false;
    // Without usable bones, having shapes is enough to take the skinning path, even when no weight
    // is set. With bones, the line further down narrows this to a weight count above zero, so idle
    // shapes do not keep a boned mesh off the GPU.
    bool blend = m_CachedBlendShapeCount > 0;
    if (bindposeCount >= 1)
    {
        // Bone indices address the matrix array, which has one entry per bind pose. With 2 bind
        // poses the highest index may be 1; an index of 2 would read past the end.
        if (mesh->GetMaxBoneIndex() >= bindposeCount)
        {
            ErrorStringObject("Bone influences do not match bones.", this);
            return false;
        }
        if (hasBoneWeights)
        {
            skinned = true;
            blend = weightCount > 0;
        }
    }

    const PlayerSettings* playerSettings = GetPlayerSettingsPtr();
    // The GPU branch of SkinMesh hands over bone poses and no shape weights, so a mesh with active
    // shapes goes the CPU way. A cloth does too, because its vertices are read back from memory.
    const bool gpu = m_Cloth == nullptr && m_GPUSkinningInfo != nullptr && playerSettings != nullptr && playerSettings->gpuSkinning
        && (flags & kPrepareAllowGPUSkinning) != 0 && skinned && !blend;

    const VertexData& vertices = mesh->GetVertexData();
    if ((skinned || blend) && !IsStream0SkinnableAsFloats(vertices))
    {
        ErrorStringObject(Format("The mesh '%s' cannot be skinned: its first vertex stream does not hold its positions, normals and tangents as floats.", mesh->GetName()), this);
        return false;
    }

    mesh->InitVertexBufferData(channels);
    // A channel made for this pass (a white colour) is not in the buffer yet.
    if (mesh->GetAvailableChannels() != m_ChannelsInVBO)
        m_SourceMeshDirty = true;
    m_ChannelsInVBO = mesh->GetAvailableChannels();
    // Also fails for a mesh with neither bones nor shapes, which has nothing to skin.
    if (!PrepareVBO(skinned, blend, gpu, flags))
        return false;

    // The counts are set before Allocate because the arrays it provides are filled below with
    // bindposeCount matrices and weightCount weights.
    info.boneCount = skinned ? bindposeCount : 0;
    info.blendshapeCount = weightCount;
    info.vertexCount = (int)mesh->GetVertexCount();
    info.memExport = gpu;
    info.Allocate();

    if (skinned)
    {
        info.bonesPerVertex = GetBonesPerVertexCount();
        info.compactSkin = mesh->GetSkinInfluence(info.bonesPerVertex);
        // The base matrix takes world space into the space the vertices are skinned in. With
        // kPrepareRootPositionOnly the root's rotation is left out: for a root at (0, 2, 0), a
        // world point (0, 3, 0) becomes (0, 1, 0) however the root is turned.
        Transform* root = GetActualRootBone();
        Matrix4x4f base;
        if (root == nullptr)
            base.SetIdentity();
        else if ((flags & kPrepareRootPositionOnly) != 0)
            base.SetTranslate(-root->GetPosition());
        else
            root->GetWorldToLocalMatrixNoScale(base);

        bool posesFromTask = false;
        IAnimation* animation = GetAnimationInterface();
        // A renderer without bone transforms of its own takes its pose from the animator's
        // skeleton, through indices that are bound on first use. Callers that pass no task skip
        // this and have the matrices calculated right here.
        if (task != nullptr && m_Bones.empty())
        {
            if (m_SkeletonIndices.empty())
                CreateCachedAnimatorBinding();
            if (m_SkeletonIndices.empty() || m_CachedAnimator == nullptr)
            {
                info.Release();
                return false;
            }
            // The job computes the matrices only where the module has the job to run.
            const void* pose = animation != nullptr && animation->GetCalculateAnimatorSkinMatricesFunc() != nullptr ? animation->GetGlobalSpaceSkeletonPose(*m_CachedAnimator) : nullptr;
            if (pose != nullptr)
            {
                // A set skeletonPose is also the sign by which UpdateAllSkinnedMeshes counts this
                // task as one to run.
                task->skeletonPose = pose;
                task->skeletonIndices = m_SkeletonIndices.data();
                task->rootPose = base;
                task->boneCount = bindposeCount;
                task->bindPose = mesh->GetBindposes().data();
                // The job writes straight into the record, so the record must not be released or
                // handed to SkinMesh before the job is done.
                task->outPose = info.cachedPose;
                posesFromTask = true;
            }
        }
        // Covers renderers with their own bones, and the animator case where no pose or no job
        // function was available.
        if (!posesFromTask && !CalculateSkinningMatrices(base, info.cachedPose, (size_t)bindposeCount))
        {
            info.Release();
            return false;
        }
    }

    // Weights are copied into the record, while the shape data is referenced in the mesh and has
    // to stay there until skinning has ended.
    if (blend && weightCount > 0)
    {
        memcpy(info.blendshapeWeights, m_BlendShapeWeights.data(), (size_t)weightCount * sizeof(float));
        info.blendshapes = &mesh->GetBlendShapeData();
    }

    const StreamInfo& stream0 = vertices.GetStream(0);
    info.inVertices = vertices.GetDataPtr() + stream0.offset;
    info.inStride = stream0.stride;
    // Output keeps the input stride, so the channel offsets below hold for both the source and the
    // skinned vertices.
    info.outStride = stream0.stride;
    if ((stream0.channelMask & ~kSkinnedStreamChannels) != 0)
        ErrorStringObject(Format("Skinned mesh stream should contain only positions, normals and tangents. channelMask was %lx", (unsigned long)stream0.channelMask), this);

    if (gpu)
        return true;
    info.skinNormals = IsChannelInStream0(vertices, kShaderChannelNormal);
    info.normalOffset = info.skinNormals ? vertices.GetChannel(kShaderChannelNormal).offset : 0;
    info.skinTangents = IsChannelInStream0(vertices, kShaderChannelTangent);
    info.tangentOffset = info.skinTangents ? vertices.GetChannel(kShaderChannelTangent).offset : 0;
    // The result goes to memory owned by the renderer, sized in bytes: 8 vertices with a stride of
    // 40 take 320. The buffer outlives the record, which lets UploadSkinnedClothes use it later.
    if ((flags & kPrepareToCPUBuffer) != 0)
    {
        m_SkinnedVertices.resize_uninitialized((size_t)info.vertexCount * (size_t)info.outStride);
        info.outVertices = m_SkinnedVertices.data();
    }
    return true;
}

// Makes sure m_VBO suits the chosen route and holds the mesh's current data. With
// kPrepareNoDeviceBuffer it neither creates, replaces nor refills a buffer, and succeeds even when
// there is none.
bool SkinnedMeshRenderer::PrepareVBO(bool skinned, bool blend, bool gpu, int flags)
{
    if (!skinned && !blend)
        return false;
    if (!IsGfxDevice())
        return (flags & kPrepareNoDeviceBuffer) != 0;
    GfxDevice& device = GetGfxDevice();
    const bool mayCreate = (flags & kPrepareNoDeviceBuffer) == 0;
    // Switching between CPU and GPU skinning (also because blend shapes came into play) needs a
    // buffer of the other kind.
    if (mayCreate && m_VBO != nullptr && IsGPUSkinningBuffer(*m_VBO) != gpu)
    {
        device.DeleteVBO(m_VBO);
        m_VBO = nullptr;
        // Clearing the destination makes PrepareSkinGPU send the source data again once a GPU
        // buffer is back.
        if (m_GPUSkinningInfo != nullptr)
            m_GPUSkinningInfo->SetDestVBO(nullptr);
    }
    bool isNew = false;
    if (m_VBO == nullptr && mayCreate)
    {
        m_VBO = device.CreateVBO();
        if (m_VBO == nullptr)
            return false;
        if (gpu)
            m_VBO->UseAsStreamOutput();
        else
        {
            // This mode is what IsGPUSkinningBuffer later recognises a CPU buffer by.
            m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
            m_VBO->SetIndicesDynamic(false);
        }
        isNew = true;
    }
    if (m_VBO == nullptr)
        return true;

    if (gpu)
    {
        // m_SourceMeshDirty stays set here on purpose: PrepareSkinGPU still needs it to refresh
        // the skinning source, and clears it afterwards.
        if (isNew || (mayCreate && m_SourceMeshDirty))
            return m_CachedMesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
        return true;
    }
    if (isNew || (mayCreate && (m_SourceMeshDirty || m_VBO->IsVertexBufferLost())))
    {
        // A cloth reads the buffer back on the main thread.
        m_VBO->SetMappedFromRenderThread(m_Cloth == nullptr);
        if (!m_CachedMesh->CopyToVBO(m_ChannelsInVBO, *m_VBO))
            return false;
        m_SourceMeshDirty = false;
    }
    return true;
}

// Adds the GPU part to a common record: the device gets the source vertices and influences when
// the destination is unset or the mesh data changed, not every frame. CPU records pass through
// unchanged.
bool SkinnedMeshRenderer::PrepareSkinGPU(unsigned int channels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task)
{
    if (!PrepareSkinCommon(channels, flags, info, task))
        return false;
    if (!info.memExport)
        return true;
    GPUSkinningInfo& gpuInfo = *m_GPUSkinningInfo;
    if (gpuInfo.GetDestVBO() == nullptr || m_SourceMeshDirty)
    {
        VertexBufferData data;
        m_CachedMesh->GetVertexBufferData(data, m_ChannelsInVBO);
        uint32_t channelMask = 0;
        for (const StreamInfo& stream : data.streams)
            channelMask |= stream.channelMask;
        gpuInfo.SetVertexCount((int)data.vertexCount);
        gpuInfo.SetChannelMap(channelMask);
        gpuInfo.SetStride(info.outStride);
        gpuInfo.SetDestVBO(m_VBO);
        gpuInfo.SetBonesPerVertex(info.bonesPerVertex);
        // Reached with a new destination or changed source data: the device takes the source afresh.
        GetGfxDevice().UpdateSkinSourceData(&gpuInfo, data.buffer + data.streams[0].offset, static_cast<const BoneInfluence*>(info.compactSkin), true);
    }
    // Set on every call, since the record is new each time even when the source data is not.
    info.gpuSkinningInfo = &gpuInfo;
    m_SourceMeshDirty = false;
    return true;
}

// Consumes one prepared record; call it between BeginSkinning and EndSkinning. The fence is the
// number of the CPU fence the caller inserts after EndSkinning, and lastGPUSkin marks the final
// GPU record of the batch.
bool SkinnedMeshRenderer::SkinMesh(SkinMeshInfo& info, bool lastGPUSkin, unsigned int fence, int flags)
{
    GfxDevice& device = GetGfxDevice();
    if (info.memExport)
    {
        // Poses go to the device before Release gives up their memory. The pointers are then
        // nulled because the record stays in the caller's array.
        device.UpdateSkinBonePoses(info.gpuSkinningInfo, info.boneCount, info.cachedPose);
        info.Release();
        info.allocatedBuffer = nullptr;
        info.cachedPose = nullptr;
        info.blendshapeWeights = nullptr;
        PROFILER_AUTO(gSkinnedMeshSkinOnGPUProfile, this);
        device.SkinOnGPU(info.gpuSkinningInfo, lastGPUSkin);
        return true;
    }
    // The job reads the mesh's vertices until the render thread has passed this frame.
    m_CachedMesh->SetRenderThreadFence(fence);
    // A null buffer means the vertices go to info.outVertices, which PrepareSkinCommon pointed at
    // m_SkinnedVertices.
    return device.SkinMesh(info, (flags & kPrepareToCPUBuffer) != 0 ? nullptr : m_VBO);
}

// Skins this one renderer as a batch of its own. No task is passed, so the matrices are calculated
// directly instead of by a job. EndSkinning and the fence follow even when preparation fails,
// which keeps the begin and end calls paired.
bool SkinnedMeshRenderer::SkinMeshImmediate(unsigned int channels)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Asked for up front because the mesh must carry the number before the fence exists; the
    // InsertCPUFence below then supplies that fence.
    const unsigned int fence = device.GetNextCPUFence();
    device.BeginSkinning(1);
    SkinMeshInfo info;
    const bool prepared = PrepareSkinGPU(channels, kPrepareAllowGPUSkinning, info, nullptr);
    if (prepared)
        SkinMesh(info, true, fence, kPrepareAllowGPUSkinning);
    device.EndSkinning();
    device.InsertCPUFence();
    return prepared;
}

// Must run after EndSkinning, when the vertices are complete. The cloth gets pointers into one
// interleaved buffer, all stepped by outStride, and null for a normal or tangent that was not
// skinned.
void SkinnedMeshRenderer::ReadSkinningDataForCloth(const SkinMeshInfo& info)
{
    IPhysics* physics = GetIPhysics();
    if (m_Cloth == nullptr || physics == nullptr || info.outVertices == nullptr)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(info.outVertices);
    physics->SetUpSkinnedBuffersOnSkinnedCloth(*m_Cloth, vertices, info.skinNormals ? vertices + info.normalOffset : nullptr,
        info.skinTangents ? vertices + info.tangentOffset : nullptr, (size_t)info.outStride);
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(UpdateType type, dynamic_array<SkinnedMeshRenderer*>* outRenderers)
{
    PROFILER_AUTO(gSkinnedMeshUpdateProfile, nullptr);
    const bool playing = IsWorldPlaying();
    // The non-cloth pass writes to device buffers and may use the GPU; the cloth pass writes to
    // memory.
    const int flags = type == kUpdateNonCloth ? kPrepareAllowGPUSkinning : (playing ? kPrepareToCPUBuffer | kPrepareRootPositionOnly : kPrepareToCPUBuffer);
    List<SkinnedMeshRenderer>& visible = ActiveSkinnedMeshes();
    if (visible.empty() || !IsGfxDevice())
        return;

    const size_t count = visible.size();
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    renderers.reserve(count);
    dynamic_array<SkinMeshInfo> infos(kMemTempAlloc);
    infos.resize_initialized(count, SkinMeshInfo());
    // Sized once for all visible renderers, since the jobs hold pointers to these elements and a
    // later growth could move them.
    dynamic_array<CalculateSkinMatricesTask> tasks(kMemTempAlloc);
    tasks.resize_initialized(count, CalculateSkinMatricesTask());
    size_t taskCount = 0;
    int lastGPUSkin = -1;
    {
        PROFILER_AUTO(gSkinnedMeshPrepareProfile, nullptr);
        for (ListNode<SkinnedMeshRenderer>* node = visible.begin(); node != visible.end(); node = node->GetNext())
        {
            SkinnedMeshRenderer& renderer = *node->GetData();
            // Outside play a renderer with a cloth counts as regular, so the non-cloth pass skins
            // it and the cloth pass takes none.
            const bool regular = renderer.m_Cloth == nullptr || !playing;
            if (regular != (type == kUpdateNonCloth))
                continue;
            // The slot follows the number of accepted renderers, so a failed one is overwritten by
            // the next. If A succeeds, B fails and C succeeds, C takes slot 1 in both infos and
            // renderers, and the two arrays stay in step.
            SkinMeshInfo& info = infos[renderers.size()];
            info = SkinMeshInfo();
            CalculateSkinMatricesTask& task = tasks[taskCount];
            task = CalculateSkinMatricesTask();
            if (!renderer.PrepareSkinGPU(renderer.m_ChannelsInVBO, flags, info, &task))
                continue;
            if (task.skeletonPose != nullptr)
                ++taskCount;
            // Ends up as the index of the last GPU record, or stays -1, which matches no index in
            // the loop below.
            if (info.memExport)
                lastGPUSkin = (int)renderers.size();
            renderers.push_back(&renderer);
        }
    }

    IAnimation* animation = GetAnimationInterface();
    IAnimation::CalculateAnimatorSkinMatricesFunc* calculate = animation != nullptr ? animation->GetCalculateAnimatorSkinMatricesFunc() : nullptr;
    if (taskCount > 0 && calculate != nullptr)
    {
        // The jobs point into this array, so it has to live until the group has been waited for.
        dynamic_array<SkinMatricesJob> jobs(kMemTempAlloc);
        jobs.resize_uninitialized(taskCount);
        for (size_t i = 0; i < taskCount; ++i)
            jobs[i] = SkinMatricesJob { calculate, &tasks[i] };
        JobScheduler* scheduler = GetJobScheduler();
        if (scheduler != nullptr)
        {
            const JobScheduler::JobGroupID group = scheduler->BeginGroup((int)taskCount);
            for (SkinMatricesJob& job : jobs)
                scheduler->SubmitJob(group, &RunSkinMatricesJob, &job, nullptr);
            if (group >= 0)
                scheduler->WaitForGroup(group);
        }
        else
        {
            // Without a scheduler the same work runs here in turn, so the matrices are ready
            // before the hand-over either way.
            for (SkinMatricesJob& job : jobs)
                RunSkinMatricesJob(&job);
        }
    }

    if (!renderers.empty())
    {
        GfxDevice& device = GetGfxDevice();
        const unsigned int fence = device.GetNextCPUFence();
        device.BeginSkinning((int)renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->SkinMesh(infos[i], (int)i == lastGPUSkin, fence, flags);
        {
            PROFILER_AUTO(gSkinnedMeshWaitProfile, nullptr);
            device.EndSkinning();
        }
        device.InsertCPUFence();
    }

    if (type == kUpdateCloth)
    {
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->ReadSkinningDataForCloth(infos[i]);
    }
    // When nothing was prepared the caller's array is left as it was, not emptied; the early
    // return above does the same.
    if (outRenderers != nullptr && !renderers.empty())
        *outRenderers = renderers;
}

// Copies the vertices in m_SkinnedVertices into stream 0 of each renderer's device buffer. Null
// entries, renderers without skinned vertices or a buffer, and buffers that cannot be mapped are
// passed over without stopping the rest.
void SkinnedMeshRenderer::UploadSkinnedClothes(const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer == nullptr || renderer->m_SkinnedVertices.empty() || renderer->m_VBO == nullptr)
            continue;
        VertexStreamData mapped;
        if (!renderer->m_VBO->MapVertexStream(mapped, 0))
            continue;
        // Never more than the mapped stream holds.
        const size_t capacity = (size_t)mapped.stride * mapped.vertexCount;
        // Both sizes are in bytes. If 320 bytes were skinned but the stream holds 6 vertices of
        // 40, 240 are copied.
        memcpy(mapped.buffer, renderer->m_SkinnedVertices.data(), std::min(capacity, renderer->m_SkinnedVertices.size()));
        renderer->m_VBO->UnmapVertexStream(0);
    }
}
