// Collision and ContactPoint: a contact between two kit actors as the physics step recorded it,
// which the collision messages hand to their receivers, each side in turn, and which the script
// side turns into its own Collision object.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"

class Object;
class Collider;

struct ContactPoint
{
    // The colliders of the point's two shapes, null for a shape the kit had deleted.
    Collider* collider[2];
    Vector3f point;
    Vector3f normal;
};

struct Collision
{
    // The kit's contact events of the pair: 2 start of touch, 4 end of touch, 8 touching.
    uint32_t status;
    // Set just before each message: false while side A receives it, true for side B.
    bool flipped;
    // The user data of the two actors: the Rigidbody of a body's actor, null for a static one.
    Object* owner[2];
    // The colliders of each actor's first shape, null for an actor without shapes.
    Collider* collider[2];
    Vector3f totalNormalForce;
    Vector3f totalFrictionForce;
    // Actor A's linear velocity minus actor B's, a static actor's counting as zero.
    Vector3f relativeVelocity;
    // The record's points: a range of the manager's point list, which the records share so that
    // recording a busy step allocates nothing per record.
    const ContactPoint* points;
    uint32_t firstPoint;
    uint32_t pointCount;
};
