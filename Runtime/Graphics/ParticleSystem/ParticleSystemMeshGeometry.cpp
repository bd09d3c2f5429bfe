// Mesh particles: the channel records of the cached meshes, the mesh choice, the vertex copies and
// the chunks they are drawn in.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemMeshGeometry.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// Records where the vertex channels of each mesh lie, picks a mesh for each particle and copies
// the transformed vertices into chunks of the dynamic vertex buffer. BuildParticleMeshData comes
// first, and DrawMeshParticles must be given the count of usable records it returns. Drawing walks
// a run of particles twice, once to size the chunk and once to fill it, so both walks must choose
// the same meshes. The records point into the meshes and index arrays, which must stay alive and
// unchanged until drawing ends. CopySubMeshTriangles turns a mesh's first submesh into a plain
// triangle list.
const uint32_t kMeshChoiceSeed = 0xBC524E5F;
// A chunk ends once it holds this many vertices or indices...
const unsigned int kChunkVertexLimit = 65535;
const unsigned int kChunkIndexLimit = 31999;
// ...and never takes a mesh whose vertices 16-bit indices could not reach.
const unsigned int kChunkVertexReach = 65536;

// The channels TransformParticleMesh writes in every variant: position, colour and texture
// coordinate. The mask and the writes must change together, or the vertices no longer fit the
// chunk's layout.
const uint32_t kMeshChunkBaseChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
const uint32_t kNormalBit = 1u << kShaderChannelNormal;
const uint32_t kTangentBit = 1u << kShaderChannelTangent;

// What a missing channel reads, for every vertex.
const float kZeroVector[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
const uint8_t kWhite[4] = { 255, 255, 255, 255 };

// The channel's data when it is there in a form the copy can read (format, enough components),
// else the constant with stride 0.
void ChannelSource(const VertexData& vertices, ShaderChannel channel, int format, int minDimension, const void* missing, const uint8_t*& data, int32_t& stride)
{
    const ChannelInfo& info = vertices.GetChannel(channel);
    const uint8_t* pointer = vertices.GetChannelDataPtr(channel);
    if (pointer != nullptr && info.format == format && info.dimension >= minDimension)
    {
        data = pointer;
        stride = (int32_t)vertices.GetChannelStride(channel);
        return;
    }
    data = static_cast<const uint8_t*>(missing);
    // With stride 0 each vertex index lands on the same constant, so the copy loop needs no test
    // for absent channels. For positions the constant is null, which the caller takes as a reason
    // to stop.
    stride = 0;
}

// Goes through memcpy because a channel's address and stride need not suit T's alignment.
template<class T>
T ReadAt(const uint8_t* channel, int32_t stride, int vertex)
{
    T value;
    memcpy(&value, channel + (size_t)vertex * (size_t)stride, sizeof(T));
    return value;
}

template<class T>
void WriteAndAdvance(uint8_t*& out, const T& value)
{
    memcpy(out, &value, sizeof(T));
    out += sizeof(T);
}

// Tangents are tested first because their variant writes normals too. The variant must write just
// the channels in the mask, since the chunk was requested with that same mask.
void TransformParticleMeshForChannels(uint32_t channelMask, const ParticleMeshData& mesh, ColorRGBA32 color, const Matrix4x4f& scaled, const Matrix4x4f& rotation, uint8_t*& out)
{
    if ((channelMask & kTangentBit) != 0)
        TransformParticleMesh<true, true>(mesh, color, scaled, rotation, out);
    else if ((channelMask & kNormalBit) != 0)
        TransformParticleMesh<true, false>(mesh, color, scaled, rotation, out);
    else
        TransformParticleMesh<false, false>(mesh, color, scaled, rotation, out);
}

// The particle's placement: translation to its position, rotation about its axis (up when the
// axis is too short to have a direction).
Matrix4x4f ParticleRotation(const ParticleSystemParticles& particles, size_t i)
{
    const Vector3f axis = NormalizeSafe(particles.axisOfRotation[i], Vector3f(0.0f, 1.0f, 0.0f));
    // A quaternion takes half the angle, in radians: a rotation of π/2 about up gives y = sin(π/4)
    // ≈ 0.707 and w ≈ 0.707.
    const float half = particles.rotation[i] * 0.5f;
    const float s = std::sin(half);
    Matrix4x4f rotation;
    rotation.SetTR(particles.position[i], Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half)));
    return rotation;
}
}

