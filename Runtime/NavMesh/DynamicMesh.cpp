// DynamicMesh: vertex welding on the 0.01 grid, validating polygon insertion, clipping outlines
// by planes, covering a polygon minus its clipped part with triangles, merging them back into
// convex pieces, and rebuilding the adjacency of the carved mesh.
#include "Runtime/NavMesh/DynamicMesh.h"

#include <cmath>
#include <cstring>

namespace
{
// One unit in the last place below the float nearest 1e-8: polygons thinner than this against
// their extent are slivers.
const float kSliverFactor = 9.999999e-9f;
const uint16_t kNoPolygon = 0xFFFF;

// Twice the signed area in x-z; y is ignored. The sign gives the turn: (0,0), (0,1), (1,0) yields
// +1, and swapping the last two points yields -1. Outlines here must have the positive turn.
float DoubleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z);
}

size_t Next(size_t i, size_t n)
{
    return i + 1 < n ? i + 1 : 0;
}

size_t Previous(size_t i, size_t n)
{
    return i > 0 ? i - 1 : n - 1;
}

// Exact comparison, y included: points that differ by one rounding step are different, so an edge
// counts as shared only where both outlines hold equal coordinates.
bool SamePoint(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Appends the triangle when it is a valid polygon on its raw points and again once the point
// taken from the inner outline is snapped.
bool TryTriangle(DynamicMesh::PolygonContainer& result, const Vector3f& a, const Vector3f& b, const Vector3f& c, int innerIndex)
{
    Vector3f points[3] = { a, b, c };
    if (!DynamicMesh::IsValidPolygon(points, 3))
        return false;
    // Snapping can move a coordinate by about half a grid step, enough to flatten or flip a thin
    // triangle, hence the second test. The stored triangle keeps the snapped point.
    points[innerIndex] = DynamicMesh::Snap(points[innerIndex]);
    if (!DynamicMesh::IsValidPolygon(points, 3))
        return false;
    DynamicMesh::Polygon triangle(kMemNavigation);
    triangle.assign(points, points + 3);
    result.push_back(triangle);
    return true;
}

bool IsStrictlyConvex(const DynamicMesh::Polygon& outline)
{
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i)
    {
        // A straight corner has area 0 and fails too; the negated comparison also turns away NaN.
        if (!(DoubleArea(outline[Previous(i, n)], outline[i], outline[Next(i, n)]) > 0.0f))
            return false;
    }
    return true;
}
}

DynamicMesh::DynamicMesh()
    : m_Polygons(kMemNavigation)
    , m_Vertices(kMemNavigation)
    , m_Data(kMemNavigation)
    , m_IndexOverflow(false)
{
}

DynamicMesh::~DynamicMesh()
{
}

float DynamicMesh::Snap(float value)
{
    // Rounds to the nearest hundredth: 1.234 gives 123.9, truncated to 123, so 1.23. Truncation
    // goes towards zero, so negatives are first lowered by almost one: -1.236 gives -123.1, then
    // about -124.1, so -1.24.
    const float scaled = 100.0f * value + 0.5f;
    const float floored = scaled >= 0.0f ? std::trunc(scaled) : std::trunc(scaled - 0.99999994f);
    return floored * 0.01f;
}

Vector3f DynamicMesh::Snap(const Vector3f& position)
{
    return Vector3f(Snap(position.x), Snap(position.y), Snap(position.z));
}

// Sums the signed areas of a fan around the first point and compares the square with the largest
// squared distance from that point. For a triangle this amounts to a minimum height of about
// 0.0001: with a base of 10 and a height of 0.001, 1e-4 beats 1e-6 and passes; with a height of
// 0.00005, 2.5e-7 does not.
bool DynamicMesh::IsValidPolygon(const Vector3f* points, size_t count)
{
    if (count < 3)
        return false;
    float area = 0.0f;
    for (size_t i = 1; i + 1 < count; ++i)
        area += DoubleArea(points[0], points[i], points[i + 1]);
    float extent = 0.0f;
    for (size_t i = 1; i < count; ++i)
    {
        const float distance = SqrMagnitude(points[i] - points[0]);
        if (distance > extent)
            extent = distance;
    }
    return area > 0.0f && extent * kSliverFactor < area * area;
}

