// Drawing a run of mesh renderers that share one channel assignment: consecutive subsets of one
// combined mesh as a static batch (one indexed draw over their concatenated index ranges),
// consecutive small meshes as a dynamic batch (transformed on the CPU into one chunk of the
// dynamic vertex buffer), everything else one by one.
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include <algorithm>
#include <bit>

#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/Profiler.h"

PROFILER_INFORMATION(gMeshRendererStaticBatchProfile, "MeshRenderer.RenderStaticBatch", kProfilerRender);
PROFILER_INFORMATION(gMeshRendererDynamicBatchProfile, "MeshRenderer.RenderDynamicBatch", kProfilerRender);

namespace
{
// A submesh transformed on the CPU must stay cheap: few vertices, few channels each.
const unsigned int kDynamicBatchMaxSubMeshVertices = 300;
// At three channels both limits meet, 300 * 3 = 900. A pass of four channels lowers the vertex
// limit to 900 / 4 = 225.
const unsigned int kDynamicBatchMaxSubMeshVertexChannels = 900;
// A whole batch stays within 16-bit indices.
const unsigned int kDynamicBatchMaxFirstIndices = 31999;
const unsigned int kDynamicBatchMaxIndices = 32000;
const unsigned int kDynamicBatchMaxVertices = 65535;
// Tested against the pass mask, which has one bit per source channel.
const unsigned int kTangentChannelBit = 1u << kShaderChannelTangent;

// Joining strips costs indices: the first strip of a batch may need one to even its length, each
// further one up to three.
unsigned int StripAllowance(GfxPrimitiveType topology, bool joins)
{
    // Only triangle strips are joined with filler indices; lists simply follow one another. Three
    // strips of 5 indices count as (5 + 1) + (5 + 3) + (5 + 3) = 22, an upper bound rather than
    // the exact length.
    if (topology != kPrimitiveTriangleStrip)
        return 0;
    return joins ? 3 : 1;
}

MeshRenderer& RendererOf(const BatchInstanceData& instance)
{
    // The cast is unchecked, so every renderer handed to RenderMultiple must be a MeshRenderer.
    return *static_cast<MeshRenderer*>(instance.renderer);
}

// The subset index read as unsigned: past the last (as -1 is) it names the last submesh.
const SubMesh& SubMeshOf(const Mesh& mesh, int subsetIndex)
{
    // The mesh must have at least one submesh: with none, count - 1 wraps to the largest unsigned
    // value and the index would pass through unclamped. The callers below test for that first.
    // With 4 submeshes, -1 reads as 4294967295 and is clamped to 3.
    return mesh.GetSubMeshFast(std::min((unsigned int)subsetIndex, mesh.GetSubMeshCount() - 1));
}

// What a run compares the instances after its first against.
struct RunStart
{
    // Compared by static runs only. A dynamic run needs its meshes to have a buffer but doesn't
    // draw from it.
    VBO* vbo;
    Mesh* mesh;
    // The mesh's buffer channels cut down to those the pass reads. It must match across a run,
    // since one vertex layout serves the whole batch.
    unsigned int maskedChannels;
    // Zero means the renderer is in no static batch, which opens the way to dynamic batching.
    int staticKey;
    int transformType;
    GfxPrimitiveType topology;
    unsigned int vertexCount;
    // Already includes the first strip's allowance, so both run loops can start their totals from
    // it.
    unsigned int indexCount;
};

// Values fixed for one RenderMultiple call.
struct BatchCall
{
    // Held by reference like the channels: the struct lives on RenderMultiple's stack and must not
    // outlast the call.
    GfxDevice& device;
    const ChannelAssigns& channels;
    unsigned int passMask;
    // Counts the channels the pass reads, not those the mesh has, so the same mesh may batch in
    // one pass and not in another.
    unsigned int channelCount;
    const MaterialPropertyBlock* block;
    // Read before anything is drawn, because a dynamic run overwrites the device's value with 1.
    float savedInverseScale;
    bool dynamicBatchingAllowed;
};

void DrawOneByOne(const BatchCall& call, const BatchInstanceData* instances, size_t count)
{
    // Instances whose mesh or buffer is missing are skipped without a draw and without ending the
    // loop.
    for (size_t i = 0; i < count; ++i)
    {
        const BatchInstanceData& instance = instances[i];
        Mesh* mesh = RendererOf(instance).GetMeshUsedForRendering();
        VBO* vbo = mesh != nullptr ? mesh->GetSharedVBO(call.passMask) : nullptr;
        if (vbo == nullptr)
            continue;
        if (call.block != nullptr)
            call.device.SetMaterialProperties(*call.block);
        // An earlier dynamic run in the same call may have left the inverse scale at 1, which
        // would be wrong for vertices that the device still has to scale.
        call.device.SetInverseScale(call.savedInverseScale);
        SetupObjectMatrix(instance.xform, instance.xformType);
        DrawUtil::DrawVBOMeshRaw(*vbo, *mesh, call.channels, instance.subsetIndex, call.passMask);
    }
}

bool SubMeshFitsDynamicBatch(const BatchCall& call, const Mesh& mesh, unsigned int vertexCount)
{
    // The vertex limit is tested before the product, so the multiplication works on at most 300
    // vertices and can't overflow. 300 vertices fit with 3 channels (900) and fail with 4 (1,200).
    return mesh.GetStreamCompression() == 0 && !mesh.GetIndexBuffer().empty() && vertexCount <= kDynamicBatchMaxSubMeshVertices
        && vertexCount * call.channelCount <= kDynamicBatchMaxSubMeshVertexChannels;
}

bool QualifiesToStartDynamicBatch(const BatchCall& call, const RunStart& start)
{
    // Line strips are kept out because strips joined end to end would show a segment between them.
    // Testing the first instance is enough: a run takes only instances of the same topology.
    return call.dynamicBatchingAllowed && SubMeshFitsDynamicBatch(call, *start.mesh, start.vertexCount) && start.topology != kPrimitiveLineStrip
        && start.indexCount <= kDynamicBatchMaxFirstIndices;
}

// Returns the index of the instance that ended the run.
size_t RenderStaticRun(const BatchCall& call, const BatchInstanceData* instances, size_t begin, size_t count, const RunStart& start)
{
    const unsigned int maxIndices = (unsigned int)GfxDevice::GetMaxStaticBatchIndices();
    // The first instance isn't held against the limit. If it is too large, no other can join it
    // and it is drawn alone.
    unsigned int indexTotal = start.indexCount;
    size_t end = begin + 1;
    for (; end < count; ++end)
    {
        const BatchInstanceData& instance = instances[end];
        MeshRenderer& renderer = RendererOf(instance);
        // The run stops at the first mismatch instead of looking past it, which keeps the drawing
        // order. The instance that stopped it is returned to RenderMultiple and starts the next
        // run.
        if (instance.xformType != start.transformType || renderer.GetMeshStaticBatchIndex() != start.staticKey)
            break;
        Mesh* mesh = renderer.GetMeshUsedForRendering();
        if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
            break;
        const SubMesh& subMesh = SubMeshOf(*mesh, instance.subsetIndex);
        // Sharing the buffer is what lets the submit loop take every index range from the first
        // instance's mesh.
        if (subMesh.topology != start.topology || mesh->GetSharedVBO(call.passMask) != start.vbo || (mesh->GetVBOChannels() & call.passMask) != start.maskedChannels)
            break;
        // Each further strip is charged the full joining cost, so the limit holds whatever the
        // strips' lengths turn out to be.
        const unsigned int newTotal = indexTotal + subMesh.indexCount + StripAllowance(start.topology, true);
        if (newTotal > maxIndices)
            break;
        indexTotal = newTotal;
    }

    IndexBufferData indices;
    start.mesh->GetIndexBufferData(indices);
    // Falls back to single draws when nothing joined the first instance or the mesh gives no index
    // data to concatenate.
    if (end - begin < 2 || indices.indices == nullptr)
    {
        DrawOneByOne(call, instances + begin, end - begin);
        return end;
    }

    PROFILER_AUTO(gMeshRendererStaticBatchProfile, start.mesh);
    call.device.BeginStaticBatching(call.channels, start.topology);
    for (size_t i = begin; i < end; ++i)
    {
        // Every instance draws out of the first's combined mesh.
        const SubMesh& subMesh = SubMeshOf(*start.mesh, instances[i].subsetIndex);
        call.device.StaticBatchMesh(subMesh.firstVertex, subMesh.vertexCount, indices, subMesh.firstByte, subMesh.indexCount);
    }
    // One matrix, that of the first instance, goes with the whole batch, because the draw reads
    // the shared buffer directly. The channels are passed unmasked here.
    call.device.EndStaticBatching(*start.vbo, instances[begin].xform, (TransformType)start.transformType, (int)start.mesh->GetVBOChannels());
    // One stamp is enough, since all the index data came from this mesh. The fence goes in after
    // the batch so that it covers the batch's reads.
    start.mesh->SetRenderThreadFence(call.device.InsertCPUFence());
    return end;
}

size_t RenderDynamicRun(const BatchCall& call, const BatchInstanceData* instances, size_t begin, size_t count, const RunStart& start)
{
    // The run is walked twice: first to find its end and its totals, then to submit it, because
    // BeginDynamicBatching needs the totals up front.
    unsigned int vertexTotal = start.vertexCount;
    unsigned int indexTotal = start.indexCount;
    size_t end = begin + 1;
    for (; end < count; ++end)
    {
        const BatchInstanceData& instance = instances[end];
        MeshRenderer& renderer = RendererOf(instance);
        // A static batch member ends the run, so that RenderMultiple can try it as the start of a
        // static run.
        if (instance.xformType != start.transformType || renderer.IsPartOfStaticBatch())
            break;
        Mesh* mesh = renderer.GetMeshUsedForRendering();
        if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
            break;
        const SubMesh& subMesh = SubMeshOf(*mesh, instance.subsetIndex);
        if (subMesh.topology != start.topology || !SubMeshFitsDynamicBatch(call, *mesh, subMesh.vertexCount))
            break;
        const unsigned int newVertexTotal = vertexTotal + subMesh.vertexCount;
        const unsigned int newIndexTotal = indexTotal + subMesh.indexCount + StripAllowance(start.topology, true);
        // For triangle lists of 300 vertices and 300 indices the index limit comes first: 106
        // meshes make 31,800 indices, and one more would make 32,100.
        if (newVertexTotal > kDynamicBatchMaxVertices || newIndexTotal > kDynamicBatchMaxIndices)
            break;
        if (mesh->GetSharedVBO(call.passMask) == nullptr || (mesh->GetVBOChannels() & call.passMask) != start.maskedChannels)
            break;
        vertexTotal = newVertexTotal;
        indexTotal = newIndexTotal;
    }

    // With no vertices or no indices in total there is nothing to draw, yet the run still counts
    // as consumed.
    if (vertexTotal == 0 || indexTotal == 0)
        return end;
    // On devices with this flag a pass that reads tangents gives up the batch. The run is drawn
    // singly instead of being measured again.
    const bool tangentsBroken = GetGraphicsCaps().buggyTangentBatching && (call.passMask & kTangentChannelBit) != 0;
    if (end - begin < 2 || tangentsBroken)
    {
        DrawOneByOne(call, instances + begin, end - begin);
        return end;
    }

    PROFILER_AUTO(gMeshRendererDynamicBatchProfile, nullptr);
    // Every mesh read is stamped with the fence inserted after the batch.
    const unsigned int fence = call.device.GetNextCPUFence();
    // For strips the index total is an upper bound, as it includes the joining allowances.
    call.device.BeginDynamicBatching(call.channels, start.maskedChannels, vertexTotal, indexTotal, start.topology);
    int transformType = start.transformType;
    for (size_t i = begin; i < end; ++i)
    {
        const BatchInstanceData& instance = instances[i];
        Mesh* mesh = RendererOf(instance).GetMeshUsedForRendering();
        if (mesh == nullptr)
            continue;
        const SubMesh& subMesh = SubMeshOf(*mesh, instance.subsetIndex);
        transformType = instance.xformType;
        VertexBufferData vertices;
        // Every mesh is asked for the same channels, so all of them deliver the layout announced
        // to BeginDynamicBatching.
        mesh->GetVertexBufferData(vertices, start.maskedChannels);
        IndexBufferData indices;
        mesh->GetIndexBufferData(indices);
        mesh->SetRenderThreadFence(fence);
        // Each instance brings its own matrix, so differently placed meshes can share a batch;
        // only the transform type has to agree.
        call.device.DynamicBatchMesh(instance.xform, vertices, subMesh.firstVertex, subMesh.vertexCount, indices, subMesh.firstByte, subMesh.indexCount);
    }
    // The vertices were scaled on the CPU: a uniform scale no longer keeps normals at unit length.
    if ((transformType & kScaleUniform) != 0)
        transformType = (transformType & ~(kScaleUniform | kScaleNonUniform)) | kScaleNonUniform;
    // Must precede EndDynamicBatching: the scale is already in the vertices and must not be
    // compensated a second time. DrawOneByOne puts the saved value back when it needs it.
    call.device.SetInverseScale(1.0f);
    call.device.EndDynamicBatching((TransformType)transformType);
    // Makes good the number read from GetNextCPUFence. Another fence inserted in between would
    // take that number, and the meshes' stamps would no longer stand for the end of this batch.
    call.device.InsertCPUFence();
    return end;
}
}

