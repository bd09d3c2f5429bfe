// The CPU skinning loops, one per bone count and channel set so that the inner loop carries no
// per-vertex branches: each vertex blends its bones' matrices once, transforms its position and
// rotates and renormalises its normal and tangent with that one matrix.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Filters/Deformation/MeshSkinning.h"
#include "Runtime/Math/Matrix4x4.h"

namespace SkinningLoops
{
// One Newton step of the bit-trick inverse square root: close to unit length (within about
// 0.2%), without a division or a square root. A zero vector stays zero.
inline void FastNormalize(float* v)
{
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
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

// The vertex's matrix: with one bone the pose itself, otherwise the weighted sum of its poses.
template<int kBones>
inline const float* BlendPoses(const Matrix4x4f* poses, const void* compactSkin, int vertex, float* blended);

template<>
inline const float* BlendPoses<1>(const Matrix4x4f* poses, const void* compactSkin, int vertex, float*)
{
    return poses[static_cast<const int32_t*>(compactSkin)[vertex]].GetPtr();
}

template<>
inline const float* BlendPoses<2>(const Matrix4x4f* poses, const void* compactSkin, int vertex, float* blended)
{
    const TwoBoneInfluence& influence = static_cast<const TwoBoneInfluence*>(compactSkin)[vertex];
    const float* a = poses[influence.boneIndex[0]].GetPtr();
    const float* b = poses[influence.boneIndex[1]].GetPtr();
    const float wa = influence.weight[0];
    const float wb = influence.weight[1];
    for (int e = 0; e < 16; ++e)
        blended[e] = wa * a[e] + wb * b[e];
    return blended;
}

template<>
inline const float* BlendPoses<4>(const Matrix4x4f* poses, const void* compactSkin, int vertex, float* blended)
{
    const BoneInfluence& influence = static_cast<const BoneInfluence*>(compactSkin)[vertex];
    const float* a = poses[influence.boneIndex[0]].GetPtr();
    const float* b = poses[influence.boneIndex[1]].GetPtr();
    const float* c = poses[influence.boneIndex[2]].GetPtr();
    const float* d = poses[influence.boneIndex[3]].GetPtr();
    const float wa = influence.weight[0];
    const float wb = influence.weight[1];
    const float wc = influence.weight[2];
    const float wd = influence.weight[3];
    for (int e = 0; e < 16; ++e)
        blended[e] = wa * a[e] + wb * b[e] + wc * c[e] + wd * d[e];
    return blended;
}

// The upper 3×3 of m applied to three floats at source, renormalised, written at dest.
inline void RotateAndNormalize(const float* m, const uint8_t* source, uint8_t* dest)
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
}

// Positions (three floats at the start of a vertex), normals (three at normalOffset) and
// tangents (four at tangentOffset, the sign w passed through) of every vertex; nothing else of
// the output vertex is written.
template<int kBones, bool kNormals, bool kTangents>
void SkinGeneric(const SkinMeshInfo& info)
{
    const uint8_t* in = static_cast<const uint8_t*>(info.inVertices);
    uint8_t* out = static_cast<uint8_t*>(info.outVertices);
    const size_t inStride = (size_t)info.inStride;
    const size_t outStride = (size_t)info.outStride;
    const Matrix4x4f* poses = info.cachedPose;
    const void* skin = info.compactSkin;
    const int normalOffset = info.normalOffset;
    const int tangentOffset = info.tangentOffset;
    const int count = info.vertexCount;
    for (int v = 0; v < count; ++v, in += inStride, out += outStride)
    {
        float blended[16];
        const float* m = SkinningLoops::BlendPoses<kBones>(poses, skin, v, blended);
        float p[3];
        memcpy(p, in, sizeof(p));
        const float skinned[3] = {
            m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]
        };
        memcpy(out, skinned, sizeof(skinned));
        if (kNormals)
            SkinningLoops::RotateAndNormalize(m, in + normalOffset, out + normalOffset);
        if (kTangents)
        {
            SkinningLoops::RotateAndNormalize(m, in + tangentOffset, out + tangentOffset);
            memcpy(out + tangentOffset + 3 * sizeof(float), in + tangentOffset + 3 * sizeof(float), sizeof(float));
        }
    }
}
