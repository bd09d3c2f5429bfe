// The blend shapes of a mesh: per-frame vertex deltas in one shared array, the frames that own
// ranges of it, the named channels that own ranges of frames, and each frame's full weight; and
// the operations that build frames and channels and find channels.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/TransferConstantString.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Math/Vector3.h"

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    // The mesh vertex the deltas move.
    uint32_t index;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

// One frame: a range of BlendShapeData::vertices.
struct BlendShape
{
    uint32_t firstVertex;
    uint32_t vertexCount;
    bool hasNormals;
    bool hasTangents;

    // hasNormals and hasTangents from the frame's range of vertices.
    void UpdateFlags(const dynamic_array<BlendShapeVertex>& vertices);

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

// One named channel: a range of BlendShapeData::shapes.
struct BlendShapeChannel
{
    ConstantString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferConstantString(name, "name", kNoTransferFlags, MemLabelId(kMemGeometryId), transfer);
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    typedef std::vector<BlendShapeChannel, stl_allocator<BlendShapeChannel, kMemGeometryId> > ChannelContainer;

    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<BlendShape> shapes;
    ChannelContainer channels;
    dynamic_array<float> fullWeights;

    static const char* GetTypeString() { return "BlendShapeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }

    void swap(BlendShapeData& other);
};

// Frees the vertices, frames and full weights and destroys the channels with their names.
void ClearBlendShapes(BlendShapeData& data);

// A delta is stored only when it is longer than this.
const float kBlendShapeSignificantDelta = 0.00001f;

// Appends one frame's significant deltas to vertices and sets the frame to that range. The
// arrays run over every mesh vertex; normals and tangents may be empty. Returns the frame's
// vertex count.
uint32_t SetBlendShapeVertices(const dynamic_array<Vector3f>& deltaVertices, const dynamic_array<Vector3f>& deltaNormals,
    const dynamic_array<Vector3f>& deltaTangents, dynamic_array<BlendShapeVertex>& vertices, BlendShape& frame);
// The name is interned and hashed with CRC-32, the hash animation curves name the channel by.
void InitializeChannel(const char* name, int frameIndex, int frameCount, BlendShapeChannel& channel);
// The first channel with the hash or with exactly that name (bytes compared), or -1.
int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash);
int GetChannelIndex(const BlendShapeData& data, const char* name);
// "" for an index that names no channel.
const char* GetChannelName(const BlendShapeData& data, int index);
