// Light culling of one camera: the walk over the light manager's lights into the active lights,
// their screen rectangles and shadow ranges, the per-object light lists, and the camera's light
// culling step that ties them to its cull result.
#include "Runtime/Camera/LightCulling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

// Turns the light manager's lights into one camera's culling record. The active list holds
// directional lights first, with the main light leading, then visible spot, visible point,
// off-screen spot and off-screen point lights. Group counts, not markers, tell these apart, so
// code that fills the list and code that walks it must agree on the order. The culling step at the
// end fills the list, refreshes node placements, builds each node's list of light indices, and
// lastly records the shadowed lights. Local lights pass a sphere test against the frustum, then a
// screen rectangle test, then per-object tests against their bounds and shape.
PROFILER_INFORMATION(gCullAllVisibleLightsProfile, "CullAllVisibleLights", kProfilerRender);
PROFILER_INFORMATION(gCullPerObjectLightsProfile, "CullPerObjectLights", kProfilerRender);

namespace
{
// Lights whose rectangle is thinner than this on the screen light nothing.
const float kMinLightScreenSize = 1e-5f;
// A point light's box reaches this much further along the view than its sphere.
const float kPointLightDepthReach = 1.27f;

// A light's lightmapping setting counts when the light really was lightmapped. One set to
// automatic but absent from the lightmaps is handled as realtime, so the automatic-light
// rejections further down don't drop it. Area lights are baked whatever their setting says.
int ActiveLightmappingMode(const Light& light)
{
    if (light.GetType() == kLightArea)
        return kLightmappingBakedOnly;
    return light.GetActuallyLightmapped() ? light.GetLightmapping() : kLightmappingRealtimeOnly;
}

// Fills the fields that depend on the light alone. Bounds, rectangle, fade and range flags are
// left to the caller, which must set them since the entry was just appended.
void FillFromLight(const Light& light, ActiveLight& out)
{
    // A raw pointer to the manager's light: the entry doesn't own it, and it must not be read
    // after the light is gone.
    out.light = const_cast<Light*>(&light);
    out.shadowedLight = nullptr;
    out.lightmappingMode = ActiveLightmappingMode(light);
    out.cullingMask = light.GetCullingMask();
    out.hasCookie = light.GetCookie() != nullptr;
    out.lightRenderMode = light.GetRenderMode();
    out.lightType = light.GetType();
}

// Brightness as the main-light choice weighs it: shadowed lights count sixteen times.
float MainLightBrightness(const Light& light)
{
    // Zero can't win the main-light choice, which asks for strictly more than zero.
    if (light.GetRenderMode() == kLightRenderModeNotImportant)
        return 0.0f;
    const ColorRGBAf& color = light.GetColor();
    // The weights add up to 1, so a white light weighs its intensity. With shadows, white at 0.1
    // scores 1.6 and beats an unshadowed white light at 1.5.
    float brightness = (0.3f * color.r + 0.59f * color.g + 0.11f * color.b) * light.GetIntensity();
    if (light.GetShadows() != kShadowNone)
        brightness *= 16.0f;
    return brightness;
}

// A directional light reaches everything, so it gets unbounded bounds, the full screen rectangle
// and no fade. No distance test is made for its shadows here.
void AppendDirectionalLight(const Light& light, ActiveLights& activeLights)
{
    ActiveLight& out = activeLights.lights.emplace_back();
    FillFromLight(light, out);
    out.shadowsInRange = true;
    out.visibleInLightPass = true;
    out.bounds = AABB(Vector3f::zero, Vector3f::infinityVec);
    out.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    out.isOffscreen = false;
    out.visibilityFade = 1.0f;
}

// An index that doesn't fit is dropped silently, so callers must size the list for the worst case
// beforehand.
void AppendToIndexList(IndexList& list, int32_t index)
{
    if (list.size < list.reservedSize)
        list.indices[list.size++] = index;
}

bool LayerMaskHits(uint32_t cullingMask, int layerMask)
{
    // Layer 31 makes the signed mask negative; the cast keeps its bit pattern, so the test still
    // works for that layer.
    return (cullingMask & (uint32_t)layerMask) != 0;
}

// The rejections both per-object light tests start with.
bool IsLocalLightRejected(const ActiveLight& activeLight, int layerMask, bool isLightmapped, bool dualLightmapsMode, const AABB& worldAABB)
{
    // An automatic light is already in a lightmapped object's lighting unless dual lightmaps are
    // in use, so adding it again would light the object twice.
    if (isLightmapped && activeLight.lightmappingMode == kLightmappingAuto && !dualLightmapsMode)
        return true;
    if (!LayerMaskHits(activeLight.cullingMask, layerMask))
        return true;
    // The world box test is coarse and comes after the mask tests; lights that pass still face an
    // exact test of their shape in the object's own space.
    return !IntersectAABBAABB(worldAABB, activeLight.bounds);
}

// The spot light's cone as a projection: its planes are the cone's pyramid.
Matrix4x4f SpotLightProjection(const Light& light, float nearClip)
{
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearClip, light.GetRange());
    Matrix4x4f flipZ;
    // The light shines along its positive z axis while the projection looks down negative z. The
    // flip is the right-hand factor, so it applies to light-space points before they are
    // projected.
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f result;
    MultiplyMatrices4x4(&projection, &flipZ, &result);
    return result;
}