// Fills records from the front and stops at the first entry that cannot be used, so the usable
// ones are always 0 to count − 1. If entry 1 of three is null the result is 1, and entry 2 is not
// looked at. The record at the returned count may be partly written and must not be read.
int BuildParticleMeshData(ParticleMeshData records[kMaxParticleMeshes], Mesh* const meshes[kMaxParticleMeshes], const uint16_t* const indices[kMaxParticleMeshes],
    const int32_t indexCounts[kMaxParticleMeshes])
{
    int count = 0;
    for (; count < kMaxParticleMeshes; ++count)
    {
        const Mesh* mesh = meshes[count];
        if (indexCounts[count] == 0 || mesh == nullptr)
            break;
        const VertexData& vertices = mesh->GetVertexData();
        ParticleMeshData& record = records[count];
        // A mesh without positions has nothing to place.
        ChannelSource(vertices, kShaderChannelVertex, kChannelFormatFloat, 3, nullptr, record.positions, record.positionStride);
        if (vertices.GetDataPtr() == nullptr || record.positions == nullptr)
            break;
        // The cache checked the indices against the mesh as it was; it may have shrunk since.
        const int32_t vertexCount = (int32_t)vertices.GetVertexCount();
        // An index at or past vertexCount would, once rebased in the chunk, point at the next
        // particle's vertices or past the last one. One such index rejects the mesh.
        bool fits = true;
        for (int32_t k = 0; k < indexCounts[count] && fits; ++k)
            fits = indices[count][k] < vertexCount;
        if (!fits)
            break;
        record.vertexCount = vertexCount;
        ChannelSource(vertices, kShaderChannelNormal, kChannelFormatFloat, 3, kZeroVector, record.normals, record.normalStride);
        ChannelSource(vertices, kShaderChannelTangent, kChannelFormatFloat, 4, kZeroVector, record.tangents, record.tangentStride);
        // Packed colours are one four-byte element.
        ChannelSource(vertices, kShaderChannelColor, kChannelFormatColor, 1, kWhite, record.colors, record.colorStride);
        ChannelSource(vertices, kShaderChannelTexCoord0, kChannelFormatFloat, 2, kZeroVector, record.uvs, record.uvStride);
        record.indexCount = indexCounts[count];
        record.indices = indices[count];
    }
    return count;
}

// The seed and the mesh count are the only inputs, so a particle keeps its mesh while the count
// stays the same.
int ChooseParticleMesh(uint32_t randomSeed, int meshCount)
{
    return ParticleMeshForFactor(GenerateRandom(randomSeed + kMeshChoiceSeed), meshCount);
}

int ParticleMeshForFactor(float r, int meshCount)
{
    const float step = 1.0f / (float)meshCount;
    for (int j = 0; j < meshCount; ++j)
        if ((float)j * step <= r && r <= (float)(j + 1) * step)
            return j;
    // Reached when r lies outside the ranges, for example through rounding at the upper end. The
    // result is a valid index as long as meshCount is at least 1.
    return meshCount - 1;
}

// Writes position, normal, colour, texture coordinate and tangent in that order, 24 bytes a
// vertex, 36 with normals and 52 with tangents as well. The out pointer is left behind the last
// vertex, so the next particle carries on from there.
template<bool kWithNormals, bool kWithTangents>
void TransformParticleMesh(const ParticleMeshData& mesh, ColorRGBA32 color, const Matrix4x4f& scaled, const Matrix4x4f& rotation, uint8_t*& out)
{
    for (int v = 0; v < mesh.vertexCount; ++v)
    {
        WriteAndAdvance(out, scaled.MultiplyPoint3(ReadAt<Vector3f>(mesh.positions, mesh.positionStride, v)));
        if constexpr (kWithNormals)
            WriteAndAdvance(out, rotation.MultiplyVector3(ReadAt<Vector3f>(mesh.normals, mesh.normalStride, v)));
        // Adding 1 lets the shift stand in for a division by 255: 200 tinted by 127 is 200·128 >>
        // 8 = 100. The largest product, 255·256, still comes back as 255.
        const ColorRGBA32 vertexColor = ReadAt<ColorRGBA32>(mesh.colors, mesh.colorStride, v);
        // A white vertex keeps the particle's colour exactly, a black one gives 0.
        const ColorRGBA32 tinted((uint8_t)((color.r * (vertexColor.r + 1)) >> 8), (uint8_t)((color.g * (vertexColor.g + 1)) >> 8), (uint8_t)((color.b * (vertexColor.b + 1)) >> 8),
            (uint8_t)((color.a * (vertexColor.a + 1)) >> 8));
        WriteAndAdvance(out, tinted);
        WriteAndAdvance(out, ReadAt<Vector2f>(mesh.uvs, mesh.uvStride, v));
        if constexpr (kWithTangents)
        {
            // Only x, y and z are a direction. w holds the sign used to derive the bitangent, so
            // it is copied unturned.
            const Vector4f tangent = ReadAt<Vector4f>(mesh.tangents, mesh.tangentStride, v);
            const Vector3f turned = rotation.MultiplyVector3(Vector3f(tangent.x, tangent.y, tangent.z));
            WriteAndAdvance(out, Vector4f(turned.x, turned.y, turned.z, tangent.w));
        }
    }
}

// The template body is in this source file, so other sources can link only to the variants listed
// here. Tangents without normals has none.
template void TransformParticleMesh<false, false>(const ParticleMeshData&, ColorRGBA32, const Matrix4x4f&, const Matrix4x4f&, uint8_t*&);
template void TransformParticleMesh<true, false>(const ParticleMeshData&, ColorRGBA32, const Matrix4x4f&, const Matrix4x4f&, uint8_t*&);
template void TransformParticleMesh<true, true>(const ParticleMeshData&, ColorRGBA32, const Matrix4x4f&, const Matrix4x4f&, uint8_t*&);

