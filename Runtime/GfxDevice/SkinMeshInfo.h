// SkinMeshInfo: the record that carries everything one CPU skinning deformation needs, so that a
// job thread can run it without touching any engine object. The device's SkinMesh copies it and
// runs the skinning job on it; the job is the skinning code's (DeformSkinnedMeshJob), which it
// installs when the program starts.
#pragma once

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

// The job entry that deforms the SkinMeshInfo it is given and returns null.
typedef void* (*SkinMeshJobFunction)(void* info);
void SetDeformSkinnedMeshJob(SkinMeshJobFunction job);
SkinMeshJobFunction GetDeformSkinnedMeshJob();
