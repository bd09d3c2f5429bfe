// Blend-shape application inside a skinning job: each channel's weight picks one frame scaled,
// or two neighbouring frames blended by where the weight lies between their full weights.
#include "Runtime/Filters/Mesh/ApplyBlendShapes.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Filters/Deformation/MeshSkinning.h"
#include "Runtime/Filters/Mesh/BlendShapeData.h"

namespace
{
void AddScaledDelta(uint8_t* target, const Vector3f& delta, float weight)
{
    float value[3];
    memcpy(value, target, sizeof(value));
    value[0] += weight * delta.x;
    value[1] += weight * delta.y;
    value[2] += weight * delta.z;
    memcpy(target, value, sizeof(value));
}

// One loop per set of channels, so the loop itself carries no channel branches.
template<bool kNormals, bool kTangents>
void AddFrameDeltas(const BlendShapeVertex* deltas, uint32_t count, float weight, const SkinMeshInfo& info, uint8_t* destination)
{
    const uint32_t vertexCount = (uint32_t)std::max(info.vertexCount, 0);
    const size_t stride = (size_t)info.inStride;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BlendShapeVertex& delta = deltas[i];
        // Indices are checked on load, but the mesh may have lost vertices since; a job must
        // never write past its buffer.
        if (delta.index >= vertexCount)
            continue;
        uint8_t* vertex = destination + (size_t)delta.index * stride;
        AddScaledDelta(vertex, delta.vertex, weight);
        if (kNormals)
            AddScaledDelta(vertex + info.normalOffset, delta.normal, weight);
        if (kTangents)
            AddScaledDelta(vertex + info.tangentOffset, delta.tangent, weight);
    }
}

void ApplyChannel(const BlendShapeData& data, const BlendShapeChannel& channel, float weight, const SkinMeshInfo& info, uint8_t* destination)
{
    if (channel.frameIndex < 0 || channel.frameCount < 1)
        return;
    const uint64_t end = (uint64_t)channel.frameIndex + (uint64_t)channel.frameCount;
    if (end > data.shapes.size() || end > data.fullWeights.size())
        return;
    const BlendShape* frames = data.shapes.data() + channel.frameIndex;
    const float* fullWeights = data.fullWeights.data() + channel.frameIndex;
    const int frameCount = channel.frameCount;
    if (frameCount == 1 || weight < fullWeights[0])
    {
        // A first frame reached at a full weight of zero (or below) is reached by any weight
        // that counts at all.
        const float frameWeight = fullWeights[0] > 0.0f ? weight / fullWeights[0] : 1.0f;
        ApplyBlendShape(frames[0], data.vertices, frameWeight, info, destination);
        return;
    }
    int lower = frameCount - 2;
    for (int k = 0; k + 1 < frameCount; ++k)
    {
        if (weight <= fullWeights[k + 1])
        {
            lower = k;
            break;
        }
    }
    const float span = fullWeights[lower + 1] - fullWeights[lower];
    // Two frames at one full weight: the later one holds.
    const float t = span > 0.0f ? (weight - fullWeights[lower]) / span : 1.0f;
    ApplyBlendShape(frames[lower], data.vertices, 1.0f - t, info, destination);
    ApplyBlendShape(frames[lower + 1], data.vertices, t, info, destination);
}
}

void ApplyBlendShape(const BlendShape& frame, const dynamic_array<BlendShapeVertex>& vertices, float weight, const SkinMeshInfo& info, uint8_t* destination)
{
    // Written so that NaN applies nothing too.
    if (!(weight > kBlendShapeWeightEpsilon))
        return;
    weight = std::min(weight, 1.0f);
    if ((uint64_t)frame.firstVertex + frame.vertexCount > vertices.size())
        return;
    const BlendShapeVertex* deltas = vertices.data() + frame.firstVertex;
    // Normal and tangent deltas only where the frame has them and the record carries the channel.
    const bool normals = info.skinNormals && frame.hasNormals;
    const bool tangents = info.skinTangents && frame.hasTangents;
    if (normals && tangents)
        AddFrameDeltas<true, true>(deltas, frame.vertexCount, weight, info, destination);
    else if (normals)
        AddFrameDeltas<true, false>(deltas, frame.vertexCount, weight, info, destination);
    else if (tangents)
        AddFrameDeltas<false, true>(deltas, frame.vertexCount, weight, info, destination);
    else
        AddFrameDeltas<false, false>(deltas, frame.vertexCount, weight, info, destination);
}

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination)
{
    if (info.vertexCount <= 0)
        return;
    memcpy(destination, info.inVertices, (size_t)info.vertexCount * (size_t)info.inStride);
    const BlendShapeData* data = info.blendshapes;
    if (data == nullptr || info.blendshapeWeights == nullptr)
        return;
    // The renderer's weights may outnumber the channels of a mesh that changed since.
    const int channelCount = std::min(info.blendshapeCount, (int)data->channels.size());
    for (int c = 0; c < channelCount; ++c)
    {
        const float weight = info.blendshapeWeights[c];
        if (!(weight > kBlendShapeWeightEpsilon))
            continue;
        ApplyChannel(*data, data->channels[c], weight, info, destination);
    }
}
