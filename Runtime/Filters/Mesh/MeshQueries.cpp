// What is read or derived from a Mesh: counts and index access, triangle lists from every
// triangle topology, channels copied out as floats, the cached skin forms and bones' bounds, the
// transformed copy, and the per-object instance.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The corner arrays of the bones' bounds stay on the stack up to this many bytes.
const size_t kBonesBoundsStackBytes = 1999;
// With 12-byte vectors this is (1999 - 15) / 12 = 165 vertices. GetCachedBonesBounds sizes two
// arrays by it, one of minimum and one of maximum corners, so its frame holds twice that many
// vectors.
const unsigned int kBonesBoundsStackVertices = (unsigned int)((kBonesBoundsStackBytes - 15) / sizeof(Vector3f));

// Length at or below which a transformed normal has no direction left.
const float kMinNormalLength = 1e-5f;

// The length is tested before the division, so a vector flattened by a degenerate matrix becomes
// exactly zero instead of infinities or NaN.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > kMinNormalLength ? v * (1.0f / length) : Vector3f::zero;
}

// Grows the box of each bone that moves the vertex, with the point taken into that bone's space by
// its bind pose. The bone index is checked against bindPoses alone, so bounds must hold at least
// as many entries as bindPoses.
void EncapsulateInBone(Mesh::BonesBoundsContainer& bounds, const Mesh::MatrixContainer& bindPoses, const BoneInfluence& influence, const Vector3f& point)
{
    for (int k = 0; k < 4; ++k)
    {
        const int32_t bone = influence.boneIndex[k];
        // Slots with zero weight are skipped because their bone index has no effect on the vertex
        // and would inflate an unrelated bone's box. The sign is tested before the cast, as a
        // negative index would turn into a huge size_t.
        if (influence.weight[k] > 0.0f && bone >= 0 && (size_t)bone < bindPoses.size())
            bounds[(size_t)bone].Encapsulate(bindPoses[(size_t)bone].MultiplyPoint3(point));
    }
}
}

// The checked way to a submesh's indices, used by the other methods here that walk them. False
// means a bad submesh number or a range that does not fit the buffer. An empty submesh is a
// success with a null pointer and a zero count, so callers that dereference must test the count
// too.
bool Mesh::GetSubMeshIndices(unsigned int submesh, const uint16_t*& indices, uint32_t& count) const
{
    indices = nullptr;
    count = 0;
    if (submesh >= GetSubMeshCount())
        return false;
    const SubMesh& range = m_SubMeshes[submesh];
    if (range.indexCount == 0)
        return true;
    // An odd start would misalign the 16-bit reads. The end is computed in 64 bits so that a large
    // start or count cannot wrap past the test: start 6 with 3 indices needs a buffer of at least
    // 12 bytes.
    if ((range.firstByte & 1) != 0 || (uint64_t)range.firstByte + (uint64_t)range.indexCount * 2 > m_IndexBuffer.size())
        return false;
    indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + range.firstByte);
    count = range.indexCount;
    return true;
}

// Checks that the submesh starts inside the buffer, not that its whole range fits. The caller gets
// no length and must bound its reads by the submesh's own indexCount; GetSubMeshIndices does the
// full check.
const uint16_t* Mesh::GetSubMeshBuffer16(unsigned int submesh) const
{
    if (submesh >= GetSubMeshCount() || m_IndexBuffer.empty() || m_SubMeshes[submesh].firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[submesh].firstByte);
}

// Works from index counts alone and never reads the buffer, so degenerate triangles in a strip are
// counted. Leftover indices are dropped by the integer division: 10 quad indices give 2 quads,
// counted as 4 triangles.
unsigned int Mesh::GetPrimitiveCount() const
{
    unsigned int primitives = 0;
    for (const SubMesh& submesh : m_SubMeshes)
    {
        const unsigned int count = submesh.indexCount;
        switch (submesh.topology)
        {
        case kPrimitiveTriangles: primitives += count / 3; break;
        // A strip of 5 indices has 3 triangles. The counts are unsigned, so without the test a
        // strip of 0 or 1 indices would wrap to about four billion.
        case kPrimitiveTriangleStrip: primitives += count >= 2 ? count - 2 : 0; break;
        case kPrimitiveQuads: primitives += (count / 4) * 2; break;
        case kPrimitiveLines: primitives += count / 2; break;
        case kPrimitiveLineStrip: primitives += count >= 1 ? count - 1 : 0; break;
        case kPrimitivePoints: primitives += count; break;
        default: break;
        }
    }
    return primitives;
}

