// The CPU skinning loop: each vertex takes the weighted sum of its bones' matrices; positions
// are transformed, normals and tangents rotated and renormalised.
#include "Runtime/Filters/Deformation/MeshSkinning.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gSkinProfile("MeshSkinning.Skin", 0);

// One Newton step of the bit-trick inverse square root: close to unit length, and cheap.
void FastNormalize(float* v)
{
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (squared == 0.0f)
        return;
    int32_t bits;
    memcpy(&bits, &squared, sizeof(bits));
    bits = 0x5F3759DF - (bits >> 1);
    float y;
    memcpy(&y, &bits, sizeof(y));
    y = y * (1.5f - 0.5f * squared * y * y);
    v[0] *= y;
    v[1] *= y;
    v[2] *= y;
}

void BlendBones(const SkinMeshInfo& info, int vertex, float* out)
{
    const Matrix4x4f* poses = info.cachedPose;
    int count = 0;
    const float* weights = nullptr;
    const int32_t* indices = nullptr;
    if (info.bonesPerVertex == 4)
    {
        const BoneInfluence& influence = static_cast<const BoneInfluence*>(info.compactSkin)[vertex];
        weights = influence.weight;
        indices = influence.boneIndex;
        count = 4;
    }
    else if (info.bonesPerVertex == 2)
    {
        const TwoBoneInfluence& influence = static_cast<const TwoBoneInfluence*>(info.compactSkin)[vertex];
        weights = influence.weight;
        indices = influence.boneIndex;
        count = 2;
    }
    else
    {
        const int32_t bone = static_cast<const int32_t*>(info.compactSkin)[vertex];
        memcpy(out, poses[bone].m_Data, sizeof(float) * 16);
        return;
    }
    for (int e = 0; e < 16; ++e)
        out[e] = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        const float* pose = poses[indices[k]].m_Data;
        for (int e = 0; e < 16; ++e)
            out[e] += weights[k] * pose[e];
    }
}

void Rotate(const float* m, const uint8_t* source, uint8_t* dest)
{
    float v[3];
    memcpy(v, source, sizeof(v));
    float r[3] = {
        m[0] * v[0] + m[4] * v[1] + m[8] * v[2],
        m[1] * v[0] + m[5] * v[1] + m[9] * v[2],
        m[2] * v[0] + m[6] * v[1] + m[10] * v[2]
    };
    FastNormalize(r);
    memcpy(dest, r, sizeof(r));
}

void SkinMesh(SkinMeshInfo& info)
{
    if (info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
        return;
    const bool normals = info.skinNormals;
    // Tangents are skinned only together with normals.
    const bool tangents = info.skinNormals && info.skinTangents;
    const uint8_t* in = static_cast<const uint8_t*>(info.inVertices);
    uint8_t* out = static_cast<uint8_t*>(info.outVertices);
    for (int v = 0; v < info.vertexCount; ++v, in += info.inStride, out += info.outStride)
    {
        float m[16];
        BlendBones(info, v, m);
        float p[3];
        memcpy(p, in, sizeof(p));
        const float skinned[3] = {
            m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]
        };
        memcpy(out, skinned, sizeof(skinned));
        if (normals)
            Rotate(m, in + info.normalOffset, out + info.normalOffset);
        if (tangents)
        {
            Rotate(m, in + info.tangentOffset, out + info.tangentOffset);
            memcpy(out + info.tangentOffset + 12, in + info.tangentOffset + 12, sizeof(float));
        }
    }
}
}

void SkinMeshInfo::Allocate()
{
    const size_t size = ((size_t)16 * boneCount + blendshapeCount) * sizeof(float);
    if (size == 0)
        return;
    allocatedBuffer = KORVA_MALLOC_ALIGNED(kMemSkinning, size, 64);
    float* block = static_cast<float*>(allocatedBuffer);
    if (boneCount > 0)
        cachedPose = reinterpret_cast<Matrix4x4f*>(block);
    if (blendshapeCount > 0)
        blendshapeWeights = block + 16 * boneCount;
}

void SkinMeshInfo::Release() const
{
    if (allocatedBuffer != nullptr)
        KORVA_FREE(kMemSkinning, allocatedBuffer);
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    // Blend shapes come with the mesh's blend-shape data; until then only bones deform.
    if (info.boneCount == 0)
    {
        memcpy(info.outVertices, info.inVertices, (size_t)info.vertexCount * info.inStride);
        return;
    }
    PROFILER_AUTO(gSkinProfile, nullptr);
    SkinMesh(info);
}

void* DeformSkinnedMeshJob(void* info)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(info));
    return nullptr;
}
