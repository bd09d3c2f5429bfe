// The vertex-lit loop: per object its vertex-lit subshader, its vertex lights and lightmap, and
// the passes of its light modes, drawn inside the render-loop bracket with the camera
// renderables met on the way.
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
// The object has a lightmap of the scene's lightmap list to draw with.
bool HasUsableLightmap(const LightmapSettings* settings, unsigned int lightmapIndex)
{
    return settings != nullptr && lightmapIndex < settings->GetLightmaps().size() && settings->GetLightmaps()[lightmapIndex].m_Lightmap.GetInstanceID() != 0;
}
}

void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, const ActiveLights& activeLights, bool linear, bool clearFirst)
{
    const int savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = opaque ? 1 : 2;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool preferRGBM = caps.maxTexUnits > 2 && caps.hasLightmapDecoding;
    const uint32_t renderOptions = (uint32_t)GetCurrentRenderOptions();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const CullResults& cullResults = *context.cullResults;
    LightManager& lightManager = GetLightManager();
    LightBuffer lightData(kMemTempAlloc);

    const RenderTexture* target = camera.GetCurrentTargetTexture();
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    device.SetSRGBWrite(linear && (target == nullptr || target->GetSRGBReadWrite()));
    if (clearFirst)
        camera.ClearNoSkybox(false);
    StartRenderLoop();
    CameraRenderableWalker renderables(cullResults, context.queueStart);
    int lastQueue = context.queueStart;
    for (const RenderObjectData& object : objects)
    {
        if (object.queue > lastQueue)
        {
            EndRenderLoop();
            renderables.RenderUpTo(object.queue);
            StartRenderLoop();
            lastQueue = object.queue;
        }
        Tintcraft::IntShader* runtime = object.shader != nullptr ? object.shader->GetShader() : nullptr;
        if (runtime == nullptr)
            continue;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const bool lightmapped = HasUsableLightmap(lightmaps, object.lightmapIndex);
        const int subShaderIndex = object.subShaderIndex != -1 ? object.subShaderIndex : runtime->m_PathSubShader[lightmapped ? 1 : 0];
        if (subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        const Tintcraft::SubShader& subShader = runtime->GetSubShader(subShaderIndex);

        const uint32_t* lightIndices;
        uint32_t lightCount;
        GetObjectLightList(cullResults, object.visibleNode, lightIndices, lightCount);
        lightData.resize_uninitialized(0);
        lightManager.FindVertexLightsForObject(lightData, lightIndices, lightCount, activeLights, node);
        const VertexLightsBlock& lights = *reinterpret_cast<const VertexLightsBlock*>(lightData.data());
        const Vector4f lightmapST = renderer.GetStaticBatchIndex() != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapST();

        for (int p = 0; p < subShader.GetValidPassCount(); ++p)
        {
            const Tintcraft::Pass& pass = *subShader.GetPass(p);
            const uint32_t required = pass.GetPassOptions() & 0xFFFFu;
            if ((required & renderOptions) != required || !IsVertexLitPassUsable(pass.GetLightMode(), lightmapped, preferRGBM))
                continue;
            device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
            if (settings != nullptr)
                settings->SetupAmbient();
            SetObjectScale(device, node.lodFade, node.invScale);
            renderer.ApplyCustomProperties(*object.material, object.shader, subShaderIndex);
            if (lightmaps != nullptr)
                SetupObjectLightmaps(*lightmaps, object.lightmapIndex, lightmapST, true);
            LightManager::SetupVertexLights(lights.lightCount, lights.GetLights());
            const ChannelAssigns* channels = object.material->SetPassWithShader(p, *object.shader, subShaderIndex);
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(node.worldMatrix, node.transformType);
            renderer.Render(object.subsetIndex, *channels);
        }
    }
    EndRenderLoop();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    renderables.RenderUpTo(context.queueEnd - 1);
    g_CurrentGPUSection = savedSection;
}