// Unlike GetPrimitiveCount, this hands a strip's actual indices to CountTrianglesInStrip, so the
// cost grows with strip length. A strip whose range does not fit the buffer adds nothing.
unsigned int Mesh::CalculateTriangleCount() const
{
    unsigned int triangles = 0;
    for (unsigned int s = 0; s < GetSubMeshCount(); ++s)
    {
        const SubMesh& submesh = m_SubMeshes[s];
        if (submesh.topology == kPrimitiveTriangles)
            triangles += submesh.indexCount / 3;
        else if (submesh.topology == kPrimitiveTriangleStrip)
        {
            const uint16_t* indices = nullptr;
            uint32_t count = 0;
            if (GetSubMeshIndices(s, indices, count) && count != 0)
                triangles += (unsigned int)CountTrianglesInStrip(indices, (int)count);
        }
    }
    return triangles;
}

// The limit applies to each submesh separately, not to their sum: two submeshes of 300 vertices
// pass, one of 301 fails. The test trusts the stored vertexCount, which UpdateSubMeshVertexRange
// derives from the indices, so that must be current.
bool Mesh::IsSuitableSizeForDynamicBatching() const
{
    // Small meshes are cheaper to transform on the CPU than to draw one by one.
    for (const SubMesh& submesh : m_SubMeshes)
    {
        if (submesh.vertexCount > 300)
            return false;
    }
    return true;
}

