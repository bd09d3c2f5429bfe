// Normals, surface area, the vertex-cache reordering of triangles and the renumbering of a
// mesh's vertices by first use.
#include "Runtime/Filters/Mesh/MeshUtility.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

// Normals and area are single passes over the triangles that leave out any with a corner out of
// range. The reordering checks the indices first, then repeats one step until no triangle is left:
// pick one from CacheScoreBuckets, mark it done, and send its corners through the FIFO, where each
// entry or eviction moves the triangles around that vertex to another bucket. The renumbering
// checks all submeshes before it changes the mesh, builds the maps between old and new vertex
// numbers while rewriting the indices, then applies them to the vertex channels, bone weights and
// blend shapes.
void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, unsigned int vertexCount, unsigned int triangleCount, StrideIterator<Vector3f> normals)
{
    for (unsigned int i = 0; i < vertexCount; ++i)
        normals[i] = Vector3f::zero;
    for (unsigned int t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[t * 3];
        const uint32_t i1 = indices[t * 3 + 1];
        const uint32_t i2 = indices[t * 3 + 2];
        // One bad corner drops the whole triangle, before any position is read or any normal
        // written.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f e1 = positions[i1] - positions[i0];
        const Vector3f e2 = positions[i2] - positions[i0];
        // The cross product e1 x e2, whose length is twice the triangle's area. Corners (0,0,0),
        // (1,0,0), (0,1,0) give (0,0,1); swapping two corners flips the sign, so the winding
        // decides the side.
        const Vector3f face(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        normals[i0] += face;
        normals[i1] += face;
        normals[i2] += face;
    }
    for (unsigned int i = 0; i < vertexCount; ++i)
    {
        Vector3f& normal = normals[i];
        const float squared = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
        // A vertex without triangles, or one whose faces cancel out, keeps its zero vector instead
        // of being divided by zero.
        if (squared != 0.0f)
            normal *= 1.0f / std::sqrt(squared);
    }
}

float CalculateSurfaceArea(const Matrix4x4f& matrix, const dynamic_array<uint32_t>& triangles, dynamic_array<Vector3f>& positions)
{
    // The caller's array keeps the transformed points, so a second call with the same array
    // applies the matrix twice. This also happens when there are too few indices for a triangle.
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = matrix.MultiplyPoint3(positions[i]);
    if (triangles.size() < 3)
        return 0.0f;
    const size_t count = positions.size();
    float area = 0.0f;
    // Comparing t + 2 with the size leaves out an incomplete last triangle: 7 indices give t = 0
    // and t = 3 only.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        if (i0 >= count || i1 >= count || i2 >= count)
            continue;
        const Vector3f e1 = positions[i1] - positions[i0];
        const Vector3f e2 = positions[i2] - positions[i0];
        // The cross product spans a parallelogram, twice the triangle: edges (2,0,0) and (2,2,0)
        // give length 4 and so area 2.
        area += 0.5f * Magnitude(Cross(e1, e2));
    }
    return area;
}

// ---- vertex cache ----

namespace
{
// A set of triangle numbers with its first and last member found a 64-bit word at a time: a
// summary bit stands for each non-empty word.
class TriangleSet
{
public:
    explicit TriangleSet(size_t count)
        : m_Words(kMemTempAlloc)
        , m_Summary(kMemTempAlloc)
    {
        // Both sizes round up: 130 triangles need 3 words and 1 summary word. A count of 0
        // allocates no words, and First and Last then return -1.
        m_Words.resize_initialized((count + 63) / 64, 0);
        m_Summary.resize_initialized((m_Words.size() + 63) / 64, 0);
    }

