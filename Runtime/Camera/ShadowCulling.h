// Shadow culling: what every shadow decision of one camera reads (ShadowCullData: the view, the
// shadow distance, the view planes cut at that distance, the sphere of stable fit), the fade the
// receiving shaders apply, and the culling of one light's shadow casters: a volume of at most ten
// planes around everything that can throw a shadow into the view, the renderers in it that pass
// the caster rules, and per cascade of a directional light the casters that reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class MinMaxAABB;
class Quaternionf;
class Shader;
class Transform;
class Vector4f;
struct ShadowCascadeInfo;
namespace Korva
{
class Material;
}

struct ShadowCullData
{
    Camera* camera = nullptr;
    // Inverse of cameraCullWorldToClip.
    Matrix4x4f cameraClipToWorld = Matrix4x4f::identity;
    // The camera's world-to-clip matrix, or its plain perspective when its projection is
    // oblique or custom: casters are culled against a frustum that is a real frustum.
    Matrix4x4f cameraCullWorldToClip = Matrix4x4f::identity;
    Matrix4x4f cameraWorldToClip = Matrix4x4f::identity;
    Vector3f eyePos = Vector3f::zero;
    // Zero for a camera without a usable view direction.
    Vector3f viewDir = Vector3f::zero;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    // 0: the layer has no distance of its own.
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    // The far plane at view depth D has distance baseFarDistance + D.
    float baseFarDistance = 0.0f;
    // Left, right, bottom, top, near, far; the far plane at the camera's far clip distance.
    Plane cameraCullPlanes[6] = {};
    // The same with the far plane at shadowDistance.
    Plane shadowCullPlanes[6] = {};
    Vector3f shadowCullCenter = Vector3f::zero;
    float shadowCullRadius = 0.0f;
    float shadowCullSquareRadius = 0.0f;
    // The shadow range is the sphere rather than the far plane.
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float farPlaneScale = 0.0f;
    const SceneCullingParameters* sceneCullParameters = nullptr;
    ShaderReplaceData shaderReplaceData;
    // Set by the camera's culling when the cull used occlusion data.
    CullResults* cullResults = nullptr;
};

struct ShadowCasterCull
{
    enum { kMaxPlanes = 10 };
    Plane planes[kMaxPlanes];
    int planeCount = 0;
};

struct ShadowCasterData
{
    const SceneNode* node = nullptr;
    const AABB* worldAABB = nullptr;
    size_t partsStartIndex = 0;
    size_t partsEndIndex = 0;
    // Bit c: drawn into cascade c.
    uint32_t visibleCascades = 1;
};

struct ShadowCasterPartData
{
    int32_t subsetIndex = 0;
    int32_t subShaderIndex = 0;
    Shader* shader = nullptr;
    Korva::Material* material = nullptr;
};

typedef std::vector<ShadowCasterData, stl_allocator<ShadowCasterData, kMemTempAllocId, 16> > ShadowCasters;
typedef std::vector<ShadowCasterPartData, stl_allocator<ShadowCasterPartData, kMemTempAllocId, 16> > ShadowCasterParts;

struct ShadowCullContext
{
    const ShadowCullData* shadowCullData = nullptr;
    bool excludeLightmapped = false;
    // The camera's culling mask and the light's.
    uint32_t cullingMask = 0;
};

void SetupShadowCullData(Camera& camera, const Vector3f& cameraPos, const ShaderReplaceData& shaderReplaceData,
    const SceneCullingParameters* sceneCullParameters, ShadowCullData& outCullData);

// The current quality level's shadow projection: 0 close fit, 1 stable fit (0 without settings).
int CurrentShadowProjection();
// min(camera far, the quality level's shadow distance).
float CalculateShadowDistance(const Camera& camera);
// How far in front of the camera the stable-fit sphere sits, as a fraction of the distance.
float CalculateShadowSphereOffset(const Camera& camera);
// With stable fit: the sphere the shadows end at, and true; otherwise false, outputs untouched.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& outCenter, float& outRadius);
// The shadow data vector (1 - strength, far / distance, fade scale, fade offset) and the fade
// centre with 1 for a spherical range: shadows fade out over the last fifth of their range.
void CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outParams, Vector4f& outCenterAndType);
bool IsObjectWithinShadowRange(const ShadowCullData& shadowCullData, const AABB& bounds);

// The candidate casters of the light, as index lists over the scene's node groups.
void CullShadowCasters(const Light& light, const ShadowCullData& cullData, bool excludeLightmappedCasters, CullingOutput& cullingOutput);
// The culled nodes as casters with one part per material slot whose shader (or replacement
// subshader) has a shadow caster pass; a node without such a part is no caster. For a
// directional light, the bounds of the casters inside the view are added to casterBounds.
void GenerateShadowCasterParts(const Light& light, const ShadowCullData& cullData, const CullingOutput& cullingOutput, MinMaxAABB& casterBounds,
    ShadowCasters& casters, ShadowCasterParts& parts);
// Sets each caster's visibleCascades to the cascades it can throw shadows into.
void CullDirectionalCascades(ShadowCasters& casters, const ShadowCascadeInfo* cascades, int cascadeCount, const Quaternionf& lightRotation,
    const Vector3f& lightDirection, const ShadowCullData& cullData);

// The volume that holds every caster of the light that can shadow the frustum given by planes
// (with clipToWorld the frustum's corners, pulled towards the eye by the scales): the planes the
// light leaves through (for a local light: those it is inside of) and the planes along the
// silhouette edges, at most ten. lightVector is the direction of a directional light, else the
// light's position. Planes flagged in alreadyTested are left out.
void CalculateShadowCasterCull(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos, float nearPlaneScale, float farPlaneScale,
    LightType lightType, const Vector3f& lightVector, ShadowCasterCull& result, const bool* alreadyTested);
void CalculateShadowCasterCull(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos, float nearPlaneScale, float farPlaneScale,
    LightType lightType, const Transform& lightTransform, ShadowCasterCull& result);
// The plane through the edge between frustum planes i and j (k picks its end points) and the
// light; false when the light runs along the edge.
bool AddShadowCasterCullPlane(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos, float nearPlaneScale, float farPlaneScale,
    int planeI, int planeJ, int planeK, LightType lightType, const Vector3f& lightVector, Plane& outPlane);
// The rules every caster passes: casts shadows, not excluded as lightmapped, its layer in the
// mask, within its layer's cull distance.
bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& bounds);
