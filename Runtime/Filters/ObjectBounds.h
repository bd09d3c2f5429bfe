// The bounding box of a game object whatever draws it: from its shown renderer, else from its
// mesh filter's mesh (or, for world bounds, its sprite); used by the script bounds, collider
// sizing and the LOD group.
#pragma once

class AABB;
class Vector3f;
namespace Korva { class GameObject; }

// World-space bounds; false and the zero box when the game object has nothing to bound it.
bool CalculateWorldAABB(Korva::GameObject& gameObject, AABB* result);
AABB CalculateWorldAABB(Korva::GameObject& gameObject);
// Bounds in the space of the game object's own transform.
bool CalculateLocalAABB(Korva::GameObject& gameObject, AABB* result);
// The eight world-space corners of the bounds box; corners is left alone on false.
bool CalculateAABBCornerVertices(Korva::GameObject& gameObject, Vector3f* corners);
