// Greedy strip growth over the adjacency: three start directions per triangle, the longest kept.
#include "External/Tristripper/Striper.h"

#include "External/Tristripper/KorvaAdjacency.h"
#include "External/Tristripper/KorvaStripLinks.h"
#include "External/Tristripper/KorvaWorkingBlock.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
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
    Korva::FreeWorkingBlock(m_SingleStrip);
    m_SingleStrip = nullptr;
    KORVA_DELETE(m_Adj, kMemGeometry);
    KORVA_DELETE(m_Links, kMemGeometry);
    m_Indices32 = nullptr;
    m_Indices16 = nullptr;
    m_NbStrips = 0;
    m_TotalLength = 0;
    m_Capacity = 0;
}

bool Striper::Init(const STRIPERCREATE& create)
{
    FreeUsedRam();
    const uint32_t faceCount = create.nbFaces > Korva::kMaxAdjacencyTriangles ? 0 : create.nbFaces;
    // The joined strip's buffer first holds the adjacency build's edges, three per triangle: its
    // pages are then in place when the strip, of fewer indices on most meshes, is written there.
    if (faceCount > 0)
    {
        m_Capacity = (size_t)faceCount * 3;
        m_SingleStrip = static_cast<uint32_t*>(Korva::AllocateWorkingBlock(sizeof(uint32_t) * m_Capacity));
    }
    if (faceCount > 0 && (create.wFaces || create.dFaces))
    {
        m_Links = KORVA_NEW(Korva::StripLinks, kMemGeometry)();
        const uint32_t* indices32 = create.wFaces ? nullptr : create.dFaces;
        const Korva::StripLinksBuild built = m_Links->Build(create.wFaces, indices32, faceCount, m_SingleStrip);
        if (built == Korva::StripLinksBuild::kBuilt)
        {
            m_Indices16 = create.wFaces;
            m_Indices32 = indices32;
            return true;
        }
        KORVA_DELETE(m_Links, kMemGeometry);
        if (built == Korva::StripLinksBuild::kNonManifold)
        {
            FreeUsedRam();
            return false;
        }
    }
    m_Adj = KORVA_NEW(Korva::Adjacencies, kMemGeometry)();
    if (!m_Adj->Init(create.wFaces, create.dFaces, (int)faceCount, m_SingleStrip))
    {
        FreeUsedRam();
        return false;
    }
    return true;
}

namespace
{
    // The done flag in the per-triangle byte of Compute, above the neighbour count.
    constexpr uint8_t kDone = 0x80;
    // The walks over the links mark their triangles with this bit for the first direction, the
    // next lower ones for the others.
    constexpr uint8_t kDirectionMark = 0x40;

    // The least connected triangles first, equal ones in input order: one pass per neighbour
    // count over the per-triangle bytes, whose low bits hold the count while a triangle is not
    // taken. startStrip(face) takes a strip from that triangle and gives the triangles it took.
    // Gives the number of strips.
    template<class StartStrip>
    uint32_t StartStripsByNeighbourCount(const uint8_t* state, uint32_t faceCount, StartStrip startStrip)
    {
        uint32_t strips = 0;
        uint32_t totalFaces = 0;
        for (uint8_t links = 0; links <= 3 && totalFaces < faceCount; ++links)
        {
            for (uint32_t face = 0; face < faceCount && totalFaces < faceCount; ++face)
            {
                // The next start is often the very next triangle: looked at before the search.
                if (state[face] != links)
                {
                    const void* found = std::memchr(state + face, links, faceCount - face);
                    if (!found)
                        break;
                    face = (uint32_t)(static_cast<const uint8_t*>(found) - state);
                }
                totalFaces += startStrip(face);
                ++strips;
            }
        }
        return strips;
    }
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (m_Links)
    {
        if (m_Indices16)
            ComputeOverLinks(m_Indices16);
        else
            ComputeOverLinks(m_Indices32);
        result.nbStrips = 1;
        result.stripRuns = m_SingleStrip;
        result.stripLengths = &m_TotalLength;
        return true;
    }
    if (!m_Adj || m_Adj->m_NbFaces == 0)
        return false;
    const uint32_t faceCount = m_Adj->m_NbFaces;