// CullScene's refresh of the nodes' placement, repeated here so that the per-object lists see
// this frame's bounds.
bool CurrentQualityAllowsShadows()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings, shadows count as disallowed.
    return quality != nullptr && quality->GetCurrent().shadows != 0;
}
}

ActiveLights::ActiveLights()
    : lights(kMemCulling)
{
}

Matrix4x4f GetLightToWorldNoScale(const Light& light)
{
    Matrix4x4f lightToWorld;
    // A matrix that can't be inverted gives identity, which puts the light at the origin,
    // unrotated, instead of passing on unusable values.
    if (!InvertMatrix4x4_General3D(light.GetWorldToLocalMatrix().GetPtr(), lightToWorld.GetPtr()))
        lightToWorld.SetIdentity();
    return lightToWorld;
}

Vector3f GetLightForward(const Light& light)
{
    // The rows of a rotation's inverse are its axes.
    const Matrix4x4f& worldToLocal = light.GetWorldToLocalMatrix();
    // Row 2 is the light's z axis in world space, read without inverting the matrix. Nothing is
    // normalized here, so unit length depends on the matrix carrying no scale.
    return Vector3f(worldToLocal.Get(2, 0), worldToLocal.Get(2, 1), worldToLocal.Get(2, 2));
}

// Gathers the usable lights, sorts local ones into visible and off-screen by their spheres, then
// writes the active list: main light, other directional lights, local lights. Previous contents
// are discarded.
void FindAndCullActiveLights(const SceneCullingParameters& sceneCullParameters, const ShadowCullData& cullData, ActiveLights& activeLights)
{
    // The reset comes before the camera check, so a call without a camera leaves an empty list
    // with zero counts and not last frame's lights.
    activeLights.lights.clear();
    activeLights.hasMainLight = false;
    activeLights.numDirLights = activeLights.numSpotLights = activeLights.numPointLights = 0;
    activeLights.numOffScreenSpotLights = activeLights.numOffScreenPointLights = 0;
    if (cullData.camera == nullptr)
        return;
    const Camera& camera = *cullData.camera;

    LocalLightCullingParameters params;
    // The plane passes through the eye facing along the view, so a point's distance to it is its
    // depth, negative behind the eye.
    params.eyePlane = Plane(cullData.viewDir, -Dot(cullData.viewDir, cullData.eyePos));
    params.farDistance = camera.GetFar();
    // If the shadow distance ends at or before the near plane, no visible point could receive
    // shadows, and local lights skip their shadow range.
    params.enableShadows = cullData.shadowDistance > camera.GetNear();

    const LightManager::Lights& allLights = GetLightManager().GetAllLights();
    // The list is walked once just to count it, so the three arrays below can reserve their
    // largest possible size.
    size_t listed = 0;
    for (const ListNode<Light>* node = allLights.begin(); node != allLights.end(); node = node->GetNext())
        ++listed;

    dynamic_array<const Light*> directionalLights(kMemTempAlloc);
    // These two arrays run in parallel: a local index names the light in one and its bounding
    // sphere in the other. Always push to both together.
    dynamic_array<const Light*> localLights(kMemTempAlloc);
    dynamic_array<Vector4f> localSpheres(kMemTempAlloc);
    directionalLights.reserve(listed);
    localLights.reserve(listed);
    localSpheres.reserve(listed);
    for (const ListNode<Light>* node = allLights.begin(); node != allLights.end(); node = node->GetNext())
    {
        const Light& light = *node->GetData();
        if (light.GetType() == kLightArea)
            continue;
        // Fully baked lights add nothing at runtime. Automatic ones go on, since they may still be
        // needed for shadows or for objects without lightmaps.
        if (light.GetActuallyLightmapped() && light.GetLightmapping() == kLightmappingBakedOnly)
            continue;
        if ((light.GetCullingMask() & sceneCullParameters.cullingMask) == 0)
            continue;
        if (light.GetIntensity() < 0.01f || !light.IsValidToRender())
            continue;
        switch (light.GetType())
        {
        case kLightDirectional:
            directionalLights.push_back(&light);
            break;
        case kLightSpot:
            localLights.push_back(&light);
            // Dividing the range by the cosine of the half angle gives the slant length from the
            // tip to the rim of a flat-ended cone. With range 10 and a half angle of 60 degrees
            // the radius is 20.
            localSpheres.push_back(Vector4f(light.GetWorldPosition(), light.GetRange() * light.GetInvCosHalfSpotAngle()));
            break;
        case kLightPoint:
            localLights.push_back(&light);
            localSpheres.push_back(Vector4f(light.GetWorldPosition(), light.GetRange()));
            break;
        default:
            ErrorStringObject("Unsupported light type", &light);
            break;
        }
    }

    // Lights in view, and lights outside it that still reach into it, fading out as they leave.
    const int32_t localCount = (int32_t)localLights.size();
    IndexList visibleLocalLights;
    IndexList offScreenLocalLights;
    // Both lists get room for every local light. That covers the case where all of them land in
    // one list, and also the visible lights that are moved to the off-screen list later.
    InitIndexList(visibleLocalLights, localCount);
    InitIndexList(offScreenLocalLights, localCount);
    dynamic_array<float> offScreenFades((size_t)localCount, 0.0f, kMemTempAlloc);
    for (int32_t i = 0; i < localCount; ++i)
    {
        const Vector4f& sphere = localSpheres[(size_t)i];
        const float distance = PointDistanceToFrustum(sphere, sceneCullParameters.cullingPlanes, sceneCullParameters.cullingPlaneCount);
        const float radius = sphere.w;
        // A sphere that merely touches the frustum isn't visible; it falls to the next branch with
        // a fade of 1.
        if (radius > distance)
        {
            AppendToIndexList(visibleLocalLights, i);
        }
        else if (2.0f * radius > distance)
        {
            // The fade falls from 1 at one radius away to 0 at two: radius 10 at distance 15 gives
            // 0.5. The two conditions together imply a positive radius, so the division can't be
            // by zero. The fade is stored by position in the off-screen list, not by light index,
            // and must be written before the append moves the size on.
            offScreenFades[(size_t)offScreenLocalLights.size] = 1.0f - (distance - radius) / radius;
            AppendToIndexList(offScreenLocalLights, i);
        }
    }
    // Occlusion tests of the visible lights need the occlusion kit's data, which this player
    // does not load: every light that passed the frustum stays.

    activeLights.lights.reserve(directionalLights.size() + (size_t)visibleLocalLights.size + (size_t)offScreenLocalLights.size);

    int mainLight = -1;
    float mainBrightness = 0.0f;
    for (size_t i = 0; i < directionalLights.size(); ++i)
    {
        const float brightness = MainLightBrightness(*directionalLights[i]);
        // The strict comparison keeps the first of equally bright lights and leaves no main light
        // when all of them score zero.
        if (brightness > mainBrightness)
        {
            mainBrightness = brightness;
            mainLight = (int)i;
        }
    }
    // The main light goes in first, so when there is one it sits at index 0 of the active list.
    if (mainLight >= 0)
        AppendDirectionalLight(*directionalLights[(size_t)mainLight], activeLights);
    activeLights.hasMainLight = mainLight >= 0;
    for (size_t i = 0; i < directionalLights.size(); ++i)
        if ((int)i != mainLight)
            AppendDirectionalLight(*directionalLights[i], activeLights);
    activeLights.numDirLights = directionalLights.size();

    // Must follow the directional lights, because readers find the local groups by counting on
    // from the directional count.
    AddActiveLocalLights(params, cullData, localSpheres.data(), localLights.data(), visibleLocalLights, offScreenFades.data(), offScreenLocalLights, activeLights);

    DestroyIndexList(visibleLocalLights);
    DestroyIndexList(offScreenLocalLights);
}

