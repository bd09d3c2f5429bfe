// Per-object light selection: main, additive, vertex and spherical-harmonics lights for the
// render modes, the pixel budget, lightmapped and vertex-lit objects; the fades at the pixel and
// vertex budgets; the spherical-harmonics projection of lights against integration over the
// sphere; and the shader values and device lights each pass sets.
#include "Runtime/Camera/ForwardLightSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightCullingTestFixture.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
const float kPi = 3.14159265358979f;

// Each test fills activeLights through Add, runs the selection for one box at (0, 0, 10) through
// Select, and compares the block with the lights by address. The block holds pointers into
// activeLights.lights, so adding a light or replacing the list leaves an earlier block's pointers
// stale.
class LightSelectionTest : public LightCullingFixture
{
protected:
    void SetUp() override
    {
        LightCullingFixture::SetUp();
        // The number of lights the device can shade per vertex. Vertex-lit tests lower it after
        // this point, so it has to be set again for each test.
        gGraphicsCaps.maxLights = 8;
        // The pass setup functions switch global shader keywords; TearDown puts this copy back so
        // that later tests don't see them.
        m_SavedKeywords = g_ShaderKeywords;
        object = MakeBox(Vector3f(0.0f, 0.0f, 10.0f));
        node = NodeOf(*object);
    }

    void TearDown() override
    {
        g_ShaderKeywords = m_SavedKeywords;
        LightCullingFixture::TearDown();
    }

    // An active light for the light, as light culling makes it; its index.
    uint32_t Add(Light* light, int renderMode = kLightRenderModeAuto, int lightmappingMode = kLightmappingRealtimeOnly, bool offscreen = false)
    {
        ActiveLight active;
        active.light = light;
        active.lightType = light->GetType();
        active.lightRenderMode = renderMode;
        active.lightmappingMode = lightmappingMode;
        active.cullingMask = light->GetCullingMask();
        active.isOffscreen = offscreen;
        // An off-screen light is half faded, so a test can tell from a halved shader value that
        // the fade was applied.
        active.visibilityFade = offscreen ? 0.5f : 1.0f;
        activeLights.lights.push_back(active);
        // The index into activeLights.lights, which is what the selection's index lists hold.
        return (uint32_t)activeLights.lights.size() - 1;
    }

    // A white point light at the object's centre: its importance is its intensity.
    Light* Point(float intensity) { return MakeLight(Stored(kLightPoint, intensity, 10.0f), Vector3f(0.0f, 0.0f, 10.0f)); }
    // With no rotation the light shines along +z; 90 degrees about x turns it to shine straight
    // down, which makes the direction towards it +y.
    Light* Directional(float intensity, const Quaternionf& rotation = Quaternionf::identity)
    {
        return MakeLight(Stored(kLightDirectional, intensity), Vector3f::zero, rotation);
    }

    // The block for all active lights in their order.
    const ForwardLightsBlock& Select(int pixelLights, bool lightmapped = false, bool fallback = false, const ColorRGBAf& ambient = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f))
    {
        // Indices go in the order the lights were added, not by importance, so the ordering seen
        // in the block is the selection's own work.
        std::vector<uint32_t> indices;
        for (uint32_t i = 0; i < activeLights.lights.size(); ++i)
            indices.push_back(i);
        // The selection appends to the buffer. Clearing it puts the new block at offset 0, where
        // it is read below, and ends the life of the block an earlier call returned.
        buffer.clear();
        GetLightManager().FindForwardLightsForObject(buffer, indices.data(), (uint32_t)indices.size(), activeLights, node, lightmapped, false, fallback,
            pixelLights, false, ambient);
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data());
        // Exactly one block and its trailing light pointers must have been appended: a wrong count
        // or a missing pointer shows up as a size difference.
        EXPECT_EQ(buffer.size(), block.GetTotalSize());
        return block;
    }

    std::vector<Light*> AddLights(const ForwardLightsBlock& block) const
    {
        std::vector<Light*> lights;
        for (int i = 0; i < block.addLightCount; ++i)
            lights.push_back(block.GetAddLights()[i]->light);
        return lights;
    }

    std::vector<Light*> VertexLights(const ForwardLightsBlock& block) const
    {
        std::vector<Light*> lights;
        for (int i = 0; i < block.vertexLightCount; ++i)
            lights.push_back(block.GetVertexLights()[i]->light);
        return lights;
    }

    // Coefficient 0 is left out because the ambient term starts there. A point light exactly at
    // the object's centre has no direction and also adds to coefficient 0 alone, so a false result
    // comes from a directional light or one off centre.
    static bool SHIsAmbientOnly(const ForwardLightsBlock& block)
    {
        for (int i = 1; i < kSHCoefficientCount; ++i)
            for (int c = 0; c < 3; ++c)
                if (block.sh[i][c] != 0.0f)
                    return false;
        return true;
    }

    // Takes an int so that tests can step through neighbouring vectors, as in
    // kShaderVecLight0Diffuse + 1 for the second vertex light. The reference reads the device's
    // current values, so the next pass setup can change what it shows.
    const Vector4f& Builtin(int param) const { return device.GetBuiltinParamValues().GetVectorParam((BuiltinShaderVectorParam)param); }

    BoxRenderer* object = nullptr;
    // Made once from the box in SetUp; a test that needs another size changes a copy.
    VisibleNode node;
    ActiveLights activeLights;
    LightBuffer buffer{ kMemTempAlloc };

