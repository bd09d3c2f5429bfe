// Collision2D: one touching pair of 2D colliders as the contact listener records it, and the
// parameter of the 2D collision messages. Each receiver reads it from its own side: swapped is set
// while the first collider receives it.
#pragma once

#include <box2d/b2_collision.h>

#include <cstdint>

#include "Runtime/Math/Vector2.h"

class Collider2D;
class Rigidbody2D;

enum Collision2DState
{
    kCollision2DNone = 0,
    kCollision2DEnter = 1,
    kCollision2DExit = 2,
    kCollision2DStay = 3
};

struct Collision2D
{
    // The rigid bodies of the two colliders, null for a collider on the shared static body.
    Rigidbody2D* rigidbody;
    Rigidbody2D* otherRigidbody;
    // Fixture A's and fixture B's colliders of the contact that made the record.
    Collider2D* collider;
    Collider2D* otherCollider;
    // Points of worldManifold in use (0 to 2), and the Box2D contacts of the pair touching now.
    int32_t pointCount;
    int32_t contactCount;
    // The normal points from the first collider toward the second.
    b2WorldManifold worldManifold;
    // The second collider's body velocity minus the first's, at the first contact point.
    Vector2f relativeVelocity;
    int32_t state;
    bool swapped;
    bool trigger;
};
