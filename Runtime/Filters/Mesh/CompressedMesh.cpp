// Compressing a mesh into packed vectors at a level's precision and rebuilding it from them. The
// rebuild checks every stored count against the vertex count and the packed data before it
// writes anything, since the counts come from a file.
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct CompressionBits
{
    int vertices;
    int uv;
    int normals;
    int tangents;
};

// Levels 1 to 3. A stored level past 3 compresses as 3: packed at 0 bits, every position would
// collapse onto one point and no reader could bound the vectors by their bytes.
CompressionBits GetCompressionBits(int level)
{
    switch (level > 3 ? 3 : level)
    {
        case 1: return { 20, 16, 8, 8 };
        case 2: return { 16, 10, 8, 8 };
        case 3: return { 10, 8, 6, 6 };
        default: return { 0, 0, 0, 0 };
    }
}

const unsigned int kWeightSteps = 31;
const uint32_t kMaxIndexValue = 0xFFFF;

// The vertex block's byte size is a 32-bit number: a count whose widest vertex would overflow
// it cannot be laid out.
const uint64_t kMaxDecompressedVertices = (0xFFFFFFFFull - 64) / 64;

bool HasChannel(const Mesh& mesh, ShaderChannel channel)
{
    return mesh.GetVertexData().HasChannel(channel);
}

// Weights and bone indices of every vertex, walked as Compress wrote them: a vertex's weights
// end when they reach 31 steps, or after the third, whose remainder then goes to a fourth bone.
bool DecodeSkin(const dynamic_array<uint32_t>& weights, const dynamic_array<uint32_t>& bones, uint32_t vertexCount, Mesh::BoneInfluenceContainer& skin, std::string& problem)
{
    BoneInfluence none = {};
    skin.resize_initialized(vertexCount, none);
    uint32_t vertex = 0;
    int slot = 0;
    uint64_t sum = 0;
    size_t bone = 0;
    for (uint32_t weight : weights)
    {
        if (vertex >= vertexCount)
        {
            problem = Format("its bone weights go on past its %u vertices", vertexCount);
            return false;
        }
        if (bone >= bones.size())
        {
            problem = Format("its %u bone indices run out before its bone weights", (unsigned int)bones.size());
            return false;
        }
        BoneInfluence& influence = skin[vertex];
        influence.weight[slot] = (float)((double)weight / (double)kWeightSteps);
        influence.boneIndex[slot] = (int32_t)bones[bone++];
        sum += weight;
        if (sum >= kWeightSteps)
        {
            for (int rest = slot + 1; rest < 4; ++rest)
            {
                influence.weight[rest] = 0.0f;
                influence.boneIndex[rest] = 0;
            }
        }
        else if (slot == 2)
        {
            if (bone >= bones.size())
            {
                problem = Format("its %u bone indices run out before its bone weights", (unsigned int)bones.size());
                return false;
            }
            influence.weight[3] = (float)((double)(kWeightSteps - sum) / (double)kWeightSteps);
            influence.boneIndex[3] = (int32_t)bones[bone++];
        }
        else
        {
            ++slot;
            continue;
        }
        ++vertex;
        slot = 0;
        sum = 0;
    }
    if (vertex != vertexCount || slot != 0)
    {
        problem = Format("its bone weights cover %u of its %u vertices", vertex, vertexCount);
        return false;
    }
    if (bone != bones.size())
    {
        problem = Format("it has %u bone indices for %u used by its weights", (unsigned int)bones.size(), (unsigned int)bone);
        return false;
    }
    return true;
}

// A unit vector from its packed x and y and the sign of its z; x and y are scaled to unit
// length where their squares add up to more than 1.
void RebuildUnitVector(float& x, float& y, float& z, bool positiveZ)
{
    const float rest = 1.0f - x * x - y * y;
    if (rest >= 0.0f)
        z = std::sqrt(rest);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        z = 0.0f;
    }
    if (!positiveZ)
        z = -z;
}

