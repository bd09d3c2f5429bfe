// RenderManager: the registry of cameras and of renderers to update each frame; renders the
// off-screen cameras, then the on-screen ones, and afterwards calls the script components with
// OnRenderObject.
#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"

class Camera;
class MonoBehaviour;

class RenderManager
{
public:
    typedef List<MonoBehaviour> RenderObjectList;

    static void UpdateAllRenderers();
    void RenderOffscreenCameras();
    void RenderCameras();

    // Appends the behaviour's node; the node leaves the list by unlinking itself.
    void AddOnRenderObject(ListNode<MonoBehaviour>& node) { m_OnRenderObjectCallbacks.push_back(node); }
    // OnRenderObject of every listed behaviour, in the order they joined.
    void InvokeOnRenderObjectCallbacks();
    const RenderObjectList& GetOnRenderObjectCallbacks() const { return m_OnRenderObjectCallbacks; }

    // The camera now rendering (the last one rendered once a frame is done), or null.
    Camera* GetCurrentCameraPtr() const;
    void SetCurrentCamera(int instanceID) { m_CurrentCameraID = instanceID; }
    // The back buffer's viewport in pixels.
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetWindowRect(const Rectf& rect) { m_WindowRect = rect; }

private:
    RenderObjectList m_OnRenderObjectCallbacks;
    int m_CurrentCameraID = 0;
    Rectf m_WindowRect;
};

RenderManager& GetRenderManager();