// Appends local lights in four runs: visible spot, visible point, off-screen spot, off-screen
// point. Each run is a filtered pass over an index list, with its length stored as the group's
// count. The visible passes may add to the off-screen list, so both must finish before the
// off-screen passes start.
void AddActiveLocalLights(const LocalLightCullingParameters& params, const ShadowCullData& cullData, const Vector4f* lightBSpheres, const Light** localLights,
    const IndexList& visibleLocalLights, float* offScreenFades, IndexList& offScreenLocalLights, ActiveLights& activeLights)
{
    const LightType kLocalTypes[2] = { kLightSpot, kLightPoint };
    size_t* const visibleCounts[2] = { &activeLights.numSpotLights, &activeLights.numPointLights };
    for (int pass = 0; pass < 2; ++pass)
    {
        size_t count = 0;
        for (int32_t k = 0; k < visibleLocalLights.size; ++k)
        {
            const int32_t index = visibleLocalLights.indices[k];
            const Light& light = *localLights[index];
            if (light.GetType() != kLocalTypes[pass])
                continue;
            Rectf screenRect;
            if (!CalculateLightScreenBounds(cullData.cameraCullWorldToClip, light, GetLightToWorldNoScale(light), screenRect))
            {
                // Wholly behind the near plane: it can still light what is in view.
                if (offScreenLocalLights.size < offScreenLocalLights.reservedSize)
                {
                    // The light does reach into the view, so it joins the off-screen group at full
                    // strength, and its fade takes the same slot as its index.
                    offScreenFades[offScreenLocalLights.size] = 1.0f;
                    offScreenLocalLights.indices[offScreenLocalLights.size++] = index;
                }
                continue;
            }
            // A light with a rectangle too thin in either direction is dropped altogether: it
            // enters neither the visible nor the off-screen group, and the count stays in step
            // with the list.
            if (screenRect.width > kMinLightScreenSize && screenRect.height > kMinLightScreenSize)
            {
                ActiveLight& out = activeLights.lights.emplace_back();
                SetupActiveLocalLight(params, cullData, light, lightBSpheres[index], screenRect, true, 1.0f, out);
                ++count;
            }
        }
        *visibleCounts[pass] = count;
    }

    size_t* const offScreenCounts[2] = { &activeLights.numOffScreenSpotLights, &activeLights.numOffScreenPointLights };
    for (int pass = 0; pass < 2; ++pass)
    {
        size_t count = 0;
        for (int32_t k = 0; k < offScreenLocalLights.size; ++k)
        {
            const int32_t index = offScreenLocalLights.indices[k];
            const Light& light = *localLights[index];
            if (light.GetType() != kLocalTypes[pass])
                continue;
            ActiveLight& out = activeLights.lights.emplace_back();
            // The fade is looked up by list position k while the sphere is looked up by light
            // index; mixing the two would pair a light with another's fade.
            SetupActiveLocalLight(params, cullData, light, lightBSpheres[index], Rectf(), false, offScreenFades[k], out);
            ++count;
        }
        *offScreenCounts[pass] = count;
    }
}

