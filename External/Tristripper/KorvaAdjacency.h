// Edge adjacency of an indexed triangle list: for every edge of every triangle, the triangle
// on its other side and that edge's number there. Only meshes in which no edge is shared by
// more than two triangles are accepted.
#pragma once

#include <cstdint>

namespace Korva
{
    constexpr uint32_t kNoAdjacency = 0xFFFFFFFF;
    // A link holds the neighbour's triangle number in bits 0..29 and its edge number above.
    constexpr uint32_t kAdjacencyTriangleMask = 0x3FFFFFFF;
    constexpr uint32_t kMaxAdjacencyTriangles = kAdjacencyTriangleMask;

    // Edge 0 = {p, q}, 1 = {p, r}, 2 = {q, r}; directed along the winding: p→q, r→p, q→r.
    struct AdjTriangle
    {
        uint32_t vertexReferences[3];
        uint32_t adjacentTriangles[3];

        uint8_t FindEdge(uint32_t a, uint32_t b) const;
        uint8_t FindEdgeDirectional(uint32_t a, uint32_t b, bool reverse) const;
        uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
    };

    // Inline: the strip walk asks these for every step.
    inline uint8_t AdjTriangle::FindEdge(uint32_t a, uint32_t b) const
    {
        const uint32_t p = vertexReferences[0], q = vertexReferences[1], r = vertexReferences[2];
        if ((p == a && q == b) || (p == b && q == a))
            return 0;
        if ((p == a && r == b) || (p == b && r == a))
            return 1;
        if ((q == a && r == b) || (q == b && r == a))
            return 2;
        return 0xFF;
    }

    inline uint8_t AdjTriangle::FindEdgeDirectional(uint32_t a, uint32_t b, bool reverse) const
    {
        if (reverse)
        {
            const uint32_t swapped = a;
            a = b;
            b = swapped;
        }
        const uint32_t p = vertexReferences[0], q = vertexReferences[1], r = vertexReferences[2];
        if (p == a && q == b)
            return 0;
        if (r == a && p == b)
            return 1;
        if (q == a && r == b)
            return 2;
        return 0xFF;
    }

    inline uint32_t AdjTriangle::OppositeVertex(uint32_t a, uint32_t b) const
    {
        const uint32_t p = vertexReferences[0], q = vertexReferences[1], r = vertexReferences[2];
        if ((p == a && q == b) || (p == b && q == a))
            return r;
        if ((p == a && r == b) || (p == b && r == a))
            return q;
        if ((q == a && r == b) || (q == b && r == a))
            return p;
        return kNoAdjacency;
    }

    class Adjacencies
    {
    public:
        Adjacencies() = default;
        Adjacencies(const uint16_t* indices16, const uint32_t* indices32, int triangleCount);
        ~Adjacencies();
        Adjacencies(const Adjacencies&) = delete;
        Adjacencies& operator=(const Adjacencies&) = delete;

        // The 16-bit indices are used when not null.
        bool Init(const uint16_t* indices16, const uint32_t* indices32, int triangleCount);
        bool AddTriangle(uint32_t ref0, uint32_t ref1, uint32_t ref2);
        bool AddEdge(uint32_t ref0, uint32_t ref1, uint32_t triangle);
        bool CreateDatabase();

        uint32_t m_NbEdges = 0;
        uint32_t m_CurrentNbFaces = 0;
        // Edge records as three columns of three entries per triangle: triangle numbers, then
        // smaller, then larger vertex references, so the sorter reads them in place.
        uint32_t* m_Edges = nullptr;
        uint32_t m_NbFaces = 0;
        AdjTriangle* m_Faces = nullptr;

    private:
        bool UpdateLink(uint32_t firstTriangle, uint32_t secondTriangle, uint32_t ref0, uint32_t ref1);
        void Free();
    };
}