    // Index 4100 sets bit 4 of word 64, and bit 0 of summary word 1, which stands for word 64. The
    // index must be below the count given to the constructor, as nothing here checks it.
    void Insert(uint32_t index)
    {
        m_Words[index >> 6] |= 1ull << (index & 63);
        m_Summary[index >> 12] |= 1ull << ((index >> 6) & 63);
    }
    void Erase(uint32_t index)
    {
        uint64_t& word = m_Words[index >> 6];
        word &= ~(1ull << (index & 63));
        // The summary bit may go only when the last member of its word goes. First and Last trust
        // a set bit to mean a non-empty word, since counting the zeros of an empty one gives 64, a
        // position outside the word.
        if (word == 0)
            m_Summary[index >> 12] &= ~(1ull << ((index >> 6) & 63));
    }
    // -1 when empty.
    int64_t First() const
    {
        for (size_t s = 0; s < m_Summary.size(); ++s)
        {
            if (m_Summary[s] == 0)
                continue;
            // The lowest set summary bit names the first non-empty word, and that word's lowest
            // set bit the first member.
            const size_t word = s * 64 + (size_t)std::countr_zero(m_Summary[s]);
            return (int64_t)(word * 64 + (size_t)std::countr_zero(m_Words[word]));
        }
        return -1;
    }
    int64_t Last() const
    {
        for (size_t s = m_Summary.size(); s-- > 0;)
        {
            if (m_Summary[s] == 0)
                continue;
            // Leading zeros are counted from bit 63 down, so 63 minus the count is the highest set
            // bit: a word holding bits 3 and 10 has 53 leading zeros and gives 10.
            const size_t word = s * 64 + 63 - (size_t)std::countl_zero(m_Summary[s]);
            return (int64_t)(word * 64 + 63 - (size_t)std::countl_zero(m_Words[word]));
        }
        return -1;
    }

private:
    // Member i is bit i % 64 of word i / 64.
    dynamic_array<uint64_t> m_Words;
    // Bit w is set exactly while m_Words[w] is not zero.
    dynamic_array<uint64_t> m_Summary;
};

// The triangles that are left, kept by their score (1 plus their cached corners, 1 to 4), so
// each step picks its triangle without scanning every triangle; a corner entering or leaving the
// cache moves only the triangles that use that vertex.
class CacheScoreBuckets
{
public:
    // Builds the list of triangles around each vertex with a counting sort. For triangles (0,1,2)
    // and (2,1,3), m_FirstUse becomes 0, 1, 3, 5, 6, and vertex 1 finds triangles 0 and 1 in
    // m_Uses[1] and m_Uses[2]. Each index must be below vertexCount, which Reorder checks
    // beforehand.
    CacheScoreBuckets(const uint32_t* indices, unsigned int vertexCount, unsigned int triangleCount)
        : m_Score(kMemTempAlloc)
        , m_Done(kMemTempAlloc)
        , m_InCache(kMemTempAlloc)
        , m_FirstUse(kMemTempAlloc)
        , m_Uses(kMemTempAlloc)
        , m_Buckets { TriangleSet(triangleCount), TriangleSet(triangleCount), TriangleSet(triangleCount), TriangleSet(triangleCount) }
    {
        m_Score.resize_initialized(triangleCount, 1);
        m_Done.resize_initialized(triangleCount, 0);
        m_InCache.resize_initialized(vertexCount, 0);
        // Every corner of a triangle is one use, so a triangle naming a vertex twice moves twice.
        m_FirstUse.resize_initialized((size_t)vertexCount + 1, 0);
        const size_t cornerCount = (size_t)triangleCount * 3;
        // Counts go one slot above their vertex, so that the running sum below turns entry v into
        // the start of v's list and entry v + 1 into its end.
        for (size_t i = 0; i < cornerCount; ++i)
            ++m_FirstUse[indices[i] + 1];
        for (size_t v = 0; v < vertexCount; ++v)
            m_FirstUse[v + 1] += m_FirstUse[v];
        m_Uses.resize_uninitialized(cornerCount);
        // A copy of the starts that moves forward as the lists fill; m_FirstUse itself has to stay
        // unchanged because SetCached reads its ranges.
        dynamic_array<uint32_t> fill(kMemTempAlloc);
        fill.assign(m_FirstUse.begin(), m_FirstUse.end() - 1);
        for (size_t i = 0; i < cornerCount; ++i)
            m_Uses[fill[indices[i]]++] = (uint32_t)(i / 3);
        // Nothing is cached yet, so every triangle starts in the bucket of score 1, in agreement
        // with m_Score.
        for (uint32_t t = 0; t < triangleCount; ++t)
            m_Buckets[0].Insert(t);
    }

