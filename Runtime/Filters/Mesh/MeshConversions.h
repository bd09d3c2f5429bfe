// The records of older stored mesh layouts (per-submesh level-of-detail lists and separate
// tangent records) and the conversions that turn them into the current mesh model.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Math/Vector3.h"

class Mesh;

struct DeprecatedFace
{
    uint16_t v1;
    uint16_t v2;
    uint16_t v3;

    static const char* GetTypeString() { return "Face"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(v1, "v1");
        transfer.Transfer(v2, "v2");
        transfer.Transfer(v3, "v3");
    }
};

// One submesh of a level of detail: its triangles, or a strip when it has none.
struct DeprecatedMeshData
{
    dynamic_array<DeprecatedFace> faces;
    dynamic_array<uint16_t> strips;
    int32_t triangleCount = 0;

    static const char* GetTypeString() { return "MeshData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(faces, "faces");
        transfer.Transfer(strips, "strips");
        transfer.Transfer(triangleCount, "triangleCount");
    }
};

struct DeprecatedLOD
{
    std::vector<DeprecatedMeshData, stl_allocator<DeprecatedMeshData, kMemGeometryId> > m_MeshData;

    static const char* GetTypeString() { return "LOD"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MeshData, "m_MeshData");
    }
};

struct DeprecatedTangent
{
    Vector3f normal;
    Vector3f tangent;
    float handedness;

    static const char* GetTypeString() { return "Tangent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(handedness, "handedness");
    }
};

typedef std::vector<DeprecatedLOD, stl_allocator<DeprecatedLOD, kMemGeometryId> > DeprecatedLODList;
typedef dynamic_array<DeprecatedTangent> DeprecatedTangentList;

// Only the first level counts: one submesh per record, from its faces, else from its strip.
void LoadDeprecatedMeshData(Mesh& mesh, const DeprecatedLODList& levels);
// The records' normals and tangents (with the handedness as w) become the mesh's channels; the
// vertex count follows the records.
void LoadDeprecatedTangentData(Mesh& mesh, const DeprecatedTangentList& tangents);
