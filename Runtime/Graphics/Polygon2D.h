// Polygon2D: a set of closed 2D paths in the owner's local space, the shape of the 2D polygon
// collider. A plain value, transferred by its owner; it can be traced from a sprite's outline
// and answers nearest-edge and nearest-point queries.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Math/Vector2.h"

class Sprite;

class Polygon2D
{
public:
    // The last point of a path connects back to its first.
    typedef dynamic_array<Vector2f> TPath;
    typedef std::vector<TPath, stl_allocator<TPath, kMemDynamicArrayId> > TPaths;

    Polygon2D();

    // One path: the square of side 2 around the origin.
    void Reset();
    void SetPathCount(int count);
    // Index 0 on a polygon without paths makes the path; any other index must exist.
    void SetPath(int index, const TPath& points);
    void SetPoints(const Vector2f* points, size_t count);
    void CopyFrom(const Polygon2D& other);
    // The sprite's traced outlines in its space, moved by offset; a sprite without opaque
    // pixels leaves no path.
    void GenerateFrom(Sprite& sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection);

    // The edge nearest to point over every path (with loop false the closing edge of each path
    // is left out); false, outputs untouched, when there is no edge.
    bool GetNearestEdge(const Vector2f& point, int& pathIndex, int& edgeStart, int& edgeEnd, float& distance, bool loop) const;
    bool GetNearestPoint(const Vector2f& point, int& pathIndex, int& pointIndex, float& distance) const;

    int GetPathCount() const { return (int)m_Paths.size(); }
    static const char* GetTypeString() { return "Polygon2D"; }
    const TPath& GetPath(int index) const { return m_Paths[(size_t)index]; }
    const TPaths& GetPaths() const { return m_Paths; }
    TPaths& GetPaths() { return m_Paths; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
    }

private:
    TPaths m_Paths;
};
