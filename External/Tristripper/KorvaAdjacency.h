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

    struct AdjEdge
    {
        uint32_t smallerReference;
        uint32_t largerReference;
        uint32_t triangle;
    };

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
        AdjEdge* m_Edges = nullptr;
        uint32_t m_NbFaces = 0;
        AdjTriangle* m_Faces = nullptr;

    private:
        bool UpdateLink(uint32_t firstTriangle, uint32_t secondTriangle, uint32_t ref0, uint32_t ref1);
        void Free();
    };
}
