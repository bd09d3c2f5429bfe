// Carving one tile: each obstacle's box, grown sideways by the tile's walkable radius and down by
// its walkable height, becomes a convex set of planes; the tile's ground polygons are cut by them
// in a DynamicMesh and the result replaces the tile's data under the same tile reference.
#pragma once

#include <cstddef>

#include "Runtime/NavMesh/DynamicMesh.h"

class Matrix4x4f;
class MinMaxAABB;
class dtNavMesh;
struct dtMeshTile;

// The carve shape of one box relative to the tile centre: 6 face planes and a pair of bevel
// planes for each world axis no box axis lies within 10 degrees of. False, with no planes, for a
// box with an axis of (nearly) zero length.
bool CalculateCarveHull(DynamicMesh::Hull& planes, const Matrix4x4f& transform, const Vector3f& size, const MinMaxAABB& bounds, const Vector3f& centre,
    float walkableHeight, float walkableRadius);

enum CarveTileResult
{
    // Nothing was cut; the tile keeps its data.
    kCarveTileUnchanged,
    kCarveTileCarved,
    // The carve was refused (more vertices or polygons than 16-bit indices hold, or no memory for
    // the new data); the tile keeps its data.
    kCarveTileRefused,
    // The carved data was not accepted after the old data was removed: the slot is empty.
    kCarveTileSlotEmpty
};

// Cuts count obstacles out of the tile (transforms, sizes and world bounds in the same order).
CarveTileResult CarveNavMeshTile(const dtMeshTile* tile, dtNavMesh* navMesh, size_t count, const Matrix4x4f* transforms, const Vector3f* sizes,
    const MinMaxAABB* bounds);
