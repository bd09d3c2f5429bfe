// The camera's culling: whether and with which flags it culls, "OnPreCull", and its inputs to
// culling (the node groups, the resolved rendering path, its frustum planes, the per-layer far
// distances, the light options and this camera's LOD masks).
#include "Runtime/Camera/Camera.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
PROFILER_INFORMATION(gCameraCullingProfile, "Culling", kProfilerRender);

// Pairs two parallel arrays: box i belongs to node i, so count must not exceed the length of
// either. Only the pointers are stored, so both arrays must stay alive and keep their storage
// until the cull has read them.
RendererCullData MakeCullData(const AABB* bounds, const SceneNode* nodes, size_t count)
{
    RendererCullData data;
    data.bounds = bounds;
    data.nodes = nodes;
    data.size = count;
    return data;
}
}

// The ordinary cull. It lacks the force flag, so CustomCull drops an inactive or disabled camera,
// and it passes no replacement shader, which leaves the choice to the one set on the camera.
void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullFlag = kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    CustomCull(parameters, results);
}

// The cull for a script render: the force flag lets it run on a disabled camera. With a null
// shader the tag is ignored and CustomCull falls back to the camera's own replacement.
void Camera::StandaloneCull(Shader* replacementShader, const KorvaStr& replacementTag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullFlag = kCullFlagNeedsLighting | kCullFlagForceEvenIfCameraIsNotActive | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    if (replacementShader != nullptr)
    {
        parameters.replacementShader = replacementShader;
        parameters.replacementTag = Tintcraft::GetShaderTagID(replacementTag);
        // Whether a tag was given is recorded apart from its ID, because the ID alone does not
        // tell the later stages that the string was empty.
        parameters.replacementTagSet = !replacementTag.empty();
    }
    CustomCull(parameters, results);
}

