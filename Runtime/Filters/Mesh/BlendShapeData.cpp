// Building, finding, emptying and exchanging the blend shapes of a mesh.
#include "Runtime/Filters/Mesh/BlendShapeData.h"

#include <cstring>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Frames add their surviving deltas to the end of one shared vertex array, channels refer to runs
// of frames by index, and lookups scan the channels from the front. SetBlendShapeVertices filters
// with the length test below, and UpdateFlags applies the same test again after vertices are
// edited, so filter and flags agree on what counts. Since frames and channels hold plain offsets,
// the arrays of one BlendShapeData only make sense together.
bool IsSignificantDelta(const Vector3f& delta)
{
    // Comparing squares saves a square root. A length equal to the limit does not count, nor does
    // a NaN.
    return SqrMagnitude(delta) > kBlendShapeSignificantDelta * kBlendShapeSignificantDelta;
}
}

// All four go together: moving fewer would leave offsets that point into the other object's
// arrays.
void BlendShapeData::swap(BlendShapeData& other)
{
    vertices.swap(other.vertices);
    shapes.swap(other.shapes);
    channels.swap(other.channels);
    fullWeights.swap(other.fullWeights);
}

void ClearBlendShapes(BlendShapeData& data)
{
    data.vertices.clear_dealloc();
    data.shapes.clear_dealloc();
    data.channels.clear();
    // clear() keeps a vector's capacity, so the memory is asked back separately.
    data.channels.shrink_to_fit();
    data.fullWeights.clear_dealloc();
}

void BlendShape::UpdateFlags(const dynamic_array<BlendShapeVertex>& vertices)
{
    hasNormals = false;
    hasTangents = false;
    // The sum is taken in 64 bits because 0xFFFFFFFF + 2 would wrap to 1 in 32. The loop also
    // stops at the array's end, so a range reaching past it is cut short.
    const uint64_t end = (uint64_t)firstVertex + vertexCount;
    for (uint64_t i = firstVertex; i < end && i < vertices.size(); ++i)
    {
        hasNormals = hasNormals || IsSignificantDelta(vertices[i].normal);
        hasTangents = hasTangents || IsSignificantDelta(vertices[i].tangent);
    }
}

uint32_t SetBlendShapeVertices(const dynamic_array<Vector3f>& deltaVertices, const dynamic_array<Vector3f>& deltaNormals,
    const dynamic_array<Vector3f>& deltaTangents, dynamic_array<BlendShapeVertex>& vertices, BlendShape& frame)
{
    // Set before the size check, so that a refused frame is still a valid empty range.
    frame.firstVertex = (uint32_t)vertices.size();
    frame.vertexCount = 0;
    frame.hasNormals = false;
    frame.hasTangents = false;
    const size_t count = deltaVertices.size();
    // Normals and tangents are read at every position's index.
    if ((!deltaNormals.empty() && deltaNormals.size() != count) || (!deltaTangents.empty() && deltaTangents.size() != count))
    {
        ErrorString("Blend shape frame refused: its normal or tangent deltas do not match its vertex deltas in number.");
        return 0;
    }
    vertices.reserve(vertices.size() + count);
    for (size_t i = 0; i < count; ++i)
    {
        const bool normal = !deltaNormals.empty() && IsSignificantDelta(deltaNormals[i]);
        const bool tangent = !deltaTangents.empty() && IsSignificantDelta(deltaTangents[i]);
        frame.hasNormals = frame.hasNormals || normal;
        frame.hasTangents = frame.hasTangents || tangent;
        // One significant delta keeps the vertex with all three of its deltas, the tiny ones
        // included.
        if (!normal && !tangent && !IsSignificantDelta(deltaVertices[i]))
            continue;
        BlendShapeVertex& shaped = vertices.emplace_back();
        shaped.vertex = deltaVertices[i];
        shaped.normal = deltaNormals.empty() ? Vector3f::zero : deltaNormals[i];
        shaped.tangent = deltaTangents.empty() ? Vector3f::zero : deltaTangents[i];
        // Skipped vertices leave gaps, so the record has to carry its mesh index.
        shaped.index = (uint32_t)i;
    }
    frame.vertexCount = (uint32_t)vertices.size() - frame.firstVertex;
    return frame.vertexCount;
}

void InitializeChannel(const char* name, int frameIndex, int frameCount, BlendShapeChannel& channel)
{
    channel.name.assign(name, MemLabelId(kMemGeometryId));
    // The terminating zero is not hashed; name must not be null.
    channel.nameHash = CRCDone(CRCFeed(CRCBegin(), name, strlen(name)));
    channel.frameIndex = frameIndex;
    channel.frameCount = frameCount;
}

// Where two channels share a hash, the earlier one is returned.
int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
    {
        if (data.channels[i].nameHash == nameHash)
            return (int)i;
    }
    return -1;
}

int GetChannelIndex(const BlendShapeData& data, const char* name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
    {
        if (data.channels[i].name == name)
            return (int)i;
    }
    return -1;
}

const char* GetChannelName(const BlendShapeData& data, int index)
{
    if (index < 0 || (size_t)index >= data.channels.size())
        return "";
    return data.channels[index].name.c_str();
}
