// Shadow culling: the camera's shadow culling set-up, shadow range and fade, the caster volume
// of a light built from the view frustum's planes and silhouette edges, the caster rules and the
// per-cascade caster masks of directional lights.
#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/OcclusionCulling.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

// Narrows the scene's renderers down to those that can shadow one camera's view, first per light
// and then per cascade. SetupShadowCullData comes first and fills the ShadowCullData that the
// later steps read. CullShadowCasters turns it into a plane volume for one light, culls the scene
// with that volume and filters the resulting index lists in place. GenerateShadowCasterParts
// resolves those indices into casters and their ranges of parts, and CullDirectionalCascades then
// replaces each caster's cascade mask. Both cascades and whole lights get their planes from the
// same CalculateShadowCasterCull.
PROFILER_INFORMATION(gCullCastersPointProfile, "Shadows.CullCastersPoint", kProfilerRender);
PROFILER_INFORMATION(gCullCastersSpotProfile, "Shadows.CullCastersSpot", kProfilerRender);
PROFILER_INFORMATION(gCullCastersDirProfile, "Shadows.CullCastersDir", kProfilerRender);

namespace
{
// These values index the six-plane arrays, kSideOffsets and the alreadyTested flags alike, so one
// order has to hold for all of them.
enum { kFrustumLeft = 0, kFrustumRight = 1, kFrustumBottom = 2, kFrustumTop = 3, kFrustumNear = 4, kFrustumFar = 5 };

// Where each frustum plane lies in clip space.
const Vector3f kSideOffsets[6] = {
    Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f),
    Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, 1.0f),
};
// The side planes in ring order: left, bottom, right, top.
const int kSideRing[4] = { kFrustumLeft, kFrustumBottom, kFrustumRight, kFrustumTop };
const bool kAlreadyTestedNone[6] = { false, false, false, false, false, false };

// Null when there are no quality settings. The two readers below turn that into shadow distance 0
// and close fit.
const QualitySetting* CurrentShadowQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

float QualityShadowDistance()
{
    const QualitySetting* quality = CurrentShadowQuality();
    return quality != nullptr ? quality->shadowDistance : 0.0f;
}

// 0 close fit, 1 stable fit.
int QualityShadowProjection()
{
    const QualitySetting* quality = CurrentShadowQuality();
    return quality != nullptr ? quality->shadowProjection : 0;
}

// The camera looks down its negative z axis, hence the sign. Dividing by the length removes any
// scale in the matrix, and a degenerate axis gives zero instead of a division by almost nothing.
Vector3f CameraViewDirection(const Camera& camera)
{
    const Vector3f axis = -camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(axis);
    return length > 1e-5f ? axis / length : Vector3f::zero;
}

Vector3f ClipToWorldWithDivide(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    // The elements are stored column by column, so m[12] to m[14] hold the translation and m[3],
    // m[7], m[11] and m[15] form the row that gives w.
    const float* m = clipToWorld.GetPtr();
    const float x = m[0] * clip.x + m[4] * clip.y + m[8] * clip.z + m[12];
    const float y = m[1] * clip.x + m[5] * clip.y + m[9] * clip.z + m[13];
    const float z = m[2] * clip.x + m[6] * clip.y + m[10] * clip.z + m[14];
    const float w = m[3] * clip.x + m[7] * clip.y + m[11] * clip.z + m[15];
    // A w this close to zero is a point at infinity. The result is then the world origin, which
    // keeps infinities and NaNs out of the plane maths.
    if (std::fabs(w) <= 1e-7f)
        return Vector3f::zero;
    return Vector3f(x / w, y / w, z / w);
}

// The spot light's cone as planes in the space that toSpace maps into light space.
void SpotLightFrustumPlanes(const Light& light, const Matrix4x4f& toLightSpace, Plane planes[6])
{
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
    // Light space looks along positive z while the projection expects negative z, so z is mirrored
    // before projecting. Without the flip the cone would open behind the light.
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f flipped;
    MultiplyMatrices4x4(&projection, &flipZ, &flipped);
    Matrix4x4f toClip;
    // The planes come out in the input space of toLightSpace: a world-to-light matrix gives world
    // planes, an object-to-light matrix gives planes in the object's own space.
    MultiplyMatrices4x4(&flipped, &toLightSpace, &toClip);
    ExtractProjectionPlanes(toClip, planes);
}

