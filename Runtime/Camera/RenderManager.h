// RenderManager: the registry of cameras and of renderers to update each frame; renders the
// off-screen cameras, then the on-screen ones, each list in depth order, and holds what the render
// loops draw alongside the scene: renderables keyed by render queue and the script components
// that want OnRenderObject. It tracks the camera now rendering and the game window's rectangle.
#pragma once

#include <map>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"

class Camera;
class MonoBehaviour;
struct CullResults;

// Drawn by the render loops when they reach its render queue (halos, projectors).
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(const CullResults& cullResults) = 0;
};

class RenderManager
{
public:
    typedef List<MonoBehaviour> RenderObjectList;
    typedef dynamic_array<PPtr<Camera> > CameraContainer;
    typedef std::multimap<int, Renderable*, std::less<int>, stl_allocator<std::pair<const int, Renderable*>, kMemRendererId> > Renderables;

    RenderManager();
    ~RenderManager();

    // Made by the graphics settings' class set-up, destroyed by its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    static void UpdateAllRenderers();
    void RenderOffscreenCameras();
    void RenderCameras();

    // Into the on-screen or, with a target texture, the off-screen list, after the cameras of
    // lower or equal depth; a camera is never listed twice. Queued while the lists are walked.
    void AddCamera(Camera* camera);
    // Out of both lists (queued while they are walked); the current camera falls back to the
    // first on-screen one.
    void RemoveCamera(Camera* camera);
    // The changes queued while rendering, removals first.
    void AddRemoveCamerasDelayed();
    const CameraContainer& GetOnscreenCameras() const { return m_Cameras; }
    const CameraContainer& GetOffscreenCameras() const { return m_OffScreenCameras; }
    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

    // After the renderables already registered under the same key.
    void AddCameraRenderable(Renderable* renderable, int queue);
    // Every entry of the renderable.
    void RemoveCameraRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // Appends the behaviour's node; the node leaves the list by unlinking itself.
    void AddOnRenderObject(ListNode<MonoBehaviour>& node) { m_OnRenderObjectCallbacks.push_back(node); }
    // OnRenderObject of every listed behaviour, in the order they joined.
    void InvokeOnRenderObjectCallbacks();
    const RenderObjectList& GetOnRenderObjectCallbacks() const { return m_OnRenderObjectCallbacks; }

    // The camera being rendered or set up, by instance ID (0 for none); null when it is gone.
    void SetCurrentCamera(int cameraInstanceID) { m_CurrentCameraID = cameraInstanceID; }
    Camera* GetCurrentCameraPtr() const;
    // The game window in pixels; on-screen cameras follow its size.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    // The pixel viewport of the camera being set up.
    const int* GetCurrentViewPort() const { return m_CurrentViewPort; }
    int* GetCurrentViewPortWriteable() { return m_CurrentViewPort; }

private:
    // Culls and renders every camera of the list; the on-screen list also brackets each camera
    // for the renderer registry.
    void RenderCameraList(CameraContainer& cameras, bool tellRegistry);

    int m_CurrentCameraID = 0;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    CameraContainer m_CamerasToAdd;
    CameraContainer m_CamerasToRemove;
    bool m_InsideRenderOrCull = false;
    Rectf m_WindowRect = Rectf(0.0f, 0.0f, 128.0f, 128.0f);
    int m_CurrentViewPort[4] = { 0, 0, 128, 128 };
    Renderables m_Renderables;
    RenderObjectList m_OnRenderObjectCallbacks;
};

// Code that runs before the classes are set up (the device's own tests) still finds a manager:
// one is made on first need and the class clean-up frees it.
RenderManager& GetRenderManager();
// Null before the class set-up and after its clean-up, unless GetRenderManager made one.
RenderManager* GetRenderManagerPtr();
