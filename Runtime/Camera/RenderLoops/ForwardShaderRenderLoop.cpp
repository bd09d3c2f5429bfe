// The forward loop's drawing: the camera cleared first when asked, then each object set up with
// the ambient and its matrix and drawn with the first pass of its subshader.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
ProfilerInformation gForwardOpaqueRenderProfile("RenderForwardOpaque.Render", kProfilerRender);
ProfilerInformation gForwardAlphaRenderProfile("RenderForwardAlpha.Render", kProfilerRender);
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, bool clearFirst)
{
    Camera& camera = *context.camera;
    ProfilerInformation& sample = opaque ? gForwardOpaqueRenderProfile : gForwardAlphaRenderProfile;
    PROFILER_AUTO(sample, &camera);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    if (clearFirst)
        camera.ClearNoSkybox(false);
    const RenderSettings* settings = GetRenderSettingsPtr();
    for (RenderObjectData& object : objects)
    {
        BaseRenderer* renderer = object.visibleNode->renderer;
        Shader* shader = object.shader;
        const int subShaderIndex = object.subShaderIndex >= 0 ? object.subShaderIndex : shader->GetActiveSubShaderIndex();
        if (settings != nullptr)
            settings->SetupAmbient();
        const ChannelAssigns* channels = shader->SetPass(subShaderIndex, 0, 0, object.material != nullptr ? object.material->GetProperties() : nullptr);
        if (channels == nullptr)
            continue;
        const TransformInfo& info = renderer->GetTransformInfo();
        SetupObjectMatrix(info.worldMatrix, info.transformType);
        renderer->Render(object.subsetIndex, *channels);
    }
    device.SetViewMatrix(context.worldToCamera.GetPtr());
}