// Null for a light without a game object or whose object has no Transform; callers need a fallback
// for that.
Transform* LightTransform(const Light& light)
{
    Korva::GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// Keeps, in order, the indices of the list whose node passes the test.
template<class Test>
void FilterIndexList(IndexList& list, const RendererCullData& group, Test test)
{
    // Compacts in place. kept never runs ahead of k, so no unread index is overwritten: with 4, 7,
    // 9 and 7 failing, 9 moves to slot 1 and the size becomes 2.
    int32_t kept = 0;
    for (int32_t k = 0; k < list.size; ++k)
    {
        const int32_t index = list.indices[k];
        // Indices outside the group are dropped before the node and bounds arrays are read with
        // them.
        if (index < 0 || (size_t)index >= group.size)
            continue;
        if (test(group.nodes[index], group.bounds[index]))
            list.indices[kept++] = index;
    }
    list.size = kept;
}
}

float CalculateShadowDistance(const Camera& camera)
{
    // Without quality settings the second operand is 0, which collapses the shadow range.
    return std::min(camera.GetFar(), QualityShadowDistance());
}

float CalculateShadowSphereOffset(const Camera& camera)
{
    // A narrower view pushes the sphere further ahead: a field of view of 60 degrees gives 1 -
    // 60/180 = 0.667 and an offset of 0.267, and 180 degrees gives 0. The result stays within 0
    // and 0.4.
    const float fraction = 1.0f - camera.GetFov() / 180.0f;
    if (fraction < 0.0f)
        return 0.0f;
    if (fraction > 1.0f)
        return 0.4f;
    return 0.4f * fraction;
}

bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& outCenter, float& outRadius)
{
    if (QualityShadowProjection() == 0)
        return false;
    const float distance = CalculateShadowDistance(camera);
    const float offset = CalculateShadowSphereOffset(camera);
    outCenter = camera.GetPosition() + CameraViewDirection(camera) * (distance * offset);
    // Offset and radius add up to the full distance, so the sphere ends exactly at the shadow
    // distance straight ahead. With distance 100 and offset 0.267 the centre lies 26.7 ahead and
    // the radius is 73.3. As the offset is at most 0.4, the camera itself stays inside the sphere.
    outRadius = (1.0f - offset) * distance;
    return true;
}

void CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outParams, Vector4f& outCenterAndType)
{
    const float distance = CalculateShadowDistance(camera);
    Vector3f center = camera.GetPosition();
    float radius = distance;
    // Close fit leaves center and radius as initialised above, that is the camera position and the
    // full shadow distance.
    const bool spherical = CalculateSphericalShadowRange(camera, center, radius);

    // The radius is a positive fraction of the distance, or the distance itself, so a positive
    // radius also guards the division by distance below.
    if (radius > 0.0f)
    {
        // For close fit at distance 100 the fade starts at 80, with scale 1/20 = 0.05 and offset
        // -80 * 0.05 = -4. Depth 80 then maps to 0, depth 90 to 0.5 and depth 100 to 1.
        const float fadeStart = radius - 0.2f * distance;
        const float fadeScale = 1.0f / (radius - fadeStart);
        outParams = Vector4f(1.0f - shadowStrength, camera.GetFar() / distance, fadeScale, -fadeStart * fadeScale);
    }
    else
    {
        // With an empty range, scale 0 and offset 1 give 1 at any distance, the same value that
        // the branch above reaches at the end of the range.
        outParams = Vector4f(1.0f - shadowStrength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    }
    outCenterAndType = Vector4f(center, spherical ? 1.0f : 0.0f);
}

// The steps build on each other: the culling matrix has to be settled before the planes are taken
// from it, and the planes before the camera's far plane is derived. The result keeps pointers to
// the camera and the scene parameters, so both must outlive it. cullResults is not touched here.
void SetupShadowCullData(Camera& camera, const Vector3f& cameraPos, const ShaderReplaceData& shaderReplaceData,
    const SceneCullingParameters* sceneCullParameters, ShadowCullData& out)
{
    out.camera = &camera;
    out.eyePos = cameraPos;
    out.viewDir = CameraViewDirection(camera);
    const Rectf pixels = camera.GetCameraRect(true);
    out.viewWidth = pixels.width;
    out.viewHeight = pixels.height;
    out.shadowDistance = CalculateShadowDistance(camera);
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    // Factor that pulls a far corner along its ray from the eye to the shadow distance: distance
    // 50 with a projection far of 1000 gives 0.05.
    out.farPlaneScale = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 0.0f;
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.cameraCullWorldToClip = out.cameraWorldToClip;
    // A matrix that can't be inverted leaves identity, so that the corner computations below still
    // read defined values.
    if (!InvertMatrix4x4_Full(out.cameraCullWorldToClip.GetPtr(), out.cameraClipToWorld.GetPtr()))
        out.cameraClipToWorld.SetIdentity();

    // An oblique or custom projection is no frustum that the caster volume can be built from:
    // its far corners do not lie on the rays from the eye through its near corners.
    Vector3f corners[8];
    GetFrustumPoints(out.cameraClipToWorld, corners);
    // In a plain perspective, scaling a near corner away from the eye by far / near lands on the
    // matching far corner; near 0.3 and far 300 give a factor of 1000.
    const float stretch = out.projectionNear != 0.0f ? out.projectionFar / out.projectionNear : 0.0f;
    bool plainPerspective = true;
    for (int edge = 0; edge < 4; ++edge)
    {
        const Vector3f& nearCorner = corners[edge];
        const Vector3f& farCorner = corners[edge + 4];
        const Vector3f extended = cameraPos + (nearCorner - cameraPos) * stretch;
        // Both sides are squared, so 0.01 allows a miss of up to a tenth of the length of the edge
        // from near to far corner. One failing edge is enough to reject the projection.
        if (SqrMagnitude(extended - farCorner) > 0.01f * SqrMagnitude(farCorner - nearCorner))
            plainPerspective = false;
    }
    if (!plainPerspective)
    {
        Matrix4x4f projection;
        // Rebuilds the projection from the camera's own settings. The inverse has to be recomputed
        // with it, because the planes and the corners must describe the same frustum.
        camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
        MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &out.cameraCullWorldToClip);
        if (!InvertMatrix4x4_Full(out.cameraCullWorldToClip.GetPtr(), out.cameraClipToWorld.GetPtr()))
            out.cameraClipToWorld.SetIdentity();
    }

    camera.CalculateFrustumPlanes(out.shadowCullPlanes, out.cameraCullWorldToClip, out.shadowDistance, out.baseFarDistance, true);
    for (int i = 0; i < 6; ++i)
        out.cameraCullPlanes[i] = out.shadowCullPlanes[i];
    // The two plane sets differ in this one value. The far plane keeps its normal and moves from
    // the shadow distance out to the camera's far distance.
    out.cameraCullPlanes[kFrustumFar].d = out.baseFarDistance + camera.GetFar();

    out.shadowCullCenter = Vector3f::zero;
    // These values stay in place under close fit, since the call below then leaves its outputs
    // alone. The radius is huge, yet its square of 1e30 still fits in a float.
    out.shadowCullRadius = 1e15f;
    out.useSphereCulling = CalculateSphericalShadowRange(camera, out.shadowCullCenter, out.shadowCullRadius);
    out.shadowCullSquareRadius = out.shadowCullRadius * out.shadowCullRadius;

    const float* distances = camera.GetLayerCullDistances();
    for (int layer = 0; layer < 32; ++layer)
        out.layerCullDistances[layer] = distances[layer];
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.sceneCullParameters = sceneCullParameters;
    out.shaderReplaceData = shaderReplaceData;
}

