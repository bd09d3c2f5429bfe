// Greedy strip growth over the adjacency: three start directions per triangle, the longest kept.
#include "External/Tristripper/Striper.h"

#include "External/Tristripper/KorvaAdjacency.h"
#include "External/Tristripper/KorvaCustomArray.h"
#include "External/Tristripper/KorvaRevisitedRadix.h"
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
    KORVA_DELETE(m_StripRuns, kMemGeometry);
    KORVA_DELETE(m_StripLengths, kMemGeometry);
    KORVA_FREE(kMemGeometry, m_Tags);
    m_Tags = nullptr;
    KORVA_DELETE(m_Adj, kMemGeometry);
    m_NbStrips = 0;
    m_TotalLength = 0;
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

    KORVA_DELETE(m_StripLengths, kMemGeometry);
    KORVA_DELETE(m_StripRuns, kMemGeometry);
    m_StripLengths = KORVA_NEW(CustomArray, kMemGeometry)(4096);
    m_StripRuns = KORVA_NEW(CustomArray, kMemGeometry)(4096);
    KORVA_FREE(kMemGeometry, m_Tags);
    m_Tags = static_cast<bool*>(KORVA_CALLOC(kMemGeometry, faceCount, sizeof(bool)));

    uint32_t* connectivity = static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, sizeof(uint32_t) * faceCount));
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        const Korva::AdjTriangle& face = m_Adj->m_Faces[i];
        connectivity[i] = (face.adjacentTriangles[0] != Korva::kNoAdjacency) + (face.adjacentTriangles[1] != Korva::kNoAdjacency)
            + (face.adjacentTriangles[2] != Korva::kNoAdjacency);
    }

    // Least connected first; the sort is stable, so equal connectivity keeps input order.
    RadixSorter sorter;
    const uint32_t* order = sorter.Sort(connectivity, faceCount).GetRanks();

    BestStripCache cache;
    m_NbStrips = 0;
    uint32_t totalFaces = 0;
    uint32_t cursor = 0;
    while (totalFaces < faceCount && cursor < faceCount)
    {
        while (cursor < faceCount && m_Tags[order[cursor]])
            cursor++;
        if (cursor == faceCount)
            break;
        totalFaces += ComputeBestStrip(order[cursor], cache);
        m_NbStrips++;
    }

    KORVA_FREE(kMemGeometry, connectivity);
    KORVA_FREE(kMemGeometry, m_Tags);
    m_Tags = nullptr;

    result.nbStrips = m_NbStrips;
    result.stripLengths = static_cast<uint32_t*>(m_StripLengths->Collapse());
    result.stripRuns = static_cast<uint32_t*>(m_StripRuns->Collapse());
    ConnectAllStrips(result);
    return true;
}

uint32_t Striper::ComputeBestStrip(uint32_t face, BestStripCache& cache)
{
    const uint32_t faceCount = m_Adj->m_NbFaces;
    const uint32_t* refs = m_Adj->m_Faces[face].vertexReferences;
    const uint32_t starts[3][2] = { { refs[0], refs[1] }, { refs[2], refs[0] }, { refs[1], refs[2] } };
    uint32_t lengths[3];
    uint32_t firstLengths[3];

    cache.Resize(faceCount);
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
    {
        m_Tags[cache.faces[best][i]] = true;
        cache.tags[cache.faces[best][i]] = 1;
    }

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

    for (uint32_t i = 0; i < length; ++i)
        m_StripRuns->StoreU32(strip[i]);
    m_StripLengths->StoreU32(length);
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

bool Striper::ConnectAllStrips(STRIPERRESULT& result)
{
    // Every joint adds at most three indices: the joined strip is written straight into one
    // buffer of that bound, with no growing array to collapse afterwards.
    KORVA_FREE(kMemGeometry, m_SingleStrip);
    size_t bound = 0;
    for (uint32_t k = 0; k < result.nbStrips; ++k)
        bound += (size_t)result.stripLengths[k] + (k > 0 ? 3 : 0);
    m_SingleStrip = bound > 0 ? static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, sizeof(uint32_t) * bound)) : nullptr;
    uint32_t* joined = m_SingleStrip;
    m_TotalLength = 0;

    uint32_t* run = result.stripRuns;
    uint32_t previousLast = 0;
    for (uint32_t k = 0; k < result.nbStrips; ++k)
    {
        uint32_t length = result.stripLengths[k];
        if (k > 0)
        {
            joined[m_TotalLength++] = previousLast;
            joined[m_TotalLength++] = run[0];
            // An odd position would flip the winding of what follows.
            if (m_TotalLength & 1)
            {
                if (length > 1 && run[0] == run[1])
                {
                    run++;
                    length--;
                    result.stripLengths[k] = length;
                }
                else
                {
                    joined[m_TotalLength++] = run[0];
                }
            }
        }
        memcpy(joined + m_TotalLength, run, sizeof(uint32_t) * length);
        m_TotalLength += length;
        previousLast = run[length - 1];
        run += length;
    }

    result.nbStrips = 1;
    result.stripRuns = m_SingleStrip;
    result.stripLengths = &m_TotalLength;
    return true;
}
