// The built-in shapes: the name and collider class of each, and the game object made for it.
// The meshes and the default material come from the built-in resources, which the mesh filter
// and renderer are given once those resources are loaded.
#include "Runtime/Misc/Primitives.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
struct PrimitiveShape
{
    const char* name;
    const char* collider;
};

// A cylinder collides as a capsule; plane and quad by their mesh.
const PrimitiveShape kShapes[] = {
    { "Sphere", "SphereCollider" },
    { "Capsule", "CapsuleCollider" },
    { "Cylinder", "CapsuleCollider" },
    { "Cube", "BoxCollider" },
    { "Plane", "MeshCollider" },
    { "Quad", "MeshCollider" },
};
}

Korva::GameObject* CreatePrimitive(int type)
{
    if (type < kPrimitiveSphere || type > kPrimitiveQuad)
        return nullptr;
    const PrimitiveShape& shape = kShapes[type];
    return &CreateGameObject(shape.name, "Transform", "MeshFilter", shape.collider, "MeshRenderer", nullptr);
}
