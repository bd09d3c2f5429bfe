// Builds the strip walk's links by a counting sort of the edges by their smaller reference, a
// group per vertex, and pairing equal larger references within each group.
#include "External/Tristripper/KorvaStripLinks.h"

#include "External/Tristripper/KorvaAdjacency.h"
#include "External/Tristripper/KorvaWorkingBlock.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Korva
{
    namespace
    {
        // An edge record: its triangle times eight, its number times two, and whether its larger
        // reference sits at the higher of its two corners. Triangles stay below 2^29.
        constexpr uint32_t kMaxStripLinkTriangles = (1u << 29) - 1;
        // The groups are counted per reference: references past this many per triangle would
        // make the counts outweigh the mesh.
        constexpr uint64_t kReferencesPerTriangle = 3;
        constexpr uint64_t kReferenceSlack = 1024;
        // Groups up to this size (most: a vertex of a grid starts three or four edges, each on two
        // triangles) are paired by comparing every two records.
        constexpr uint32_t kPairedByComparing = 8;

        // The record's edge runs from its smaller to its larger reference along its triangle's
        // winding (p→q, r→p, q→r): for edge 1 the winding runs from the higher corner down.
        inline bool RunsUpward(uint32_t record) { return ((record & 1) != 0) != (((record >> 1) & 3) == 1); }

        // The corner of a record's larger reference, two bits per (edge * 2 + at the higher
        // corner), edge k's corners being 0 = {0, 1}, 1 = {0, 2}, 2 = {1, 2}: looked up rather
        // than chosen, as the choice follows the data and a branch on it misses every other record.
        constexpr uint32_t kLargerCorners = 0u | 1u << 2 | 0u << 4 | 2u << 6 | 1u << 8 | 2u << 10;

        template<typename Index>
        inline uint32_t LargerReference(const Index* indices, uint32_t record)
        {
            const uint32_t corner = (kLargerCorners >> ((record & 7) * 2)) & 3;
            return indices[(size_t)(record >> 3) * 3 + corner];
        }

        // The two forms the links are written in: Link links a triangle's edge to the neighbour's.
        struct NearForm
        {
            uint64_t* words;
            // Set when a neighbour lies too far for a near link.
            bool* far;

            inline void Link(uint32_t from, uint32_t fromEdge, uint32_t to, uint32_t toEdge) const
            {
                const int64_t distance = (int64_t)to - (int64_t)from;
                if (distance >= kNearLinkReach || distance < -kNearLinkReach)
                {
                    *far = true;
                    return;
                }
                const uint64_t field = (((uint32_t)distance & ((1u << (kNearLinkBits - 2)) - 1)) << 2) | toEdge;
                words[from] |= field << (fromEdge * kNearLinkBits);
            }
        };

        struct WideForm
        {
            uint32_t* links;

            inline void Link(uint32_t from, uint32_t fromEdge, uint32_t to, uint32_t toEdge) const
            {
                links[(size_t)from * 3 + fromEdge] = to | toEdge << 30;
            }
        };

        template<class Form>
        struct Linker
        {
            Form form;
            uint8_t* counts;

            // Both triangles count the neighbour; only a neighbour that runs the edge the other
            // way, keeping the strip's winding, is linked.
            inline void Pair(uint32_t first, uint32_t second) const
            {
                const uint32_t firstTriangle = first >> 3, secondTriangle = second >> 3;
                const uint32_t firstEdge = (first >> 1) & 3, secondEdge = (second >> 1) & 3;
                ++counts[firstTriangle];
                ++counts[secondTriangle];
                if (RunsUpward(first) == RunsUpward(second))
                    return;
                form.Link(firstTriangle, firstEdge, secondTriangle, secondEdge);
                form.Link(secondTriangle, secondEdge, firstTriangle, firstEdge);
            }
        };

        // The larger references of a group of at most kPairedByComparing records, in lanes; unused
        // lanes hold values no reference reaches (they stay below 2^31). The vectors are built from
        // registers: a vector read of lanes just stored one by one cannot be served from those
        // stores and waits for them.
        struct GroupLanes
        {
            uint32_t larger[kPairedByComparing];
#if defined(__SSE2__)
            __m128i low, high;
#endif
            template<typename Index>
            void Load(const Index* indices, const uint32_t* records, uint32_t size)
            {
#pragma GCC unroll 8
                for (uint32_t i = 0; i < kPairedByComparing; ++i)
                {
                    // Lanes past the group read its first record, so that nothing past it is read.
                    const uint32_t reference = LargerReference(indices, *(i < size ? records + i : records));
                    larger[i] = i < size ? reference : ~i;
                }
#if defined(__SSE2__)
                low = _mm_setr_epi32((int)larger[0], (int)larger[1], (int)larger[2], (int)larger[3]);
                high = _mm_setr_epi32((int)larger[4], (int)larger[5], (int)larger[6], (int)larger[7]);
#endif
            }

            // Bit j set where lane j equals value.
            uint32_t Equal(uint32_t value) const
            {
#if defined(__SSE2__)
                static_assert(kPairedByComparing == 8, "two vectors of four lanes");
                const __m128i wanted = _mm_set1_epi32((int)value);
                return (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, wanted)))
                    | (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(high, wanted))) << 4;
#else
                uint32_t equal = 0;
                for (uint32_t j = 0; j < kPairedByComparing; ++j)
                    equal |= (uint32_t)(larger[j] == value) << j;
                return equal;
#endif
            }
        };

        struct KeyedRecord
        {
            uint32_t larger;
            uint32_t record;
        };

        // Pairs the records of one group; false when three share a larger reference.
        template<typename Index, class Linker>
        bool PairGroup(const Index* indices, const uint32_t* records, uint32_t size, const Linker& linker, KeyedRecord*& keyed, uint32_t& keyedCapacity)
        {
            if (size == 2)
            {
                if (LargerReference(indices, records[0]) == LargerReference(indices, records[1]))
                    linker.Pair(records[0], records[1]);
                return true;
            }
            if (size <= kPairedByComparing)
            {
                // Every record is compared with all lanes at once, without a loop that ends where
                // the group does.
                GroupLanes lanes;
                lanes.Load(indices, records, size);
                // Each record takes the one later record equal to it as its partner; a second one
                // is a third triangle on the edge.
                for (uint32_t i = 0; i + 1 < size; ++i)
                {
                    const uint32_t later = lanes.Equal(lanes.larger[i]) & (~0u << (i + 1));
                    if (later == 0)
                        continue;
                    if (later & (later - 1))
                        return false;
                    linker.Pair(records[i], records[__builtin_ctz(later)]);
                }
                return true;
            }
            if (size > keyedCapacity)
            {
                KORVA_FREE(kMemGeometry, keyed);
                keyed = static_cast<KeyedRecord*>(KORVA_MALLOC(kMemGeometry, sizeof(KeyedRecord) * size));
                keyedCapacity = size;
            }
            for (uint32_t i = 0; i < size; ++i)
                keyed[i] = KeyedRecord{ LargerReference(indices, records[i]), records[i] };
            std::sort(keyed, keyed + size, [](const KeyedRecord& a, const KeyedRecord& b) { return a.larger < b.larger; });
            for (uint32_t run = 0; run < size;)
            {
                uint32_t runEnd = run + 1;
                while (runEnd < size && keyed[runEnd].larger == keyed[run].larger)
                    ++runEnd;
                if (runEnd - run > 2)
                    return false;
                if (runEnd - run == 2)
                    linker.Pair(keyed[run].record, keyed[run + 1].record);
                run = runEnd;
            }
            return true;
        }

        // Pairs every group's records (ends[g] is where group g ends); false when three triangles
        // share an edge. Stops early once *stop is set.
        template<typename Index, class Linker>
        bool PairGroups(const Index* indices, const uint32_t* records, const uint32_t* ends, uint32_t groupCount, const Linker& linker, const bool* stop)
        {
            KeyedRecord* keyed = nullptr;
            uint32_t keyedCapacity = 0;
            bool manifold = true;
            uint32_t groupStart = 0;
            for (uint32_t group = 0; group < groupCount && manifold && !*stop; ++group)
            {
                const uint32_t groupEnd = ends[group];
                if (groupEnd - groupStart >= 2)
                    manifold = PairGroup(indices, records + groupStart, groupEnd - groupStart, linker, keyed, keyedCapacity);
                groupStart = groupEnd;
            }
            KORVA_FREE(kMemGeometry, keyed);
            return manifold;
        }

        template<typename Index>
        StripLinksBuild BuildLinks(const Index* indices, uint32_t triangleCount, uint32_t* records, StripLinks& out)
        {
            // First pass: every triangle has three different references in the range the groups
            // serve, and each group's edge count one place on, so that the prefix sums give its
            // start. The counts start with room for a little more than a vertex per two triangles,
            // as most meshes have, and grow where the references reach further.
            const uint64_t referenceBound = triangleCount * kReferencesPerTriangle + kReferenceSlack;
            size_t countCapacity = (size_t)std::min<uint64_t>(referenceBound, triangleCount / 2 + triangleCount / 16 + kReferenceSlack);
            uint32_t* starts = static_cast<uint32_t*>(AllocateWorkingBlock(sizeof(uint32_t) * (countCapacity + 1)));
            std::memset(starts, 0, sizeof(uint32_t) * (countCapacity + 1));
            uint32_t largest = 0;
            bool distinct = true;
            for (size_t i = 0, end = (size_t)triangleCount * 3; i < end; i += 3)
            {
                const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
                distinct &= (a != b) & (a != c) & (b != c);
                const uint32_t high = std::max(a, std::max(b, c));
                if (high >= countCapacity)
                {
                    if (high >= referenceBound)
                    {
                        FreeWorkingBlock(starts);
                        return StripLinksBuild::kNotSuited;
                    }
                    const size_t grown = (size_t)std::min<uint64_t>(referenceBound, std::max<size_t>(countCapacity * 2, (size_t)high + 1));
                    starts = static_cast<uint32_t*>(ReallocateWorkingBlock(starts, sizeof(uint32_t) * (grown + 1)));
                    std::memset(starts + countCapacity + 1, 0, sizeof(uint32_t) * (grown - countCapacity));
                    countCapacity = grown;
                }
                largest = std::max(largest, high);
                // The smallest reference starts two of the three edges, the middle one the third;
                // two counts, not three increments of which two would wait on each other.
                const uint32_t low = std::min(a, std::min(b, c));
                starts[low + 1] += 2;
                ++starts[(a ^ b ^ c ^ low ^ high) + 1];
            }
            if (!distinct)
            {
                FreeWorkingBlock(starts);
                return StripLinksBuild::kNotSuited;
            }
            const uint32_t groupCount = largest + 1;
            for (uint32_t group = 0; group < groupCount; ++group)
                starts[group + 1] += starts[group];
            // Each cursor moves from its group's start to its end, which is the next one's start.
            // The same pass clears the links and counts, while it has the triangle at hand.
            uint32_t* const cursors = starts;
            uint64_t* const nearLinks = out.nearLinks;
            uint8_t* const counts = out.neighbourCounts;
            for (uint32_t t = 0; t < triangleCount; ++t)
            {
                nearLinks[t] = 0;
                counts[t] = 0;
                const uint32_t a = indices[(size_t)t * 3], b = indices[(size_t)t * 3 + 1], c = indices[(size_t)t * 3 + 2];
                const uint32_t base = t << 3;
                const uint32_t edgeRecords[3] = { base | 0u << 1 | (b > a), base | 1u << 1 | (c > a), base | 2u << 1 | (c > b) };
                // As counted: the smallest corner's group takes the two edges at it, the middle
                // corner's the edge opposite the smallest corner (edge 2 - corner).
                const uint32_t lowCorner = a < b ? (a < c ? 0 : 2) : (b < c ? 1 : 2);
                const uint32_t low = lowCorner == 0 ? a : lowCorner == 1 ? b : c;
                const uint32_t high = std::max(a, std::max(b, c));
                const uint32_t lowAt = cursors[low];
                records[lowAt] = edgeRecords[lowCorner >> 1];
                records[lowAt + 1] = edgeRecords[1 + (lowCorner != 0)];
                cursors[low] = lowAt + 2;
                records[cursors[a ^ b ^ c ^ low ^ high]++] = edgeRecords[2 - lowCorner];
            }

            bool far = false;
            const Linker<NearForm> nearLinker{ NearForm{ out.nearLinks, &far }, out.neighbourCounts };
            bool manifold = PairGroups(indices, records, cursors, groupCount, nearLinker, &far);
            if (manifold && far)
            {
                // A neighbour too far for a near link: the same groups again, into wide links.
                out.nearLinks = nullptr;
                out.links = static_cast<uint32_t*>(AllocateWorkingBlock(sizeof(uint32_t) * 3 * (size_t)triangleCount));
                std::memset(out.links, 0xFF, sizeof(uint32_t) * 3 * (size_t)triangleCount);
                std::memset(counts, 0, triangleCount);
                const bool never = false;
                const Linker<WideForm> wideLinker{ WideForm{ out.links }, counts };
                manifold = PairGroups(indices, records, cursors, groupCount, wideLinker, &never);
            }
            FreeWorkingBlock(starts);
            return manifold ? StripLinksBuild::kBuilt : StripLinksBuild::kNonManifold;
        }
    }

    StripLinks::~StripLinks()
    {
        Free();
    }

    void StripLinks::Free()
    {
        // The near links share the counts' block.
        FreeWorkingBlock(neighbourCounts);
        FreeWorkingBlock(links);
        nearLinks = nullptr;
        links = nullptr;
        neighbourCounts = nullptr;
        triangleCount = 0;
    }

    uint32_t StripLinks::Link(uint32_t triangle, uint32_t edge) const
    {
        if (!nearLinks)
            return links[(size_t)triangle * 3 + edge];
        const uint32_t field = NearLinkField(nearLinks[triangle], edge);
        return field == 0 ? kNoAdjacency : NearLinkTriangle(triangle, field) | (field & 3) << 30;
    }

    StripLinksBuild StripLinks::Build(const uint16_t* indices16, const uint32_t* indices32, uint32_t triangles, uint32_t* edgeScratch)
    {
        Free();
        if (triangles == 0 || triangles > kMaxStripLinkTriangles || (!indices16 && !indices32))
            return StripLinksBuild::kNotSuited;
        // The counts first, then the near links from the next multiple of eight bytes.
        const size_t countBytes = ((size_t)triangles + 7) & ~(size_t)7;
        neighbourCounts = static_cast<uint8_t*>(AllocateWorkingBlock(countBytes + sizeof(uint64_t) * (size_t)triangles));
        nearLinks = reinterpret_cast<uint64_t*>(neighbourCounts + countBytes);
        triangleCount = triangles;
        uint32_t* records = edgeScratch ? edgeScratch : static_cast<uint32_t*>(AllocateWorkingBlock(sizeof(uint32_t) * 3 * (size_t)triangles));
        const StripLinksBuild result = indices16 ? BuildLinks(indices16, triangles, records, *this) : BuildLinks(indices32, triangles, records, *this);
        if (records != edgeScratch)
            FreeWorkingBlock(records);
        if (result != StripLinksBuild::kBuilt)
            Free();
        return result;
    }
}
