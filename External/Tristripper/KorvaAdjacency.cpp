// Builds the triangle adjacency by sorting every edge record by its two vertex references.
#include "External/Tristripper/KorvaAdjacency.h"

#include "External/Tristripper/KorvaRevisitedRadix.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace Korva
{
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
        KORVA_FREE(kMemGeometry, m_Edges);
        KORVA_FREE(kMemGeometry, m_Faces);
        m_Edges = nullptr;
        m_Faces = nullptr;
        m_NbEdges = m_CurrentNbFaces = m_NbFaces = 0;
    }

    bool Adjacencies::Init(const uint16_t* indices16, const uint32_t* indices32, int triangleCount)
    {
        Free();
        // No whole triangle means nothing to link, and the links name at most 2^30 - 1 triangles.
        if (triangleCount <= 0 || (uint32_t)triangleCount > kMaxAdjacencyTriangles || (!indices16 && !indices32))
            return false;

        m_NbFaces = (uint32_t)triangleCount;
        m_Faces = static_cast<AdjTriangle*>(KORVA_MALLOC(kMemGeometry, sizeof(AdjTriangle) * m_NbFaces));
        m_Edges = static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, sizeof(uint32_t) * m_NbFaces * 9));
        for (uint32_t i = 0; i < m_NbFaces; ++i)
        {
            if (indices16)
                AddTriangle(indices16[i * 3], indices16[i * 3 + 1], indices16[i * 3 + 2]);
            else
                AddTriangle(indices32[i * 3], indices32[i * 3 + 1], indices32[i * 3 + 2]);
        }
        return CreateDatabase();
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

    bool Adjacencies::AddEdge(uint32_t ref0, uint32_t ref1, uint32_t triangle)
    {
        const size_t column = (size_t)m_NbFaces * 3;
        m_Edges[m_NbEdges] = triangle;
        m_Edges[column + m_NbEdges] = ref0;
        m_Edges[2 * column + m_NbEdges] = ref1;
        m_NbEdges++;
        return true;
    }

    bool Adjacencies::UpdateLink(uint32_t firstTriangle, uint32_t secondTriangle, uint32_t ref0, uint32_t ref1)
    {
        AdjTriangle& first = m_Faces[firstTriangle];
        AdjTriangle& second = m_Faces[secondTriangle];
        const uint8_t firstEdge = first.FindEdge(ref0, ref1);
        const uint8_t secondEdge = second.FindEdge(ref0, ref1);
        if (firstEdge == 0xFF || secondEdge == 0xFF)
            return false;
        first.adjacentTriangles[firstEdge] = secondTriangle | ((uint32_t)secondEdge << 30);
        second.adjacentTriangles[secondEdge] = firstTriangle | ((uint32_t)firstEdge << 30);
        return true;
    }

    bool Adjacencies::CreateDatabase()
    {
        if (m_NbEdges == 0)
            return false;

        // The records already are the three key arrays: sorting them in place spares a copy
        // into freshly mapped memory, which dominated on large meshes.
        const size_t column = (size_t)m_NbFaces * 3;
        const uint32_t* faceNumbers = m_Edges;
        const uint32_t* smaller = m_Edges + column;
        const uint32_t* larger = m_Edges + 2 * column;

        RadixSorter sorter;
        const uint32_t* sorted = sorter.Sort(faceNumbers, m_NbEdges).Sort(smaller, m_NbEdges).Sort(larger, m_NbEdges).GetRanks();

        bool success = true;
        uint32_t runTriangles[3];
        uint32_t runCount = 0;
        uint32_t lastSmaller = smaller[sorted[0]];
        uint32_t lastLarger = larger[sorted[0]];
        for (uint32_t i = 0; i < m_NbEdges && success; ++i)
        {
            const uint32_t edge = sorted[i];
            if (smaller[edge] == lastSmaller && larger[edge] == lastLarger)
            {
                if (runCount == 2)
                {
                    success = false; // a third triangle on one edge
                    break;
                }
                runTriangles[runCount++] = faceNumbers[edge];
            }
            else
            {
                if (runCount == 2 && !UpdateLink(runTriangles[0], runTriangles[1], lastSmaller, lastLarger))
                    success = false;
                runCount = 0;
                runTriangles[runCount++] = faceNumbers[edge];
                lastSmaller = smaller[edge];
                lastLarger = larger[edge];
            }
        }
        if (success && runCount == 2 && !UpdateLink(runTriangles[0], runTriangles[1], lastSmaller, lastLarger))
            success = false;

        KORVA_FREE(kMemGeometry, m_Edges);
        m_Edges = nullptr;
        return success;
    }
}
