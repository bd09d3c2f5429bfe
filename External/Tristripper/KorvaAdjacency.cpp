// Builds the triangle adjacency by grouping the edge records by their smaller vertex reference
// and matching equal edges within each group.
#include "External/Tristripper/KorvaAdjacency.h"

#include "External/Tristripper/KorvaWorkingBlock.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

namespace Korva
{
    namespace
    {
        // Edge k of a triangle as a key of its smaller and larger reference: edge 0 = {p, q},
        // 1 = {p, r}, 2 = {q, r}.
        inline uint64_t EdgeKey(const AdjTriangle& face, uint32_t k)
        {
            const uint32_t a = face.vertexReferences[k == 2 ? 1 : 0];
            const uint32_t b = face.vertexReferences[k == 0 ? 1 : 2];
            return a < b ? ((uint64_t)a << 32) | b : ((uint64_t)b << 32) | a;
        }

        inline uint32_t Smaller(uint64_t key) { return (uint32_t)(key >> 32); }

        // References below the group count are their own group, which keeps the groups in the
        // order of the mesh's vertices; larger ones are spread by a multiplicative hash.
        inline uint32_t EdgeGroup(uint32_t smaller, uint32_t groupBits)
        {
            return smaller < (1u << groupBits) ? smaller : (uint32_t)((smaller * 2654435761u) >> (32 - groupBits));
        }
        inline uint32_t Larger(uint64_t key) { return (uint32_t)key; }

        // Groups up to this size are paired by comparing every two records, which costs less
        // than sorting them.
        constexpr uint32_t kPairedWithoutSort = 12;
        // No edge has it: its smaller reference would be larger than its larger one.
        constexpr uint64_t kTakenKey = ~(uint64_t)0 - 1;

        // An edge with its references and where it lies: its triangle's number times four plus
        // its number there.
        struct KeyedEdge
        {
            uint64_t key;
            uint32_t edge;
        };

        // The number FindEdge gives the edge of this slot: the slot itself when the triangle's
        // three references differ, since then no other edge has the same two.
        inline uint8_t EdgeNumber(const AdjTriangle& face, uint32_t slot, uint32_t ref0, uint32_t ref1)
        {
            const uint32_t* refs = face.vertexReferences;
            if (refs[0] != refs[1] && refs[0] != refs[2] && refs[1] != refs[2])
                return (uint8_t)slot;
            return face.FindEdge(ref0, ref1);
        }

        // Groups are small (the edges that start at one vertex), so insertion sort serves all
        // but a vertex that many triangles share.
        void SortByKey(KeyedEdge* first, KeyedEdge* last)
        {
            if (last - first > 32)
            {
                std::sort(first, last, [](const KeyedEdge& a, const KeyedEdge& b) { return a.key < b.key; });
                return;
            }
            for (KeyedEdge* i = first + 1; i < last; ++i)
            {
                const KeyedEdge moved = *i;
                KeyedEdge* j = i;
                for (; j > first && j[-1].key > moved.key; --j)
                    *j = j[-1];
                *j = moved;
            }
        }
    }

    Adjacencies::Adjacencies(const uint16_t* indices16, const uint32_t* indices32, int triangleCount)
    {
        Init(indices16, indices32, triangleCount);
    }

    Adjacencies::~Adjacencies()
    {
        Free();
    }

    void Adjacencies::Free()
    {
        FreeWorkingBlock(m_GroupStarts);
        FreeWorkingBlock(m_Faces);
        m_GroupStarts = nullptr;
        m_Faces = nullptr;
        m_NbEdges = m_CurrentNbFaces = m_NbFaces = 0;
        m_GroupBits = 0;
        m_EdgeScratch = nullptr;
    }

    bool Adjacencies::Init(const uint16_t* indices16, const uint32_t* indices32, int triangleCount, uint32_t* edgeScratch)
    {
        Free();
        // No whole triangle means nothing to link, and the links name at most 2^30 - 1 triangles.
        if (triangleCount <= 0 || (uint32_t)triangleCount > kMaxAdjacencyTriangles || (!indices16 && !indices32))
            return false;

        m_NbFaces = (uint32_t)triangleCount;
        m_EdgeScratch = edgeScratch;
        // About a group per vertex of a closed mesh or a grid, which has half as many vertices
        // as triangles: the counts stay small enough to sit in cache while the edges are placed.
        m_GroupBits = 1;
        while (m_GroupBits < 30 && (1u << m_GroupBits) < (m_NbFaces + 1) / 2)
            ++m_GroupBits;
        m_Faces = static_cast<AdjTriangle*>(AllocateWorkingBlock(sizeof(AdjTriangle) * m_NbFaces));
        const size_t groupStartsSize = sizeof(uint32_t) * (((size_t)1 << m_GroupBits) + 1);
        m_GroupStarts = static_cast<uint32_t*>(AllocateWorkingBlock(groupStartsSize));
        std::memset(m_GroupStarts, 0, groupStartsSize);
        if (indices16)
            AddTriangles(indices16);
        else
            AddTriangles(indices32);
        return CreateDatabase();
    }