    // The strips are joined as they are made, into the buffer Init made, which doubles when full.
    m_TotalLength = 0;

    // One byte per triangle holds its neighbour count and its done flag, so that a triangle
    // that can start a strip is one whose byte equals the count sought; the cache's flag copy
    // equals the done flags between starts, so it serves as them.
    BestStripCache cache;
    cache.Resize(faceCount);
    uint8_t* const state = cache.tags;
    bool cornersDistinct = true;
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        const Korva::AdjTriangle& face = m_Adj->m_Faces[i];
        state[i] = (uint8_t)((face.adjacentTriangles[0] != Korva::kNoAdjacency) + (face.adjacentTriangles[1] != Korva::kNoAdjacency)
            + (face.adjacentTriangles[2] != Korva::kNoAdjacency));
        const uint32_t* refs = face.vertexReferences;
        cornersDistinct &= (refs[0] != refs[1]) & (refs[0] != refs[2]) & (refs[1] != refs[2]);
    }
    m_CornersDistinct = cornersDistinct;

    m_NbStrips = StartStripsByNeighbourCount(state, faceCount, [this, &cache](uint32_t face) { return ComputeBestStrip(face, cache); });

    result.nbStrips = 1;
    result.stripRuns = m_SingleStrip;
    result.stripLengths = &m_TotalLength;
    return true;
}

uint32_t Striper::ComputeBestStrip(uint32_t face, BestStripCache& cache)
{
    const uint32_t* refs = m_Adj->m_Faces[face].vertexReferences;
    // Each direction starts from a pair of the triangle's corners: (p, q), (r, p), (q, r). The
    // way back starts from the corners the way out put third and second: (r, q), (q, p), (p, r).
    static const uint8_t kOutCorners[3][2] = { { 0, 1 }, { 2, 0 }, { 1, 2 } };
    static const uint8_t kBackCorners[3][2] = { { 2, 1 }, { 1, 0 }, { 0, 2 } };
    uint8_t* const flags = cache.tags;
    uint32_t firstLengths[3];
    uint32_t backLengths[3];
    uint32_t lengths[3];

    // Each direction keeps its way out at the start of its strip array and its way back right
    // after it, both in the order walked; the strip is their join, assembled for the best only.
    for (int j = 0; j < 3; ++j)
    {
        uint32_t* strip = cache.strips[j];
        uint32_t* faces = cache.faces[j];
        uint32_t first, back;
        if (m_CornersDistinct)
        {
            first = TrackStripByCorners(face, kOutCorners[j][0], kOutCorners[j][1], strip, faces, flags, false);
            back = TrackStripByCorners(face, kBackCorners[j][0], kBackCorners[j][1], strip + first, faces + first - 2, flags, true);
        }
        else
        {
            first = TrackStrip(face, refs[kOutCorners[j][0]], refs[kOutCorners[j][1]], strip, faces, flags, false);
            back = TrackStrip(face, strip[2], strip[1], strip + first, faces + first - 2, flags, true);
        }
        firstLengths[j] = first;
        backLengths[j] = back;
        lengths[j] = first + back - 3;
        // The start triangle is in both ways; clearing it twice does no harm.
        const uint32_t tracked = first + back - 4;
        for (uint32_t i = 0; i < tracked; ++i)
            flags[faces[i]] &= (uint8_t)~kDone;
    }

    int best = 0;
    for (int j = 1; j < 3; ++j)
        if (lengths[j] > lengths[best])
            best = j;

    const uint32_t first = firstLengths[best];
    const uint32_t back = backLengths[best];
    const uint32_t length = lengths[best];
    const uint32_t faceTotal = length - 2;
    const uint32_t* faces = cache.faces[best];
    for (uint32_t i = 0, tracked = first + back - 4; i < tracked; ++i)
        flags[faces[i]] |= kDone;

    // The strip is the way out from its far end back to the start's third index, then the way
    // back: out[first - 1] … out[3], then back[0] = out[2], back[1] = out[1], back[2] … A strip
    // whose way out has an odd length would flip every winding: a short one exchanges its second
    // and third index, a longer one is turned round and, when that leaves it odd, starts with
    // its first index twice. Assembled in another direction's array, which is free now.
    const uint32_t* out = cache.strips[best];
    const uint32_t* way = out + first;
    uint32_t* strip = cache.strips[(best + 1) % 3];
    uint32_t assembled = 0;
    if (!(first & 1) || length <= 4)
    {
        for (uint32_t i = first - 1; i >= 3; --i)
            strip[assembled++] = out[i];
        std::memcpy(strip + assembled, way, sizeof(uint32_t) * back);
        assembled += back;
        if (first & 1)
        {
            const uint32_t swapped = strip[1];
            strip[1] = strip[2];
            strip[2] = swapped;
        }
    }
    else
    {
        if ((length - first) & 1)
            strip[assembled++] = way[back - 1];
        for (uint32_t i = back; i-- > 0;)
            strip[assembled++] = way[i];
        std::memcpy(strip + assembled, out + 3, sizeof(uint32_t) * (first - 3));
        assembled += first - 3;
    }

    AppendStrip(strip, assembled);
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
        tags[face] |= kDone;

        const uint8_t edge = current.FindEdge(middle, newest);
        const uint32_t link = edge == 0xFF ? Korva::kNoAdjacency : current.adjacentTriangles[edge];
        direction = !direction;
        if (link == Korva::kNoAdjacency)
            break;
        const uint32_t next = link & Korva::kAdjacencyTriangleMask;
        if (tags[next] & kDone)
            break;
        if (triangles[next].FindEdgeDirectional(middle, newest, direction) == 0xFF)
            break;
        oldest = middle;
        middle = newest;
        face = next;
    }
    return length;
}

