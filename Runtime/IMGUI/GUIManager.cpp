// The GUI manager singleton.
#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
GUIManager* s_GUIManager = nullptr;
}

GUIManager& GetGUIManager() { return *s_GUIManager; }
GUIManager* GetGUIManagerPtr() { return s_GUIManager; }

void InitGUIManager()
{
    if (s_GUIManager == nullptr)
        s_GUIManager = KORVA_NEW(GUIManager, kMemManager)();
}

void CleanupGUIManager()
{
    KORVA_DELETE(s_GUIManager, kMemManager);
}
