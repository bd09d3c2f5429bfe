// Light culling: lights in view, fading in from beside it and dropped beyond; the main light by
// brightness; the lights that never become active; spot lights behind the near plane; the
// per-object light lists by layer, lightmapping and volume; and the camera's light culling with
// its shadow records, which are written for every light whatever the quality level.
#include "Runtime/Camera/LightCulling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/LightCullingTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Fixture for culling with a default camera. PrepareCull takes a snapshot of the camera and the
// quality level, and Cull works from that snapshot, so a test that changes either needs another
// PrepareCull before Cull. Lights are found at the cull itself and may be made or disabled in
// between.
class LightCullingTest : public LightCullingFixture
{
protected:
    void SetUp() override
    {
        LightCullingFixture::SetUp();
        camera = MakeCamera();
        PrepareCull(*camera);
    }

    // The point at depth 50 on the frustum's left plane, moved out of it by the distance.
    Vector3f OutsideLeftPlane(float distance) const
    {
        // Plane 0 is the left one. The point has y = 0, so the normal's y term drops out of the
        // equation.
        const Plane& left = sceneParameters.cullingPlanes[0];
        // Solve left(x, 0, 50) = 0 for x.
        const float x = -(left.normal.z * 50.0f + left.d) / left.normal.x;
        // The frustum plane's normal points into the view, so subtracting it moves the point out.
        // The normal has unit length, which makes the distance a true world distance from the
        // plane.
        return Vector3f(x, 0.0f, 50.0f) - left.normal * distance;
    }

    void Cull()
    {
        // Starts from zero counts and an empty list, so a case in a loop cannot pass on the result
        // of the case before it.
        activeLights = ActiveLights();
        FindAndCullActiveLights(sceneParameters, cullData, activeLights);
    }

    // The lights in active order, as a plain vector that one comparison can check for both
    // membership and order.
    std::vector<Light*> Order() const
    {
        std::vector<Light*> lights;
        for (const ActiveLight& light : activeLights.lights)
            lights.push_back(light.light);
        return lights;
    }

    Camera* camera = nullptr;
    // Replaced by each Cull, so a reference to one of its lights must not be kept across a second
    // Cull.
    ActiveLights activeLights;
};
}

