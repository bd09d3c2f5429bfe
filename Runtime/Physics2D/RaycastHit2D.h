// RaycastHit2D: one hit of a 2D ray or line query. Scripts receive the same 32-byte record with the
// collider's script object in place of the pointer.
#pragma once

#include "Runtime/Math/Vector2.h"

class Collider2D;

struct RaycastHit2D
{
    Vector2f point;
    Vector2f normal;
    // 0 at the start of the query segment, 1 at its end; the distance along the ray for a ray of
    // infinite distance.
    float fraction;
    Collider2D* collider;
};