void DynamicMesh::Reserve(int vertexCapacity, int polygonCapacity)
{
    m_Vertices.reserve(vertexCapacity > 0 ? (size_t)vertexCapacity : 0);
    m_Polygons.reserve(polygonCapacity > 0 ? (size_t)polygonCapacity : 0);
    m_Data.reserve(polygonCapacity > 0 ? (size_t)polygonCapacity : 0);
}

// Appends without looking for an equal vertex, so each accepted vertex takes the next index, even
// a duplicate. A full list drops the vertex and records the overflow.
void DynamicMesh::AddVertex(const Vector3f& position)
{
    if (m_Vertices.size() >= kMaxIndexCount)
    {
        m_IndexOverflow = true;
        return;
    }
    m_Vertices.push_back(Snap(position));
}

int DynamicMesh::AddVertexChecked(const Vector3f& position)
{
    const Vector3f snapped = Snap(position);
    for (size_t i = 0; i < m_Vertices.size(); ++i)
    {
        if (SamePoint(m_Vertices[i], snapped))
            return (int)i;
    }
    if (m_Vertices.size() >= kMaxIndexCount)
    {
        m_IndexOverflow = true;
        // Index 0 only keeps the result in range; the overflow flag is what tells the caller that
        // this is not the requested vertex.
        return 0;
    }
    m_Vertices.push_back(snapped);
    return (int)m_Vertices.size() - 1;
}

void DynamicMesh::AddPolygon(const uint16_t* vertexIDs, int data, int count)
{
    if (m_Polygons.size() >= kMaxIndexCount)
    {
        m_IndexOverflow = true;
        return;
    }
    Poly poly;
    // Zeroed neighbours mean "none", because ConnectPolygons stores indices plus one.
    std::memset(&poly, 0, sizeof(poly));
    const int n = count < kMaxVertsPerPoly ? count : kMaxVertsPerPoly;
    for (int i = 0; i < n; ++i)
        poly.m_VertexIDs[i] = vertexIDs[i];
    poly.m_VertexCount = (uint32_t)(n > 0 ? n : 0);
    m_Polygons.push_back(poly);
    // m_Polygons and m_Data are parallel arrays: whatever is added to or erased from one must be
    // matched in the other.
    m_Data.push_back(data);
}

// Welds the corners into m_Vertices but does not append the polygon. Vertices added here stay even
// if the caller then rejects the result.
DynamicMesh::Poly DynamicMesh::CreatePolygon(const Polygon& outline, uint32_t status)
{
    Poly poly;
    std::memset(&poly, 0, sizeof(poly));
    const size_t n = outline.size() < (size_t)kMaxVertsPerPoly ? outline.size() : (size_t)kMaxVertsPerPoly;
    for (size_t i = 0; i < n; ++i)
        poly.m_VertexIDs[i] = (uint16_t)AddVertexChecked(outline[i]);
    poly.m_VertexCount = (uint32_t)n;
    poly.m_Status = status;
    return poly;
}

void DynamicMesh::AddPolygon(const Polygon& outline, int data, uint32_t status)
{
    if (outline.size() < 3 || outline.size() > (size_t)kMaxVertsPerPoly || !IsValidPolygon(outline.data(), outline.size()))
        return;
    // The outline is tested again after welding because corners may fall together: (0,0), (0,1),
    // (0.004,0) is valid as given, but 0.004 snaps to 0 and leaves no area.
    const Poly poly = CreatePolygon(outline, status);
    Vector3f welded[kMaxVertsPerPoly];
    for (uint32_t i = 0; i < poly.m_VertexCount; ++i)
        welded[i] = m_Vertices[poly.m_VertexIDs[i]];
    if (m_IndexOverflow || !IsValidPolygon(welded, poly.m_VertexCount))
        return;
    if (m_Polygons.size() >= kMaxIndexCount)
    {
        m_IndexOverflow = true;
        return;
    }
    m_Polygons.push_back(poly);
    m_Data.push_back(data);
}

void DynamicMesh::FromPoly(Polygon& outline, const Poly& poly) const
{
    outline.resize_uninitialized(poly.m_VertexCount);
    for (uint32_t i = 0; i < poly.m_VertexCount; ++i)
        outline[i] = m_Vertices[poly.m_VertexIDs[i]];
}

