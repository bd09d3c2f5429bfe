// A brute-force nearest-point search over a navigation mesh's ground polygons, written without
// the library's queries: the baseline the navigation benchmarks compare the library with, and
// their check that both find the same points.
#pragma once

#include <vector>

class dtNavMesh;

// count points (x, y, z) over the 128 x 128 ground of the benchmark set, from half a unit below
// it to a unit above, always the same ones.
std::vector<float> MakeNavMeshBenchmarkProbes(int count);

// A ground polygon as a plain vertex list with its bounds.
struct PlainPolygon
{
    int count;
    float verts[6 * 3];
    float low[3];
    float high[3];
};

std::vector<PlainPolygon> PlainPolygons(const dtNavMesh& mesh);
// The nearest point of one convex polygon: the probe itself over the polygon, else the nearest
// point of its outline; then the height of the fan triangle under it.
void ScanClosestPoint(const PlainPolygon& poly, const float* p, float* out);
// The nearest point of every polygon in turn; one whose bounds lie no nearer than the best so
// far cannot hold a strictly nearer point and is passed over.
void ScanNearest(const std::vector<PlainPolygon>& polygons, const float* p, float* nearest);
// The same over the polygons whose bounds overlap the box p +- extents; false when none does.
bool ScanNearestInBox(const std::vector<PlainPolygon>& polygons, const float* p, const float* extents, float* nearest);
