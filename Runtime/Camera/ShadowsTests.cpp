// Shadow map decisions: cascade splits, map sizes by light type, resolution and video memory,
// the cascade tiles, the shadow keywords and filtering on devices with native shadow maps, the
// blur's scale, the sort keys' depth bits, and a directional cascade on a degenerate projection.
#include "Runtime/Camera/Shadows.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/LightCullingTestFixture.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Adds one query to LightCullingFixture. The keyword test and the two camera tests at the end lean
// on its level settings; the size, memory, tile, filter, blur and sort key tests hand over their
// whole input as arguments and need no scene.
class ShadowsTest : public LightCullingFixture
{
protected:
    // Reads the global keyword set by name, so a test sees the state left by the last
    // SetShadowsKeywords or SetNoShadowsKeywords call.
    bool On(const char* keyword) { return g_ShaderKeywords.IsEnabled(keywords::Create(keyword)); }
};

TEST_F(ShadowsTest, CascadeSplitsFollowTheFixedFractionsAndGrowPastTheLastCascade)
{
    // Five distances are expected even for one cascade, because the entries after the last cascade
    // are filled too. Entry 0 is the near plane and entry number cascades is the shadow distance.
    struct Case
    {
        const char* name;
        int cascades;
        float nearPlane, distance;
        float expected[5];
    };
    // Four cascades end at 1/15, 3/15, 7/15 and all of the range: 0.3 + 149.7 / 15 = 10.28 and 0.3
    // + 149.7 × 7 / 15 = 70.16. Two end at a third and the whole: 1 + 99 / 3 = 34. Past the last
    // cascade an entry is 1.1 times the one before it, as in 40, 44, 48.4, 53.24.
    const Case cases[] = {
        { "four cascades", 4, 0.3f, 150.0f, { 0.3f, 10.28f, 30.24f, 70.16f, 150.0f } },
        { "two cascades", 2, 1.0f, 100.0f, { 1.0f, 34.0f, 100.0f, 110.0f, 121.0f } },
        { "one cascade", 1, 0.5f, 40.0f, { 0.5f, 40.0f, 44.0f, 48.4f, 53.24f } },
    };
    for (const Case& c : cases)
    {
        ShadowCameraData data;
        data.projectionNear = c.nearPlane;
        data.shadowDistance = c.distance;
        CalculateShadowSplits(data, true, false, c.cascades);
        EXPECT_EQ(data.splitCount, c.cascades) << c.name;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(data.splitDistances[i], c.expected[i], 0.005f) << c.name << " entry " << i;
        EXPECT_EQ(data.splitPercentages[0], 0.0f) << c.name;
        EXPECT_EQ(data.splitPercentages[c.cascades], 1.0f) << c.name;
        // No squared distance is below minus infinity, so a sphere with this squared radius
        // contains no point until a cascade is fitted to it.
        EXPECT_EQ(data.splitSphereCentersAndSquaredRadii[0].w, -INFINITY) << c.name;
    }
    // Local lights and orthographic cameras have one cascade whatever the quality asks.
    ShadowCameraData spot;
    spot.projectionNear = 0.3f;
    spot.shadowDistance = 150.0f;
    // The second argument says whether the light is directional, the third whether the camera is
    // orthographic. Four cascades are asked for, yet the single one runs to the full 150.
    CalculateShadowSplits(spot, false, false, 4);
    EXPECT_EQ(spot.splitCount, 1);
    EXPECT_FLOAT_EQ(spot.splitDistances[1], 150.0f);
    CalculateShadowSplits(spot, true, true, 4);
    EXPECT_EQ(spot.splitCount, 1);
}