    bool IsCached(uint32_t vertex) const { return m_InCache[vertex] != 0; }

    // Call it only when the vertex's state really changes. Each call shifts the scores by one per
    // corner, so repeating a state would push them outside 1 to 4 and index past the buckets.
    void SetCached(uint32_t vertex, bool cached)
    {
        m_InCache[vertex] = cached ? 1 : 0;
        for (uint32_t use = m_FirstUse[vertex]; use < m_FirstUse[vertex + 1]; ++use)
        {
            const uint32_t triangle = m_Uses[use];
            // A finished triangle is in no bucket; inserting it again would emit it twice.
            if (m_Done[triangle])
                continue;
            // The old score names the bucket that holds the triangle, so the erase comes before
            // the score changes.
            m_Buckets[m_Score[triangle] - 1].Erase(triangle);
            m_Score[triangle] = (uint8_t)(m_Score[triangle] + (cached ? 1 : -1));
            m_Buckets[m_Score[triangle] - 1].Insert(triangle);
        }
    }

    // The earliest triangle of the highest score; -1 when none is left.
    int64_t PickMostCached() const
    {
        // Taking the first member of a bucket settles ties by source order, which makes the result
        // repeatable.
        for (int score = 4; score >= 1; --score)
        {
            const int64_t triangle = m_Buckets[score - 1].First();
            if (triangle >= 0)
                return triangle;
        }
        return -1;
    }

    // The earliest triangle with no cached corner, else the last of the lowest score.
    int64_t PickLeastCached() const
    {
        const int64_t uncached = m_Buckets[0].First();
        if (uncached >= 0)
            return uncached;
        for (int score = 2; score <= 4; ++score)
        {
            const int64_t triangle = m_Buckets[score - 1].Last();
            if (triangle >= 0)
                return triangle;
        }
        return -1;
    }

    // The score must still match the bucket here. Afterwards it is frozen, since SetCached passes
    // over finished triangles.
    void MarkDone(uint32_t triangle)
    {
        m_Buckets[m_Score[triangle] - 1].Erase(triangle);
        m_Done[triangle] = 1;
    }

private:
    // One score per triangle; score s means bucket s - 1.
    dynamic_array<uint8_t> m_Score;
    dynamic_array<uint8_t> m_Done;
    // One flag per vertex, so a hit is found without searching the FIFO.
    dynamic_array<uint8_t> m_InCache;
    // vertexCount + 1 offsets into m_Uses; the extra one ends the last vertex's list.
    dynamic_array<uint32_t> m_FirstUse;
    dynamic_array<uint32_t> m_Uses;
    // A triangle not yet done is in exactly one of these sets.
    TriangleSet m_Buckets[4];
};
}

VertexCacheOptimizer::VertexCacheOptimizer()
    : m_CacheSize(kCacheSize)
    , m_Misses(0)
    , m_Hits(0)
{
    // -1 marks an empty slot, since 0 is a valid vertex number.
    for (int i = 0; i < kCacheSize; ++i)
        m_Cache[i] = -1;
}

bool VertexCacheOptimizer::OptimizeTriangles(uint32_t* destination, unsigned int vertexCount, const uint32_t* source, unsigned int triangleCount)
{
    return Reorder(destination, vertexCount, source, triangleCount, true);
}