// With the base a-b fixed, the area grows with the distance from it, so the largest area marks the
// furthest point. Points on the line or behind it never win, which gives -1; among equals the
// first one stays.
int DynamicMesh::FindFurthest(const Vector3f& a, const Vector3f& b, const Polygon& outline)
{
    int furthest = -1;
    float best = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const float area = DoubleArea(a, b, outline[i]);
        if (area > best)
        {
            best = area;
            furthest = (int)i;
        }
    }
    return furthest;
}

// Keeps the part of the outline on the plane's zero or negative side. Each step handles the edge
// from the previous point to point j, adding the crossing before the end point so that the order
// is preserved. A point exactly on the plane is kept once and produces no crossing.
void DynamicMesh::SplitPoly(Polygon& result, const Polygon& input, const Plane& plane)
{
    result.clear();
    const size_t n = input.size();
    if (n == 0)
        return;
    dynamic_array<float> distances(n, kMemTempAlloc);
    for (size_t i = 0; i < n; ++i)
        distances[i] = plane.GetDistanceToPoint(input[i]);
    for (size_t j = 0; j < n; ++j)
    {
        const size_t p = Previous(j, n);
        const float dj = distances[j], dp = distances[p];
        if (dj < 0.0f && dp > 0.0f)
        {
            // t is the weight of the end outside the plane: distances 3 and -1 give 1/4, and 3/4 -
            // 3/4 = 0. The opposite case below uses the same arithmetic, so polygons walking a
            // shared edge in opposite directions agree on the crossing.
            const float t = -dj / (dp - dj);
            result.push_back(input[p] * t + input[j] * (1.0f - t));
        }
        else if (dj > 0.0f && dp < 0.0f)
        {
            const float t = -dp / (dj - dp);
            result.push_back(input[p] * (1.0f - t) + input[j] * t);
        }
        if (dj <= 0.0f)
            result.push_back(input[j]);
    }
}

// Clips the outline by one plane after another, which leaves the part behind all of them. An empty
// result means no overlap, while mere contact can leave a single point or an edge.
void DynamicMesh::Intersection(Polygon& result, const Polygon& input, const Hull& hull)
{
    result.reserve(hull.size() + 6);
    result.assign(input.begin(), input.end());
    Polygon split(kMemTempAlloc);
    split.reserve(hull.size() + 6);
    for (size_t i = 0; i < hull.size(); ++i)
    {
        SplitPoly(split, result, hull[i]);
        result.swap(split);
        if (result.empty())
            return;
    }
}

// Covers outer minus inner with triangles: one on each inner edge that has outline beyond it, then
// fans from the inner corners to the outline's edges. A square of side 2 centred in one of side 4
// gives four of each, with areas 4 + 8 = 16 - 4. Both outlines must be convex with the positive
// turn.
void DynamicMesh::Subtract(PolygonContainer& result, const Polygon& outer, const Polygon& inner)
{
    result.clear();
    const size_t n = outer.size(), m = inner.size();
    if (n == 0 || m == 0)
        return;
    // The shape touches the polygon in one point only, so the whole outline is fanned around it;
    // edges that contain the point give no area and are refused.
    if (m == 1)
    {
        for (size_t k = 0; k < n; ++k)
            TryTriangle(result, outer[k], outer[Next(k, n)], inner[0], 2);
        return;
    }
    // For each inner corner, the outer point furthest beyond the edge that ends there and beyond
    // the edge that starts there; -1 where nothing lies beyond, as when the edge runs along the
    // outline. The used flags belong to outer edges, named by their first point.
    dynamic_array<int> arriving(m, -1, kMemTempAlloc);
    dynamic_array<int> leaving(m, -1, kMemTempAlloc);
    dynamic_array<uint8_t> used(n, 0, kMemTempAlloc);
    // The band between each inner edge and the outer point furthest beyond it.
    for (size_t a = 0; a < m; ++a)
    {
        const size_t c = Previous(a, m);
        // The edge is passed backwards, so that positive area lies outside the inner outline.
        const int f = FindFurthest(inner[a], inner[c], outer);
        if (f == -1)
            continue;
        arriving[a] = f;
        leaving[c] = f;
        TryTriangle(result, inner[a], inner[c], outer[(size_t)f], 0);
    }
    // Each inner corner fanned out to the arc of the outline between the furthest points of its
    // two edges, from both ends, so that an early rejection on one side is made up from the other.
    for (size_t i = 0; i < m; ++i)
    {
        if (arriving[i] != -1)
        {
            size_t k = (size_t)arriving[i];
            // If the other end is -1 it is never met, and the walk ends at a refused triangle or
            // after n steps.
            for (size_t step = 0; step < n && (int)k != leaving[i]; ++step)
            {
                if (!used[k])
                {
                    if (!TryTriangle(result, outer[k], outer[Next(k, n)], inner[i], 2))
                        break;
                    used[k] = 1;
                }
                k = Next(k, n);
            }
        }
        if (leaving[i] != -1)
        {
            size_t k = (size_t)leaving[i];
            for (size_t step = 0; step < n && (int)k != arriving[i]; ++step)
            {
                const size_t e = Previous(k, n);
                if (!used[e])
                {
                    if (!TryTriangle(result, outer[e], outer[k], inner[i], 2))
                        break;
                    used[e] = 1;
                }
                k = e;
            }
        }
    }
}

