// The skinning record's one block of bone matrices and blend-shape weights, and the skinning job
// the device submits.
#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include <algorithm>
#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Constant-initialised: the skinning code's static install may run at any point of start-up.
constinit SkinMeshJobFunction gDeformSkinnedMeshJob = nullptr;
}

void SkinMeshInfo::Allocate()
{
    const size_t matrixFloats = (size_t)16 * (size_t)std::max(boneCount, 0);
    const size_t size = (matrixFloats + (size_t)std::max(blendshapeCount, 0)) * sizeof(float);
    if (size == 0)
        return;
    allocatedBuffer = KORVA_MALLOC_ALIGNED(kMemSkinning, size, 64);
    float* block = static_cast<float*>(allocatedBuffer);
    if (boneCount > 0)
        cachedPose = reinterpret_cast<Matrix4x4f*>(block);
    if (blendshapeCount > 0)
        blendshapeWeights = block + matrixFloats;
}

void SkinMeshInfo::Release() const
{
    if (allocatedBuffer != nullptr)
        KORVA_FREE(kMemSkinning, allocatedBuffer);
}

void SetDeformSkinnedMeshJob(SkinMeshJobFunction job)
{
    gDeformSkinnedMeshJob = job;
}

SkinMeshJobFunction GetDeformSkinnedMeshJob()
{
    return gDeformSkinnedMeshJob;
}
