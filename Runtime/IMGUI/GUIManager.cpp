// The GUI manager's life and its event queue.
#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
GUIManager* gGUIManager = nullptr;
}

void GUIManager::SendQueuedEvents()
{
    m_QueuedEventCount = 0;
}

GUIManager& GetGUIManager()
{
    return *gGUIManager;
}

GUIManager* GetGUIManagerPtr()
{
    return gGUIManager;
}

void InitGUIManager()
{
    if (gGUIManager == nullptr)
        gGUIManager = KORVA_NEW(GUIManager, kMemManager)();
}

void CleanupGUIManager()
{
    if (gGUIManager != nullptr)
        KORVA_DELETE(gGUIManager, kMemManager);
}