void DrawMeshParticles(const ParticleMeshData* meshes, int meshCount, const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp, const Matrix4x4f& view,
    const Matrix4x4f& world, const ChannelAssigns& channels, const Object* profilerObject)
{
    // Without meshes ParticleMeshForFactor would return −1 and the record before the first would
    // be read.
    if (meshCount <= 0)
        return;
    // Tangents come with normals.
    uint32_t channelMask = channels.GetSourceMap() & (kNormalBit | kTangentBit);
    if ((channelMask & kTangentBit) != 0)
        channelMask |= kNormalBit;
    channelMask |= kMeshChunkBaseChannels;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const size_t count = particles.array_size();
    for (size_t start = 0; start < count;)
    {
        unsigned int vertexTotal = 0;
        unsigned int indexTotal = 0;
        size_t end = start;
        for (; end < count; ++end)
        {
            // Tested before a mesh is added, so the last mesh may carry the total past the limit.
            // With 24 vertices and 36 indices per mesh, the chunk closes after 889 particles at
            // 32004 indices.
            if (vertexTotal > kChunkVertexLimit || indexTotal > kChunkIndexLimit)
                break;
            const ParticleMeshData& mesh = meshes[ChooseParticleMesh(particles.randomSeed[end], meshCount)];
            // The first particle is accepted whatever its size. Otherwise a mesh over the reach
            // would leave end at start and the outer loop would never advance.
            if (end > start && vertexTotal + (unsigned int)mesh.vertexCount > kChunkVertexReach)
                break;
            vertexTotal += (unsigned int)mesh.vertexCount;
            indexTotal += (unsigned int)mesh.indexCount;
        }

        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        // When no chunk is available the remaining particles are not drawn, though chunks
        // submitted earlier stay submitted.
        if (!vbo.GetChunk(channelMask, vertexTotal, indexTotal, DynamicVBO::kDrawIndexedTriangles, &vertexMemory, &indexMemory))
            return;
        uint8_t* out = static_cast<uint8_t*>(vertexMemory);
        uint16_t* outIndices = static_cast<uint16_t*>(indexMemory);
        unsigned int base = 0;
        for (size_t i = start; i < end; ++i)
        {
            const Matrix4x4f rotation = ParticleRotation(particles, i);
            Matrix4x4f scaled = rotation;
            // Only the upper 3×3 part is multiplied. The translation column stays as it is, so
            // size does not move the particle.
            const float size = temp.size[i];
            // The size scales positions only: normals and tangents are turned, not scaled.
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    scaled.Get(row, column) *= size;
            const ParticleMeshData& mesh = meshes[ChooseParticleMesh(particles.randomSeed[i], meshCount)];
            TransformParticleMeshForChannels(channelMask, mesh, temp.color[i], scaled, rotation, out);
            for (int t = 0; t + 2 < mesh.indexCount; t += 3)
            {
                // base counts the vertices already written for earlier particles in this chunk:
                // with 24-vertex meshes, index 5 of the third particle becomes 48 + 5 = 53.
                outIndices[t] = (uint16_t)(mesh.indices[t] + base);
                outIndices[t + 1] = (uint16_t)(mesh.indices[t + 1] + base);
                outIndices[t + 2] = (uint16_t)(mesh.indices[t + 2] + base);
            }
            outIndices += mesh.indexCount;
            base += (unsigned int)mesh.vertexCount;
        }
        vbo.ReleaseChunk(vertexTotal, indexTotal);
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(world.GetPtr());
        SubmitCameraSpaceChunk(channels, profilerObject);
        start = end;
    }
}

// Returns false only for a topology that is neither triangles nor a strip. A mesh without
// submeshes or without indices gives true and an empty array, so callers must look at the size as
// well.
bool CopySubMeshTriangles(const Mesh& mesh, dynamic_array<uint16_t>& triangles)
{
    triangles.resize_uninitialized(0);
    if (mesh.GetSubMeshCount() == 0)
        return true;
    const SubMesh& subMesh = mesh.GetSubMeshFast(0);
    if (subMesh.topology != kPrimitiveTriangles && subMesh.topology != kPrimitiveTriangleStrip)
        return false;
    const uint16_t* indices = mesh.GetSubMeshBuffer16(0);
    if (indices == nullptr)
        return true;
    const int count = (int)subMesh.indexCount;
    // Drops an incomplete last triangle: 10 indices are copied as 9.
    if (subMesh.topology == kPrimitiveTriangles)
        triangles.assign(indices, indices + (count - count % 3));
    else
    {
        // The triangles are counted first because the array must have its final size before
        // Destripify writes into it.
        const int length = CountTrianglesInStrip(indices, count) * 3;
        triangles.resize_uninitialized((size_t)length);
        Destripify(indices, count, triangles.data(), length);
    }
    return true;
}
