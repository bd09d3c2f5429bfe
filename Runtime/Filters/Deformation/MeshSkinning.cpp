// The deformation of one skinning record: blend shapes into a temporary copy of the input, then
// the skinning loop chosen by bones per vertex and channels; and its job, which the device's CPU
// skinning submits.
#include "Runtime/Filters/Deformation/MeshSkinning.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/ApplyBlendShapes.h"
#include "Runtime/Filters/Mesh/SkinGeneric.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gSkinProfile("MeshSkinning.Skin", 0);
ProfilerInformation gSkinSlowPathProfile("MeshSkinning.SlowPath", 0);

void CopySkinVertices(const void* in, int inStride, void* out, int outStride, int count)
{
    if (count <= 0)
        return;
    if (inStride == outStride)
    {
        memcpy(out, in, (size_t)count * (size_t)inStride);
        return;
    }
    const size_t bytes = (size_t)std::min(inStride, outStride);
    const uint8_t* source = static_cast<const uint8_t*>(in);
    uint8_t* dest = static_cast<uint8_t*>(out);
    for (int v = 0; v < count; ++v)
        memcpy(dest + (size_t)v * outStride, source + (size_t)v * inStride, bytes);
}

// Whether the loop leaves bytes of a vertex unwritten: a stream 0 that holds more than the
// skinned position, normal and tangent (colours, texture coordinates, padding).
bool HasBytesTheLoopSkips(const SkinMeshInfo& info)
{
    const int written = 3 * (int)sizeof(float) + (info.skinNormals ? 3 * (int)sizeof(float) : 0) + (info.skinTangents ? 4 * (int)sizeof(float) : 0);
    return std::min(info.inStride, info.outStride) > written;
}

template<int kBones>
void SkinForChannels(const SkinMeshInfo& info)
{
    if (info.skinNormals && info.skinTangents)
        SkinGeneric<kBones, true, true>(info);
    else if (info.skinNormals)
        SkinGeneric<kBones, true, false>(info);
    else if (info.skinTangents)
        SkinGeneric<kBones, false, true>(info);
    else
        SkinGeneric<kBones, false, false>(info);
}
}

void SkinMesh(SkinMeshInfo& info)
{
    if (info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
        return;
    // A device buffer mapped for writing holds nothing defined: what the loop does not write
    // is carried over from the input.
    if (HasBytesTheLoopSkips(info))
        CopySkinVertices(info.inVertices, info.inStride, info.outVertices, info.outStride, info.vertexCount);
    switch (info.bonesPerVertex)
    {
        case 1:
            SkinForChannels<1>(info);
            break;
        case 2:
            SkinForChannels<2>(info);
            break;
        default:
            SkinForChannels<4>(info);
            break;
    }
}

bool SkinMeshOptimizedMobile(SkinMeshInfo&)
{
    return false;
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.memExport)
        return;
    const bool bones = info.boneCount > 0 && info.cachedPose != nullptr && info.compactSkin != nullptr;
    const bool blend = info.blendshapeCount > 0 && info.blendshapes != nullptr && info.blendshapeWeights != nullptr;
    if (!bones && !blend)
    {
        CopySkinVertices(info.inVertices, info.inStride, info.outVertices, info.outStride, info.vertexCount);
        return;
    }
    SkinMeshInfo skin = info;
    void* blended = nullptr;
    if (blend && info.vertexCount > 0)
    {
        blended = KORVA_MALLOC_ALIGNED(kMemTempAlloc, (size_t)info.vertexCount * (size_t)info.inStride, 16);
        ApplyBlendShapes(info, static_cast<uint8_t*>(blended));
        if (bones)
            skin.inVertices = blended;
        else
            CopySkinVertices(blended, info.inStride, info.outVertices, info.outStride, info.vertexCount);
    }
    if (bones)
    {
        PROFILER_AUTO(gSkinProfile, nullptr);
        PROFILER_AUTO(gSkinSlowPathProfile, nullptr);
        SkinMesh(skin);
    }
    if (blended != nullptr)
        KORVA_FREE(kMemTempAlloc, blended);
}

void* DeformSkinnedMeshJob(void* info)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(info));
    return nullptr;
}

namespace
{
struct InstallDeformSkinnedMeshJob
{
    InstallDeformSkinnedMeshJob() { SetDeformSkinnedMeshJob(&DeformSkinnedMeshJob); }
} s_InstallDeformSkinnedMeshJob;
}
