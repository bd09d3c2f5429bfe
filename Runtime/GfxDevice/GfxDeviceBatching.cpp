// The device's static and dynamic batching, shared by every device: a static batch draws meshes
// that already share one vertex buffer with one indexed draw over their concatenated indices; a
// dynamic batch writes small meshes and sprites in world space into one chunk of the dynamic
// vertex buffer and draws the chunk once. Both count their batch in the device statistics.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <climits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/BatchTransforms.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// 32000 16-bit indices, the most a static batch holds.
const size_t kStaticBatchIndexBytes = 64000;

// What a static batch gathers between its begin and its end. There is one instance for the process
// and no lock, so batches cannot overlap or be built on two threads.
struct StaticBatchState
{
    bool active = false;
    ABSOLUTE_TIME startTime = 0;
    ChannelAssigns channels;
    size_t indexCount = 0;
    size_t vertexCount = 0;
    int meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    // The two bounds start crossed, so the first mesh's min and max replace both.
    unsigned int lowestVertex = UINT_MAX;
    unsigned int highestVertex = 0;
};

// State of the one dynamic batch. The limits are those the chunk was requested with, and the
// counts say how much of it is filled.
struct DynamicBatchState
{
    bool active = false;
    ABSOLUTE_TIME startTime = 0;
    ChannelAssigns channels;
    unsigned int channelMask = 0;
    size_t maxVertices = 0;
    size_t maxIndices = 0;
    size_t vertexCount = 0;
    size_t indexCount = 0;
    int meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    int stride = 0;
    // The next places to write inside the chunk. They point into memory of the dynamic vertex
    // buffer, which this state does not own, and are usable only until the chunk is released.
    uint8_t* vertexCursor = nullptr;
    uint16_t* indexCursor = nullptr;
};

StaticBatchState s_StaticBatch;
DynamicBatchState s_DynamicBatch;
// Allocated by the first static batch and reused by later ones until ClearStaticBatchIndices frees
// it.
uint16_t* s_StaticBatchIndices = nullptr;

// Leaves mode untouched when it returns false, so a caller must check the result before using it.
bool GetDynamicRenderMode(GfxPrimitiveType topology, DynamicVBO::RenderMode& mode)
{
    switch (topology)
    {
        case kPrimitiveTriangles: mode = DynamicVBO::kDrawIndexedTriangles; return true;
        case kPrimitiveTriangleStrip: mode = DynamicVBO::kDrawIndexedTriangleStrip; return true;
        case kPrimitiveQuads: mode = DynamicVBO::kDrawIndexedQuads; return true;
        case kPrimitiveLines: mode = DynamicVBO::kDrawIndexedLines; return true;
        case kPrimitivePoints: mode = DynamicVBO::kDrawIndexedPoints; return true;
        default: return false;
    }
}

// Counts quads as two triangles each. Static batches keep their four indices per quad, so 8
// indices give 8 / 4 * 2 = 4; dynamic ones are already split, so the same two quads are 12 indices
// and 12 / 3 = 4.
int BatchedPrimitiveCount(GfxPrimitiveType topology, size_t indexCount, bool quadsAsTriangles)
{
    const int n = (int)indexCount;
    switch (topology)
    {
        case kPrimitiveTriangles: return n / 3;
        // An empty strip would give -2 without the max. Triangles made by the joining indices are
        // counted too.
        case kPrimitiveTriangleStrip: return std::max(0, n - 2);
        case kPrimitiveQuads: return quadsAsTriangles ? n / 3 : n / 4 * 2;
        case kPrimitiveLines: return n / 2;
        case kPrimitivePoints: return n;
        default: return 0;
    }
}

void CountBatch(GfxDeviceStats& stats, ABSOLUTE_TIME startTime, int meshCount, size_t vertexCount, int primitives)
{
    if (!stats.IsEnabled())
        return;
    stats.AddBatch(primitives, (int)vertexCount, meshCount);
    // The time runs from the batch's begin to this call, so it covers the gathering of the meshes
    // as well as the draw.
    stats.AddBatchTime((int64_t)SubtractAbsoluteTimeClamp(GetAbsoluteTime(), startTime));
}
}

void ClearStaticBatchIndices()
{
    if (s_StaticBatchIndices != nullptr)
        KORVA_FREE(kMemBatchedGeometry, s_StaticBatchIndices);
    // The null makes the next BeginStaticBatching allocate again and a second call here do
    // nothing. Not to be called inside a batch, which still writes to and draws from the buffer.
    s_StaticBatchIndices = nullptr;
}

bool IsDynamicBatchActive()
{
    return s_DynamicBatch.active;
}

