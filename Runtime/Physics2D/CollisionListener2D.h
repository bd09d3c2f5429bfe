// CollisionListener2D: the 2D world's contact listener. It records the contacts Box2D reports
// during a step and reports them to the colliders' game objects once the step has returned.
#pragma once

#include <box2d/b2_world_callbacks.h>

class Collider2D;

class CollisionListener2D : public b2ContactListener
{
public:
    // Sends the contacts recorded since the last report.
    void ReportCollisions();
    // A collider going away, or one whose fixtures are rebuilt, takes its recorded pairs along.
    void DestroyColliderCollisions(Collider2D* collider);
    void InvalidateColliderCollisions(Collider2D* collider);
};