// Fills one local light's entry: its bounds, whether it crosses the near and far planes, and
// whether its shadows are in range. It may clear the light pass flag, but the entry stays in its
// group, so readers must check the flag and not rely on the group alone.
void SetupActiveLocalLight(const LocalLightCullingParameters& params, const ShadowCullData& cullData, const Light& light, const Vector4f& lightBSphere,
    Rectf screenRect, bool isVisible, float visibilityFade, ActiveLight& outLight)
{
    FillFromLight(light, outLight);
    outLight.visibleInLightPass = isVisible;
    outLight.screenRect = screenRect;
    outLight.visibilityFade = visibilityFade;
    outLight.isOffscreen = !isVisible;

    const Vector3f center(lightBSphere.x, lightBSphere.y, lightBSphere.z);
    const float radius = lightBSphere.w;
    const float depth = params.eyePlane.GetDistanceToPoint(center);
    // Depth of the sphere's closest point; the spot branch tightens it with the pyramid.
    float nearest = depth - radius;
    const float cameraNear = cullData.camera != nullptr ? cullData.camera->GetNear() : 0.0f;
    const float cameraFar = cullData.camera != nullptr ? cullData.camera->GetFar() : 0.0f;

    if (light.GetType() == kLightSpot)
    {
        SpotLightBounds pyramid;
        CalculateSpotLightBounds(light.GetRange(), light.GetCotanHalfSpotAngle(), GetLightToWorldNoScale(light), pyramid);
        float minDepth = params.eyePlane.GetDistanceToPoint(pyramid.points[0]);
        float maxDepth = minDepth;
        MinMaxAABB box;
        for (const Vector3f& point : pyramid.points)
        {
            const float pointDepth = params.eyePlane.GetDistanceToPoint(point);
            minDepth = std::min(minDepth, pointDepth);
            maxDepth = std::max(maxDepth, pointDepth);
            box.Encapsulate(point);
        }
        // A slack of one thousandth makes near misses count as crossing: a near plane at 0.3 is
        // tested as 0.3003, a far plane at 1000 as 999.
        outLight.intersectsNear = cameraNear * 1.001f >= minDepth;
        outLight.intersectsFar = maxDepth >= cameraFar * 0.999f;
        // Both values bound the cone from the front, so the larger is the tighter one. A spot at
        // depth 20 with radius 10, pointing away from the camera, starts at 20 and not at 10.
        nearest = std::max(depth - radius, minDepth);
        if (nearest > params.farDistance)
        {
            outLight.visibleInLightPass = false;
            outLight.screenRect = Rectf();
        }
        outLight.bounds = AABB(box.GetCenter(), box.GetExtent());
    }
    else
    {
        outLight.bounds = AABB(center, Vector3f(radius, radius, radius));
        // At depth 10 with radius 5 the reach is 6.35, so the light is taken to span depths 3.65
        // to 16.35 in both plane tests. The bounds above keep the plain radius.
        outLight.intersectsNear = cameraNear * 1.001f >= depth - kPointLightDepthReach * radius;
        outLight.intersectsFar = depth + kPointLightDepthReach * radius >= cameraFar * 0.999f;
    }

    bool inRange = cullData.shadowDistance > nearest && params.enableShadows;
    if (inRange && cullData.useSphereCulling)
    {
        const float reach = radius + cullData.shadowCullRadius;
        // Squared lengths avoid a square root: radius 5 and a cull radius of 40 compare against
        // 2025. The finer test of the bounds runs after this one passes.
        inRange = SqrMagnitude(center - cullData.shadowCullCenter) <= reach * reach && IsObjectWithinShadowRange(cullData, outLight.bounds);
    }
    outLight.shadowsInRange = inRange;

    // An automatic light that casts no shadow here is all in the lightmaps already.
    if (outLight.lightmappingMode == kLightmappingAuto && !outLight.shadowsInRange)
    {
        outLight.visibleInLightPass = false;
        outLight.screenRect = Rectf();
    }
}

