// The render manager's script callbacks and its singleton.
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
RenderManager* s_RenderManager = nullptr;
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

RenderManager& GetRenderManager() { return *s_RenderManager; }
RenderManager* GetRenderManagerPtr() { return s_RenderManager; }

void CreateInstanceRenderManager()
{
    if (s_RenderManager == nullptr)
        s_RenderManager = KORVA_NEW(RenderManager, kMemRenderer)();
}

void ReleaseInstanceRenderManager()
{
    KORVA_DELETE(s_RenderManager, kMemRenderer);
}