// Resets the whole state, so beginning again without an end discards what was gathered.
void GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    if (s_StaticBatchIndices == nullptr)
        s_StaticBatchIndices = (uint16_t*)KORVA_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchIndexBytes, 32);
    s_StaticBatch.startTime = GetAbsoluteTime();
    s_StaticBatch.channels = channels;
    s_StaticBatch.indexCount = 0;
    s_StaticBatch.vertexCount = 0;
    s_StaticBatch.meshCount = 0;
    s_StaticBatch.lowestVertex = UINT_MAX;
    s_StaticBatch.highestVertex = 0;
    s_StaticBatch.topology = topology;
    s_StaticBatch.active = true;
}

// Indices are appended without rebasing, since the meshes already share one vertex buffer and
// their indices refer to it.
void GfxDevice::StaticBatchMesh(unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount)
{
    if (!s_StaticBatch.active || indices.indices == nullptr)
        return;
    const bool strip = s_StaticBatch.topology == kPrimitiveTriangleStrip;
    // The joins add indices of their own; a mesh that would run past the buffer is left out.
    const size_t needed = BatchedIndexCount(indexCount, strip, s_StaticBatch.indexCount == 0);
    // Tested before any field changes, so a refused mesh leaves the batch as it was and later,
    // smaller ones can still fit. With 31998 of 32000 indices used, a triangle list of 3 is
    // refused.
    if (s_StaticBatch.indexCount + needed > kStaticBatchIndexBytes / sizeof(uint16_t))
    {
        ErrorString(Format("Static batch is full: a mesh of %u indices does not fit after %zu of %zu; it is not drawn", indexCount, s_StaticBatch.indexCount, kStaticBatchIndexBytes / sizeof(uint16_t)));
        return;
    }
    // A sum over the meshes, not the width of the range: a vertex range added twice counts twice.
    s_StaticBatch.vertexCount += vertexCount;
    s_StaticBatch.lowestVertex = std::min(s_StaticBatch.lowestVertex, firstVertex);
    // One past the mesh's last vertex: a first vertex of 100 and 50 vertices record 100 and 150.
    s_StaticBatch.highestVertex = std::max(s_StaticBatch.highestVertex, firstVertex + vertexCount);
    // The offset is in bytes, hence the step through uint8_t: byte 12 is the seventh 16-bit index.
    const uint16_t* source = (const uint16_t*)((const uint8_t*)indices.indices + firstIndexByte);
    // This call also advances indexCount, which no other line here does.
    AppendMeshIndices(s_StaticBatchIndices, s_StaticBatch.indexCount, source, indexCount, strip);
    ++s_StaticBatch.meshCount;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int)
{
    if (!s_StaticBatch.active)
        return;
    // Static vertices are still in their own space, so the matrix must be set before the draw.
    SetWorldMatrixAndType(matrix.GetPtr(), transformType);
    // Without a mesh the bounds are still crossed and there is nothing to draw.
    if (s_StaticBatch.meshCount > 0)
        vbo.DrawCustomIndexed(s_StaticBatch.channels, s_StaticBatchIndices, (unsigned int)s_StaticBatch.indexCount, s_StaticBatch.topology, s_StaticBatch.lowestVertex, s_StaticBatch.highestVertex, (unsigned int)s_StaticBatch.vertexCount);
    CountBatch(m_Stats, s_StaticBatch.startTime, s_StaticBatch.meshCount, s_StaticBatch.vertexCount, BatchedPrimitiveCount(s_StaticBatch.topology, s_StaticBatch.indexCount, false));
    s_StaticBatch.active = false;
}

void GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, unsigned int channelMask, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology)
{
    DynamicBatchState& batch = s_DynamicBatch;
    batch.startTime = GetAbsoluteTime();
    batch.channels = channels;
    batch.channelMask = channelMask;
    batch.maxVertices = maxVertices;
    // Quads are written as two triangles, so room for 8 quad indices becomes 8 / 4 * 6 = 12.
    batch.maxIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    batch.vertexCount = 0;
    batch.indexCount = 0;
    batch.meshCount = 0;
    batch.topology = topology;
    // Follows from the same channel mask that sizes the chunk and drives TransformVertices; the
    // three must agree or the cursor drifts from the written vertices.
    batch.stride = VBO::GetDefaultVertexStride(channelMask);
    // Cleared before the checks below, so a refused batch stays inactive and the mesh and sprite
    // calls return at once.
    batch.active = false;
    DynamicVBO::RenderMode mode;
    // Line strips are never batched; every vertex number must fit a 16-bit index.
    if (!GetDynamicRenderMode(topology, mode) || maxVertices > 65535)
        return;
    void* vertices = nullptr;
    void* indices = nullptr;
    // If no chunk is given, the batch stays inactive and its meshes are skipped.
    batch.active = GetDynamicVBO().GetChunk(channelMask, (unsigned int)maxVertices, (unsigned int)batch.maxIndices, mode, &vertices, &indices);
    batch.vertexCursor = (uint8_t*)vertices;
    batch.indexCursor = (uint16_t*)indices;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount)
{
    DynamicBatchState& batch = s_DynamicBatch;
    if (!batch.active || indices.indices == nullptr)
        return;
    const bool quads = batch.topology == kPrimitiveQuads;
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    // The count the mesh will really take. Quad indices beyond a multiple of 4 are dropped: 10
    // make 2 quads, so 12. A strip after the first mesh also needs its joining indices.
    const size_t written = quads ? indexCount / 4 * 6 : BatchedIndexCount(indexCount, strip, batch.vertexCount == 0);
    // The chunk holds what Begin asked for; a mesh past it is left out rather than written over
    // the chunk's end.
    if (batch.indexCount + written > batch.maxIndices || batch.vertexCount + vertexCount > batch.maxVertices)
    {
        ErrorString(Format("Dynamic batch is full: a mesh of %u vertices and %u indices does not fit after %zu of %zu vertices and %zu of %zu indices; it is not drawn", vertexCount, indexCount, batch.vertexCount, batch.maxVertices, batch.indexCount, batch.maxIndices));
        return;
    }

    size_t indicesWritten = 0;
    if (quads)
    {
        const size_t quadCount = indexCount / 4;
        const uint16_t* source = (const uint16_t*)((const uint8_t*)indices.indices + firstIndexByte);
        dynamic_array<uint16_t> triangles(quadCount * 6, kMemTempAlloc);
        for (size_t quad = 0; quad < quadCount; ++quad)
        {
            const uint16_t* q = source + quad * 4;
            uint16_t* t = triangles.data() + quad * 6;
            // Splits along the diagonal from corner 0 to corner 2 and keeps the winding: 0 1 2 3
            // becomes 0 1 2 and 0 2 3.
            t[0] = q[0]; t[1] = q[1]; t[2] = q[2];
            t[3] = q[0]; t[4] = q[2]; t[5] = q[3];
        }
        // Indices are rebased from the mesh's first vertex to its place in the chunk: 105 with a
        // first vertex of 100 and 40 vertices already batched becomes 45. The strip flag is false
        // because the quads are now a triangle list.
        indicesWritten = TransformIndices(batch.indexCursor, triangles.data(), 0, triangles.size(), firstVertex, batch.vertexCount, false);
    }
    else
        indicesWritten = TransformIndices(batch.indexCursor, indices.indices, firstIndexByte, indexCount, firstVertex, batch.vertexCount, strip);
    TransformVertices(batch.vertexCursor, matrix, vertices, firstVertex, vertexCount, batch.channelMask);

    // Moves by what was written, joins included. The counts may change only now, since the calls
    // above needed the old vertex count as their base.
    batch.indexCursor += indicesWritten;
    batch.vertexCursor += (size_t)vertexCount * batch.stride;
    batch.indexCount += indicesWritten;
    batch.vertexCount += vertexCount;
    ++batch.meshCount;
}

void GfxDevice::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteRenderData* sprite, ColorRGBA32 color)
{
    DynamicBatchState& batch = s_DynamicBatch;
    if (!batch.active || sprite == nullptr)
        return;
    const size_t vertexCount = sprite->vertices.size();
    const size_t indexCount = sprite->indices.size();
    // Sprite indices count one for one, with no joins and no quad expansion.
    if (batch.indexCount + indexCount > batch.maxIndices || batch.vertexCount + vertexCount > batch.maxVertices)
    {
        ErrorString(Format("Dynamic batch is full: a sprite of %zu vertices and %zu indices does not fit; it is not drawn", vertexCount, indexCount));
        return;
    }
    TransformSprite(batch.vertexCursor, batch.indexCursor, matrix, *sprite, color, batch.vertexCount);
    batch.indexCursor += indexCount;
    batch.vertexCursor += vertexCount * batch.stride;
    batch.indexCount += indexCount;
    batch.vertexCount += vertexCount;
    ++batch.meshCount;
}

void GfxDevice::EndDynamicBatching(TransformType transformType)
{
    DynamicBatchState& batch = s_DynamicBatch;
    DynamicVBO& vbo = GetDynamicVBO();
    if (!batch.active)
    {
        // The chunk is handed back empty, and nothing is drawn or counted.
        vbo.ReleaseChunk(0, 0);
        return;
    }
    // The release reports how much of the chunk was filled and must come before DrawChunk, which
    // takes no counts of its own.
    vbo.ReleaseChunk((unsigned int)batch.vertexCount, (unsigned int)batch.indexCount);
    // The vertices are in world space already.
    SetWorldMatrixAndType(Matrix4x4f::identity.GetPtr(), transformType);
    vbo.DrawChunk(batch.channels);
    // True because quads went into the chunk as triangles.
    CountBatch(m_Stats, batch.startTime, batch.meshCount, batch.vertexCount, BatchedPrimitiveCount(batch.topology, batch.indexCount, true));
    batch.active = false;
}