// Builds the light's volume as polygons, a cube for a point light and a pyramid for a spot, and
// takes the bounds of their projection in front of the near plane. Returns false with an empty
// rectangle when nothing is left there.
bool CalculateLightScreenBounds(const Matrix4x4f& worldToClip, const Light& light, const Matrix4x4f& lightToWorld, Rectf& outRect)
{
    // Sized for the cube's six quads, 24 points. The spot's pyramid needs 16: a base of 4 and four
    // triangles of 3. Points lie in consecutive runs whose lengths are in the count array.
    Vector3f points[24];
    uint8_t vertexCounts[6];
    uint8_t polygonCount = 0;
    if (light.GetType() == kLightPoint)
    {
        const float range = light.GetRange();
        const Vector3f center = lightToWorld.GetPosition();
        // Just the position of the light's matrix is used, so the cube stays aligned with the
        // world axes however the light is turned.
        const MinMaxAABB cube(center - Vector3f(range, range, range), center + Vector3f(range, range, range));
        Vector3f corners[8];
        cube.GetVertices(corners);
        // Corners 0-3 ring the minimum z face and 4-7 the maximum one in the same order.
        const int faces[6][4] = { { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 4, 5, 1 }, { 1, 5, 6, 2 }, { 2, 6, 7, 3 }, { 3, 7, 4, 0 } };
        for (const int* face : faces)
        {
            for (int v = 0; v < 4; ++v)
                points[polygonCount * 4 + v] = corners[face[v]];
            vertexCounts[polygonCount++] = 4;
        }
    }
    else if (light.GetType() == kLightSpot)
    {
        SpotLightBounds pyramid;
        CalculateSpotLightBounds(light.GetRange(), light.GetCotanHalfSpotAngle(), lightToWorld, pyramid);
        int written = 0;
        for (int v = 1; v <= 4; ++v)
            points[written++] = pyramid.points[v];
        vertexCounts[polygonCount++] = 4;
        for (int side = 0; side < 4; ++side)
        {
            points[written++] = pyramid.points[0];
            points[written++] = pyramid.points[1 + side];
            // The remainder closes the ring: side 3 joins base corner 4 back to corner 1.
            points[written++] = pyramid.points[1 + (side + 1) % 4];
            vertexCounts[polygonCount++] = 3;
        }
    }

    Plane nearPlane;
    ExtractProjectionNearPlane(worldToClip, nearPlane);
    // A hair in front of the near plane, so that a face lying in it is kept.
    nearPlane.d -= std::fabs(nearPlane.d) * 0.0001f;

    MinMaxAABB bounds;
    CalcHullBounds(points, vertexCounts, polygonCount, nearPlane, worldToClip, bounds);
    // A single non-zero dimension is enough here; the caller discards rectangles that are too
    // thin.
    const bool nonEmpty = bounds.m_Max.x > bounds.m_Min.x || bounds.m_Max.y > bounds.m_Min.y;
    if (!nonEmpty)
    {
        outRect = Rectf();
        return false;
    }
    // Maps clip coordinates from -1..1 to 0..1. An x span from -0.5 to 0.5 becomes a start of 0.25
    // and a width of 0.5.
    outRect = Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f, (bounds.m_Max.y - bounds.m_Min.y) * 0.5f);
    return true;
}