// The checks of a stored record against its own vertex count, before anything is written.
// indexExtent: the indices the mesh's submeshes reach.
bool CheckCompressedCounts(const CompressedMesh& record, uint32_t vertexCount, uint64_t indexExtent, std::string& problem)
{
    const struct
    {
        const char* name;
        bool consistent;
        uint32_t items;
        uint8_t bitSize;
        bool isFloat;
    } vectors[] = {
        { "positions", record.m_Vertices.IsConsistent(), record.m_Vertices.m_NumItems, record.m_Vertices.m_BitSize, true },
        { "texture coordinates", record.m_UV.IsConsistent(), record.m_UV.m_NumItems, record.m_UV.m_BitSize, true },
        { "bind poses", record.m_BindPoses.IsConsistent(), record.m_BindPoses.m_NumItems, record.m_BindPoses.m_BitSize, true },
        { "normals", record.m_Normals.IsConsistent(), record.m_Normals.m_NumItems, record.m_Normals.m_BitSize, true },
        { "tangents", record.m_Tangents.IsConsistent(), record.m_Tangents.m_NumItems, record.m_Tangents.m_BitSize, true },
        { "bone weights", record.m_Weights.IsConsistent(), record.m_Weights.m_NumItems, record.m_Weights.m_BitSize, false },
        { "normal signs", record.m_NormalSigns.IsConsistent(), record.m_NormalSigns.m_NumItems, record.m_NormalSigns.m_BitSize, false },
        { "tangent signs", record.m_TangentSigns.IsConsistent(), record.m_TangentSigns.m_NumItems, record.m_TangentSigns.m_BitSize, false },
        { "bone indices", record.m_BoneIndices.IsConsistent(), record.m_BoneIndices.m_NumItems, record.m_BoneIndices.m_BitSize, false },
        { "indices", record.m_Triangles.IsConsistent(), record.m_Triangles.m_NumItems, record.m_Triangles.m_BitSize, false },
        { "colours", record.m_Colors.IsConsistent(), record.m_Colors.m_NumItems, record.m_Colors.m_BitSize, false },
    };
    for (const auto& vector : vectors)
    {
        if (vector.bitSize > 32)
        {
            problem = Format("its %s are packed at %u bits, past 32", vector.name, (unsigned int)vector.bitSize);
            return false;
        }
        if (!vector.consistent)
        {
            problem = Format("its %s are packed at %u bits in fewer bytes than %u values take", vector.name, (unsigned int)vector.bitSize, vector.items);
            return false;
        }
        // Quantised floats are never packed at 0 bits, and such a count would be bounded by
        // no bytes at all.
        if (vector.isFloat && vector.items != 0 && vector.bitSize == 0)
        {
            problem = Format("its %u %s are packed at 0 bits", vector.items, vector.name);
            return false;
        }
    }
    if (vertexCount > kMaxDecompressedVertices)
    {
        problem = Format("it has %u vertices", vertexCount);
        return false;
    }
    const uint64_t n = vertexCount;
    const auto expect = [&problem, n](const char* name, uint32_t items, std::initializer_list<uint64_t> perVertex) {
        for (uint64_t allowed : perVertex)
        {
            if (items == allowed * n)
                return true;
        }
        problem = Format("its %s hold %u values for %u vertices", name, items, (unsigned int)n);
        return false;
    };
    if (record.m_UV.m_NumItems != 0 && !expect("texture coordinates", record.m_UV.m_NumItems, { 2, 4 }))
        return false;
    if (record.m_Normals.m_NumItems != 0 && (!expect("normals", record.m_Normals.m_NumItems, { 2 }) || !expect("normal signs", record.m_NormalSigns.m_NumItems, { 1 })))
        return false;
    if (record.m_Tangents.m_NumItems != 0 && (!expect("tangents", record.m_Tangents.m_NumItems, { 2 }) || !expect("tangent signs", record.m_TangentSigns.m_NumItems, { 2 })))
        return false;
    if (record.m_Colors.m_NumItems != 0 && !expect("colours", record.m_Colors.m_NumItems, { 1 }))
        return false;
    // A vertex takes one to three stored weights and one to four bone indices; the counts are
    // checked before anything is unpacked, since values packed at 0 bits take no bytes at all.
    if ((uint64_t)record.m_Weights.m_NumItems > 3 * n)
    {
        problem = Format("its %u bone weights are more than three for each of its %u vertices", record.m_Weights.m_NumItems, (unsigned int)n);
        return false;
    }
    if ((uint64_t)record.m_BoneIndices.m_NumItems > 4 * n)
    {
        problem = Format("its %u bone indices are more than four for each of its %u vertices", record.m_BoneIndices.m_NumItems, (unsigned int)n);
        return false;
    }
    // Indices packed at 0 bits are all vertex 0 and have no bytes to bound their count: they may
    // reach as far as the submeshes do, or be three per vertex.
    if (record.m_Triangles.m_BitSize == 0 && (uint64_t)record.m_Triangles.m_NumItems > std::max<uint64_t>(3 * n, indexExtent))
    {
        problem = Format("its %u indices are packed at 0 bits", record.m_Triangles.m_NumItems);
        return false;
    }
    return true;
}
}