bool IsObjectWithinShadowRange(const ShadowCullData& shadowCullData, const AABB& bounds)
{
    // Under close fit the far plane is the whole test: an object beside or behind the camera
    // counts as within range.
    if (!shadowCullData.useSphereCulling)
        return IntersectAABBPlaneBounds(bounds, &shadowCullData.shadowCullPlanes[kFrustumFar], 1);
    // A centre inside the sphere settles the question cheaply. A box centred outside can still
    // reach in, which the full box test decides.
    if (SqrMagnitude(bounds.m_Center - shadowCullData.shadowCullCenter) < shadowCullData.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(bounds, Sphere(shadowCullData.shadowCullCenter, shadowCullData.shadowCullRadius));
}

// The null check on the renderer comes first, and filters that run this function before their own
// tests rely on it when they use node.renderer.
bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (context.excludeLightmapped && renderer->IsLightmappedForShadows())
        return false;
    // The mask keeps the layer within 0 to 31, which bounds both the shift and the index into
    // layerCullDistances.
    const int layer = node.layer & 31;
    if ((context.cullingMask & (1u << layer)) == 0)
        return false;

    const ShadowCullData& cullData = *context.shadowCullData;
    const float distance = cullData.layerCullDistances[layer];
    if (distance == 0.0f)
        return true;
    // The spherical rule measures from the eye to the centre of the box and ignores its size,
    // while the planar rule below takes the whole box into account.
    if (cullData.layerCullSpherical)
        return SqrMagnitude(bounds.m_Center - cullData.eyePos) <= distance * distance;
    // Works on a copy, as the shared far plane serves other tests. A layer distance of 40 puts the
    // copy at view depth 40, and boxes entirely beyond it fail.
    Plane layerFar = cullData.shadowCullPlanes[kFrustumFar];
    layerFar.d = distance + cullData.baseFarDistance;
    return IntersectAABBPlaneBounds(bounds, &layerFar, 1);
}

bool AddShadowCasterCullPlane(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos, float nearPlaneScale, float farPlaneScale,
    int planeI, int planeJ, int planeK, LightType lightType, const Vector3f& lightVector, Plane& outPlane)
{
    // Adding the offsets of three planes on different axes gives a corner of the clip cube. Left,
    // bottom and far give (-1, -1, -1) for clipA and (-1, -1, 1) for clipB, the two ends of the
    // left-bottom edge.
    const Vector3f clipA = kSideOffsets[planeI] + kSideOffsets[planeJ] - kSideOffsets[planeK];
    const Vector3f clipB = kSideOffsets[planeI] + kSideOffsets[planeJ] + kSideOffsets[planeK];
    Vector3f a = ClipToWorldWithDivide(clipToWorld, clipA);
    Vector3f b = ClipToWorldWithDivide(clipToWorld, clipB);
    // Each end slides along its ray from the eye by the scale of the cap it lies on, so the edge
    // matches planes that were moved to other depths.
    a = eyePos + (a - eyePos) * (clipA.z < 0.0f ? nearPlaneScale : farPlaneScale);
    b = eyePos + (b - eyePos) * (clipB.z < 0.0f ? nearPlaneScale : farPlaneScale);

    Vector3f edge = b - a;
    Vector3f normal;
    if (lightType == kLightDirectional)
    {
        // Coinciding ends give a zero edge and thus a zero normal, which the length check below
        // rejects.
        if (!(a == b))
            edge = Normalize(edge);
        else
            edge = Vector3f::zero;
        // Perpendicular to both the edge and the light direction, so the plane contains the edge
        // and runs parallel to the rays. For unit vectors the length is the sine of the angle
        // between them.
        normal = Cross(edge, lightVector);
        const float length = Magnitude(normal);
        // The light runs along the edge: the edge casts no silhouette.
        if (length < 0.001f)
            return false;
        normal = normal / length;
    }
    else
    {
        // For a local light the plane passes through the edge and the light's position.
        normal = Normalize(Cross(edge, lightVector - a));
    }
    // The cross product's sign depends on the order of the edge's ends. Frustum normals point
    // inwards, so the sum of the two neighbours shows which side has to be the inside.
    if (Dot(normal, frustumPlanes[planeI].normal + frustumPlanes[planeJ].normal) < 0.0f)
        normal = -normal;
    outPlane = Plane(normal, -Dot(normal, a));
    return true;
}