private:
    ShaderKeywordSet m_SavedKeywords;
};

// Real spherical harmonics with the sign of the odd orders flipped, written out on their own.
void Basis(const Vector3f& d, float out[9])
{
    // The direction must have unit length, since the constant parts of the terms below assume x² +
    // y² + z² = 1. This first term is about 0.2820948 whatever the direction.
    out[0] = 0.5f * std::sqrt(1.0f / kPi);
    out[1] = -std::sqrt(3.0f / (4.0f * kPi)) * d.y;
    out[2] = std::sqrt(3.0f / (4.0f * kPi)) * d.z;
    out[3] = -std::sqrt(3.0f / (4.0f * kPi)) * d.x;
    out[4] = 0.5f * std::sqrt(15.0f / kPi) * d.x * d.y;
    out[5] = -0.5f * std::sqrt(15.0f / kPi) * d.y * d.z;
    // The only second-order term with a constant part: it is positive along z and negative around
    // the equator.
    out[6] = 0.25f * std::sqrt(5.0f / kPi) * (3.0f * d.z * d.z - 1.0f);
    out[7] = -0.5f * std::sqrt(15.0f / kPi) * d.x * d.z;
    out[8] = 0.25f * std::sqrt(15.0f / kPi) * (d.x * d.x - d.y * d.y);
}

// What a shader reads out of the constants for a normal, per channel.
float EvaluateSHConstants(const BuiltinShaderParamValues& params, const Vector3f& n, int channel)
{
    // Relies on the order of the enum: three vectors of linear terms for red, green and blue, then
    // three of quadratic terms, so channel 2 reads kShaderVecSHAr + 2 and kShaderVecSHAr + 5.
    const Vector4f& a = params.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecSHAr + channel));
    const Vector4f& b = params.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecSHAr + 3 + channel));
    // One vector serves all three channels, with the x² - y² factor of red, green and blue in x, y
    // and z.
    const Vector4f& c = params.GetVectorParam(kShaderVecSHC);
    const float channelC = channel == 0 ? c.x : channel == 1 ? c.y : c.z;
    // The normal must have unit length. Because b.z multiplies plain z², the constant part of the
    // 3z² - 1 harmonic has to be folded into a.w together with the ambient term.
    return a.x * n.x + a.y * n.y + a.z * n.z + a.w + b.x * n.x * n.y + b.y * n.y * n.z + b.z * n.z * n.z + b.w * n.z * n.x + channelC * (n.x * n.x - n.y * n.y);
}
}

