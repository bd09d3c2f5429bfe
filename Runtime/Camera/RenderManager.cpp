// The render manager: its camera lists sorted by depth (no camera renders through them yet), the
// per-frame drain of queued renderer changes and its script callbacks after rendering.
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

RenderManager::RenderManager()
    : m_Cameras(MemLabelId(kMemRendererId))
    , m_OffScreenCameras(MemLabelId(kMemRendererId))
{
}

namespace
{
void EraseCamera(RenderManager::CameraContainer& cameras, const PPtr<Camera>& camera)
{
    for (size_t i = cameras.size(); i-- > 0;)
        if (cameras[i] == camera)
            cameras.erase(cameras.begin() + i);
}
}

void RenderManager::AddCamera(Camera* camera)
{
    const PPtr<Camera> entry(camera);
    EraseCamera(m_Cameras, entry);
    EraseCamera(m_OffScreenCameras, entry);
    CameraContainer& cameras = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    // Cameras of equal depth render in the order they were added; stale entries are passed over.
    for (CameraContainer::iterator it = cameras.begin(); it != cameras.end(); ++it)
    {
        const Camera* listed = *it;
        if (listed != nullptr && listed->GetDepth() > camera->GetDepth())
        {
            cameras.insert(it, entry);
            return;
        }
    }
    cameras.push_back(entry);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    const PPtr<Camera> entry(camera);
    EraseCamera(m_Cameras, entry);
    EraseCamera(m_OffScreenCameras, entry);
    if (GetCurrentCameraPtr() == camera)
        m_CurrentCameraID = m_Cameras.empty() ? 0 : m_Cameras[0].GetInstanceID();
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