// Runs the steps in a fixed order: validity, message, active check, terrains and bounds,
// parameters, replacement shader, shadow set-up, then the scene cull that reads them all. Both
// early returns leave the results as the caller passed them, so a caller wanting an empty list
// must pass fresh results.
void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    PROFILER_AUTO(gCameraCullingProfile, this);
    // Comes before the message, so an invalid camera never sends "OnPreCull". The force flag does
    // not bypass this check.
    if (!IsValidToRender())
        return;

    MessageData data;
    SendMessageAny(kPreCull, data);
    // Read after the message: a camera that disables itself in "OnPreCull" is not culled.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive() && GetEnabled();
    if (!active && (parameters.cullFlag & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;

    ITerrainManager* terrainManager = GetITerrainManager();
    // A camera that sees no layer skips the call. The mask keeps its bits in the cast, so one with
    // every layer set arrives as -1.
    if (terrainManager != nullptr && m_CullingMask.m_Bits != 0)
        terrainManager->CullAllTerrains((int)m_CullingMask.m_Bits);
    if (Korva::Scene* scene = Korva::GetScenePtr())
        scene->RecalculateDirtyBounds();

    // Has to follow the bounds update above, since it hands the scene's node and box arrays to
    // culling; taken earlier, a moved renderer could be tested against its old box.
    PrepareSceneCullingParameters(parameters, CalculateRenderingPath(), results);

    // A shader given by the call wins over the camera's own. With neither, these fields keep what
    // the results already held.
    ShaderReplaceData& replace = results.shaderReplaceData;
    if (parameters.replacementShader != nullptr)
    {
        replace.replacementShader = parameters.replacementShader;
        replace.replacementTagID = parameters.replacementTag;
        replace.replacementTagSet = parameters.replacementTagSet;
    }
    else if (Shader* shader = m_ReplacementShader)
    {
        replace.replacementShader = shader;
        replace.replacementTagID = Tintcraft::GetShaderTagID(m_ReplacementTag);
        replace.replacementTagSet = !m_ReplacementTag.empty();
    }

    // Light culling and every shadow decision of this camera read its shadow culling set-up,
    // which lives as long as the results.
    if (results.sceneCullParameters.cullLights)
    {
        if (results.shadowCullData == nullptr)
            results.shadowCullData = KORVA_NEW(ShadowCullData, kMemTempAlloc)();
        ShadowCullData& shadowCullData = *results.shadowCullData;
        // The allocation is reused when the same results are culled again, so it is reset first
        // and nothing of the previous cull remains.
        shadowCullData = ShadowCullData();
        SetupShadowCullData(*this, GetPosition(), replace, &results.sceneCullParameters, shadowCullData);
        if (results.output.umbraVisibility != nullptr && results.sceneCullParameters.umbraTome != nullptr)
            shadowCullData.cullResults = &results;
    }

    CullScene(results.sceneCullParameters, results);
}

// Collects the node groups, initialises the results with them, then fills the culling parameters.
// Several of those hold pointers into the results (trees, LOD masks, the results themselves), so
// the results must not move, nor these arrays be resized, before culling is done.
void Camera::PrepareSceneCullingParameters(const CameraCullingParameters& parameters, RenderingPath renderPath, CullResults& results)
{
    // Occlusion culling when the camera asks for it and the registry has built its occlusion
    // objects; otherwise every node is culled by the frustum.
    Korva::Scene* scene = Korva::GetScenePtr();
    UmbraTomeData tome;
    if ((parameters.cullFlag & kCullFlagOcclusionCull) != 0 && scene != nullptr && scene->m_OcclusionQuery != nullptr)
        tome.tome = scene->m_OcclusionData;

    // Without a scene, its three groups stay as constructed here, while the camera's own
    // intermediates and the trees are still added.
    RendererCullData groups[kVisibleListCount];
    if (scene != nullptr)
    {
        groups[kStaticRenderers] = scene->GetStaticCullData();
        groups[kDynamicRenderers] = scene->GetDynamicCullData();
        const IntermediateRenderers& sceneIntermediate = scene->m_IntermediateRenderers;
        groups[kSceneIntermediate] = MakeCullData(sceneIntermediate.GetBoundingBoxes(), sceneIntermediate.GetSceneNodes(), sceneIntermediate.GetRendererCount());
    }
    groups[kCameraIntermediate] = MakeCullData(m_IntermediateRenderers.GetBoundingBoxes(), m_IntermediateRenderers.GetSceneNodes(), m_IntermediateRenderers.GetRendererCount());
    if (ITerrainManager* terrainManager = GetITerrainManager())
        terrainManager->CollectTreeRenderers(results.treeSceneNodes, results.treeBoundingBoxes);
    // A terrain that hands more nodes than boxes (or the reverse) gets only the pairs culled.
    groups[kTreeRenderers] = MakeCullData(results.treeBoundingBoxes.data(), results.treeSceneNodes.data(), std::min(results.treeSceneNodes.size(), results.treeBoundingBoxes.size()));

    results.Init(tome, groups);
    SceneCullingParameters& cull = results.sceneCullParameters;
    for (int group = 0; group < kVisibleListCount; ++group)
        cull.nodeGroups[group] = groups[group];
    // Fills the camera's share: planes, mask, position and layer distances. The LOD calculation
    // further down takes these parameters as input, so it has to come later.
    CalculateCullingParameters(cull);

    cull.useOcclusionCulling = tome.tome != nullptr;
    cull.cullResults = &results;
    cull.umbraTome = tome.tome;
    // The tome is taken only from a non-null scene, so testing the tome is enough before the scene
    // is dereferenced.
    cull.umbraQuery = tome.tome != nullptr ? scene->m_OcclusionQuery : nullptr;
    cull.useShadowOcclusionCulling = cull.useOcclusionCulling;
    cull.useLightOcclusionCulling = cull.useOcclusionCulling;
    cull.cullLights = (parameters.cullFlag & kCullFlagNeedsLighting) != 0;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // True only in forward without dual lightmaps; missing lightmap settings count as not dual.
    // Deferred and vertex lit give false.
    cull.excludeLightmappedShadowCasters = renderPath == kRenderPathForward && !(lightmaps != nullptr && lightmaps->GetUseDualLightmapsInForward());
    // Outside the deferred path every object is lit per object. On the deferred path only
    // objects whose shaders cannot draw deferred need the lists; until materials tell their
    // shader, the deferred path builds them too, which costs time but draws the same.
    cull.needsPerObjectLights = true;
    cull.renderPath = renderPath;

    LODGroupManager* lodManager = GetLODGroupManagerPtr();
    const size_t lodGroupCount = lodManager != nullptr ? lodManager->GetLODGroupCount() : 0;
    // One zeroed entry per LOD group, so nothing is left from an earlier cull with the same
    // results. With no groups the calculation is skipped and the count below is 0.
    results.lodMaskStorage.resize_initialized(lodGroupCount, 0);
    results.lodFadeStorage.resize_initialized(lodGroupCount, 0.0f);
    if (lodGroupCount != 0)
        lodManager->CalculateLODMasks(cull, results.lodMaskStorage.data(), results.lodFadeStorage.data());
    cull.lodMasks = results.lodMaskStorage.data();
    cull.lodGroupCount = lodGroupCount;
}

// Resolves the setting through fallbacks that chain: deferred may drop to forward, and forward to
// vertex lit. An orthographic deferred camera ends as forward at shader level 30 but as vertex lit
// at level 10.
RenderingPath Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPathRuntime() : kRenderPathForward;
    }
    // Deferred lighting needs its loop, render textures and a perspective view.
    if (path == kRenderPathPrePass && !(GetGraphicsCaps().hasPrePassRenderLoop && !m_Orthographic && RenderTexture::IsEnabled()))
        path = kRenderPathForward;
    // Must follow the deferred check, so that a path which has just become forward is tested
    // against the shader level too.
    if (path == kRenderPathForward)
        path = GetGraphicsCaps().shaderLevel >= 20 ? kRenderPathForward : kRenderPathVertex;
    return (RenderingPath)path;
}