// Appends the indices of active lights that affect one object and never clears the output, so a
// caller can pack many objects into one array and note where each begins.
void CullPerObjectLights(const ActiveLights& activeLights, const AABB& worldAABB, const AABB& localAABB, const Matrix4x4f& localToWorld, float invScale,
    int layerMask, bool isLightmapped, bool dualLightmapsMode, CullingDynamicArray<unsigned int>& outLightIndices)
{
    const size_t total = activeLights.lights.size();
    // Clamping to the list's size keeps counts that exceed it from reading past the end; the group
    // ends below are clamped likewise.
    const size_t directionalEnd = std::min(activeLights.numDirLights, total);
    for (size_t i = 0; i < directionalEnd; ++i)
    {
        const ActiveLight& light = activeLights.lights[i];
        if (!LayerMaskHits(light.cullingMask, layerMask))
            continue;
        if (isLightmapped && !dualLightmapsMode && light.lightmappingMode == kLightmappingAuto)
            continue;
        outLightIndices.push_back((unsigned int)i);
    }

    // Visible spot, visible point, off-screen spot, off-screen point lights.
    const size_t groupSizes[4] = { activeLights.numSpotLights, activeLights.numPointLights, activeLights.numOffScreenSpotLights, activeLights.numOffScreenPointLights };
    // The index carries over from group to group. With 2 directional, 3 spot and 1 point light,
    // the spots are 2 to 4 and the point light is 5.
    size_t index = directionalEnd;
    for (int group = 0; group < 4; ++group)
    {
        const bool spot = group == 0 || group == 2;
        const size_t end = std::min(index + groupSizes[group], total);
        for (; index < end; ++index)
        {
            const ActiveLight& light = activeLights.lights[index];
            const bool culled = spot ? IsSpotLightCulled(light, layerMask, isLightmapped, dualLightmapsMode, worldAABB, localAABB, localToWorld)
                                     : IsPointLightCulled(light, layerMask, isLightmapped, dualLightmapsMode, worldAABB, localAABB, localToWorld, invScale);
            if (!culled)
                outLightIndices.push_back((unsigned int)index);
        }
    }
}

