// CollisionListener2D: no contact is recorded yet, so there is nothing to report or forget.
#include "Runtime/Physics2D/CollisionListener2D.h"

void CollisionListener2D::ReportCollisions()
{
}

void CollisionListener2D::DestroyColliderCollisions(Collider2D*)
{
}

void CollisionListener2D::InvalidateColliderCollisions(Collider2D*)
{
}
