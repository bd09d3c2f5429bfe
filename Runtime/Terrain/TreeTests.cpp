// The Tree component: the wind it gives its mesh renderer each time the renderer is about to be
// drawn, the properties of scripts that stay beside it, and the renderers it leaves alone.
#include "Runtime/Terrain/Tree.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/MeshRendererTestFixture.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Terrain/WindZone.h"

namespace
{
class TreeComponentTest : public MeshRendererFixture
{
protected:
    void TearDown() override
    {
        // The manager is a static that outlives the test: a zone left in its list would add its
        // wind to the sums of later tests.
        WindManager::GetInstance().GetList().clear();
        MeshRendererFixture::TearDown();
    }

    // What culling does for a visible renderer whose game object asks for the message.
    static void AboutToDraw(Renderer& renderer)
    {
        MessageData data;
        renderer.SendMessageAny(kOnWillRenderObject, data);
    }

    // Null until a draw has stored the property, so callers assert on the pointer before reading
    // four floats. The test looks it up anew after a draw rather than keep the earlier pointer.
    static const float* Wind(Renderer& renderer)
    {
        return renderer.GetPropertyBlockRememberToUpdateHash().FindVector(Tintcraft::FastPropertyName("_Wind"));
    }
};
}

TEST_F(TreeComponentTest, AMeshRendererGetsTheManagersWindOnItsWorldBoundsAtEachDraw)
{
    MeshRenderer* renderer = MakeMeshObject(MakeQuadMesh(false, Vector3f(4, 0, 2)));
    Korva::GameObject& gameObject = *renderer->GetGameObjectPtr();
    AddNew(gameObject, kTreeClassID);
    // Adding the Tree must raise this bit in the recalculated mask, since culling sends the
    // message only where the game object asks for it.
    EXPECT_NE(gameObject.GetSupportedMessagesRecalculate() & Korva::kSupportsOnWillRenderObject, 0u);
    EXPECT_EQ(Korva::kSupportsOnWillRenderObject, 16);

    // A script's own property survives the draws.
    renderer->GetPropertyBlockRememberToUpdateHash().AddPropertyFloat(Tintcraft::FastPropertyName("_Shininess"), 0.25f);
    AboutToDraw(*renderer);
    const float* calm = Wind(*renderer);
    ASSERT_NE(calm, nullptr);
    EXPECT_EQ(Vector4f(calm[0], calm[1], calm[2], calm[3]), Vector4f(0, 0, 0, 0)) << "no zones";

    Transform* zoneTransform = MakeTransform("wind", Vector3f(0, 0, 0));
    WindZone* zone = AddReset<WindZone>(*zoneTransform, kWindZoneClassID);
    // A spherical force depends on the box's distance, centre and height, so bounds other than the
    // renderer's world bounds would show in the comparison.
    zone->m_Mode = kWindZoneSpherical;
    zone->AddToManager();
    AboutToDraw(*renderer);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    // The exact comparison below needs the draw and this call to see the same level time, so
    // nothing between them may advance it.
    const Vector4f expected = WindManager::GetInstance().ComputeWindForce(bounds);
    // Guards against comparing zero with zero. At the constructor's pulse magnitude of 0.5 the
    // pulse stays above 0.5, so w is positive wherever the attenuation is.
    ASSERT_GT(expected.w, 0.0f);
    const float* wind = Wind(*renderer);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(Vector4f(wind[0], wind[1], wind[2], wind[3]), expected);

    const MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
    EXPECT_EQ(block.GetPropertyCount(), 2u) << "one _Wind, however often drawn";
    const float* shininess = block.FindFloat(Tintcraft::FastPropertyName("_Shininess"));
    ASSERT_NE(shininess, nullptr);
    EXPECT_EQ(*shininess, 0.25f);
}

TEST_F(TreeComponentTest, ASkinnedMeshRendererAloneGetsNoWind)
{
    Korva::GameObject* gameObject = MakeGameObject("skinned");
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    Renderer* skinned = static_cast<Renderer*>(AddNew(*gameObject, kSkinnedMeshRendererClassID));
    AddNew(*gameObject, kTreeClassID);
    gameObject->Activate();
    AboutToDraw(*skinned);
    MaterialPropertyBlock block;
    skinned->GetPropertyBlock(block);
    // Not even a zero vector is stored. The missing zones do not explain that: in the test above,
    // a draw without zones still wrote _Wind as zeros.
    EXPECT_EQ(block.GetPropertyCount(), 0u);
}
