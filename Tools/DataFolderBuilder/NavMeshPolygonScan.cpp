// The brute-force nearest-point scan of the navigation benchmarks.
#include "Tools/DataFolderBuilder/NavMeshPolygonScan.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

// Copies a mesh's ground polygons into flat records, then answers each nearest-point query by
// walking that list from front to back. PlainPolygons comes first, and its result no longer
// depends on the mesh, since the vertices are copied. Both public searches share one loop, which
// rejects polygons by their bounds and hands the rest to ScanClosestPoint. That function chooses a
// point in the xz plane and settles its height afterwards, while the loop compares full 3D
// distances.
std::vector<float> MakeNavMeshBenchmarkProbes(int count)
{
    // The fixed seed restarts the sequence on each call, so a smaller count gives a prefix of a
    // larger one.
    std::mt19937 random(142);
    std::uniform_real_distribution<float> across(0.0f, 128.0f), above(-0.5f, 1.0f);
    std::vector<float> points;
    for (int i = 0; i < count; ++i)
    {
        const float x = across(random), z = across(random);
        points.insert(points.end(), { x, NavMeshBenchmarkHeight(x, z) + above(random), z });
    }
    return points;
}

std::vector<PlainPolygon> PlainPolygons(const dtNavMesh& mesh)
{
    std::vector<PlainPolygon> polygons;
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        // An unused tile slot has no header, so the condition tests for that before it reads
        // polyCount.
        for (int p = 0; tile->header != nullptr && p < tile->header->polyCount; ++p)
        {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != kPolyTypeGround)
                continue;
            PlainPolygon plain;
            plain.count = poly.vertCount;
            for (int v = 0; v < poly.vertCount; ++v)
                memcpy(&plain.verts[v * 3], &tile->verts[poly.verts[v] * 3], sizeof(float) * 3);
            for (int axis = 0; axis < 3; ++axis)
            {
                plain.low[axis] = plain.high[axis] = plain.verts[axis];
                for (int v = 1; v < poly.vertCount; ++v)
                {
                    plain.low[axis] = std::fmin(plain.low[axis], plain.verts[v * 3 + axis]);
                    plain.high[axis] = std::fmax(plain.high[axis], plain.verts[v * 3 + axis]);
                }
            }
            polygons.push_back(plain);
        }
    }
    return polygons;
}

// The vertices must wind clockwise seen from above, or the inside test turns round. out must not
// overlap p, which is still read after out is first written.
void ScanClosestPoint(const PlainPolygon& poly, const float* p, float* out)
{
    bool inside = true;
    float best = FLT_MAX;
    for (int i = 0, j = poly.count - 1; i < poly.count; j = i++)
    {
        const float* a = &poly.verts[j * 3];
        const float* b = &poly.verts[i * 3];
        const float ex = b[0] - a[0], ez = b[2] - a[2];
        // For the edge (0, 0) to (0, 1) in xz, a probe at (-1, 0.5) gives 0 > -1 and is outside;
        // one at (0.5, 0.5) gives 0 > 0.5 and stays inside. A probe on the edge counts as inside.
        if (ex * (p[2] - a[2]) > ez * (p[0] - a[0]))
            inside = false;
        const float lengthSqr = ex * ex + ez * ez;
        float t = lengthSqr > 0 ? (ex * (p[0] - a[0]) + ez * (p[2] - a[2])) / lengthSqr : 0.0f;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float dx = a[0] + ex * t - p[0], dz = a[2] + ez * t - p[2];
        if (dx * dx + dz * dz < best)
        {
            best = dx * dx + dz * dz;
            out[0] = a[0] + ex * t;
            out[1] = a[1] + (b[1] - a[1]) * t;
            out[2] = a[2] + ez * t;
        }
    }
    // The probe's own height is provisional here; the fan triangle found below replaces it.
    if (inside)
        memcpy(out, p, sizeof(float) * 3);
    for (int k = 2; k < poly.count; ++k)
    {
        const float* a = &poly.verts[0];
        const float* b = &poly.verts[(k - 1) * 3];
        const float* c = &poly.verts[k * 3];
        const float v0x = c[0] - a[0], v0z = c[2] - a[2], v1x = b[0] - a[0], v1z = b[2] - a[2];
        const float v2x = out[0] - a[0], v2z = out[2] - a[2];
        const float d00 = v0x * v0x + v0z * v0z, d01 = v0x * v1x + v0z * v1z, d02 = v0x * v2x + v0z * v2z;
        const float d11 = v1x * v1x + v1z * v1z, d12 = v1x * v2x + v1z * v2z;
        const float denominator = d00 * d11 - d01 * d01;
        if (denominator == 0)
            continue;
        const float u = (d11 * d02 - d01 * d12) / denominator, v = (d00 * d12 - d01 * d02) / denominator;
        // u weighs c and v weighs b. The slack admits outline points that rounding puts just
        // outside a triangle; if no triangle takes the point, the height set earlier remains.
        if (u >= -1e-4f && v >= -1e-4f && u + v <= 1 + 1e-4f)
        {
            out[1] = a[1] + (c[1] - a[1]) * u + (b[1] - a[1]) * v;
            return;
        }
    }
}

namespace
{
// The nearest point over the polygons the box admits (all without a box).
bool ScanNearestWhere(const std::vector<PlainPolygon>& polygons, const float* p, const float* extents, float* nearest)
{
    float best = FLT_MAX;
    bool found = false;
    for (const PlainPolygon& poly : polygons)
    {
        if (extents != nullptr)
        {
            bool overlaps = true;
            // Bounds that just touch the box count as overlapping. The point found may still lie
            // outside the box, since only the bounds are tested.
            for (int axis = 0; axis < 3; ++axis)
                overlaps = overlaps && poly.low[axis] <= p[axis] + extents[axis] && poly.high[axis] >= p[axis] - extents[axis];
            if (!overlaps)
                continue;
        }
        // The squared distance from the probe to the bounds: gaps of 3, 2 and 0 give 13, and the
        // polygon is skipped once best is 13 or less.
        float bound = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float outside = p[axis] < poly.low[axis] ? poly.low[axis] - p[axis] : (p[axis] > poly.high[axis] ? p[axis] - poly.high[axis] : 0.0f);
            bound += outside * outside;
        }
        if (bound >= best)
            continue;
        float point[3];
        ScanClosestPoint(poly, p, point);
        const float d = (point[0] - p[0]) * (point[0] - p[0]) + (point[1] - p[1]) * (point[1] - p[1]) + (point[2] - p[2]) * (point[2] - p[2]);
        if (d < best)
        {
            best = d;
            found = true;
            memcpy(nearest, point, sizeof(point));
        }
    }
    return found;
}
}

// The result flag is dropped, so an empty list leaves nearest unwritten.
void ScanNearest(const std::vector<PlainPolygon>& polygons, const float* p, float* nearest)
{
    ScanNearestWhere(polygons, p, nullptr, nearest);
}

bool ScanNearestInBox(const std::vector<PlainPolygon>& polygons, const float* p, const float* extents, float* nearest)
{
    return ScanNearestWhere(polygons, p, extents, nearest);
}
