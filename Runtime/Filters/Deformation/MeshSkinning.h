// CPU skinning: the deformation of stream 0 of one skinning record (SkinMeshInfo): the weighted
// blend shapes first, then positions, normals and tangents by the record's bone matrices.
#pragma once

#include <cstdint>

#include "Runtime/Filters/Mesh/BoneInfluence.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"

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
