// Bounds of a game object: a renderer counts when it is shown on an active game object (whether
// it is enabled does not matter); without one the mesh filter's mesh placed by the transform
// answers, and for world bounds last a hidden sprite renderer's sprite.
#include "Runtime/Filters/ObjectBounds.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
Renderer* RendererUsableForBounds(Korva::GameObject& gameObject)
{
    Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentImplementation(kRendererClassID));
    if (renderer == nullptr || !renderer->GetVisible() || !gameObject.IsActive())
        return nullptr;
    return renderer;
}

// The mesh of the game object's mesh filter, loaded when needed; null when either is missing.
Mesh* MeshFilterMesh(Korva::GameObject& gameObject)
{
    MeshFilter* filter = static_cast<MeshFilter*>(gameObject.QueryComponentImplementation(kMeshFilterClassID));
    if (filter == nullptr)
        return nullptr;
    return filter->GetSharedMesh();
}

Transform* TransformOf(Korva::GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryComponentImplementation(kTransformClassID));
}
}

bool CalculateWorldAABB(Korva::GameObject& gameObject, AABB* result)
{
    if (Renderer* renderer = RendererUsableForBounds(gameObject))
    {
        renderer->GetWorldAABB(*result);
        return true;
    }
    Mesh* mesh = MeshFilterMesh(gameObject);
    Transform* transform = TransformOf(gameObject);
    if (mesh != nullptr && transform != nullptr)
    {
        Matrix4x4f matrix;
        transform->CalculateTransformMatrix(matrix);
        TransformAABB(mesh->GetBounds(), matrix, *result);
        return true;
    }
    // A shown sprite renderer answered above; this serves hidden ones and inactive objects.
    SpriteRenderer* sprites = static_cast<SpriteRenderer*>(gameObject.QueryComponentExactTypeImplementation(kSpriteRendererClassID));
    Sprite* sprite = sprites != nullptr ? static_cast<Sprite*>(sprites->GetSprite()) : nullptr;
    if (sprite != nullptr && transform != nullptr)
    {
        Matrix4x4f matrix;
        transform->CalculateTransformMatrix(matrix);
        TransformAABB(sprite->GetBounds(), matrix, *result);
        return true;
    }
    *result = AABB::zero;
    return false;
}

AABB CalculateWorldAABB(Korva::GameObject& gameObject)
{
    AABB result = AABB::zero;
    CalculateWorldAABB(gameObject, &result);
    return result;
}

bool CalculateLocalAABB(Korva::GameObject& gameObject, AABB* result)
{
    Renderer* renderer = RendererUsableForBounds(gameObject);
    Transform* transform = TransformOf(gameObject);
    if (renderer != nullptr && transform != nullptr)
    {
        renderer->RefreshTransformInfoIfDirty();
        // The renderer may draw under another transform (a static batch root) or have folded a
        // non-uniform scale into its local box: the product takes both back to this object.
        const TransformInfo& info = renderer->GetTransformInfo();
        Matrix4x4f toLocal = transform->GetWorldToLocalMatrix();
        toLocal *= info.worldMatrix;
        TransformAABB(info.localAABB, toLocal, *result);
        return true;
    }
    if (Mesh* mesh = MeshFilterMesh(gameObject))
    {
        *result = mesh->GetBounds();
        return true;
    }
    *result = AABB::zero;
    return false;
}

bool CalculateAABBCornerVertices(Korva::GameObject& gameObject, Vector3f* corners)
{
    if (Renderer* renderer = RendererUsableForBounds(gameObject))
    {
        AABB box;
        if (IsObjectOfClass<SkinnedMeshRenderer>(*renderer))
        {
            renderer->GetWorldAABB(box);
            box.GetVertices(corners);
            return true;
        }
        // The matrix the local box was made for: the drawing transform's, without the part of
        // a non-uniform scale that the box already holds.
        renderer->GetLocalAABB(box);
        Vector3f local[8];
        box.GetVertices(local);
        TransformPoints3x4(renderer->GetTransformInfo().worldMatrix, local, corners, 8);
        return true;
    }
    Mesh* mesh = MeshFilterMesh(gameObject);
    Transform* transform = TransformOf(gameObject);
    if (mesh == nullptr || transform == nullptr)
        return false;
    Vector3f local[8];
    mesh->GetBounds().GetVertices(local);
    TransformPoints3x4(transform->GetLocalToWorldMatrix(), local, corners, 8);
    return true;
}