TEST_F(LightCullingTest, PointLightsBesideTheViewFadeInOverTheirRadius)
{
    struct Case
    {
        const char* name;
        float distanceOutside;
        size_t visible;
        size_t offScreen;
        float fade;
    };
    // With range 10 the fade falls from 1 where the sphere leaves the plane to 0 one radius
    // further out. At 15 the sphere is 5 outside, giving 1 - 5/10 = 0.5; at 20 the fade reaches 0
    // and the light is dropped.
    const Case cases[] = {
        { "inside its radius of the plane: in view", 9.0f, 1, 0, 1.0f },
        { "half its radius beyond: off-screen at half strength", 15.0f, 0, 1, 0.5f },
        { "twice its radius beyond: dropped", 20.0f, 0, 0, 0.0f },
        { "further: dropped", 35.0f, 0, 0, 0.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = MakeLight(Stored(kLightPoint, 1.0f, 10.0f), OutsideLeftPlane(c.distanceOutside));
        Cull();
        EXPECT_EQ(activeLights.numPointLights, c.visible);
        EXPECT_EQ(activeLights.numOffScreenPointLights, c.offScreen);
        ASSERT_EQ(activeLights.lights.size(), c.visible + c.offScreen);
        // Dropped lights have no entry to look at, so the fade of 0 in their rows is not compared.
        if (!activeLights.lights.empty())
        {
            const ActiveLight& active = activeLights.lights[0];
            EXPECT_EQ(active.light, light);
            EXPECT_NEAR(active.visibilityFade, c.fade, 1e-4f);
            EXPECT_EQ(active.isOffscreen, c.offScreen == 1);
            EXPECT_EQ(active.visibleInLightPass, c.visible == 1);
            if (c.visible == 1)
                EXPECT_GT(active.screenRect.width, 0.0f);
            else
                EXPECT_EQ(active.screenRect, Rectf());
            // The bounds keep the full range to each side, in view or not, since an off-screen
            // light can still touch visible objects.
            EXPECT_EQ(active.bounds.m_Extent, Vector3f(10.0f, 10.0f, 10.0f));
        }
        // Disabled lights are not culled, so the next case sees its own light alone.
        light->SetEnabled(false);
    }
}

TEST_F(LightCullingTest, TheBrightestDirectionalLightIsTheMainLightAndComesFirst)
{
    struct Lamp
    {
        float intensity;
        int shadows;
        int renderMode;
    };
    struct Case
    {
        const char* name;
        std::vector<Lamp> lamps;
        // Index into lamps of the expected main light, or -1 for none.
        int main;
    };
    // Importance is settled before brightness: the 8.0 lamp in the third case loses to one of 0.5
    // because its render mode rules it out.
    const Case cases[] = {
        { "equal brightness: the first listed", { { 1.0f, 0, 0 }, { 1.0f, 0, 0 } }, 0 },
        { "a shadowed light counts sixteen times (1.6 against 1)", { { 1.0f, 0, 0 }, { 0.1f, kShadowSoft, 0 } }, 1 },
        { "a light that is never important is passed over", { { 8.0f, 0, kLightRenderModeNotImportant }, { 0.5f, 0, 0 } }, 1 },
        { "a lone light that is never important: no main light", { { 1.0f, 0, kLightRenderModeNotImportant } }, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Light*> lights;
        for (const Lamp& lamp : c.lamps)
        {
            StoredLight stored = Stored(kLightDirectional, lamp.intensity);
            stored.shadows.m_Type = lamp.shadows;
            stored.renderMode = lamp.renderMode;
            lights.push_back(MakeLight(stored, Vector3f::zero));
        }
        Cull();
        EXPECT_EQ(activeLights.hasMainLight, c.main >= 0);
        // A light passed over as main light still counts as a directional light and stays in the
        // list.
        EXPECT_EQ(activeLights.numDirLights, c.lamps.size());
        // The expected order is the main light, then the others as they were made. With main = 1
        // of two lamps that is lights[1], lights[0].
        std::vector<Light*> expected;
        if (c.main >= 0)
            expected.push_back(lights[(size_t)c.main]);
        for (size_t i = 0; i < lights.size(); ++i)
            if ((int)i != c.main)
                expected.push_back(lights[i]);
        EXPECT_EQ(Order(), expected);
        for (const ActiveLight& light : activeLights.lights)
        {
            // A directional light reaches everything, so it gets the whole viewport and infinite
            // bounds instead of a projected volume.
            EXPECT_EQ(light.screenRect, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
            EXPECT_TRUE(light.visibleInLightPass && light.shadowsInRange);
            EXPECT_EQ(light.bounds.m_Extent, Vector3f::infinityVec);
        }
        for (Light* light : lights)
            light->SetEnabled(false);
    }
}

// Each light stands in the middle of the view, so its own settings alone decide whether it becomes
// active. Two active rows show the near side of a limit: intensity 0.01 passes where 0.005 fails,
// and a baked-only light counts until it has been baked.
TEST_F(LightCullingTest, LightsThatCannotContributeNeverBecomeActive)
{
    struct Case
    {
        const char* name;
        StoredLight stored;
        bool active;
    };
    // push_back copies the stored light, so the same variable can be changed and added again as
    // the next case.
    std::vector<Case> cases;
    cases.push_back({ "intensity 0.005", Stored(kLightPoint, 0.005f), false });
    cases.push_back({ "intensity 0.01", Stored(kLightPoint, 0.01f), true });
    StoredLight baked = Stored(kLightPoint);
    baked.lightmapping = kLightmappingBakedOnly;
    baked.actuallyLightmapped = true;
    cases.push_back({ "baked only and baked", baked, false });
    baked.actuallyLightmapped = false;
    cases.push_back({ "baked only but not baked yet", baked, true });
    StoredLight masked = Stored(kLightPoint);
    // The light's mask 0x2 and the camera's 0x1 share no bit. The camera keeps this mask for every
    // case, so the lights expected to be active must include layer 0.
    masked.cullingMask = BitField(0x2u);
    camera->SetCullingMask(0x1u);
    cases.push_back({ "no layer in common with the camera", masked, false });
    cases.push_back({ "an area light", Stored(kLightArea), false });
    StoredLight spot = Stored(kLightSpot);
    spot.range = 0.0f;
    cases.push_back({ "a spot light without range", spot, false });
    // The parameters from SetUp predate the new culling mask, so they are calculated again before
    // the first cull.
    PrepareCull(*camera);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = MakeLight(c.stored, Vector3f(0.0f, 0.0f, 20.0f));
        Cull();
        EXPECT_EQ(activeLights.lights.size(), c.active ? 1u : 0u);
        light->SetEnabled(false);
    }
}

// The two lights differ in the baked flag alone. MakeLight works on a copy of the stored form, so
// changing the flag afterwards leaves the first light as it was.
TEST_F(LightCullingTest, ActiveLightCarriesTheLightmappingModeOnlyOnceBaked)
{
    StoredLight automatic = Stored(kLightPoint);
    automatic.lightmapping = kLightmappingAuto;
    automatic.actuallyLightmapped = true;
    MakeLight(automatic, Vector3f(0.0f, 0.0f, 20.0f));
    automatic.actuallyLightmapped = false;
    MakeLight(automatic, Vector3f(0.0f, 0.0f, 30.0f));
    Cull();
    ASSERT_EQ(activeLights.lights.size(), 2u);
    EXPECT_EQ(activeLights.lights[0].lightmappingMode, kLightmappingAuto);
    // Until it is baked, an automatic light has to be treated as real-time, or objects would get
    // its light from nowhere.
    EXPECT_EQ(activeLights.lights[1].lightmappingMode, kLightmappingRealtimeOnly);
}

TEST_F(LightCullingTest, SpotLightBehindTheNearPlaneLightsFromOffScreen)
{
    // Its sphere reaches into the view, its cone points away: nothing of it is on the screen.
    StoredLight stored = Stored(kLightSpot, 1.0f, 5.0f);
    // At z = -1 with range 5 the sphere reaches z = 4, past the near plane at 0.3, so the sphere
    // test keeps the light. The half turn points the cone to -z, leaving its hull behind the near
    // plane, which moves the light to the off-screen list.
    Light* behind = MakeLight(stored, Vector3f(0.0f, 0.0f, -1.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 180.0f));
    Light* ahead = MakeLight(stored, Vector3f(0.0f, 0.0f, 10.0f));
    Cull();
    EXPECT_EQ(activeLights.numSpotLights, 1u);
    EXPECT_EQ(activeLights.numOffScreenSpotLights, 1u);
    EXPECT_EQ(Order(), (std::vector<Light*> { ahead, behind }));
    const ActiveLight& offScreen = activeLights.lights[1];
    EXPECT_TRUE(offScreen.isOffscreen);
    // Its sphere touches the view, so it lights at full strength in spite of being in the
    // off-screen group.
    EXPECT_EQ(offScreen.visibilityFade, 1.0f);
    EXPECT_FALSE(offScreen.visibleInLightPass);

    // The visible one: its bounds hold its pyramid, its rectangle is centred on the screen.
    const ActiveLight& inView = activeLights.lights[0];
    // The pyramid runs from the apex at z = 10 to z = 15, so its centre is at 12.5. Bounds of the
    // whole sphere would be centred at 10.
    EXPECT_NEAR(inView.bounds.m_Center.z, 12.5f, 1e-4f);
    EXPECT_NEAR(inView.screenRect.x + inView.screenRect.width * 0.5f, 0.5f, 1e-4f);
    EXPECT_NEAR(inView.screenRect.y + inView.screenRect.height * 0.5f, 0.5f, 1e-4f);
    EXPECT_FALSE(inView.intersectsNear);
}

TEST_F(LightCullingTest, GroupsFollowTheirOrderWhateverTheListOrder)
{
    // The lights are made in the reverse of the group order, so the expected order can come from
    // the grouping alone. This one lies 15 outside the plane with range 10, which puts it
    // off-screen.
    Light* farPoint = MakeLight(Stored(kLightPoint), OutsideLeftPlane(15.0f));
    Light* point = MakeLight(Stored(kLightPoint), Vector3f(0.0f, 0.0f, 30.0f));
    Light* spot = MakeLight(Stored(kLightSpot), Vector3f(0.0f, 0.0f, 30.0f));
    Light* sun = MakeLight(Stored(kLightDirectional), Vector3f::zero);
    Cull();
    EXPECT_EQ(Order(), (std::vector<Light*> { sun, spot, point, farPoint }));
    // The counts must add up to the list's length, because the start of a group is found by
    // summing the counts before it.
    EXPECT_EQ(activeLights.numDirLights + activeLights.numSpotLights + activeLights.numPointLights + activeLights.numOffScreenSpotLights
            + activeLights.numOffScreenPointLights,
        4u);
    // Cull stops at FindAndCullActiveLights; the shadow records are attached later, by CullLights.
    for (const ActiveLight& light : activeLights.lights)
        EXPECT_EQ(light.shadowedLight, nullptr);
}

TEST_F(LightCullingTest, ShadowRangeEndsAtTheShadowDistance)
{
    Level().shadowDistance = 40.0f;
    Level().shadowProjection = 0;
    // The shadow distance is copied into the shadow cull data, so the new level takes effect only
    // through this call.
    PrepareCull(*camera);
    // This sphere spans depths 25 to 35, inside the shadow distance of 40. The next spans 55 to
    // 65, wholly beyond it.
    MakeLight(Stored(kLightPoint, 1.0f, 5.0f), Vector3f(0.0f, 0.0f, 30.0f));
    MakeLight(Stored(kLightPoint, 1.0f, 5.0f), Vector3f(0.0f, 0.0f, 60.0f));
    StoredLight automatic = Stored(kLightPoint, 1.0f, 5.0f);
    automatic.actuallyLightmapped = true;
    MakeLight(automatic, Vector3f(0.0f, 0.0f, 80.0f));
    Cull();
    ASSERT_EQ(activeLights.lights.size(), 3u);
    EXPECT_TRUE(activeLights.lights[0].shadowsInRange);
    EXPECT_FALSE(activeLights.lights[1].shadowsInRange);
    // Out of shadow range is no reason to skip a real-time light: it is still drawn, without
    // shadows.
    EXPECT_TRUE(activeLights.lights[1].visibleInLightPass);
    // An automatic light beyond the shadows is all in the lightmaps: the light pass skips it.
    EXPECT_FALSE(activeLights.lights[2].shadowsInRange);
    EXPECT_FALSE(activeLights.lights[2].visibleInLightPass);
    EXPECT_EQ(activeLights.lights[2].screenRect, Rectf());
}

TEST_F(LightCullingTest, UnsupportedLightTypeIsReportedAndSkipped)
{
    // The unsupported light is made before the valid one, so skipping it must leave no gap: the
    // point light has to land at index 0.
    Light* odd = MakeLight(Stored((LightType)7), Vector3f(0.0f, 0.0f, 20.0f));
    MakeLight(Stored(kLightPoint), Vector3f(0.0f, 0.0f, 20.0f));
    // Made after the lights, so messages from loading them are not counted.
    TestLogCapture log;
    Cull();
    EXPECT_EQ(log.Count("Unsupported light type"), 1) << log.Text();
    ASSERT_EQ(activeLights.lights.size(), 1u);
    EXPECT_NE(activeLights.lights[0].light, odd);
}

TEST_F(LightCullingTest, PerObjectListsFollowLayersLightmapsAndVolumes)
{
    StoredLight sunStored = Stored(kLightDirectional);
    sunStored.actuallyLightmapped = true;
    sunStored.lightmapping = kLightmappingAuto;
    Light* sun = MakeLight(sunStored, Vector3f::zero);
    StoredLight automatic = Stored(kLightPoint, 1.0f, 4.0f);
    automatic.actuallyLightmapped = true;
    automatic.lightmapping = kLightmappingAuto;
    Light* bakedPoint = MakeLight(automatic, Vector3f(0.0f, 0.0f, 20.0f));
    StoredLight layerTwo = Stored(kLightPoint, 1.0f, 4.0f);
    // Layer 2 alone, so objects on layer 0 miss this light although it stands inside their box.
    layerTwo.cullingMask = BitField(1u << 2);
    Light* maskedPoint = MakeLight(layerTwo, Vector3f(1.0f, 0.0f, 20.0f));
    // A narrow spot light down +x from beside the object: its cone passes just above the
    // object's box though its bounds hold the box's top.
    StoredLight narrow = Stored(kLightSpot, 1.0f, 30.0f);
    // The half angle is 5 degrees. At the box's far side, 11 from the apex, the cone's radius is
    // 11 * tan 5 = 0.96, so its lower edge is at y = 1.04, just above the box top at 1. At the
    // full range of 30 the radius is 2.6, which takes the bounds down to y = -0.6 and over the
    // box.
    narrow.spotAngle = 10.0f;
    Light* spot = MakeLight(narrow, Vector3f(-10.0f, 2.0f, 20.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 90.0f));
    Cull();
    // The expected lists below are indices into this order: 0 sun, 1 spot, 2 baked point, 3 masked
    // point.
    ASSERT_EQ(Order(), (std::vector<Light*> { sun, spot, bakedPoint, maskedPoint }));

    struct Case
    {
        const char* name;
        int layer;
        bool lightmapped;
        bool dual;
        std::vector<unsigned> expected;
    };
    // In the third case the sun and the baked point light drop out as baked, the spot misses and
    // the masked light is on another layer, so the list is empty.
    const Case cases[] = {
        { "layer 0, real-time object", 0, false, false, { 0, 2 } },
        { "layer 2 gets the masked light", 2, false, false, { 0, 2, 3 } },
        { "lightmapped: automatic lights are baked in", 0, true, false, {} },
        { "lightmapped, dual lightmaps: they stay", 0, true, true, { 0, 2 } },
    };
    const AABB local(Vector3f::zero, Vector3f(1.0f, 1.0f, 1.0f));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.0f, 0.0f, 20.0f));
    AABB worldBox;
    TransformAABB(local, world, worldBox);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CullingDynamicArray<unsigned int> indices(kMemTempAlloc);
        // The object's layer is passed as a mask with one bit set. The inverse scale is 1 because
        // the matrix only translates.
        CullPerObjectLights(activeLights, worldBox, local, world, 1.0f, 1 << c.layer, c.lightmapped, c.dual, indices);
        EXPECT_EQ(std::vector<unsigned>(indices.begin(), indices.end()), c.expected);
    }

    // Moved up into the cone, the spot light lists it.
    world.SetTranslate(Vector3f(0.0f, 2.0f, 20.0f));
    // The world box does not follow the matrix by itself and both are passed on, so it has to be
    // recomputed after the move. The box now spans y from 1 to 3 around the cone's axis at y = 2.
    TransformAABB(local, world, worldBox);
    CullingDynamicArray<unsigned int> indices(kMemTempAlloc);
    CullPerObjectLights(activeLights, worldBox, local, world, 1.0f, 1, false, false, indices);
    EXPECT_EQ(std::vector<unsigned>(indices.begin(), indices.end()), (std::vector<unsigned> { 0, 1, 2 }));
}

