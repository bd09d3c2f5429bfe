// CompressedMesh: the stored form of a mesh whose compression level is 1 to 3: positions, texture
// coordinates, normals and tangents quantised to the level's bits, the indices, colours and bone
// weights packed at the width of their largest value. The mesh format writes it in place of
// the raw geometry and rebuilds the geometry from it when reading.
#pragma once

#include "Runtime/Filters/Mesh/PackedBitVector.h"

class Mesh;

class CompressedMesh
{
public:
    enum { kMaxCompressionLevel = 3 };

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    // Kept empty: the mesh format stores the bind poses outside the compressed form.
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedIntVector m_NormalSigns;
    PackedFloatVector m_Tangents;
    PackedIntVector m_TangentSigns;
    // Weights in steps of 1/31, one to three per vertex; the last of a vertex's weights is
    // implied when four bones share it.
    PackedIntVector m_Weights;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;

    // Fills this (empty) record from the mesh at the given level.
    void Compress(const Mesh& mesh, int level);
    // Rebuilds the mesh's index buffer, vertices, skin and, when the record holds some, its
    // bind poses. A record whose counts do not fit together is refused with one error, leaving
    // the mesh as it was, and the answer is false.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    // The stored order differs from the declared one.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};