TEST_F(ShadowsTest, MapSizeFollowsTheLightsScreenSizeResolutionAndVideoMemory)
{
    struct Case
    {
        const char* name;
        int lightType;
        Rectf screenRect;
        float viewWidth, viewHeight;
        int shift;
        float videoMemoryMB;
        int expected;
    };
    // The screen size is rounded to a power of two, halved shift times, then raised to the light
    // type's lower bound. Directional, low: 4096 >> 3 = 512. Tiny view: 4 × 3.8 = 15.2 → 16,
    // shifted to 2, raised to 32. Smallest spot: 2 × 1.92 = 3.84 → 4, shifted to 0, raised to 16.
    // Point: 0.25 × 1024 = 256, a power of two already.
    const Case cases[] = {
        // 1024 × 3.8 = 3891.2 → 3891 → 4096.
        { "directional, very high, 512 MB", kLightDirectional, Rectf(), 1024, 768, 0, 512, 4096 },
        { "directional, very high, below 480 MB", kLightDirectional, Rectf(), 1024, 768, 0, 479, 2048 },
        { "directional, low", kLightDirectional, Rectf(), 1024, 768, 3, 512, 512 },
        { "directional, tiny view", kLightDirectional, Rectf(), 4, 4, 3, 512, 32 },
        // 2 × max(192, 108) = 384 → 512, shifted once.
        { "spot, high", kLightSpot, Rectf(0, 0, 0.1f, 0.1f), 1920, 1080, 1, 512, 256 },
        { "spot, below the lower bound", kLightSpot, Rectf(0, 0, 0.001f, 0.001f), 1920, 1080, 3, 512, 16 },
        { "spot, capped below 480 MB", kLightSpot, Rectf(0, 0, 1, 1), 1920, 1080, 0, 64, 1024 },
        { "point, quarter of the width", kLightPoint, Rectf(0, 0, 0.25f, 0.1f), 1024, 768, 0, 512, 256 },
        { "point, capped below 480 MB", kLightPoint, Rectf(0, 0, 1, 1), 1920, 1080, 0, 64, 512 },
        { "area", kLightArea, Rectf(0, 0, 1, 1), 1920, 1080, 0, 512, 128 },
    };
    // The 8192 limits lie above the sizes in the table, so videoMemoryMB is the one device value
    // that decides a row.
    GraphicsCaps caps;
    caps.maxRenderTextureSize = 8192;
    caps.maxCubeMapSize = 8192;
    for (const Case& c : cases)
    {
        ShadowCameraData data;
        data.viewWidth = c.viewWidth;
        data.viewHeight = c.viewHeight;
        data.shadowMapSizeShift = c.shift;
        caps.videoMemoryMB = c.videoMemoryMB;
        EXPECT_EQ(CalculateShadowMapSize(c.lightType, c.screenRect, data, caps), c.expected) << c.name;
    }
    // The device's own limits bound the size too.
    ShadowCameraData data;
    data.viewWidth = 1024;
    data.viewHeight = 768;
    // Memory is far above the 480 MB mark and the cube limit is still 8192, which leaves the
    // render texture limit as the one under test.
    caps.videoMemoryMB = 1024;
    caps.maxRenderTextureSize = 1024;
    EXPECT_EQ(CalculateShadowMapSize(kLightDirectional, Rectf(), data, caps), 1024);
}

TEST_F(ShadowsTest, MemoryBudgetHalvesTheMapUntilItFitsAThirdOfTheFreeMemory)
{
    // 64 MB with nothing used: 19660 KB; a 4096² depth map with its 16-bit depth buffer is far
    // more, a 1024² one fits.
    int width = 4096, height = 4096;
    // The fitted size is written back through width and height, so they must be set again before
    // the second call. The budget is 0.3 of the free memory: 64 × 1024 × 0.3 = 19660.8, cut to
    // 19660 KB.
    ASSERT_TRUE(FitShadowMapToMemory(width, height, kRTFormatDepth, false, 64.0f, 0));
    EXPECT_LE(RenderTexture::EstimateRenderTextureSize(width, height, 1, kRTFormatDepth, kDepthFormat16, kTexDim2D, false) / 1024, 19660);
    // One doubling up must reach the budget or pass it, which shows that the halving stopped at
    // the first size that fits.
    EXPECT_GE(RenderTexture::EstimateRenderTextureSize(width * 2, height * 2, 1, kRTFormatDepth, kDepthFormat16, kTexDim2D, false) / 1024, 19660);
    // No memory left: the map shrinks below 5 texels and no map is made.
    width = height = 2048;
    // 64 MB is 65536 KB, so the last argument uses up all of it. Nine halvings take 2048 to 4, the
    // first size under 5.
    EXPECT_FALSE(FitShadowMapToMemory(width, height, kRTFormatDepth, false, 64.0f, 65536));
}