bool VertexCacheDeOptimizer::DeOptimizeTriangles(uint32_t* destination, unsigned int vertexCount, const uint32_t* source, unsigned int triangleCount)
{
    return Reorder(destination, vertexCount, source, triangleCount, false);
}

bool VertexCacheOptimizer::Reorder(uint32_t* destination, unsigned int vertexCount, const uint32_t* source, unsigned int triangleCount, bool mostCachedFirst)
{
    const size_t cornerCount = (size_t)triangleCount * 3;
    // All indices are checked before the buckets are built, because those use them as array
    // positions without a check of their own.
    for (size_t i = 0; i < cornerCount; ++i)
    {
        if (source[i] >= vertexCount)
        {
            ErrorString(Format("Vertex cache optimisation: index %u is not below the vertex count %u; the triangles are left in their order", source[i], vertexCount));
            // The caller gets a complete index list even on failure, and memmove allows the two
            // ranges to overlap.
            if (destination != source)
                memmove(destination, source, cornerCount * sizeof(uint32_t));
            return false;
        }
    }

    CacheScoreBuckets buckets(source, vertexCount, triangleCount);
    size_t written = 0;
    for (;;)
    {
        const int64_t picked = mostCachedFirst ? buckets.PickMostCached() : buckets.PickLeastCached();
        if (picked < 0)
            break;
        const uint32_t triangle = (uint32_t)picked;
        // Done before its corners enter the cache, so that SetCached no longer moves this triangle
        // between buckets.
        buckets.MarkDone(triangle);
        for (int corner = 0; corner < 3; ++corner)
        {
            const uint32_t vertex = source[(size_t)triangle * 3 + corner];
            destination[written++] = vertex;
            // A vertex repeated within one triangle hits as well: corners 0, 0, 1 count as miss,
            // hit, miss.
            if (buckets.IsCached(vertex))
            {
                ++m_Hits;
                continue;
            }
            // First in, first out: a hit does not refresh a vertex's place.
            ++m_Misses;
            // Slot 0 holds the oldest vertex and the last slot the newest. While the cache fills,
            // slot 0 is -1 and nothing is evicted; the 17th miss is the first to push a vertex
            // out, and the triangles using it lose a point.
            if (m_Cache[0] != -1)
                buckets.SetCached((uint32_t)m_Cache[0], false);
            memmove(m_Cache, m_Cache + 1, (kCacheSize - 1) * sizeof(m_Cache[0]));
            m_Cache[kCacheSize - 1] = (int32_t)vertex;
            buckets.SetCached(vertex, true);
        }
    }
    return true;
}

namespace
{
// The member pointer is a template argument, so both directions share this one loop over the
// submeshes.
template<class Reorderer, bool (Reorderer::*reorder)(uint32_t*, unsigned int, const uint32_t*, unsigned int)>
void ReorderEverySubmesh(Mesh& mesh)
{
    Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
    // A separate buffer, because Reorder still reads source triangles after it has begun writing
    // the new order.
    Mesh::TemporaryIndexContainer reordered(kMemTempAlloc);
    for (unsigned int submesh = 0; submesh < mesh.GetSubMeshCount(); ++submesh)
    {
        mesh.GetTriangles(triangles, submesh);
        reordered.resize_uninitialized(triangles.size());
        // A new reorderer for each submesh starts with an empty cache.
        Reorderer reorderer;
        // A submesh with an index out of range keeps its triangles, and the loop goes on with the
        // next one.
        if (!(reorderer.*reorder)(reordered.data(), mesh.GetVertexCount(), triangles.data(), (unsigned int)(triangles.size() / 3)))
            continue;
        mesh.SetIndices(reordered.data(), (unsigned int)reordered.size(), submesh, kPrimitiveTriangles);
    }
}
}

void OptimizeIndexBuffers(Mesh& mesh)
{
    ReorderEverySubmesh<VertexCacheOptimizer, &VertexCacheOptimizer::OptimizeTriangles>(mesh);
}