uint32_t Striper::TrackStripByCorners(uint32_t face, uint32_t oldestCorner, uint32_t middleCorner, uint32_t* strip, uint32_t* faces, uint8_t* tags, bool direction)
{
    const Korva::AdjTriangle* const triangles = m_Adj->m_Faces;
    strip[0] = triangles[face].vertexReferences[oldestCorner];
    strip[1] = triangles[face].vertexReferences[middleCorner];
    uint32_t length = 2;
    uint32_t faceCount = 0;
    // Corners c, d give the edge c + d - 1: {0, 1} is 0, {0, 2} is 1, {1, 2} is 2.
    uint32_t newestCorner = 3 - oldestCorner - middleCorner;
    uint32_t exitEdge = middleCorner + newestCorner - 1;

    // Entering a neighbour across its edge e (corners {0, 1}, {0, 2}, {1, 2}, the lower being
    // e >> 1), the corner opposite is 2 - e; whether the lower corner holds the newest index (the
    // neighbour's middle) gives the edge it leaves by and whether it runs from oldest to middle
    // along its winding. Both tables are indexed by e * 2 + (the lower corner is the middle).
    constexpr uint32_t kExitEdges = 2u | 1u << 2 | 2u << 4 | 0u << 6 | 1u << 8 | 0u << 10;
    constexpr uint32_t kOldestToMiddleAlongWinding = 1u | 0u << 1 | 0u << 2 | 1u << 3 | 1u << 4 | 0u << 5;
    for (;;)
    {
        const Korva::AdjTriangle& current = triangles[face];
        const uint32_t newest = current.vertexReferences[newestCorner];
        strip[length++] = newest;
        faces[faceCount++] = face;
        tags[face] |= kDone;

        const uint32_t link = current.adjacentTriangles[exitEdge];
        direction = !direction;
        if (link == Korva::kNoAdjacency)
            break;
        const uint32_t next = link & Korva::kAdjacencyTriangleMask;
        if (tags[next] & kDone)
            break;
        const uint32_t edge = link >> 30;
        const uint32_t entry = edge * 2 + (triangles[next].vertexReferences[edge >> 1] == newest);
        // The neighbour keeps the strip's winding only when it runs the shared edge the other way.
        if (((kOldestToMiddleAlongWinding >> entry) & 1) == (uint32_t)direction)
            break;
        newestCorner = 2 - edge;
        exitEdge = (kExitEdges >> (entry * 2)) & 3;
        face = next;
    }
    return length;
}

