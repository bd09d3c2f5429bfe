// Bounds of game objects: which source answers (a shown renderer on an active game object, else
// the mesh filter's mesh, else a hidden sprite, else nothing), and the local and corner forms
// under a static batch and a non-uniform scale.
#include "Runtime/Filters/ObjectBounds.h"

#include <gtest/gtest.h>

#include "Runtime/Filters/Mesh/MeshRendererTestFixture.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// Builds small scenes on the mesh renderer fixture, asks for world, local and corner bounds, and
// compares centre and extent with boxes worked out by hand. The plain test quad spans 0 to 1 in x
// and y and is flat in z, so its box has centre (0.5, 0.5, 0) and extent (0.5, 0.5, 0); the other
// mesh expectations are that box moved or scaled. Corners are first gathered into a box, so their
// order is not tested.
class ObjectBoundsTest : public MeshRendererFixture
{
protected:
    static void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(box.m_Center[axis], center[axis], 1e-5f) << "centre " << axis;
            EXPECT_NEAR(box.m_Extent[axis], extent[axis], 1e-5f) << "extent " << axis;
        }
    }
};
}

TEST_F(ObjectBoundsTest, AShownRendererAnswersEvenWhenDisabledAHiddenOneLeavesItToTheMeshFilter)
{
    // The renderer draws another mesh than the filter holds, so the answers tell them apart.
    MeshRenderer* renderer = MakeMeshObject(MakeQuadMesh());
    // Moves only the drawn quad to x 10 to 11, giving centre 10.5, while the filter's quad keeps
    // centre 0.5.
    renderer->SetSharedMesh(MakeQuadMesh(false, Vector3f(10.0f, 0.0f, 0.0f)));
    Korva::GameObject& gameObject = *renderer->GetGameObjectPtr();

    // Disabling leaves the visible flag alone, and that flag together with the active game object
    // is what selects the renderer.
    renderer->SetEnabled(false);
    AABB box;
    ASSERT_TRUE(CalculateWorldAABB(gameObject, &box));
    ExpectBox(box, Vector3f(10.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));
    ASSERT_TRUE(CalculateLocalAABB(gameObject, &box));
    ExpectBox(box, Vector3f(10.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));

    renderer->SetVisible(false);
    // The move separates the two spaces: the world centre rises from 0.5 to 3.5 in y, while the
    // local box, taken straight from the mesh, stays at 0.5.
    gameObject.GetComponentT<Transform>()->SetLocalPosition(Vector3f(0.0f, 3.0f, 0.0f));
    ASSERT_TRUE(CalculateWorldAABB(gameObject, &box));
    ExpectBox(box, Vector3f(0.5f, 3.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));
    ASSERT_TRUE(CalculateLocalAABB(gameObject, &box));
    ExpectBox(box, Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));
    Vector3f corners[8];
    ASSERT_TRUE(CalculateAABBCornerVertices(gameObject, corners));
    // Starts as a point at the first corner. Starting from the zero box would pull in the origin,
    // and y would span 0 to 4 instead of 3 to 4.
    AABB cornerBox(corners[0], Vector3f::zero);
    for (const Vector3f& corner : corners)
        cornerBox.Encapsulate(corner);
    ExpectBox(cornerBox, Vector3f(0.5f, 3.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));
}

TEST_F(ObjectBoundsTest, AStaticallyBatchedRendererIsBoundedInItsOwnSpace)
{
    // The combined mesh holds the object's quad where the object stands, in the batch root's
    // (here the identity) space.
    Mesh* combined = MakeQuadMesh(true, Vector3f(5.0f, 0.0f, 0.0f));
    MeshRenderer* renderer = MakeMeshObject(combined);
    Korva::GameObject& gameObject = *renderer->GetGameObjectPtr();
    gameObject.GetComponentT<Transform>()->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // With both subset indices set, the renderer draws under the batch root's matrix instead of
    // the object's own. Applying the object's position to the combined mesh as well would put the
    // world centre at 10.5 rather than 5.5.
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(0, 0);
    renderer->SetSubsetIndex(1, 1);

    AABB box;
    ASSERT_TRUE(CalculateLocalAABB(gameObject, &box));
    // The object's world-to-local matrix takes the offset of 5 back out of the combined mesh's
    // box: 5.5 - 5 = 0.5.
    ExpectBox(box, Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));
    ASSERT_TRUE(CalculateWorldAABB(gameObject, &box));
    ExpectBox(box, Vector3f(5.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));
}

