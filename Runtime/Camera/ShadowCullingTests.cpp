// Shadow culling: the camera's set-up (shadow distance and far-plane scale, the stable-fit
// sphere, custom projections), the shadow fade values, the caster rules (cast shadows, layers,
// per-layer distances, lightmapped casters), the caster volume's planes for the typical lights,
// the caster volume on random scenes against a brute-force oracle, the cascade masks, and the
// casters and their parts made from the renderers' materials or a replacement shader.
#include "Runtime/Camera/ShadowCulling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Camera/LightCullingTestFixture.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Vector4.h"
#include "Tools/DataFolderBuilder/OcclusionDataBaker.h"

namespace
{
// Base for the culling tests. A test places objects, calls PrepareCull to fill the inherited
// cullData from a camera, then calls the culling function under test with it. Settings changed
// through Level() have to be in place before that PrepareCull.
class ShadowCullingTest : public LightCullingFixture
{
protected:
    void SetUp() override
    {
        LightCullingFixture::SetUp();
        // Projection 0 is the close fit, where shadows end at a plane; 1 is the stable fit, where
        // they end at a sphere. Tests of the stable fit switch to 1 themselves.
        Level().shadowProjection = 0;
        // Several expected values rest on this 50: the scale 50 / 1000 = 0.05, the far rectangle
        // at depth 50 and the end of the second cascade.
        Level().shadowDistance = 50.0f;
    }

    // The listed boxes as the nodes of the dynamic group.
    void UseBoxes(const std::vector<BoxRenderer*>& boxes)
    {
        m_Nodes.clear();
        m_Bounds.clear();
        for (BoxRenderer* box : boxes)
        {
            // The world box is read two lines below, so a transform changed since the last refresh
            // has to be applied first; otherwise the node would carry the box of the old position.
            box->RefreshTransformInfoIfDirty();
            m_Nodes.push_back(SceneNode(box, box->GetLayer()));
            m_Bounds.push_back(box->GetTransformInfo().worldAABB);
        }
        // The group borrows the storage of both vectors, so it is built after the loop, when no
        // push_back can move them any more. The next call to UseBoxes replaces what it points to.
        m_Groups[kDynamicRenderers] = RendererCullData{ m_Bounds.data(), m_Nodes.data(), m_Nodes.size() };
    }

    // The indices of the boxes that CullShadowCasters keeps for the light.
    std::vector<int32_t> Casters(const Light& light, Camera& camera, bool excludeLightmapped = false)
    {
        PrepareCull(camera, m_Groups);
        CullingOutput output;
        CreateCullingOutput(m_Groups, output);
        CullShadowCasters(light, cullData, excludeLightmapped, output);
        const IndexList& list = output.visible[kDynamicRenderers];
        // The indices are copied out because the list belongs to the output, which is destroyed on
        // the next line.
        std::vector<int32_t> kept(list.indices, list.indices + list.size);
        DestroyCullingOutput(output);
        return kept;
    }

    // m_Nodes and m_Bounds run in parallel: entry i of both describes the same box, and i is also
    // the index that the caster lists hold.
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    RendererCullData m_Groups[kVisibleListCount];
};

// The segment or ray from origin along direction (t in [0, tMax]) enters the convex volume by
// at least the margin.
bool RayEntersVolume(const Plane* planes, int planeCount, const Vector3f& origin, const Vector3f& direction, float tMax, float margin)
{
    float enter = 0.0f;
    float leave = tMax;
    for (int i = 0; i < planeCount; ++i)
    {
        // Subtracting the margin moves the plane inwards, so a ray that just grazes the volume
        // does not count as a hit.
        const float start = planes[i].GetDistanceToPoint(origin) - margin;
        const float rate = Dot(planes[i].normal, direction);
        // A ray parallel to the plane has no crossing to compute, and dividing by the rate would
        // blow up. It lies wholly on one side: outside ends the test, inside leaves the interval
        // as it is.
        if (std::fabs(rate) < 1e-9f)
        {
            if (start < 0.0f)
                return false;
            continue;
        }
        const float t = -start / rate;
        if (rate > 0.0f)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        // An empty interval cannot grow again, since later planes just raise enter or lower leave.
        if (enter > leave)
            return false;
    }
    return true;
}
}