void DeOptimizeIndexBuffers(Mesh& mesh)
{
    ReorderEverySubmesh<VertexCacheDeOptimizer, &VertexCacheDeOptimizer::DeOptimizeTriangles>(mesh);
}

// ---- renumbering ----

bool CompareBlendShapeVertexIndex(const BlendShapeVertex& a, const BlendShapeVertex& b)
{
    return a.index < b.index;
}

namespace
{
// The largest 32-bit value, so the unsigned sort puts dropped vertices behind all kept ones.
const uint32_t kDroppedVertex = 0xFFFFFFFFu;

// Maps each blend-shape vertex to its new mesh vertex and takes the vertices of dropped mesh
// vertices out of their shapes, closing the gaps in the shared array.
void RenumberBlendShapeVertices(BlendShapeData& shapes, const dynamic_array<int32_t>& oldToNew)
{
    // The whole array is mapped once, ahead of the shapes, so an entry is never mapped twice. With
    // 5, 2, 9 renumbered to 0, 1, 2, index 9 becomes 2 and index 4, which no triangle uses,
    // becomes kDroppedVertex; so does an index past the map.
    for (size_t i = 0; i < shapes.vertices.size(); ++i)
    {
        BlendShapeVertex& vertex = shapes.vertices[i];
        vertex.index = vertex.index < oldToNew.size() && oldToNew[vertex.index] >= 0 ? (uint32_t)oldToNew[vertex.index] : kDroppedVertex;
    }
    for (size_t s = 0; s < shapes.shapes.size(); ++s)
    {
        BlendShape& shape = shapes.shapes[s];
        // A range that does not lie inside the shared array is left as it is.
        if (shape.vertexCount == 0 || (uint64_t)shape.firstVertex + shape.vertexCount > shapes.vertices.size())
            continue;
        BlendShapeVertex* first = shapes.vertices.data() + shape.firstVertex;
        BlendShapeVertex* end = first + shape.vertexCount;
        // New numbers can be in a different order from the old ones, so each range is sorted
        // again, which also gathers its dropped entries at the end.
        std::sort(first, end, CompareBlendShapeVertexIndex);
        uint32_t dropped = 0;
        // The bound matters when every vertex of the shape is dropped: the shape then stays in the
        // list with a count of 0.
        while (dropped < shape.vertexCount && end[-1 - (int64_t)dropped].index == kDroppedVertex)
            ++dropped;
        if (dropped == 0)
            continue;
        BlendShapeVertex* removed = end - dropped;
        const size_t behind = shapes.vertices.size() - (size_t)(end - shapes.vertices.data());
        // Entries behind the range move down over the dropped ones before the resize cuts the
        // tail; the regions can overlap, hence memmove.
        memmove(removed, end, behind * sizeof(BlendShapeVertex));
        shapes.vertices.resize_uninitialized(shapes.vertices.size() - dropped);
        const uint32_t firstVertex = shape.firstVertex;
        shape.vertexCount -= dropped;
        // Ranges that start further on follow their moved entries. With ranges (0, 2) and (2, 2),
        // dropping one entry from the first moves the second to start at 1, where its own turn in
        // the loop then finds it.
        for (size_t other = 0; other < shapes.shapes.size(); ++other)
            if (shapes.shapes[other].firstVertex > firstVertex)
                shapes.shapes[other].firstVertex -= dropped;
    }
}
}

