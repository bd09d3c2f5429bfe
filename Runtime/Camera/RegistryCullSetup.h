// For tests and benchmarks that cull the renderer registry as a camera would, without a camera:
// the registry's bounds refreshed, its static and dynamic groups beside the groups the caller
// has filled, and the view's six planes on every layer. The caller sets what else its cull needs
// in results.sceneCullParameters before calling CullScene.
#pragma once

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Scene.h"

inline void PrepareRegistryCull(RendererCullData (&groups)[kVisibleListCount], const UmbraTomeData& tome, const Matrix4x4f& worldToClip, CullResults& results)
{
    Korva::Scene& scene = Korva::GetScene();
    scene.RecalculateDirtyBounds();
    groups[kStaticRenderers] = scene.GetStaticCullData();
    groups[kDynamicRenderers] = scene.GetDynamicCullData();
    results.Init(tome, groups);
    SceneCullingParameters& parameters = results.sceneCullParameters;
    for (int g = 0; g < kVisibleListCount; ++g)
        parameters.nodeGroups[g] = groups[g];
    ExtractProjectionPlanes(worldToClip, parameters.cullingPlanes);
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = 0xFFFFFFFFu;
    parameters.worldToClipMatrix = worldToClip;
    parameters.cullResults = &results;
}
