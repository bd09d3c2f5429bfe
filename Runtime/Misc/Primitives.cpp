// The built-in shapes: the name, collider class and built-in mesh of each, and the game object
// made for it with that mesh, its collider set up and the default diffuse material.
#include "Runtime/Misc/Primitives.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"

namespace
{
enum PrimitiveColliderSetup
{
    kColliderAsItIs,
    kColliderCapsuleHeight,
    kColliderFittedToMesh
};

struct PrimitiveShape
{
    const char* name;
    const char* collider;
    const char* mesh;
    PrimitiveColliderSetup setup;
};

// A cylinder collides as a capsule; plane and quad by their mesh.
const PrimitiveShape kShapes[] = {
    { "Sphere", "SphereCollider", "New-Sphere.fbx", kColliderAsItIs },
    { "Capsule", "CapsuleCollider", "New-Capsule.fbx", kColliderCapsuleHeight },
    { "Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kColliderCapsuleHeight },
    { "Cube", "BoxCollider", "Cube.fbx", kColliderFittedToMesh },
    { "Plane", "MeshCollider", "New-Plane.fbx", kColliderFittedToMesh },
    { "Quad", "MeshCollider", "Quad.fbx", kColliderFittedToMesh },
};

// The capsule and the cylinder meshes are two units tall.
const float kPrimitiveCapsuleHeight = 2.0f;

Mesh* BuiltinMesh(const char* name)
{
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    return resources != nullptr ? static_cast<Mesh*>(resources->GetResource(kMeshClassID, name)) : nullptr;
}
}

Korva::GameObject* CreatePrimitive(int type)
{
    if (type < kPrimitiveSphere || type > kPrimitiveQuad)
        return nullptr;
    const PrimitiveShape& shape = kShapes[type];
    Korva::GameObject& gameObject = CreateGameObject(shape.name, "Transform", "MeshFilter", shape.collider, "MeshRenderer", nullptr);

    if (MeshFilter* filter = static_cast<MeshFilter*>(gameObject.QueryComponentImplementation(kMeshFilterClassID)))
        filter->SetSharedMesh(PPtr<Mesh>(BuiltinMesh(shape.mesh)));

    // A collider class that could not be added was logged when the game object was made.
    if (Korva::Component* collider = gameObject.QueryComponentImplementation(kColliderClassID))
    {
        if (shape.setup == kColliderCapsuleHeight)
        {
            // Without a physics module there is no capsule to size.
            IPhysics* physics = GetIPhysics();
            if (physics != nullptr && IsObjectOfClass<CapsuleCollider>(*collider))
                physics->CapsuleColliderSetHeight(*static_cast<CapsuleCollider*>(collider), kPrimitiveCapsuleHeight);
        }
        else if (shape.setup == kColliderFittedToMesh)
            SmartResetObject(*collider);
    }

    if (Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentImplementation(kRendererClassID)))
    {
        if (renderer->GetMaterialCount() == 0)
            renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(Korva::Material::GetDefaultDiffuseMaterial()), 0);
    }
    return &gameObject;
}
