// Combining meshes: the geometry of several meshes, each placed by a matrix, merged into one
// mesh; for scripts combining meshes and for static batching, which combines the vertices once
// and then one submesh per renderer whose indices point into the shared vertices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    int submesh = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    // Scale (x, y) and offset (z, w) of the lightmap coordinates.
    Vector4f lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // Where the instance's mesh starts in an already combined vertex buffer.
    int vertexOffset = 0;
};

typedef dynamic_array<CombineInstance> CombineInstances;

// Checks the instances, then merges them into the target: into one submesh or one per instance,
// with or without their matrices. Nothing changes on a refusal (logged).
void CombineMeshes(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useMatrices);

// Replaces the target's vertices, name, bone weights and bind poses with those of the valid
// instances (a mesh, a submesh in range, vertex data). False, the target untouched, when the
// combined vertices would be more than 16-bit indices address.
bool CombineMeshVerticesForStaticBatching(const CombineInstances& instances, const char* name, Mesh& target, bool useTransforms);
// Replaces the target's submeshes: one merged submesh or one per instance, the indices based at
// each instance's vertex offset or at the running offset of the combined vertices.
void CombineMeshIndicesForStaticBatching(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useVertexOffsets);
// One instance's indices, as 16-bit values, into a destination with room for the triangles of
// the instance's mesh; returns their count (0 for a submesh out of range, which leaves the
// running offset alone, or, logged, for indices past what 16 bits hold).
size_t ExtractMeshIndices(dynamic_array<uint32_t>& scratch, const CombineInstance& instance, bool useVertexOffset, int& runningVertexOffset, uint16_t* destination);
