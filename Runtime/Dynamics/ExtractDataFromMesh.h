// Reading a Mesh for collision cooking and cloth: all its positions and the triangles of every
// submesh (strips turned into lists) in one 16-bit index list, vertices at equal positions welded.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

class Mesh;

// True with the welded positions (in the order they first occur), the triangles over them and,
// for each vertex of the mesh, the welded vertex it became. False for a mesh without vertices
// (silently) and, logged, for one whose vertex data is not kept in memory, a submesh that is
// neither triangles nor a strip, indices outside the buffer or past the vertices, or more
// vertices than 16-bit indices reach.
bool ExtractDataFromMesh(Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