    // AddTriangle for every triangle, in a loop that keeps its counts and arrays in locals: the
    // stores through the members could change the members themselves, so each edge would load
    // them again and wait for the count it stored just before.
    template<typename Index>
    void Adjacencies::AddTriangles(const Index* indices)
    {
        AdjTriangle* const faces = m_Faces;
        uint32_t* const counts = m_GroupStarts + 1;
        const uint32_t groupBits = m_GroupBits;
        const uint32_t faceCount = m_NbFaces;
        for (uint32_t i = 0; i < faceCount; ++i)
        {
            const uint32_t ref0 = indices[i * 3], ref1 = indices[i * 3 + 1], ref2 = indices[i * 3 + 2];
            AdjTriangle& face = faces[i];
            face.vertexReferences[0] = ref0;
            face.vertexReferences[1] = ref1;
            face.vertexReferences[2] = ref2;
            face.adjacentTriangles[0] = face.adjacentTriangles[1] = face.adjacentTriangles[2] = kNoAdjacency;
            ++counts[EdgeGroup(ref0 < ref1 ? ref0 : ref1, groupBits)];
            ++counts[EdgeGroup(ref0 < ref2 ? ref0 : ref2, groupBits)];
            ++counts[EdgeGroup(ref1 < ref2 ? ref1 : ref2, groupBits)];
        }
        m_CurrentNbFaces = faceCount;
        m_NbEdges = faceCount * 3;
    }

    uint32_t Adjacencies::GroupOf(uint32_t smaller) const
    {
        return EdgeGroup(smaller, m_GroupBits);
    }

    bool Adjacencies::AddTriangle(uint32_t ref0, uint32_t ref1, uint32_t ref2)
    {
        AdjTriangle& face = m_Faces[m_CurrentNbFaces];
        face.vertexReferences[0] = ref0;
        face.vertexReferences[1] = ref1;
        face.vertexReferences[2] = ref2;
        face.adjacentTriangles[0] = face.adjacentTriangles[1] = face.adjacentTriangles[2] = kNoAdjacency;

        AddEdge(ref0 < ref1 ? ref0 : ref1, ref0 < ref1 ? ref1 : ref0, m_CurrentNbFaces);
        AddEdge(ref0 < ref2 ? ref0 : ref2, ref0 < ref2 ? ref2 : ref0, m_CurrentNbFaces);
        AddEdge(ref1 < ref2 ? ref1 : ref2, ref1 < ref2 ? ref2 : ref1, m_CurrentNbFaces);
        m_CurrentNbFaces++;
        return true;
    }

    bool Adjacencies::AddEdge(uint32_t ref0, uint32_t, uint32_t)
    {
        // Counted one place on, so that the prefix sums give each group's start. The edge
        // itself is read again from its triangle: a record of it would triple the memory.
        ++m_GroupStarts[GroupOf(ref0) + 1];
        m_NbEdges++;
        return true;
    }

    // Inline: the build links every shared edge through it.
    inline bool Adjacencies::UpdateLink(uint32_t firstEdge, uint32_t secondEdge, uint32_t ref0, uint32_t ref1)
    {
        const uint32_t firstTriangle = firstEdge >> 2, secondTriangle = secondEdge >> 2;
        AdjTriangle& first = m_Faces[firstTriangle];
        AdjTriangle& second = m_Faces[secondTriangle];
        const uint8_t firstNumber = EdgeNumber(first, firstEdge & 3, ref0, ref1);
        const uint8_t secondNumber = EdgeNumber(second, secondEdge & 3, ref0, ref1);
        if (firstNumber == 0xFF || secondNumber == 0xFF)
            return false;
        first.adjacentTriangles[firstNumber] = secondTriangle | ((uint32_t)secondNumber << 30);
        second.adjacentTriangles[secondNumber] = firstTriangle | ((uint32_t)firstNumber << 30);
        return true;
    }

