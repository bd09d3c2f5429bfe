// RenderManager: the owner of the rendering of all cameras. It keeps the script components
// with OnRenderObject, which it calls after the cameras have rendered.
#pragma once

#include "Runtime/Utilities/LinkedList.h"

class MonoBehaviour;

class RenderManager
{
public:
    typedef List<MonoBehaviour> RenderObjectList;

    // Appends the behaviour's node; the node leaves the list by unlinking itself.
    void AddOnRenderObject(ListNode<MonoBehaviour>& node) { m_OnRenderObjectCallbacks.push_back(node); }
    // OnRenderObject of every listed behaviour, in the order they joined.
    void InvokeOnRenderObjectCallbacks();
    const RenderObjectList& GetOnRenderObjectCallbacks() const { return m_OnRenderObjectCallbacks; }

private:
    RenderObjectList m_OnRenderObjectCallbacks;
};

RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
void CreateInstanceRenderManager();
void ReleaseInstanceRenderManager();
