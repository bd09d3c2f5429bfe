// Free functions over mesh geometry that keep no state between calls: smooth vertex normals, the
// surface area of a triangle list, the post-transform vertex-cache reordering of triangles (and
// its opposite), and renumbering a mesh's vertices in the order its triangles first use them.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/StrideIterator.h"

class Matrix4x4f;
class Mesh;
struct BlendShapeVertex;

// One unit normal per vertex: the sum of the unnormalised face normals of the triangles that
// use it, so each triangle weighs by its area; a vertex no triangle uses gets (0, 0, 0).
// Triangles naming a vertex at or past the count are skipped.
void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, unsigned int vertexCount, unsigned int triangleCount, StrideIterator<Vector3f> normals);

// Transforms the positions in place as points, then sums the areas of the triangles; triangles
// naming a vertex past the array are skipped.
float CalculateSurfaceArea(const Matrix4x4f& matrix, const dynamic_array<uint32_t>& triangles, dynamic_array<Vector3f>& positions);

// A 16-entry first-in-first-out model of the post-transform vertex cache. The optimiser emits, at
// every step, the earliest remaining triangle with the most cached vertices; the de-optimiser the
// opposite (the first with none cached, else the last with the fewest).
class VertexCacheOptimizer
{
public:
    enum { kCacheSize = 16 };

    VertexCacheOptimizer();
    // Writes the triangleCount triangles of source to destination in the new order. False (with
    // an error, destination a copy of source) when an index is not below vertexCount.
    bool OptimizeTriangles(uint32_t* destination, unsigned int vertexCount, const uint32_t* source, unsigned int triangleCount);

    unsigned int GetHits() const { return m_Hits; }
    unsigned int GetMisses() const { return m_Misses; }

protected:
    bool Reorder(uint32_t* destination, unsigned int vertexCount, const uint32_t* source, unsigned int triangleCount, bool mostCachedFirst);

    int32_t m_Cache[kCacheSize];
    int m_CacheSize;
    unsigned int m_Misses;
    unsigned int m_Hits;
};

class VertexCacheDeOptimizer : public VertexCacheOptimizer
{
public:
    bool DeOptimizeTriangles(uint32_t* destination, unsigned int vertexCount, const uint32_t* source, unsigned int triangleCount);
};

// Every submesh's triangles reordered for the cache (or against it) and set back as triangles.
void OptimizeIndexBuffers(Mesh& mesh);
void DeOptimizeIndexBuffers(Mesh& mesh);

// Renumbers the vertices in the order the submeshes' triangles first use them and drops the
// vertices no triangle uses, with their bone weights and blend-shape vertices.
void OptimizeReorderVertexBuffer(Mesh& mesh);

// The sort order of blend-shape vertices: by mesh vertex index, unsigned.
bool CompareBlendShapeVertexIndex(const BlendShapeVertex& a, const BlendShapeVertex& b);