// Besides the planes, returns the base that turns a distance from the camera into the far plane's
// d. A camera at z = 100 looking down +z with far 1000 has a far d of 1100 and a base of 100.
void Camera::CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farClip, float& outBaseFarDistance, bool forceRebuild) const
{
    ExtractProjectionPlanes(worldToClip, planes);
    // A world-to-camera matrix set explicitly need not match the transform, so its extracted
    // planes are kept and the base is worked back from the far plane: 1100 - 1000 = 100.
    if (!m_ImplicitWorldToCameraMatrix && !forceRebuild)
    {
        outBaseFarDistance = planes[5].d - farClip;
        return;
    }
    // Rebuilt from the transform so that near and far are exact at any distance from the origin.
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f axis = cameraToWorld.GetAxisZ();
    const float length = Magnitude(axis);
    // The view runs along the negative z axis of camera space. An axis of almost no length gives a
    // zero vector instead of a division by nearly zero.
    const Vector3f forward = length > 0.00001f ? -axis / length : Vector3f::zero;
    const Vector3f position = GetPosition();
    const float along = Dot(forward, position);
    // For the camera at z = 100 with near 0.3 this gives d = -100.3, so points with z of at least
    // 100.3 are on the inner side.
    planes[4] = Plane(forward, -along - m_NearClip);
    planes[5] = Plane(-forward, along + farClip);
    outBaseFarDistance = along;
}

// Gives far plane offsets for planar culling, where a layer distance of 0 stands for the far clip.
// With base 100 and far 1000, a layer at 10 gets 110 and a layer at 0 gets 1100.
void Camera::CalculateFarCullDistances(float distances[kNumLayers], float baseFarDistance) const
{
    for (int layer = 0; layer < kNumLayers; ++layer)
        distances[layer] = (m_LayerCullDistances[layer] != 0.0f ? m_LayerCullDistances[layer] : m_FarClip) + baseFarDistance;
}

// Takes planes from the caller: a negative count becomes 0 and planes beyond the maximum are
// dropped from the end. It switches layer culling off and leaves the layer distances unwritten, so
// a caller wanting them must set both afterwards.
void Camera::CalculateCustomCullingParameters(CullingParameters& parameters, const Plane* planes, int planeCount) const
{
    parameters.lodPosition = GetPosition();
    parameters.lodFieldOfView = m_FieldOfView;
    parameters.lodOrthoSize = m_OrthographicSize;
    parameters.cameraPixelHeight = (int32_t)GetCameraRect(false).height;
    const int count = planeCount < 0 ? 0 : (planeCount > CullingParameters::kMaxCullingPlanes ? (int)CullingParameters::kMaxCullingPlanes : planeCount);
    for (int i = 0; i < count; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = count;
    parameters.layerCull = kLayerCullNone;
    parameters.isOrthographic = m_Orthographic;
    parameters.cullingMask = m_CullingMask.m_Bits;
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.position = GetPosition();
}

// The matrix comes first because the planes are extracted from it, and the layer mode comes last
// because CalculateCustomCullingParameters resets it to none.
void Camera::CalculateCullingParameters(CullingParameters& parameters) const
{
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.position = GetPosition();
    Plane planes[6];
    float baseFarDistance = 0.0f;
    CalculateFrustumPlanes(planes, parameters.worldToClipMatrix, m_FarClip, baseFarDistance, false);
    CalculateCustomCullingParameters(parameters, planes, 6);
    if (m_LayerCullSpherical)
    {
        // Spherical distances are measured from the camera's position, so they are copied without
        // the base, and a 0 stays 0.
        for (int layer = 0; layer < kNumLayers; ++layer)
            parameters.layerCullDistances[layer] = m_LayerCullDistances[layer];
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        CalculateFarCullDistances(parameters.layerCullDistances, baseFarDistance);
        parameters.layerCull = kLayerCullPlanar;
    }
}
