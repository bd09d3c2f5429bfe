// Light culling of one camera: which enabled lights can affect what it sees (ActiveLights, in the
// order directional with the main light first, spot and point lights in view, then those outside
// the view but near enough to matter), each with its bounds, screen rectangle and shadow range;
// then per visible object the active lights whose volume touches it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Rect.h"

class Light;
class Matrix4x4f;
class Vector4f;
struct CullResults;
struct IndexList;
struct SceneCullingParameters;
struct ShadowCullData;

template<class T>
using CullingDynamicArray = dynamic_array<T>;

// One light that renders shadows this frame; the record lives in the cull results.
struct ShadowedLight
{
    // Into ActiveLights::lights.
    int32_t lightIndex = 0;
};

struct ActiveLight
{
    Light* light = nullptr;
    // Null unless the camera's light culling gave the light a shadow record this frame.
    ShadowedLight* shadowedLight = nullptr;
    bool shadowsInRange = false;
    // Drawn with screenRect: the deferred light pass and the scissor of forward add passes.
    bool visibleInLightPass = false;
    // 0 real-time only, 1 automatic, 2 baked only; 0 while the light is not baked yet.
    int32_t lightmappingMode = 0;
    uint32_t cullingMask = 0;
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB bounds = AABB::zero;
    // Normalized viewport coordinates; zero when not drawn.
    Rectf screenRect;
    bool hasCookie = false;
    int32_t lightRenderMode = 0;
    int32_t lightType = 0;
    bool isOffscreen = false;
    // 1 in view; off-screen lights fade out with their distance from the view.
    float visibilityFade = 1.0f;
};

struct ActiveLights
{
    ActiveLights();

    // Directional (main first), spot, point, off-screen spot, off-screen point: a group starts
    // at the sum of the counts before it.
    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
    size_t numDirLights = 0;
    size_t numSpotLights = 0;
    size_t numPointLights = 0;
    size_t numOffScreenSpotLights = 0;
    size_t numOffScreenPointLights = 0;
};

struct LocalLightCullingParameters
{
    // eyePlane.GetDistanceToPoint(p) is the view depth of p.
    Plane eyePlane;
    float farDistance = 0.0f;
    bool enableShadows = false;
};

// Fills the active lights of the camera the parameters and the shadow cull data describe.
void FindAndCullActiveLights(const SceneCullingParameters& sceneCullParameters, const ShadowCullData& cullData, ActiveLights& activeLights);

// The local-light steps of FindAndCullActiveLights. Lights of the visible list whose hull lies
// behind the near plane join the off-screen list, which (with its fades) needs room for them.
void AddActiveLocalLights(const LocalLightCullingParameters& params, const ShadowCullData& cullData, const Vector4f* lightBSpheres, const Light** localLights,
    const IndexList& visibleLocalLights, float* offScreenFades, IndexList& offScreenLocalLights, ActiveLights& activeLights);
void SetupActiveLocalLight(const LocalLightCullingParameters& params, const ShadowCullData& cullData, const Light& light, const Vector4f& lightBSphere,
    Rectf screenRect, bool isVisible, float visibilityFade, ActiveLight& outLight);

// The light's volume on the screen in normalized viewport coordinates; false when nothing of it
// lies in front of the near plane (the rectangle is then zero).
bool CalculateLightScreenBounds(const Matrix4x4f& worldToClip, const Light& light, const Matrix4x4f& lightToWorld, Rectf& outRect);

// Appends, in array order, the indices of the active lights that touch the object.
void CullPerObjectLights(const ActiveLights& activeLights, const AABB& worldAABB, const AABB& localAABB, const Matrix4x4f& localToWorld, float invScale,
    int layerMask, bool isLightmapped, bool dualLightmapsMode, CullingDynamicArray<unsigned int>& outLightIndices);
bool IsSpotLightCulled(const ActiveLight& activeLight, int layerMask, bool isLightmapped, bool dualLightmapsMode, const AABB& worldAABB,
    const AABB& localAABB, const Matrix4x4f& localToWorld);
bool IsPointLightCulled(const ActiveLight& activeLight, int layerMask, bool isLightmapped, bool dualLightmapsMode, const AABB& worldAABB,
    const AABB& localAABB, const Matrix4x4f& localToWorld, float invScale);

// The camera's light culling over a cull result: the active lights, the visible nodes' current
// placement, their per-object light lists when asked for, and the shadow records of the lights
// that render shadows. Every active light's shadow pointer is written, null when it has none.
void CullLights(const SceneCullingParameters& cullingParameters, CullResults& results);

// The light's frame from its cached world-to-local matrix, which has no scale.
Matrix4x4f GetLightToWorldNoScale(const Light& light);
Vector3f GetLightForward(const Light& light);