bool IsSpotLightCulled(const ActiveLight& activeLight, int layerMask, bool isLightmapped, bool dualLightmapsMode, const AABB& worldAABB,
    const AABB& localAABB, const Matrix4x4f& localToWorld)
{
    if (IsLocalLightRejected(activeLight, layerMask, isLightmapped, dualLightmapsMode, worldAABB))
        return true;
    const Light& light = *activeLight.light;
    // The near distance must stay above zero for a perspective projection. It grows with the
    // range, 0.001 at range 100, and is held at 0.0001 for ranges of 10 or less.
    const Matrix4x4f projection = SpotLightProjection(light, std::max(0.00001f * light.GetRange(), 0.0001f));
    Matrix4x4f objectToLight;
    MultiplyMatrices4x4(&light.GetWorldToLocalMatrix(), &localToWorld, &objectToLight);
    Matrix4x4f objectToClip;
    MultiplyMatrices4x4(&projection, &objectToLight, &objectToClip);
    Plane planes[6];
    // Planes taken from an object-to-clip matrix lie in object space, so the object's local box
    // can be tested directly, which is tighter than its world box when it is rotated.
    ExtractProjectionPlanes(objectToClip, planes);
    return !IntersectAABBFrustumFull(localAABB, planes);
}

bool IsPointLightCulled(const ActiveLight& activeLight, int layerMask, bool isLightmapped, bool dualLightmapsMode, const AABB& worldAABB,
    const AABB& localAABB, const Matrix4x4f& localToWorld, float invScale)
{
    if (IsLocalLightRejected(activeLight, layerMask, isLightmapped, dualLightmapsMode, worldAABB))
        return true;
    const Light& light = *activeLight.light;
    // The transpose of a uniformly scaled rotation, divided by the scale twice, is its inverse.
    const Vector3f relative = light.GetWorldPosition() - localToWorld.GetPosition();
    const Vector3f local(Dot(localToWorld.GetAxisX(), relative), Dot(localToWorld.GetAxisY(), relative), Dot(localToWorld.GetAxisZ(), relative));
    // With scale 2 and a light 6 units along the object's x axis, the dot product gives 12, and a
    // quarter of that is 3, the right local distance. A range of 4 becomes 2. This holds for
    // uniform scale, where a sphere stays a sphere.
    const Sphere sphere(local * (invScale * invScale), light.GetRange() * invScale);
    return !IntersectAABBSphere(localAABB, sphere);
}