TEST_F(ShadowsTest, CascadeTilesLayTheCascadesSideBySideInOneMap)
{
    // viewport is x, y, width and height in texels; tile takes a cascade's own 0..1 coordinates to
    // its part of the shared map.
    int viewport[4];
    Matrix4x4f tile;
    // Two cascades of a 2048 map: 2048 × 1024, two 1024² tiles.
    CalculateShadowCascadeTile(2, 2048, 1024, 1, viewport, tile);
    EXPECT_EQ(viewport[0], 1024);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 1024);
    // Scale and offset in x are both 1024 / 2048 = 0.5: the cascade's middle, x = 0.5, lands at
    // 0.75, which is texel 1536, the middle of the second tile. The tile has the map's full
    // height, so y stays as it is.
    EXPECT_FLOAT_EQ(tile.Get(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(tile.Get(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(tile.Get(0, 3), 0.5f);
    EXPECT_FLOAT_EQ(tile.Get(1, 3), 0.0f);
    // Four: the last one top right.
    CalculateShadowCascadeTile(4, 1024, 1024, 3, viewport, tile);
    EXPECT_EQ(viewport[0], 512);
    EXPECT_EQ(viewport[1], 512);
    EXPECT_FLOAT_EQ(tile.Get(1, 3), 0.5f);
    // One cascade keeps a texel of border on every side.
    CalculateShadowCascadeTile(1, 512, 512, 0, viewport, tile);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[1], 1);
    EXPECT_EQ(viewport[2], 510);
    EXPECT_EQ(viewport[3], 510);
    // The border narrows the viewport to 512 - 2 = 510 texels, but the matrix keeps its full
    // scale.
    EXPECT_FLOAT_EQ(tile.Get(0, 0), 1.0f);
}

TEST_F(ShadowsTest, NativeShadowKeywordFollowsTheLightAndTheDevice)
{
    struct Case
    {
        const char* name;
        LightType type;
        ShadowType shadowType;
        bool screenSpace;
        bool soft;
        bool collectorPass;
        bool noSpotNative;
        const char* on;
        bool native;
    };
    // A spot stays native with collectorPass set: that flag turns native maps off for screen-space
    // shadows, while spots answer to noSpotNative.
    const Case cases[] = {
        { "point never native", kLightPoint, kShadowHard, false, false, false, false, "SHADOWS_CUBE", false },
        { "point soft", kLightPoint, kShadowSoft, false, true, false, false, "SHADOWS_CUBE", false },
        { "spot", kLightSpot, kShadowHard, false, false, true, false, "SHADOWS_DEPTH", true },
        { "spot where the device forbids it", kLightSpot, kShadowHard, false, false, true, true, "SHADOWS_DEPTH", false },
        { "screen with collection", kLightDirectional, kShadowHard, true, false, true, false, "SHADOWS_SCREEN", false },
        { "screen without collection", kLightDirectional, kShadowHard, true, false, false, false, "SHADOWS_SCREEN", true },
    };
    gGraphicsCaps.hasNativeShadowMap = true;
    for (const Case& c : cases)
    {
        gGraphicsCaps.hasShadowCollectorPass = c.collectorPass;
        gGraphicsCaps.noSpotNativeShadowMap = c.noSpotNative;
        // Starts the row from the off state, so that a keyword left by the row before can't pass
        // for this row's result.
        SetNoShadowsKeywords();
        SetShadowsKeywords(c.type, c.shadowType, c.screenSpace, c.soft);
        EXPECT_FALSE(On("SHADOWS_OFF")) << c.name;
        EXPECT_TRUE(On(c.on)) << c.name;
        EXPECT_EQ(On("SHADOWS_NATIVE"), c.native) << c.name;
        EXPECT_EQ(On("SHADOWS_SOFT"), c.shadowType == kShadowSoft && c.soft) << c.name;
        // The shape keywords exclude one another, so a second one left on would make the sum 2.
        const int shapes = (int)On("SHADOWS_CUBE") + (int)On("SHADOWS_DEPTH") + (int)On("SHADOWS_SCREEN");
        EXPECT_EQ(shapes, 1) << c.name;
    }
    // Split spheres only for directional lights with stable fit.
    Level().shadowProjection = 1;
    SetShadowsKeywords(kLightDirectional, kShadowHard, true, false);
    EXPECT_TRUE(On("SHADOWS_SPLIT_SPHERES"));
    // There is no reset between the two calls: the spot call itself must turn off the split
    // spheres that the directional call turned on.
    SetShadowsKeywords(kLightSpot, kShadowHard, false, false);
    EXPECT_FALSE(On("SHADOWS_SPLIT_SPHERES"));
    SetNoShadowsKeywords();
    EXPECT_TRUE(On("SHADOWS_OFF"));
    EXPECT_FALSE(On("SHADOWS_DEPTH"));
}

TEST_F(ShadowsTest, SpotShadowMapFilteringWithNativeShadowMaps)
{
    // A local object keeps this test independent of gGraphicsCaps, which the keyword test changes.
    GraphicsCaps caps;
    caps.hasNativeShadowMap = true;
    caps.noShadowMapBilinearFilter = false;
    caps.noSpotNativeShadowMap = false;
    caps.hasShadowCollectorPass = false;
    const RenderTextureFormat format = ShadowMapFormat(kLightSpot, caps);
    ASSERT_EQ(format, kRTFormatShadowMap);
    EXPECT_EQ(ShadowMapFilterMode(format, kShadowSoft, caps), kTexFilterBilinear);
    EXPECT_EQ(ShadowMapFilterMode(format, kShadowHard, caps), kTexFilterNearest);
    // With a collector pass even hard shadows filter bilinearly. noShadowMapBilinearFilter
    // outranks that: below, it brings soft shadows down to nearest.
    caps.hasShadowCollectorPass = true;
    EXPECT_EQ(ShadowMapFilterMode(format, kShadowHard, caps), kTexFilterBilinear);
    caps.noShadowMapBilinearFilter = true;
    EXPECT_EQ(ShadowMapFilterMode(format, kShadowSoft, caps), kTexFilterNearest);
    // Depth maps are compared in the shader: never filtered.
    caps.noShadowMapBilinearFilter = false;
    caps.noSpotNativeShadowMap = true;
    EXPECT_EQ(ShadowMapFormat(kLightSpot, caps), kRTFormatDepth);
    EXPECT_EQ(ShadowMapFilterMode(kRTFormatDepth, kShadowSoft, caps), kTexFilterNearest);
    // Point lights get a colour format although hasNativeShadowMap is set, in line with the
    // keyword table, where they are not native.
    EXPECT_EQ(ShadowMapFormat(kLightPoint, caps), kRTFormatARGB32);
}

TEST_F(ShadowsTest, BlurScaleGrowsWithTheWindowUpToTwice)
{
    // The results match the window's pixel count over that of 640 × 480, held between 1 and 2:
    // 1280 × 960 has 4 times as many and gives 2, 320 × 240 a quarter and gives 1, 800 × 600 gives
    // 480000 / 307200 = 1.5625.
    EXPECT_FLOAT_EQ(CalculateShadowBlurScale(1280.0f, 960.0f), 2.0f);
    EXPECT_FLOAT_EQ(CalculateShadowBlurScale(640.0f, 480.0f), 1.0f);
    EXPECT_FLOAT_EQ(CalculateShadowBlurScale(320.0f, 240.0f), 1.0f);
    EXPECT_FLOAT_EQ(CalculateShadowBlurScale(800.0f, 600.0f), 1.5625f);
}

TEST_F(ShadowsTest, SortKeysPackDepthBelowMeshTransformAndPass)
{
    // Depth has 14 bits, so 1 becomes 2^14 - 1 = 16383. Unclamped, 1.5 would spill into the pass
    // bits above.
    EXPECT_EQ(QuantizeShadowSortDepth(1.0f), 16383u);
    EXPECT_EQ(QuantizeShadowSortDepth(1.5f), 16383u);
    EXPECT_EQ(QuantizeShadowSortDepth(-0.5f), 0u);
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the cast.
    EXPECT_EQ(QuantizeShadowSortDepth(NAN), 0u);
    // 0.5 × 16383 = 8191.5, and the fraction is dropped.
    EXPECT_EQ(QuantizeShadowSortDepth(0.5f), 8191u);
    // The first argument starts at bit 32, the second at bit 16, the pass at bit 14 and depth at
    // bit 0. Pass 5 is binary 101 and keeps its low two bits, 1. The comparison at the end fills
    // the lower fields: 0x1FFFFFFFF is still below 0x200000000.
    const uint64_t key = MakeShadowSortKey(0xABCDu, 0x1234u, 5, 16383u);
    EXPECT_EQ(key >> 32, 0xABCDu);
    EXPECT_EQ((key >> 16) & 0xFFFFu, 0x1234u);
    EXPECT_EQ((key >> 14) & 3u, 1u);
    EXPECT_EQ(key & kShadowSortDepthMask, 16383u);
    // A larger pass hash wins over any depth.
    EXPECT_LT(MakeShadowSortKey(1, 0xFFFF, 3, 16383), MakeShadowSortKey(2, 0, 0, 0));
}

TEST_F(ShadowsTest, StableFitOnAProjectionWithoutAFarCornerFitsAsCloseFit)
{
    // A far plane so far away that the inverse projection's far corner has w ≤ 1e-7.
    Level().shadowProjection = 1;
    // The far plane of 1e8 gives its corner a w of about 1 / 1e8 = 1e-8, under the limit, while
    // the shadow distance of 1e6 ends the cascade long before that plane.
    Level().shadowDistance = 1e6f;
    Camera* camera = MakeCamera(Vector3f::zero, Quaternionf::identity, 0.3f, 1e8f, 60.0f);
    PrepareCull(*camera);
    // The order matters: level settings, PrepareCull on the camera, the data built from cullData,
    // then the splits, from which the cascade setup takes its slice.
    ShadowCameraData data(cullData);
    CalculateShadowSplits(data, true, false, 1);
    const MinMaxAABB bounds(Vector3f(-10, -1, 5), Vector3f(10, 1, 25));
    ShadowCascadeInfo cascade;
    SetupDirectionalLightShadowCamera(data, 0, Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0), bounds, bounds, 512, 512, cascade);
    ASSERT_TRUE(cascade.enabled);
    // Dividing by the tiny w could blow up the radius or the matrix, hence the checks for finite
    // values.
    EXPECT_TRUE(std::isfinite(cascade.sphereRadius));
    EXPECT_GT(cascade.sphereRadius, 0.0f);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(std::isfinite(cascade.shadowMatrix[i])) << i;
    // Not stretched: the slice ends at the shadow distance.
    EXPECT_LE(cascade.maxViewDistance, 1e6f * 1.001f);
}

TEST_F(ShadowsTest, DirectionalCascadeMapsTheReceiversIntoItsTexture)
{
    Level().shadowProjection = 0;
    Level().shadowDistance = 50.0f;
    Camera* camera = MakeCamera(Vector3f(0, 5, -10), AxisAngle(Vector3f(1, 0, 0), 20.0f), 0.3f, 100.0f, 60.0f);
    PrepareCull(*camera);
    ShadowCameraData data(cullData);
    CalculateShadowSplits(data, true, false, 1);
    // The receivers are a thin floor around y = 0, and the casters a box standing on it up to y =
    // 2.
    const MinMaxAABB receivers(Vector3f(-5, -0.1f, -5), Vector3f(5, 0.1f, 5));
    const MinMaxAABB casters(Vector3f(-1, 0, -1), Vector3f(1, 2, 1));
    ShadowCascadeInfo cascade;
    // Straight down: right +x, up +z.
    SetupDirectionalLightShadowCamera(data, 0, Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0), casters, receivers, 512, 512, cascade);
    ASSERT_TRUE(cascade.enabled);
    // A caster's top lies nearer the light than the floor under it, and both inside the map.
    const Vector3f top = cascade.shadowMatrix.MultiplyPoint3(Vector3f(0, 2, 0));
    const Vector3f floor = cascade.shadowMatrix.MultiplyPoint3(Vector3f(0, 0, 0));
    // The light looks straight down, so moving a point along y changes its depth and not its place
    // in the map.
    EXPECT_NEAR(top.x, floor.x, 1e-4f);
    EXPECT_NEAR(top.y, floor.y, 1e-4f);
    EXPECT_LT(top.z, floor.z);
    for (float value : { top.x, top.y })
    {
        EXPECT_GT(value, 0.0f);
        EXPECT_LT(value, 1.0f);
    }
    // The casters' top bounds the depth range on the light's side.
    EXPECT_NEAR(top.z, 0.0f, 1e-4f);
    EXPECT_LT(floor.z, 1.0f);
}
}
