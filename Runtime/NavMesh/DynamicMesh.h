// DynamicMesh: the editable polygon mesh one navigation tile is carved in. Positions are
// tile-local and snapped to a grid of 0.01; polygons are convex with 3 to 6 vertices, and every
// area and winding test works in the horizontal x-z plane. Carve shapes are convex sets of
// planes whose inside is normal·p + d <= 0.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

class DynamicMesh
{
public:
    enum { kMaxVertsPerPoly = 6 };
    // Indices are 16-bit and 0xFFFF marks a missing polygon in an edge: no more than this many
    // vertices or polygons fit.
    enum { kMaxIndexCount = 0xFFFF };

    struct Poly
    {
        // Per edge: 0 for none, otherwise the neighbour's index + 1.
        uint16_t m_Neighbours[kMaxVertsPerPoly];
        uint16_t m_VertexIDs[kMaxVertsPerPoly];
        uint32_t m_VertexCount;
        // 0 taken over unchanged, 1 made by carving.
        uint32_t m_Status;
    };

    struct Edge
    {
        uint16_t m_Vertex[2];
        uint16_t m_Poly[2];
        uint16_t m_PolyEdge[2];
    };

    typedef dynamic_array<Vector3f> Polygon;
    typedef std::vector<Polygon, stl_allocator<Polygon, kMemNavigationId> > PolygonContainer;
    typedef dynamic_array<Plane> Hull;
    typedef std::vector<Hull, stl_allocator<Hull, kMemNavigationId> > HullContainer;

    DynamicMesh();
    ~DynamicMesh();

    void Reserve(int vertexCapacity, int polygonCapacity);
    void AddVertex(const Vector3f& position);
    int AddVertexChecked(const Vector3f& position);
    void AddPolygon(const uint16_t* vertexIDs, int data, int count);
    void AddPolygon(const Polygon& outline, int data, uint32_t status);
    void AddPolygon(const Polygon& outline, int data) { AddPolygon(outline, data, 0); }
    Poly CreatePolygon(const Polygon& outline, uint32_t status);
    void FromPoly(Polygon& outline, const Poly& poly) const;

    static int FindFurthest(const Vector3f& a, const Vector3f& b, const Polygon& outline);
    static void SplitPoly(Polygon& result, const Polygon& input, const Plane& plane);
    static void Intersection(Polygon& result, const Polygon& input, const Hull& hull);
    static void Subtract(PolygonContainer& result, const Polygon& outer, const Polygon& inner);
    static bool MergePolygons(Polygon& merged, const Polygon& a, const Polygon& b);
    static void MergePolygons(PolygonContainer& polygons);

    bool ClipPolys(const HullContainer& hulls);
    void BuildEdgeConnections(dynamic_array<Edge>& edges) const;
    void ConnectPolygons();
    void RemoveDegeneratePolygons();
    void FindNeighbors();
    void RemovePolygon(size_t index);
    void MergePolygons();

    size_t GetPolyCount() const { return m_Polygons.size(); }
    size_t GetVertexCount() const { return m_Vertices.size(); }
    const Poly& GetPoly(size_t index) const { return m_Polygons[index]; }
    const Vector3f& GetVertex(size_t index) const { return m_Vertices[index]; }
    int GetData(size_t index) const { return m_Data[index]; }
    // Set once a vertex or polygon was refused for want of a 16-bit index; the mesh then no
    // longer describes the carve and must not be used.
    bool HasIndexOverflow() const { return m_IndexOverflow; }

    // The snapped coordinate and the area tests the operations share.
    static float Snap(float value);
    static Vector3f Snap(const Vector3f& position);
    static bool IsValidPolygon(const Vector3f* points, size_t count);

private:
    dynamic_array<Poly> m_Polygons;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int> m_Data;
    bool m_IndexOverflow;
};