// Answers for a mesh alone: topology, index count and the build setting are not looked at, so true
// does not promise a batch. The tests mirror SubMeshFitsDynamicBatch and must change along with
// it.
bool MeshRenderer::CanUseDynamicBatching(const Mesh& mesh, unsigned int channelMask, unsigned int vertexCount)
{
    if (mesh.GetStreamCompression() != 0 || mesh.GetIndexBuffer().empty() || vertexCount > kDynamicBatchMaxSubMeshVertices)
        return false;
    // With four channels, 225 vertices give 900 and pass, while 226 give 904 and fail.
    return vertexCount * (unsigned int)std::popcount(channelMask) <= kDynamicBatchMaxSubMeshVertexChannels;
}

// Cuts the instances greedily into runs, in order. Each turn of the loop describes the instance at
// current in a RunStart, hands it to a static run, a dynamic run or a single draw, and moves on to
// the first instance not consumed.
void MeshRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    // The first instance is read below, so an empty list has to leave here.
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // May be null, in which case dynamic batching stays off.
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    // The render loops flush the collector where the blocks differ: the first's serves all.
    const BatchCall call = {
        device,
        channels,
        channels.GetSourceMap(),
        (unsigned int)std::popcount(channels.GetSourceMap()),
        RendererOf(instances[0]).GetCustomProperties(),
        device.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale).w,
        buildSettings != nullptr && buildSettings->enableDynamicBatching,
    };
    // The batched paths don't set the block themselves and rely on this call.
    if (call.block != nullptr)
        device.SetMaterialProperties(*call.block);

    size_t current = 0;
    while (current < count)
    {
        const BatchInstanceData& first = instances[current];
        MeshRenderer& renderer = RendererOf(first);
        Mesh* mesh = renderer.GetMeshUsedForRendering();
        VBO* vbo = mesh != nullptr ? mesh->GetSharedVBO(call.passMask) : nullptr;
        // The submesh count is reached only when a buffer, and so a mesh, exists. A zero count
        // must not get to SubMeshOf.
        if (vbo == nullptr || mesh->GetSubMeshCount() == 0)
        {
            ++current;
            continue;
        }
        const SubMesh& subMesh = SubMeshOf(*mesh, first.subsetIndex);
        const RunStart start = {
            vbo,
            mesh,
            mesh->GetVBOChannels() & call.passMask,
            renderer.GetMeshStaticBatchIndex(),
            first.xformType,
            subMesh.topology,
            subMesh.vertexCount,
            subMesh.indexCount + StripAllowance(subMesh.topology, false),
        };
        // Static membership takes precedence: such a renderer never starts a dynamic batch, even
        // if its static run holds nothing else. Either function returns at least current + 1, so
        // the loop always advances.
        if (start.staticKey != 0)
            current = RenderStaticRun(call, instances, current, count, start);
        else if (QualifiesToStartDynamicBatch(call, start))
            current = RenderDynamicRun(call, instances, current, count, start);
        else
        {
            DrawOneByOne(call, instances + current, 1);
            ++current;
        }
    }
}