uint32_t* Striper::ReserveJoined(uint32_t length)
{
    // Every joint adds at most three indices.
    const size_t needed = (size_t)m_TotalLength + length + 3;
    if (needed > m_Capacity)
    {
        size_t capacity = m_Capacity > 0 ? m_Capacity : 4096;
        while (capacity < needed)
            capacity *= 2;
        m_SingleStrip = static_cast<uint32_t*>(Korva::ReallocateWorkingBlock(m_SingleStrip, sizeof(uint32_t) * capacity));
        m_Capacity = capacity;
    }
    return m_SingleStrip + m_TotalLength;
}

void Striper::JoinAt(uint32_t*& at, uint32_t firstIndex, bool repeatedFirst) const
{
    // After the bridge from the previous strip's last index, an odd position would flip the
    // winding of what follows: the first index goes once more, unless the strip already starts
    // with it twice, which then serves.
    if (m_TotalLength > 0)
    {
        const uint32_t previousLast = at[-1];
        *at++ = previousLast;
        *at++ = firstIndex;
        if (((m_TotalLength & 1) != 0) != repeatedFirst)
            *at++ = firstIndex;
    }
    else if (repeatedFirst)
        *at++ = firstIndex;
}

void Striper::AppendStrip(const uint32_t* run, uint32_t length)
{
    uint32_t* at = ReserveJoined(length);
    // Only a turned strip starts with its first index twice.
    const bool repeatedFirst = length > 1 && run[0] == run[1];
    JoinAt(at, run[0], repeatedFirst);
    if (repeatedFirst)
    {
        run++;
        length--;
    }
    memcpy(at, run, sizeof(uint32_t) * length);
    m_TotalLength = (uint32_t)(at - m_SingleStrip) + length;
}

// The three directions' tracks, each with room for a walk over every triangle and its start
// again: a strip is rarely long, and the pages past the longest one are never written, so never
// paged in.
struct StripTracks
{
    uint32_t* block = nullptr;
    uint32_t* track[3] = {};

    explicit StripTracks(uint32_t triangleCount)
    {
        const size_t entries = (size_t)triangleCount + 2;
        block = static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, sizeof(uint32_t) * entries * 3));
        for (int j = 0; j < 3; ++j)
            track[j] = block + entries * j;
    }
    ~StripTracks() { KORVA_FREE(kMemGeometry, block); }
    StripTracks(const StripTracks&) = delete;
    StripTracks& operator=(const StripTracks&) = delete;
};

// The two forms of the walk links: Across gives the triangle across a triangle's edge and
// the shared edge's number there, or false when no strip crosses the edge.
struct NearWalkLinks
{
    const uint64_t* __restrict words;

    inline bool Across(uint32_t face, uint32_t edge, uint32_t& next, uint32_t& nextEdge) const
    {
        const uint32_t field = Korva::NearLinkField(words[face], edge);
        next = Korva::NearLinkTriangle(face, field);
        nextEdge = field & 3;
        return field != 0;
    }
};

struct WideWalkLinks
{
    const uint32_t* __restrict links;

    inline bool Across(uint32_t face, uint32_t edge, uint32_t& next, uint32_t& nextEdge) const
    {
        const uint32_t link = links[(size_t)face * 3 + edge];
        next = link & Korva::kAdjacencyTriangleMask;
        nextEdge = link >> 30;
        return link != Korva::kNoAdjacency;
    }
};