// With no pixel budget the order of importance is 1, 0.95, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4. The main
// light is taken out of the choice but keeps its place in that order, which matters for the fade.
TEST_F(LightSelectionTest, WithoutPixelLightsAnObjectGetsItsMainLightFourVertexLightsAndHarmonics)
{
    Light* sun = Directional(1.0f);
    Add(sun);
    // Says that light culling found a main light and that it is entry 0 of the list, so the sun
    // has to be added first.
    activeLights.hasMainLight = true;
    // Second in importance, yet it cannot take a vertex slot because it is directional. Turned to
    // shine down, it leaves a mark in the coefficients above 0.
    Light* second = Directional(0.95f, AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
    Add(second);
    std::vector<Light*> points;
    // Deliberately out of order: the vertex lights expected below are entries 0, 2, 3 and 4, which
    // only sorting by importance gives.
    for (float intensity : { 0.9f, 0.5f, 0.8f, 0.7f, 0.6f, 0.4f })
    {
        points.push_back(Point(intensity));
        Add(points.back());
    }
    const ForwardLightsBlock& block = Select(0);
    EXPECT_EQ(block.mainLight, &activeLights.lights[0]);
    EXPECT_EQ(block.addLightCount, 0);
    // The most important four point lights; the fifth and sixth and the second directional
    // light go into the harmonics.
    EXPECT_EQ(VertexLights(block), (std::vector<Light*> { points[0], points[2], points[3], points[4] }));
    // Only the second directional light can make this false, as the point lights sit at the
    // object's centre.
    EXPECT_FALSE(SHIsAmbientOnly(block));
    // The vertex fade is measured at position (additive + vertex lights - 1) of the importance
    // order, here between the 0.9 and 0.7 lights: (0.8 - 0.7) / (0.9 - 0.7 + 0.001).
    EXPECT_NEAR(block.lastVertexLightFade, (0.8f - 0.7f) / (0.9f - 0.7f + 0.001f), 1e-5f);
    // With no additive light there is nothing to fade at the pixel budget, and the weight stays 1.
    EXPECT_EQ(block.lastAddLightFade, 1.0f);
}

TEST_F(LightSelectionTest, RenderModesOverrideThePixelBudget)
{
    // The add and vertex lists hold indices into the three lights of the case, in the order the
    // block must list them.
    struct Case
    {
        const char* name;
        int pixelLights;
        int modes[3];
        std::vector<int> add;
        std::vector<int> vertex;
    };
    // A 0 stands for the automatic mode, which leaves the choice to the budget. Important lights
    // use the budget up first: in the second case the 0.8 light takes the only slot and the
    // brighter 0.9 light goes to the vertex lights. No case expects a light in both lists: the
    // first has no more important neighbour to fade against, the important lights do not hand any
    // weight on, and the last does not fill its budget.
    const Case cases[] = {
        { "budget 1: the most important light is per pixel", 1, { 0, 0, 0 }, { 0 }, { 1, 2 } },
        { "an important light is per pixel beyond the budget", 1, { 0, kLightRenderModeImportant, 0 }, { 1 }, { 0, 2 } },
        { "important lights with no budget at all", 0, { kLightRenderModeImportant, 0, kLightRenderModeImportant }, { 0, 2 }, { 1 } },
        { "a light that is never important stays per vertex", 4, { kLightRenderModeNotImportant, 0, 0 }, { 1, 2 }, { 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty list; lights left from the case before would compete for
        // the same slots.
        activeLights = ActiveLights();
        std::vector<Light*> lights;
        const float intensities[3] = { 0.9f, 0.8f, 0.7f };
        for (int i = 0; i < 3; ++i)
        {
            lights.push_back(Point(intensities[i]));
            Add(lights.back(), c.modes[i]);
        }
        const ForwardLightsBlock& block = Select(c.pixelLights);
        std::vector<Light*> add, vertex;
        for (int i : c.add)
            add.push_back(lights[(size_t)i]);
        for (int i : c.vertex)
            vertex.push_back(lights[(size_t)i]);
        // None of the lights is directional, so there is no candidate for the main light.
        EXPECT_EQ(block.mainLight, nullptr);
        EXPECT_EQ(AddLights(block), add);
        EXPECT_EQ(VertexLights(block), vertex);
    }
}

// Culling reports no main light here, so the selection looks for one itself and passes over a
// light marked as not important. Being directional, that light cannot go per vertex either and
// ends up in the harmonics.
TEST_F(LightSelectionTest, ADirectionalLightThatIsNeverImportantIsNeverTheMainLight)
{
    Light* sun = Directional(1.0f);
    Add(sun, kLightRenderModeNotImportant);
    const ForwardLightsBlock& block = Select(4);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.addLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_FALSE(SHIsAmbientOnly(block));

    // Without a main light from culling, the first directional light in order becomes it.
    activeLights = ActiveLights();
    // The point light comes first and is six times as bright, yet the main light is still the
    // directional one at index 1. The point light gets an additive slot instead.
    Add(Point(3.0f));
    Add(Directional(0.5f));
    const ForwardLightsBlock& second = Select(4);
    ASSERT_NE(second.mainLight, nullptr);
    EXPECT_EQ(second.mainLight, &activeLights.lights[1]);
    EXPECT_EQ(second.addLightCount, 1);
}

// For a lightmapped object the budget of one goes to the 0.9 realtime light. The sun is not
// realtime only but remains the main light, while the 0.7 realtime light beyond the budget is left
// out altogether.
TEST_F(LightSelectionTest, LightmappedObjectsKeepRealtimeLightsOnlyPerPixel)
{
    Light* sun = Directional(1.0f);
    Add(sun, kLightRenderModeAuto, kLightmappingAuto);
    activeLights.hasMainLight = true;
    Light* realtime = Point(0.9f);
    Add(realtime, kLightRenderModeAuto, kLightmappingRealtimeOnly);
    // Shades nothing here but still counts in the order of importance: as the neighbour below the
    // 0.9 light it sets the fade, 0.1 / 0.201, about 0.498.
    Light* baked = Point(0.8f);
    Add(baked, kLightRenderModeAuto, kLightmappingAuto);
    Light* realtimeBeyond = Point(0.7f);
    Add(realtimeBeyond, kLightRenderModeAuto, kLightmappingRealtimeOnly);

    const ForwardLightsBlock& block = Select(1, true);
    EXPECT_EQ(block.mainLight, &activeLights.lights[0]);
    EXPECT_EQ(AddLights(block), (std::vector<Light*> { realtime }));
    // The rest would be vertex or harmonics lights, which lightmapped objects do not get.
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_TRUE(SHIsAmbientOnly(block));
    // The budget still fades, without handing the rest of the light to the vertex lights.
    EXPECT_NEAR(block.lastAddLightFade, (0.9f - 0.8f) / (1.0f - 0.8f + 0.001f), 1e-5f);
}

TEST_F(LightSelectionTest, TheLastPixelLightFadesIntoTheFirstVertexLight)
{
    Light* strong = Point(2.0f);
    Add(strong);
    Light* middle = Point(1.0f);
    Add(middle);
    Light* weak = Point(0.5f);
    Add(weak);
    const ForwardLightsBlock& block = Select(2);
    // The middle light stands between 2 and 0.5 in importance: 0.5 / 1.501 is about 0.333. It gets
    // a third of its weight per pixel and the other two thirds per vertex, so it appears in both
    // lists. The 0.001 keeps the divisor above zero when both neighbours are equal.
    const float fade = (1.0f - 0.5f) / (2.0f - 0.5f + 0.001f);
    EXPECT_NEAR(block.lastAddLightFade, fade, 1e-6f);
    EXPECT_EQ(AddLights(block), (std::vector<Light*> { strong, middle }));
    EXPECT_EQ(VertexLights(block), (std::vector<Light*> { middle, weak }));

    // The vertex half of the faded light carries the rest of its weight.
    LightManager::SetupForwardBaseLights(block);
    // Vertex light colours are doubled: 2 × 1 × 0.667 is about 1.334.
    EXPECT_NEAR(Builtin(kShaderVecLight0Diffuse).x, 2.0f * 1.0f * (1.0f - fade), 1e-5f);
    // The weak light is last among the vertex lights but keeps its full weight: position 2 + 2 - 1
    // = 3 lies past the end of a three-light order, so no vertex fade is measured.
    EXPECT_NEAR(Builtin(kShaderVecLight0Diffuse + 1).x, 2.0f * 0.5f, 1e-5f);

    // A faded directional light hands the rest to the harmonics instead.
    activeLights = ActiveLights();
    Add(Directional(2.0f));
    Light* fadedSun = Directional(1.0f, AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
    Add(fadedSun, kLightRenderModeAuto);
    // Gives the faded light a less important neighbour. The importances are again 2, 1 and 0.5,
    // which is why the same fade is expected below.
    Add(Point(0.5f));
    // The first directional light becomes the main light; budget 1 ends at the second.
    const ForwardLightsBlock& directional = Select(1);
    EXPECT_EQ(AddLights(directional), (std::vector<Light*> { fadedSun }));
    EXPECT_NEAR(directional.lastAddLightFade, fade, 1e-6f);
    // The main light is not added to the harmonics and the point light sits at the centre, so the
    // direction found here is that of the faded light's remainder.
    EXPECT_FALSE(SHIsAmbientOnly(directional));
}

// Before the fade the two brightest lights are per pixel, 0.8, 0.7, 0.65 and 0.5 are per vertex
// and 0.2 goes to the harmonics. The 0.9 light fades to 0.1 / 0.151, about 0.66, and its remainder
// needs a vertex slot when all four are taken.
TEST_F(LightSelectionTest, AFadedPixelLightPushesTheFourthVertexLightOut)
{
    std::vector<Light*> lights;
    for (float intensity : { 0.95f, 0.9f, 0.8f, 0.7f, 0.65f, 0.5f, 0.2f })
    {
        lights.push_back(Point(intensity));
        Add(lights.back());
    }
    const ForwardLightsBlock& block = Select(2);
    EXPECT_EQ(AddLights(block), (std::vector<Light*> { lights[0], lights[1] }));
    EXPECT_NEAR(block.lastAddLightFade, (0.9f - 0.8f) / (0.95f - 0.8f + 0.001f), 1e-5f);
    // The faded light first, then the three most important of the rest; the 0.5 light drops.
    EXPECT_EQ(VertexLights(block), (std::vector<Light*> { lights[1], lights[2], lights[3], lights[4] }));
    // The dropped light moves where the vertex fade is measured to position 4 (0.65).
    EXPECT_NEAR(block.lastVertexLightFade, (0.65f - 0.5f) / (0.7f - 0.5f + 0.001f), 1e-5f);
}

TEST_F(LightSelectionTest, VertexLitFallbackTakesTheDevicesLightsAndNoHarmonics)
{
    // Six lights against a limit of four, so that the device's limit and not the number of lights
    // ends the list.
    gGraphicsCaps.maxLights = 4;
    Add(Directional(1.0f));
    activeLights.hasMainLight = true;
    std::vector<Light*> points;
    for (float intensity : { 0.3f, 0.9f, 0.5f, 0.7f, 0.8f })
    {
        points.push_back(Point(intensity));
        // The exact comparison works because the value comes from the same literal in the list
        // above.
        Add(points.back(), kLightRenderModeAuto, kLightmappingRealtimeOnly, intensity == 0.8f);
    }
    // The ambient colour is not black, so the zeros checked below show that even coefficient 0
    // stays empty for a vertex-lit object. The directional light is an ordinary vertex light here
    // and not the main one.
    const ForwardLightsBlock& block = Select(4, false, true, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.addLightCount, 0);
    // Off-screen lights light vertex-lit objects too.
    EXPECT_EQ(VertexLights(block), (std::vector<Light*> { activeLights.lights[0].light, points[1], points[4], points[3] }));
    for (int i = 0; i < kSHCoefficientCount; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(block.sh[i][c], 0.0f);
}

// The off-screen light gets neither a pixel nor a vertex slot, although the budget of four has
// room for it. Only vertex-lit objects are lit by such lights.
TEST_F(LightSelectionTest, OffScreenLightsAndLightsOfOtherLayersAreNotPerPixel)
{
    Light* sun = Directional(1.0f);
    StoredLight masked = Stored(kLightDirectional);
    // Lights layer 4 alone.
    masked.cullingMask = BitField(1u << 4);
    Add(MakeLight(masked, Vector3f::zero));
    activeLights.hasMainLight = true;
    Add(sun);
    Add(Point(0.9f), kLightRenderModeAuto, kLightmappingRealtimeOnly, true);
    // The object's list as culling makes it: without the masked light, the off-screen one last.
    const uint32_t listed[2] = { 1, 2 };
    // Called directly because Select would list every active light, the masked one included. The
    // buffer is still empty at this point, so the block starts at offset 0.
    GetLightManager().FindForwardLightsForObject(buffer, listed, 2, activeLights, node, false, false, false, 4, false, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data());
    // The culled main light is not this object's; the next directional light takes its place.
    EXPECT_EQ(block.mainLight, &activeLights.lights[1]);
    EXPECT_EQ(block.addLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 0);
}

TEST_F(LightSelectionTest, AmbientAloneLeavesOnlyTheConstantOfTheHarmonics)
{
    // With black ambient and no lights every coefficient is zero, and the setup must still write
    // all the values: whatever it skipped would keep the values of the object drawn before.
    const ForwardLightsBlock& black = Select(4, false, false, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    LightManager::SetupForwardBaseLights(black);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Builtin(kShaderVecSHAr + i), Vector4f(0.0f, 0.0f, 0.0f, 0.0f)) << "vector " << i;
    EXPECT_EQ(Builtin(kShaderVecSHC), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    // Without a main light the base pass sets its colour to black.
    EXPECT_EQ(Builtin(kShaderVecLightColor0), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(keywords::Create("VERTEXLIGHT_ON")));

    // A grey ambient reads back as itself in every direction.
    const ForwardLightsBlock& grey = Select(4, false, false, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    // The ambient colour enters coefficient 0 scaled by about 3.5449, the inverse of the constant
    // harmonic 0.2820948. For red that is 0.25 × 3.5449 = 0.886, and 0.886 × 0.2821 gives 0.25
    // back.
    LightManager::SetupForwardBaseLights(grey);
    const float expected[3] = { 0.25f, 0.5f, 0.75f };
    for (int channel = 0; channel < 3; ++channel)
        for (const Vector3f& n : { Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Normalize(Vector3f(1.0f, -2.0f, 3.0f)) })
            EXPECT_NEAR(EvaluateSHConstants(device.GetBuiltinParamValues(), n, channel), expected[channel], 1e-5f);
}

TEST_F(LightSelectionTest, HarmonicsOfALightMatchIntegrationOverTheSphere)
{
    const Quaternionf rotations[3] = { AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 90.0f), AxisAngle(Vector3f(1.0f, 2.0f, -0.5f), 130.0f),
        AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), -40.0f) };
    for (const Quaternionf& rotation : rotations)
    {
        StoredLight stored = Stored(kLightDirectional, 0.8f);
        stored.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        Light* light = MakeLight(stored, Vector3f::zero, rotation);
        // Starts from zero because AddLightToSH adds to what the block already holds.
        ForwardLightsBlock block = {};
        AddLightToSH(node, *light, block, 1.0f);
        SetSHConstants(block.sh, device.GetBuiltinParamValues());
        const Vector3f towardsLight = -GetLightForward(*light);

        // The coefficients describe the light arriving from around the object; its irradiance
        // over π for a normal, integrated numerically, is what the constants must give.
        const int kTheta = 120, kPhi = 240;
        // Normals facing the light, facing away from it, in an unrelated direction and tilted off
        // it, so that each band of the harmonics is tested with both signs.
        for (const Vector3f& normal : { towardsLight, -towardsLight, Normalize(Vector3f(0.3f, 0.9f, -0.2f)), Normalize(towardsLight + Vector3f(0.7f, 0.0f, 0.0f)) })
        {
            // Summed in double: up to 28,800 small samples would lose too much precision in float.
            double integral[3] = {};
            for (int t = 0; t < kTheta; ++t)
            {
                // Samples the middle of each cell, which keeps clear of the poles, where the cell
                // area would be zero.
                const double theta = (t + 0.5) * kPi / kTheta;
                for (int p = 0; p < kPhi; ++p)
                {
                    const double phi = (p + 0.5) * 2.0 * kPi / kPhi;
                    const Vector3f w((float)(std::sin(theta) * std::cos(phi)), (float)(std::sin(theta) * std::sin(phi)), (float)std::cos(theta));
                    const float cosine = Dot(normal, w);
                    // Light from behind the surface does not reach it.
                    if (cosine <= 0.0f)
                        continue;
                    float basis[9];
                    Basis(w, basis);
                    // The solid angle of the cell, sin θ dθ dφ; without the sine the cells near
                    // the poles would count too much.
                    const double area = std::sin(theta) * (kPi / kTheta) * (2.0 * kPi / kPhi);
                    for (int c = 0; c < 3; ++c)
                    {
                        // What the nine coefficients say arrives from direction w. It may be
                        // negative in places, as nine terms can only approximate a single
                        // direction.
                        double radiance = 0.0;
                        for (int i = 0; i < 9; ++i)
                            radiance += basis[i] * block.sh[i][c];
                        integral[c] += radiance * cosine * area;
                    }
                }
            }
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(EvaluateSHConstants(device.GetBuiltinParamValues(), normal, c), integral[c] / kPi, 2e-3f) << "channel " << c;
        }
        // Seen from the light's own direction it is twice its colour, as a per-pixel light is.
        const float colour[3] = { 0.8f, 0.4f, 0.2f };
        // For a normal facing the light, the three bands add up to (1 + 2 + 1.25) / 4π = 17 / 16π.
        // The factor 16π / 17 in the projection cancels this, so what remains is 2 × colour ×
        // intensity: 2 × 0.8 = 1.6 for red.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(EvaluateSHConstants(device.GetBuiltinParamValues(), towardsLight, c), 2.0f * colour[c], 1e-4f) << "channel " << c;
    }
}

TEST_F(LightSelectionTest, PointLightHarmonicsFallOffWithDistanceAndObjectSize)
{
    // Coefficient 0 of a white light of intensity 1 at full weight: the constant harmonic times
    // the projection's factor 2 × 16π / 17, about 1.668.
    const float constant = 0.2820948f * 2.0f * 2.956793f;
    struct Case
    {
        const char* name;
        Vector3f lightPosition;
        Vector3f objectExtent;
        float scale;
        bool onlyConstant;
    };
    // Attenuation is 1 / (1 + 25 d² / range²), and range 10 makes the factor 0.25. At distance 3
    // that is 1 / 3.25. The extent (6, 6, 6) has a squared length of 108, more than the squared
    // range of 100: the intensity is scaled by 100 / 108, and the attenuation uses 108 in place of
    // the squared distance 9.
    const Case cases[] = {
        { "at the centre: only the constant term", Vector3f(0.0f, 0.0f, 10.0f), Vector3f(0.0f, 0.0f, 0.0f), 1.0f, true },
        { "3 away from a small object", Vector3f(0.0f, 3.0f, 10.0f), Vector3f(0.0f, 0.0f, 0.0f), 1.0f / (1.0f + 0.25f * 9.0f), false },
        { "an object larger than the range: spread and attenuated by its size", Vector3f(0.0f, 3.0f, 10.0f), Vector3f(6.0f, 6.0f, 6.0f),
            (100.0f / 108.0f) / (1.0f + 0.25f * 108.0f), false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = MakeLight(Stored(kLightPoint, 1.0f, 10.0f), c.lightPosition);
        VisibleNode sized = node;
        // Only the local extent changes; the centre of the world box, from which the distance is
        // measured, stays at (0, 0, 10).
        sized.localAABB.m_Extent = c.objectExtent;
        ForwardLightsBlock block = {};
        // Half weight, so each expected value is halved: about 0.834 for the light at the centre.
        AddLightToSH(sized, *light, block, 0.5f);
        EXPECT_NEAR(block.sh[0][0], constant * c.scale * 0.5f, 1e-5f);
        bool rest = false;
        for (int i = 1; i < kSHCoefficientCount; ++i)
            rest = rest || block.sh[i][0] != 0.0f;
        // Away from the centre the light has a direction, and some coefficient above 0 must carry
        // it.
        EXPECT_EQ(rest, !c.onlyConstant);
        light->SetEnabled(false);
    }
}

TEST_F(LightSelectionTest, BaseAndAddPassesSetTheirLightsValues)
{
    Light* sun = Directional(1.0f, AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
    Add(sun);
    activeLights.hasMainLight = true;
    // Red alone, so a colour in the wrong slot or channel shows up. Its squared distance to the
    // object is 5, and range 5 makes its attenuation factor 25 / 25 = 1.
    StoredLight red = Stored(kLightPoint, 0.5f, 5.0f);
    red.color = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    Light* near = MakeLight(red, Vector3f(1.0f, 2.0f, 10.0f));
    Add(near);
    Light* far = MakeLight(Stored(kLightPoint, 1.0f, 20.0f), Vector3f(-3.0f, 0.0f, 10.0f));
    Add(far);
    const ForwardLightsBlock& block = Select(0);
    ASSERT_EQ(block.vertexLightCount, 2);
    LightManager::SetupForwardBaseLights(block);
    // The sun shines down: the direction towards it is up.
    const Vector4f& towardsSun = Builtin(kShaderVecWorldSpaceLightPos0);
    EXPECT_NEAR(towardsSun.y, 1.0f, 1e-5f);
    // A zero w marks xyz as a direction; the point light of the add pass below has 1 there, for a
    // position.
    EXPECT_EQ(towardsSun.w, 0.0f);
    // The main light's colour is passed as it is, while the vertex light colours below are
    // doubled.
    EXPECT_EQ(Builtin(kShaderVecLightColor0), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keywords::Create("DIRECTIONAL")));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keywords::Create("VERTEXLIGHT_ON")));
    // Vertex lights by importance (the far one is brighter here), unused slots dark.
    EXPECT_EQ(Builtin(kShaderVec4LightPosX0), Vector4f(-3.0f, 1.0f, 0.0f, 0.0f));
    // Each vector holds one coordinate of all four vertex lights: component x belongs to the far
    // light, y to the near one, and z and w are the unused slots.
    EXPECT_EQ(Builtin(kShaderVec4LightPosY0), Vector4f(0.0f, 2.0f, 0.0f, 0.0f));
    EXPECT_EQ(Builtin(kShaderVec4LightPosZ0), Vector4f(10.0f, 10.0f, 0.0f, 0.0f));
    // 25 / range² for each light: 25 / 400 for the far one and 25 / 25 for the near one. Unused
    // slots hold 1 and are kept dark by their black colour.
    EXPECT_EQ(Builtin(kShaderVec4LightAtten0), Vector4f(25.0f / 400.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Builtin(kShaderVecLight0Diffuse), Vector4f(2.0f, 2.0f, 2.0f, 2.0f));
    // The last one fades between its neighbours in importance: the sun (1), itself and none.
    const float farImportance = 1.0f / (1.0f + 25.0f / 400.0f * 9.0f);
    const float nearImportance = 0.3f * 0.5f / (1.0f + 1.0f * 5.0f);
    // The order is sun 1, far 0.64, near 0.025. Position 0 + 2 - 1 = 1 is the far light, so the
    // fade is 0.615 / 0.976, about 0.63, and it is applied to the last vertex light, the near one.
    const float vertexFade = (farImportance - nearImportance) / (1.0f - nearImportance + 0.001f);
    EXPECT_NEAR(block.lastVertexLightFade, vertexFade, 1e-5f);
    EXPECT_NEAR(Builtin(kShaderVecLight0Diffuse + 1).x, 2.0f * 0.5f * vertexFade, 1e-5f);
    EXPECT_EQ(Builtin(kShaderVecLight0Diffuse + 1).y, 0.0f);
    EXPECT_EQ(Builtin(kShaderVecLight0Diffuse + 2), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    // The fade scales the colour and its w alike: 0.5 × 0.25 = 0.125.
    LightManager::SetupForwardAddLight(near, 0.25f);
    EXPECT_EQ(Builtin(kShaderVecWorldSpaceLightPos0), Vector4f(1.0f, 2.0f, 10.0f, 1.0f));
    EXPECT_EQ(Builtin(kShaderVecLightColor0), Vector4f(0.125f, 0.0f, 0.0f, 0.125f));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keywords::Create("POINT")));
    // The light type keywords exclude each other, so setting up a point light has to switch off
    // the one the base pass left on.
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(keywords::Create("DIRECTIONAL")));
    // The light texture matrix maps the light's range onto the unit sphere.
    const Vector3f edge = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatLightMatrix).MultiplyPoint3(Vector3f(6.0f, 2.0f, 10.0f));
    // The point tested lies 5 units along x from the light, exactly its range, and must land at
    // distance 1.
    EXPECT_NEAR(Magnitude(edge), 1.0f, 1e-5f);
}

TEST_F(LightSelectionTest, VertexLitLightsAreTheMostImportantTheDeviceCanLight)
{
    std::vector<Light*> points;
    for (int i = 0; i < 10; ++i)
    {
        // Brightness rises with the index, so the expected order is simply the list reversed. The
        // brightest light is off-screen and still comes first: its fade of 0.5 does not lower its
        // importance.
        points.push_back(Point(0.1f * (float)(i + 1)));
        Add(points.back(), kLightRenderModeAuto, kLightmappingRealtimeOnly, i == 9);
    }
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < 10; ++i)
        indices.push_back(i);
    struct Case
    {
        int deviceLights;
        int expected;
    };
    // A limit below the ten lights, a tighter one, and a device without any lights, for which the
    // block must still be written, with a count of zero.
    for (const Case& c : { Case{ 8, 8 }, Case{ 3, 3 }, Case{ 0, 0 } })
    {
        SCOPED_TRACE(testing::Message() << c.deviceLights << " device lights");
        gGraphicsCaps.maxLights = c.deviceLights;
        buffer.clear();
        GetLightManager().FindVertexLightsForObject(buffer, indices.data(), 10, activeLights, node);
        const VertexLightsBlock& block = *reinterpret_cast<const VertexLightsBlock*>(buffer.data());
        ASSERT_EQ(block.lightCount, c.expected);
        EXPECT_EQ(buffer.size(), sizeof(VertexLightsBlock) + sizeof(void*) * (size_t)c.expected);
        for (int i = 0; i < c.expected; ++i)
            EXPECT_EQ(block.GetLights()[i]->light, points[(size_t)(9 - i)]);

        // Drops earlier device calls, so that the trace compared below holds only this setup.
        device.trace.clear();
        LightManager::SetupVertexLights(block.lightCount, block.GetLights());
        std::vector<std::string> expected;
        for (int i = 0; i < c.expected; ++i)
            expected.push_back("SetLight " + std::to_string(i));
        // The remaining device lights are switched off even when none is set; otherwise those of
        // the object drawn before would go on shining.
        expected.push_back("DisableLights " + std::to_string(c.expected));
        EXPECT_EQ(device.trace, expected);
    }
    // The off-screen light is lit at its fade.
    gGraphicsCaps.maxLights = 8;
    const ActiveLight* offscreen = &activeLights.lights[9];
    // The address of a single pointer serves as a list of one. The light's intensity is 1, so its
    // colour is 1 × 0.5; unlike in the base pass, it is not doubled.
    LightManager::SetupVertexLights(1, &offscreen);
    EXPECT_NEAR(Builtin(kShaderVecLight0Diffuse).x, 0.5f, 1e-6f);
}