void CalculateShadowCasterCull(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos, float nearPlaneScale, float farPlaneScale,
    LightType lightType, const Vector3f& lightVector, ShadowCasterCull& result, const bool* alreadyTested)
{
    if (alreadyTested == nullptr)
        alreadyTested = kAlreadyTestedNone;
    // Restarting the count lets a caller reuse the same result; leftover planes beyond it are
    // ignored.
    result.planeCount = 0;
    bool facing[6];
    bool valid[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustumPlanes[i];
        bool used;
        if (lightType == kLightDirectional)
        {
            // The light leaves the frustum through the planes it travels against.
            facing[i] = Dot(plane.normal, lightVector) < 0.0f;
            valid[i] = true;
            used = facing[i];
        }
        else
        {
            // A local light keeps the planes it is inside of, pushed out to it when it lies just
            // outside; a plane that passes through the light bounds no silhouette edge.
            const float lightDistance = Dot(plane.normal, lightVector) + plane.d;
            facing[i] = false;
            valid[i] = true;
            used = lightDistance > -0.01f;
            if (used)
            {
                facing[i] = true;
                valid[i] = !(lightDistance < 0.01f);
                // A light at distance -0.005 raises d by 0.005, which puts the plane exactly
                // through it. This changes the local copy, not the caller's planes.
                if (lightDistance < 0.0f)
                    plane.d -= lightDistance;
            }
        }
        // An already tested plane is not stored, but its facing was still recorded above, because
        // the edge loops compare it with its neighbours. Leaving out a plane can widen the volume
        // but never cuts a caster off.
        if (used && !alreadyTested[i] && result.planeCount < ShadowCasterCull::kMaxPlanes)
            result.planes[result.planeCount++] = plane;
    }

    // Neighbours in the ring share an edge. It is part of the silhouette when exactly one of the
    // two faces is kept, which is what the facing comparison finds.
    for (int k = 0; k < 4 && result.planeCount < ShadowCasterCull::kMaxPlanes; ++k)
    {
        const int i = kSideRing[k];
        const int j = kSideRing[(k + 1) % 4];
        if (alreadyTested[i] || facing[i] == facing[j] || !(valid[i] && valid[j]))
            continue;
        // The plane is written straight into the next free slot and counted on success, so a
        // rejected edge leaves the slot for the next one.
        if (AddShadowCasterCullPlane(frustumPlanes, clipToWorld, eyePos, nearPlaneScale, farPlaneScale, i, j, kFrustumFar, lightType, lightVector, result.planes[result.planeCount]))
            ++result.planeCount;
    }

    // The near and far planes each share an edge with all four sides. The next side in the ring
    // lies on the other axis and therefore yields the two distinct ends of that edge.
    const int capPlanes[2] = { kFrustumNear, kFrustumFar };
    for (int cap : capPlanes)
    {
        if (alreadyTested[cap])
            continue;
        for (int k = 0; k < 4 && result.planeCount < ShadowCasterCull::kMaxPlanes; ++k)
        {
            const int j = kSideRing[k];
            if (facing[cap] == facing[j] || !(valid[cap] && valid[j]))
                continue;
            if (AddShadowCasterCullPlane(frustumPlanes, clipToWorld, eyePos, nearPlaneScale, farPlaneScale, cap, j, kSideRing[(k + 1) % 4], lightType, lightVector,
                    result.planes[result.planeCount]))
                ++result.planeCount;
        }
    }
}

void CalculateShadowCasterCull(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos, float nearPlaneScale, float farPlaneScale,
    LightType lightType, const Transform& lightTransform, ShadowCasterCull& result)
{
    // A directional light is described by the direction it shines in, its local z axis; other
    // lights by their position.
    const Vector3f lightVector = lightType == kLightDirectional ? lightTransform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : lightTransform.GetPosition();
    CalculateShadowCasterCull(frustumPlanes, clipToWorld, eyePos, nearPlaneScale, farPlaneScale, lightType, lightVector, result, kAlreadyTestedNone);
}

