// Greedy strip growth over the adjacency: three start directions per triangle, the longest kept.
#include "External/Tristripper/Striper.h"

#include "External/Tristripper/KorvaAdjacency.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

namespace
{
    void FreeStripCacheArrays(BestStripCache& cache)
    {
        for (int j = 0; j < 3; ++j)
        {
            KORVA_FREE(kMemGeometry, cache.strips[j]);
            KORVA_FREE(kMemGeometry, cache.faces[j]);
            cache.strips[j] = cache.faces[j] = nullptr;
        }
        KORVA_FREE(kMemGeometry, cache.tags);
        cache.tags = nullptr;
        cache.capacity = 0;
    }

    void ReverseU32(uint32_t* values, uint32_t count)
    {
        for (uint32_t i = 0; i < count / 2; ++i)
        {
            const uint32_t swapped = values[i];
            values[i] = values[count - 1 - i];
            values[count - 1 - i] = swapped;
        }
    }
}

BestStripCache::~BestStripCache()
{
    FreeStripCacheArrays(*this);
}

void BestStripCache::Resize(uint32_t triangleCount)
{
    if (capacity == triangleCount)
        return;
    FreeStripCacheArrays(*this);
    // No 0xFF fill: every entry is written by TrackStrip before it is read, and leaving the
    // arrays untouched keeps their pages unmapped past the longest strip, which on large meshes
    // is most of them.
    for (int j = 0; j < 3; ++j)
    {
        strips[j] = static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, sizeof(uint32_t) * (triangleCount + 5)));
        faces[j] = static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, sizeof(uint32_t) * (triangleCount + 2)));
    }
    // The flag copy starts with no triangle done and is kept equal to the done flags between
    // starts, so each direction only undoes what it tracked instead of copying every flag.
    tags = static_cast<uint8_t*>(KORVA_CALLOC(kMemGeometry, triangleCount, 1));
    capacity = triangleCount;
}

Striper::~Striper()
{
    FreeUsedRam();
}

void Striper::FreeUsedRam()
{
    KORVA_FREE(kMemGeometry, m_SingleStrip);
    m_SingleStrip = nullptr;
    KORVA_DELETE(m_Adj, kMemGeometry);
    m_NbStrips = 0;
    m_TotalLength = 0;
    m_Capacity = 0;
}

bool Striper::Init(const STRIPERCREATE& create)
{
    FreeUsedRam();
    m_Adj = KORVA_NEW(Korva::Adjacencies, kMemGeometry)();
    if (!m_Adj->Init(create.wFaces, create.dFaces, (int)(create.nbFaces > 0x7FFFFFFF ? 0 : create.nbFaces)))
    {
        KORVA_DELETE(m_Adj, kMemGeometry);
        return false;
    }
    return true;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (!m_Adj || m_Adj->m_NbFaces == 0)
        return false;
    const uint32_t faceCount = m_Adj->m_NbFaces;

    // Connectivity has four values, so the stable order by it is four passes in input order:
    // the least connected triangles first, equal ones as they came.
    uint8_t* connectivity = static_cast<uint8_t*>(KORVA_MALLOC(kMemGeometry, faceCount));
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        const Korva::AdjTriangle& face = m_Adj->m_Faces[i];
        connectivity[i] = (uint8_t)((face.adjacentTriangles[0] != Korva::kNoAdjacency) + (face.adjacentTriangles[1] != Korva::kNoAdjacency)
            + (face.adjacentTriangles[2] != Korva::kNoAdjacency));
    }

    // The strips are joined as they are made, into one buffer that doubles as it fills.
    KORVA_FREE(kMemGeometry, m_SingleStrip);
    m_SingleStrip = nullptr;
    m_TotalLength = 0;
    m_Capacity = 0;

    // The cache's flag copy equals the done flags between starts, so it serves as them.
    BestStripCache cache;
    cache.Resize(faceCount);
    m_NbStrips = 0;
    uint32_t totalFaces = 0;
    for (uint8_t links = 0; links <= 3 && totalFaces < faceCount; ++links)
    {
        for (uint32_t face = 0; face < faceCount && totalFaces < faceCount; ++face)
        {
            if (connectivity[face] != links || cache.tags[face])
                continue;
            totalFaces += ComputeBestStrip(face, cache);
            m_NbStrips++;
        }
    }
    KORVA_FREE(kMemGeometry, connectivity);

    result.nbStrips = 1;
    result.stripRuns = m_SingleStrip;
    result.stripLengths = &m_TotalLength;
    return true;
}

