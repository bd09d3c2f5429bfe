// Free functions over mesh geometry that keep no state between calls: smooth vertex normals
// from positions and a triangle list.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/StrideIterator.h"

// One unit normal per vertex: the sum of the unnormalised face normals of the triangles that
// use it, so each triangle weighs by its area; a vertex no triangle uses gets (0, 0, 0).
// Triangles naming a vertex at or past the count are skipped.
void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, unsigned int vertexCount, unsigned int triangleCount, StrideIterator<Vector3f> normals);