    bool Adjacencies::CreateDatabase()
    {
        if (m_NbEdges == 0)
            return false;

        // Equal edges have equal smaller references, so they meet in one group: a counting sort
        // by group brings them together in two passes over the triangles, where sorting every
        // edge by both references scattered reads over the whole edge list, pass after pass.
        // An edge is placed as its triangle's number times four plus its number there.
        const uint32_t groupCount = 1u << m_GroupBits;
        for (uint32_t group = 0; group < groupCount; ++group)
            m_GroupStarts[group + 1] += m_GroupStarts[group];
        uint32_t* grouped = m_EdgeScratch ? m_EdgeScratch : static_cast<uint32_t*>(AllocateWorkingBlock(sizeof(uint32_t) * m_NbEdges));
        // Each group's cursor is its start until its edges are placed, then its end. The loops
        // work on locals: their stores could otherwise change any member of the same type.
        uint32_t* cursors = m_GroupStarts;
        const AdjTriangle* const faces = m_Faces;
        const uint32_t faceCount = m_NbFaces;
        const uint32_t groupBits = m_GroupBits;
        for (uint32_t triangle = 0; triangle < faceCount; ++triangle)
            for (uint32_t k = 0; k < 3; ++k)
                grouped[cursors[EdgeGroup(Smaller(EdgeKey(faces[triangle], k)), groupBits)]++] = triangle << 2 | k;

        // Within a group, a run of equal (smaller, larger) pairs is one edge's triangles: two are
        // linked, a third fails the whole build. Each edge sets only its own links, so the order
        // of the runs does not matter.
        bool success = true;
        KeyedEdge local[64];
        KeyedEdge* keyed = local;
        size_t keyedCapacity = sizeof(local) / sizeof(local[0]);
        uint32_t groupStart = 0;
        for (uint32_t group = 0; group < groupCount && success; ++group)
        {
            const uint32_t groupEnd = cursors[group];
            const uint32_t size = groupEnd - groupStart;
            // Most groups hold no pair, or exactly one: neither needs the sort.
            if (size < 2)
            {
                groupStart = groupEnd;
                continue;
            }
            if (size == 2)
            {
                const uint32_t firstEdge = grouped[groupStart], secondEdge = grouped[groupStart + 1];
                const uint64_t key = EdgeKey(faces[firstEdge >> 2], firstEdge & 3);
                if (key == EdgeKey(faces[secondEdge >> 2], secondEdge & 3) && !UpdateLink(firstEdge, secondEdge, Smaller(key), Larger(key)))
                    success = false;
                groupStart = groupEnd;
                continue;
            }
            if (size > keyedCapacity)
            {
                if (keyed != local)
                    KORVA_FREE(kMemGeometry, keyed);
                keyed = static_cast<KeyedEdge*>(KORVA_MALLOC(kMemGeometry, sizeof(KeyedEdge) * size));
                keyedCapacity = size;
            }
            for (uint32_t i = 0; i < size; ++i)
            {
                const uint32_t edge = grouped[groupStart + i];
                keyed[i] = KeyedEdge{ EdgeKey(faces[edge >> 2], edge & 3), edge };
            }
            if (size <= kPairedWithoutSort)
            {
                // Each edge's first record takes the one equal record after it; a second one is a
                // third triangle on the edge. Taken records are cleared to a key no edge has.
                for (uint32_t i = 0; i + 1 < size && success; ++i)
                {
                    const uint64_t key = keyed[i].key;
                    if (key == kTakenKey)
                        continue;
                    uint32_t partner = 0;
                    for (uint32_t j = i + 1; j < size; ++j)
                    {
                        if (keyed[j].key != key)
                            continue;
                        if (partner != 0)
                            success = false;
                        partner = j;
                        keyed[j].key = kTakenKey;
                    }
                    if (partner != 0 && success && !UpdateLink(keyed[i].edge, keyed[partner].edge, Smaller(key), Larger(key)))
                        success = false;
                }
                groupStart = groupEnd;
                continue;
            }
            SortByKey(keyed, keyed + size);
            for (uint32_t run = 0; run < size && success;)
            {
                uint32_t runEnd = run + 1;
                while (runEnd < size && keyed[runEnd].key == keyed[run].key)
                    ++runEnd;
                if (runEnd - run > 2)
                    success = false;
                else if (runEnd - run == 2 && !UpdateLink(keyed[run].edge, keyed[run + 1].edge, Smaller(keyed[run].key), Larger(keyed[run].key)))
                    success = false;
                run = runEnd;
            }
            groupStart = groupEnd;
        }

        if (keyed != local)
            KORVA_FREE(kMemGeometry, keyed);
        if (grouped != m_EdgeScratch)
            FreeWorkingBlock(grouped);
        m_EdgeScratch = nullptr;
        FreeWorkingBlock(m_GroupStarts);
        m_GroupStarts = nullptr;
        return success;
    }
}