TEST_F(ShadowCullingTest, ShadowDistanceIsTheQualityDistanceWithinTheFarPlane)
{
    struct Case
    {
        const char* name;
        float farClip;
        float shadowDistance;
        float farPlaneScale;
    };
    // The shadow distance is the smaller of the quality distance and the far plane, and the scale
    // is that distance over the far plane: min(50, 1000) = 50 gives 0.05, min(50, 30) = 30 gives
    // 1.
    const Case cases[] = { { "far 1000", 1000.0f, 50.0f, 0.05f }, { "far 30", 30.0f, 30.0f, 1.0f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera* camera = MakeCamera(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity, 0.3f, c.farClip);
        PrepareCull(*camera);
        EXPECT_FLOAT_EQ(CalculateShadowDistance(*camera), c.shadowDistance);
        EXPECT_FLOAT_EQ(cullData.shadowDistance, c.shadowDistance);
        EXPECT_NEAR(cullData.farPlaneScale, c.farPlaneScale, 1e-6f);
        EXPECT_EQ(cullData.viewDir, Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(cullData.viewWidth, 640.0f);
        // The shadow planes end at the shadow distance, the camera planes at the far plane.
        const Vector3f ahead = Vector3f(1.0f, 2.0f, 3.0f) + Vector3f(0.0f, 0.0f, 1.0f);
        // Plane 5 is the far plane and plane 4 the near plane. The probe is one unit ahead of the
        // eye, so it is 50 - 1 = 49 from the shadow far plane in the first case, and 1 - 0.3 = 0.7
        // from the near plane, which both plane sets share in depth.
        EXPECT_NEAR(cullData.shadowCullPlanes[5].GetDistanceToPoint(ahead), c.shadowDistance - 1.0f, 1e-3f);
        EXPECT_NEAR(cullData.cameraCullPlanes[5].GetDistanceToPoint(ahead), c.farClip - 1.0f, 1e-3f);
        EXPECT_NEAR(cullData.shadowCullPlanes[4].GetDistanceToPoint(ahead), 0.7f, 1e-4f);
        EXPECT_FALSE(cullData.useSphereCulling);
    }
}

TEST_F(ShadowCullingTest, StableFitShadowsEndAtASphereAheadOfTheCamera)
{
    Level().shadowProjection = 1;
    Level().shadowDistance = 100.0f;
    Camera* camera = MakeCamera(Vector3f(0.0f, 5.0f, 0.0f), Quaternionf::identity, 0.3f, 1000.0f, 60.0f);
    // The expected offset is a fraction of the shadow distance, 0.4 * (1 - fov / 180): for 60
    // degrees 0.4 * 2/3 = 0.26667.
    EXPECT_NEAR(CalculateShadowSphereOffset(*camera), 0.26667f, 1e-4f);
    PrepareCull(*camera);
    EXPECT_TRUE(cullData.useSphereCulling);
    // With distance 100 the centre moves 0.26667 * 100 = 26.667 ahead of the eye and the radius is
    // the rest, 100 - 26.667 = 73.333. The sphere's front therefore still lies exactly at the
    // shadow distance.
    EXPECT_NEAR(cullData.shadowCullCenter.z, 26.667f, 1e-3f);
    EXPECT_NEAR(cullData.shadowCullCenter.y, 5.0f, 1e-4f);
    EXPECT_NEAR(cullData.shadowCullRadius, 73.333f, 1e-3f);
    EXPECT_NEAR(cullData.shadowCullSquareRadius, 73.333f * 73.333f, 0.1f);

    // Inside the sphere by its centre, by its box, or not at all.
    EXPECT_TRUE(IsObjectWithinShadowRange(cullData, AABB(Vector3f(0.0f, 5.0f, 90.0f), Vector3f(1.0f, 1.0f, 1.0f))));
    // The centre is 105 - 26.667 = 78.3 away, outside the radius of 73.3, but the box reaches back
    // to z = 99, which is 72.3 away. The box below reaches back just to z = 104, or 77.3, and is
    // out.
    EXPECT_TRUE(IsObjectWithinShadowRange(cullData, AABB(Vector3f(0.0f, 5.0f, 105.0f), Vector3f(6.0f, 1.0f, 6.0f))));
    EXPECT_FALSE(IsObjectWithinShadowRange(cullData, AABB(Vector3f(0.0f, 5.0f, 105.0f), Vector3f(1.0f, 1.0f, 1.0f))));

    struct Case
    {
        float fov;
        float offset;
    };
    // The offset shrinks linearly from 0.4 at 0 degrees to 0 at 180. Beyond that it stays at 0
    // instead of turning negative, which would put the sphere behind the camera.
    const Case offsets[] = { { 0.0f, 0.4f }, { 90.0f, 0.2f }, { 180.0f, 0.0f }, { 200.0f, 0.0f } };
    for (const Case& c : offsets)
    {
        camera->SetFov(c.fov);
        EXPECT_NEAR(CalculateShadowSphereOffset(*camera), c.offset, 1e-6f) << "fov " << c.fov;
    }
    Level().shadowProjection = 0;
    // Marker values no real result would have: in close fit the function returns false and must
    // leave both outputs as the caller passed them.
    Vector3f untouched(7.0f, 7.0f, 7.0f);
    float radius = -3.0f;
    EXPECT_FALSE(CalculateSphericalShadowRange(*camera, untouched, radius));
    EXPECT_EQ(untouched, Vector3f(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(radius, -3.0f);
}

TEST_F(ShadowCullingTest, ShadowFadeCoversTheLastFifthOfTheRange)
{
    Level().shadowDistance = 100.0f;
    Camera* camera = MakeCamera(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, 0.3f, 1000.0f, 60.0f);
    struct Case
    {
        const char* name;
        int projection;
        float distance;
        Vector4f params;
        Vector4f center;
    };
    // Infinity stands for far plane over shadow distance when that distance is zero, 1000 / 0.
    const float inf = std::numeric_limits<float>::infinity();
    // Expected params: x is one minus the strength 0.7, y is far plane over shadow distance, and z
    // and w make the fade distance * z + w. Close fit at distance 100 gives 80 * 0.05 - 4 = 0 and
    // 100 * 0.05 - 4 = 1. In stable fit the distance is taken from the sphere's centre: the fade
    // starts at 73.333 - 20 = 53.333 and still spans 20 units. With no shadow distance the fade is
    // 1 everywhere.
    const Case cases[] = {
        { "close fit", 0, 100.0f, Vector4f(0.3f, 10.0f, 0.05f, -4.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f) },
        { "stable fit: the fade ends at the sphere's edge", 1, 100.0f, Vector4f(0.3f, 10.0f, 0.05f, -53.333f * 0.05f), Vector4f(0.0f, 0.0f, 26.667f, 1.0f) },
        { "no shadow distance", 0, 0.0f, Vector4f(0.3f, inf, 0.0f, 1.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Level().shadowProjection = c.projection;
        Level().shadowDistance = c.distance;
        Vector4f params, center;
        CalculateLightShadowFade(*camera, 0.7f, params, center);
        EXPECT_NEAR(params.x, c.params.x, 1e-5f);
        // Infinity minus infinity is not a number, so a tolerance check cannot compare the two;
        // the infinite case is tested by kind instead.
        if (std::isinf(c.params.y))
            EXPECT_TRUE(std::isinf(params.y));
        else
            EXPECT_NEAR(params.y, c.params.y, 1e-4f);
        EXPECT_NEAR(params.z, c.params.z, 1e-5f);
        EXPECT_NEAR(params.w, c.params.w, 1e-3f);
        EXPECT_NEAR(center.z, c.center.z, 1e-3f);
        // The w of the centre tells the two fits apart: 1 with a sphere, 0 without. It is a flag,
        // so it is compared exactly.
        EXPECT_EQ(center.w, c.center.w);
    }
}

// A custom projection can tilt the near plane and with it the far plane, which would make poor
// culling planes. Culling therefore uses the perspective built from the camera's own near, far and
// field of view, while cameraWorldToClip keeps the custom matrix.
TEST_F(ShadowCullingTest, ObliqueProjectionCullsWithThePlainPerspective)
{
    Camera* camera = MakeCamera(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, 0.5f, 200.0f, 60.0f);
    Matrix4x4f oblique = camera->GetProjectionMatrix();
    // A near plane tilted as by a water reflection.
    oblique.Get(2, 1) = 0.4f;
    camera->SetProjectionMatrix(oblique);
    PrepareCull(*camera);
    Matrix4x4f plain;
    // Near and far repeat the values given to MakeCamera above; the two have to be changed
    // together.
    camera->GetImplicitProjectionMatrix(0.5f, 200.0f, plain);
    Matrix4x4f expected;
    MultiplyMatrices4x4(&plain, &camera->GetWorldToCameraMatrix(), &expected);
    EXPECT_TRUE(CompareApproximately(cullData.cameraCullWorldToClip, expected, 1e-5f));
    EXPECT_TRUE(CompareApproximately(cullData.cameraWorldToClip, camera->GetWorldToClipMatrix(), 1e-6f));

    // With the custom matrix gone the culling matrix and the camera's real one must agree again,
    // which shows that the substitution does not stick.
    camera->ResetProjectionMatrix();
    PrepareCull(*camera);
    EXPECT_TRUE(CompareApproximately(cullData.cameraCullWorldToClip, camera->GetWorldToClipMatrix(), 1e-6f));
}

TEST_F(ShadowCullingTest, CasterRulesOfLayersDistancesAndLightmaps)
{
    Camera* camera = MakeCamera();
    float distances[Camera::kNumLayers] = {};
    // The other layers keep distance 0, which means no limit of their own: the cases on layer 0
    // lie 30 deep and the plain one is still a caster.
    distances[3] = 20.0f;
    camera->SetLayerCullDistances(distances);
    // One box serves all the cases. Its own position and layer do not matter, because node and
    // bounds are built by hand from the case below; it supplies just the cast flag and the
    // lightmap index.
    BoxRenderer* box = MakeBox(Vector3f::zero);

    struct Case
    {
        const char* name;
        Vector3f position;
        int layer;
        bool spherical;
        bool castShadows;
        int lightmapIndex;
        bool excludeLightmapped;
        uint32_t mask;
        bool caster;
    };
    // Layer distances count as depth along the view unless the camera is set to spherical, when
    // they are distances from the eye. (20, 0, 15) is 15 deep but 25 away, so it passes the limit
    // of 20 by depth and fails it by distance; (11.4, 0, 15.2) is 19 away and passes both. Mask
    // ~1u clears the bit of layer 0. Lightmap index -1 means none, while 254 counts as lightmapped
    // like an ordinary index.
    const Case cases[] = {
        { "plain caster", Vector3f(0.0f, 0.0f, 30.0f), 0, false, true, -1, false, ~0u, true },
        { "casts no shadows", Vector3f(0.0f, 0.0f, 30.0f), 0, false, false, -1, false, ~0u, false },
        { "layer outside the mask", Vector3f(0.0f, 0.0f, 30.0f), 0, false, true, -1, false, ~1u, false },
        { "cull distance 20, 25 deep", Vector3f(0.0f, 0.0f, 25.0f), 3, false, true, -1, false, ~0u, false },
        { "cull distance 20, 15 deep", Vector3f(0.0f, 0.0f, 15.0f), 3, false, true, -1, false, ~0u, true },
        { "cull distance 20, 15 deep but 25 away", Vector3f(20.0f, 0.0f, 15.0f), 3, false, true, -1, false, ~0u, true },
        { "spherical: 15 deep but 25 away", Vector3f(20.0f, 0.0f, 15.0f), 3, true, true, -1, false, ~0u, false },
        { "spherical: 19 away", Vector3f(11.4f, 0.0f, 15.2f), 3, true, true, -1, false, ~0u, true },
        { "lightmapped, excluded", Vector3f(0.0f, 0.0f, 30.0f), 0, false, true, 2, true, ~0u, false },
        { "lightmapped through a terrain, excluded", Vector3f(0.0f, 0.0f, 30.0f), 0, false, true, 254, true, ~0u, false },
        { "lightmapped, kept", Vector3f(0.0f, 0.0f, 30.0f), 0, false, true, 2, false, ~0u, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before PrepareCull, so that the cull data built from the camera reflects this case.
        // The box's flag and index are likewise set again for each case, so nothing carries over
        // from the one before.
        camera->SetLayerCullSpherical(c.spherical);
        PrepareCull(*camera);
        box->SetCastShadows(c.castShadows);
        box->SetLightmapIndexInt(c.lightmapIndex);
        ShadowCullContext context;
        context.shadowCullData = &cullData;
        context.excludeLightmapped = c.excludeLightmapped;
        context.cullingMask = c.mask;
        const SceneNode node(box, c.layer);
        const AABB bounds(c.position, Vector3f(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(CullCastersCommon(context, node, bounds), c.caster);
    }
}

TEST_F(ShadowCullingTest, CastersOutsideTheLightsMaskOrReachAreNeverListed)
{
    Camera* camera = MakeCamera();
    StoredLight sunStored = Stored(kLightDirectional);
    // Clears the bit of layer 5, the layer of the second box, so the sun skips box 1 while the two
    // local lights keep it.
    sunStored.cullingMask = BitField(~(1u << 5));
    // Turning 90 degrees about x points the light's forward axis straight down.
    Light* sun = MakeLight(sunStored, Vector3f::zero, AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 90.0f));
    Light* point = MakeLight(Stored(kLightPoint, 1.0f, 8.0f), Vector3f(0.0f, 0.0f, 20.0f));
    StoredLight spotStored = Stored(kLightSpot, 1.0f, 30.0f);
    spotStored.spotAngle = 30.0f;
    Light* spot = MakeLight(spotStored, Vector3f(0.0f, 0.0f, 10.0f));
    const std::vector<BoxRenderer*> boxes = {
        MakeBox(Vector3f(0.0f, 0.0f, 25.0f)),
        MakeBox(Vector3f(0.0f, 0.0f, 25.0f), Vector3f(0.5f, 0.5f, 0.5f), 5),
        MakeBox(Vector3f(0.0f, 0.0f, 35.0f)),
        MakeBox(Vector3f(9.0f, 0.0f, 25.0f)),
    };
    UseBoxes(boxes);
    EXPECT_EQ(Casters(*sun, *camera), (std::vector<int32_t> { 0, 2, 3 }));
    // The light at z = 20 reaches 8 units. Boxes 0 and 1 are 5 away; box 2 is 15 away; box 3 is
    // nearest at (8.5, 0, 24.5), about 9.6 away, so the last two are out.
    EXPECT_EQ(Casters(*point, *camera), (std::vector<int32_t> { 0, 1 }));
    // The cone's half width 15 ahead of the light is about 4: the box at x = 9 is outside it.
    EXPECT_EQ(Casters(*spot, *camera), (std::vector<int32_t> { 0, 1, 2 }));
}

TEST_F(ShadowCullingTest, CasterVolumeOfAPointLightInViewIsTheFrustum)
{
    Camera* camera = MakeCamera();
    PrepareCull(*camera);
    struct Case
    {
        const char* name;
        Vector3f light;
        float farPlanePush;
    };
    // The far plane of the shadow frustum lies at depth 50; a light a hair beyond it still counts
    // as inside, the plane moved out to it.
    const Case cases[] = { { "inside", Vector3f(0.0f, 0.0f, 20.0f), 0.0f }, { "just beyond the far plane", Vector3f(0.0f, 0.0f, 50.005f), 0.005f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShadowCasterCull volume;
        CalculateShadowCasterCull(cullData.shadowCullPlanes, cullData.cameraClipToWorld, cullData.eyePos, 1.0f, cullData.farPlaneScale, kLightPoint, c.light,
            volume, nullptr);
        // From a light inside the convex frustum, a ray to a visible point stays inside the
        // frustum, so nothing outside can cast into the view. The volume is then the six frustum
        // planes, with no silhouette planes added.
        ASSERT_EQ(volume.planeCount, 6);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(volume.planes[i].normal, cullData.shadowCullPlanes[i].normal);
            EXPECT_EQ(volume.planes[i].d, cullData.shadowCullPlanes[i].d);
        }
        // The far plane faces back towards the camera, so moving it away raises d. The tolerance
        // of 1e-4 is well below the push of 0.005, so an unmoved plane would fail the second case.
        EXPECT_NEAR(volume.planes[5].d, cullData.shadowCullPlanes[5].d + c.farPlanePush, 1e-4f);
    }
}

TEST_F(ShadowCullingTest, CasterVolumeOfALightAlongTheViewIsTheFarFaceExtrudedBack)
{
    Camera* camera = MakeCamera();
    PrepareCull(*camera);
    ShadowCasterCull volume;
    CalculateShadowCasterCull(cullData.shadowCullPlanes, cullData.cameraClipToWorld, cullData.eyePos, 1.0f, cullData.farPlaneScale, kLightDirectional,
        Vector3f(0.0f, 0.0f, 1.0f), volume, nullptr);
    // The far plane it leaves through, and one plane along the light through each far edge.
    ASSERT_EQ(volume.planeCount, 5);
    EXPECT_EQ(volume.planes[0].normal, cullData.shadowCullPlanes[5].normal);
    // The far rectangle at depth 50 for a 60 degree view: half height 50 * tan 30 = 28.87, half
    // width 28.87 * 640 / 480 = 38.49.
    const float halfHeight = 50.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    const float halfWidth = halfHeight * 640.0f / 480.0f;
    for (int i = 1; i < 5; ++i)
    {
        // A plane that contains the light's direction, here the z axis, has a normal with no z
        // component.
        EXPECT_NEAR(volume.planes[i].normal.z, 0.0f, 1e-4f) << "plane " << i;
        // Each passes through the far rectangle's edge: the far corners lie on it.
        const float corner = std::min(std::fabs(volume.planes[i].GetDistanceToPoint(Vector3f(halfWidth, halfHeight, 50.0f))),
            std::fabs(volume.planes[i].GetDistanceToPoint(Vector3f(-halfWidth, -halfHeight, 50.0f))));
        EXPECT_NEAR(corner, 0.0f, 1e-2f) << "plane " << i;
    }
    // What lies behind the camera can shadow the view; what lies beside the far face cannot.
    EXPECT_TRUE(IntersectAABBPlaneBounds(AABB(Vector3f(0.0f, 0.0f, -100.0f), Vector3f(1.0f, 1.0f, 1.0f)), volume.planes, volume.planeCount));
    // Its near side is at 38.49 + 4, outside the extruded far face although it is just 10 deep.
    // The box on the next line starts at depth 59, past the far plane at 50, so its shadow falls
    // away from the view.
    EXPECT_FALSE(IntersectAABBPlaneBounds(AABB(Vector3f(halfWidth + 5.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)), volume.planes, volume.planeCount));
    EXPECT_FALSE(IntersectAABBPlaneBounds(AABB(Vector3f(0.0f, 0.0f, 60.0f), Vector3f(1.0f, 1.0f, 1.0f)), volume.planes, volume.planeCount));

    // A light along the view's edge leaves no silhouette there: the plane is left out.
    Plane unused;
    // The direction runs from the eye to a far corner, parallel to the frustum edge where planes 0
    // and 2 meet. An edge and a light that are parallel span no plane, so the function reports
    // false and gives no usable result.
    EXPECT_FALSE(AddShadowCasterCullPlane(cullData.shadowCullPlanes, cullData.cameraClipToWorld, cullData.eyePos, 1.0f, cullData.farPlaneScale, 0, 2, 5,
        kLightDirectional, Normalize(Vector3f(-halfWidth, -halfHeight, 50.0f)), unused));
}

// Checks the caster cull one way: each box for which the oracle finds a ray from the light through
// the box into the shadow frustum must be kept. A kept box without such a ray is no error, since
// the volume is conservative and the oracle samples just a few points.
TEST_F(ShadowCullingTest, EveryBoxThatCanShadowTheViewIsAKeptCaster)
{
    // The fixed seed makes runs repeatable with one toolchain. The distributions and the order in
    // which arguments are evaluated may differ between toolchains, so the checks at the end
    // compare with thresholds instead of exact counts.
    std::mt19937 random(56);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> zeroToOne(0.0f, 1.0f);
    auto randomRotation = [&]() {
        // Four independent values give an uneven spread of rotations, which is enough here: the
        // scenes need variety, not uniformity.
        Quaternionf q(unit(random), unit(random), unit(random), unit(random));
        return Normalize(q);
    };
    const int kBoxes = 60;
    std::vector<BoxRenderer*> boxes;
    for (int i = 0; i < kBoxes; ++i)
        boxes.push_back(MakeBox(Vector3f::zero));
    Camera* camera = MakeCamera();
    StoredLight wideSpot = Stored(kLightSpot, 1.0f, 60.0f);
    wideSpot.spotAngle = 70.0f;
    Light* lights[3] = { MakeLight(Stored(kLightDirectional), Vector3f::zero), MakeLight(Stored(kLightPoint, 1.0f, 40.0f), Vector3f::zero),
        MakeLight(wideSpot, Vector3f::zero) };
    // These two counts keep the test from passing on empty scenes or with a cull that keeps
    // everything. There are 40 * 3 * 60 = 7200 pairs of light and box to draw them from.
    int checked = 0;
    int culled = 0;

    for (int scene = 0; scene < 40; ++scene)
    {
        Transform* eye = camera->GetGameObjectPtr()->GetComponentT<Transform>();
        eye->SetPosition(Vector3f(unit(random) * 20.0f, unit(random) * 20.0f, unit(random) * 20.0f));
        eye->SetRotation(randomRotation());
        camera->SetFov(30.0f + 60.0f * zeroToOne(random));
        camera->SetNear(0.3f + zeroToOne(random));
        camera->SetFar(100.0f + 400.0f * zeroToOne(random));
        // Shadow distances run from 20 to 150 and far planes from 100 to 500, so mostly the
        // quality distance sets the limit, and in some scenes the far plane can.
        Level().shadowDistance = 20.0f + 130.0f * zeroToOne(random);
        for (BoxRenderer* box : boxes)
        {
            Transform* transform = box->GetGameObjectPtr()->GetComponentT<Transform>();
            // Boxes scatter up to 90 units per axis around the eye, so many lie behind or beside
            // the view, where a caster cull can go wrong unnoticed.
            transform->SetPosition(eye->GetPosition() + Vector3f(unit(random), unit(random), unit(random)) * 90.0f);
            box->SetLocalBounds(AABB(Vector3f::zero, Vector3f(0.2f + 3.8f * zeroToOne(random), 0.2f + 3.8f * zeroToOne(random), 0.2f + 3.8f * zeroToOne(random))));
        }
        // Comes after all the moves, because it takes the world boxes that both the cull and the
        // oracle read.
        UseBoxes(boxes);

        for (Light* light : lights)
        {
            Transform* lamp = light->GetGameObjectPtr()->GetComponentT<Transform>();
            lamp->SetPosition(eye->GetPosition() + Vector3f(unit(random), unit(random), unit(random)) * 60.0f);
            lamp->SetRotation(randomRotation());
            SCOPED_TRACE(testing::Message() << "scene " << scene << ", light type " << light->GetType());
            // Has to run before the oracle: its PrepareCull fills cullData.shadowCullPlanes for
            // this scene, and the rays below are tested against those planes.
            const std::vector<int32_t> kept = Casters(*light, *camera);
            std::vector<bool> isKept(kBoxes, false);
            for (int32_t index : kept)
                isKept[(size_t)index] = true;

            const Vector3f lightPosition = light->GetWorldPosition();
            const Vector3f forward = GetLightForward(*light);
            const float range = light->GetRange();
            const float cosHalfAngle = std::cos(light->GetSpotAngle() * 0.5f * 3.14159265f / 180.0f);
            for (int b = 0; b < kBoxes; ++b)
            {
                const AABB& bounds = m_Bounds[(size_t)b];
                bool casts = false;
                for (int s = 0; s < 27 && !casts; ++s)
                {
                    // Counts s in base 3 to walk a 3 by 3 by 3 grid of corners, edge middles, face
                    // middles and the centre: s = 0 gives (-1, -1, -1), s = 5 gives (1, 0, -1) and
                    // s = 13 the centre.
                    const Vector3f step((float)(s % 3 - 1), (float)(s / 3 % 3 - 1), (float)(s / 9 - 1));
                    // The points are drawn in to 98 percent of the extent, so that rounding at the
                    // box's surface cannot demand a caster that the cull rightly drops.
                    const Vector3f p = bounds.m_Center + Scale(bounds.m_Extent, step) * 0.98f;
                    Vector3f direction = forward;
                    if (light->GetType() != kLightDirectional)
                    {
                        // A local light's shadow runs on from the point, away from the light. The
                        // direction is left unnormalized, as the clipping needs just its
                        // proportions.
                        direction = p - lightPosition;
                        const float distance = Magnitude(direction);
                        // Points at the very edge of the range are skipped as too close to call,
                        // and a point on top of the light has no usable direction.
                        if (distance > range * 0.99f || distance < 1e-3f)
                            continue;
                        // The dot product equals distance times the cosine of the angle to the
                        // axis. Raising the limit by one percent narrows the tested cone: for 70
                        // degrees the half angle drops from 35 to about 34.2, clear of rounding at
                        // the border.
                        if (light->GetType() == kLightSpot && Dot(direction, forward) < distance * cosHalfAngle * 1.01f)
                            continue;
                    }
                    // The ray is not stopped at the light's range, so a box in reach counts as a
                    // caster even where its shadow would enter the view beyond that range.
                    casts = RayEntersVolume(cullData.shadowCullPlanes, 6, p, direction, 1e6f, 1e-3f);
                }
                if (casts)
                {
                    ++checked;
                    EXPECT_TRUE(isKept[(size_t)b]) << "box " << b << " at " << bounds.m_Center.x << ", " << bounds.m_Center.y << ", " << bounds.m_Center.z;
                }
                else if (!isKept[(size_t)b])
                {
                    ++culled;
                }
            }
        }
    }
    // The oracle saw casters, and the volume left out boxes that cannot cast.
    EXPECT_GT(checked, 200);
    EXPECT_GT(culled, 1000);
}

TEST_F(ShadowCullingTest, CascadeMasksFollowTheSlicesAndTheStableFitSpheres)
{
    Camera* camera = MakeCamera(Vector3f::zero, Quaternionf::identity, 0.3f, 1000.0f, 60.0f);
    PrepareCull(*camera);
    // Light from above and ahead, shining down and back towards the camera.
    const Vector3f lightDirection = Normalize(Vector3f(0.0f, -1.0f, -1.0f));
    ShadowCascadeInfo cascades[2];
    cascades[0].enabled = cascades[1].enabled = true;
    cascades[0].minViewDistance = 0.3f;
    cascades[0].maxViewDistance = 20.0f;
    cascades[1].minViewDistance = 20.0f;
    cascades[1].maxViewDistance = 50.0f;

    // The boxes sit in the first slice, in the second, and across the split: the last one covers
    // depths 19.5 to 20.5.
    const AABB boxes[3] = { AABB(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(0.5f, 0.5f, 0.5f)), AABB(Vector3f(0.0f, 0.0f, 40.0f), Vector3f(0.5f, 0.5f, 0.5f)),
        AABB(Vector3f(0.0f, 0.0f, 20.0f), Vector3f(0.5f, 0.5f, 0.5f)) };
    ShadowCasters casters;
    for (const AABB& box : boxes)
    {
        ShadowCasterData caster;
        // The caster stores a pointer, so the loop must go over the array by reference; the
        // address of a copy would dangle after each turn.
        caster.worldAABB = &box;
        casters.push_back(caster);
    }
    // A caster's shadow falls towards the camera: the near one only into the first slice, the
    // far one only into the second, the one on the split into both.
    CullDirectionalCascades(casters, cascades, 2, Quaternionf::identity, lightDirection, cullData);
    // Bit i of the mask stands for cascade i. The first shadow starts at depth 10 and moves
    // nearer, so it misses the slice from 20 on. The second, from depth 40, is 20 down when it
    // gets to depth 20, where the view reaches just 20 * tan 30 = 11.5 down, so it misses the
    // first slice.
    EXPECT_EQ(casters[0].visibleCascades, 1u);
    EXPECT_EQ(casters[1].visibleCascades, 2u);
    EXPECT_EQ(casters[2].visibleCascades, 3u);

    // A single close-fit cascade needs no masks.
    for (ShadowCasterData& caster : casters)
        caster.visibleCascades = 7;
    CullDirectionalCascades(casters, cascades, 1, Quaternionf::identity, lightDirection, cullData);
    EXPECT_EQ(casters[0].visibleCascades, 7u);

    // Stable fit: a caster beside the cascade's sphere, as the light sees it, is left out;
    // distance along the light does not count.
    Level().shadowProjection = 1;
    cascades[0].sphereCenter = Vector3f(0.0f, 0.0f, 10.0f);
    cascades[0].sphereRadius = 5.0f;
    // Seen along z, the first box is 20 beside the sphere's centre, far outside the radius of 5.
    // The second is 3 beside it and overlaps the sphere's outline, although it is 90 further along
    // the light.
    const AABB stable[2] = { AABB(Vector3f(20.0f, 0.0f, 10.0f), Vector3f(0.5f, 0.5f, 0.5f)), AABB(Vector3f(3.0f, 0.0f, 100.0f), Vector3f(0.5f, 0.5f, 0.5f)) };
    casters[0].worldAABB = &stable[0];
    casters[1].worldAABB = &stable[1];
    casters.resize(2);
    CullDirectionalCascades(casters, cascades, 1, Quaternionf::identity, Vector3f(0.0f, 0.0f, 1.0f), cullData);
    // This mask still held 7, so the 0 shows that in stable fit even a single cascade has its
    // masks written.
    EXPECT_EQ(casters[0].visibleCascades, 0u);
    EXPECT_EQ(casters[1].visibleCascades, 1u);
}

namespace
{
// The shaders differ in two respects: the RenderType tag, which a replacement matches on, and
// whether there is a ShadowCaster pass. That pass comes second, after an ordinary one, so it has
// to be found by its LightMode and not by position.
const char kCasterShader[] = "Shader \"Test/Caster\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";
const char kCutoutCasterShader[] = "Shader \"Test/CutoutCaster\" { SubShader { Tags { \"RenderType\" = \"Cutout\" } Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";
const char kUntaggedCasterShader[] = "Shader \"Test/UntaggedCaster\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";
const char kNoCasterShader[] = "Shader \"Test/NoCaster\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }";
// Subshader 0 casts no shadows: a replacement that took subshader 0 regardless of the tag would
// draw no caster.
const char kReplacementShader[] = "Shader \"Test/Replacement\" {\n"
    "SubShader { Tags { \"RenderType\" = \"Transparent\" \"ForceNoShadowCasting\" = \"true\" } Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } }\n"
    "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";

// One part of a caster as (subset, subshader, shader, material).
struct Part
{
    int subset;
    int subShader;
    Shader* shader;
    Korva::Material* material;
    // Shader and material are compared by address: a part has to refer to the very objects of the
    // test, not to equal ones.
    bool operator==(const Part& other) const
    {
        return subset == other.subset && subShader == other.subShader && shader == other.shader && material == other.material;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Part.
// Pointers are left out of the text; two parts that differ just in shader or material print alike.
void PrintTo(const Part& part, std::ostream* out)
{
    *out << "(subset " << part.subset << ", subshader " << part.subShader << ")";
}

// Adds shaders, materials and a ready camera to the culling fixture. Dressed builds a box with
// materials, Generate turns a list of boxes into casters and parts, and the tests read the public
// results left behind.
class ShadowCasterPartsTest : public ShadowCullingTest
{
protected:
    void SetUp() override
    {
        ShadowCullingTest::SetUp();
        // Passes are parsed on a device that makes their states, and fixed-function passes are
        // supported.
        SetGfxDevice(&m_StateDevice);
        Tintcraft::InitTintcraft();
        gGraphicsCaps.hasFixedFunction = true;
        // From z = -10 the camera looks along z, so boxes at the origin are in view, 10 units
        // deep, and one at z = -20 is behind it.
        camera = MakeCamera(Vector3f(0.0f, 0.0f, -10.0f));
    }

    void TearDown() override
    {
        // Materials go before the shaders they were created from. The shaders go while the device
        // they were parsed on is still current, and the base fixture's device is back before its
        // own TearDown runs.
        for (Korva::Material* material : m_Materials)
            DestroySingleObject(material);
        DestroyAllShadersForTest();
        SetGfxDevice(&device);
        ShadowCullingTest::TearDown();
    }

    Shader* NewShader(const char* text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text));
        // A non-fatal check, because the fatal ASSERT form needs a function that returns void. The
        // failing text is printed and the test goes on with the shader.
        EXPECT_TRUE(shader->IsSupported()) << text;
        return shader;
    }

    // The fixture keeps ownership and destroys the material in TearDown; tests must not destroy
    // it.
    Korva::Material* NewMaterial(Shader& shader)
    {
        m_Materials.push_back(Korva::Material::CreateMaterial(shader, 0));
        return m_Materials.back();
    }

    // A box at the position whose slots hold the materials (null for an empty slot). With
    // subsets it is part of a static batch, drawn with the identity transform, so it belongs at
    // the origin.
    BoxRenderer* Dressed(const Vector3f& position, const std::vector<Korva::Material*>& materials, const std::vector<uint32_t>& subsets = {})
    {
        BoxRenderer* box = MakeBox(position);
        // Without subset indices a slot draws the subset of its own number; with them, slot i
        // draws subsets[i].
        if (subsets.empty())
        {
            box->SetMaterialCount((int)materials.size());
            for (size_t slot = 0; slot < materials.size(); ++slot)
                box->SetMaterial(PPtr<Korva::Material>(materials[slot]), (int)slot);
            return box;
        }
        Renderer::Materials slots(kMemTempAlloc);
        Renderer::SubsetIndices subsetIndices(kMemTempAlloc);
        for (Korva::Material* material : materials)
            slots.push_back(PPtr<Korva::Material>(material));
        for (uint32_t subset : subsets)
            subsetIndices.push_back(subset);
        box->SetMaterialArray(slots, subsetIndices);
        return box;
    }

    // Every box a caster candidate, in order, turned into casters and parts.
    void Generate(const Light& light, const std::vector<BoxRenderer*>& boxes, const ShaderReplaceData& replace = ShaderReplaceData())
    {
        UseBoxes(boxes);
        PrepareCull(*camera, m_Groups);
        // Set once PrepareCull has filled cullData, so the replacement passed in is the one in
        // force for the generation.
        cullData.shaderReplaceData = replace;
        CullingOutput output;
        CreateCullingOutput(m_Groups, output);
        IndexList& list = output.visible[kDynamicRenderers];
        // Writes straight into the list's storage, which CreateCullingOutput has made large enough
        // for all nodes of the group.
        for (int32_t i = 0; i < (int32_t)boxes.size(); ++i)
            list.indices[list.size++] = i;
        // Results are emptied first because tests call Generate more than once. Init leaves the
        // bounds invalid until something is added to them.
        casters.clear();
        parts.clear();
        casterBounds.Init();
        GenerateShadowCasterParts(light, cullData, output, casterBounds, casters, parts);
        // The casters may outlive the output: they point to nodes and bounds in m_Nodes and
        // m_Bounds, which last until the next UseBoxes.
        DestroyCullingOutput(output);
    }

    // The caster's parts.
    std::vector<Part> PartsOf(size_t caster) const
    {
        std::vector<Part> result;
        // The parts of all casters share one array; each caster owns the half-open range from its
        // start index up to, but not including, its end index.
        for (size_t i = casters[caster].partsStartIndex; i < casters[caster].partsEndIndex; ++i)
            result.push_back({ parts[i].subsetIndex, parts[i].subShaderIndex, parts[i].shader, parts[i].material });
        return result;
    }
    std::vector<BaseRenderer*> CasterRenderers() const
    {
        std::vector<BaseRenderer*> result;
        for (const ShadowCasterData& caster : casters)
            result.push_back(caster.node->renderer);
        return result;
    }

    Camera* camera = nullptr;
    ShadowCasters casters;
    ShadowCasterParts parts;
    MinMaxAABB casterBounds;

private:
    StateRecordingDevice m_StateDevice;
    std::vector<Korva::Material*> m_Materials;
};
}

TEST_F(ShadowCasterPartsTest, CastersAreTheRenderersWithAShadowCasterPassAmongTheirMaterials)
{
    Shader* caster = NewShader(kCasterShader);
    Shader* noCaster = NewShader(kNoCasterShader);
    Korva::Material* stone = NewMaterial(*caster);
    Korva::Material* glass = NewMaterial(*noCaster);
    // In view: two slots of which the second casts (in a static batch, drawing subsets 4 and
    // 7); an empty slot and one that casts; nothing that casts. Behind the camera: one that casts.
    BoxRenderer* mixed = Dressed(Vector3f::zero, { glass, stone }, { 4, 7 });
    BoxRenderer* withGap = Dressed(Vector3f(3.0f, 0.0f, 10.0f), { nullptr, stone });
    BoxRenderer* clear = Dressed(Vector3f(-3.0f, 0.0f, 0.0f), { glass });
    BoxRenderer* behind = Dressed(Vector3f(0.0f, 0.0f, -20.0f), { stone });
    const std::vector<BoxRenderer*> boxes = { mixed, withGap, clear, behind };

    Light* sun = MakeLight(Stored(kLightDirectional), Vector3f::zero, AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 60.0f));
    Generate(*sun, boxes);
    // Casters keep the order of the candidates. The box behind the camera stays, since its shadow
    // can still fall into the view; the one whose material has no caster pass is gone.
    EXPECT_EQ(CasterRenderers(), (std::vector<BaseRenderer*> { mixed, withGap, behind }));
    ASSERT_EQ(casters.size(), 3u);
    EXPECT_EQ(PartsOf(0), (std::vector<Part> { { 7, 0, caster, stone } }));
    // The empty slot yields no part but keeps its number, so the material in the second slot still
    // draws subset 1.
    EXPECT_EQ(PartsOf(1), (std::vector<Part> { { 1, 0, caster, stone } }));
    EXPECT_EQ(PartsOf(2), (std::vector<Part> { { 0, 0, caster, stone } }));
    EXPECT_EQ(parts.size(), 3u);
    for (const ShadowCasterData& data : casters)
    {
        // Every caster starts with the first cascade's bit; CullDirectionalCascades replaces the
        // mask later where cascades matter.
        EXPECT_EQ(data.visibleCascades, 1u);
        // The node's offset in m_Nodes gives the index of its box, which ties the caster's bounds
        // to the same candidate as its node.
        EXPECT_EQ(data.worldAABB, &m_Bounds[(size_t)(data.node - m_Nodes.data())]);
    }
    // The caster bounds hold the casters in view only.
    EXPECT_EQ(casterBounds.m_Min, Vector3f(-0.5f, -0.5f, -0.5f));
    // The boxes at (0, 0, 0) and (3, 0, 10), each half a unit in extent, span -0.5 to (3.5, 0.5,
    // 10.5). The box behind the camera would pull the minimum z to -20.5, and the one without a
    // caster pass the minimum x to -3.5.
    EXPECT_EQ(casterBounds.m_Max, Vector3f(3.5f, 0.5f, 10.5f));

    // A local light's casters leave the bounds alone.
    Light* lamp = MakeLight(Stored(kLightPoint, 1.0f, 50.0f), Vector3f(0.0f, 5.0f, 0.0f));
    Generate(*lamp, boxes);
    EXPECT_EQ(casters.size(), 3u);
    EXPECT_FALSE(casterBounds.IsValid());
}

TEST_F(ShadowCasterPartsTest, AReplacementShaderCastsThroughItsSubshaderOfTheMaterialsTag)
{
    Shader* replacement = NewShader(kReplacementShader);
    Korva::Material* opaque = NewMaterial(*NewShader(kCasterShader));
    Korva::Material* cutout = NewMaterial(*NewShader(kCutoutCasterShader));
    Korva::Material* untagged = NewMaterial(*NewShader(kUntaggedCasterShader));
    Korva::Material* opaqueNoCaster = NewMaterial(*NewShader(kNoCasterShader));
    BoxRenderer* box = Dressed(Vector3f::zero, { opaque, cutout, untagged, opaqueNoCaster });
    Light* sun = MakeLight(Stored(kLightDirectional), Vector3f::zero, AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 60.0f));

    // By tag: the replacement's subshader with the material's value; a material without the tag,
    // or with a value the replacement lacks, has no part. The material's own caster pass does
    // not matter.
    ShaderReplaceData byTag;
    byTag.replacementShader = replacement;
    byTag.replacementTagID = Tintcraft::GetShaderTagID("RenderType");
    // Matching by tag is turned on by this flag along with the tag's ID; the second half of the
    // test leaves it at its default.
    byTag.replacementTagSet = true;
    Generate(*sun, { box }, byTag);
    ASSERT_EQ(casters.size(), 1u);
    // Slots 0 and 3 are both Opaque and match subshader 1. Slot 3 gets a part although its own
    // shader has no caster pass. The shader in the part is the replacement, but the material stays
    // the slot's own.
    EXPECT_EQ(PartsOf(0), (std::vector<Part> { { 0, 1, replacement, opaque }, { 3, 1, replacement, opaqueNoCaster } }));

    // Without a tag every slot draws the replacement's first subshader, which casts no shadows.
    ShaderReplaceData untaggedReplace;
    untaggedReplace.replacementShader = replacement;
    Generate(*sun, { box }, untaggedReplace);
    // Subshader 0 does have a ShadowCaster pass; its ForceNoShadowCasting tag is what keeps it
    // from casting, and with no parts left the box is no caster at all.
    EXPECT_TRUE(casters.empty());
    EXPECT_TRUE(parts.empty());
}

TEST_F(ShadowCullingTest, DirectionalCastersFollowTheCamerasOcclusionQueryUnlessItFellBack)
{
    SceneSettings* settings = static_cast<SceneSettings*>(CreateGameManager(kSceneSettingsClassID));
    // The settings have to be registered before the culls that look up occlusion data through
    // them. They are taken out again at the end, before being destroyed, so the context is not
    // left with a dangling pointer.
    SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
    // A floor in the camera's cell, another in a cell the camera cannot see into, a box over each.
    auto registered = [&](const char* name, const Vector3f& position, const Vector3f& extent) {
        BoxRenderer* box = MakeRenderer(name, true, position);
        box->SetLocalBounds(AABB(Vector3f::zero, extent));
        return box;
    };
    BoxRenderer* floor = registered("floor", Vector3f(0, -3, 10), Vector3f(5, 0.5f, 4));
    BoxRenderer* hidden = registered("hidden", Vector3f(0, -3, 30), Vector3f(5, 0.5f, 4));
    registered("overFloor", Vector3f(0, 3, 10), Vector3f(0.5f, 0.5f, 0.5f));
    registered("overHidden", Vector3f(0, 3, 30), Vector3f(0.5f, 0.5f, 0.5f));
    Drain();
    Camera* camera = MakeCamera();
    Light* sun = MakeLight(Stored(kLightDirectional), Vector3f(0, 50, 0), AxisAngle(Vector3f(1, 0, 0), 90.0f));
    // Raised from 50 so that both floors, 10 and 30 units ahead, lie well within shadow range and
    // occlusion alone decides between them.
    Level().shadowDistance = 100.0f;

    // Bakes fresh occlusion data with the given frustum setting, runs the camera's cull with or
    // without occlusion, and returns the labels of the sun's casters.
    auto casters = [&](bool forceFrustum, bool occlusion) {
        OcclusionDataBaker baker;
        // The cells cover z from -5 to 15 and from 15 to 45. They touch, but no portal joins them,
        // so a query from the first cell does not reach the second.
        baker.AddCell(AABB(Vector3f(0, 0, 5), Vector3f(20, 20, 10)));
        baker.AddCell(AABB(Vector3f(0, 0, 30), Vector3f(20, 20, 15)));
        AABB bounds;
        floor->GetWorldAABB(bounds);
        // The object numbers 0 and 1 are positions in the renderer table below, so floor and
        // hidden have to be added in the same order in both places.
        baker.AddObject(0, bounds);
        hidden->GetWorldAABB(bounds);
        baker.AddObject(1, bounds);
        baker.SetForceFrustum(forceFrustum);
        const std::vector<uint8_t> bytes = baker.Bake();
        SceneSettings::RendererTable table(kMemTempAlloc);
        table.push_back(PPtr<Renderer>(floor));
        table.push_back(PPtr<Renderer>(hidden));
        settings->SetUmbraTome(table, SceneSettings::PortalTable(kMemTempAlloc), bytes.data(), bytes.size());
        Korva::GetScene().BeginCameraRender();
        Korva::GetScene().EndCameraRender();

        camera->SetOcclusionCulling(occlusion);
        CullResults results;
        camera->StandaloneCull(nullptr, KorvaStr(), results);
        // Both floors stay in the static group whatever the occlusion query finds; a floor missing
        // from the casters was therefore culled, not left out of the scene.
        EXPECT_EQ(results.sceneCullParameters.nodeGroups[kStaticRenderers].size, 2u);
        CullingOutput output;
        CreateCullingOutput(results.sceneCullParameters.nodeGroups, output);
        CullShadowCasters(*sun, *results.shadowCullData, false, output);
        std::vector<std::string> labels;
        // Static casters are listed before dynamic ones, which is why the expected lists name the
        // floors ahead of the boxes over them.
        for (int group = kStaticRenderers; group <= kDynamicRenderers; ++group)
            for (int32_t i = 0; i < output.visible[group].size; ++i)
                labels.push_back(static_cast<const BoxRenderer*>(results.sceneCullParameters.nodeGroups[group].nodes[output.visible[group].indices[i]].renderer)->label);
        DestroyCullingOutput(output);
        return labels;
    };
    const std::vector<std::string> byFrustum = { "floor", "hidden", "overFloor", "overHidden" };
    EXPECT_EQ(casters(false, false), byFrustum);
    // Only what falls on the visible floor casts.
    EXPECT_EQ(casters(false, true), (std::vector<std::string> { "floor", "overFloor" }));
    // The camera's query asked for the frustum: its shadow casters are the frustum kernel's too.
    EXPECT_EQ(casters(true, true), byFrustum);

    SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
    DestroySingleObject(settings);
}