uint32_t Striper::ComputeBestStrip(uint32_t face, BestStripCache& cache)
{
    const uint32_t* refs = m_Adj->m_Faces[face].vertexReferences;
    const uint32_t starts[3][2] = { { refs[0], refs[1] }, { refs[2], refs[0] }, { refs[1], refs[2] } };
    uint32_t lengths[3];
    uint32_t firstLengths[3];

    for (int j = 0; j < 3; ++j)
    {
        uint8_t* flagCopy = cache.tags;
        uint32_t* strip = cache.strips[j];
        uint32_t* faces = cache.faces[j];

        const uint32_t first = TrackStrip(face, starts[j][0], starts[j][1], strip, faces, flagCopy, false);
        firstLengths[j] = first;
        ReverseU32(strip, first);
        ReverseU32(faces, first - 2);

        const uint32_t extension = TrackStrip(face, strip[first - 3], strip[first - 2], strip + first - 3, faces + first - 3, flagCopy, true);
        lengths[j] = first + extension - 3;
        for (uint32_t i = 0; i + 2 < lengths[j]; ++i)
            flagCopy[faces[i]] = 0;
    }

    int best = 0;
    for (int j = 1; j < 3; ++j)
        if (lengths[j] > lengths[best])
            best = j;

    uint32_t length = lengths[best];
    const uint32_t faceTotal = length - 2;
    uint32_t* strip = cache.strips[best];
    for (uint32_t i = 0; i < faceTotal; ++i)
        cache.tags[cache.faces[best][i]] = 1;

    if (firstLengths[best] & 1)
    {
        if (length == 3 || length == 4)
        {
            const uint32_t swapped = strip[1];
            strip[1] = strip[2];
            strip[2] = swapped;
        }
        else
        {
            ReverseU32(strip, length);
            if ((length - firstLengths[best]) & 1)
            {
                // The array holds triangle count + 5 entries, room for the repeated first index.
                std::memmove(strip + 1, strip, sizeof(uint32_t) * length);
                length++;
            }
        }
    }

    AppendStrip(strip, length);
    return faceTotal;
}

uint32_t Striper::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces, uint8_t* tags, bool direction)
{
    uint32_t length = 2;
    uint32_t faceCount = 0;
    strip[0] = oldest;
    strip[1] = middle;
    // Taken once: the flag and strip stores may alias anything, which would have every step load
    // the triangle array's address again before it can load the next triangle.
    const Korva::AdjTriangle* const triangles = m_Adj->m_Faces;

    for (;;)
    {
        const Korva::AdjTriangle& current = triangles[face];
        const uint32_t newest = current.OppositeVertex(oldest, middle);
        strip[length++] = newest;
        faces[faceCount++] = face;
        tags[face] = 1;

        const uint8_t edge = current.FindEdge(middle, newest);
        const uint32_t link = edge == 0xFF ? Korva::kNoAdjacency : current.adjacentTriangles[edge];
        direction = !direction;
        if (link == Korva::kNoAdjacency)
            break;
        const uint32_t next = link & Korva::kAdjacencyTriangleMask;
        if (tags[next])
            break;
        if (triangles[next].FindEdgeDirectional(middle, newest, direction) == 0xFF)
            break;
        oldest = middle;
        middle = newest;
        face = next;
    }
    return length;
}

void Striper::AppendStrip(const uint32_t* run, uint32_t length)
{
    // Every joint adds at most three indices.
    const size_t needed = (size_t)m_TotalLength + length + 3;
    if (needed > m_Capacity)
    {
        size_t capacity = m_Capacity > 0 ? m_Capacity : 4096;
        while (capacity < needed)
            capacity *= 2;
        m_SingleStrip = static_cast<uint32_t*>(KORVA_REALLOC(kMemGeometry, m_SingleStrip, sizeof(uint32_t) * capacity));
        m_Capacity = capacity;
    }
    uint32_t* joined = m_SingleStrip;
    if (m_TotalLength > 0)
    {
        const uint32_t previousLast = joined[m_TotalLength - 1];
        joined[m_TotalLength++] = previousLast;
        joined[m_TotalLength++] = run[0];
        // An odd position would flip the winding of what follows.
        if (m_TotalLength & 1)
        {
            if (length > 1 && run[0] == run[1])
            {
                run++;
                length--;
            }
            else
                joined[m_TotalLength++] = run[0];
        }
    }
    memcpy(joined + m_TotalLength, run, sizeof(uint32_t) * length);
    m_TotalLength += length;
}