// Gives the raw indices whatever the topology, widened to the container's element type. The output
// is cleared before the checks, so a failed call leaves it empty rather than holding an earlier
// result.
void Mesh::GetIndices(TemporaryIndexContainer& indices, unsigned int submesh) const
{
    indices.clear();
    if (submesh >= GetSubMeshCount())
    {
        ErrorString("Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const uint16_t* source = nullptr;
    uint32_t count = 0;
    if (!GetSubMeshIndices(submesh, source, count))
        return;
    indices.assign(source, source + count);
}

// A submesh that is not a strip yields an empty list without an error; only an out-of-range
// submesh is reported.
void Mesh::GetStrips(TemporaryIndexContainer& indices, unsigned int submesh) const
{
    indices.clear();
    if (submesh >= GetSubMeshCount())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const uint16_t* source = nullptr;
    uint32_t count = 0;
    if (m_SubMeshes[submesh].topology == kPrimitiveTriangleStrip && GetSubMeshIndices(submesh, source, count))
        indices.assign(source, source + count);
}

// Adds to the end of the list and keeps what is there, which lets the whole-mesh GetTriangles join
// the submeshes with one call for each. Every early return leaves the list as it was.
void Mesh::AppendTriangles(TemporaryIndexContainer& triangles, unsigned int submesh) const
{
    if (submesh >= GetSubMeshCount())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const GfxPrimitiveType topology = m_SubMeshes[submesh].topology;
    if (topology != kPrimitiveTriangles && topology != kPrimitiveQuads && topology != kPrimitiveTriangleStrip)
    {
        ErrorString("Failed getting triangles. Submesh topology is lines or points.");
        return;
    }
    const uint16_t* indices = nullptr;
    uint32_t count = 0;
    if (!GetSubMeshIndices(submesh, indices, count) || count == 0)
        return;
    const size_t start = triangles.size();
    if (topology == kPrimitiveTriangles)
    {
        // The new tail is left uninitialized because the loop fills it completely. An element loop
        // is needed since 16-bit indices are widened to 32 bits.
        triangles.resize_uninitialized(start + count);
        for (uint32_t i = 0; i < count; ++i)
            triangles[start + i] = indices[i];
    }
    else if (topology == kPrimitiveQuads)
    {
        // Quad a, b, c, d is the triangles a, b, c and a, c, d.
        const uint32_t quads = count / 4;
        // Each quad becomes six indices and an incomplete last quad is dropped: 9 indices make 2
        // quads and 12 output entries.
        triangles.resize_uninitialized(start + (size_t)quads * 6);
        // Taken after the resize, which may move the storage, and offset past the entries that
        // were already in the list.
        uint32_t* out = triangles.data() + start;
        for (uint32_t q = 0; q < quads; ++q, out += 6)
        {
            const uint16_t* quad = indices + q * 4;
            out[0] = quad[0];
            out[1] = quad[1];
            out[2] = quad[2];
            out[3] = quad[0];
            out[4] = quad[2];
            out[5] = quad[3];
        }
    }
    else
        Destripify(indices, (int)count, triangles);
}

void Mesh::GetTriangles(TemporaryIndexContainer& triangles, unsigned int submesh) const
{
    triangles.clear();
    AppendTriangles(triangles, submesh);
}

// Submeshes are joined in order, so triangle numbers run on from one to the next. One made of
// lines or points logs an error and adds nothing, while the remaining ones are still collected.
void Mesh::GetTriangles(TemporaryIndexContainer& triangles) const
{
    triangles.clear();
    for (unsigned int s = 0; s < GetSubMeshCount(); ++s)
        AppendTriangles(triangles, s);
}

// Rebuilds the triangle list of the whole mesh on each call, so a loop over many triangles should
// call GetTriangles once instead. The caller provides room for three indices, which stay untouched
// on failure.
bool Mesh::ExtractTriangle(uint32_t triangle, uint32_t* indices) const
{
    TemporaryIndexContainer triangles(kMemTempAlloc);
    GetTriangles(triangles);
    // Widened to 64 bits so that a huge triangle number cannot wrap into range. Triangle 2 needs 2
    // * 3 + 3 = 9 entries and is read from entries 6 to 8.
    if ((uint64_t)triangle * 3 + 3 > triangles.size())
        return false;
    memcpy(indices, triangles.data() + (size_t)triangle * 3, 3 * sizeof(uint32_t));
    return true;
}

// The destination must hold vertex count times dimension floats, tightly packed. When the mesh
// lacks the channel nothing is written, so a caller that needs defined values must fill the buffer
// beforehand or test for the channel.
void Mesh::ExtractChannelAsFloats(ShaderChannel channel, unsigned int dimension, float* destination) const
{
    if (destination == nullptr || m_VertexData.GetChannelDataPtr(channel) == nullptr)
        return;
    // Copying into a one-channel float layout converts Float16 and Byte channels on the way.
    ChannelInfo channels[kShaderChannelCount] = {};
    channels[channel] = ChannelInfo { 0, 0, kChannelFormatFloat, (uint8_t)dimension };
    StreamInfo streams[kVertexStreamCount] = {};
    // Describes the destination as a single stream holding just this channel at offset zero. With
    // dimension 3 the stride is 12 bytes, which is why a plain Vector3f array can receive the
    // result.
    streams[0].channelMask = 1u << channel;
    streams[0].stride = (uint8_t)(dimension * sizeof(float));
    CopyChannels(GetVertexCount(), 1u << channel, m_VertexData.GetStreams(), m_VertexData.GetChannels(), m_VertexData.GetDataPtr(),
        streams, channels, reinterpret_cast<uint8_t*>(destination));
}

// Avoids a copy when positions are already stored as three or more floats: the iterator then
// points into the vertex data and scratch stays unused. Otherwise it points into scratch, so
// scratch must outlive the iterator and not be resized meanwhile. A mesh without positions gives
// an iterator with a null pointer, which callers must test.
StrideIterator<Vector3f> Mesh::GetFloatPositions(dynamic_array<Vector3f>& scratch) const
{
    if (m_VertexData.GetChannelDataPtr(kShaderChannelVertex) == nullptr)
        return StrideIterator<Vector3f>();
    const ChannelInfo& channel = m_VertexData.GetChannel(kShaderChannelVertex);
    if (channel.format == kChannelFormatFloat && channel.dimension >= 3)
        return m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    scratch.resize_uninitialized(GetVertexCount());
    ExtractChannelAsFloats(kShaderChannelVertex, 3, &scratch.data()->x);
    return StrideIterator<Vector3f>(scratch.data(), sizeof(Vector3f));
}

void Mesh::ExtractVertexArray(Vector3f* destination) const
{
    // The null test comes first because forming a member's address through a null pointer is
    // undefined, even if nothing is read.
    ExtractChannelAsFloats(kShaderChannelVertex, 3, destination != nullptr ? &destination->x : nullptr);
}

void Mesh::ExtractNormalArray(Vector3f* destination) const
{
    ExtractChannelAsFloats(kShaderChannelNormal, 3, destination != nullptr ? &destination->x : nullptr);
}

// Only UV sets 0 and 1 exist here; another index returns with the destination untouched.
void Mesh::ExtractUvArray(int uvIndex, Vector2f* destination) const
{
    if (uvIndex != 0 && uvIndex != 1)
        return;
    ExtractChannelAsFloats(uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1, 2, destination != nullptr ? &destination->x : nullptr);
}

void Mesh::ExtractTangentArray(Vector4f* destination) const
{
    ExtractChannelAsFloats(kShaderChannelTangent, 4, destination != nullptr ? &destination->x : nullptr);
}

// Colours are copied as bytes, so a channel in another format is left alone rather than
// reinterpreted.
void Mesh::ExtractColorArray(ColorRGBA32* destination) const
{
    if (destination == nullptr || m_VertexData.GetChannelDataPtr(kShaderChannelColor) == nullptr
        || m_VertexData.GetChannel(kShaderChannelColor).format != kChannelFormatColor)
        return;
    const StrideIterator<ColorRGBA32> colors = m_VertexData.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    for (unsigned int i = 0; i < GetVertexCount(); ++i)
    {
        const ColorRGBA32 color = colors[i];
        // Red and blue trade places when the mesh stores colours in device order, so callers get
        // plain RGBA: stored bytes 10, 20, 30, 255 come out as 30, 20, 10, 255.
        destination[i] = m_ColorsInDeviceOrder ? ColorRGBA32(color.b, color.g, color.r, color.a) : color;
    }
}

// Goes through ExtractColorArray so that the device order is already undone before the bytes are
// scaled: 255 becomes 1.0 and 51 becomes 0.2.
void Mesh::ExtractColorArrayConverting(ColorRGBAf* destination) const
{
    if (destination == nullptr || m_VertexData.GetChannelDataPtr(kShaderChannelColor) == nullptr)
        return;
    dynamic_array<ColorRGBA32> colors(GetVertexCount(), kMemTempAlloc);
    ExtractColorArray(colors.data());
    for (size_t i = 0; i < colors.size(); ++i)
        destination[i] = ColorRGBAf(colors[i].r / 255.0f, colors[i].g / 255.0f, colors[i].b / 255.0f, colors[i].a / 255.0f);
}

// Tells whether every index stays below a proposed vertex count. Given indices are checked if the
// pointer is not null; otherwise the mesh's own buffer is, which answers whether the mesh could
// take that vertex count with its present triangles.
bool Mesh::ValidateVertexCount(unsigned int vertexCount, const uint32_t* indices, size_t indexCount) const
{
    if (indices != nullptr)
    {
        for (size_t i = 0; i < indexCount; ++i)
        {
            if (indices[i] >= vertexCount)
                return false;
        }
        return true;
    }
    const size_t count = m_IndexBuffer.size() / 2;
    for (size_t i = 0; i < count; ++i)
    {
        uint16_t index;
        memcpy(&index, m_IndexBuffer.data() + i * 2, sizeof(index));
        if (index >= vertexCount)
            return false;
    }
    return true;
}

// Recomputes the span of vertices from the lowest to the highest index used. It must run again
// after the submesh's indices change, since the stored range is not derived on demand.
void Mesh::UpdateSubMeshVertexRange(unsigned int submesh)
{
    if (submesh >= GetSubMeshCount())
        return;
    SubMesh& target = m_SubMeshes[submesh];
    const uint16_t* indices = nullptr;
    uint32_t count = 0;
    if (!GetSubMeshIndices(submesh, indices, count) || count == 0)
    {
        target.firstVertex = 0;
        target.vertexCount = 0;
        return;
    }
    const std::pair<const uint16_t*, const uint16_t*> range = std::minmax_element(indices, indices + count);
    target.firstVertex = *range.first;
    // Both ends belong to the range, hence the added one: indices 7, 4, 9 give firstVertex 4 and
    // vertexCount 6, including the vertices in between that no index names.
    target.vertexCount = (uint32_t)*range.second - *range.first + 1;
}

// Reverses the two bytes of each index in place, so a second call restores the first state.
void Mesh::ByteSwapIndices()
{
    // Testing i + 1 rather than subtracting from the size keeps an empty buffer from wrapping the
    // unsigned bound.
    for (size_t i = 0; i + 1 < m_IndexBuffer.size(); i += 2)
        std::swap(m_IndexBuffer[i], m_IndexBuffer[i + 1]);
}

// ---- skin caches ----

int Mesh::GetMaxBoneIndex()
{
    // -1 marks the value as not yet computed. A mesh without skin caches 0, so a later change to
    // the skin is not noticed until the marker is put back.
    if (m_CachedMaxBoneIndex != -1)
        return m_CachedMaxBoneIndex;
    // Unused slots count too: a bone index is a bone index whatever its weight.
    int maximum = 0;
    for (const BoneInfluence& influence : m_Skin)
    {
        for (int k = 0; k < 4; ++k)
            maximum = std::max(maximum, (int)influence.boneIndex[k]);
    }
    m_CachedMaxBoneIndex = maximum;
    return maximum;
}

// The element type behind the returned pointer depends on bonesPerVertex: full influence records
// for 4, TwoBoneInfluence for 2, bare bone indices for 1. Other values, or a mesh without skin,
// give null. The memory belongs to the mesh and must not be kept across a change of skin.
const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        // The reduced skin is considered current when its length matches. An edit of weights or
        // bones that keeps the vertex count is therefore invisible here and needs the skin cache
        // cleared.
        if (m_CachedTwoBoneSkin.size() != m_Skin.size())
        {
            m_CachedTwoBoneSkin.resize_uninitialized(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& source = m_Skin[i];
                TwoBoneInfluence& dest = m_CachedTwoBoneSkin[i];
                // The first two slots are taken as they stand, with no search for the heaviest.
                // They are rescaled to sum to one, so that dropping the other slots does not
                // shrink the vertex towards the origin: 0.5 and 0.3 become 0.625 and 0.375.
                const float sum = source.weight[0] + source.weight[1];
                // Two empty slots would divide by zero: the vertex then follows its first bone.
                if (sum > 0.0f)
                {
                    dest.weight[0] = source.weight[0] / sum;
                    dest.weight[1] = source.weight[1] / sum;
                }
                else
                {
                    dest.weight[0] = 1.0f;
                    dest.weight[1] = 0.0f;
                }
                dest.boneIndex[0] = source.boneIndex[0];
                dest.boneIndex[1] = source.boneIndex[1];
            }
        }
        return m_CachedTwoBoneSkin.data();
    }
    if (bonesPerVertex == 1)
    {
        if (m_CachedOneBoneSkin.size() != m_Skin.size())
        {
            m_CachedOneBoneSkin.resize_uninitialized(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
                m_CachedOneBoneSkin[i] = m_Skin[i].boneIndex[0];
        }
        return m_CachedOneBoneSkin.data();
    }
    return nullptr;
}

// Returns one box per bind pose, in the space of that bone. The cache is matched by bone count
// alone, so moving vertices, changing weights or editing shapes calls for ClearSkinCache before
// the next use.
const Mesh::BonesBoundsContainer& Mesh::GetCachedBonesBounds()
{
    if (m_CachedBonesBounds.size() == m_BindPose.size())
        return m_CachedBonesBounds;
    m_CachedBonesBounds.clear();
    // Each box starts as a default MinMaxAABB, and a bone that no vertex follows keeps that value.
    // The array has its final size from here on, so the early return for missing positions or a
    // mismatched skin also leaves a result that later calls reuse.
    m_CachedBonesBounds.resize_initialized(m_BindPose.size(), MinMaxAABB());

    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const StrideIterator<Vector3f> positions = GetFloatPositions(scratch);
    const unsigned int vertexCount = GetVertexCount();
    // Every vertex needs its influence record.
    if (positions.GetPointer() == nullptr || m_Skin.size() != vertexCount)
        return m_CachedBonesBounds;

    if (m_Shapes.vertices.empty())
    {
        for (unsigned int v = 0; v < vertexCount; ++v)
            EncapsulateInBone(m_CachedBonesBounds, m_BindPose, m_Skin[v], positions[v]);
        return m_CachedBonesBounds;
    }

    // With blend shapes each vertex may move: its box spans the rest position and every shape.
    Vector3f stackMinimum[kBonesBoundsStackVertices];
    Vector3f stackMaximum[kBonesBoundsStackVertices];
    dynamic_array<Vector3f> heapCorners(kMemTempAlloc);
    Vector3f* minimum = stackMinimum;
    Vector3f* maximum = stackMaximum;
    // Larger meshes use one heap block for both arrays, minimums in the first half and maximums in
    // the second: 200 vertices take 400 entries, with the maximums starting at entry 200.
    if (vertexCount > kBonesBoundsStackVertices)
    {
        heapCorners.resize_uninitialized((size_t)vertexCount * 2);
        minimum = heapCorners.data();
        maximum = heapCorners.data() + vertexCount;
    }
    for (unsigned int v = 0; v < vertexCount; ++v)
        minimum[v] = maximum[v] = positions[v];
    for (const BlendShapeVertex& shaped : m_Shapes.vertices)
    {
        // Shape records name their vertex by index, so one beyond the vertex count is skipped
        // before it can address the corner arrays.
        if (shaped.index >= vertexCount)
            continue;
        // Shape vertices are offsets from the rest position. Each is applied by itself, so offsets
        // from several shapes on one vertex are not added together.
        const Vector3f moved = positions[shaped.index] + shaped.vertex;
        minimum[shaped.index] = Min(minimum[shaped.index], moved);
        maximum[shaped.index] = Max(maximum[shaped.index], moved);
    }
    for (unsigned int v = 0; v < vertexCount; ++v)
    {
        EncapsulateInBone(m_CachedBonesBounds, m_BindPose, m_Skin[v], minimum[v]);
        EncapsulateInBone(m_CachedBonesBounds, m_BindPose, m_Skin[v], maximum[v]);
    }
    return m_CachedBonesBounds;
}

// ---- copies ----

void Mesh::CopyIndicesAndSubMeshes(const Mesh& source)
{
    if (&source == this)
        return;
    // The render thread may still be reading the buffers, so they are replaced only after this
    // wait.
    WaitOnRenderThreadUse();
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
    m_IndexUploadPending = true;
}

// The source may be this same mesh, in which case the vertices are transformed in place; the self
// tests below skip the copies that would then be pointless.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    WaitOnRenderThreadUse();
    // Count and channel mask are read before ResizeVertices because with source equal to this mesh
    // that call works on the very data they describe.
    const unsigned int count = source.GetVertexCount();
    const unsigned int mask = source.GetAvailableChannels();
    // The skin first, so that the streams follow it.
    if (&source != this)
        m_Skin = source.m_Skin;
    // Written as floats whatever this mesh would choose.
    ResizeVertices(count, mask, GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);

    // The source read as floats: compact channels are converted first.
    const VertexData* floats = &source.m_VertexData;
    VertexData converted;
    if (!source.m_VertexData.ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault))
    {
        // The conversion is built locally and swapped into the outer object, so it survives this
        // block and the pointer set below stays valid through the loops.
        VertexData copy(source.m_VertexData, mask, source.m_VertexData.GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);
        swap(converted, copy);
        floats = &converted;
    }

    Matrix3x3f normalMatrix(matrix);
    // Normals need the inverse transpose to stay perpendicular to the surface under uneven scale.
    // For a scale of 2, 1, 1 the matrix scales by 0.5, 1, 1, so a normal along 1, 1, 0 turns
    // towards 0.5, 1, 0 and is then normalized.
    normalMatrix.InvertTranspose();
    VertexData& dest = m_VertexData;
    const bool hasPositions = floats->GetChannelDataPtr(kShaderChannelVertex) != nullptr && dest.GetChannelDataPtr(kShaderChannelVertex) != nullptr;
    const bool hasNormals = floats->GetChannelDataPtr(kShaderChannelNormal) != nullptr && dest.GetChannelDataPtr(kShaderChannelNormal) != nullptr;
    const bool hasTangents = floats->GetChannelDataPtr(kShaderChannelTangent) != nullptr && dest.GetChannelDataPtr(kShaderChannelTangent) != nullptr;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (hasPositions)
            dest.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[i] = matrix.MultiplyPoint3(floats->MakeStrideIterator<Vector3f>(kShaderChannelVertex)[i]);
        if (hasNormals)
            dest.MakeStrideIterator<Vector3f>(kShaderChannelNormal)[i] = NormalizedOrZero(normalMatrix.MultiplyVector3(floats->MakeStrideIterator<Vector3f>(kShaderChannelNormal)[i]));
        if (hasTangents)
        {
            const Vector4f tangent = floats->MakeStrideIterator<Vector4f>(kShaderChannelTangent)[i];
            const Vector3f direction = NormalizedOrZero(normalMatrix.MultiplyVector3(Vector3f(tangent.x, tangent.y, tangent.z)));
            dest.MakeStrideIterator<Vector4f>(kShaderChannelTangent)[i] = Vector4f(direction.x, direction.y, direction.z, tangent.w);
        }
    }
    // These channels do not depend on the matrix. They are copied unchanged, or left where they
    // are when source and destination are the same data.
    const ShaderChannel copied[3] = { kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelColor };
    for (ShaderChannel channel : copied)
    {
        if (floats == &dest || floats->GetChannelDataPtr(channel) == nullptr || dest.GetChannelDataPtr(channel) == nullptr)
            continue;
        CopyChannels(count, 1u << channel, floats->GetStreams(), floats->GetChannels(), floats->GetDataPtr(), dest.GetStreams(), dest.GetChannels(), dest.GetDataPtr());
    }

    if (&source != this)
    {
        m_IndexBuffer = source.m_IndexBuffer;
        m_SubMeshes = source.m_SubMeshes;
        m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
        m_LocalAABB = source.m_LocalAABB;
    }
    SetChannelsDirty(mask, true);
    // The reduced skins and bones' bounds are matched by size alone, so new contents of equal size
    // would otherwise be answered from the old caches.
    ClearSkinCache();
}