TEST_F(ObjectBoundsTest, ANonUniformScaleIsInTheWorldBoundsAndCornersOnceAndNotInTheLocalBounds)
{
    // A y scale of 2 stretches the quad to 0 to 2, so the world centre and extent in y are both 1.
    // The local result must undo the scale and return to 0.5.
    MeshRenderer* renderer = MakeMeshObject(MakeQuadMesh(), Vector3f(1.0f, 2.0f, 1.0f));
    Korva::GameObject& gameObject = *renderer->GetGameObjectPtr();
    AABB box;
    ASSERT_TRUE(CalculateLocalAABB(gameObject, &box));
    ExpectBox(box, Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));
    ASSERT_TRUE(CalculateWorldAABB(gameObject, &box));
    ExpectBox(box, Vector3f(0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f));
    // The renderer's local box already holds the scale; the corners must not take it twice.
    Vector3f corners[8];
    ASSERT_TRUE(CalculateAABBCornerVertices(gameObject, corners));
    AABB cornerBox(corners[0], Vector3f::zero);
    for (const Vector3f& corner : corners)
        cornerBox.Encapsulate(corner);
    // Taking the scale twice would stretch y to 0 to 4 and give a centre and extent of 2.
    ExpectBox(cornerBox, Vector3f(0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f));
}

TEST_F(ObjectBoundsTest, AHiddenSpriteRendererWithoutMeshFilterAnswersWorldBoundsFromItsSprite)
{
    Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(200, 100, kTexFormatRGBA32, 0, 1));
    texture->AwakeFromLoad(kAwakeLoadedFromDisk);
    Sprite* sprite = Make<Sprite>(kSpriteClassID);
    sprite->Reset();
    ASSERT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 200, 100), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshQuad));
    Korva::GameObject* gameObject = MakeGameObject("Sprite");
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    transform->SetLocalPosition(Vector3f(3, 0, 0));
    gameObject->AddComponentInternal(transform);
    SpriteRenderer* renderer = Make<SpriteRenderer>(kSpriteRendererClassID);
    renderer->Reset();
    gameObject->AddComponentInternal(renderer);
    renderer->SetSprite(sprite);
    gameObject->Activate();
    // Hiding the renderer rules out the first source, and with no mesh filter the second fails
    // too, which leaves the sprite.
    renderer->SetVisible(false);

    AABB box;
    ASSERT_TRUE(CalculateWorldAABB(*gameObject, &box));
    // The sprite's box is centred on its own origin, so the world centre equals the object's
    // position; the transform has no scale, so the extent carries over unchanged.
    ExpectBox(box, Vector3f(3, 0, 0), sprite->GetBounds().m_Extent);
    EXPECT_FALSE(CalculateLocalAABB(*gameObject, &box)) << "local bounds come from renderers and meshes only";
}

TEST_F(ObjectBoundsTest, NothingToBoundGivesTheZeroBoxAndFalse)
{
    Korva::GameObject* gameObject = MakeGameObject("Empty");
    // The transform is present, so the calls fail for want of a renderer, mesh or sprite and not
    // for want of a placement.
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    gameObject->Activate();
    // Starts as a non-zero box so that a zero result proves the call wrote it; it is refilled
    // before the local query for the same reason.
    AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(CalculateWorldAABB(*gameObject, &box));
    ExpectBox(box, Vector3f::zero, Vector3f::zero);
    box = AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(CalculateLocalAABB(*gameObject, &box));
    ExpectBox(box, Vector3f::zero, Vector3f::zero);
    Vector3f corners[8];
    // A marker value: the corner function must return false before writing anything, unlike the
    // box functions, which write zero.
    corners[0] = Vector3f(7, 7, 7);
    EXPECT_FALSE(CalculateAABBCornerVertices(*gameObject, corners));
    EXPECT_EQ(corners[0], Vector3f(7, 7, 7)) << "left alone";
    // The overload returning a box has no success flag, so an empty object shows only as the zero
    // box.
    ExpectBox(CalculateWorldAABB(*gameObject), Vector3f::zero, Vector3f::zero);
}
