// What one cull is given: the planes and layer rules of a view (CullingParameters), and for a
// camera's scene cull the five node groups, this camera's LOD masks and the occlusion and light
// options (SceneCullingParameters); and what a camera passes to its custom cull.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class AABB;
class Camera;
class Shader;
struct CullResults;
struct NodePlacement;
struct SceneNode;

namespace Umbra
{
class QueryExt;
class Tome;
}

// The node groups, always in this order.
enum CullingNodeGroup
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediate = 2,
    kCameraIntermediate = 3,
    kTreeRenderers = 4,
    kVisibleListCount = 5
};

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2
};

// Bits of CameraCullingParameters::cullFlag.
enum CullFlag
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4
};

// One group as culling walks it: index-parallel bounds and nodes, and for the registry's groups
// the renderers' placements beside them (null where culling reads each renderer's own).
struct RendererCullData
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    size_t size = 0;
    const NodePlacement* placements = nullptr;
};

struct CullingParameters
{
    enum { kMaxCullingPlanes = 10, kNumLayers = 32 };

    // Where LOD distances are measured from (the camera position).
    Vector3f lodPosition = Vector3f::zero;
    // Degrees.
    float lodFieldOfView = 0.0f;
    float lodOrthoSize = 0.0f;
    int32_t cameraPixelHeight = 0;
    // Inward-facing; a camera's are left, right, bottom, top, near, far.
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    // Planar mode: the distance term of the far plane moved to each layer's distance. Spherical
    // mode: each layer's distance, 0 for no limit.
    float layerCullDistances[kNumLayers] = {};
    int32_t layerCull = kLayerCullNone;
    bool isOrthographic = false;
    // A directional light's direction, for occlusion culling of its shadow casters.
    Vector3f lightDirection = Vector3f::zero;
    Matrix4x4f worldToClipMatrix = Matrix4x4f::identity;
    // The viewer, for spherical layer distances.
    Vector3f position = Vector3f::zero;
};

struct SceneCullingParameters : CullingParameters
{
    RendererCullData nodeGroups[kVisibleListCount];
    // One mask per LOD group manager entry.
    const uint8_t* lodMasks = nullptr;
    size_t lodGroupCount = 0;
    bool useOcclusionCulling = false;
    bool useShadowOcclusionCulling = false;
    bool useLightOcclusionCulling = false;
    bool excludeLightmappedShadowCasters = false;
    bool needsPerObjectLights = false;
    bool cullLights = false;
    // 0 vertex lit, 1 forward, 2 deferred lighting.
    int32_t renderPath = 0;
    CullResults* cullResults = nullptr;
    // The registry's occlusion data and query, with useOcclusionCulling.
    const Umbra::Tome* umbraTome = nullptr;
    Umbra::QueryExt* umbraQuery = nullptr;
};

struct CameraCullingParameters
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;
    bool replacementTagSet = false;
    int32_t cullFlag = 0;
};
