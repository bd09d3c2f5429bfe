// Test support for carving: whether a point lies on a tile's ground, judged by its polygons
// alone (carved tiles have no tree to ask), so that tests can sample a grid around a hole.
#pragma once

#include "External/Recast/Detour/Source/DetourNavMesh.h"

// Strictly inside one of the tile's ground polygons, in x-z.
inline bool TileGroundCovers(const dtMeshTile* tile, float x, float z)
{
    if (tile == nullptr || tile->header == nullptr)
        return false;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        if (poly.getType() != kPolyTypeGround)
            continue;
        bool inside = true;
        for (int k = 0; k < poly.vertCount && inside; ++k)
        {
            const float* a = &tile->verts[poly.verts[k] * 3];
            const float* b = &tile->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
            inside = (x - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (z - a[2]) > 0.0f;
        }
        if (inside)
            return true;
    }
    return false;
}