namespace
{
    // Where a walk over the links stands in its triangle: the edge it leaves by times two, plus
    // one when the newest index sits at that edge's lower corner (edge k's corners are {0, 1},
    // {0, 2}, {1, 2}).
    constexpr uint32_t LowerCorner(uint32_t edge) { return edge >> 1; }
    constexpr uint32_t HigherCorner(uint32_t edge) { return edge == 0 ? 1 : 2; }
    constexpr uint32_t PlaceOf(uint32_t middleCorner, uint32_t newestCorner)
    {
        const uint32_t exitEdge = middleCorner + newestCorner - 1;
        return exitEdge * 2 + (newestCorner == LowerCorner(exitEdge));
    }

    // The place in the neighbour entered across its edge e. A linked neighbour runs the shared
    // edge the other way, so whether the two triangles' lower corners of it hold the same index
    // follows from the two edge numbers alone, and with it where the newest index lies.
    struct WalkTable
    {
        uint8_t next[6][3];
    };
    constexpr WalkTable MakeWalkTable()
    {
        WalkTable table{};
        for (uint32_t place = 0; place < 6; ++place)
            for (uint32_t edge = 0; edge < 3; ++edge)
            {
                const uint32_t exitEdge = place >> 1;
                const bool newestAtLower = (place & 1) != 0;
                const bool sameLower = (exitEdge == 1) != (edge == 1);
                const uint32_t middleCorner = newestAtLower == sameLower ? LowerCorner(edge) : HigherCorner(edge);
                table.next[place][edge] = (uint8_t)PlaceOf(middleCorner, 2 - edge);
            }
        return table;
    }
    constexpr WalkTable kWalkTable = MakeWalkTable();

    // The corner of the newest index at each place.
    constexpr uint32_t kNewestCorners = 1u | 0u << 2 | 2u << 4 | 0u << 6 | 2u << 8 | 1u << 10;
    constexpr uint32_t NewestCornerAt(uint32_t place) { return (kNewestCorners >> (place * 2)) & 3; }
    constexpr bool NewestCornersMatchPlaces()
    {
        for (uint32_t middle = 0; middle < 3; ++middle)
            for (uint32_t newest = 0; newest < 3; ++newest)
                if (middle != newest && NewestCornerAt(PlaceOf(middle, newest)) != newest)
                    return false;
        return true;
    }
    static_assert(NewestCornersMatchPlaces(), "a place names its newest corner");

    // A strip being tracked over the links, one of three side by side: each triangle it takes
    // is written with the corner of its newest index (triangle * 4 + corner) and marked with its
    // own bit, so that each stops only at done triangles and its own. Its state lives in locals:
    // kept in memory it would be loaded again after every flag store, which may alias it. False
    // once the strip can go no further.
    template<uint8_t Mark, class Links>
    inline bool StepWalk(const Links& links, uint8_t* __restrict tags, const uint8_t* refs, uint32_t refBytes, uint32_t& face, uint32_t& place, uint32_t*& at)
    {
        // The chosen strip reads its triangles' indices back: fetched while the walks go on.
        __builtin_prefetch(refs + (size_t)face * refBytes);
        *at++ = face << 2 | NewestCornerAt(place);
        tags[face] |= Mark;
        uint32_t next, edge;
        if (!links.Across(face, place >> 1, next, edge))
            return false;
        if (tags[next] & (kDone | Mark))
            return false;
        place = kWalkTable.next[place][edge];
        face = next;
        return true;
    }

    // One direction's walks: its way out, then at once its way back from the start triangle,
    // which only its own way out bounds; three of them side by side keep three triangles' links
    // on the way at a time.
    struct WalkLane
    {
        uint32_t face;
        uint32_t place;
        uint32_t* at;
        uint32_t* track;
        uint32_t outCount;
        bool going;
        bool back;

        template<uint8_t Mark, class Links>
        inline void Step(const Links& links, uint8_t* tags, const uint8_t* refs, uint32_t refBytes, uint32_t startFace, uint32_t backPlace)
        {
            going = StepWalk<Mark>(links, tags, refs, refBytes, face, place, at);
            if (!going & !back)
            {
                outCount = (uint32_t)(at - track);
                back = true;
                going = true;
                face = startFace;
                place = backPlace;
            }
        }
    };