void OptimizeReorderVertexBuffer(Mesh& mesh)
{
    const unsigned int vertexCount = mesh.GetVertexCount();
    const unsigned int channelMask = mesh.GetAvailableChannels();
    // The old vertex data and bone weights are held in locals because the copies below read them
    // by old number after the mesh has been resized.
    const VertexData source(mesh.GetVertexData(), channelMask, mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    Mesh::BoneInfluenceContainer skin(mesh.GetSkin());

    dynamic_array<int32_t> oldToNew(kMemTempAlloc);
    dynamic_array<int32_t> newToOld(kMemTempAlloc);
    // -1 means no number given yet; what is still -1 after the index pass is a vertex no triangle
    // uses.
    oldToNew.resize_initialized(vertexCount, -1);
    newToOld.resize_initialized(vertexCount, -1);
    int32_t nextNumber = 0;

    Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
    // A pass of its own that only reads: if the check ran inside the rewriting loop, a bad later
    // submesh would leave the earlier ones renumbered against the old vertices.
    for (unsigned int submesh = 0; submesh < mesh.GetSubMeshCount(); ++submesh)
    {
        mesh.GetTriangles(triangles, submesh);
        bool valid = true;
        for (size_t i = 0; i < triangles.size() && valid; ++i)
            valid = triangles[i] < vertexCount;
        if (!valid)
        {
            ErrorStringObject("Reordering vertices: a submesh names a vertex past the vertex count; the mesh is left as it was", &mesh);
            return;
        }
    }
    for (unsigned int submesh = 0; submesh < mesh.GetSubMeshCount(); ++submesh)
    {
        mesh.GetTriangles(triangles, submesh);
        for (size_t i = 0; i < triangles.size(); ++i)
        {
            const uint32_t old = triangles[i];
            // Numbers are handed out at first sight and shared by all submeshes: indices 5, 2, 9,
            // 2 become 0, 1, 2, 1, with newToOld holding 5, 2, 9.
            if (oldToNew[old] < 0)
            {
                oldToNew[old] = nextNumber;
                newToOld[(size_t)nextNumber] = (int32_t)old;
                ++nextNumber;
            }
            triangles[i] = (uint32_t)oldToNew[old];
        }
        mesh.SetIndices(triangles.data(), (unsigned int)triangles.size(), submesh, kPrimitiveTriangles);
    }

    // The first newCount entries of newToOld are filled without gaps, which the copy loops rely
    // on. Without any triangles the count is 0.
    const unsigned int newCount = (unsigned int)nextNumber;
    mesh.ResizeVertices(newCount, source.GetChannelMask(), mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    const VertexData& target = mesh.GetVertexData();
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ShaderChannel shaderChannel = (ShaderChannel)channel;
        if (!source.HasChannel(shaderChannel) || !target.HasChannel(shaderChannel))
            continue;
        const ChannelInfo& info = source.GetChannel(shaderChannel);
        // Only the channel's own bytes are copied, not the stride, which may also span other
        // channels: three 4-byte components make 12 bytes.
        const size_t elementBytes = (size_t)GetChannelFormatSize(info.format) * info.dimension;
        const uint8_t* from = source.GetChannelDataPtr(shaderChannel);
        uint8_t* to = target.GetChannelDataPtr(shaderChannel);
        const size_t fromStride = source.GetChannelStride(shaderChannel);
        const size_t toStride = target.GetChannelStride(shaderChannel);
        for (unsigned int j = 0; j < newCount; ++j)
            memcpy(to + j * toStride, from + (size_t)newToOld[j] * fromStride, elementBytes);
    }
    if (!skin.empty())
    {
        Mesh::BoneInfluenceContainer renumbered(kMemTempAlloc);
        renumbered.resize_uninitialized(newCount);
        for (unsigned int j = 0; j < newCount; ++j)
            renumbered[j] = skin[(size_t)newToOld[j]];
        mesh.SetBoneWeights(renumbered.data(), renumbered.size());
    }

    if (!mesh.GetBlendShapeData().vertices.empty())
    {
        // The shapes are swapped out, edited and swapped back. Their indices are still old
        // numbers, and oldToNew still covers the old vertex count.
        BlendShapeData shapes;
        mesh.SwapBlendShapeData(shapes);
        RenumberBlendShapeVertices(shapes, oldToNew);
        mesh.SwapBlendShapeData(shapes);
    }
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), true);
}
