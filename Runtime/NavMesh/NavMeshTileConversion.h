// Conversion between one tile of the navigation mesh and the DynamicMesh it is carved in: the
// ground polygons go in relative to the tile centre; the carved polygons come back as new tile
// data with border codes recomputed from positions, detail kept or fanned, and the tile's
// off-mesh connections carried over.
#pragma once

#include "Runtime/Math/Vector3.h"

class DynamicMesh;
struct dtMeshTile;

// False when the tile or its header is missing.
bool TileToDynamicMesh(const dtMeshTile* tile, DynamicMesh& mesh, const Vector3f& centre);
// New tile data from dtAlloc for the mesh, or null with size 0 when it cannot be allocated or its
// counts would not fit the tile format's 16-bit indices.
unsigned char* DynamicMeshToTile(int* dataSize, const DynamicMesh& mesh, const dtMeshTile* sourceTile, const Vector3f& centre);
