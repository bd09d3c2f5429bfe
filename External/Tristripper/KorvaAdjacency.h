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

    // Inline and without branches: the strip walk asks these at every step, and which
    // comparison matches follows the mesh, which branches would predict no better than chance.
    // Each tests the edges in the order 0, 1, 2 and gives the first that matches.
    inline uint8_t AdjTriangle::FindEdge(uint32_t a, uint32_t b) const
    {
        const uint32_t p = vertexReferences[0], q = vertexReferences[1], r = vertexReferences[2];
        const bool edge0 = ((p == a) & (q == b)) | ((p == b) & (q == a));
        const bool edge1 = ((p == a) & (r == b)) | ((p == b) & (r == a));
        const bool edge2 = ((q == a) & (r == b)) | ((q == b) & (r == a));
        uint8_t edge = 0xFF;
        edge = edge2 ? 2 : edge;
        edge = edge1 ? 1 : edge;
        edge = edge0 ? 0 : edge;
        return edge;
    }

    inline uint8_t AdjTriangle::FindEdgeDirectional(uint32_t a, uint32_t b, bool reverse) const
    {
        const uint32_t from = reverse ? b : a;
        const uint32_t to = reverse ? a : b;
        const uint32_t p = vertexReferences[0], q = vertexReferences[1], r = vertexReferences[2];
        uint8_t edge = 0xFF;
        edge = ((q == from) & (r == to)) ? 2 : edge;
        edge = ((r == from) & (p == to)) ? 1 : edge;
        edge = ((p == from) & (q == to)) ? 0 : edge;
        return edge;
    }

    inline uint32_t AdjTriangle::OppositeVertex(uint32_t a, uint32_t b) const
    {
        const uint32_t p = vertexReferences[0], q = vertexReferences[1], r = vertexReferences[2];
        const bool edge0 = ((p == a) & (q == b)) | ((p == b) & (q == a));
        const bool edge1 = ((p == a) & (r == b)) | ((p == b) & (r == a));
        const bool edge2 = ((q == a) & (r == b)) | ((q == b) & (r == a));
        uint32_t opposite = kNoAdjacency;
        opposite = edge2 ? p : opposite;
        opposite = edge1 ? q : opposite;
        opposite = edge0 ? r : opposite;
        return opposite;
    }

    class Adjacencies
    {
    public:
        Adjacencies() = default;
        Adjacencies(const uint16_t* indices16, const uint32_t* indices32, int triangleCount);
        ~Adjacencies();
        Adjacencies(const Adjacencies&) = delete;
        Adjacencies& operator=(const Adjacencies&) = delete;

        // The 16-bit indices are used when not null. edgeScratch, when given, holds three entries
        // per triangle that the build may overwrite, in place of memory of its own; it stays the
        // caller's.
        bool Init(const uint16_t* indices16, const uint32_t* indices32, int triangleCount, uint32_t* edgeScratch = nullptr);
        bool AddTriangle(uint32_t ref0, uint32_t ref1, uint32_t ref2);
        bool AddEdge(uint32_t ref0, uint32_t ref1, uint32_t triangle);
        bool CreateDatabase();

        uint32_t m_NbEdges = 0;
        uint32_t m_CurrentNbFaces = 0;
        uint32_t m_NbFaces = 0;
        AdjTriangle* m_Faces = nullptr;

    private:
        // Links the two triangles across the edge {ref0, ref1}; each edge is given as its
        // triangle's number times four plus its number there, which spares FindEdge for
        // triangles of three different references.
        bool UpdateLink(uint32_t firstEdge, uint32_t secondEdge, uint32_t ref0, uint32_t ref1);
        // The group of the edges whose smaller reference this is.
        uint32_t GroupOf(uint32_t smaller) const;
        // AddTriangle for each triangle of the list.
        template<typename Index>
        void AddTriangles(const Index* indices);
        void Free();

        // 2^m_GroupBits groups; while edges are added, entry g + 1 counts the edges of group g.
        uint32_t m_GroupBits = 0;
        uint32_t* m_GroupStarts = nullptr;
        uint32_t* m_EdgeScratch = nullptr;
    };
}