bool DynamicMesh::MergePolygons(Polygon& merged, const Polygon& a, const Polygon& b)
{
    const size_t na = a.size(), nb = b.size();
    if (na < 3 || nb < 3 || na + nb - 2 > (size_t)kMaxVertsPerPoly)
        return false;
    size_t ia = 0, kb = 0;
    bool found = false;
    for (size_t i = 0; i < na && !found; ++i)
    {
        for (size_t k = 0; k < nb; ++k)
        {
            // Both outlines turn the same way, so a shared edge runs in opposite directions in
            // them.
            if (SamePoint(a[i], b[Next(k, nb)]) && SamePoint(a[Next(i, na)], b[k]))
            {
                ia = i;
                kb = k;
                found = true;
                break;
            }
        }
    }
    if (!found)
        return false;
    // The turns at the two ends of the shared edge in the merged outline.
    if (!(DoubleArea(a[(ia + na - 1) % na], a[ia], b[(kb + 2) % nb]) > 0.0f))
        return false;
    if (!(DoubleArea(a[(ia + 1) % na], a[(ia + 2) % na], b[(kb + nb - 1) % nb]) > 0.0f))
        return false;
    merged.clear();
    // Each shared corner enters once: a supplies all but a[ia], then b supplies all but b[kb]. Two
    // triangles give 3 + 3 - 2 = 4 points.
    for (size_t j = 1; j < na; ++j)
        merged.push_back(a[(ia + j) % na]);
    for (size_t j = 1; j < nb; ++j)
        merged.push_back(b[(kb + j) % nb]);
    // On false, merged may hold a rejected outline, so callers use it only after true.
    return IsStrictlyConvex(merged);
}

void DynamicMesh::MergePolygons(PolygonContainer& polygons)
{
    Polygon current(kMemTempAlloc), merged(kMemTempAlloc);
    for (size_t c = 0; c < polygons.size(); ++c)
    {
        current = polygons[c];
        // Going from the back, an erased entry shifts only entries already visited.
        for (size_t h = polygons.size() - 1; h > c; --h)
        {
            if (MergePolygons(merged, current, polygons[h]))
            {
                current.swap(merged);
                polygons.erase(polygons.begin() + (ptrdiff_t)h);
            }
        }
        polygons[c] = current;
    }
}

bool DynamicMesh::ClipPolys(const HullContainer& hulls)
{
    if (hulls.empty())
        return false;
    bool carved = false;
    Polygon outline(kMemTempAlloc), clipped(kMemTempAlloc);
    PolygonContainer pieces;
    for (const Hull& hull : hulls)
    {
        // Only the polygons present when the shape starts; its own pieces go to the end.
        size_t end = m_Polygons.size();
        size_t i = 0;
        while (i < end)
        {
            FromPoly(outline, m_Polygons[i]);
            Intersection(clipped, outline, hull);
            if (clipped.empty())
            {
                ++i;
                continue;
            }
            Subtract(pieces, outline, clipped);
            MergePolygons(pieces);
            // Read before the removal, which erases this entry; the pieces inherit it.
            const int data = m_Data[i];
            // The next polygon slides into slot i, so i stays and only the end moves. If no piece
            // remains, the polygon simply disappears.
            RemovePolygon(i);
            --end;
            for (const Polygon& piece : pieces)
                AddPolygon(piece, data, 1);
            carved = true;
        }
    }
    return carved;
}