TEST_F(LightSelectionTest, ABadLightIndexEndsTheListWithAnError)
{
    Add(Point(1.0f));
    // Only index 0 exists. The light named before the bad index must still be chosen.
    const uint32_t indices[2] = { 0, 7 };
    TestLogCapture log;
    GetLightManager().FindForwardLightsForObject(buffer, indices, 2, activeLights, node, false, false, false, 4, false, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(log.Count("names a light that is not active"), 1) << log.Text();
    const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data());
    EXPECT_EQ(block.addLightCount, 1);
}

TEST_F(LightSelectionTest, LightsOfATypeAndLayerInListOrder)
{
    StoredLight masked = Stored(kLightPoint);
    masked.cullingMask = BitField(1u << 3);
    Light* a = Point(1.0f);
    Light* b = MakeLight(masked, Vector3f::zero);
    // Matches both layers asked for below and must be left out because of its type.
    Directional(1.0f);
    Light* c = Point(1.0f);
    // These lights are not passed through Add: the answer comes from the light manager's own list.
    // The masked light is missing here because its mask holds only bit 3.
    const dynamic_array<Light*> layer0 = GetLightManager().GetLights(kLightPoint, 0);
    EXPECT_EQ(std::vector<Light*>(layer0.begin(), layer0.end()), (std::vector<Light*> { a, c }));
    const dynamic_array<Light*> layer3 = GetLightManager().GetLights(kLightPoint, 3);
    EXPECT_EQ(std::vector<Light*>(layer3.begin(), layer3.end()), (std::vector<Light*> { a, b, c }));
    // Layers outside 0..31 wrap onto their low five bits, negative ones too.
    for (int wrapped : { 35, -29 })
    {
        // 35 = 32 + 3 and -29 = -32 + 3, so both mean layer 3.
        const dynamic_array<Light*> lights = GetLightManager().GetLights(kLightPoint, wrapped);
        EXPECT_EQ(std::vector<Light*>(lights.begin(), lights.end()), (std::vector<Light*> { a, b, c })) << "layer " << wrapped;
    }
}

