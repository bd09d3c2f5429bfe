// The render manager: the per-frame drain of queued renderer changes; no camera registers with
// it yet, so a frame renders nothing. Its script callbacks after rendering.
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
RenderManager gRenderManager;

ProfilerInformation gUpdateDirtyRenderersProfile("Rendering.UpdateDirtyRenderers", kProfilerRender);
}

void RenderManager::UpdateAllRenderers()
{
    // Particle jobs write their renderers' bounds.
    ParticleSystem::SyncJobs();
    PROFILER_AUTO(gUpdateDirtyRenderersProfile, nullptr);
    Renderer::UpdateAllRenderersInternal();
}

void RenderManager::RenderOffscreenCameras()
{
}

void RenderManager::RenderCameras()
{
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    // The walk list holds the behaviours not yet called: one that leaves during the walk is
    // skipped, one that joins waits for the next frame.
    RenderObjectList walk;
    walk.swap(m_OnRenderObjectCallbacks);
    while (!walk.empty())
    {
        ListNode<MonoBehaviour>& node = *walk.front();
        m_OnRenderObjectCallbacks.push_back(node);
        node.GetData()->InvokeOnRenderObject();
    }
}

Camera* RenderManager::GetCurrentCameraPtr() const
{
    if (m_CurrentCameraID == 0)
        return nullptr;
    return PPtr<Camera>(m_CurrentCameraID);
}

RenderManager& GetRenderManager()
{
    return gRenderManager;
}