// Lists each edge of the valid polygons once, keyed by its vertex indices in ascending order, so
// both directions find the same entry. The first polygon fills side 0 and the second side 1;
// further ones are ignored.
void DynamicMesh::BuildEdgeConnections(dynamic_array<Edge>& edges) const
{
    edges.clear();
    Vector3f points[kMaxVertsPerPoly];
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const Poly& poly = m_Polygons[p];
        const uint32_t count = poly.m_VertexCount;
        if (count <= 2)
            continue;
        for (uint32_t i = 0; i < count; ++i)
            points[i] = m_Vertices[poly.m_VertexIDs[i]];
        if (!IsValidPolygon(points, count))
            continue;
        for (uint32_t step = 0; step < count; ++step)
        {
            // Edges in the order count - 1, 0, 1, ..., count - 2.
            const uint32_t k = (step + count - 1) % count;
            const uint16_t v0 = poly.m_VertexIDs[k], v1 = poly.m_VertexIDs[(k + 1) % count];
            const uint16_t low = v0 < v1 ? v0 : v1, high = v0 < v1 ? v1 : v0;
            size_t e = 0;
            while (e < edges.size() && !(edges[e].m_Vertex[0] == low && edges[e].m_Vertex[1] == high))
                ++e;
            if (e < edges.size())
            {
                if (edges[e].m_Poly[1] == kNoPolygon)
                {
                    edges[e].m_Poly[1] = (uint16_t)p;
                    edges[e].m_PolyEdge[1] = (uint16_t)k;
                }
                continue;
            }
            const Edge edge = { { low, high }, { (uint16_t)p, kNoPolygon }, { (uint16_t)k, kNoPolygon } };
            edges.push_back(edge);
        }
    }
}

void DynamicMesh::ConnectPolygons()
{
    dynamic_array<Edge> edges(kMemTempAlloc);
    BuildEdgeConnections(edges);
    for (const Edge& edge : edges)
    {
        if (edge.m_Poly[1] == kNoPolygon)
            continue;
        // Stored plus one, as 0 means no neighbour: if polygons 4 and 7 share an edge, 4 stores 8
        // and 7 stores 5.
        m_Polygons[edge.m_Poly[0]].m_Neighbours[edge.m_PolyEdge[0]] = (uint16_t)(edge.m_Poly[1] + 1);
        m_Polygons[edge.m_Poly[1]].m_Neighbours[edge.m_PolyEdge[1]] = (uint16_t)(edge.m_Poly[0] + 1);
    }
}

void DynamicMesh::RemoveDegeneratePolygons()
{
    Vector3f points[kMaxVertsPerPoly];
    size_t i = 0;
    while (i < m_Polygons.size())
    {
        const Poly& poly = m_Polygons[i];
        bool valid = poly.m_VertexCount > 2;
        if (valid)
        {
            for (uint32_t k = 0; k < poly.m_VertexCount; ++k)
                points[k] = m_Vertices[poly.m_VertexIDs[k]];
            valid = IsValidPolygon(points, poly.m_VertexCount);
        }
        if (valid)
            ++i;
        else
            RemovePolygon(i);
    }
}

void DynamicMesh::FindNeighbors()
{
    // Must come first: removal shifts polygon indices, and the links made next are such indices.
    RemoveDegeneratePolygons();
    ConnectPolygons();
}

void DynamicMesh::RemovePolygon(size_t index)
{
    if (index >= m_Polygons.size())
        return;
    m_Polygons.erase(m_Polygons.begin() + index);
    m_Data.erase(m_Data.begin() + index);
}

void DynamicMesh::MergePolygons()
{
    Polygon outline(kMemTempAlloc), other(kMemTempAlloc), merged(kMemTempAlloc);
    for (size_t i = 0; i < m_Polygons.size(); ++i)
    {
        FromPoly(outline, m_Polygons[i]);
        for (size_t j = m_Polygons.size() - 1; j > i && outline.size() < (size_t)kMaxVertsPerPoly; --j)
        {
            // The merged polygon keeps a single data value, so only polygons with equal data may
            // join.
            if (m_Data[j] != m_Data[i])
                continue;
            FromPoly(other, m_Polygons[j]);
            if (MergePolygons(merged, outline, other))
            {
                outline.swap(merged);
                RemovePolygon(j);
            }
        }
        // Every polygon is rewritten, merged or not, with status 1 and cleared neighbours, so
        // FindNeighbors has to run after this.
        m_Polygons[i] = CreatePolygon(outline, 1);
    }
}
