// Builds the strip walk's links by a counting sort of the edges by their smaller reference, a
// group per vertex, and pairing equal larger references within each group.
#include "External/Tristripper/KorvaStripLinks.h"

#include "External/Tristripper/KorvaAdjacency.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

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
        // Groups up to this size are paired by comparing every two records.
        constexpr uint32_t kPairedByComparing = 16;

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
                uint32_t larger[kPairedByComparing];
                for (uint32_t i = 0; i < size; ++i)
                    larger[i] = LargerReference(indices, records[i]);
                // Each record counts the later ones equal to it: one is its partner, two a third
                // triangle on the edge. The counting has no branch, as which records match follows
                // the mesh.
                for (uint32_t i = 0; i + 1 < size; ++i)
                {
                    uint32_t matches = 0, partner = 0;
                    for (uint32_t j = i + 1; j < size; ++j)
                    {
                        const bool equal = larger[j] == larger[i];
                        matches += equal;
                        partner = equal ? j : partner;
                    }
                    if (matches > 1)
                        return false;
                    if (matches == 1)
                        linker.Pair(records[i], records[partner]);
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
            uint32_t* const starts = static_cast<uint32_t*>(KORVA_CALLOC(kMemGeometry, (size_t)groupCount + 1, sizeof(uint32_t)));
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
            uint32_t* const cursors = starts;
            for (uint32_t t = 0; t < triangleCount; ++t)
            {
                const uint32_t a = indices[(size_t)t * 3], b = indices[(size_t)t * 3 + 1], c = indices[(size_t)t * 3 + 2];
                const uint32_t base = t << 3;
                records[cursors[std::min(a, b)]++] = base | 0u << 1 | (b > a);
                records[cursors[std::min(a, c)]++] = base | 1u << 1 | (c > a);
                records[cursors[std::min(b, c)]++] = base | 2u << 1 | (c > b);
            }

            std::memset(out.links, 0xFF, sizeof(uint32_t) * (size_t)triangleCount * 3);
            std::memset(out.neighbourCounts, 0, triangleCount);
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
            KORVA_FREE(kMemGeometry, starts);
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
        KORVA_FREE(kMemGeometry, links);
        links = nullptr;
        neighbourCounts = nullptr;
        triangleCount = 0;
    }

    StripLinksBuild StripLinks::Build(const uint16_t* indices16, const uint32_t* indices32, uint32_t triangles, uint32_t* edgeScratch)
    {
        Free();
        if (triangles == 0 || triangles > kMaxStripLinkTriangles || (!indices16 && !indices32))
            return StripLinksBuild::kNotSuited;
        links = static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, (sizeof(uint32_t) * 3 + 1) * (size_t)triangles));
        neighbourCounts = reinterpret_cast<uint8_t*>(links + (size_t)triangles * 3);
        triangleCount = triangles;
        uint32_t* records = edgeScratch ? edgeScratch : static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, sizeof(uint32_t) * 3 * (size_t)triangles));
        const StripLinksBuild result = indices16 ? BuildLinks(indices16, triangles, records, *this) : BuildLinks(indices32, triangles, records, *this);
        if (records != edgeScratch)
            KORVA_FREE(kMemGeometry, records);
        if (result != StripLinksBuild::kBuilt)
            Free();
        return result;
    }
}
