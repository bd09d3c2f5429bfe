// The render manager: its camera lists sorted by depth with the changes scripts ask for while
// they are walked queued until the walk ends, the per-frame rendering of both lists, the
// per-frame drain of queued renderer changes, the render-queue renderables and the script
// callbacks after rendering.
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
RenderManager* gRenderManager = nullptr;

ProfilerInformation gUpdateDirtyRenderersProfile("Rendering.UpdateDirtyRenderers", kProfilerRender);
ProfilerInformation gManagerCameraRenderProfile("Camera.Render", kProfilerRender);

void EraseCamera(RenderManager::CameraContainer& cameras, const PPtr<Camera>& camera)
{
    for (size_t i = cameras.size(); i-- > 0;)
        if (cameras[i] == camera)
            cameras.erase(cameras.begin() + i);
}
}

RenderManager::RenderManager()
    : m_Cameras(MemLabelId(kMemRendererId))
    , m_OffScreenCameras(MemLabelId(kMemRendererId))
    , m_CamerasToAdd(MemLabelId(kMemRendererId))
    , m_CamerasToRemove(MemLabelId(kMemRendererId))
{
}

RenderManager::~RenderManager()
{
    // The behaviours own their nodes; they only leave the list.
    m_OnRenderObjectCallbacks.clear();
}

void RenderManager::InitializeClass()
{
    if (gRenderManager == nullptr)
        gRenderManager = KORVA_NEW(RenderManager, kMemRenderer)();
}

void RenderManager::CleanupClass()
{
    KORVA_DELETE(gRenderManager, kMemRenderer);
    gRenderManager = nullptr;
}

void RenderManager::AddCamera(Camera* camera)
{
    const PPtr<Camera> entry(camera);
    if (m_InsideRenderOrCull)
    {
        EraseCamera(m_CamerasToRemove, entry);
        m_CamerasToAdd.push_back(entry);
        return;
    }
    EraseCamera(m_CamerasToAdd, entry);
    EraseCamera(m_CamerasToRemove, entry);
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
    EraseCamera(m_CamerasToAdd, entry);
    EraseCamera(m_CamerasToRemove, entry);
    if (m_InsideRenderOrCull)
    {
        m_CamerasToRemove.push_back(entry);
    }
    else
    {
        EraseCamera(m_Cameras, entry);
        EraseCamera(m_OffScreenCameras, entry);
    }
    // Also when the removal waits: the camera is no longer the one others should draw for.
    if (GetCurrentCameraPtr() == camera)
        m_CurrentCameraID = m_Cameras.empty() ? 0 : m_Cameras[0].GetInstanceID();
}

void RenderManager::AddRemoveCamerasDelayed()
{
    // Copied first: each call edits the queues it walks.
    CameraContainer removals(m_CamerasToRemove);
    m_CamerasToRemove.clear();
    for (const PPtr<Camera>& entry : removals)
    {
        if (Camera* camera = entry)
        {
            RemoveCamera(camera);
        }
        else
        {
            // A camera destroyed meanwhile no longer resolves; its entries go all the same.
            EraseCamera(m_Cameras, entry);
            EraseCamera(m_OffScreenCameras, entry);
        }
    }
    CameraContainer additions(m_CamerasToAdd);
    m_CamerasToAdd.clear();
    for (const PPtr<Camera>& entry : additions)
        if (Camera* camera = entry)
            AddCamera(camera);
}

void RenderManager::UpdateAllRenderers()
{
    // Particle jobs write their renderers' bounds.
    ParticleSystem::SyncJobs();
    PROFILER_AUTO(gUpdateDirtyRenderersProfile, nullptr);
    Renderer::UpdateAllRenderersInternal();
}

void RenderManager::RenderCameraList(CameraContainer& cameras, bool tellRegistry)
{
    m_InsideRenderOrCull = true;
    Korva::Scene* scene = Korva::GetScenePtr();
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    // Additions and removals are queued meanwhile, so the list keeps its size and order.
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        Camera* camera = cameras[i];
        PROFILER_AUTO(gManagerCameraRenderProfile, camera);
        if (device != nullptr)
            device->BeginProfileEvent("Camera.Render");
        if (tellRegistry && scene != nullptr)
            scene->BeginCameraRender();
        if (camera != nullptr)
        {
            m_CurrentCameraID = camera->GetInstanceID();
            CullResults cullResults;
            // OnPreCull may disable the camera: it is then neither culled nor rendered.
            if (camera->GetEnabled())
                camera->Cull(cullResults);
            if (camera->GetEnabled())
                camera->Render(cullResults, Camera::kRenderFlagSetRenderTarget);
        }
        else
        {
            m_CurrentCameraID = 0;
        }
        if (tellRegistry && scene != nullptr)
            scene->EndCameraRender();
        if (device != nullptr)
            device->EndProfileEvent();
    }
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderOffscreenCameras()
{
    // Each camera's set-up overwrites the viewport; the on-screen cameras read it afterwards.
    int savedViewport[4];
    std::copy(m_CurrentViewPort, m_CurrentViewPort + 4, savedViewport);
    RenderCameraList(m_OffScreenCameras, false);
    std::copy(savedViewport, savedViewport + 4, m_CurrentViewPort);
}

void RenderManager::RenderCameras()
{
    RenderCameraList(m_Cameras, true);
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (const PPtr<Camera>& entry : m_Cameras)
        if (Camera* camera = entry)
            camera->WindowSizeHasChanged();
}

void RenderManager::AddCameraRenderable(Renderable* renderable, int queue)
{
    // A multimap inserts after the entries of an equal key.
    m_Renderables.insert(std::make_pair(queue, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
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
    if (gRenderManager == nullptr)
        RenderManager::InitializeClass();
    return *gRenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return gRenderManager;
}