    // Each direction starts from a pair of the triangle's corners (oldest, middle): (p, q), (r,
    // p), (q, r). The way back starts from the corners the way out put third and second: (r, q),
    // (q, p), (p, r).
    constexpr uint8_t kOutCorners[3][2] = { { 0, 1 }, { 2, 0 }, { 1, 2 } };
    constexpr uint8_t kBackCorners[3][2] = { { 2, 1 }, { 1, 0 }, { 0, 2 } };
    constexpr uint32_t OutPlace(int j) { return PlaceOf(kOutCorners[j][1], 3 - kOutCorners[j][0] - kOutCorners[j][1]); }
    constexpr uint32_t BackPlace(int j) { return PlaceOf(kBackCorners[j][1], 3 - kBackCorners[j][0] - kBackCorners[j][1]); }

    // Walks the three directions from face; each track gets the way out, then the way back.
    template<class Links>
    inline void WalkDirections(const Links& links, uint8_t* tags, uint32_t face, StripTracks& tracks, const uint8_t* refs, uint32_t refBytes,
        uint32_t* outCounts, uint32_t* backCounts)
    {
        WalkLane lane0{ face, OutPlace(0), tracks.track[0], tracks.track[0], 0, true, false };
        WalkLane lane1{ face, OutPlace(1), tracks.track[1], tracks.track[1], 0, true, false };
        WalkLane lane2{ face, OutPlace(2), tracks.track[2], tracks.track[2], 0, true, false };
        while (lane0.going | lane1.going | lane2.going)
        {
            if (lane0.going)
                lane0.Step<kDirectionMark>(links, tags, refs, refBytes, face, BackPlace(0));
            if (lane1.going)
                lane1.Step<(kDirectionMark >> 1)>(links, tags, refs, refBytes, face, BackPlace(1));
            if (lane2.going)
                lane2.Step<(kDirectionMark >> 2)>(links, tags, refs, refBytes, face, BackPlace(2));
        }
        const WalkLane* const lanes[3] = { &lane0, &lane1, &lane2 };
        for (int j = 0; j < 3; ++j)
        {
            outCounts[j] = lanes[j]->outCount;
            backCounts[j] = (uint32_t)(lanes[j]->at - lanes[j]->track) - lanes[j]->outCount;
        }
    }

    template<typename Index>
    inline uint32_t TrackedIndex(const Index* indices, uint32_t tracked)
    {
        return indices[(size_t)(tracked >> 2) * 3 + (tracked & 3)];
    }
}

template<typename Index>
void Striper::ComputeOverLinks(const Index* indices)
{
    const uint32_t faceCount = m_Links->triangleCount;
    // The neighbour counts serve as the per-triangle byte of Compute, the done flag and the walks'
    // marks above them, cleared from an earlier Compute.
    uint8_t* const state = m_Links->neighbourCounts;
    for (uint32_t i = 0; i < faceCount; ++i)
        state[i] &= 3;

    StripTracks tracks(faceCount);

    m_TotalLength = 0;
    if (m_Links->nearLinks)
    {
        const NearWalkLinks links{ m_Links->nearLinks };
        m_NbStrips = StartStripsByNeighbourCount(state, faceCount, [&](uint32_t face) { return ComputeBestStripOverLinks(indices, links, face, tracks, state); });
    }
    else
    {
        const WideWalkLinks links{ m_Links->links };
        m_NbStrips = StartStripsByNeighbourCount(state, faceCount, [&](uint32_t face) { return ComputeBestStripOverLinks(indices, links, face, tracks, state); });
    }
}