void CullShadowCasters(const Light& light, const ShadowCullData& cullData, bool excludeLightmappedCasters, CullingOutput& cullingOutput)
{
    const LightType type = light.GetType();
    ProfilerInformation& sample = type == kLightPoint ? gCullCastersPointProfile : type == kLightSpot ? gCullCastersSpotProfile : gCullCastersDirProfile;
    PROFILER_AUTO(sample, nullptr);

    // Emptied before the early return, so a call without scene parameters or camera yields no
    // casters instead of those of an earlier light.
    for (IndexList& list : cullingOutput.visible)
        list.size = 0;
    if (cullData.sceneCullParameters == nullptr || cullData.camera == nullptr)
        return;

    const Transform* transform = LightTransform(light);
    Matrix4x4f worldToLight = light.GetWorldToLocalMatrix();
    Vector3f forward = GetLightForward(light);
    Vector3f position = light.GetWorldPosition();
    // The light's own values serve as fallback. The transform's matrix is taken without scale,
    // since scale would distort the cone and range measured in light space.
    if (transform != nullptr)
    {
        transform->GetWorldToLocalMatrixNoScale(worldToLight);
        forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        position = transform->GetPosition();
    }
    const Vector3f lightVector = type == kLightDirectional ? forward : position;

    ShadowCasterCull casterVolume;
    // Near corners stay where they are, and far corners are pulled in to the shadow distance to
    // agree with the far plane in shadowCullPlanes.
    CalculateShadowCasterCull(cullData.shadowCullPlanes, cullData.cameraClipToWorld, cullData.eyePos, 1.0f, cullData.farPlaneScale, type, lightVector,
        casterVolume, kAlreadyTestedNone);

    // A copy, because the planes and direction set below belong to this light while cullData may
    // be read again for the next.
    SceneCullingParameters parameters = *cullData.sceneCullParameters;
    cullData.camera->CalculateCustomCullingParameters(parameters, casterVolume.planes, casterVolume.planeCount);
    // Negated, so this direction points towards the light rather than along its rays.
    if (type == kLightDirectional)
        parameters.lightDirection = -forward;
    // A directional light's casters are culled against what the camera's occlusion query saw,
    // unless that query fell back to the frustum (which clears the flag for this render).
    if (type == kLightDirectional && parameters.useShadowOcclusionCulling && cullData.cullResults != nullptr)
        CullShadowCastersWithUmbra(parameters, cullingOutput);
    else
        CullSceneWithoutUmbra(parameters, cullingOutput);

    ShadowCullContext context;
    context.shadowCullData = &cullData;
    context.excludeLightmapped = excludeLightmappedCasters;
    // A layer must be in both masks: a light can't cast shadows from layers the camera doesn't
    // draw.
    context.cullingMask = cullData.camera->GetCullingMask() & light.GetCullingMask();

    Plane spotPlanes[6];
    if (type == kLightSpot)
        SpotLightFrustumPlanes(light, worldToLight, spotPlanes);
    const Sphere pointSphere(position, light.GetRange());

    for (int group = 0; group < kVisibleListCount; ++group)
    {
        const RendererCullData& nodes = parameters.nodeGroups[group];
        IndexList& list = cullingOutput.visible[group];
        if (type == kLightSpot)
        {
            // The world box is tested first because it is cheap. A rotated object's world box is
            // larger than the object, so survivors are tested again with their local box.
            FilterIndexList(list, nodes, [&](const SceneNode& node, const AABB& bounds) {
                if (!CullCastersCommon(context, node, bounds) || !IntersectAABBFrustumFull(bounds, spotPlanes))
                    return false;
                // Has to precede reading the transform info, or a renderer that moved would be
                // tested with an outdated matrix.
                node.renderer->RefreshTransformInfoIfDirty();
                const TransformInfo& info = node.renderer->GetTransformInfo();
                Matrix4x4f objectToLight;
                MultiplyMatrices4x4(&worldToLight, &info.worldMatrix, &objectToLight);
                Plane localPlanes[6];
                // With the object-to-light matrix the cone's planes land in object space, where
                // the local box can be tested without being transformed.
                SpotLightFrustumPlanes(light, objectToLight, localPlanes);
                return IntersectAABBFrustumFull(info.localAABB, localPlanes);
            });
        }
        else if (type == kLightPoint)
        {
            FilterIndexList(list, nodes, [&](const SceneNode& node, const AABB& bounds) {
                return CullCastersCommon(context, node, bounds) && IntersectAABBSphere(bounds, pointSphere);
            });
        }
        else
        {
            // The scene cull has already applied the caster volume, and a directional light has no
            // range or cone of its own to test.
            FilterIndexList(list, nodes, [&](const SceneNode& node, const AABB& bounds) { return CullCastersCommon(context, node, bounds); });
        }
    }
}

