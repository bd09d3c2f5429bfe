// The camera's culling entry points: the render manager's per-frame cull and a script's cull,
// both through the custom cull, which sends OnPreCull, gathers the registry's node groups and
// this camera's per-frame renderers and runs the frustum kernel over them.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
ProfilerInformation gCustomCullProfile("Culling", kProfilerRender);

// Adds the occlusion bit to the caller's flags when the camera has occlusion culling on, and
// otherwise passes them through unchanged.
int CullFlagsFor(const Camera& camera, int flags)
{
    return camera.GetOcclusionCulling() ? flags | kCullFlagOcclusionCull : flags;
}
}

void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullFlag = CullFlagsFor(*this, kCullFlagNeedsLighting);
    CustomCull(parameters, results);
}

// The force flag carries a disabled or inactive camera past the activity test in CustomCull. A
// null shader leaves the replacement fields of the parameters alone, so CustomCull falls back on
// the camera's own replacement shader.
void Camera::StandaloneCull(Shader* replacementShader, const KorvaStr& replacementTag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullFlag = CullFlagsFor(*this, kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting);
    if (replacementShader != nullptr)
    {
        parameters.replacementShader = replacementShader;
        parameters.replacementTag = Tintcraft::GetShaderTagID(replacementTag);
        // An empty tag is recorded as not set, so the ID looked up for it can be told apart from a
        // tag the caller really gave.
        parameters.replacementTagSet = !replacementTag.empty();
    }
    CustomCull(parameters, results);
}

void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    PROFILER_AUTO(gCustomCullProfile, this);
    // Returning here or at the activity test leaves the results as the caller passed them, because
    // Init has not run yet.
    if (!IsValidToRender())
        return;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        MessageData none;
        // The message goes out before the activity test and before the node groups are gathered,
        // so a handler that disables this camera or changes the scene's renderers still affects
        // this cull. An inactive camera gets it too.
        gameObject->SendMessageAny(kPreCull, none);
    }
    // Without a game object the camera counts as inactive, and only a forced cull continues.
    const bool active = gameObject != nullptr && gameObject->IsActive() && GetEnabled();
    if (!active && (parameters.cullFlag & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;

    Korva::Scene* scene = Korva::GetScenePtr();
    RendererCullData groups[kVisibleListCount];
    if (scene != nullptr)
    {
        // Bounds are brought up to date before the groups below take them, or the cull would test
        // moved renderers against old boxes.
        scene->RecalculateDirtyBounds();
        groups[kStaticRenderers] = { scene->GetStaticBoundingBoxes(), scene->GetStaticSceneNodes(), scene->GetStaticObjectCount() };
        groups[kDynamicRenderers] = { scene->GetDynamicBoundingBoxes(), scene->GetDynamicSceneNodes(), scene->GetDynamicObjectCount() };
        const IntermediateRenderers& sceneIntermediate = scene->m_IntermediateRenderers;
        groups[kSceneIntermediate] = { sceneIntermediate.GetBoundingBoxes(), sceneIntermediate.GetSceneNodes(), sceneIntermediate.GetRendererCount() };
    }
    // Filled outside the scene check, so renderers queued for this camera are culled even when
    // there is no scene.
    groups[kCameraIntermediate] = { m_IntermediateRenderers.GetBoundingBoxes(), m_IntermediateRenderers.GetSceneNodes(), m_IntermediateRenderers.GetRendererCount() };
    results.Init(UmbraTomeData(), groups);

    SceneCullingParameters& sceneParameters = results.sceneCullParameters;
    CalculateCullingParameters(sceneParameters);
    for (int group = 0; group < kVisibleListCount; ++group)
        sceneParameters.nodeGroups[group] = groups[group];
    sceneParameters.cullResults = &results;
    sceneParameters.cullLights = (parameters.cullFlag & kCullFlagNeedsLighting) != 0;
    sceneParameters.renderPath = CalculateRenderingPath();
    // True for the vertex (0) and forward (1) paths, false for pre-pass (2).
    sceneParameters.needsPerObjectLights = sceneParameters.renderPath != kRenderPathPrePass;

    ShaderReplaceData& replace = results.shaderReplaceData;
    // The caller's shader wins over the camera's own, and shader and tag come from the same
    // source: a caller's shader with an empty tag does not pick up m_ReplacementTag.
    if (parameters.replacementShader != nullptr)
    {
        replace.replacementShader = parameters.replacementShader;
        replace.replacementTagID = parameters.replacementTag;
        replace.replacementTagSet = parameters.replacementTagSet;
    }
    else if (Shader* own = m_ReplacementShader)
    {
        replace.replacementShader = own;
        replace.replacementTagID = Tintcraft::GetShaderTagID(m_ReplacementTag);
        replace.replacementTagSet = !m_ReplacementTag.empty();
    }

    CullSceneWithoutUmbra(sceneParameters, results.output);
    // Visible indices count within their own group, so each is resolved against that group's
    // nodes: indices 0 and 2 append the renderers of nodes[0] and nodes[2]. The groups must
    // therefore keep their order until this loop ends.
    for (int group = 0; group < kVisibleListCount; ++group)
    {
        const IndexList& visible = results.output.visible[group];
        for (int32_t i = 0; i < visible.size; ++i)
        {
            VisibleNode node;
            node.renderer = groups[group].nodes[visible.indices[i]].renderer;
            node.renderer->RefreshTransformInfoIfDirty();
            results.nodes.push_back(node);
        }
    }
    if (scene != nullptr)
        scene->NotifyVisible(results.output);
}