template<typename Index, class Links>
uint32_t Striper::ComputeBestStripOverLinks(const Index* indices, const Links& links, uint32_t face, StripTracks& tracks, uint8_t* tags)
{
    // A triangle with no neighbour left to take is a strip of its own, (r, p, q), as all three
    // directions would find: about a quarter of the strips on a grid of quads.
    const auto taken = [&links, tags, face](uint32_t edge)
    {
        uint32_t next, nextEdge;
        return !links.Across(face, edge, next, nextEdge) || (tags[next] & kDone) != 0;
    };
    if (taken(0) && taken(1) && taken(2))
    {
        tags[face] |= kDone;
        const Index* const refs = indices + (size_t)face * 3;
        uint32_t* at = ReserveJoined(3);
        JoinAt(at, refs[2], false);
        at[0] = refs[2];
        at[1] = refs[0];
        at[2] = refs[1];
        m_TotalLength = (uint32_t)(at + 3 - m_SingleStrip);
        return 1;
    }
    uint32_t outCounts[3];
    uint32_t backCounts[3];
    WalkDirections(links, tags, face, tracks, reinterpret_cast<const uint8_t*>(indices), sizeof(Index) * 3, outCounts, backCounts);

    int best = 0;
    for (int j = 1; j < 3; ++j)
        if (outCounts[j] + backCounts[j] > outCounts[best] + backCounts[best])
            best = j;

    const uint32_t out = outCounts[best];
    const uint32_t back = backCounts[best];
    const uint32_t* const track = tracks.track[best];
    for (int j = 0; j < 3; ++j)
        if (j != best)
            for (uint32_t i = 0, tracked = outCounts[j] + backCounts[j]; i < tracked; ++i)
                tags[tracks.track[j][i] >> 2] &= (uint8_t)~(kDirectionMark >> j);
    for (uint32_t i = 0, tracked = out + back; i < tracked; ++i)
        tags[track[i] >> 2] = (uint8_t)((tags[track[i] >> 2] & ~(kDirectionMark >> best)) | kDone);

    // As in ComputeBestStrip: the way out has first indices (its two start corners, then a
    // newest index per tracked triangle), the way back wayLength, starting with the out way's
    // third and second index. The strip is written straight onto the end of the single strip,
    // after the joint, which needs its first index.
    const uint32_t first = out + 2;
    const uint32_t wayLength = back + 2;
    const uint32_t length = first + wayLength - 3;
    const uint32_t wayStart0 = indices[(size_t)face * 3 + kBackCorners[best][0]];
    const uint32_t wayStart1 = indices[(size_t)face * 3 + kBackCorners[best][1]];
    const uint32_t* const wayTrack = track + out;
    const bool turned = (first & 1) && length > 4;
    const bool repeatFirst = turned && ((length - first) & 1);
    const uint32_t firstIndex = turned ? TrackedIndex(indices, wayTrack[back - 1]) : out > 1 ? TrackedIndex(indices, track[out - 1]) : wayStart0;
    uint32_t* at = ReserveJoined(length + 1);
    JoinAt(at, firstIndex, repeatFirst);
    if (!turned)
    {
        for (uint32_t i = out - 1; i >= 1; --i)
            *at++ = TrackedIndex(indices, track[i]);
        // A short strip whose way out is odd exchanges its second and third index.
        if (first & 1)
        {
            *at++ = wayStart0;
            *at++ = TrackedIndex(indices, wayTrack[0]);
            *at++ = wayStart1;
            for (uint32_t i = 1; i < back; ++i)
                *at++ = TrackedIndex(indices, wayTrack[i]);
        }
        else
        {
            *at++ = wayStart0;
            *at++ = wayStart1;
            for (uint32_t i = 0; i < back; ++i)
                *at++ = TrackedIndex(indices, wayTrack[i]);
        }
    }
    else
    {
        for (uint32_t i = back; i-- > 0;)
            *at++ = TrackedIndex(indices, wayTrack[i]);
        *at++ = wayStart1;
        *at++ = wayStart0;
        for (uint32_t i = 1; i < out; ++i)
            *at++ = TrackedIndex(indices, track[i]);
    }
    m_TotalLength = (uint32_t)(at - m_SingleStrip);
    return length - 2;
}