TEST_F(LightCullingTest, PointLightTestUndoesTheObjectsUniformScale)
{
    MakeLight(Stored(kLightPoint, 1.0f, 4.0f), Vector3f(0.0f, 0.0f, 20.0f));
    Cull();
    ASSERT_EQ(activeLights.numPointLights, 1u);
    // An object scaled by 4 and turned: its unit box spans 4 world units to each side.
    Matrix4x4f world;
    world.SetTRS(Vector3f(0.0f, 0.0f, 27.0f), AxisAngle(Vector3f(0.0f, 0.0f, 1.0f), 30.0f), Vector3f(4.0f, 4.0f, 4.0f));
    const AABB local(Vector3f::zero, Vector3f(1.0f, 1.0f, 1.0f));
    struct Case
    {
        const char* name;
        float objectZ;
        bool listed;
    };
    // At z = 27 the scaled box starts at 23, 3 from the light at 20; at 29 it starts at 25, 5
    // away, beyond the range of 4. In object units the range is 4 * 0.25 = 1 and the gaps are 0.75
    // and 1.25.
    const Case cases[] = { { "box face 3 from the light, within its range", 27.0f, true }, { "box face 5 from the light", 29.0f, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The turn is about z, so the face towards the light stays at the same depth and the
        // distances in the table hold exactly.
        world.SetTRS(Vector3f(0.0f, 0.0f, c.objectZ), AxisAngle(Vector3f(0.0f, 0.0f, 1.0f), 30.0f), Vector3f(4.0f, 4.0f, 4.0f));
        AABB worldBox;
        TransformAABB(local, world, worldBox);
        CullingDynamicArray<unsigned int> indices(kMemTempAlloc);
        // 0.25 is the inverse of the matrix's uniform scale of 4; the two must change together.
        CullPerObjectLights(activeLights, worldBox, local, world, 0.25f, 1, false, false, indices);
        EXPECT_EQ(indices.size(), c.listed ? 1u : 0u);
    }
}

namespace
{
// Adds a cull result for CullLights to fill. A test adds its nodes, sets the quality level and
// calls CullLights, which reads the shadow cull data through the result rather than from the
// fixture.
class CameraLightCullingTest : public LightCullingTest
{
protected:
    void SetUp() override
    {
        LightCullingTest::SetUp();
        // The result holds its shadow cull data by pointer, so the object has to exist before the
        // fixture's data is copied into it.
        results.shadowCullData = KORVA_NEW(ShadowCullData, kMemTempAlloc)();
        *results.shadowCullData = cullData;
        // The light lists are made only on request. A later PrepareCull starts from fresh
        // parameters and leaves the copied shadow data behind, so both would have to be set again.
        sceneParameters.needsPerObjectLights = true;
    }

    // Sets the renderer and leaves the placement untouched, so a correct box after CullLights must
    // have come from the renderer.
    void AddNode(BaseRenderer& renderer)
    {
        VisibleNode node;
        node.renderer = &renderer;
        results.nodes.push_back(node);
    }

    CullResults results;
};
}

TEST_F(CameraLightCullingTest, NodesGetTheirPlacementAndTheirLightLists)
{
    MakeLight(Stored(kLightDirectional), Vector3f::zero);
    // With range 3 the light reaches z = 23: the near box, from 20.5 to 21.5, is inside and the
    // far one, from 39.5, is not.
    MakeLight(Stored(kLightPoint, 1.0f, 3.0f), Vector3f(0.0f, 0.0f, 20.0f));
    BoxRenderer* near = MakeBox(Vector3f(0.0f, 0.0f, 21.0f));
    BoxRenderer* far = MakeBox(Vector3f(0.0f, 0.0f, 40.0f));
    AddNode(*near);
    AddNode(*far);
    CullLights(sceneParameters, results);
    EXPECT_EQ(results.nodes[1].worldAABB.m_Center, Vector3f(0.0f, 0.0f, 40.0f));
    // One offset more than there are nodes: node i owns the indices from offsets[i] up to
    // offsets[i + 1]. Offsets 0, 2, 3 give the near box lights 0 and 1, and the far box light 0.
    ASSERT_EQ(results.perObjectLightOffsets.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(results.perObjectLightOffsets.begin(), results.perObjectLightOffsets.end()), (std::vector<uint32_t> { 0, 2, 3 }));
    EXPECT_EQ(std::vector<uint32_t>(results.perObjectLightIndices.begin(), results.perObjectLightIndices.end()), (std::vector<uint32_t> { 0, 1, 0 }));
}

TEST_F(CameraLightCullingTest, ShadowedLightsGetRecordsAndEveryOtherLightNull)
{
    StoredLight shadowed = Stored(kLightDirectional);
    shadowed.shadows.m_Type = kShadowHard;
    MakeLight(shadowed, Vector3f::zero);
    MakeLight(Stored(kLightDirectional, 0.5f), Vector3f::zero);
    StoredLight shadowedPoint = Stored(kLightPoint, 1.0f, 10.0f);
    shadowedPoint.shadows.m_Type = kShadowSoft;
    MakeLight(shadowedPoint, Vector3f(0.0f, 0.0f, 10.0f));
    // Off-screen lights never render shadows.
    MakeLight(shadowedPoint, OutsideLeftPlane(15.0f));
    // Set without another PrepareCull, since CullLights takes this setting from the current level.
    // At 2 both the hard and the soft shadowed light get a record.
    Level().shadows = 2;
    CullLights(sceneParameters, results);
    ASSERT_EQ(results.activeLights.lights.size(), 4u);
    ASSERT_EQ(results.shadowedLights.size(), 2u);
    const ActiveLight* lights = results.activeLights.lights.data();
    // Light and record refer to each other, by pointer one way and by index the other. The pointer
    // leads into the record array, so it holds only while that array is not resized.
    EXPECT_EQ(lights[0].shadowedLight, &results.shadowedLights[0]);
    EXPECT_EQ(results.shadowedLights[0].lightIndex, 0);
    EXPECT_EQ(lights[1].shadowedLight, nullptr);
    EXPECT_EQ(lights[2].shadowedLight, &results.shadowedLights[1]);
    // The index counts active lights, not records: record 1 belongs to light 2 because light 1 has
    // no shadows.
    EXPECT_EQ(results.shadowedLights[1].lightIndex, 2);
    EXPECT_EQ(lights[3].shadowedLight, nullptr);
}

TEST_F(CameraLightCullingTest, WithoutShadowsEveryShadowPointerIsNullNotStale)
{
    StoredLight shadowed = Stored(kLightDirectional);
    shadowed.shadows.m_Type = kShadowHard;
    MakeLight(shadowed, Vector3f::zero);
    StoredLight shadowedPoint = Stored(kLightPoint, 1.0f, 10.0f);
    shadowedPoint.shadows.m_Type = kShadowSoft;
    MakeLight(shadowedPoint, Vector3f(0.0f, 0.0f, 10.0f));

    // The memory the records land in held another frame's pointers.
    results.activeLights.lights.resize_uninitialized(8);
    // Fills the pointers with a non-null pattern, so a shadow pointer that culling leaves
    // unwritten fails the null check instead of passing by luck.
    memset((void*)results.activeLights.lights.data(), 0xAB, sizeof(ActiveLight) * 8);
    results.activeLights.lights.clear();
    Level().shadows = 0;
    CullLights(sceneParameters, results);
    ASSERT_EQ(results.activeLights.lights.size(), 2u);
    EXPECT_TRUE(results.shadowedLights.empty());
    for (const ActiveLight& light : results.activeLights.lights)
        EXPECT_EQ(light.shadowedLight, nullptr);

    // Culled again into the same result once shadows are on, then off again: nothing of the
    // earlier records is left behind.
    Level().shadows = 2;
    CullLights(sceneParameters, results);
    // Still two records, so culling into a used result replaces the old ones rather than adding to
    // them.
    EXPECT_EQ(results.shadowedLights.size(), 2u);
    Level().shadows = 0;
    CullLights(sceneParameters, results);
    EXPECT_TRUE(results.shadowedLights.empty());
    for (const ActiveLight& light : results.activeLights.lights)
        EXPECT_EQ(light.shadowedLight, nullptr);
}

// Takes the whole path through the camera: StandaloneCull does what the other tests do by hand
// with PrepareCull and CullLights. The quality level therefore only has to be set before that
// call.
TEST_F(CameraLightCullingTest, ACameraCullSetsUpItsShadowCullingAndCullsItsLights)
{
    StoredLight shadowed = Stored(kLightDirectional);
    shadowed.shadows.m_Type = kShadowHard;
    MakeLight(shadowed, Vector3f::zero);
    MakeLight(Stored(kLightPoint, 1.0f, 10.0f), Vector3f(0.0f, 0.0f, 20.0f));
    Level().shadows = 2;
    Level().shadowDistance = 50.0f;
    TestLogCapture log;
    CullResults cull;
    camera->StandaloneCull(nullptr, KorvaStr(), cull);
    EXPECT_EQ(log.Text(), "");
    ASSERT_NE(cull.shadowCullData, nullptr);
    EXPECT_EQ(cull.shadowCullData->camera, camera);
    // The shadow data must point to the parameters inside this same result, so that both stay
    // valid for equally long.
    EXPECT_EQ(cull.shadowCullData->sceneCullParameters, &cull.sceneCullParameters);
    EXPECT_FLOAT_EQ(cull.shadowCullData->shadowDistance, 50.0f);
    EXPECT_TRUE(cull.activeLights.hasMainLight);
    EXPECT_EQ(cull.activeLights.numDirLights, 1u);
    EXPECT_EQ(cull.activeLights.numPointLights, 1u);
    // The point light asks for no shadows, so the directional light has the single record.
    ASSERT_EQ(cull.shadowedLights.size(), 1u);
    EXPECT_EQ(cull.activeLights.lights[0].shadowedLight, &cull.shadowedLights[0]);
}
