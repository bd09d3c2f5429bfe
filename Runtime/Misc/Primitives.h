// The built-in shapes a game object can be made as: sphere, capsule, cylinder, cube, plane and
// quad, each with a mesh filter, the matching collider and a mesh renderer.
#pragma once

namespace Korva
{
class GameObject;
}

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5
};

// Null, and nothing made, for a value outside the list.
Korva::GameObject* CreatePrimitive(int type);
