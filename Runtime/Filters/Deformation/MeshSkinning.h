// CPU skinning: the record that carries everything one deformation needs, so that a job thread
// can run it without touching any engine object, and the deformation of stream 0: the weighted
// blend shapes first, then positions, normals and tangents by the record's bone matrices.
#pragma once

#include <cstdint>

#include "Runtime/Filters/Mesh/BoneInfluence.h"

class GPUSkinningInfo;
class Matrix4x4f;
struct BlendShapeData;

struct SkinMeshInfo
{
    // 1, 2 or 4; 0 when the mesh is not skinned.
    int bonesPerVertex = 0;
    // BoneInfluence, TwoBoneInfluence or a bone index per vertex, by bonesPerVertex.
    const void* compactSkin = nullptr;
    int boneCount = 0;
    const void* inVertices = nullptr;
    void* outVertices = nullptr;
    int inStride = 0;
    int outStride = 0;
    int normalOffset = 0;
    int tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int vertexCount = 0;
    // The one block the record owns: the bone matrices, then the blend-shape weights.
    void* allocatedBuffer = nullptr;
    Matrix4x4f* cachedPose = nullptr;
    float* blendshapeWeights = nullptr;
    int blendshapeCount = 0;
    const BlendShapeData* blendshapes = nullptr;
    // Skinned on the GPU; CPU skinning leaves such records alone.
    bool memExport = false;
    GPUSkinningInfo* gpuSkinningInfo = nullptr;

    void Allocate();
    // Frees the block; the pointers are left as they are.
    void Release() const;
};

// Blend shapes and bones into outVertices; a record with neither copies its input. Records
// skinned on the GPU are left alone.
void DeformSkinnedMesh(SkinMeshInfo& info);
// Job entry: deforms the SkinMeshInfo it is given and returns null.
void* DeformSkinnedMeshJob(void* info);
// The skinning loop for the record's bones per vertex (1, 2 or 4; any other count does
// nothing) and channels. Bytes of a vertex that are not skinned are copied from the input.
void SkinMesh(SkinMeshInfo& info);
// No optimised path on this platform.
bool SkinMeshOptimizedMobile(SkinMeshInfo& info);