// Expects the index lists of CullShadowCasters for the same cullData, as the indices are used here
// without a range check. Casters and parts are appended to what the vectors already hold.
void GenerateShadowCasterParts(const Light& light, const ShadowCullData& cullData, const CullingOutput& cullingOutput, MinMaxAABB& casterBounds,
    ShadowCasters& casters, ShadowCasterParts& parts)
{
    if (cullData.sceneCullParameters == nullptr)
        return;
    const bool directional = light.GetType() == kLightDirectional;
    const ShaderReplaceData& replace = cullData.shaderReplaceData;
    for (int group = 0; group < kVisibleListCount; ++group)
    {
        const RendererCullData& nodes = cullData.sceneCullParameters->nodeGroups[group];
        const IndexList& list = cullingOutput.visible[group];
        for (int32_t k = 0; k < list.size; ++k)
        {
            const int32_t index = list.indices[k];
            const SceneNode& node = nodes.nodes[index];
            const AABB& bounds = nodes.bounds[index];
            BaseRenderer* renderer = node.renderer;
            if (renderer == nullptr)
                continue;
            // Tested against the camera's full far distance, not the shadow distance. It is false
            // for local lights, whose casters leave casterBounds unchanged.
            const bool inView = directional && IntersectAABBFrustumFull(bounds, cullData.cameraCullPlanes);

            const size_t firstPart = parts.size();
            const int materialCount = renderer->GetMaterialCount();
            for (int slot = 0; slot < materialCount; ++slot)
            {
                Korva::Material* material = renderer->GetMaterial(slot);
                if (material == nullptr)
                    continue;
                Shader* materialShader = material->GetShader();
                Shader* shader = materialShader;
                int subShader = 0;
                if (replace.replacementShader != nullptr)
                {
                    // A replacement shader without a tag uses subshader 0 for every material. With
                    // a tag, the material's own shader supplies the value that picks the
                    // subshader, and a slot without a value or a match is skipped.
                    shader = replace.replacementShader;
                    if (replace.replacementTagSet)
                    {
                        const Tintcraft::IntShader* runtime = materialShader != nullptr ? materialShader->GetShader() : nullptr;
                        const int value = runtime != nullptr ? runtime->GetTag(replace.replacementTagID, true) : -1;
                        if (value < 0)
                            continue;
                        subShader = shader->GetSubShaderWithTagValue(replace.replacementTagID, value);
                        if (subShader < 0)
                            continue;
                    }
                }
                else
                {
                    if (shader == nullptr)
                        continue;
                    subShader = shader->GetActiveSubShaderIndex();
                }
                if (shader->GetShadowCasterPassToUse(subShader) == nullptr)
                    continue;
                ShadowCasterPartData& part = parts.emplace_back();
                part.subsetIndex = renderer->GetSubsetIndex(slot);
                part.subShaderIndex = subShader;
                part.shader = shader;
                part.material = material;
            }
            if (parts.size() == firstPart)
                continue;

            ShadowCasterData& caster = casters.emplace_back();
            // Points into the scene's node and bounds arrays, so these must stay in place for as
            // long as the casters are used.
            caster.node = &node;
            caster.worldAABB = &bounds;
            // A half-open range of indices: if parts held 5 entries and two slots qualified, it
            // runs from 5 up to but not including 7. Indices stay valid when the vector grows,
            // which pointers would not.
            caster.partsStartIndex = firstPart;
            caster.partsEndIndex = parts.size();
            caster.visibleCascades = 1;
            // Casters outside the view remain casters, since their shadows may fall into it, but
            // they don't enlarge the bounds.
            if (inView)
            {
                casterBounds.Encapsulate(bounds.GetMin());
                casterBounds.Encapsulate(bounds.GetMax());
            }
        }
    }
}

