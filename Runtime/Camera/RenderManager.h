// RenderManager: the registry of cameras and of renderers to update each frame; renders the
// off-screen cameras, then the on-screen ones, and afterwards calls the script components with
// OnRenderObject. It tracks the camera now rendering and the game window's pixel rectangle.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"

class Camera;
class MonoBehaviour;

class RenderManager
{
public:
    typedef List<MonoBehaviour> RenderObjectList;
    typedef dynamic_array<PPtr<Camera> > CameraContainer;

    RenderManager();

    static void UpdateAllRenderers();
    void RenderOffscreenCameras();
    void RenderCameras();

    // Into the on-screen or, with a target texture, the off-screen list, after the cameras of
    // lower or equal depth; a camera is never listed twice.
    void AddCamera(Camera* camera);
    // Out of both lists; the current camera falls back to the first on-screen one.
    void RemoveCamera(Camera* camera);
    const CameraContainer& GetOnscreenCameras() const { return m_Cameras; }
    const CameraContainer& GetOffscreenCameras() const { return m_OffScreenCameras; }

    // Appends the behaviour's node; the node leaves the list by unlinking itself.
    void AddOnRenderObject(ListNode<MonoBehaviour>& node) { m_OnRenderObjectCallbacks.push_back(node); }
    // OnRenderObject of every listed behaviour, in the order they joined.
    void InvokeOnRenderObjectCallbacks();
    const RenderObjectList& GetOnRenderObjectCallbacks() const { return m_OnRenderObjectCallbacks; }

    // The camera being rendered or set up, by instance ID (0 for none); null when it is gone.
    void SetCurrentCamera(int cameraInstanceID) { m_CurrentCameraID = cameraInstanceID; }
    Camera* GetCurrentCameraPtr() const;
    // The game window in pixels.
    void SetWindowRect(const Rectf& rect) { m_WindowRect = rect; }
    const Rectf& GetWindowRect() const { return m_WindowRect; }

private:
    int m_CurrentCameraID = 0;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    Rectf m_WindowRect = Rectf(0.0f, 0.0f, 128.0f, 128.0f);
    RenderObjectList m_OnRenderObjectCallbacks;
};

RenderManager& GetRenderManager();