// The order matters: the active list comes first because the per-object lists and shadow records
// store indices into it, and node placements must be current before objects are tested.
void CullLights(const SceneCullingParameters& cullingParameters, CullResults& results)
{
    ActiveLights& activeLights = results.activeLights;
    {
        PROFILER_AUTO(gCullAllVisibleLightsProfile, nullptr);
        if (results.shadowCullData == nullptr)
        {
            ErrorString("Lights are culled without the camera's shadow culling data");
            FindAndCullActiveLights(cullingParameters, ShadowCullData(), activeLights);
        }
        else
        {
            FindAndCullActiveLights(cullingParameters, *results.shadowCullData, activeLights);
        }
    }

    // The per-object lists read the nodes' placements, which the scene cull copies only later.
    CacheTransformInfo(cullingParameters, results);

    if (cullingParameters.needsPerObjectLights)
    {
        PROFILER_AUTO(gCullPerObjectLightsProfile, nullptr);
        const size_t nodeCount = results.nodes.size();
        results.perObjectLightIndices.clear();
        // Three lights per node is a starting size, not a limit; the array can grow.
        results.perObjectLightIndices.reserve(nodeCount * 3);
        // Node i's lights run from offset i up to offset i + 1, hence one extra entry. Nodes with
        // 2, 0 and 1 lights give 0, 2, 2, 3.
        results.perObjectLightOffsets.resize_uninitialized(nodeCount + 1);
        const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
        // Missing settings count as single lightmaps, so automatic lights are then left out for
        // lightmapped objects.
        const int lightmapsMode = lightmapSettings != nullptr ? lightmapSettings->GetLightmapsMode() : LightmapSettings::kSingleLightmapsMode;
        const LightProbes* probes = GetLightProbes();
        const bool probesExist = probes != nullptr && probes->GetProbeCount() > 0;
        const bool dualLightmaps = lightmapsMode == LightmapSettings::kDualLightmapsMode;
        for (size_t i = 0; i < nodeCount; ++i)
        {
            // Written before the renderer check: the array starts uninitialized, and a node
            // without a renderer must still get a valid, empty range.
            results.perObjectLightOffsets[i] = (uint32_t)results.perObjectLightIndices.size();
            const VisibleNode& node = results.nodes[i];
            BaseRenderer* renderer = node.renderer;
            if (renderer == nullptr)
                continue;
            // Probes in a mode whose lightmaps hold the baked lights already light the object
            // with those lights, so it is treated as lightmapped.
            bool lightmapped = renderer->IsLightmappedForRendering();
            if (!lightmapped && renderer->GetRendererType() != kRendererIntermediate && probesExist && cullingParameters.renderPath != 0 && !dualLightmaps)
            {
                // Not every base renderer is a Renderer; when the cast yields null, the object
                // stays unlightmapped.
                const Renderer* component = dynamic_cast<const Renderer*>(renderer);
                lightmapped = component != nullptr && component->GetUseLightProbes();
            }
            CullPerObjectLights(activeLights, node.worldAABB, node.localAABB, node.worldMatrix, node.invScale, 1 << (renderer->GetLayer() & 31), lightmapped,
                dualLightmaps, results.perObjectLightIndices);
        }
        // Closes the last node's range, and is the sole entry when there are no nodes.
        results.perObjectLightOffsets[nodeCount] = (uint32_t)results.perObjectLightIndices.size();
    }
    else
    {
        // Both arrays are emptied so that no ranges from an earlier cull remain. The offsets then
        // lack even the closing entry, so readers must not index them.
        results.perObjectLightIndices.clear();
        results.perObjectLightOffsets.clear();
    }

    // Every pointer is written: a reader never finds last frame's record behind a light, whether
    // or not the quality level allows shadows.
    for (ActiveLight& light : activeLights.lights)
        light.shadowedLight = nullptr;
    // The records are cleared after the pointers to them have been reset, and stay empty if
    // shadows are disallowed.
    results.shadowedLights.clear();
    if (!CurrentQualityAllowsShadows())
        return;
    // Off-screen lights come last in the list, so stopping after the visible groups leaves them
    // out.
    const size_t candidates = std::min(activeLights.numDirLights + activeLights.numSpotLights + activeLights.numPointLights, activeLights.lights.size());
    // The loop below keeps pointers to the records. Reserving for every candidate stops the array
    // from moving while it fills, which would leave earlier pointers dangling; anything that grows
    // it later would do the same.
    results.shadowedLights.reserve(candidates);
    for (size_t i = 0; i < candidates; ++i)
    {
        ActiveLight& light = activeLights.lights[i];
        // The light pass flag is checked again because setup can clear it for a light in a visible
        // group, such as a spot starting beyond the far plane.
        if (light.visibleInLightPass && light.shadowsInRange && light.light->GetShadows() != kShadowNone)
        {
            ShadowedLight& record = results.shadowedLights.emplace_back();
            // Record and light refer to each other: the record by index into the active list, the
            // light by pointer to the record.
            record.lightIndex = (int32_t)i;
            light.shadowedLight = &record;
        }
    }
}