void CullDirectionalCascades(ShadowCasters& casters, const ShadowCascadeInfo* cascades, int cascadeCount, const Quaternionf& lightRotation,
    const Vector3f& lightDirection, const ShadowCullData& cullData)
{
    const int projection = QualityShadowProjection();
    // On this early exit the masks keep the value 1 from GenerateShadowCasterParts, which means
    // cascade 0.
    if (cascadeCount <= 0 || cascades == nullptr || (projection == 0 && cascadeCount == 1))
        return;
    const int count = std::min(cascadeCount, 4);
    const bool stableFit = projection == 1;

    Matrix4x4f rotation;
    QuaternionToMatrix(lightRotation, rotation);
    // Shadows travel along the light's forward axis, so whether a caster can reach a sphere
    // depends on their distance across the other two axes.
    const Vector3f lightRight = rotation.GetAxisX();
    const Vector3f lightUp = rotation.GetAxisY();

    Vector3f sphereCenters[4];
    float sphereRadii[4] = {};
    ShadowCasterCull cascadeVolumes[4];
    for (int c = 0; c < count; ++c)
    {
        const ShadowCascadeInfo& cascade = cascades[c];
        if (!cascade.enabled)
            continue;
        if (stableFit)
        {
            sphereCenters[c] = Vector3f(Dot(lightRight, cascade.sphereCenter), Dot(lightUp, cascade.sphereCenter), 0.0f);
            sphereRadii[c] = cascade.sphereRadius;
        }
        // A single cascade spans the whole shadow range, whose volume the casters have already
        // passed; the sphere test remains.
        if (count == 1)
            continue;
        // The view frustum cut to the cascade's slice: the near plane moved out to where the
        // cascade starts, the far plane in to where it ends.
        Plane slice[6];
        for (int i = 0; i < 6; ++i)
            slice[i] = cullData.shadowCullPlanes[i];
        const float cameraNear = cullData.camera != nullptr ? cullData.camera->GetNear() : cullData.projectionNear;
        // Lowering d moves a plane inwards. With near 0.3 and a cascade from 20 to 50 at shadow
        // distance 150, the near plane loses 19.7 and the far plane 100.
        slice[kFrustumNear].d -= cascade.minViewDistance - cameraNear;
        slice[kFrustumFar].d += cascade.maxViewDistance - cullData.shadowDistance;
        // The sides, the first cascade's near and the last one's far plane are the whole
        // volume's, which every caster passed already.
        const bool alreadyTested[6] = { true, true, true, true, c == 0, c == count - 1 };
        // The same slice expressed for the corners: a start of 20 over a near of 0.3 stretches
        // near corners by 66.7, and an end of 50 over a far of 1000 shrinks far corners by 0.05.
        const float nearScale = cullData.projectionNear != 0.0f ? cascade.minViewDistance / cullData.projectionNear : 0.0f;
        const float farScale = cullData.projectionFar != 0.0f ? cascade.maxViewDistance / cullData.projectionFar : 0.0f;
        CalculateShadowCasterCull(slice, cullData.cameraClipToWorld, cullData.eyePos, nearScale, farScale, kLightDirectional, lightDirection, cascadeVolumes[c],
            alreadyTested);
    }

    // One bit per cascade: four cascades give 15. Disabled cascades keep their bit, because both
    // loops below skip them.
    const uint32_t all = (1u << count) - 1u;
    for (ShadowCasterData& caster : casters)
    {
        caster.visibleCascades = all;
        if (caster.worldAABB == nullptr)
            continue;
        const AABB& box = *caster.worldAABB;
        if (stableFit)
        {
            const float x = Dot(lightRight, box.m_Center);
            const float y = Dot(lightUp, box.m_Center);
            // Radius of the sphere around the box: extents of 1, 2 and 2 give a reach of 3.
            const float reach = Magnitude(box.m_Extent);
            for (int c = 0; c < count; ++c)
            {
                if (!cascades[c].enabled)
                    continue;
                const float dx = x - sphereCenters[c].x;
                const float dy = y - sphereCenters[c].y;
                const float limit = sphereRadii[c] + reach;
                // Cascade radius 10 and reach 3 drop the caster once the distance across the light
                // exceeds 13. Comparing squares avoids a root.
                if (dx * dx + dy * dy > limit * limit)
                    caster.visibleCascades &= ~(1u << c);
            }
        }
        if (count > 1)
        {
            for (int c = 0; c < count; ++c)
            {
                if (!cascades[c].enabled || (caster.visibleCascades & (1u << c)) == 0)
                    continue;
                // Tests the planes that belong to this slice alone; a cascade already ruled out by
                // the sphere test is not examined again.
                if (!IntersectAABBPlaneBounds(box, cascadeVolumes[c].planes, cascadeVolumes[c].planeCount))
                    caster.visibleCascades &= ~(1u << c);
            }
        }
    }
}
