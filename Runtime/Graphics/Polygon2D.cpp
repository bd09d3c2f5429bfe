// Polygon2D: path editing, tracing from a sprite and the nearest-edge and nearest-point queries.
#include "Runtime/Graphics/Polygon2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Utilities/LogAssert.h"

// Holds a polygon as a list of point paths, which callers replace directly or trace from a sprite,
// and answers nearest-edge and nearest-point queries by scanning every path. A new polygon starts
// as a square through Reset. The queries return path and point indices, so these refer to the
// paths as they stand and may not fit after an edit. When nothing is found they return false and
// leave their outputs untouched.
Polygon2D::Polygon2D()
{
    Reset();
}

void Polygon2D::Reset()
{
    static const Vector2f kSquare[4] = { Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1) };
    m_Paths.resize(1);
    m_Paths[0].assign(kSquare, kSquare + 4);
}

void Polygon2D::SetPathCount(int count)
{
    // Clamping before the cast keeps a negative count from becoming a huge size; it empties the
    // polygon instead.
    m_Paths.resize((size_t)std::max(count, 0));
}

void Polygon2D::SetPath(int index, const TPath& points)
{
    // A polygon without paths still accepts index 0, growing by one path; other indices must
    // already exist.
    if (m_Paths.empty() && index == 0)
        m_Paths.resize(1);
    if (index < 0 || (size_t)index >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[(size_t)index].assign(points.begin(), points.end());
}

// Leaves exactly one path, dropping any others; a count of 0 leaves that path empty.
void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    if (m_Paths.empty())
        m_Paths.push_back(TPath(kMemPhysics));
    else
        m_Paths.resize(1);
    m_Paths[0].assign(points, points + count);
}

void Polygon2D::CopyFrom(const Polygon2D& other)
{
    if (this != &other)
        m_Paths = other.m_Paths;
}

void Polygon2D::GenerateFrom(Sprite& sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection)
{
    m_Paths.clear();
    sprite.GenerateOutline(detail, alphaTolerance, holeDetection, m_Paths, 0);
    if (offset.x == 0 && offset.y == 0)
        return;
    for (TPath& path : m_Paths)
    {
        for (Vector2f& point : path)
            point = Vector2f(point.x + offset.x, point.y + offset.y);
    }
}

bool Polygon2D::GetNearestEdge(const Vector2f& point, int& pathIndex, int& edgeStart, int& edgeEnd, float& distance, bool loop) const
{
    bool found = false;
    float best = 0;
    for (size_t p = 0; p < m_Paths.size(); ++p)
    {
        const TPath& path = m_Paths[p];
        const size_t size = path.size();
        // An empty path would make size - 1 wrap around and the modulo below divide by zero.
        if (size == 0)
            continue;
        // Looping adds the edge from the last point back to the first. A single point then forms
        // an edge to itself, while without looping it has none.
        const size_t edgeCount = loop ? size : size - 1;
        for (size_t j = 0; j < edgeCount; ++j)
        {
            const size_t next = (j + 1) % size;
            const Vector2f& a = path[j];
            const Vector2f& b = path[next];
            const float ex = b.x - a.x;
            const float ey = b.y - a.y;
            const float length = std::sqrt(ex * ex + ey * ey);
            float dx = ex, dy = ey;
            // A very short edge keeps its raw direction, avoiding a division by zero; the clamp
            // then holds t near 0.
            if (length > Vector2f::epsilon)
            {
                dx = ex / length;
                dy = ey / length;
            }
            // With a unit direction, t is the distance along the edge. For an edge from (0, 0) to
            // (4, 0) and the point (6, 3), t is cut from 6 to 4, so d is measured to the corner:
            // √13, about 3.61.
            const float t = std::clamp((point.x - a.x) * dx + (point.y - a.y) * dy, 0.0f, length);
            const float nx = a.x + t * dx - point.x;
            const float ny = a.y + t * dy - point.y;
            const float d = std::sqrt(nx * nx + ny * ny);
            // The strict comparison lets the earliest edge win a tie.
            if (!found || d < best)
            {
                found = true;
                best = d;
                pathIndex = (int)p;
                edgeStart = (int)j;
                edgeEnd = (int)next;
            }
        }
    }
    if (found)
        distance = best;
    return found;
}

bool Polygon2D::GetNearestPoint(const Vector2f& point, int& pathIndex, int& pointIndex, float& distance) const
{
    bool found = false;
    float best = 0;
    for (size_t p = 0; p < m_Paths.size(); ++p)
    {
        const TPath& path = m_Paths[p];
        for (size_t i = 0; i < path.size(); ++i)
        {
            const float dx = path[i].x - point.x;
            const float dy = path[i].y - point.y;
            // Squared distances order the same way as distances, so one square root at the end is
            // enough.
            const float squared = dx * dx + dy * dy;
            if (!found || squared < best)
            {
                found = true;
                best = squared;
                pathIndex = (int)p;
                pointIndex = (int)i;
            }
        }
    }
    if (found)
        distance = std::sqrt(best);
    return found;
}