// Callers must go on with the returned pointer, which may be the given mesh, a copy or a new mesh,
// and is null if creation fails.
Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    // The ownership test comes first, so repeated calls with the mesh returned earlier give it
    // back without another copy or error message.
    if (mesh != nullptr && mesh->m_InstanceOwnerID == owner.GetInstanceID())
        return mesh;
    if (!IsWorldPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use MeshFilter.sharedMesh instead.", &owner);

    if (mesh != nullptr && mesh->m_VertexData.GetDataPtr() != nullptr)
    {
        Mesh* copy = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        if (copy == nullptr)
            return nullptr;
        // The copy leaves the shared mesh untouched; the new object gets its own name, such as
        // "Cube Instance" for "Cube", and records this owner so the test above recognizes it next
        // time.
        CopySerialized(*mesh, *copy);
        copy->SetName(Format("%s Instance", mesh->GetName()).c_str());
        copy->m_InstanceOwnerID = owner.GetInstanceID();
        return copy;
    }

    // No mesh, or one whose vertices were released and cannot be copied: the owner takes it.
    Mesh* target = mesh;
    if (target == nullptr)
    {
        target = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        if (target == nullptr)
            return nullptr;
        // Only a freshly produced mesh is reset; a mesh that was passed in keeps its state and is
        // just renamed and assigned to the owner.
        target->Reset();
    }
    target->SetName(owner.GetName());
    target->m_InstanceOwnerID = owner.GetInstanceID();
    target->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    return target;
}