// Any number of lights comes out ordered by importance, highest first, equal importances by light
// index, each with the importance it has alone: few lights and many sort by different means.
TEST_F(LightSelectionTest, LightsSortByImportanceThenLightIndexForAnyCount)
{
    // The repeated 1 and the 0 produce equal importances, without which the ordering by light
    // index would not be tested.
    const float intensities[] = { 0.0f, 0.5f, 1.0f, 1.0f, 2.0f, 8.0f };
    const int modes[] = { kLightRenderModeAuto, kLightRenderModeAuto, kLightRenderModeImportant, kLightRenderModeNotImportant };
    for (int i = 0; i < 140; ++i)
    {
        // The directional lights get only intensity 0 or 1, as i % 6 is 0 or 3 for them, so many
        // tie exactly. The point lights stand 0 to 4 units from the object, which spreads their
        // importances.
        Light* light = i % 3 == 0 ? Directional(intensities[i % 6]) : MakeLight(Stored(kLightPoint, intensities[(i * 7) % 6], 4.0f), Vector3f(0.0f, (float)(i % 5), 10.0f));
        Add(light, modes[(i / 6) % 4]);
    }
    for (uint32_t count : { 2u, 9u, 16u, 17u, 40u, 140u })
    {
        // Every eleventh light of the first count, back to front, so that the list is not in index order.
        std::vector<uint32_t> indices;
        // For count 9 this gives 7, 5, 3, 1, 8 and so on. Each index appears once only while the
        // count is not a multiple of 11; a count such as 22 would repeat some, and the strict
        // order checked below would fail.
        for (uint32_t i = 0; indices.size() < count; ++i)
            indices.push_back((count - 1 - i) * 11 % count);
        std::vector<CulledLight> sorted(count);
        // The output must have room for one record per index.
        SortLights(sorted.data(), indices.data(), count, activeLights, node.worldAABB.m_Center);
        std::vector<uint32_t> seen;
        for (uint32_t k = 0; k < count; ++k)
        {
            CulledLight alone;
            // Sorting a single light gives its importance on its own. The comparison is exact, so
            // every way of sorting has to compute the same bits.
            SortLights(&alone, &sorted[k].lightIndex, 1, activeLights, node.worldAABB.m_Center);
            EXPECT_EQ(sorted[k].importance, alone.importance) << count << " lights, place " << k;
            if (k > 0)
            {
                const CulledLight& before = sorted[k - 1];
                // Strict on purpose: lights of equal importance must come in rising index order,
                // which makes the result independent of the order of the list passed in.
                EXPECT_TRUE(before.importance > sorted[k].importance || (before.importance == sorted[k].importance && before.lightIndex < sorted[k].lightIndex))
                    << count << " lights, place " << k;
            }
            seen.push_back(sorted[k].lightIndex);
        }
        // Compared as sets: no light may be lost or listed twice. Reordering the indices does no
        // harm, as they are rebuilt for each count.
        std::sort(seen.begin(), seen.end());
        std::sort(indices.begin(), indices.end());
        EXPECT_EQ(seen, indices) << count << " lights";
    }
}
