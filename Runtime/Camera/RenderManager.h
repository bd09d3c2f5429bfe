// RenderManager: the registry of cameras and of renderers to update each frame; renders the
// off-screen cameras, then the on-screen ones, and afterwards calls the script components with
// OnRenderObject.
#pragma once

#include "Runtime/Utilities/LinkedList.h"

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

private:
    RenderObjectList m_OnRenderObjectCallbacks;
};

RenderManager& GetRenderManager();