// ---- compressing ----

void CompressedMesh::Compress(const Mesh& mesh, int level)
{
    const CompressionBits bits = GetCompressionBits(level);
    const VertexData& vertexData = mesh.GetVertexData();
    const int n = vertexData.GetDataPtr() != nullptr ? (int)mesh.GetVertexCount() : 0;

    // The channels are read as floats whatever format they are held in.
    if (n > 0 && HasChannel(mesh, kShaderChannelVertex))
    {
        dynamic_array<Vector3f> positions(n, kMemTempAlloc);
        mesh.ExtractVertexArray(positions.data());
        m_Vertices.PackFloats(&positions[0].x, 3, (int)sizeof(Vector3f), n, bits.vertices, false);
    }

    const Mesh::IndexContainer& indexBuffer = mesh.GetIndexBuffer();
    dynamic_array<uint16_t> indices(indexBuffer.size() / 2, kMemTempAlloc);
    if (!indices.empty())
        memcpy(indices.data(), indexBuffer.data(), indices.size() * 2);
    m_Triangles.PackInts(indices.data(), (int)indices.size());
    // Indices that are all vertex 0 still take a bit each, so that their bytes bound their count
    // for every reader.
    if (m_Triangles.m_NumItems != 0 && m_Triangles.m_BitSize == 0)
    {
        m_Triangles.m_BitSize = 1;
        m_Triangles.m_Data.resize_initialized(((size_t)m_Triangles.m_NumItems + 7) / 8, 0);
    }

    const bool hasUV0 = n > 0 && HasChannel(mesh, kShaderChannelTexCoord0);
    const bool hasUV1 = n > 0 && HasChannel(mesh, kShaderChannelTexCoord1);
    if (hasUV0)
    {
        dynamic_array<Vector2f> uvs((size_t)n * (hasUV1 ? 2 : 1), Vector2f(0.0f, 0.0f), kMemTempAlloc);
        mesh.ExtractUvArray(0, uvs.data());
        if (hasUV1)
            mesh.ExtractUvArray(1, uvs.data() + n);
        m_UV.PackFloats(&uvs[0].x, 2, (int)sizeof(Vector2f), (int)uvs.size(), bits.uv, true);
    }
    else if (hasUV1)
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.");

    if (n > 0 && HasChannel(mesh, kShaderChannelNormal))
    {
        dynamic_array<Vector3f> normals(n, kMemTempAlloc);
        mesh.ExtractNormalArray(normals.data());
        dynamic_array<float> xy((size_t)n * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs(n, kMemTempAlloc);
        for (int i = 0; i < n; ++i)
        {
            xy[2 * i] = normals[i].x;
            xy[2 * i + 1] = normals[i].y;
            signs[i] = normals[i].z > 0.0f ? 1 : 0;
        }
        m_Normals.PackFloats(xy.data(), 2, 8, n, bits.normals, false);
        m_NormalSigns.PackInts(signs.data(), n);
    }

    if (n > 0 && HasChannel(mesh, kShaderChannelTangent))
    {
        dynamic_array<Vector4f> tangents(n, kMemTempAlloc);
        mesh.ExtractTangentArray(tangents.data());
        dynamic_array<float> xy((size_t)n * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs((size_t)n * 2, kMemTempAlloc);
        for (int i = 0; i < n; ++i)
        {
            xy[2 * i] = tangents[i].x;
            xy[2 * i + 1] = tangents[i].y;
            signs[2 * i] = tangents[i].z > 0.0f ? 1 : 0;
            signs[2 * i + 1] = tangents[i].w > 0.0f ? 1 : 0;
        }
        m_Tangents.PackFloats(xy.data(), 2, 8, n, bits.tangents, false);
        m_TangentSigns.PackInts(signs.data(), 2 * n);
    }

    // The colour words as the channel holds them.
    if (n > 0 && HasChannel(mesh, kShaderChannelColor) && vertexData.GetChannel(kShaderChannelColor).format == kChannelFormatColor)
    {
        const StrideIterator<uint32_t> colors = vertexData.MakeStrideIterator<uint32_t>(kShaderChannelColor);
        dynamic_array<uint32_t> words(n, kMemTempAlloc);
        for (int i = 0; i < n; ++i)
            words[i] = colors[i];
        m_Colors.PackInts(words.data(), n);
    }

    const Mesh::BoneInfluenceContainer& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        dynamic_array<uint32_t> bones(kMemTempAlloc);
        weights.reserve(skin.size() * 3);
        bones.reserve(skin.size() * 4);
        for (const BoneInfluence& influence : skin)
        {
            // A NaN weight counts as used.
            int last = 0;
            for (int slot = 3; slot > 0; --slot)
            {
                if (influence.weight[slot] != 0.0f)
                {
                    last = slot;
                    break;
                }
            }
            uint32_t sum = 0;
            for (int slot = 0; slot < 3; ++slot)
            {
                // Weights are at most 1; a larger one is capped so its steps stay countable.
                const float steps = influence.weight[slot] * (float)kWeightSteps;
                const uint32_t quantised = steps > 0.0f ? (uint32_t)std::min(steps, 1.0e9f) : 0;
                weights.push_back(quantised);
                bones.push_back((uint32_t)influence.boneIndex[slot]);
                sum += quantised;
                if (slot == 2 || slot == last || sum >= kWeightSteps)
                    break;
            }
            if (last == 3 && sum <= kWeightSteps - 1)
                bones.push_back((uint32_t)influence.boneIndex[3]);
            else if (last <= 2 && sum < kWeightSteps)
                weights.back() += kWeightSteps - sum;
        }
        m_Weights.PackInts(weights.data(), (int)weights.size());
        m_BoneIndices.PackInts(bones.data(), (int)bones.size());
    }
}

// ---- decompressing ----

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    const uint32_t n = m_Vertices.m_NumItems / 3;
    std::string problem;
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    Mesh::BoneInfluenceContainer skin(kMemTempAlloc);
    uint64_t indexExtent = 0;
    for (const SubMesh& submesh : mesh.m_SubMeshes)
        indexExtent = std::max<uint64_t>(indexExtent, submesh.firstByte / 2 + (uint64_t)submesh.indexCount);
    bool valid = CheckCompressedCounts(*this, n, indexExtent, problem);
    if (valid)
    {
        indices.resize_uninitialized(m_Triangles.m_NumItems);
        m_Triangles.UnpackInts(indices.data());
        for (uint32_t value : indices)
        {
            if (value > kMaxIndexValue)
            {
                problem = Format("it has the index %u, past what 16 bits hold", value);
                valid = false;
                break;
            }
        }
    }
    if (valid && m_Weights.m_NumItems != 0)
    {
        dynamic_array<uint32_t> weights(m_Weights.m_NumItems, kMemTempAlloc);
        dynamic_array<uint32_t> bones(m_BoneIndices.m_NumItems, kMemTempAlloc);
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data());
        valid = DecodeSkin(weights, bones, n, skin, problem);
    }
    if (!valid)
    {
        ErrorString(Format("The compressed mesh '%s' is refused: %s.", mesh.GetName(), problem.c_str()));
        return false;
    }

    // Indices: the 16-bit values in the machine's order.
    mesh.m_IndexBuffer.resize(indices.size() * 2);
    for (size_t i = 0; i < indices.size(); ++i)
    {
        const uint16_t value = (uint16_t)indices[i];
        memcpy(mesh.m_IndexBuffer.data() + i * 2, &value, 2);
    }

    // The skin comes first: it chooses the vertex streams.
    mesh.m_Skin.swap(skin);
    mesh.ClearSkinCache();

    unsigned int mask = 0;
    if (n != 0)
        mask |= 1u << kShaderChannelVertex;
    if (m_Normals.m_NumItems != 0)
        mask |= 1u << kShaderChannelNormal;
    if (m_UV.m_NumItems != 0)
        mask |= 1u << kShaderChannelTexCoord0;
    if (m_UV.m_NumItems != 0 && m_UV.m_NumItems == 4 * n)
        mask |= 1u << kShaderChannelTexCoord1;
    if (m_Tangents.m_NumItems != 0)
        mask |= 1u << kShaderChannelTangent;
    if (m_Colors.m_NumItems != 0)
        mask |= 1u << kShaderChannelColor;
    // The values are floats: the channels are laid out as floats, whatever compact layout the
    // mesh asks for.
    mesh.ResizeVertices(n, mask, mesh.GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);
    const VertexData& data = mesh.GetVertexData();
    if (n != 0 && data.GetDataPtr() == nullptr)
        return false;

    const auto channelFloats = [&data](ShaderChannel channel) { return reinterpret_cast<float*>(data.GetChannelDataPtr(channel)); };
    const auto stride = [&data](ShaderChannel channel) { return (int)data.GetChannelStride(channel); };
    if (n != 0)
        m_Vertices.UnpackFloats(channelFloats(kShaderChannelVertex), 3, stride(kShaderChannelVertex), 0, (int)n);
    if ((mask & (1u << kShaderChannelTexCoord0)) != 0)
        m_UV.UnpackFloats(channelFloats(kShaderChannelTexCoord0), 2, stride(kShaderChannelTexCoord0), 0, (int)n);
    if ((mask & (1u << kShaderChannelTexCoord1)) != 0)
        m_UV.UnpackFloats(channelFloats(kShaderChannelTexCoord1), 2, stride(kShaderChannelTexCoord1), (int)(2 * n), (int)n);

    // Bind poses read from the mesh's own field stay unless the record holds some.
    if (m_BindPoses.m_NumItems != 0)
    {
        mesh.m_BindPose.resize_initialized(m_BindPoses.m_NumItems / 16, Matrix4x4f::identity);
        if (!mesh.m_BindPose.empty())
            m_BindPoses.UnpackFloats(mesh.m_BindPose[0].GetPtr(), 16, (int)sizeof(Matrix4x4f), 0, (int)mesh.m_BindPose.size());
    }

    if ((mask & (1u << kShaderChannelNormal)) != 0)
    {
        dynamic_array<float> xy((size_t)n * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs(n, kMemTempAlloc);
        m_Normals.UnpackFloats(xy.data(), 2, 8, 0, (int)n);
        m_NormalSigns.UnpackInts(signs.data());
        StrideIterator<Vector3f> normals = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        for (uint32_t k = 0; k < n; ++k)
        {
            Vector3f normal(xy[2 * k], xy[2 * k + 1], 0.0f);
            RebuildUnitVector(normal.x, normal.y, normal.z, signs[k] != 0);
            normals[k] = normal;
        }
    }

    if ((mask & (1u << kShaderChannelTangent)) != 0)
    {
        dynamic_array<float> xy((size_t)n * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs((size_t)n * 2, kMemTempAlloc);
        m_Tangents.UnpackFloats(xy.data(), 2, 8, 0, (int)n);
        m_TangentSigns.UnpackInts(signs.data());
        StrideIterator<Vector4f> tangents = data.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
        for (uint32_t k = 0; k < n; ++k)
        {
            Vector4f tangent(xy[2 * k], xy[2 * k + 1], 0.0f, signs[2 * k + 1] != 0 ? 1.0f : -1.0f);
            RebuildUnitVector(tangent.x, tangent.y, tangent.z, signs[2 * k] != 0);
            tangents[k] = tangent;
        }
    }

    if ((mask & (1u << kShaderChannelColor)) != 0)
    {
        dynamic_array<uint32_t> words(n, kMemTempAlloc);
        m_Colors.UnpackInts(words.data());
        StrideIterator<uint32_t> colors = data.MakeStrideIterator<uint32_t>(kShaderChannelColor);
        for (uint32_t k = 0; k < n; ++k)
            colors[k] = words[k];
    }
    return true;
}
