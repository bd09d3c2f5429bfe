// Welding a vertex array: vertices at identical positions (and, when bone weights are given,
// with the same bones and weights) merge into the first of them, and a 16-bit index array is
// rewritten to the merged vertices. Collision geometry uses the position-only form.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Filters/Mesh/BoneInfluence.h"
#include "Runtime/Math/Vector3.h"

// True when at least one vertex was merged; then the positions (and bone weights) shrink to the
// vertices that stayed, remap[old] is each old vertex's new number and every index is remapped.
// False leaves positions, weights and indices as they were: nothing to merge, or bad input (an
// index past the vertices, bone weights of another count, more vertices than 16 bits number),
// which is logged.
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& skin, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
