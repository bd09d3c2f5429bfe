// What the occlusion tests share.
#pragma once

#include "Runtime/Geometry/AABB.h"

// A cube of the given half size centred on the point.
inline AABB Box(float x, float y, float z, float half = 1.0f)
{
    return AABB(Vector3f(x, y, z), Vector3f(half, half, half));
}
