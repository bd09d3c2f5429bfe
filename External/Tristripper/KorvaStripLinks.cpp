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

        // Edge k's corners: 0 = {0, 1}, 1 = {0, 2}, 2 = {1, 2}.
        inline uint32_t LowerCorner(uint32_t edge) { return edge >> 1; }
        inline uint32_t HigherCorner(uint32_t edge) { return edge == 0 ? 1 : 2; }

        // The record's edge runs from its smaller to its larger reference along its triangle's
        // winding (p→q, r→p, q→r): for edge 1 the winding runs from the higher corner down.
        inline bool RunsUpward(uint32_t record) { return ((record & 1) != 0) != (((record >> 1) & 3) == 1); }

        template<typename Index>
        inline uint32_t LargerReference(const Index* indices, uint32_t record)
        {
            const uint32_t edge = (record >> 1) & 3;
            const uint32_t corner = (record & 1) ? HigherCorner(edge) : LowerCorner(edge);
            return indices[(size_t)(record >> 3) * 3 + corner];
        }

        struct Linker
        {
            uint32_t* links;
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
                links[(size_t)firstTriangle * 3 + firstEdge] = secondTriangle | secondEdge << 30;
                links[(size_t)secondTriangle * 3 + secondEdge] = firstTriangle | firstEdge << 30;
            }
        };

        // Bit j set where lanes[j] equals value, over kPairedByComparing lanes.
        inline uint32_t EqualLanes(const uint32_t* lanes, uint32_t value)
        {
#if defined(__SSE2__)
            static_assert(kPairedByComparing == 8, "two vectors of four lanes");
            const __m128i wanted = _mm_set1_epi32((int)value);
            const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes)), wanted);
            const __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 4)), wanted);
            return (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(low)) | (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(high)) << 4;
#else
            uint32_t equal = 0;
            for (uint32_t j = 0; j < kPairedByComparing; ++j)
                equal |= (uint32_t)(lanes[j] == value) << j;
            return equal;
#endif
        }

        struct KeyedRecord
        {
            uint32_t larger;
            uint32_t record;
        };

        // Pairs the records of one group; false when three share a larger reference.
        template<typename Index>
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
                // Unused lanes hold values no reference reaches (they stay below 2^31), so that
                // every record is compared with all lanes at once, without a loop that ends where
                // the group does.
                uint32_t larger[kPairedByComparing];
                for (uint32_t i = 0; i < kPairedByComparing; ++i)
                    larger[i] = ~i;
                for (uint32_t i = 0; i < size; ++i)
                    larger[i] = LargerReference(indices, records[i]);
                // Each record takes the one later record equal to it as its partner; a second one
                // is a third triangle on the edge.
                for (uint32_t i = 0; i + 1 < size; ++i)
                {
                    const uint32_t later = EqualLanes(larger, larger[i]) & (~0u << (i + 1));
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

        template<typename Index>
        StripLinksBuild BuildLinks(const Index* indices, uint32_t triangleCount, uint32_t* records, StripLinks& out)
        {
            // First pass: every triangle has three different references, and the largest one.
            uint32_t largest = 0;
            bool distinct = true;
            for (size_t i = 0, end = (size_t)triangleCount * 3; i < end; i += 3)
            {
                const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
                distinct &= (a != b) & (a != c) & (b != c);
                largest = std::max(largest, std::max(a, std::max(b, c)));
            }
            if (!distinct || largest >= triangleCount * kReferencesPerTriangle + kReferenceSlack)
                return StripLinksBuild::kNotSuited;

            // Each group's edge count one place on, so that the prefix sums give its start.
            const uint32_t groupCount = largest + 1;
            uint32_t* const starts = static_cast<uint32_t*>(AllocateWorkingBlock(sizeof(uint32_t) * ((size_t)groupCount + 1)));
            std::memset(starts, 0, sizeof(uint32_t) * ((size_t)groupCount + 1));
            for (size_t i = 0, end = (size_t)triangleCount * 3; i < end; i += 3)
            {
                const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
                ++starts[std::min(a, b) + 1];
                ++starts[std::min(a, c) + 1];
                ++starts[std::min(b, c) + 1];
            }
            for (uint32_t group = 0; group < groupCount; ++group)
                starts[group + 1] += starts[group];
            // Each cursor moves from its group's start to its end, which is the next one's start.
            // The same pass clears the links and counts, while it has the triangle at hand.
            uint32_t* const cursors = starts;
            uint32_t* const links = out.links;
            uint8_t* const counts = out.neighbourCounts;
            for (uint32_t t = 0; t < triangleCount; ++t)
            {
                links[(size_t)t * 3] = links[(size_t)t * 3 + 1] = links[(size_t)t * 3 + 2] = kNoAdjacency;
                counts[t] = 0;
                const uint32_t a = indices[(size_t)t * 3], b = indices[(size_t)t * 3 + 1], c = indices[(size_t)t * 3 + 2];
                const uint32_t base = t << 3;
                records[cursors[std::min(a, b)]++] = base | 0u << 1 | (b > a);
                records[cursors[std::min(a, c)]++] = base | 1u << 1 | (c > a);
                records[cursors[std::min(b, c)]++] = base | 2u << 1 | (c > b);
            }

            const Linker linker{ out.links, out.neighbourCounts };
            KeyedRecord* keyed = nullptr;
            uint32_t keyedCapacity = 0;
            bool manifold = true;
            uint32_t groupStart = 0;
            for (uint32_t group = 0; group < groupCount && manifold; ++group)
            {
                const uint32_t groupEnd = cursors[group];
                if (groupEnd - groupStart >= 2)
                    manifold = PairGroup(indices, records + groupStart, groupEnd - groupStart, linker, keyed, keyedCapacity);
                groupStart = groupEnd;
            }
            KORVA_FREE(kMemGeometry, keyed);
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
        // The counts share the links' block.
        FreeWorkingBlock(links);
        links = nullptr;
        neighbourCounts = nullptr;
        triangleCount = 0;
    }

    StripLinksBuild StripLinks::Build(const uint16_t* indices16, const uint32_t* indices32, uint32_t triangles, uint32_t* edgeScratch)
    {
        Free();
        if (triangles == 0 || triangles > kMaxStripLinkTriangles || (!indices16 && !indices32))
            return StripLinksBuild::kNotSuited;
        links = static_cast<uint32_t*>(AllocateWorkingBlock((sizeof(uint32_t) * 3 + 1) * (size_t)triangles));
        neighbourCounts = reinterpret_cast<uint8_t*>(links + (size_t)triangles * 3);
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
